#pragma once
// The settings pool: one in-memory INI file per file name, written to disk a
// while after the last change and at exit.  Every read writes the value it
// returns back, so the file comes to list every key the program has read.
//
// File form (kept byte for byte as the stored files have it): Windows-1251
// text, CR LF line ends, "[Section]" lines followed by "Key=Value" lines, an
// empty line after each section.  Section and key names are looked up without
// regard to case; a value is everything after the first '='.  Lines are
// trimmed when read, and so are the blanks around the first '=' and inside
// the brackets of a section line; empty lines and ';' comments are dropped.
// A value never holds a line break: each run of CR and LF written into one
// is stored as a single blank, so no value can add a key or a section.  A
// NUL byte is stored as a blank too, and one found in a file is read as
// one: the file is read to its end whatever it holds.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/strlist.h"

namespace kv {

class TMemIniFile {
public:
    // Reads the whole file; a missing file gives an empty one.  A file that
    // exists but cannot be read gives an empty one too, which is then never
    // written (ReadError() is its errno).
    explicit TMemIniFile(std::filesystem::path fileName);

    int ReadError() const { return readError_; }
    std::string ReadErrorText() const;  // "Cannot read \"<file>\": <reason>"

    const std::filesystem::path& FileName() const { return fileName_; }

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);
    StringList ReadSection(std::string_view section) const;  // key names
    StringList ReadSections() const;

    // The file's text, and the text parsed as a file's.
    std::string GetText() const;
    void SetText(std::string_view text);

    // Writes the whole text as the file (core/durable_file.h: on failure the
    // old file stays as it was and EFileError is raised).  False, writing
    // nothing, for a file that could not be read or while the pool's writes
    // are off.
    bool UpdateFile() const;

private:
    struct Section {
        std::string name;
        StringList lines;  // "key=value", or a bare line without '='
    };
    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;

    friend class TINIFilesPool;
    std::filesystem::path fileName_;
    std::vector<Section> sections_;
    int readError_ = 0;
    bool reported_ = false;
};

// Milliseconds of a monotonic clock.
using MsClock = std::function<int64_t()>;

class TINIFilesPool {
public:
    static constexpr int64_t kFlushDelayMs = 5000;

    TINIFilesPool();
    // Writes every pooled file, errors ignored.
    ~TINIFilesPool();
    TINIFilesPool(const TINIFilesPool&) = delete;
    TINIFilesPool& operator=(const TINIFilesPool&) = delete;

    // The pooled file, read from disk at its first use.
    TMemIniFile& GetIniFile(const std::filesystem::path& fileName);

    // The flush timer.  A write restarts the countdown; DueAt() is when the
    // files are to be written (-1: idle); Tick(now) writes them when due and
    // returns true.  The owner of the event loop calls Tick, told of each
    // restart through the listener (delay in ms, or -1 when stopped).
    void RestartFlushTimer();
    int64_t DueAt() const { return dueAt_; }
    bool Tick(int64_t now);
    void SetClock(MsClock clock);
    int64_t ClockNow() const { return clock_(); }
    void SetTimerListener(std::function<void(int64_t delayMs)> listener);

    // Writes every pooled file now, each on its own: one that cannot be
    // written is skipped (and reported to the debug log).  Stops the timer.
    void UpdateAllFiles();
    // Off: no pooled file is written, not even at exit (a second copy of the
    // program that found the data folder in use).  On by default.
    void SetWritesAllowed(bool allowed);
    bool WritesAllowed() const { return writesAllowed_; }

    // The text of one pooled file that exists but could not be read, each
    // such file once; empty when there is none left to tell.
    std::string TakeUnreadableReport();

    // Forgets every pooled file without writing (tests).
    void Clear();
    size_t Count() const { return files_.size(); }

private:
    void StopTimer();

    std::vector<std::unique_ptr<TMemIniFile>> files_;
    MsClock clock_;
    int64_t dueAt_ = -1;
    std::function<void(int64_t)> listener_;
    bool writesAllowed_ = true;
};

// The process's pool.
TINIFilesPool& IniPool();

// Reads write the value read back into the file; they do not restart the
// flush timer.  Booleans are stored as "1"/"0" and read as an integer != 0.
std::string IniReadString(const std::filesystem::path& fileName, std::string_view section, std::string_view key,
                          std::string_view def);
bool IniReadBool(const std::filesystem::path& fileName, std::string_view section, std::string_view key, bool def);
int IniReadInteger(const std::filesystem::path& fileName, std::string_view section, std::string_view key, int def);
// Writes restart the flush timer.
void IniWriteString(const std::filesystem::path& fileName, std::string_view section, std::string_view key,
                    std::string_view value);
void IniWriteBool(const std::filesystem::path& fileName, std::string_view section, std::string_view key, bool value);
void IniWriteInteger(const std::filesystem::path& fileName, std::string_view section, std::string_view key,
                     int value);
void IniEraseSection(const std::filesystem::path& fileName, std::string_view section);
// The key names of the section (empty when it does not exist); restarts the timer.
StringList IniReadSection(const std::filesystem::path& fileName, std::string_view section);
// A string list as Base64 of its text form (each item followed by CR LF).
// The non-empty items are collected in order until more than maxCount are
// taken, so at most maxCount + 1 are stored.  A null list stores no items.
void IniWriteStrings(const std::filesystem::path& fileName, std::string_view section, std::string_view key,
                     int maxCount, const StringList* list);
// An invalid stored value gives an empty list.
StringList IniReadStrings(const std::filesystem::path& fileName, std::string_view section, std::string_view key);
void FlushIniFiles();

// The folder of the settings file and the task log (the data folder); empty
// means the program's own folder.
void SetIniFolder(const std::filesystem::path& folder);
std::filesystem::path GetIniFolder();
// "kvarnel.ini", "kvarnel.tasklog.txt" in that folder; the help page
// "kvarnel.html" always beside the program.
std::filesystem::path GetIniFileName();
std::filesystem::path GetTaskLogFileName();
std::filesystem::path GetHelpFileName();

// Token := s up to the first byte that is in `delimiters` (all of s when
// none); that part and the delimiter are removed from s.
std::string CutToken(std::string& s, std::string_view delimiters);

}  // namespace kv
