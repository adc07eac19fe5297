#pragma once
// Every file this program writes goes through here.
//
// A whole file (data file, settings, backup, rule file, export) is written to
// a temporary file in the target's own folder, created 0600 without following
// a link, flushed to disk, renamed over the target, and the folder is flushed
// so the rename itself survives a crash.  Until the rename nothing of the old
// file changes; any failure before it removes the temporary file, leaves the
// old file exactly as it was, is noted in the debug log and raises
// EFileError naming the step, the file and the system's reason.
//
// A symbolic link where the target should be is written through: the
// temporary file and the rename happen in the folder of the file the link
// points at, so the link stays a link and its target gets the new bytes.  A
// link that points nowhere is refused.
//
// Any folder may be shared with other users (a place the user chose, or a
// data folder a group works in), so a link met on the way is followed only
// when the user (or root) owns it or no one but the user (or root) may
// write the folder it lies in, by group or by others: anyone who can write
// there could have planted it to make the write land on a file of the
// user's.  Such a link is refused in the user's words, and nothing is
// written.
//
// The target's folder is opened once, and every later step (the temporary
// file, the look at the file replaced, the rename, the flush of the folder)
// is made relative to that open folder: nothing is judged by its path and
// then used by its path again, so swapping a folder for a link meanwhile
// cannot move the write elsewhere.
//
// At a place the user chose, the temporary file stays 0600 until its
// contents are complete; only then does it get the mode of the file it
// replaces, when that is a file of the user's own (never what a link or
// another user's file says).  A new file is the user's alone, and so are
// the program's own files whatever they were.
//
// The temporary file has no name while it is written where the file system
// allows (the kernel removes it when the writer dies); it is named only for
// the moment between the last byte and the rename.  Where it must be named
// from the start, the name carries this program's own mark
// (".NAME.kvarnel-tmp.XXXXXX") and the file is held under an exclusive flock
// from before anyone can find it to the rename.  Only files of that mark are
// ever swept, and only when no writer holds them locked, so a sweep never
// removes a user's file, another program's, or a write in progress, and
// takes what a killed write left however recently it was killed.
//
// Logs are appended to under an exclusive flock, so several processes add
// whole lines.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "core/errors.h"

namespace kv {

// A failed file operation.  what() (Windows-1251) says what was being done,
// to which file and why, e.g.
//   Cannot write "/home/u/.local/share/kvarnel/Zt.zt": No space left on device
// for the program's own files (their callers tell the user with
// FileNotWrittenText), and is the user's own words at once for a place the
// user chose, where the caller shows it as it is:
//   Файл "/home/u/list.txt" не записан: на диске нет свободного места.
// The debug log keeps the first form in both cases.
class EFileError : public Exception {
public:
    EFileError(std::string step, std::filesystem::path file, int error);
    const std::string& Step() const { return step_; }
    // The same failure told in the user's words (Windows-1251).
    EFileError(std::string step, std::filesystem::path file, int error, const std::string& message);
    const std::filesystem::path& File() const { return file_; }
    int Error() const { return error_; }  // errno
    // Whether what() is the user's words already (a place the user chose, or
    // a link that was not followed).
    bool InUserWords() const { return inUserWords_; }

private:
    std::string step_;
    std::filesystem::path file_;
    int error_;
    bool inUserWords_ = false;
};

// The system's reason (errno) why a file could not be taken or written, for
// the user, Windows-1251, in lower case to stand after a colon.
std::string SystemErrorText(int error);
// "The file was not written" with that reason: how a failed write is told.
std::string FileNotWrittenText(const std::filesystem::path& file, int error);
// A failed write as the user is told it: its own words when it has them,
// else FileNotWrittenText.
std::string FileNotWrittenText(const EFileError& error);

// Owns one open file descriptor.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() { Reset(); }
    FileHandle(FileHandle&& other) noexcept : fd_(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release();
    void Reset();
    // Closes now; 0 or the errno of close (a delayed write error shows here).
    int Close();

private:
    int fd_ = -1;
};

// Writes all of `bytes`, going on after short writes and EINTR.  0 when
// done, else the errno of the failing write (part of the bytes may be out).
int WriteAll(int fd, std::string_view bytes);

// Where the bytes of a whole-file write go.  Write raises EFileError.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};
using FileWriterFn = std::function<void(ByteSink&)>;

// A file as the writes here find it, links on the way followed by their
// rule (see the top of this file): the folder it lies in, open, and its
// name there, where there may be nothing yet.
struct FoundFile {
    FileHandle folder;  // opened O_PATH
    std::filesystem::path folderPath;
    std::string leaf;
    std::filesystem::path Path() const { return folderPath / leaf; }
};
// For a step of the program's own that is no whole-file write (keeping a
// damaged file aside).  Raises EFileError; a refused link in the user's words.
FoundFile FindOwnFile(const std::filesystem::path& file);

// Marks a write to a place the user chose (see the top of this file).
struct UserChosenPlace {};
inline constexpr UserChosenPlace kUserChosenPlace{};

// One whole-file write in steps, for callers that must act between the
// flush and the rename (the data file keeps the old file as its backup copy
// there).  Destroying it before Commit removes the temporary file and leaves
// the target alone.
class DurableFileWriter : public ByteSink {
public:
    // Resolves a link at `target` (unless followLink is false: the link
    // itself is then replaced) and creates the temporary file.
    explicit DurableFileWriter(const std::filesystem::path& target, bool followLink = true);
    // A write to a place the user chose: failures are raised in the user's
    // words, what killed writes left beside the target is swept first, and a
    // file of the user's that is replaced keeps its mode.  (A link that
    // another user could have planted is refused by both, with EACCES.)
    DurableFileWriter(const std::filesystem::path& target, UserChosenPlace);
    ~DurableFileWriter() override;
    DurableFileWriter(const DurableFileWriter&) = delete;
    DurableFileWriter& operator=(const DurableFileWriter&) = delete;

    // The file that Commit replaces: `target`, or the file its link names.
    const std::filesystem::path& Target() const { return target_; }
    // The temporary file's name; empty while it has none (see the top).
    std::filesystem::path TempFile() const;

    void Write(std::string_view bytes) override;
    // fsync and close the temporary file.  Commit does it when not done.
    void Flush();
    // Renames the temporary file over the target and flushes the folder.
    void Commit();

private:
    void CreateTemporary();
    void NameTemporary();
    mode_t ModeToKeep() const;
    std::filesystem::path FaultName() const;
    void Fail(const char* step, int error);
    std::filesystem::path target_;
    FileHandle folder_;     // the target's folder, opened once
    std::string leaf_;      // the target's name in it
    std::string tempName_;  // the temporary file's name in it, once named
    FileHandle fd_;
    FileHandle lockHold_;   // keeps the flock from creation to the rename
    std::uint64_t written_ = 0, handedToDisk_ = 0;
    bool userPlace_ = false, flushed_ = false, committed_ = false;
};

// The whole file at once, from bytes or from a writer that streams them.
// An exception the writer raises is passed on after the temporary file is
// removed; the target is then untouched.
void WriteWholeFile(const std::filesystem::path& target, std::string_view bytes);
void WriteWholeFile(const std::filesystem::path& target, const FileWriterFn& writer);
// The same to a place the user chose.
void WriteUserFile(const std::filesystem::path& target, std::string_view bytes);
// The same with the bytes of `source` (which may be a link).
void CopyWholeFile(const std::filesystem::path& source, const std::filesystem::path& target);

// Reads a regular file whole.  0, or the errno (EISDIR for a folder, ENOENT
// for a missing file).  `maxSize` bounds what is read into memory (EFBIG).
int ReadWholeFile(const std::filesystem::path& file, std::string& out,
                  std::uint64_t maxSize = UINT64_MAX);

// Removes the temporary files killed writes left in `folder`: only names of
// this module's own mark (".NAME.kvarnel-tmp.XXXXXX"), only regular files of
// this user, and only those no writer holds locked.
void RemoveLeftoverTemporaries(const std::filesystem::path& folder);
// Gives `existing` a second name of that mark beside `beside` (a hard link,
// for a caller that renames it into place later) and holds it locked in
// `lock` so that no sweep takes it meanwhile; one a crash leaves behind is
// swept like the others.  0, or the errno of the link.
int LinkBesideLocked(const std::filesystem::path& existing, const std::filesystem::path& beside,
                     std::filesystem::path& name, FileHandle& lock);

// A working folder of this program's alone (0700), named `prefix` and six
// random characters, in `parent` (a folder for temporary files), held under
// an exclusive flock while `lock` is open: the sweep below takes only
// folders that no one holds, which is what a killed process left, however
// recently.  0, or the errno.
int MakeLockedFolder(const std::filesystem::path& parent, const std::string& prefix,
                     std::filesystem::path& made, FileHandle& lock);
// Removes what killed processes left of those folders in `parent`: only
// real folders of this user's with that name, only those no one holds, and
// in them only the files named in `files` (a folder that holds anything
// else stays).
void RemoveLeftoverFolders(const std::filesystem::path& parent, const std::string& prefix,
                           std::initializer_list<const char*> files);

// Appends one line to a log under an exclusive flock on the file, created
// 0600 and never through a link.  When the file is larger than maxSize
// (>= 0), it is first copied whole to rotateTo and emptied in place, so the
// lock other writers wait on stays on the same file.  truncateFirst empties
// it before every line.  0, or the errno of what failed; nothing is logged
// (the debug log itself is written this way).
struct AppendOptions {
    std::int64_t maxSize = -1;
    std::filesystem::path rotateTo;
    bool truncateFirst = false;
};
int AppendLocked(const std::filesystem::path& file, std::string_view text, const AppendOptions& options = {});

// While alive, failures on this thread are not noted in the debug log (for
// writes at the end of the program, when the log may be gone already).
class ScopedQuietFileErrors {
public:
    ScopedQuietFileErrors();
    ~ScopedQuietFileErrors();
    ScopedQuietFileErrors(const ScopedQuietFileErrors&) = delete;
    ScopedQuietFileErrors& operator=(const ScopedQuietFileErrors&) = delete;

private:
    bool wasQuiet_;
};

// The file steps of this module and of the files built on it, and a way for
// tests to make one of them fail as a full disk or a read-only folder would.
// Unnamed: a temporary file without a name (failing it with EOPNOTSUPP
// acts out a file system that has none).
enum class FileStep { Open, Write, Sync, Close, Rename, Link, Unlink, SyncFolder, Lock, Unnamed };
struct FileFault {
    FileStep step;
    int error;                          // errno to fail with
    std::string nameContains = {};      // only files whose name holds this ("" any)
    std::uint64_t afterBytes = 0;       // Write: bytes that go out before the failure
    int skip = 0;                       // matching calls that succeed first
};
// Tests only.  While alive, the faults apply to every operation of the
// process that goes through this module.
class ScopedFileFaults {
public:
    explicit ScopedFileFaults(std::initializer_list<FileFault> faults);
    ~ScopedFileFaults();
    ScopedFileFaults(const ScopedFileFaults&) = delete;
    ScopedFileFaults& operator=(const ScopedFileFaults&) = delete;
};

// The system calls, with the faults above applied.  Each returns 0 or the
// errno; the data file and the lock file use them for their own steps.
namespace fsop {
int Open(const std::filesystem::path& file, int flags, int mode, FileHandle& out);
int Write(int fd, const std::filesystem::path& file, std::string_view bytes);
int Sync(int fd, const std::filesystem::path& file);
int Rename(const std::filesystem::path& from, const std::filesystem::path& to);
int Link(const std::filesystem::path& from, const std::filesystem::path& to);
int Unlink(const std::filesystem::path& file);
int SyncFolder(const std::filesystem::path& folder);
}  // namespace fsop

}  // namespace kv
