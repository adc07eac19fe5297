// The main window's keys in the settings file.
#include <QtTest>

#include "app/settings_io.h"
#include "core/settings_pool.h"
#include "main_fixture.h"
#include "support/temp_dir.h"

using namespace kv;
using namespace kvtest;

class SettingsIoTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { IniPool().Clear(); }
    void additionFieldsTrimmedAndEmptyNamesSkipped();
    void maximisedExitKeepsLastNormalSize();
    void historiesStoredAsBase64OfTheirText();
    void unreadableValuesFallBackToDefaults();
};

void SettingsIoTest::additionFieldsTrimmedAndEmptyNamesSkipped() {
    TempDir dir;
    WriteBytes(dir / "kvarnel.ini", "[AdditionFields]\r\nCount=4\r\nField_0=  ICQ \r\nField_1=\r\nField_2=Skype\r\n"
                                    "Field_3=   \r\nField_9=beyond the count\r\n\r\n");
    IniStore ini(dir / "kvarnel.ini");
    MainSettings s;
    LoadMainSettings(ini, s);
    QCOMPARE(s.AdditionFields, (StringList{"ICQ", "Skype"}));
    // Saving rewrites the section from the list alone.
    SaveMainSettings(ini, s);
    FlushIniFiles();
    const std::string text = ReadBytes(dir / "kvarnel.ini");
    QVERIFY(text.find("[AdditionFields]\r\nCount=2\r\nField_0=ICQ\r\nField_1=Skype\r\n") != std::string::npos);
    QVERIFY(text.find("beyond the count") == std::string::npos);
}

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
    SaveMainSettings(ini, s);
    QCOMPARE(ini.ReadInteger("MainWindow", "Width", 0), 1280);
}

void SettingsIoTest::historiesStoredAsBase64OfTheirText() {
    TempDir dir;
    IniStore ini(dir / "kvarnel.ini");
    MainSettings s;
    s.PhoneDescHistory = {W("рабочий"), "", "home"};
    StringList many;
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

QTEST_GUILESS_MAIN(SettingsIoTest)
#include "test_settings_io.moc"
