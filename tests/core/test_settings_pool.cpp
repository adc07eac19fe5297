#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sys/stat.h>

#include "core/base64.h"
#include "core/debug_log.h"
#include "core/durable_file.h"
#include "core/settings_pool.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::ReadFileBytes;
using kvtest::W;

namespace {

// A fresh pool state and a clock the test moves by hand.
class SettingsPool : public testing::Test {
protected:
    void SetUp() override {
        IniPool().Clear();
        IniPool().SetClock([this] { return now; });
        IniPool().SetTimerListener([this](int64_t delay) { timerEvents.push_back(delay); });
    }
    void TearDown() override {
        IniPool().Clear();
        IniPool().SetClock(nullptr);
        IniPool().SetTimerListener(nullptr);
    }
    // Moves the clock and lets the timer fire; true when it wrote the files.
    bool Advance(int64_t ms) {
        now += ms;
        return IniPool().Tick(now);
    }

    kvtest::TempDir dir;
    std::filesystem::path ini = dir / "kvarnel.ini";
    int64_t now = 1000;
    std::vector<int64_t> timerEvents;
};

}  // namespace

TEST_F(SettingsPool, ReadWritesTheDefaultBackAndFlushCreatesTheFile) {
    EXPECT_EQ(IniReadInteger(ini, "Section", "Key", 5), 5);
    EXPECT_EQ(IniPool().DueAt(), -1);  // a read does not start the timer
    EXPECT_FALSE(std::filesystem::exists(ini));
    FlushIniFiles();
    EXPECT_EQ(ReadFileBytes(ini), "[Section]\r\nKey=5\r\n\r\n");
}

TEST_F(SettingsPool, RoundTripKeepsTheFileForm) {
    kvtest::WriteCp1251File(ini,
                            "[Global Settings]\r\n"
                            "Main Window Left=10\r\n"
                            "; a comment\n"
                            "  Имя = Иван Петров  \r\n"
                            "\r\n"
                            "[Пустая]\r\n"
                            "[ Last ]\n"
                            "Path=C:\\a=b\r\n");
    EXPECT_EQ(IniReadInteger(ini, "GLOBAL SETTINGS", "main window left", 0), 10);
    // Names compare without regard to case, Cyrillic included; the blanks
    // around '=' are not part of key or value, and a value is everything
    // after the first '='.
    EXPECT_EQ(IniReadString(ini, W("global settings"), W("ИМЯ"), ""), W("Иван Петров"));
    EXPECT_EQ(IniReadString(ini, "Last", "Path", ""), "C:\\a=b");
    IniWriteString(ini, W("Новая секция"), W("Ключ с пробелами"), W("значение ёЁ"));
    IniWriteBool(ini, "Last", "Flag", true);
    FlushIniFiles();
    // A key read back is written in the reader's spelling, the value as read.
    EXPECT_EQ(ReadFileBytes(ini), W("[Global Settings]\r\n"
                                    "main window left=10\r\n"
                                    "ИМЯ=Иван Петров\r\n"
                                    "\r\n"
                                    "[Пустая]\r\n"
                                    "\r\n"
                                    "[Last]\r\n"
                                    "Path=C:\\a=b\r\n"
                                    "Flag=1\r\n"
                                    "\r\n"
                                    "[Новая секция]\r\n"
                                    "Ключ с пробелами=значение ёЁ\r\n"
                                    "\r\n"));
    // A fresh pool reads back what was written.
    IniPool().Clear();
    EXPECT_EQ(IniReadString(ini, W("Новая секция"), W("Ключ с пробелами"), ""), W("значение ёЁ"));
    EXPECT_EQ(IniReadSection(ini, "Last"), (StringList{"Path", "Flag"}));
    EXPECT_EQ(IniReadSection(ini, "None"), StringList{});
}

TEST_F(SettingsPool, IntegersAndBooleans) {
    kvtest::WriteCp1251File(ini, "[S]\r\nHex=0x1F\r\nDollar=$10\r\nBad=abc\r\nB2=2\r\nB0=0\r\nBx=yes\r\nE=\r\n");
    EXPECT_EQ(IniReadInteger(ini, "S", "Hex", 0), 31);
    EXPECT_EQ(IniReadInteger(ini, "S", "Dollar", 0), 16);
    EXPECT_EQ(IniReadInteger(ini, "S", "Bad", 7), 7);
    EXPECT_TRUE(IniReadBool(ini, "S", "B2", false));
    EXPECT_FALSE(IniReadBool(ini, "S", "B0", true));
    EXPECT_TRUE(IniReadBool(ini, "S", "Bx", true));
    // A key present with an empty value reads as empty, not as the default.
    EXPECT_EQ(IniReadString(ini, "S", "E", "def"), "");
    FlushIniFiles();
    // What was read is written back in the stored forms.
    EXPECT_EQ(ReadFileBytes(ini), "[S]\r\nHex=31\r\nDollar=16\r\nBad=7\r\nB2=1\r\nB0=0\r\nBx=1\r\nE=\r\n\r\n");
}

TEST_F(SettingsPool, DelayedFlushWritesOnceAfterTheLastWrite) {
    IniWriteInteger(ini, "S", "A", 1);
    EXPECT_EQ(IniPool().DueAt(), now + 5000);
    EXPECT_FALSE(Advance(3000));
    IniWriteInteger(ini, "S", "A", 2);  // restarts the countdown
    EXPECT_FALSE(Advance(4999));
    EXPECT_FALSE(std::filesystem::exists(ini));
    // Reads meanwhile neither restart nor stop it.
    IniReadInteger(ini, "S", "B", 3);
    EXPECT_TRUE(Advance(1));
    EXPECT_EQ(ReadFileBytes(ini), "[S]\r\nA=2\r\nB=3\r\n\r\n");
    EXPECT_EQ(IniPool().DueAt(), -1);
    EXPECT_EQ(timerEvents, (std::vector<int64_t>{5000, 5000, -1}));

    std::filesystem::remove(ini);
    EXPECT_FALSE(Advance(100000));  // idle: nothing more is written
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(SettingsPool, EraseAndReadSectionRestartTheTimer) {
    IniWriteString(ini, "A", "k", "1");
    IniWriteString(ini, "B", "k", "2");
    FlushIniFiles();
    IniEraseSection(ini, "a");
    EXPECT_EQ(IniPool().DueAt(), now + 5000);
    EXPECT_TRUE(Advance(5000));
    EXPECT_EQ(ReadFileBytes(ini), "[B]\r\nk=2\r\n\r\n");

    EXPECT_EQ(IniReadSection(ini, "b"), StringList{"k"});
    EXPECT_EQ(IniPool().DueAt(), now + 5000);
}

TEST_F(SettingsPool, FileIsPrivateAndReplacedWhole) {
    kvtest::WriteCp1251File(ini, "[Old]\r\nx=1\r\n");
    ::chmod(ini.c_str(), 0644);
    IniWriteString(ini, "Old", "x", "2");
    FlushIniFiles();
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFileBytes(ini), "[Old]\r\nx=2\r\n\r\n");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(SettingsPool, OneEntryPerFileHoweverItIsNamed) {
    std::filesystem::create_directory(dir / "sub");
    IniWriteString(dir.path() / "sub" / ".." / "kvarnel.ini", "S", "a", "1");
    IniWriteString(ini, "S", "b", "2");
    EXPECT_EQ(IniPool().Count(), 1u);
    FlushIniFiles();
    EXPECT_EQ(ReadFileBytes(ini), "[S]\r\na=1\r\nb=2\r\n\r\n");
}

TEST_F(SettingsPool, UnwritableFileIsSkippedQuietlyAndOthersAreWritten) {
    const auto bad = dir / "missing-folder" / "x.ini";
    const auto good = dir / "good.ini";
    // The failure is not shown, but the debug log keeps it.
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const std::string saved = savedState ? savedState : "";
    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    SetDebugLogEnabled(true);

    IniWriteString(bad, "S", "k", "v");
    IniWriteString(good, "S", "k", "v");
    EXPECT_NO_THROW(FlushIniFiles());

    SetDebugLogEnabled(false);
    const std::string log = ReadFileBytes(DebugLogFileName());
    if (savedState) ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_STATE_HOME");

    EXPECT_EQ(ReadFileBytes(good), "[S]\r\nk=v\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(bad));
    EXPECT_EQ(IniPool().Count(), 2u);
    EXPECT_NE(log.find("Settings not saved"), std::string::npos) << log;
    EXPECT_NE(log.find("x.ini"), std::string::npos) << log;
    EXPECT_EQ(log.find("good.ini"), std::string::npos) << log;
}

// Only a missing file is an empty one.  A file that is there but cannot be
// read holds settings we cannot see, a changed cipher key among them: it is
// never written over, and the caller can tell the user once.
TEST_F(SettingsPool, ExistingFileThatCannotBeReadIsNeverWritten) {
    const std::string stored = "[Global Settings]\r\nDataFileKey=changed\r\n\r\n";
    kvtest::WriteCp1251File(ini, stored);
    {
        ScopedFileFaults denied{{FileStep::Open, EACCES, "kvarnel.ini"}};
        EXPECT_EQ(IniReadString(ini, "Global Settings", "DataFileKey", "default"), "default");
    }
    IniWriteString(ini, "S", "K", "v");
    EXPECT_TRUE(Advance(TINIFilesPool::kFlushDelayMs));
    FlushIniFiles();
    EXPECT_EQ(ReadFileBytes(ini), stored);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    EXPECT_EQ(IniPool().TakeUnreadableReport(), "Cannot read \"" + ini.string() + "\": " + std::strerror(EACCES));
    EXPECT_EQ(IniPool().TakeUnreadableReport(), "");  // told once
}

// A second copy that found the data folder in use writes no settings, not
// even at the end of its run.
TEST_F(SettingsPool, WithWritesOffNothingIsWritten) {
    kvtest::WriteCp1251File(ini, "[S]\r\nK=first copy\r\n\r\n");
    IniPool().SetWritesAllowed(false);
    IniWriteString(ini, "S", "K", "second copy");
    EXPECT_FALSE(Advance(TINIFilesPool::kFlushDelayMs));
    FlushIniFiles();
    IniPool().~TINIFilesPool();  // what the end of the program does
    new (&IniPool()) TINIFilesPool();
    EXPECT_EQ(ReadFileBytes(ini), "[S]\r\nK=first copy\r\n\r\n");
}

// A pasted line break must not split the file: the value stays one value
// and every key after it reads as before.
TEST_F(SettingsPool, LineBreakInAValueAddsNoKeyOrSection) {
    IniWriteString(ini, "MainWindow", "AutoBkpFolder", "/tmp\r\n[Injected]\r\nFont=Evil\nHotKey=0\r");
    IniWriteInteger(ini, "MainWindow", "HotKey", 49217);
    IniWriteString(ini, "Other", "Key", "kept");
    FlushIniFiles();
    IniPool().Clear();
    EXPECT_EQ(IniReadString(ini, "MainWindow", "AutoBkpFolder", ""), "/tmp [Injected] Font=Evil HotKey=0");
    EXPECT_EQ(IniReadInteger(ini, "MainWindow", "HotKey", 0), 49217);
    EXPECT_EQ(IniReadString(ini, "MainWindow", "Font", "<none>"), "<none>");
    EXPECT_EQ(IniReadString(ini, "Other", "Key", ""), "kept");
    EXPECT_FALSE(IniPool().GetIniFile(ini).SectionExists("Injected"));
    EXPECT_EQ(IniPool().GetIniFile(ini).ReadSection("MainWindow"), (StringList{"AutoBkpFolder", "HotKey", "Font"}));
}

// A NUL byte in a value, as one pasted from elsewhere, must not end the
// file: every later key and section reads back as written, both from a
// file this program wrote and from one that holds the raw byte already.
TEST_F(SettingsPool, NulInAValueLosesNothingAfterIt) {
    IniWriteString(ini, "MainWindow", "AutoBkpFolder", std::string("/tmp/a\0b", 8));
    IniWriteInteger(ini, "MainWindow", "HotKey", 49217);
    IniWriteString(ini, "Other", "Key", "kept");
    FlushIniFiles();
    EXPECT_EQ(ReadFileBytes(ini), "[MainWindow]\r\nAutoBkpFolder=/tmp/a b\r\nHotKey=49217\r\n\r\n"
                                  "[Other]\r\nKey=kept\r\n\r\n");
    IniPool().Clear();
    EXPECT_EQ(IniReadString(ini, "MainWindow", "AutoBkpFolder", ""), "/tmp/a b");
    EXPECT_EQ(IniReadInteger(ini, "MainWindow", "HotKey", 0), 49217);
    EXPECT_EQ(IniReadString(ini, "Other", "Key", ""), "kept");

    IniPool().Clear();
    const std::string raw("[A]\r\nK=x\0y\r\nL=2\r\n\r\n[B]\r\nM=3\r\n", 29);
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << raw;
    EXPECT_EQ(IniReadString(ini, "A", "K", ""), "x y");
    EXPECT_EQ(IniReadInteger(ini, "A", "L", 0), 2);
    EXPECT_EQ(IniReadInteger(ini, "B", "M", 0), 3);
}

// Values without a line break are kept as they are, blanks and all.
TEST_F(SettingsPool, ValuesWithoutLineBreaksAreStoredUnchanged) {
    const std::string value = "  two  blanks\tand a tab ";
    IniPool().GetIniFile(ini).WriteString("S", "K", value);
    EXPECT_EQ(IniPool().GetIniFile(ini).ReadString("S", "K", ""), value);
}

TEST_F(SettingsPool, WriteStringsKeepsAtMostBoundPlusOneNonEmptyItems) {
    StringList list;
    for (int i = 1; i <= 20; ++i) {
        list.push_back(W("пункт ") + std::to_string(i));
        list.push_back("");  // empty items are skipped and not counted
    }
    IniWriteStrings(ini, "H", "List", 16, &list);
    const StringList back = IniReadStrings(ini, "H", "List");
    ASSERT_EQ(back.size(), 17u);
    EXPECT_EQ(back.front(), W("пункт 1"));
    EXPECT_EQ(back.back(), W("пункт 17"));
    // The stored form is Base64 of the items each followed by CR LF.
    EXPECT_EQ(Base64DecodeStr(IniPool().GetIniFile(ini).ReadString("H", "List", "")).substr(0, 9),
              W("пункт 1\r\n"));

    IniWriteStrings(ini, "H", "Null", 16, nullptr);
    EXPECT_EQ(IniPool().GetIniFile(ini).ReadString("H", "Null", "?"), "");
    EXPECT_EQ(IniReadStrings(ini, "H", "Null"), StringList{});

    const StringList two{"a", "b"};
    IniWriteStrings(ini, "H", "Two", 16, &two);
    EXPECT_EQ(IniPool().GetIniFile(ini).ReadString("H", "Two", ""), "YQ0KYg0K");
}

TEST_F(SettingsPool, InvalidBase64ListReadsEmpty) {
    kvtest::WriteCp1251File(ini, "[H]\r\nBad=YWJ\r\nFill=YW=j\r\nMissing=\r\n");
    EXPECT_EQ(IniReadStrings(ini, "H", "Bad"), StringList{});
    EXPECT_EQ(IniReadStrings(ini, "H", "Fill"), StringList{});
    EXPECT_EQ(IniReadStrings(ini, "H", "Missing"), StringList{});
    EXPECT_EQ(IniReadStrings(ini, "H", "Absent"), StringList{});
    // The value read is written back unchanged.
    EXPECT_EQ(IniPool().GetIniFile(ini).ReadString("H", "Bad", ""), "YWJ");
}

TEST(SettingsFiles, NamesFollowTheFolder) {
    const auto saved = GetIniFolder();
    SetIniFolder("/data/folder");
    EXPECT_EQ(GetIniFileName(), std::filesystem::path("/data/folder/kvarnel.ini"));
    EXPECT_EQ(GetTaskLogFileName(), std::filesystem::path("/data/folder/kvarnel.tasklog.txt"));
    SetIniFolder("");
    // Without a folder: beside the program.
    EXPECT_EQ(GetIniFileName().parent_path(), std::filesystem::canonical("/proc/self/exe").parent_path());
    EXPECT_EQ(GetHelpFileName().filename(), "kvarnel.html");
    SetIniFolder(saved);
}

TEST(CutToken, Table) {
    struct Case {
        const char* s;
        const char* delimiters;
        const char* token;
        const char* rest;
    } cases[] = {
        {"a,b", ",", "a", "b"},     {"abc", ",", "abc", ""},        {",x", ",", "", "x"},
        {"", ",", "", ""},          {"a;b,c", ",;", "a", "b,c"},    {"a,,b", ",", "a", ",b"},
        {"a\tb\tc", "\t", "a", "b\tc"}, {"abc,", ",", "abc", ""},
    };
    for (const auto& c : cases) {
        std::string s = c.s;
        EXPECT_EQ(CutToken(s, c.delimiters), c.token) << c.s;
        EXPECT_EQ(s, c.rest) << c.s;
    }
}
