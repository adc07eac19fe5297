/*
 * Builds the ordered list of places the help page may be, each tried once, and returns the first
 * that exists as a regular file.
 */
#include "core/help_file.h"

#include <algorithm>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

std::vector<fs::path> HelpFileCandidates(const fs::path& programFolder, const std::string& xdgDataDirs) {
    std::vector<fs::path> out;
    auto add = [&out](const fs::path& p) {
        for (const fs::path& known : out)
            if (known == p) return;
        out.push_back(p);
    };
    add(programFolder / kHelpFileName);
    // For a program in /usr/bin this gives /usr/share/kvarnel/kvarnel.html, which the default
    // /usr/share entry gives again; add keeps only the first.
    add(programFolder.parent_path() / "share" / "kvarnel" / kHelpFileName);
    // Only absolute entries count: a relative one would depend on the
    // folder the program happened to start in.
    const std::string dirs = xdgDataDirs.empty() ? "/usr/local/share:/usr/share" : xdgDataDirs;
    size_t start = 0;
    // Looping while start equals the size also reads the empty entry after a trailing ':'. For
    // "/a::/b" the entries are "/a", "" and "/b", and is_absolute drops the empty one.
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const fs::path dir(dirs.substr(start, end - start));
        if (dir.is_absolute()) add(dir / "kvarnel" / kHelpFileName);
        start = end + 1;
    }
    return out;
}

std::optional<fs::path> FindHelpFile(const fs::path& programFolder, const std::string& xdgDataDirs) {
    for (const fs::path& p : HelpFileCandidates(programFolder, xdgDataDirs)) {
        std::error_code ec;
        // The error_code form answers false instead of throwing, so the search goes on past a
        // candidate that cannot be examined.
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

}  // namespace kv
