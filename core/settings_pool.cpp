/*
 * Holds settings files in memory as ordered sections of "key=value" lines, parsed from and
 * rendered back to text, and pools one such file per normalized path for the process. The free
 * routines go through the pool and write each value they read back, so a file fills with every key
 * consulted. Writes, section erasures and section listings restart a flush countdown that the
 * event loop's owner drives through Tick; when it falls due, every pooled file is written. A file
 * that exists but could not be read is never written, and the pool can turn all writing off, at
 * exit too. The helpers at the end name the data files relative to a settable folder or the
 * program's own folder.
 */
#include "core/settings_pool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/base64.h"
#include "core/debug_log.h"
#include "core/durable_file.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text1251.h"

namespace kv {

namespace {

// The size test fails fast; the upper-case comparison then makes "Options" and "OPTIONS" one name.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && AnsiUpperCase(a) == AnsiUpperCase(b);
}

// The key of a "key=value" line; false for a line without '='.
bool LineKey(const std::string& line, std::string_view& key) {
    // The key ends at the first '=' and loses its trailing blanks (bytes up to ' '), so "Width =5"
    // has the key "Width".
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = std::string_view(line).substr(0, eq);
    while (!key.empty() && static_cast<unsigned char>(key.back()) <= ' ') key.remove_suffix(1);
    return true;
}

int FindKey(const StringList& lines, std::string_view key) {
    // Only the first line with the key is ever found, so a duplicate key further down is never
    // read or replaced.
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (LineKey(lines[i], name) && SameName(name, key)) return static_cast<int>(i);
    }
    return -1;
}

// A value is the rest of its line: a line break inside it would end it
// there and let the rest stand as keys or sections of their own.  Each run
// of CR and LF becomes one blank, and so does each NUL byte, at which many
// readers of text stop.  A value without either is kept byte for byte, so
// the files already written read and write the same.
std::string OneLineValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    // inBreak means the previous byte was CR or LF, so "a\r\n\r\nb" gives "a b". A NUL gives its
    // own blank and ends a run, so "\n\0\n" gives three blanks.
    bool inBreak = false;
    for (const char c : value) {
        const bool lineBreak = c == '\r' || c == '\n';
        if (lineBreak && !inBreak) out += ' ';
        else if (c == '\0') out += ' ';
        else if (!lineBreak) out += c;
        inBreak = lineBreak;
    }
    return out;
}

// Far above any settings file; a larger one is not read into memory.
constexpr std::uint64_t kMaxIniFileSize = 64u << 20;

}  // namespace

// --- TMemIniFile -------------------------------------------------------------

TMemIniFile::TMemIniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {
    std::string text;
    const int err = ReadWholeFile(fileName_, text, kMaxIniFileSize);
    // Only a missing file is an empty one.  Any other failure means settings
    // exist that we cannot see (a changed cipher key among them): writing
    // our defaults over them would lose them for good.
    if (err == ENOENT) return;
    // readError_ makes UpdateFile refuse to write this file and lets TakeUnreadableReport tell of
    // it once.
    if (err) {
        readError_ = err;
        LogDebug(EFileError("Cannot read", fileName_, err).what());
        return;
    }
    SetText(text);
}

std::string TMemIniFile::ReadErrorText() const {
    return readError_ ? EFileError("Cannot read", fileName_, readError_).what() : std::string();
}

TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) {
    for (auto& s : sections_)
        if (SameName(s.name, name)) return &s;
    return nullptr;
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const {
    for (const auto& s : sections_)
        if (SameName(s.name, name)) return &s;
    return nullptr;
}

bool TMemIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool TMemIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    return s && FindKey(s->lines, key) >= 0;
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    const Section* s = FindSection(section);
    const int i = s ? FindKey(s->lines, key) : -1;
    if (i < 0) return std::string(def);
    const std::string& line = s->lines[static_cast<size_t>(i)];
    // FindKey only matches lines holding '=', so find never fails here. Later '=' signs stay in
    // the value: "a=b=c" reads "b=c".
    return line.substr(line.find('=') + 1);
}

void TMemIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = FindSection(section);
    if (!s) {
        // A new section goes at the end, so GetText keeps the order in which sections were first
        // seen.
        sections_.push_back({std::string(section), {}});
        s = &sections_.back();
    }
    // The key is stored as the caller spelt it. Writing "width" over "Width=5" replaces that line
    // with "width=…".
    std::string line = std::string(key) + '=' + OneLineValue(value);
    const int i = FindKey(s->lines, key);
    if (i >= 0) s->lines[static_cast<size_t>(i)] = std::move(line);
    else s->lines.push_back(std::move(line));
}

void TMemIniFile::EraseSection(std::string_view section) {
    // Only the first match is erased; SetText and WriteString never make two sections of one name.
    for (auto it = sections_.begin(); it != sections_.end(); ++it)
        if (SameName(it->name, section)) {
            sections_.erase(it);
            return;
        }
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
    Section* s = FindSection(section);
    const int i = s ? FindKey(s->lines, key) : -1;
    // Only the first line with the key is removed.
    if (i >= 0) s->lines.erase(s->lines.begin() + i);
}

StringList TMemIniFile::ReadSection(std::string_view section) const {
    StringList keys;
    if (const Section* s = FindSection(section))
        for (const auto& line : s->lines) {
            std::string_view name;
            // Bare lines without '=' are left out of the key list.
            if (LineKey(line, name)) keys.emplace_back(name);
        }
    return keys;
}

StringList TMemIniFile::ReadSections() const {
    StringList names;
    for (const auto& s : sections_) names.push_back(s.name);
    return names;
}

std::string TMemIniFile::GetText() const {
    StringList lines;
    for (const auto& s : sections_) {
        lines.push_back('[' + s.name + ']');
        lines.insert(lines.end(), s.lines.begin(), s.lines.end());
        // The empty line closes each section. kv::GetText is the string-list form, named in full
        // so it is not this member.
        lines.emplace_back();
    }
    return kv::GetText(lines);
}

void TMemIniFile::SetText(std::string_view text) {
    sections_.clear();
    // The list parser ends at a NUL byte: one in the file (written by an
    // older copy of the program, or by hand) would hide every line after
    // it.  Read as a blank, it costs only itself.
    std::string whole(text);
    std::replace(whole.begin(), whole.end(), '\0', ' ');
    Section* current = nullptr;
    for (const std::string& raw : kv::SetText(whole)) {
        // Lines before the first section line are dropped, because current is still null.
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == ';') continue;
        // "[ Main ]" gives the section "Main"; "[]" gives a section with an empty name.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string name = Trim(std::string_view(line).substr(1, line.size() - 2));
            // A repeated section adds to the first one of its name.
            current = FindSection(name);
            if (!current) {
                sections_.push_back({name, {}});
                current = &sections_.back();
            }
        } else if (current) {
            // "Key = Value" as a person may have typed it is kept as "Key=Value".
            const size_t eq = line.find('=');
            // A line without '=' is kept as trimmed, and is never found as a key.
            if (eq == std::string::npos)
                current->lines.push_back(line);
            else
                current->lines.push_back(TrimRight(std::string_view(line).substr(0, eq)) + '=' +
                                         TrimLeft(std::string_view(line).substr(eq + 1)));
        }
    }
}

bool TMemIniFile::UpdateFile() const {
    // Returns false without touching the disk. WriteWholeFile may raise, which the callers catch.
    if (readError_ || !IniPool().WritesAllowed()) return false;
    WriteWholeFile(fileName_, GetText());
    return true;
}

// --- TINIFilesPool -------------------------------------------------------------

TINIFilesPool::TINIFilesPool() {
    SetClock(nullptr);
}

TINIFilesPool::~TINIFilesPool() {
    // At exit the debug log may be gone already: write quietly.
    ScopedQuietFileErrors quiet;
    for (const auto& f : files_) {
        try {
            f->UpdateFile();
        } catch (...) {
        }
    }
}

void TINIFilesPool::SetClock(MsClock clock) {
    if (clock) {
        clock_ = std::move(clock);
    } else {
        clock_ = [] {
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count());
        };
    }
}

void TINIFilesPool::SetTimerListener(std::function<void(int64_t)> listener) { listener_ = std::move(listener); }

TMemIniFile& TINIFilesPool::GetIniFile(const std::filesystem::path& fileName) {
    // One entry per file, however the caller spelt its name.
    std::error_code ec;
    // When absolute() fails, the given path is only normalized, so "a/../kvarnel.ini" and
    // "kvarnel.ini" still share one entry.
    std::filesystem::path name = std::filesystem::absolute(fileName, ec);
    name = (ec ? fileName : name).lexically_normal();
    for (const auto& f : files_)
        if (f->FileName() == name) return *f;
    // Each file lives behind a unique_ptr, so references handed out stay valid when the vector
    // grows.
    files_.push_back(std::make_unique<TMemIniFile>(name));
    return *files_.back();
}

void TINIFilesPool::RestartFlushTimer() {
    if (!writesAllowed_) return;
    // Each write moves the deadline 5000 ms past now, so a steady stream of writes keeps
    // postponing the flush.
    dueAt_ = clock_() + kFlushDelayMs;
    if (listener_) listener_(kFlushDelayMs);
}

void TINIFilesPool::StopTimer() {
    // The listener hears of a stop only when the timer was running.
    if (dueAt_ < 0) return;
    dueAt_ = -1;
    if (listener_) listener_(-1);
}

bool TINIFilesPool::Tick(int64_t now) {
    if (dueAt_ < 0 || now < dueAt_) return false;
    UpdateAllFiles();
    return true;
}

void TINIFilesPool::UpdateAllFiles() {
    // The timer stops first, so it is idle after the pass even when some file fails.
    StopTimer();
    for (const auto& f : files_) {
        try {
            f->UpdateFile();
        } catch (const std::exception& e) {
            // The user is not troubled with it; the debug log keeps it.
            LogDebug(std::string("Settings not saved: ") + e.what());
        }
    }
}

void TINIFilesPool::SetWritesAllowed(bool allowed) {
    writesAllowed_ = allowed;
    // Turning writes back on does not restart the timer; the next write does.
    if (!allowed) StopTimer();
}

std::string TINIFilesPool::TakeUnreadableReport() {
    for (const auto& f : files_)
        if (f->ReadError() && !f->reported_) {
            // reported_ makes each unreadable file come back only once across calls.
            f->reported_ = true;
            return f->ReadErrorText();
        }
    return {};
}

void TINIFilesPool::Clear() {
    StopTimer();
    // Clear also turns writes back on, so one test cannot leave writing off for the next.
    writesAllowed_ = true;
    files_.clear();
}

TINIFilesPool& IniPool() {
    // A function-local static: its destructor runs at exit and writes the pooled files.
    static TINIFilesPool pool;
    return pool;
}

// --- the routines --------------------------------------------------------------

std::string IniReadString(const std::filesystem::path& fileName, std::string_view section, std::string_view key,
                          std::string_view def) {
    TMemIniFile& ini = IniPool().GetIniFile(fileName);
    std::string value = ini.ReadString(section, key, def);
    // The write-back uses WriteString directly, so reads never restart the timer. A missing key
    // stores def, which then stays in the file.
    ini.WriteString(section, key, value);
    return value;
}

namespace {
int ReadIntegerValue(const TMemIniFile& ini, std::string_view section, std::string_view key, int def) {
    std::string text = ini.ReadString(section, key, "");
    // A "0x" prefix becomes "$", so "0x1F" reaches StrToIntDef as "$1F"; a bare "0x" is left as it
    // is.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = '$' + text.substr(2);
    return StrToIntDef(text, def);
}
}  // namespace

int IniReadInteger(const std::filesystem::path& fileName, std::string_view section, std::string_view key, int def) {
    TMemIniFile& ini = IniPool().GetIniFile(fileName);
    const int value = ReadIntegerValue(ini, section, key, def);
    // The value is stored back in IntToStr's form, so its stored spelling may change.
    ini.WriteString(section, key, IntToStr(value));
    return value;
}

bool IniReadBool(const std::filesystem::path& fileName, std::string_view section, std::string_view key, bool def) {
    TMemIniFile& ini = IniPool().GetIniFile(fileName);
    // Any nonzero value reads true and is stored back as "1", so "5" becomes "1".
    const bool value = ReadIntegerValue(ini, section, key, def ? 1 : 0) != 0;
    ini.WriteString(section, key, value ? "1" : "0");
    return value;
}

void IniWriteString(const std::filesystem::path& fileName, std::string_view section, std::string_view key,
                    std::string_view value) {
    IniPool().GetIniFile(fileName).WriteString(section, key, value);
    IniPool().RestartFlushTimer();
}

void IniWriteBool(const std::filesystem::path& fileName, std::string_view section, std::string_view key, bool value) {
    IniWriteString(fileName, section, key, value ? "1" : "0");
}

void IniWriteInteger(const std::filesystem::path& fileName, std::string_view section, std::string_view key,
                     int value) {
    IniWriteString(fileName, section, key, IntToStr(value));
}

void IniEraseSection(const std::filesystem::path& fileName, std::string_view section) {
    IniPool().GetIniFile(fileName).EraseSection(section);
    IniPool().RestartFlushTimer();
}

StringList IniReadSection(const std::filesystem::path& fileName, std::string_view section) {
    StringList keys = IniPool().GetIniFile(fileName).ReadSection(section);
    // The timer restarts even though nothing was changed.
    IniPool().RestartFlushTimer();
    return keys;
}

void IniWriteStrings(const std::filesystem::path& fileName, std::string_view section, std::string_view key,
                     int maxCount, const StringList* list) {
    StringList kept;
    if (list)
        for (const auto& item : *list) {
            if (item.empty()) continue;
            kept.push_back(item);
            // The break comes only after the item is added. With maxCount 2 and items "a", "",
            // "b", "c", "d", it keeps "a", "b", "c".
            if (static_cast<int>(kept.size()) > maxCount) break;
        }
    // Base64 keeps the list's CR LF out of the value, which must stay on one line.
    IniWriteString(fileName, section, key, Base64EncodeStr(GetText(kept)));
}

StringList IniReadStrings(const std::filesystem::path& fileName, std::string_view section, std::string_view key) {
    // The read goes through IniReadString, so the encoded value is written back as well.
    return SetText(Base64DecodeStr(IniReadString(fileName, section, key, "")));
}

void FlushIniFiles() { IniPool().UpdateAllFiles(); }

// --- file names ------------------------------------------------------------------

namespace {

std::filesystem::path& IniFolder() {
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    // The symlink gives the program's own path; when it cannot be read, the current directory
    // stands in.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

std::filesystem::path InIniFolder(const char* name) {
    return (IniFolder().empty() ? ProgramFolder() : IniFolder()) / name;
}

}  // namespace

void SetIniFolder(const std::filesystem::path& folder) { IniFolder() = folder; }
std::filesystem::path GetIniFolder() { return IniFolder(); }
std::filesystem::path GetIniFileName() { return InIniFolder("kvarnel.ini"); }
std::filesystem::path GetTaskLogFileName() { return InIniFolder("kvarnel.tasklog.txt"); }
// The help page ignores the settable folder and always sits beside the program.
std::filesystem::path GetHelpFileName() { return ProgramFolder() / "kvarnel.html"; }

std::string CutToken(std::string& s, std::string_view delimiters) {
    // With s "a,b;c" and delimiters ",;", the result is "a" and s becomes "b;c".
    const size_t at = s.find_first_of(delimiters);
    if (at == std::string::npos) {
        std::string token = std::move(s);
        s.clear();
        return token;
    }
    std::string token = s.substr(0, at);
    s.erase(0, at + 1);
    return token;
}

}  // namespace kv
