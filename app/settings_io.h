#pragma once
// The main window's options in the settings file "kvarnel.ini" of the data
// folder.  Every read writes the value it returns back, so after one run the
// file lists every key with its value or default.
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "core/main_settings.h"
#include "core/strlist.h"
#include "ui/win_colors.h"

class QKeySequence;

namespace kv {

// The main window's view of one settings file of the process's pool
// (core/settings_pool.h): every read writes back, writes are flushed by the
// pool, Flush writes now.  Texts are Windows-1251 bytes as stored.
class IniStore {
public:
    // Reads the file into the pool now.  A file that exists but cannot be
    // read is never written over (core/settings_pool.h); the user is told so
    // once, in a warning box, before anything depends on the settings.
    explicit IniStore(std::filesystem::path file);
    const std::filesystem::path& FileName() const { return file_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def);
    bool ReadBool(const std::string& section, const std::string& key, bool def);
    int ReadInteger(const std::string& section, const std::string& key, int def);
    StringList ReadStrings(const std::string& section, const std::string& key);
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    // Non-empty items, at most maxCount + 1 of them, as Base64 of their text.
    void WriteStrings(const std::string& section, const std::string& key, int maxCount, const StringList& list);
    void EraseSection(const std::string& section);
    bool HasKey(const std::string& section, const std::string& key) const;
    // Writes the pooled files now.
    void Flush();

private:
    std::filesystem::path file_;
};

// Reads every key (writing each back); the defaults come from s as it stands.
void LoadMainSettings(IniStore& ini, MainSettings& s);
// Writes every key; "LastSaveDateTime" is stamped with now in format "c".
void SaveMainSettings(IniStore& ini, const MainSettings& s);
// Shortcuts are read only for actions that have one (default: their own).
std::string LoadActionShortcut(IniStore& ini, const std::string& actionName, const std::string& current);

// A shortcut in its stored text form: modifiers "Shift+", "Ctrl+", "Alt+" in
// that order, then the key ("N", "F5", "Enter", "Del", "Ins", "BkSp",
// "PgDn", "Left", ...).  Only the first key of a sequence is kept.
std::string ShortCutToText(const QKeySequence& shortcut);
// Empty for a text that names no key.
QKeySequence TextToShortCut(const std::string& text);

}  // namespace kv
