#pragma once
// The main window's options in the settings file "kvarnel.ini" of the data
// folder.  Every read writes the value it returns back, so after one run the
// file lists every key with its value or default.
#include <filesystem>
#include <map>
#include <utility>
#include <string>
#include <vector>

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

// Everything the main window keeps in the settings file.  Values that
// belong to controls (sizes, visibility, colours) are filled by the window
// before a save and applied by it after a load.
struct MainSettings {
    // "MainWindow"
    bool AutoBkp = false;
    std::string AutoBkpFolder;
    bool MinimizeToTray = false;
    bool RestoreByOneClick = false;
    bool ShowAlphabet = true;
    bool AllLettersInAlphabet = false;
    bool CloseFromTrayOnly = true;
    bool RedialPause = false;
    int RedialPauseV = 0;
    bool SnapToScreenEdges = false;
    bool ToolBar = true;
    bool StatusBar = true;
    int ListColor = kSysColorWindow;  // the list's own colour, light or dark
    int TreePanelWidth = 200;
    int DetailPanelHeigth = 120;
    int DetailFontStyle = 0;
    bool DetailPanelVisible = true;
    bool SearchInAllFields = true;
    bool AutohideQuickFilter = true;
    std::string Font;
    bool GridLines = true;
    bool PicturesInMenu = true;
    int CtrlDblAction = 0, MCtrlDblAction = 0, RCtrlDblAction = 0;
    int ReminderTimeout = 0;
    bool LostReminderTasksNotify = true;
    int FolderOpt = 0;
    bool RemindLaterFlag = false;
    bool LogTasksExecution = false;
    bool CheckDatesOnStart = true;
    bool CheckDatesOncePerDay = false;
    bool RestoreOnRemindStartup = false;
    bool MonitorClipboardChanges = false;
    bool ShowHistoryInTray = false;
    bool EnableDragNDrop = false;
    bool EnableGroupsDragNDrop = false;
    bool ShowSubgroups = false;
    int MinimizationLockTimeOut = 2000;
    bool TwoColorMode = false;
    int Color1 = static_cast<int>(0x80000005u);
    bool QFilterPanelPos = true;
    bool QFilterVisible = false;
    bool CheckUpdates = false;
    std::string Highlighters;
    int Top = 0, Left = 0, Width = 800, Height = 600;
    bool Maximized = false;
    std::string ContactList, MemosList, RemindList;
    int HotKey = 49217;  // Ctrl+Alt+A: 0x4000 Ctrl, 0x8000 Alt, low byte the key
    std::string StartupFolder;
    // "PhoheSettings"
    bool DialMethod = true;
    bool WaitDialtone = true;
    std::string DialPrefix, DialSuffix;
    int UseSystemDialer = 1;
    bool HideWindow = false;
    int PortID = 0;
    std::string ModemInitString = "ATX2X4";
    std::string ExternalDialerApp, ExternalDialerCMD;
    // "MailSettings"
    bool ShowNickNameInMailTo = false;
    bool UseMAPI = false;
    int MAPIField = 0;
    // "Print" and "Details": the same flags, in this order.
    struct ShowFlags {
        bool PrintPhones = true, PrintEmails = true, PrintWebs = true, PrintAddress = true,
             PrintAdditions = true, PrintComments = true, PrintDates = true, PrintContactGroup = true,
             MemoCaption = true, MemoGroup = true, MemoLastModify = true;
        bool RecordID = false;
    };
    ShowFlags Print, Details;
    bool UseWWWLinksIdentification = true;
    bool UseLocalFilesIdentification = true;
    bool UseUNCFilesIdentification = false;
    bool CheckExistanceOnIdentification = false;
    bool OpenLinksFromDetail = false;
    // "HLColors"
    int HLWeb = 0xff0000, HLEMail = 0xff0000, HLFile = 0;
    // "StickWindow", "ToolBar"
    bool GrowWindow = false;
    bool BigButtons = false;
    std::string ToolBarSettings;
    // "AdditionFields"
    StringList AdditionFields;
    // "History"
    StringList PhoneDescHistory, MailDescHistory, WebDescHistory, AddrDescHistory, SoundFilesHistory,
        FilterSerachHistory, EvtDescHistory;
    // "ShortCuts": action name -> shortcut text
    std::map<std::string, std::string> ShortCuts;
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
