#include "app/settings_io.h"

#include <QKeySequence>
#include <QStringList>

#include "core/datetime.h"
#include "core/format.h"
#include "core/settings_pool.h"
#include "core/text1251.h"
#include "kv_strings.h"
#include "ui/msgbox.h"

namespace kv {

// ---------------------------------------------------------------- IniStore

IniStore::IniStore(std::filesystem::path file) : file_(std::move(file)) {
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
bool IniStore::HasKey(const std::string& section, const std::string& key) const {
    return IniPool().GetIniFile(file_).ValueExists(section, key);
}
void IniStore::Flush() { FlushIniFiles(); }

// ---------------------------------------------------------------- the keys

namespace {

const std::string kMain = "MainWindow";

// One pass over every key serves both directions, so the lists cannot drift.
class SettingsPass {
public:
    SettingsPass(IniStore& ini, bool load) : ini_(ini), load_(load) {}
    void B(const std::string& sec, const std::string& key, bool& v) {
        if (load_) v = ini_.ReadBool(sec, key, v);
        else ini_.WriteBool(sec, key, v);
    }
    void I(const std::string& sec, const std::string& key, int& v) {
        if (load_) v = ini_.ReadInteger(sec, key, v);
        else ini_.WriteInteger(sec, key, v);
    }
    void S(const std::string& sec, const std::string& key, std::string& v) {
        if (load_) v = ini_.ReadString(sec, key, v);
        else ini_.WriteString(sec, key, v);
    }
    void L(const std::string& sec, const std::string& key, StringList& v) {
        if (load_) v = ini_.ReadStrings(sec, key);
        else ini_.WriteStrings(sec, key, 16, v);
    }
    bool loading() const { return load_; }
    IniStore& ini() { return ini_; }

private:
    IniStore& ini_;
    bool load_;
};

void ShowFlagsPass(SettingsPass& p, const std::string& sec, MainSettings::ShowFlags& f, bool withRecordId) {
    p.B(sec, "PrintPhones", f.PrintPhones);
    p.B(sec, "PrintEmails", f.PrintEmails);
    p.B(sec, "PrintWebs", f.PrintWebs);
    p.B(sec, "PrintAddress", f.PrintAddress);
    p.B(sec, "PrintAdditions", f.PrintAdditions);
    p.B(sec, "PrintComments", f.PrintComments);
    p.B(sec, "PrintDates", f.PrintDates);
    p.B(sec, "PrintContactGroup", f.PrintContactGroup);
    p.B(sec, "MemoCaption", f.MemoCaption);
    p.B(sec, "MemoGroup", f.MemoGroup);
    p.B(sec, "MemoLastModify", f.MemoLastModify);
    // The ID line is only ever read: a save keeps whatever the file says.
    if (withRecordId && p.loading()) p.B(sec, "RecordID", f.RecordID);
}

void AdditionFieldsPass(SettingsPass& p, StringList& names) {
    IniStore& ini = p.ini();
    const std::string sec = "AdditionFields";
    if (p.loading()) {
        names.clear();
        int count = ini.ReadInteger(sec, "Count", 0);
        for (int i = 0; i < count; ++i) {
            std::string name = Trim(ini.ReadString(sec, Format("Field_%d", {i}), ""));
            if (!name.empty()) names.push_back(name);
        }
    } else {
        ini.EraseSection(sec);
        ini.WriteInteger(sec, "Count", static_cast<int>(names.size()));
        for (size_t i = 0; i < names.size(); ++i) ini.WriteString(sec, Format("Field_%d", {i}), names[i]);
    }
}

void Pass(SettingsPass& p, MainSettings& s) {
    const std::string& m = kMain;
    p.B(m, "AutoBkp", s.AutoBkp);
    p.S(m, "AutoBkpFolder", s.AutoBkpFolder);
    const std::string ph = "PhoheSettings";
    p.B(ph, "DialMethod", s.DialMethod);
    p.B(ph, "WaitDialtone", s.WaitDialtone);
    p.S(ph, "DialPrefix", s.DialPrefix);
    p.S(ph, "DialSuffix", s.DialSuffix);
    p.I(ph, "UseSystemDialer", s.UseSystemDialer);
    p.B(ph, "HideWindow", s.HideWindow);
    const std::string ml = "MailSettings";
    p.B(ml, "ShowNickNameInMailTo", s.ShowNickNameInMailTo);
    p.B(ml, "UseMAPI", s.UseMAPI);
    p.I(ml, "MAPIField", s.MAPIField);
    p.B(m, "MinimizeToTray", s.MinimizeToTray);
    p.B(m, "RestoreByOneClick", s.RestoreByOneClick);
    p.B(m, "ShowAlphabet", s.ShowAlphabet);
    p.B(m, "AllLettersInAlphabet", s.AllLettersInAlphabet);
    p.B(m, "CloseFromTrayOnly", s.CloseFromTrayOnly);
    p.B(m, "RedialPause", s.RedialPause);
    p.I(m, "RedialPauseV", s.RedialPauseV);
    p.B(m, "SnapToScreenEdges", s.SnapToScreenEdges);
    AdditionFieldsPass(p, s.AdditionFields);
    p.B(m, "ToolBar", s.ToolBar);
    p.B(m, "StatusBar", s.StatusBar);
    p.I(m, "ListColor", s.ListColor);
    p.I(m, "TreePanelWidth", s.TreePanelWidth);
    p.I(m, "DetailPanelHeigth", s.DetailPanelHeigth);
    p.I(m, "DetailFontStyle", s.DetailFontStyle);
    p.S(m, "ContactList", s.ContactList);
    p.S(m, "MemosList", s.MemosList);
    p.S(m, "RemindList", s.RemindList);
    p.B(m, "DetailPanelVisible", s.DetailPanelVisible);
    p.B(m, "SearchInAllFields", s.SearchInAllFields);
    p.B(m, "AutohideQuickFilter", s.AutohideQuickFilter);
    p.S(m, "Font", s.Font);
    p.B(m, "GridLines", s.GridLines);
    p.B(m, "PicturesInMenu", s.PicturesInMenu);
    ShowFlagsPass(p, "Print", s.Print, true);
    ShowFlagsPass(p, "Details", s.Details, false);
    p.I(m, "CtrlDblAction", s.CtrlDblAction);
    p.I(m, "MCtrlDblAction", s.MCtrlDblAction);
    p.I(m, "RCtrlDblAction", s.RCtrlDblAction);
    p.I(m, "ReminderTimeout", s.ReminderTimeout);
    if (s.ReminderTimeout >= 6 || s.ReminderTimeout < 0) {
        s.ReminderTimeout = 0;
        p.ini().WriteInteger(m, "ReminderTimeout", 0);
    }
    p.I(ph, "PortID", s.PortID);
    p.S(ph, "ModemInitString", s.ModemInitString);
    p.S(ph, "PortDevice", s.PortDevice);
    p.B(ph, "RedialOnBusy", s.RedialOnBusy);
    p.B(m, "LostReminderTasksNotify", s.LostReminderTasksNotify);
    p.I(m, "FolderOpt", s.FolderOpt);
    if (!p.loading()) p.S(m, "StartupFolder", s.StartupFolder);
    p.B(m, "RemindLaterFlag", s.RemindLaterFlag);
    p.B(m, "LogTasksExecution", s.LogTasksExecution);
    p.B(m, "CheckDatesOnStart", s.CheckDatesOnStart);
    p.B(m, "CheckDatesOncePerDay", s.CheckDatesOncePerDay);
    p.B(m, "RestoreOnRemindStartup", s.RestoreOnRemindStartup);
    const std::string d = "Details";
    p.B(d, "UseWWWLinksIdentification", s.UseWWWLinksIdentification);
    p.B(d, "UseLocalFilesIdentification", s.UseLocalFilesIdentification);
    p.B(d, "UseUNCFilesIdentification", s.UseUNCFilesIdentification);
    p.B(d, "CheckExistanceOnIdentification", s.CheckExistanceOnIdentification);
    p.B(d, "OpenLinksFromDetail", s.OpenLinksFromDetail);
    p.B(m, "MonitorClipboardChanges", s.MonitorClipboardChanges);
    p.B(m, "ShowHistoryInTray", s.ShowHistoryInTray);
    p.B(m, "EnableDragNDrop", s.EnableDragNDrop);
    p.B(m, "EnableGroupsDragNDrop", s.EnableGroupsDragNDrop);
    p.B(m, "ShowSubgroups", s.ShowSubgroups);
    p.I("HLColors", "Web", s.HLWeb);
    p.I("HLColors", "eMail", s.HLEMail);
    p.I("HLColors", "File", s.HLFile);
    p.B("StickWindow", "GrowWindow", s.GrowWindow);
    p.B("ToolBar", "BigButtons", s.BigButtons);
    if (p.loading()) p.S("ToolBar", "ToolBarSettings", s.ToolBarSettings);
    const std::string h = "History";
    p.L(h, "PhoneDescHistory", s.PhoneDescHistory);
    p.L(h, "MailDescHistory", s.MailDescHistory);
    p.L(h, "WebDescHistory", s.WebDescHistory);
    p.L(h, "AddrDescHistory", s.AddrDescHistory);
    p.L(h, "SoundFilesHistory", s.SoundFilesHistory);
    p.L(h, "FilterSerachHistory", s.FilterSerachHistory);
    p.L(h, "EvtDescHistory", s.EvtDescHistory);
    if (!p.loading()) p.S("ToolBar", "ToolBarSettings", s.ToolBarSettings);
    p.S(ph, "ExternalDialerApp", s.ExternalDialerApp);
    p.S(ph, "ExternalDialerCMD", s.ExternalDialerCMD);
    p.I(m, "MinimizationLockTimeOut", s.MinimizationLockTimeOut);
    p.B(m, "TwoColorMode", s.TwoColorMode);
    p.I(m, "Color1", s.Color1);
    p.B(m, "QFilterPanelPos", s.QFilterPanelPos);
    p.B(m, "QFilterVisible", s.QFilterVisible);
    p.B(m, "CheckUpdates", s.CheckUpdates);
    p.S(m, "Highlighters", s.Highlighters);
    // "StartupFolder" is read only when the start folder is shown, and the
    // hot key only at exit; both are read here too so the window has them.
    if (p.loading()) {
        p.S(m, "StartupFolder", s.StartupFolder);
        p.I(m, "HotKey", s.HotKey);
    }
}

void PlacementPass(SettingsPass& p, MainSettings& s) {
    const std::string& m = kMain;
    // The four numbers are kept only from the normal state, so a maximised
    // exit remembers the last normal size.
    if (p.loading() || !s.Maximized) {
        p.I(m, "Top", s.Top);
        p.I(m, "Left", s.Left);
        p.I(m, "Width", s.Width);
        p.I(m, "Height", s.Height);
    }
    p.B(m, "Maximized", s.Maximized);
}

}  // namespace

void LoadMainSettings(IniStore& ini, MainSettings& s) {
    SettingsPass p(ini, true);
    PlacementPass(p, s);
    Pass(p, s);
}

void SaveMainSettings(IniStore& ini, const MainSettings& s) {
    MainSettings copy = s;
    SettingsPass p(ini, false);
    PlacementPass(p, copy);
    ini.WriteString(kMain, "LastSaveDateTime", FormatDateTime("c", Now()));
    Pass(p, copy);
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
    QString key = t.mid(split);
    for (const auto& [stored, toolkit] : kKeyNames)
        if (key.compare(QLatin1String(stored), Qt::CaseInsensitive) == 0) key = QLatin1String(toolkit);
    const QKeySequence seq = QKeySequence::fromString(t.left(split) + key, QKeySequence::PortableText);
    if (seq.isEmpty()) return {};
    for (int i = 0; i < seq.count(); ++i)
        if (seq[i].key() == Qt::Key_unknown) return {};
    return seq;
}

}  // namespace kv
