// The main window's keys in the settings file.
#include <QKeySequence>
#include <QWidget>
#include <QtTest>

#include "app/settings_io.h"
#include "core/settings_pool.h"
#include "core/datetime.h"
#include "main_fixture.h"
#include "support/clock_at.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"
#include "ui/ask.h"

using namespace kv;
using namespace kvtest;

class SettingsIoTest : public QObject {
    Q_OBJECT
private slots:
    // The settings pool is process-wide, so each test's stores are dropped before the next test
    // opens the same file name.
    void cleanup() { IniPool().Clear(); }
    void additionFieldsTrimmedAndEmptyNamesSkipped();
    void maximisedExitKeepsLastNormalSize();
    void historiesStoredAsBase64OfTheirText();
    void unreadableValuesFallBackToDefaults();
    void everyKeyIsReadAndWritten();
    void storedFileReadsBackAndIsWrittenUnchanged();
    void shortcutTextForm_data();
    void shortcutTextForm();
    void shortcutTextNamingNoKey();
    void unreadableFileIsToldOnceAndNeverWritten();
};

namespace {
// Every key the main window keeps, section by section.
const std::pair<const char*, std::vector<const char*>> kAllKeys[] = {
    {"MainWindow",
     {"AutoBkp", "AutoBkpFolder", "MinimizeToTray", "RestoreByOneClick", "ShowAlphabet", "AllLettersInAlphabet",
      "CloseFromTrayOnly", "RedialPause", "RedialPauseV", "SnapToScreenEdges", "ToolBar", "StatusBar", "ListColor",
      "TreePanelWidth", "DetailPanelHeigth", "DetailFontStyle", "DetailPanelVisible", "SearchInAllFields",
      "AutohideQuickFilter", "Font", "GridLines", "PicturesInMenu", "CtrlDblAction", "MCtrlDblAction",
      "RCtrlDblAction", "ReminderTimeout", "LostReminderTasksNotify", "FolderOpt", "RemindLaterFlag",
      "LogTasksExecution", "CheckDatesOnStart", "CheckDatesOncePerDay", "RestoreOnRemindStartup",
      "MonitorClipboardChanges", "ShowHistoryInTray", "EnableDragNDrop", "EnableGroupsDragNDrop", "ShowSubgroups",
      "MinimizationLockTimeOut", "TwoColorMode", "Color1", "QFilterPanelPos", "QFilterVisible", "CheckUpdates",
      "Highlighters", "Top", "Left", "Width", "Height", "Maximized", "ContactList", "MemosList", "RemindList",
      "HotKey", "StartupFolder", "LastSaveDateTime"}},
    {"PhoheSettings",
     {"DialMethod", "WaitDialtone", "DialPrefix", "DialSuffix", "UseSystemDialer", "HideWindow", "PortID",
      "ModemInitString", "PortDevice", "RedialOnBusy", "ExternalDialerApp", "ExternalDialerCMD"}},
    {"MailSettings", {"ShowNickNameInMailTo", "UseMAPI", "MAPIField"}},
    {"Print",
     {"PrintPhones", "PrintEmails", "PrintWebs", "PrintAddress", "PrintAdditions", "PrintComments", "PrintDates",
      "PrintContactGroup", "MemoCaption", "MemoGroup", "MemoLastModify", "RecordID"}},
    {"Details",
     {"PrintPhones", "PrintEmails", "PrintWebs", "PrintAddress", "PrintAdditions", "PrintComments", "PrintDates",
      "PrintContactGroup", "MemoCaption", "MemoGroup", "MemoLastModify", "UseWWWLinksIdentification",
      "UseLocalFilesIdentification", "UseUNCFilesIdentification", "CheckExistanceOnIdentification",
      "OpenLinksFromDetail"}},
    {"HLColors", {"Web", "eMail", "File"}},
    {"StickWindow", {"GrowWindow"}},
    {"ToolBar", {"BigButtons", "ToolBarSettings"}},
    {"AdditionFields", {"Count"}},
    {"History",
     {"PhoneDescHistory", "MailDescHistory", "WebDescHistory", "AddrDescHistory", "SoundFilesHistory",
      "FilterSerachHistory", "EvtDescHistory"}},
};

// A settings file as the program wrote it after a run with every option
// away from its default: reading it and saving again gives the same bytes.
const char* const kStoredIni =
    "[MainWindow]\r\nTop=31\r\nLeft=42\r\nWidth=1013\r\nHeight=677\r\nMaximized=1\r\nAutoBkp=1\r\n"
    "AutoBkpFolder=/home/u/\xd0\xe5\xe7\xe5\xf0\xe2\r\nMinimizeToTray=1\r\nRestoreByOneClick=1\r\nShowAlphabet=0\r\n"
    "AllLettersInAlphabet=1\r\nCloseFromTrayOnly=0\r\nRedialPause=1\r\nRedialPauseV=12\r\nSnapToScreenEdges=1\r\n"
    "ToolBar=0\r\nStatusBar=0\r\nListColor=15790320\r\nTreePanelWidth=233\r\nDetailPanelHeigth=144\r\n"
    "DetailFontStyle=2\r\nContactList=120|90|\r\nMemosList=200|\r\nRemindList=80|80|80|\r\nDetailPanelVisible=0\r\n"
    "SearchInAllFields=0\r\nAutohideQuickFilter=0\r\nFont=DejaVu Sans,10,-1,5,400,0,0,0,0,0\r\nGridLines=0\r\n"
    "PicturesInMenu=0\r\nCtrlDblAction=2\r\nMCtrlDblAction=1\r\nRCtrlDblAction=1\r\nReminderTimeout=3\r\n"
    "LostReminderTasksNotify=0\r\nFolderOpt=3\r\nStartupFolder=XEdydXBz\r\nRemindLaterFlag=1\r\n"
    "LogTasksExecution=1\r\nCheckDatesOnStart=0\r\nCheckDatesOncePerDay=1\r\nRestoreOnRemindStartup=1\r\n"
    "MonitorClipboardChanges=1\r\nShowHistoryInTray=1\r\nEnableDragNDrop=1\r\nEnableGroupsDragNDrop=1\r\n"
    "ShowSubgroups=1\r\nMinimizationLockTimeOut=30000\r\nTwoColorMode=1\r\nColor1=13421772\r\nQFilterPanelPos=0\r\n"
    "QFilterVisible=1\r\nCheckUpdates=1\r\nHighlighters=rule\ttext\r\nHotKey=49242\r\nLastSaveDateTime=@STAMP@\r\n\r\n"
    "[PhoheSettings]\r\nDialMethod=0\r\nWaitDialtone=0\r\nDialPrefix=8W\r\nDialSuffix=#\r\nUseSystemDialer=2\r\n"
    "HideWindow=1\r\nPortID=3\r\nModemInitString=ATZ\r\nPortDevice=/dev/ttyUSB0\r\nRedialOnBusy=1\r\n"
    "ExternalDialerApp=/usr/bin/dialer\r\nExternalDialerCMD=--call %s\r\n\r\n"
    "[MailSettings]\r\nShowNickNameInMailTo=1\r\nUseMAPI=1\r\nMAPIField=2\r\n\r\n"
    "[Print]\r\nPrintPhones=0\r\nPrintEmails=1\r\nPrintWebs=0\r\nPrintAddress=1\r\nPrintAdditions=0\r\n"
    "PrintComments=1\r\nPrintDates=0\r\nPrintContactGroup=1\r\nMemoCaption=0\r\nMemoGroup=1\r\nMemoLastModify=0\r\n"
    "RecordID=1\r\n\r\n"
    "[Details]\r\nPrintPhones=1\r\nPrintEmails=0\r\nPrintWebs=1\r\nPrintAddress=0\r\nPrintAdditions=1\r\n"
    "PrintComments=0\r\nPrintDates=1\r\nPrintContactGroup=0\r\nMemoCaption=1\r\nMemoGroup=0\r\nMemoLastModify=1\r\n"
    "UseWWWLinksIdentification=0\r\nUseLocalFilesIdentification=0\r\nUseUNCFilesIdentification=1\r\n"
    "CheckExistanceOnIdentification=1\r\nOpenLinksFromDetail=1\r\n\r\n"
    "[HLColors]\r\nWeb=255\r\neMail=65280\r\nFile=8421504\r\n\r\n"
    "[StickWindow]\r\nGrowWindow=1\r\n\r\n"
    "[ToolBar]\r\nBigButtons=1\r\nToolBarSettings=QWRkTmV3UmVjQWN0aW9uLC0=\r\n\r\n"
    "[History]\r\nPhoneDescHistory=d29yaw0K\r\nMailDescHistory=\r\nWebDescHistory=\r\nAddrDescHistory=\r\n"
    "SoundFilesHistory=\r\nFilterSerachHistory=YQ0KYg0K\r\nEvtDescHistory=\r\n\r\n"
    "[ShortCuts]\r\nShortCut.AddNewRecAction=Ctrl+Ins\r\n\r\n"
    // A save writes the names afresh, so they come last.
    "[AdditionFields]\r\nCount=2\r\nField_0=ICQ\r\nField_1=\xd1\xea\xe0\xe9\xef\r\n\r\n";
}  // namespace

// Only Field_0 to Field_3 are read, as Count=4 says. Names are trimmed, and empty or blank ones
// are skipped, so four slots give two names.
void SettingsIoTest::additionFieldsTrimmedAndEmptyNamesSkipped() {
    TempDir dir;
    // Field_9 lies beyond the count and must not be read or kept.
    WriteBytes(dir / "kvarnel.ini", "[AdditionFields]\r\nCount=4\r\nField_0=  ICQ \r\nField_1=\r\nField_2=Skype\r\n"
                                    "Field_3=   \r\nField_9=beyond the count\r\n\r\n");
    IniStore ini(dir / "kvarnel.ini");
    MainSettings s;
    LoadMainSettings(ini, s);
    QCOMPARE(s.AdditionFields, (StringList{"ICQ", "Skype"}));
    // Saving rewrites the section from the list alone.
    SaveMainSettings(ini, s);
    // Changes are held in memory until flushed, so the bytes are read only after this.
    FlushIniFiles();
    const std::string text = ReadBytes(dir / "kvarnel.ini");
    // The section is renumbered from zero, with Count taken from the list, 2 here.
    QVERIFY(text.find("[AdditionFields]\r\nCount=2\r\nField_0=ICQ\r\nField_1=Skype\r\n") != std::string::npos);
    QVERIFY(text.find("beyond the count") == std::string::npos);
}

// While maximised, a save keeps the last normal size (700 by 500 here) in the file, not the
// maximised one.
void SettingsIoTest::maximisedExitKeepsLastNormalSize() {
    TempDir dir;
    WriteBytes(dir / "kvarnel.ini", "[MainWindow]\r\nTop=10\r\nLeft=20\r\nWidth=700\r\nHeight=500\r\n\r\n");
    IniStore ini(dir / "kvarnel.ini");
    MainSettings s;
    LoadMainSettings(ini, s);
    QCOMPARE(s.Width, 700);
    s.Maximized = true;
    s.Width = 1280;  // the maximised size
    s.Height = 800;
    SaveMainSettings(ini, s);
    QCOMPARE(ini.ReadInteger("MainWindow", "Width", 0), 700);
    QCOMPARE(ini.ReadInteger("MainWindow", "Height", 0), 500);
    QVERIFY(ini.ReadBool("MainWindow", "Maximized", false));
    s.Maximized = false;
    // Once the window is no longer maximised, the current size is what gets stored.
    SaveMainSettings(ini, s);
    QCOMPARE(ini.ReadInteger("MainWindow", "Width", 0), 1280);
}

void SettingsIoTest::historiesStoredAsBase64OfTheirText() {
    TempDir dir;
    IniStore ini(dir / "kvarnel.ini");
    MainSettings s;
    // The empty middle entry is dropped on save. What remains is joined as each line plus CRLF,
    // trailing CRLF included, and then base64-encoded.
    s.PhoneDescHistory = {W("рабочий"), "", "home"};
    StringList many;
    // Twenty entries, more than the stored history keeps.
    for (int i = 0; i < 20; ++i) many.push_back("item" + std::to_string(i));
    s.EvtDescHistory = many;
    SaveMainSettings(ini, s);
    QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(ini.ReadString("History", "PhoneDescHistory", ""))),
             QByteArray::fromStdString(W("рабочий") + "\r\nhome\r\n"));
    MainSettings back;
    LoadMainSettings(ini, back);
    QCOMPARE(back.PhoneDescHistory, (StringList{W("рабочий"), "home"}));
    QCOMPARE(back.EvtDescHistory.size(), size_t(17));  // at most the bound of 16, plus one
}

// Each unreadable value gives its default. A non-number gives 2000 for the lock timeout, and a
// non-boolean leaves GridLines on. A negative timeout ends as 0, and text that is not base64 gives
// an empty history.
void SettingsIoTest::unreadableValuesFallBackToDefaults() {
    TempDir dir;
    WriteBytes(dir / "kvarnel.ini", "[MainWindow]\r\nMinimizationLockTimeOut=soon\r\nGridLines=maybe\r\n"
                                    "ReminderTimeout=-3\r\n[History]\r\nMailDescHistory=@@@\r\n\r\n");
    IniStore ini(dir / "kvarnel.ini");
    MainSettings s;
    LoadMainSettings(ini, s);
    QCOMPARE(s.MinimizationLockTimeOut, 2000);
    QVERIFY(s.GridLines);
    QCOMPARE(s.ReminderTimeout, 0);
    QVERIFY(s.MailDescHistory.empty());
}

// A load of an empty file writes every key back with its default; a save
// into an empty file writes every key but the two that are only read here
// (the ID line of printing) or stored at exit (the hot key).
void SettingsIoTest::everyKeyIsReadAndWritten() {
    // An empty file is loaded and then an empty file is saved. Each run checks every key in the
    // table for presence.
    TempDir dir;
    {
        IniStore ini(dir / "loaded.ini");
        MainSettings s;
        LoadMainSettings(ini, s);
        for (const auto& [section, keys] : kAllKeys)
            for (const char* key : keys)
                if (std::string(key) != "LastSaveDateTime")
                    QVERIFY2(ini.HasKey(section, key), (std::string(section) + "/" + key).c_str());
    }
    {
        IniStore ini(dir / "saved.ini");
        MainSettings s;
        // One addition field is set, so the save must write Field_0 besides Count.
        s.AdditionFields = {"ICQ"};
        SaveMainSettings(ini, s);
        for (const auto& [section, keys] : kAllKeys)
            for (const char* key : keys) {
                const std::string k = key;
                const bool writtenElsewhere = k == "RecordID" || k == "HotKey";
                // RecordID and HotKey must be absent and every other key present; the comparison
                // fails either way round.
                QVERIFY2(ini.HasKey(section, key) != writtenElsewhere, (std::string(section) + "/" + key).c_str());
            }
        QVERIFY(ini.HasKey("AdditionFields", "Field_0"));
    }
}

void SettingsIoTest::storedFileReadsBackAndIsWrittenUnchanged() {
    TempDir dir;
    // With the clock fixed, the save stamps the same time that is put into the file, so the bytes
    // can match exactly.
    const kvtest::ClockAt clock(EncodeDate(2026, 3, 14) + EncodeTime(15, 9, 26, 0));
    std::string stored = kStoredIni;
    // The 7-character placeholder becomes the current time in the "c" format the save itself
    // writes.
    stored.replace(stored.find("@STAMP@"), 7, FormatDateTime("c", Now()));
    WriteBytes(dir / "kvarnel.ini", stored);
    IniStore ini(dir / "kvarnel.ini");
    MainSettings s;
    LoadMainSettings(ini, s);
    QCOMPARE(s.Left, 42);
    QVERIFY(s.Maximized);
    // The non-ASCII bytes of the stored folder must read back as this folder text.
    QCOMPARE(s.AutoBkpFolder, W("/home/u/Резерв"));
    QVERIFY(!s.ShowAlphabet && !s.CloseFromTrayOnly && s.RedialPause);
    QCOMPARE(s.RedialPauseV, 12);
    QCOMPARE(s.ListColor, 15790320);
    QCOMPARE(s.ReminderTimeout, 3);
    // The startup folder is kept as the stored text, not decoded.
    QCOMPARE(s.StartupFolder, std::string("XEdydXBz"));
    QCOMPARE(s.HotKey, 49242);
    QVERIFY(!s.DialMethod && !s.WaitDialtone && s.HideWindow && s.RedialOnBusy);
    QCOMPARE(s.UseSystemDialer, 2);
    QCOMPARE(s.PortDevice, std::string("/dev/ttyUSB0"));
    QCOMPARE(s.ExternalDialerCMD, std::string("--call %s"));
    QCOMPARE(s.MAPIField, 2);
    QCOMPARE(s.AdditionFields, (StringList{"ICQ", W("Скайп")}));
    QVERIFY(!s.Print.PrintPhones && s.Print.PrintEmails && s.Print.RecordID && !s.Print.MemoLastModify);
    // Details has no RecordID key in the file, so the loaded value stays false.
    QVERIFY(s.Details.PrintPhones && !s.Details.PrintEmails && s.Details.MemoLastModify && !s.Details.RecordID);
    QVERIFY(!s.UseWWWLinksIdentification && s.OpenLinksFromDetail);
    QCOMPARE(s.HLEMail, 65280);
    QVERIFY(s.GrowWindow && s.BigButtons);
    QCOMPARE(s.ToolBarSettings, std::string("QWRkTmV3UmVjQWN0aW9uLC0="));
    // History values are decoded from base64 and split into their lines.
    QCOMPARE(s.PhoneDescHistory, StringList{"work"});
    QCOMPARE(s.FilterSerachHistory, (StringList{"a", "b"}));
    QCOMPARE(s.Highlighters, std::string("rule\ttext"));
    QCOMPARE(s.MinimizationLockTimeOut, 30000);
    // The stored [ShortCuts] entry wins over the default passed in.
    QCOMPARE(LoadActionShortcut(ini, "AddNewRecAction", "Ctrl+N"), std::string("Ctrl+Ins"));
    SaveMainSettings(ini, s);
    ini.Flush();
    // The whole file must come back byte for byte, including the [ShortCuts] section, which
    // SaveMainSettings does not write.
    QCOMPARE(ReadBytes(dir / "kvarnel.ini"), stored);
}

void SettingsIoTest::shortcutTextForm_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("keys");
    const std::pair<const char*, QKeySequence> table[] = {
        {"Ctrl+N", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"Shift+Ctrl+G", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G)},
        {"Ctrl+Enter", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"Ctrl+Del", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"Ctrl+Alt+Left", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Left)},
        {"Alt+D", QKeySequence(Qt::ALT | Qt::Key_D)},
        {"Ctrl+1", QKeySequence(Qt::CTRL | Qt::Key_1)},
        {"F5", QKeySequence(Qt::Key_F5)},
        {"Shift+BkSp", QKeySequence(Qt::SHIFT | Qt::Key_Backspace)},
        {"PgDn", QKeySequence(Qt::Key_PageDown)},
        {"Ins", QKeySequence(Qt::Key_Insert)},
    };
    // Each row's name is its text form, so a failing row shows which shortcut broke.
    for (const auto& [text, keys] : table) QTest::newRow(text) << QString(text) << keys;
}

// Both ways, in the form the settings file keeps.
void SettingsIoTest::shortcutTextForm() {
    QFETCH(QString, text);
    QFETCH(QKeySequence, keys);
    // The text is parsed into a key sequence and the sequence is written back, and both must match
    // the row.
    QCOMPARE(TextToShortCut(text.toStdString()), keys);
    QCOMPARE(QString::fromStdString(ShortCutToText(keys)), text);
}

void SettingsIoTest::shortcutTextNamingNoKey() {
    // An empty text, an unknown key name, or a modifier with no key after it gives an empty
    // sequence rather than a partial one.
    for (const char* text : {"", "NoSuchKey", "Ctrl+", "Ctrl+NoSuchKey"})
        QVERIFY2(TextToShortCut(text).isEmpty(), text);
    // An empty sequence gives empty text, not a placeholder.
    QVERIFY(ShortCutToText(QKeySequence()).empty());
}

// A settings file that is there but cannot be read (here a folder in its
// place) would otherwise be replaced by defaults, a changed cipher key among
// them: the user is warned once and the file is left alone.
void SettingsIoTest::unreadableFileIsToldOnceAndNeverWritten() {
    TempDir dir;
    const auto file = dir / "kvarnel.ini";
    // A folder where the file should be makes the file exist but unreadable.
    std::filesystem::create_directory(file);
    QWidget window;
    // The warning is raised while the store is built, so the prompts are scripted first.
    ScriptedPrompts prompts(window);
    IniStore ini(file);
    QCOMPARE(prompts.asked().size(), size_t(1));
    QCOMPARE(prompts.asked()[0].kind, PromptKind::Warning);
    QVERIFY(prompts.asked()[0].text.startsWith(QString::fromUtf8("Файл настроек существует, но не может быть прочитан")));
    // The warning names the full path of the unreadable file.
    QVERIFY(prompts.asked()[0].text.contains(QString::fromStdString(file.string())));

    MainSettings s;
    LoadMainSettings(ini, s);
    SaveMainSettings(ini, s);
    // Loading, saving and flushing must leave the folder untouched: no defaults written and no
    // file created in it.
    ini.Flush();
    IniStore again(file);
    // A second store on the same path raises no new warning; the count is still one.
    QCOMPARE(prompts.asked().size(), size_t(1));
    QVERIFY(std::filesystem::is_directory(file));
    QVERIFY(std::filesystem::is_empty(file));
}

QTEST_MAIN(SettingsIoTest)
#include "test_settings_io.moc"

