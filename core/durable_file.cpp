#include "core/durable_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/debug_log.h"
#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = 1 << 20;
constexpr const char* kTempMark = ".tmp";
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
    if (name.size() < 1 + mark + kTempRandomChars || name[0] != '.') return false;
    const std::size_t at = name.size() - kTempRandomChars - mark;
    if (name.compare(at, mark, kTempMark) != 0) return false;
    for (std::size_t i = name.size() - kTempRandomChars; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// The file a whole-file write replaces: the target itself, or the file its
// link (or chain of links) names.
fs::path ResolveTarget(const fs::path& target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    char* real = ::realpath(target.c_str(), nullptr);
    if (!real) {
        const EFileError e("Cannot follow the link", target, errno);
        Note(e.what());
        throw e;
    }
    fs::path resolved(real);
    std::free(real);
    return resolved;
}

[[noreturn]] void RefuseLink(const fs::path& target, const fs::path& link) {
    const EFileError e("Cannot follow the link", target, EACCES,
                       Format(LoadStr(Str::FileForeignLink),
                              {Utf8ToCp1251(target.string()), Utf8ToCp1251(link.string())}));
    Note(e.what());
    throw e;
}

// The file a write to a place the user chose replaces.  Every link along the
// path is followed by hand, so each can be judged where it lies: in a folder
// everyone may write to, only a link of the user's own is trusted.  (The
// kernel's protected-symlinks rule says the same for sticky folders, but it
// may be switched off, and a folder without the sticky bit is no safer.)
fs::path ResolveUserTarget(const fs::path& target) {
    constexpr int kMaxLinks = 40;  // as the kernel counts
    std::error_code ec;
    const fs::path absolute = fs::absolute(target, ec);
    if (ec) {
        const EFileError e("Cannot follow the link", target, ec.value());
        Note(e.what());
        throw e;
    }
    std::deque<std::string> rest;
    for (const fs::path& part : absolute.relative_path()) rest.push_back(part.string());
    fs::path done = absolute.root_path();
    int links = 0;
    bool finalViaLink = false;  // the last name came from a link
    while (!rest.empty()) {
        const std::string part = rest.front();
        rest.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            done = done.parent_path();
            continue;
        }
        const fs::path next = done / part;
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            done = next;
            continue;
        }
        struct stat folder {};
        if (::stat(done.c_str(), &folder) == 0 && (folder.st_mode & S_IWOTH) && st.st_uid != ::geteuid())
            RefuseLink(target, next);
        if (++links > kMaxLinks) {
            const EFileError e("Cannot follow the link", target, ELOOP);
            Note(e.what());
            throw e;
        }
        std::string to(std::size_t(PATH_MAX), '\0');
        const ssize_t n = ::readlink(next.c_str(), to.data(), to.size());
        if (n < 0) {
            const EFileError e("Cannot follow the link", target, errno);
            Note(e.what());
            throw e;
        }
        to.resize(std::size_t(n));
        if (rest.empty()) finalViaLink = true;
        const fs::path linked(to);
        std::deque<std::string> parts;
        for (const fs::path& p : linked.relative_path()) parts.push_back(p.string());
        rest.insert(rest.begin(), parts.begin(), parts.end());
        if (linked.is_absolute()) done = linked.root_path();
    }
    // As for the own files: a link that points nowhere is refused.
    struct stat st {};
    if (finalViaLink && ::lstat(done.c_str(), &st) != 0 && errno == ENOENT) {
        const EFileError e("Cannot follow the link", target, ENOENT);
        Note(e.what());
        throw e;
    }
    return done;
}

// Holds an exclusive flock on the open temporary file through a second
// descriptor of it, so the lock outlives the close before the rename.
FileHandle HoldLock(int fd) {
    FileHandle hold(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (hold.Valid()) ::flock(hold.Get(), LOCK_EX | LOCK_NB);
    return hold;
}

}  // namespace

// --------------------------------------------------------------- EFileError

EFileError::EFileError(std::string step, fs::path file, int error)
    : Exception(step + " \"" + Utf8ToCp1251(file.string()) + "\": " + std::strerror(error)),
      step_(std::move(step)),
      file_(std::move(file)),
      error_(error) {}

EFileError::EFileError(std::string step, fs::path file, int error, const std::string& message)
    : Exception(message), step_(std::move(step)), file_(std::move(file)), error_(error) {}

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

DurableFileWriter::DurableFileWriter(const fs::path& target, bool followLink)
    : target_(followLink ? ResolveTarget(target) : target) {
    CreateTemporary(0600);
}

DurableFileWriter::DurableFileWriter(const fs::path& target, UserChosenPlace) : target_(ResolveUserTarget(target)) {
    // A file others were meant to read stays readable to them; a new one is
    // the user's alone.
    struct stat st {};
    const bool replaces = ::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    CreateTemporary(replaces ? (st.st_mode & 0777) : 0600);
}

void DurableFileWriter::CreateTemporary(mode_t mode) {
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    const std::string name = target_.filename().string();
    for (int attempt = 0;; ++attempt) {
        temp_ = folder / ("." + name + kTempMark + RandomSuffix());
        // O_EXCL with O_NOFOLLOW: never a file someone put there, never a link.
        const int err = fsop::Open(temp_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, fd_);
        if (err == 0) break;
        if (err != EEXIST || attempt > 100) {
            temp_.clear();
            Fail("Cannot create", err);
        }
    }
    lockHold_ = HoldLock(fd_.Get());
    // The umask may only take rights away; set exactly the ones meant.
    ::fchmod(fd_.Get(), mode);
}

DurableFileWriter::~DurableFileWriter() {
    fd_.Reset();
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
    lockHold_.Reset();
}

void DurableFileWriter::Fail(const char* step, int error) {
    fd_.Reset();
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    lockHold_.Reset();
    const EFileError e(step, target_, error);
    Note(e.what());
    throw e;
}

void DurableFileWriter::Write(std::string_view bytes) {
    if (!fd_.Valid() || flushed_) Fail("Cannot write", EBADF);
    if (const int err = fsop::Write(fd_.Get(), temp_, bytes)) Fail("Cannot write", err);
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
    if (const int err = fsop::Sync(fd_.Get(), temp_)) Fail("Cannot flush", err);
    int err = Injected(FileStep::Close, temp_);
    const int closed = fd_.Close();
    if (!err) err = closed;
    if (err) Fail("Cannot close", err);
    flushed_ = true;
}

void DurableFileWriter::Commit() {
    Flush();
    if (const int err = fsop::Rename(temp_, target_)) Fail("Cannot replace", err);
    committed_ = true;
    lockHold_.Reset();
    // The new file is in place; a folder that cannot be flushed is worth a
    // note, but the old bytes are gone and saying "not saved" would be false.
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    if (const int err = fsop::SyncFolder(folder)) Note(EFileError("Cannot flush the folder of", target_, err).what());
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

void RemoveLeftoverTemporaries(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        if (!IsTemporaryName(file.filename().string())) continue;
        FileHandle fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        // A writer holds its temporary file locked until the rename.
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (::unlink(file.c_str()) == 0) Note("removed the leftover " + Utf8ToCp1251(file.string()));
    }
}

// --------------------------------------------------------------- logs

int AppendLocked(const fs::path& file, std::string_view text, const AppendOptions& options) {
    FileHandle fd;
    if (const int err = fsop::Open(file, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600, fd)) return err;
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
