#pragma once
// A folder a user shares with a group, a private file of that user's, and
// another member of the group who plants links in the shared folder to that
// file: what a write to a place the user chose must not follow.  Making it
// takes root (other_users.h).
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "support/other_users.h"
#include "support/temp_dir.h"

namespace kvtest {

// The user this test process runs as.
inline TestUser ThisUser() { return {::geteuid(), ::getegid(), {}}; }

class SharedFolder {
public:
    explicit SharedFolder(const TestUser& user) {
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(shared);
        Own(home, user, 0700);
        Own(shared, user, 0775);
        std::ofstream(precious, std::ios::binary) << kKept;
        Own(precious, user, 0600);
    }

    // As the other member: whatever is at `name` goes, and a link to the
    // private file takes its place.  Empty, or why the link could not be made.
    std::string PlantLink(const std::filesystem::path& name) const {
        return RunAs(Stranger(), [&] {
            (void)::unlink(name.c_str());
            return std::string(::symlink(precious.c_str(), name.c_str()) == 0 ? "" : std::strerror(errno));
        });
    }

    // Whether the private file still holds what it held.
    bool Kept() const {
        std::ifstream f(precious, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()) == kKept;
    }

    static constexpr const char* kKept = "keep me";
    TempDir dir;
    const std::filesystem::path home = dir / "home", shared = dir / "shared", precious = home / "private.txt";

private:
    // chmod after chown, which drops the set-group bit.
    static void Own(const std::filesystem::path& p, const TestUser& user, mode_t mode) {
        if (::chown(p.c_str(), user.uid, kSharedGroup) != 0 || ::chmod(p.c_str(), mode) != 0)
            throw std::filesystem::filesystem_error("cannot give to the user", p,
                                                    std::error_code(errno, std::generic_category()));
    }
};

}  // namespace kvtest
