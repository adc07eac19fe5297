#include "core/durable_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/debug_log.h"
#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = 1 << 20;
// The mark of this program's temporary files: no other program names its
// files so, and a user who does is unlikely to leave one untouched for long.
constexpr const char* kTempMark = ".kvarnel-tmp.";
constexpr std::size_t kTempRandomChars = 6;

// Set while a log is being rotated: a failure there must not be logged
// through the very log that is being written.
thread_local bool t_quiet = false;

struct FaultTable {
    std::mutex lock;
    std::vector<FileFault> faults;
};
FaultTable& Faults() {
    static FaultTable table;
    return table;
}

// The injected errno for this step of this file, or 0.  For writes,
// *allowed is set to the bytes that may still go out before the failure.
int Injected(FileStep step, const fs::path& file, std::uint64_t offset = 0, std::uint64_t* allowed = nullptr) {
    FaultTable& t = Faults();
    std::lock_guard<std::mutex> guard(t.lock);
    for (FileFault& f : t.faults) {
        if (f.step != step) continue;
        if (!f.nameContains.empty() && file.filename().string().find(f.nameContains) == std::string::npos)
            continue;
        if (step == FileStep::Write && allowed) {
            if (offset >= f.afterBytes) *allowed = 0;
            else *allowed = f.afterBytes - offset;
        }
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        return f.error;
    }
    return 0;
}

void Note(const std::string& text) {
    if (!t_quiet) LogDebug("FILE: " + text);
}

std::string RandomSuffix() {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 gen(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    std::uniform_int_distribution<int> pick(0, sizeof kChars - 2);
    std::string s;
    for (std::size_t i = 0; i < kTempRandomChars; ++i) s += kChars[pick(gen)];
    return s;
}

bool IsTemporaryName(const std::string& name) {
    const std::size_t mark = std::strlen(kTempMark);
    if (name.size() < 2 + mark + kTempRandomChars || name[0] != '.') return false;
    const std::size_t at = name.size() - kTempRandomChars - mark;
    if (name.compare(at, mark, kTempMark) != 0) return false;
    for (std::size_t i = name.size() - kTempRandomChars; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

std::string TemporaryName(const std::string& leaf) { return "." + leaf + kTempMark + RandomSuffix(); }

// The failure as the log keeps it, and as the user is told it: for a
// place the user chose, in the words the data file's failures use.
[[noreturn]] void Throw(const char* step, const fs::path& file, int error, bool inUserWords) {
    const EFileError e(step, file, error);
    Note(e.what());
    if (inUserWords) throw EFileError(step, file, error, FileNotWrittenText(file, error));
    throw e;
}

[[noreturn]] void RefuseLink(const fs::path& target, const fs::path& link) {
    const EFileError e("Cannot follow the link", target, EACCES,
                       Format(LoadStr(Str::FileForeignLink),
                              {Utf8ToCp1251(target.string()), Utf8ToCp1251(link.string())}));
    Note(e.what());
    throw e;
}

// Whether a link at the target itself is followed or replaced.  Any other
// link on the way is followed only when no other user could have planted
// it, for the program's own files as for a place the user chose: a data
// folder a group shares is as open to a planted link as /tmp.
enum class Links {
    Follow,    // followed, when trusted
    KeepLast,  // replaced: the name itself gets the new file
};

// Whether someone other than the user (or root) may change what the folder
// holds: its owner, its group, or everyone.
bool OthersMayWrite(const struct stat& folder) {
    const uid_t me = ::geteuid();
    if (folder.st_uid != me && folder.st_uid != 0) return true;
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

FileHandle OpenRoot() { return FileHandle(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)); }

// Where the kernel can, the whole folder at once, refusing any link on the
// way; a path that has one (or a kernel without openat2) is walked step by
// step instead.
FileHandle OpenFolderWithoutLinks(const fs::path& folder) {
#ifdef SYS_openat2
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof how);
    if (fd >= 0) return FileHandle(static_cast<int>(fd));
#else
    (void)folder;
#endif
    return FileHandle();
}

// Resolves `target` one name at a time from an open folder, each name
// opened without following a link, so what is judged is what is used.  A
// link met on the way is judged through a descriptor of the link itself
// (its owner and its text cannot change between the two) against the
// folder it lies in.
// userWords: a failure is raised in the user's words (a place the user
// chose); a refused link always is.
FoundFile Resolve(const fs::path& target, Links rule, bool userWords) {
    constexpr int kMaxLinks = 40;  // as the kernel counts
    std::error_code ec;
    const fs::path absolute = fs::absolute(target, ec);
    if (ec) Throw("Cannot follow the link", target, ec.value(), userWords);
    if (!absolute.has_filename()) Throw("Cannot create", target, EISDIR, userWords);

    std::deque<std::string> rest;
    FoundFile r;
    bool plain = true;  // no "." or ".." to read the kernel's way
    for (const fs::path& part : absolute.parent_path().relative_path())
        if (part == "." || part == "..") plain = false;
    if (plain) r.folder = OpenFolderWithoutLinks(absolute.parent_path());
    if (r.folder.Valid()) {
        r.folderPath = absolute.parent_path();
        rest.push_back(absolute.filename().string());
    } else {
        r.folder = OpenRoot();
        r.folderPath = absolute.root_path();
        for (const fs::path& part : absolute.relative_path()) rest.push_back(part.string());
    }
    if (!r.folder.Valid()) Throw("Cannot open the folder of", target, errno, userWords);

    int links = 0;
    bool finalViaLink = false;   // the last name came from a link
    std::size_t linkedParts = 0;  // names at the front of `rest` that came from a link
    while (!rest.empty()) {
        const std::string part = rest.front();
        rest.pop_front();
        const bool fromLink = linkedParts > 0;
        if (fromLink) --linkedParts;
        // A path that breaks off inside a link's text is the link's fault.
        const char* const failedStep = fromLink ? "Cannot follow the link" : "Cannot create";
        if (part.empty() || part == ".") continue;
        const bool last = rest.empty();
        if (part == "..") {
            FileHandle up(::openat(r.folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!up.Valid()) Throw(failedStep, target, errno, userWords);
            r.folder = std::move(up);
            r.folderPath = r.folderPath.parent_path();
            if (last) Throw("Cannot create", target, EISDIR, userWords);
            continue;
        }
        if (!last) {
            FileHandle next(::openat(r.folder.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.Valid()) {
                r.folder = std::move(next);
                r.folderPath /= part;
                continue;
            }
            if (errno != ELOOP && errno != ENOTDIR) Throw(failedStep, target, errno, userWords);
        }
        // A name that is not (or, at the end, may not be) a folder: the
        // target itself, or a link.
        FileHandle node(::openat(r.folder.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!node.Valid() || ::fstat(node.Get(), &st) != 0) {
            const int err = errno;
            if (!last) Throw(failedStep, target, err, userWords);
            // A link that points nowhere is refused rather than made into
            // a file.
            if (err == ENOENT && finalViaLink) Throw("Cannot follow the link", target, ENOENT, userWords);
            if (err != ENOENT) Throw("Cannot create", target, err, userWords);
            r.leaf = part;
            break;
        }
        if (!last && S_ISDIR(st.st_mode)) {
            // A folder now, where a moment ago it was not: someone swaps a
            // folder and a link there.  Where others may write, that is a
            // link not to be followed; elsewhere this very folder serves,
            // as a link there would have been followed.
            struct stat folder {};
            if (::fstat(r.folder.Get(), &folder) != 0 || OthersMayWrite(folder))
                RefuseLink(target, r.folderPath / part);
            r.folder = std::move(node);
            r.folderPath /= part;
            continue;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (!last) Throw(failedStep, target, ENOTDIR, userWords);
            r.leaf = part;
            break;
        }
        if (last && rule == Links::KeepLast) {
            r.leaf = part;
            break;
        }
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            struct stat folder {};
            if (::fstat(r.folder.Get(), &folder) != 0 || OthersMayWrite(folder)) RefuseLink(target, r.folderPath / part);
        }
        if (++links > kMaxLinks) Throw("Cannot follow the link", target, ELOOP, userWords);
        std::string to(std::size_t(PATH_MAX), '\0');
        const ssize_t n = ::readlinkat(node.Get(), "", to.data(), to.size());
        if (n < 0) Throw("Cannot follow the link", target, errno, userWords);
        if (n == 0) Throw("Cannot follow the link", target, ENOENT, userWords);
        to.resize(std::size_t(n));
        if (last) finalViaLink = true;
        const fs::path linked(to);
        std::deque<std::string> parts;
        for (const fs::path& p : linked.relative_path()) parts.push_back(p.string());
        rest.insert(rest.begin(), parts.begin(), parts.end());
        linkedParts += parts.size();
        if (linked.is_absolute()) {
            r.folder = OpenRoot();
            r.folderPath = linked.root_path();
            if (!r.folder.Valid()) Throw("Cannot open the folder of", target, errno, userWords);
        }
    }
    if (r.leaf.empty()) Throw("Cannot create", target, EISDIR, userWords);
    return r;
}

// A readable descriptor of the folder (an O_PATH one can be neither listed
// nor flushed).
FileHandle Reopen(int folder) { return FileHandle(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

// Removes the temporary files of this program that no writer holds from an
// open folder.  Every writer locks its file before the file can be found
// (see MakeLockedTemporary) and holds the lock until the rename, so a free
// one is what a killed write left, however young it is.
void SweepFolder(int folder, const fs::path& folderPath) {
    FileHandle listed = Reopen(folder);
    if (!listed.Valid()) return;
    DIR* dir = ::fdopendir(listed.Get());
    if (!dir) return;
    listed.Release();  // the DIR owns it now
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryName(name)) continue;
        struct stat named {};
        if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != me)
            continue;
        FileHandle fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held {};
        if (!fd.Valid() || ::fstat(fd.Get(), &held) != 0 || held.st_ino != named.st_ino || held.st_dev != named.st_dev)
            continue;
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
        // Still the file locked: a writer that made a new one under the
        // name meanwhile would not have it swept.
        struct stat still {};
        if (::fstatat(folder, name.c_str(), &still, AT_SYMLINK_NOFOLLOW) != 0 || still.st_ino != held.st_ino ||
            still.st_dev != held.st_dev)
            continue;
        if (::unlinkat(folder, name.c_str(), 0) == 0) Note("removed the leftover " + Utf8ToCp1251((folderPath / name).string()));
    }
    ::closedir(dir);
}

// Whether an unnamed file made here can be named at the end: linking by the
// descriptor alone takes a privilege, the file's entry under /proc does not,
// but containers and some sandboxes have no /proc.
bool UnnamedFilesCanBeNamed() { return ::geteuid() == 0 || ::access("/proc/self/fd", X_OK) == 0; }

// Makes a file of this program's mark beside `leaf` in `folder` with `make`
// (0, or the errno: EEXIST or EAGAIN try another name) and takes its lock,
// giving its name and locked descriptor.  A sweep may meet the file between
// its making and the lock: it is ours only once the lock is held and the
// file is still at its name; else it is left to the sweep and another name
// is tried.
int MakeLockedTemporary(int folder, const std::string& leaf, std::string& name, FileHandle& fd,
                        const std::function<int(const std::string& name, FileHandle& made)>& make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = TemporaryName(leaf);
        FileHandle made;
        const int err = make(candidate, made);
        if (err == EEXIST || err == EAGAIN) continue;
        if (err) return err;
        // A sweep holds it, and removes it.  Where no lock can be had at all
        // (some network file systems), no sweep can take it either.
        if (::flock(made.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
        struct stat held {}, named {};
        if (::fstat(made.Get(), &held) != 0) return errno;
        if (::fstatat(folder, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != held.st_ino ||
            named.st_dev != held.st_dev)
            continue;  // swept before it was locked
        name = candidate;
        fd = std::move(made);
        return 0;
    }
    return EEXIST;
}

}  // namespace

// --------------------------------------------------------------- EFileError

namespace {

struct ErrorReason {
    int error;
    Str text;
};
// Every reason a write, a rename or a look at a folder may meet.
const ErrorReason kErrorReasons[] = {
    {EACCES, Str::ErrnoNoAccess},         {EPERM, Str::ErrnoNoAccess},
    {EROFS, Str::ErrnoReadOnlyFs},        {ENOSPC, Str::ErrnoNoSpace},
    {EDQUOT, Str::ErrnoQuota},            {ENOENT, Str::ErrnoNotFound},
    {ELOOP, Str::ErrnoLinkInPlace},       {ENOTDIR, Str::ErrnoNotAFolder},
    {EISDIR, Str::ErrnoIsAFolder},        {ENAMETOOLONG, Str::ErrnoNameTooLong},
    {EEXIST, Str::ErrnoNoFreeName},       {EXDEV, Str::ErrnoOtherFileSystem},
    {EBUSY, Str::ErrnoBusy},              {ETXTBSY, Str::ErrnoTextBusy},
    {EMFILE, Str::ErrnoTooManyOpen},      {ENFILE, Str::ErrnoTooManyOpen},
    {EFBIG, Str::ErrnoTooBig},            {EINVAL, Str::ErrnoInvalid},
    {EIO, Str::ErrnoInputOutput},         {EOPNOTSUPP, Str::ErrnoNotSupported},
    {ENOMEM, Str::ErrnoNoMemory},         {EAGAIN, Str::ErrnoTryAgain},
    {ESTALE, Str::ErrnoStale},            {ENODEV, Str::ErrnoNoDevice},
    {ENXIO, Str::ErrnoNoDevice},          {EMLINK, Str::ErrnoTooManyLinks},
    {EINTR, Str::ErrnoInterrupted},       {EBADF, Str::ErrnoBadFile},
    {ENOTEMPTY, Str::ErrnoNotEmpty},
};

}  // namespace

std::string SystemErrorText(int error) {
    for (const auto& r : kErrorReasons)
        if (r.error == error) return LoadStr(r.text);
    // The debug log has the system's own words for it.
    return Format(LoadStr(Str::ErrnoOther), {error});
}

std::string FileNotWrittenText(const fs::path& file, int error) {
    return Format(LoadStr(Str::MainSaveFailedReason), {Utf8ToCp1251(file.string()), SystemErrorText(error)});
}

std::string FileNotWrittenText(const EFileError& error) {
    return error.InUserWords() ? std::string(error.what()) : FileNotWrittenText(error.File(), error.Error());
}

EFileError::EFileError(std::string step, fs::path file, int error)
    : Exception(step + " \"" + Utf8ToCp1251(file.string()) + "\": " + std::strerror(error)),
      step_(std::move(step)),
      file_(std::move(file)),
      error_(error) {}

EFileError::EFileError(std::string step, fs::path file, int error, const std::string& message)
    : Exception(message), step_(std::move(step)), file_(std::move(file)), error_(error), inUserWords_(true) {}

// --------------------------------------------------------------- FileHandle

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        Reset();
        fd_ = other.Release();
    }
    return *this;
}

int FileHandle::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void FileHandle::Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int FileHandle::Close() {
    if (fd_ < 0) return 0;
    const int rc = ::close(Release());
    return rc == 0 ? 0 : errno;
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// --------------------------------------------------------------- the steps

namespace fsop {

int Open(const fs::path& file, int flags, int mode, FileHandle& out) {
    if (const int err = Injected(FileStep::Open, file)) return err;
    const int fd = ::open(file.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    out = FileHandle(fd);
    return 0;
}

int Write(int fd, const fs::path& file, std::string_view bytes) {
    std::uint64_t allowed = UINT64_MAX;
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    if (const int err = Injected(FileStep::Write, file, offset < 0 ? 0 : std::uint64_t(offset), &allowed)) {
        if (allowed < bytes.size()) {
            // The disk fills up part way: what fits goes out first.
            const int partial = WriteAll(fd, bytes.substr(0, std::size_t(allowed)));
            return partial ? partial : err;
        }
    }
    return WriteAll(fd, bytes);
}

int Sync(int fd, const fs::path& file) {
    if (const int err = Injected(FileStep::Sync, file)) return err;
    return ::fsync(fd) == 0 ? 0 : errno;
}

int Rename(const fs::path& from, const fs::path& to) {
    if (const int err = Injected(FileStep::Rename, to)) return err;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int Link(const fs::path& from, const fs::path& to) {
    if (const int err = Injected(FileStep::Link, to)) return err;
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int Unlink(const fs::path& file) {
    if (const int err = Injected(FileStep::Unlink, file)) return err;
    return ::unlink(file.c_str()) == 0 ? 0 : errno;
}

int SyncFolder(const fs::path& folder) {
    if (const int err = Injected(FileStep::SyncFolder, folder)) return err;
    FileHandle fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) return errno;
    return ::fsync(fd.Get()) == 0 ? 0 : errno;
}

}  // namespace fsop

// --------------------------------------------------------------- whole files

DurableFileWriter::DurableFileWriter(const fs::path& target, bool followLink) {
    FoundFile r = Resolve(target, followLink ? Links::Follow : Links::KeepLast, false);
    folder_ = std::move(r.folder);
    leaf_ = std::move(r.leaf);
    target_ = r.folderPath / leaf_;
    CreateTemporary();
}

DurableFileWriter::DurableFileWriter(const fs::path& target, UserChosenPlace) : userPlace_(true) {
    FoundFile r = Resolve(target, Links::Follow, true);
    folder_ = std::move(r.folder);
    leaf_ = std::move(r.leaf);
    target_ = r.folderPath / leaf_;
    // What killed exports left here goes before this one adds its own.
    SweepFolder(folder_.Get(), target_.parent_path());
    CreateTemporary();
}

fs::path DurableFileWriter::TempFile() const {
    return tempName_.empty() ? fs::path() : target_.parent_path() / tempName_;
}

// The temporary file as test faults see it (it may have no name yet).
fs::path DurableFileWriter::FaultName() const { return target_.parent_path() / ("." + leaf_ + kTempMark); }

void DurableFileWriter::CreateTemporary() {
    if (const int err = Injected(FileStep::Open, FaultName()))
        Fail("Cannot create", err);
    // Without a name: nobody can open it, and a killed write leaves nothing.
    int fd = -1;
    int err = Injected(FileStep::Unnamed, FaultName());
    if (!err && UnnamedFilesCanBeNamed()) {
        fd = ::openat(folder_.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) err = errno;
    }
    if (fd >= 0) {
        fd_ = FileHandle(fd);
        // Locked before it has a name, so no sweep ever finds it free.
        ::flock(fd_.Get(), LOCK_EX | LOCK_NB);
    } else {
        // This file system cannot, or the file could not be named at the
        // end: a name of our mark from the start, made only if new, never
        // through a link.
        if (err && err != EOPNOTSUPP && err != EISDIR && err != EINVAL) Fail("Cannot create", err);
        err = MakeLockedTemporary(folder_.Get(), leaf_, tempName_, fd_, [&](const std::string& name, FileHandle& made) {
            made = FileHandle(
                ::openat(folder_.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            return made.Valid() ? 0 : errno;
        });
        if (err) Fail("Cannot create", err);
    }
    // The lock lives on the open file, so a second descriptor of it keeps it
    // past the close before the rename.
    lockHold_ = FileHandle(::fcntl(fd_.Get(), F_DUPFD_CLOEXEC, 0));
    // The umask may only take rights away; until the contents are complete
    // the file is the user's alone.
    ::fchmod(fd_.Get(), 0600);
}

// The mode the new file gets: that of the file replaced when it is a file
// of the user's own.  A link there, or a file another user put under the
// name, says nothing about who the user meant to read the new one.
mode_t DurableFileWriter::ModeToKeep() const {
    struct stat st {};
    if (::fstatat(folder_.Get(), leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
        return 0600;
    return st.st_mode & 0777;
}

// Gives the finished temporary file a name beside the target, for the rename.
void DurableFileWriter::NameTemporary() {
    for (int attempt = 0;; ++attempt) {
        const std::string name = TemporaryName(leaf_);
        int rc = ::linkat(fd_.Get(), "", folder_.Get(), name.c_str(), AT_EMPTY_PATH);
        if (rc != 0 && (errno == ENOENT || errno == EPERM)) {
            // Linking by the descriptor alone takes a privilege; the file's
            // entry under /proc does not.
            const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
            rc = ::linkat(AT_FDCWD, self.c_str(), folder_.Get(), name.c_str(), AT_SYMLINK_FOLLOW);
        }
        if (rc == 0) {
            tempName_ = name;
            return;
        }
        if (errno != EEXIST || attempt > 100) Fail("Cannot create", errno);
    }
}

DurableFileWriter::~DurableFileWriter() {
    fd_.Reset();
    if (!committed_ && !tempName_.empty()) ::unlinkat(folder_.Get(), tempName_.c_str(), 0);
    lockHold_.Reset();
}

void DurableFileWriter::Fail(const char* step, int error) {
    fd_.Reset();
    if (!tempName_.empty()) {
        ::unlinkat(folder_.Get(), tempName_.c_str(), 0);
        tempName_.clear();
    }
    lockHold_.Reset();
    Throw(step, target_, error, userPlace_);
}

void DurableFileWriter::Write(std::string_view bytes) {
    if (!fd_.Valid() || flushed_) Fail("Cannot write", EBADF);
    if (const int err = fsop::Write(fd_.Get(), FaultName(), bytes))
        Fail("Cannot write", err);
    written_ += bytes.size();
    // A large file is handed to the disk while the rest is still being
    // made, so the flush at the end waits only for the last part.  Errors
    // here are left to that flush, which reports them.
    constexpr std::uint64_t kWritebackStep = 8u << 20;
    if (written_ - handedToDisk_ >= kWritebackStep) {
        ::sync_file_range(fd_.Get(), static_cast<off_t>(handedToDisk_), static_cast<off_t>(written_ - handedToDisk_),
                          SYNC_FILE_RANGE_WRITE);
        handedToDisk_ = written_;
    }
}

void DurableFileWriter::Flush() {
    if (flushed_) return;
    if (!fd_.Valid()) Fail("Cannot write", EBADF);
    // The contents are complete: only now may others get to read them.
    if (userPlace_) {
        const mode_t mode = ModeToKeep();
        if (mode != 0600 && ::fchmod(fd_.Get(), mode) != 0) Fail("Cannot write", errno);
    }
    if (const int err = fsop::Sync(fd_.Get(), FaultName()))
        Fail("Cannot flush", err);
    if (tempName_.empty()) NameTemporary();
    int err = Injected(FileStep::Close, FaultName());
    const int closed = fd_.Close();
    if (!err) err = closed;
    if (err) Fail("Cannot close", err);
    flushed_ = true;
}

void DurableFileWriter::Commit() {
    Flush();
    // Whatever is at the name now is replaced, never followed.
    int err = Injected(FileStep::Rename, target_);
    if (!err && ::renameat(folder_.Get(), tempName_.c_str(), folder_.Get(), leaf_.c_str()) != 0) err = errno;
    if (err) Fail("Cannot replace", err);
    committed_ = true;
    lockHold_.Reset();
    // The new file is in place; a folder that cannot be flushed is worth a
    // note, but the old bytes are gone and saying "not saved" would be false.
    err = Injected(FileStep::SyncFolder, target_.parent_path());
    if (!err) {
        const FileHandle folder = Reopen(folder_.Get());
        if (!folder.Valid() || ::fsync(folder.Get()) != 0) err = errno;
    }
    if (err) Note(EFileError("Cannot flush the folder of", target_, err).what());
}

void WriteWholeFile(const fs::path& target, std::string_view bytes) {
    DurableFileWriter w(target);
    w.Write(bytes);
    w.Commit();
}

void WriteWholeFile(const fs::path& target, const FileWriterFn& writer) {
    DurableFileWriter w(target);
    writer(w);
    w.Commit();
}

void WriteUserFile(const fs::path& target, std::string_view bytes) {
    DurableFileWriter w(target, kUserChosenPlace);
    w.Write(bytes);
    w.Commit();
}

void CopyWholeFile(const fs::path& source, const fs::path& target) {
    FileHandle in;
    int err = fsop::Open(source, O_RDONLY, 0, in);
    struct stat st {};
    if (!err && ::fstat(in.Get(), &st) != 0) err = errno;
    if (!err && !S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (err) {
        const EFileError e("Cannot read", source, err);
        Note(e.what());
        throw e;
    }
    WriteWholeFile(target, [&](ByteSink& out) {
        std::string chunk(kCopyChunk, '\0');
        for (;;) {
            const ssize_t n = ::read(in.Get(), chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                const EFileError e("Cannot read", source, errno);
                Note(e.what());
                throw e;
            }
            if (n == 0) break;
            out.Write(std::string_view(chunk.data(), std::size_t(n)));
        }
    });
}

int ReadWholeFile(const fs::path& file, std::string& out, std::uint64_t maxSize) {
    out.clear();
    FileHandle fd;
    // Without O_NONBLOCK a FIFO would hold the open until someone writes.
    if (const int err = fsop::Open(file, O_RDONLY | O_NONBLOCK, 0, fd)) return err;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (std::uint64_t(st.st_size) > maxSize) return EFBIG;
    out.resize(std::size_t(st.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd.Get(), out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            out.clear();
            return err;
        }
        if (n == 0) break;  // shrank meanwhile
        done += std::size_t(n);
    }
    out.resize(done);
    return 0;
}

FoundFile FindOwnFile(const fs::path& file) { return Resolve(file, Links::Follow, false); }

void RemoveLeftoverTemporaries(const fs::path& folder) {
    const FileHandle fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid()) SweepFolder(fd.Get(), folder);
}

int LinkBesideLocked(const fs::path& existing, const fs::path& beside, fs::path& name, FileHandle& lock) {
    const fs::path folderPath = beside.parent_path();
    const FileHandle folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid()) return errno;
    std::string leaf;
    const int err = MakeLockedTemporary(folder.Get(), beside.filename().string(), leaf, lock,
                                        [&](const std::string& candidate, FileHandle& made) {
                                            if (const int e = fsop::Link(existing, folderPath / candidate)) return e;
                                            made = FileHandle(::openat(folder.Get(), candidate.c_str(),
                                                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
                                            if (made.Valid()) return 0;
                                            const int e = errno;
                                            if (e == ENOENT) return EAGAIN;  // swept at once
                                            ::unlinkat(folder.Get(), candidate.c_str(), 0);
                                            return e;
                                        });
    if (!err) name = folderPath / leaf;
    return err;
}

namespace {

// Whether `name` is `prefix` and the random characters MakeLockedFolder adds.
bool IsWorkingFolderName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + kTempRandomChars || name.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(name.begin() + std::ptrdiff_t(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool SameNode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

int MakeLockedFolder(const fs::path& parent, const std::string& prefix, fs::path& made, FileHandle& lock) {
    const FileHandle folder(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid()) return errno;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = prefix + RandomSuffix();
        if (::mkdirat(folder.Get(), name.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        FileHandle fd(::openat(folder.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.Valid()) {
            if (errno == ENOENT) continue;  // swept before it was opened
            return errno;
        }
        // As with temporary files: ours only once locked and still at its name.
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
        struct stat held {}, named {};
        if (::fstat(fd.Get(), &held) != 0) return errno;
        if (::fstatat(folder.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameNode(held, named))
            continue;
        made = parent / name;
        lock = std::move(fd);
        return 0;
    }
    return EEXIST;
}

void RemoveLeftoverFolders(const fs::path& parent, const std::string& prefix,
                           std::initializer_list<const char*> files) {
    FileHandle listed(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listed.Valid()) return;
    const int folder = listed.Get();
    DIR* dir = ::fdopendir(listed.Release());
    if (!dir) return;
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsWorkingFolderName(name, prefix)) continue;
        struct stat named {};
        if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(named.st_mode) ||
            named.st_uid != me)
            continue;
        const FileHandle fd(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat held {};
        if (!fd.Valid() || ::fstat(fd.Get(), &held) != 0 || !SameNode(held, named)) continue;
        // Held: its process still runs.
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
        struct stat still {};
        if (::fstatat(folder, name.c_str(), &still, AT_SYMLINK_NOFOLLOW) != 0 || !SameNode(still, held)) continue;
        for (const char* file : files) ::unlinkat(fd.Get(), file, 0);
        if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0)
            Note("removed the leftover " + Utf8ToCp1251((parent / name).string()));
    }
    ::closedir(dir);
}

// --------------------------------------------------------------- logs

int AppendLocked(const fs::path& file, std::string_view text, const AppendOptions& options) {
    if (const int err = Injected(FileStep::Open, file)) return err;
    FoundFile found;
    try {
        ScopedQuietFileErrors quiet;  // the debug log is written this way too
        found = Resolve(file, Links::KeepLast, false);
    } catch (const EFileError& e) {
        return e.Error();
    }
    // The log itself is never a link: none is followed, trusted or not.
    FileHandle fd(::openat(found.folder.Get(), found.leaf.c_str(),
                           O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.Valid()) return errno;
    if (const int err = Injected(FileStep::Lock, file)) return err;
    int rc;
    do rc = ::flock(fd.Get(), LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) return errno;
    if (options.truncateFirst && ::ftruncate(fd.Get(), 0) != 0) return errno;
    if (options.maxSize >= 0) {
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0) return errno;
        if (st.st_size > options.maxSize) {
            // A copy that fails leaves the log as it is rather than losing it.
            ScopedQuietFileErrors quiet;
            try {
                CopyWholeFile(file, options.rotateTo);
            } catch (const EFileError& e) {
                return e.Error();
            }
            if (::ftruncate(fd.Get(), 0) != 0) return errno;
        }
    }
    if (const int err = fsop::Write(fd.Get(), file, text)) return err;
    return fd.Close();
}

ScopedQuietFileErrors::ScopedQuietFileErrors() : wasQuiet_(t_quiet) { t_quiet = true; }
ScopedQuietFileErrors::~ScopedQuietFileErrors() { t_quiet = wasQuiet_; }

// --------------------------------------------------------------- test faults

ScopedFileFaults::ScopedFileFaults(std::initializer_list<FileFault> faults) {
    std::lock_guard<std::mutex> guard(Faults().lock);
    Faults().faults.assign(faults.begin(), faults.end());
}

ScopedFileFaults::~ScopedFileFaults() {
    std::lock_guard<std::mutex> guard(Faults().lock);
    Faults().faults.clear();
}

}  // namespace kv
