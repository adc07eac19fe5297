// The command line and the data folder rule.
#include <QtTest>
#include <sstream>
#include <sys/stat.h>

#include "app/command_line.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::W;

// Each slot builds its CommandLine or DataFolderEnv directly, so no real process arguments or
// environment are read; every _data slot feeds rows to the slot of the same name through QFETCH.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void switches_data();
    void switches();
    void autosave_data();
    void autosave();
    void valueTakesNextArgumentFirstMatchWins();
    void passwordFromStandardInput();
    void dataFolderFromExistingWd();
    void badWdWarnsOnceAndFallsBack();
    void wdWithoutValueWarns();
    void portableCopyBesideTheProgram();
    void xdgFolderCreatedPrivate();
};

void CommandLineTest::switches_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("present");
    // A switch is one "-" or "/" followed by the whole name, compared without regard to case, so
    // "/MIN" and "-ChEcKdAtEs" match but "--min", a bare word and the longer "-mini" do not.
    QTest::newRow("dash") << QStringList{"-min"} << "min" << true;
    QTest::newRow("slash upper") << QStringList{"/MIN"} << "min" << true;
    QTest::newRow("mixed case") << QStringList{"-ChEcKdAtEs"} << "checkdates" << true;
    QTest::newRow("double dash is no switch") << QStringList{"--min"} << "min" << false;
    QTest::newRow("bare word") << QStringList{"min"} << "min" << false;
    QTest::newRow("prefix only") << QStringList{"-mini"} << "min" << false;
    // "/tmp" also begins with a slash, yet it must not keep "-exit" from being found later in the
    // list.
    QTest::newRow("among others") << QStringList{"-wd", "/tmp", "-exit"} << "exit" << true;
    // A dash alone names nothing, so even an empty name is reported absent.
    QTest::newRow("lone dash") << QStringList{"-"} << "" << false;
}

void CommandLineTest::switches() {
    QFETCH(QStringList, args);
    QFETCH(QString, name);
    QFETCH(bool, present);
    std::vector<std::string> v;
    // CommandLine takes std::string arguments, so each QString is converted first.
    for (const auto& a : args) v.push_back(a.toStdString());
    QCOMPARE(CommandLine(v).HasSwitch(name.toStdString()), present);
}

void CommandLineTest::autosave_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("ticks");
    // Any interval outside 30 to 1800 seconds, including a missing, non-numeric or out-of-range
    // value, falls back to 60.
    QTest::newRow("absent") << QStringList{} << 60 << 6;
    QTest::newRow("no value") << QStringList{"-autosave"} << 60 << 6;
    QTest::newRow("not a number") << QStringList{"-autosave", "x"} << 60 << 6;
    QTest::newRow("5 too small") << QStringList{"-autosave", "5"} << 60 << 6;
    QTest::newRow("29 too small") << QStringList{"-autosave", "29"} << 60 << 6;
    QTest::newRow("30 lowest") << QStringList{"-autosave", "30"} << 30 << 3;
    // The ticks column is seconds divided by ten in integer arithmetic: 45 gives 4, 1800 gives
    // 180.
    QTest::newRow("45 rounds down") << QStringList{"/AUTOSAVE", "45"} << 45 << 4;
    QTest::newRow("1800 highest") << QStringList{"-autosave", "1800"} << 1800 << 180;
    QTest::newRow("1801 too large") << QStringList{"-autosave", "1801"} << 60 << 6;
}

void CommandLineTest::autosave() {
    QFETCH(QStringList, args);
    QFETCH(int, seconds);
    QFETCH(int, ticks);
    std::vector<std::string> v;
    for (const auto& a : args) v.push_back(a.toStdString());
    CommandLine cmd(v);
    QCOMPARE(cmd.AutoSaveInterval(), seconds);
    QCOMPARE(cmd.AutoSaveInterval() / 10, ticks);
}

void CommandLineTest::valueTakesNextArgumentFirstMatchWins() {
    // "-password" appears twice and "-wd" ends the list with nothing after it, covering both the
    // first-match rule and a missing value.
    CommandLine cmd({"-password", "one", "/PASSWORD", "two", "-wd"});
    QCOMPARE(cmd.SwitchValue("password").value(), std::string("one"));
    QCOMPARE(cmd.Password(), std::string("one"));
    QVERIFY(!cmd.SwitchValue("wd"));
    // SwitchIsLast tells a value-less trailing switch apart from an absent one, which the "-min"
    // case shows is false.
    QVERIFY(cmd.SwitchIsLast("wd"));
    QVERIFY(!CommandLine({"-min"}).SwitchIsLast("wd"));
}

void CommandLineTest::passwordFromStandardInput() {
    // A value of "-" means the password is to be read from the given stream.
    CommandLine cmd({"-password", "-"});
    // Only the first line is taken, and the result must not keep the "\r" of the CRLF ending.
    std::istringstream in("секрет\r\nnext line\n");
    cmd.ResolvePassword(in);
    QCOMPARE(cmd.Password(), std::string("секрет"));
    // A literal value is left alone and stdin is not read.
    CommandLine literal({"-password", "abc"});
    std::istringstream untouched("xyz\n");
    literal.ResolvePassword(untouched);
    QCOMPARE(literal.Password(), std::string("abc"));
    // The read position still at 0 proves the stream was never touched.
    QCOMPARE(untouched.tellg(), std::streampos(0));
}

void CommandLineTest::dataFolderFromExistingWd() {
    kvtest::TempDir wd, home;
    std::vector<std::string> warnings;
    // The three fields are the program's folder, the XDG data home string and the home folder,
    // which later cases vary one at a time.
    DataFolderEnv env{home.path() / "bin", "", home.path().string()};
    auto folder = GetDataFolder(CommandLine({"-wd", wd.path().string()}), env,
                                [&](const std::string& w) { warnings.push_back(w); });
    // An existing -wd folder is returned unchanged, without a "kvarnel" subfolder and without a
    // warning.
    QCOMPARE(folder, wd.path());
    QVERIFY(warnings.empty());
}

void CommandLineTest::badWdWarnsOnceAndFallsBack() {
    kvtest::TempDir home;
    std::vector<std::string> warnings;
    DataFolderEnv env{home.path() / "bin", (home.path() / "data").string(), home.path().string()};
    auto folder = GetDataFolder(CommandLine({"-wd", "/no/such/folder"}), env,
                                [&](const std::string& w) { warnings.push_back(w); });
    // A missing -wd folder falls back to the absolute XDG data home plus "kvarnel", and exactly
    // one warning is given.
    QCOMPARE(folder, home.path() / "data" / "kvarnel");
    QCOMPARE(warnings.size(), size_t(1));
    QCOMPARE(warnings[0], W("Рабочий каталог указанный в коммандной строке не существует (\"/no/such/folder\").\r\n"
                            "Будет использован каталог \"по умолчанию\""));
}

void CommandLineTest::wdWithoutValueWarns() {
    kvtest::TempDir home;
    std::vector<std::string> warnings;
    // With an empty program folder and no XDG value, only the home folder is left to build the
    // default from.
    DataFolderEnv env{{}, "", home.path().string()};
    auto folder = GetDataFolder(CommandLine({"-min", "-wd"}), env, [&](const std::string& w) { warnings.push_back(w); });
    // The fallback is home/.local/share/kvarnel.
    QCOMPARE(folder, home.path() / ".local" / "share" / "kvarnel");
    QCOMPARE(warnings.size(), size_t(1));
    QVERIFY(warnings[0].find(W("отсутствует значение рабочего каталога")) != std::string::npos);
}

void CommandLineTest::portableCopyBesideTheProgram() {
    kvtest::TempDir prog, home;
    DataFolderEnv env{prog.path(), "", home.path().string()};
    // Without a data file the program's folder is not taken.
    QCOMPARE(GetDataFolder(CommandLine(), env, {}), home.path() / ".local" / "share" / "kvarnel");
    // A Zt.zt file beside the program is enough to make the program's folder the data folder,
    // ahead of the XDG default.
    std::ofstream(prog / "Zt.zt") << "x";
    QCOMPARE(GetDataFolder(CommandLine(), env, {}), prog.path());
}

void CommandLineTest::xdgFolderCreatedPrivate() {
    kvtest::TempDir home;
    DataFolderEnv env{{}, (home.path() / "xdg").string(), home.path().string()};
    // Passing an empty callback is accepted when no warning is expected.
    auto folder = GetDataFolder(CommandLine(), env, {});
    QCOMPARE(folder, home.path() / "xdg" / "kvarnel");
    struct stat st{};
    QCOMPARE(::stat(folder.c_str(), &st), 0);
    // The created folder must be readable, writable and enterable by its owner only, so the
    // permission bits are compared with 0700 after masking with 0777.
    QCOMPARE(st.st_mode & 0777, 0700u);
    // A relative XDG_DATA_HOME is ignored, as the base directory rules say.
    DataFolderEnv relative{{}, "relative/path", home.path().string()};
    // The relative XDG value is passed over and the home-based default is used instead.
    QCOMPARE(GetDataFolder(CommandLine(), relative, {}), home.path() / ".local" / "share" / "kvarnel");
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
