/*
 * Maps the main window's options onto settings-file keys and back, and converts shortcuts between
 * key sequences and their stored text. IniStore ties one file path to the pooled file functions.
 * LoadMainSettings and SaveMainSettings run the same key list, core/main_settings.inc, through a
 * SettingsPass that decides for each key whether and in which direction it is handled. Shortcuts
 * are written by the save and read back one action at a time.
 */
#include "app/settings_io.h"

#include <QKeySequence>
#include <QStringList>
#include <climits>
#include <type_traits>

#include "core/datetime.h"
#include "core/format.h"
#include "core/settings_pool.h"
#include "core/text1251.h"
#include "kv_strings.h"
#include "ui/msgbox.h"

namespace kv {

// ---------------------------------------------------------------- IniStore

IniStore::IniStore(std::filesystem::path file) : file_(std::move(file)) {
    // Loading the file here, before any read, lets the pool report an unreadable file now, so the
    // warning comes from the constructor and not from the first read.
    IniPool().GetIniFile(file_);
    const std::string report = IniPool().TakeUnreadableReport();
    if (!report.empty()) ShowWarning(nullptr, Format(LoadStr(Str::IniCannotRead), {report}));
}

std::string IniStore::ReadString(const std::string& section, const std::string& key, const std::string& def) {
    return IniReadString(file_, section, key, def);
}
bool IniStore::ReadBool(const std::string& section, const std::string& key, bool def) {
    return IniReadBool(file_, section, key, def);
}
int IniStore::ReadInteger(const std::string& section, const std::string& key, int def) {
    return IniReadInteger(file_, section, key, def);
}
StringList IniStore::ReadStrings(const std::string& section, const std::string& key) {
    return IniReadStrings(file_, section, key);
}
void IniStore::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    IniWriteString(file_, section, key, value);
}
void IniStore::WriteBool(const std::string& section, const std::string& key, bool value) {
    IniWriteBool(file_, section, key, value);
}
void IniStore::WriteInteger(const std::string& section, const std::string& key, int value) {
    IniWriteInteger(file_, section, key, value);
}
void IniStore::WriteStrings(const std::string& section, const std::string& key, int maxCount,
                            const StringList& list) {
    IniWriteStrings(file_, section, key, maxCount, &list);
}
void IniStore::EraseSection(const std::string& section) { IniEraseSection(file_, section); }
// Asks the pooled file itself rather than reading with a default, so a missing key shows as
// missing and not as its default.
bool IniStore::HasKey(const std::string& section, const std::string& key) const {
    return IniPool().GetIniFile(file_).ValueExists(section, key);
}
// FlushIniFiles gets no path, so what it writes is not limited to file_.
void IniStore::Flush() { FlushIniFiles(); }

// ---------------------------------------------------------------- the keys

namespace {

// When a key is read and written (core/main_settings.inc).
enum class When { Both, LoadOnly, NormalWindow };
constexpr When Both = When::Both, LoadOnly = When::LoadOnly, NormalWindow = When::NormalWindow;

// The values an integer key accepts; anything else reads as its default.
struct Range {
    int lo, hi;
};
// NoCheck spans every int, so an unchecked integer key never falls back to its default.
constexpr Range NoCheck{INT_MIN, INT_MAX};
constexpr Range InRange(int lo, int hi) { return {lo, hi}; }

// One pass over the list serves both directions, so they cannot drift.
class SettingsPass {
public:
    SettingsPass(IniStore& ini, bool load, bool maximized) : ini_(ini), load_(load), maximized_(maximized) {}

    // On load the current value serves as the read's default. NormalWindow keys keep their stored
    // value while a maximized window is saved. Example: with InRange(0, 100) and 250 stored, the
    // load reads 250, replaces it with def and writes def back.
    template <typename T>
    void Value(const char* sec, const char* key, T& v, const T& def, When when, Range range) {
        if (when == When::LoadOnly && !load_) return;
        if (when == When::NormalWindow && !load_ && maximized_) return;
        if (load_) v = Read(sec, key, v);
        if constexpr (std::is_same_v<T, int>) {
            if (v < range.lo || v > range.hi) {
                v = def;
                // The correction is written in both directions, so even a load replaces a bad
                // stored value in the file.
                ini_.WriteInteger(sec, key, v);
            }
        }
        if (!load_) Write(sec, key, v);
    }

    void Stamp(const char* sec, const char* key) {
        if (!load_) ini_.WriteString(sec, key, FormatDateTime("c", Now()));
    }

    // Each KV_SHOW_FLAG entry becomes one Value call, with its default from a default-constructed
    // ShowFlags. Flags whose When is not Both are handled only when readOnlyFlags is set.
    void Flags(const char* sec, MainSettings::ShowFlags& f, bool readOnlyFlags) {
        const MainSettings::ShowFlags defaults;
#define KV_SHOW_FLAG(key, def, when) \
    if (When::when == When::Both || readOnlyFlags) Value(sec, #key, f.key, defaults.key, When::when, NoCheck);
#include "core/main_settings.inc"
    }

    // Blank names are dropped on load, so the list closes its gaps. A Count of zero or less gives
    // an empty list.
    void Names(const char* sec, StringList& names) {
        if (load_) {
            names.clear();
            const int count = ini_.ReadInteger(sec, "Count", 0);
            for (int i = 0; i < count; ++i) {
                std::string name = Trim(ini_.ReadString(sec, Format("Field_%d", {i}), ""));
                if (!name.empty()) names.push_back(name);
            }
        } else {
            // Erasing first removes keys left from a longer list: saving 3 names over 5 leaves no
            // Field_3 or Field_4 behind.
            ini_.EraseSection(sec);
            ini_.WriteInteger(sec, "Count", static_cast<int>(names.size()));
            for (size_t i = 0; i < names.size(); ++i) ini_.WriteString(sec, Format("Field_%d", {i}), names[i]);
        }
    }

private:
    bool Read(const char* sec, const char* key, bool v) { return ini_.ReadBool(sec, key, v); }
    int Read(const char* sec, const char* key, int v) { return ini_.ReadInteger(sec, key, v); }
    std::string Read(const char* sec, const char* key, const std::string& v) { return ini_.ReadString(sec, key, v); }
    StringList Read(const char* sec, const char* key, const StringList&) { return ini_.ReadStrings(sec, key); }
    void Write(const char* sec, const char* key, bool v) { ini_.WriteBool(sec, key, v); }
    void Write(const char* sec, const char* key, int v) { ini_.WriteInteger(sec, key, v); }
    void Write(const char* sec, const char* key, const std::string& v) { ini_.WriteString(sec, key, v); }
    // Input histories keep at most 16 entries (plus the one the pool lets by).
    void Write(const char* sec, const char* key, const StringList& v) { ini_.WriteStrings(sec, key, 16, v); }

    IniStore& ini_;
    bool load_;
    bool maximized_;
};

// Each macro turns one entry of the included list into a SettingsPass call, so load and save visit
// the same keys in the same order.
void Pass(SettingsPass& p, MainSettings& s) {
#define KV_SETTING(section, key, member, type, def, when, check) \
    p.Value<type>(section, key, s.member, def, when, check);
#define KV_SETTING_STAMP(section, key) p.Stamp(section, key);
#define KV_SETTING_FLAGS(section, member, readOnlyFlags) p.Flags(section, s.member, readOnlyFlags);
#define KV_SETTING_NAMES(section, member) p.Names(section, s.member);
#include "core/main_settings.inc"
}

}  // namespace

void LoadMainSettings(IniStore& ini, MainSettings& s) {
    SettingsPass p(ini, true, false);
    Pass(p, s);
}

void SaveMainSettings(IniStore& ini, const MainSettings& s) {
    // Value takes the member by reference and may reset an out-of-range int, so the pass runs on a
    // copy.
    MainSettings copy = s;
    SettingsPass p(ini, false, s.Maximized);
    Pass(p, copy);
    // Shortcuts stay outside the pass, under "ShortCut.<action>" keys. Actions missing from s keep
    // what is stored.
    for (const auto& [action, text] : s.ShortCuts) ini.WriteString("ShortCuts", "ShortCut." + action, text);
}

std::string LoadActionShortcut(IniStore& ini, const std::string& actionName, const std::string& current) {
    return ini.ReadString("ShortCuts", "ShortCut." + actionName, current);
}

namespace {
// Key names of the stored form that the toolkit spells otherwise.
const std::pair<const char*, const char*> kKeyNames[] = {
    {"Enter", "Return"}, {"BkSp", "Backspace"}, {"PgDn", "PgDown"}};
}  // namespace

// Only the first combination is used. Modifiers other than Shift, Ctrl and Alt are not written.
// Example: Ctrl+Shift+Return gives "Shift+Ctrl+Enter".
std::string ShortCutToText(const QKeySequence& shortcut) {
    if (shortcut.isEmpty()) return {};
    const QKeyCombination combo = shortcut[0];
    const Qt::KeyboardModifiers mods = combo.keyboardModifiers();
    std::string text;
    if (mods & Qt::ShiftModifier) text += "Shift+";
    if (mods & Qt::ControlModifier) text += "Ctrl+";
    if (mods & Qt::AltModifier) text += "Alt+";
    std::string key = QKeySequence(combo.key()).toString(QKeySequence::PortableText).toStdString();
    for (const auto& [stored, toolkit] : kKeyNames)
        if (key == toolkit) key = stored;
    return text + key;
}

QKeySequence TextToShortCut(const std::string& text) {
    QString t = QString::fromLatin1(text.c_str()).trimmed();
    if (t.isEmpty()) return {};
    // The key is what follows the last "+", unless the key itself is "+".
    const int split = t.endsWith("++") ? t.size() - 1 : t.lastIndexOf('+') + 1;
    // Example: "Ctrl++" splits at 5, giving key "+". "Shift+PgDn" splits at 6, giving "PgDn". A
    // text without "+" splits at 0 and is all key.
    QString key = t.mid(split);
    for (const auto& [stored, toolkit] : kKeyNames)
        if (key.compare(QLatin1String(stored), Qt::CaseInsensitive) == 0) key = QLatin1String(toolkit);
    const QKeySequence seq = QKeySequence::fromString(t.left(split) + key, QKeySequence::PortableText);
    if (seq.isEmpty()) return {};
    // A text parsed only in part holds Key_unknown entries. Any one of them empties the result.
    for (int i = 0; i < seq.count(); ++i)
        if (seq[i].key() == Qt::Key_unknown) return {};
    return seq;
}

}  // namespace kv
