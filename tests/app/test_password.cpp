// The data password: the stored hash, the prompt, and the guard at start.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/data_password.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "core/settings_pool.h"
#include "dialogs/password_prompt.h"
#include "main_fixture.h"
#include "support/temp_dir.h"
#include "ui/ask.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {
// Runs `body` once the modal dialog is up.
void WhenPromptShows(const std::function<void(TPasswordDlg*)>& body) {
    // The zero-delay single shot fires only once the event loop runs again, which here is the
    // modal loop of the prompt the caller is about to open, so the body sees the dialog on screen.
    // If no visible prompt is found, the test fails from inside that loop.
    QTimer::singleShot(0, [body] {
        // Only a visible TPasswordDlg counts, so a hidden one is passed over. The first visible
        // match gets the body and the search ends.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<TPasswordDlg*>(w); dlg && dlg->isVisible()) return body(dlg);
        QFAIL("no password prompt on screen");
    });
}

// Maps each file name to its full bytes, so two snapshots are equal only if no file was added,
// removed or changed. directory_iterator does not recurse, so only the folder's top level is
// compared.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = ReadBytes(e.path());
    return files;
}
}  // namespace

class PasswordTest : public QObject {
    Q_OBJECT
private slots:
    // Emptying the ini pool after every test keeps settings loaded by one test from reaching the
    // next.
    void cleanup() { IniPool().Clear(); }
    void hashVerifiesOnlyTheExactPassword();
    void legacyClearPasswordComparesExactly();
    void wrongEntryKeepsPromptOpenAndEmptiesField();
    void commandLinePasswordConfirmsItself();
    void autoCloseLeavesCommandLinePasswordUntyped();
    void entryIsCutAt32Characters();
    void wrongPasswordAtStartLeavesEveryFileUntouched();
    void cancelledPromptEndsToo();
    void rightLegacyPasswordIsStoredAsHashAtNextSave();
};

// The password mixes non-ASCII letters with a digit. The hash must not contain the password text,
// must accept the exact entry, and must reject a change of case and an empty entry.
void PasswordTest::hashVerifiesOnlyTheExactPassword() {
    const std::string password = W("Секрет1");
    const std::string hash = HashDataPassword(password);
    QVERIFY(IsPasswordHash(hash));
    QVERIFY(hash.find(password) == std::string::npos);
    QVERIFY(DataPasswordMatches(hash, password));
    QVERIFY(!DataPasswordMatches(hash, W("секрет1")));
    QVERIFY(!DataPasswordMatches(hash, ""));
    // Salted: the same password hashes differently each time.
    QVERIFY(HashDataPassword(password) != hash);
}

// A stored value that is not a hash is treated as a clear password and compared exactly, so a
// change of case, an extra character and an empty entry all fail.
void PasswordTest::legacyClearPasswordComparesExactly() {
    QVERIFY(!IsPasswordHash("abc"));
    QVERIFY(DataPasswordMatches("abc", "abc"));
    QVERIFY(!DataPasswordMatches("abc", "ABC"));
    QVERIFY(!DataPasswordMatches("abc", "abcd"));
    QVERIFY(!DataPasswordMatches("abc", ""));
}

// The check accepts only "Secret", so the lower-case entry is wrong and the dialog has to stay
// open.
void PasswordTest::wrongEntryKeepsPromptOpenAndEmptiesField() {
    TPasswordDlg dlg([](const QString& s) { return s == "Secret"; });
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QString::fromUtf8("Кварнель"));
    QCOMPARE(dlg.Password->echoMode(), QLineEdit::Password);
    // Keeps the position from before the wrong entry, so the later compare can show the shake
    // returned the dialog to its place.
    const int x = dlg.x();
    QTest::keyClicks(dlg.Password, "secret");  // differs only in case
    dlg.OKBtn->click();
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(dlg.Password->text().isEmpty());
    QCOMPARE(dlg.x(), x);  // back in place after the shake
    QTest::keyClicks(dlg.Password, "Secret");
    dlg.OKBtn->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.Entered(), QString("Secret"));
}

// No prompt handler is queued here, so a preset password that passes the check must let
// AskPassword return true without any typing.
void PasswordTest::commandLinePasswordConfirmsItself() {
    QString entered;
    QVERIFY(AskPassword([](const QString& s) { return s == "pw"; }, false, "pw", entered));
    QCOMPARE(entered, QString("pw"));
    // A wrong one is answered like a typed one: the user may type again.
    WhenPromptShows([](TPasswordDlg* dlg) {
        QTRY_VERIFY(dlg->Password->text().isEmpty() && dlg->Password->isEnabled());
        QVERIFY(dlg->isVisible());
        QTest::keyClicks(dlg->Password, "pw");
        dlg->OKBtn->click();
    });
    // The true result and "pw" in entered come from the typed retry, not from the preset text.
    QVERIFY(AskPassword([](const QString& s) { return s == "pw"; }, false, "wrong", entered));
    QCOMPARE(entered, QString("pw"));
}

// Passing true turns auto-close on, and the prompt opens with an empty field even though "pw" is
// given.
void PasswordTest::autoCloseLeavesCommandLinePasswordUntyped() {
    // Unlocking from the tray (auto-close on) ignores the switch; cancel ends it.
    WhenPromptShows([](TPasswordDlg* dlg) {
        QVERIFY(dlg->AutoCloseTimer->isActive());
        // The interval is in milliseconds, so the prompt would close itself after 30 seconds.
        QCOMPARE(dlg->AutoCloseTimer->interval(), 30000);
        QVERIFY(dlg->Password->text().isEmpty());
        // Shortening the interval to 1 ms and restarting the timer makes it fire almost at once,
        // closing the prompt as a cancel.
        dlg->AutoCloseTimer->setInterval(1);  // let it fire now
        dlg->AutoCloseTimer->start();
    });
    // entered starts out non-empty to show that a prompt closed this way clears it.
    QString entered = "stale";
    QVERIFY(!AskPassword([](const QString& s) { return s == "pw"; }, true, "pw", entered));
    QVERIFY(entered.isEmpty());
}

// Of the 33 characters typed, only 32 stay in the field; the rest are dropped.
void PasswordTest::entryIsCutAt32Characters() {
    TPasswordDlg dlg([](const QString&) { return false; });
    dlg.show();
    QTest::keyClicks(dlg.Password, QString(33, 'x'));
    QCOMPARE(dlg.Password->text().size(), 32);
}

void PasswordTest::wrongPasswordAtStartLeavesEveryFileUntouched() {
    TempDir dir;
    // This file gets its own name, while the next call uses WriteDataFile's default one, so two
    // guarded files sit in the folder.
    WriteDataFile(dir.path(), {"onGuard=1", "PWD=" + HashDataPassword("right")}, "Zt.~zt");
    WriteDataFile(dir.path(), {"onGuard=1", "PWD=" + HashDataPassword("right")});
    // The ini file is part of the snapshot too, so any write to it at start or at shutdown shows
    // up as a difference.
    WriteBytes(dir / "kvarnel.ini", "[MainWindow]\r\nAutoBkp=1\r\n\r\n");
    const auto before = Snapshot(dir.path());
    auto w = std::make_unique<TMainZtForm>(dir.path(), CreateMainData());
    ScriptedPrompts prompts(*w);
    int asked = 0;
    bool checkKnowsPassword = false;
    // Stands in for the dialog. It probes the check with both passwords, proving the check was
    // built from the stored hash, then reports "wrong" together with true.
    w->SetPasswordAsker([&](const PasswordCheck& check, QString& entered) {
        ++asked;
        checkKnowsPassword = !check("wrong") && check("right");
        entered = "wrong";
        return true;  // a dialog that closed with another text still fails
    });
    QVERIFY(!w->FormCreate());
    // Exactly one ask: a failed password ends the start and is not asked again.
    QCOMPARE(asked, 1);
    // ScriptedPrompts recorded nothing, so the failure raised no other message box.
    QVERIFY(prompts.asked().empty());
    QVERIFY(checkKnowsPassword);
    QVERIFY(w->Terminating());
    QVERIFY(!w->LockHeld());
    w.reset();
    // The flush runs after the window is gone, as at the end of the process, so any pending ini
    // write would show in the snapshot.
    FlushIniFiles();  // what the end of the process writes
    QCOMPARE(Snapshot(dir.path()), before);
}

void PasswordTest::cancelledPromptEndsToo() {
    TempDir dir;
    WriteDataFile(dir.path(), {"onGuard=1", "PWD=" + HashDataPassword("right")});
    const auto before = Snapshot(dir.path());
    TMainZtForm w(dir.path(), CreateMainData());
    ScriptedPrompts prompts(w);
    // Cancelling means returning false with an empty entry. The start then fails before settings
    // load and with saving off, so FormDestroy writes nothing.
    w.SetPasswordAsker([](const PasswordCheck&, QString& entered) {
        entered.clear();
        return false;
    });
    QVERIFY(!w.FormCreate());
    QVERIFY(!w.DataSaveAllowed());
    QVERIFY(!w.SettingsLoaded());
    w.FormDestroy();
    QCOMPARE(Snapshot(dir.path()), before);
}

// A correct clear legacy password lets the start go on. After a normal FormDestroy, PWD holds a
// hash that still matches, both contacts survive, and the clear text is nowhere in the file.
void PasswordTest::rightLegacyPasswordIsStoredAsHashAtNextSave() {
    TempDir dir;
    WriteDataFile(dir.path(), {"onGuard=1", "PWD=old clear"});
    {
        TMainZtForm w(dir.path(), CreateMainData());
        ScriptedPrompts prompts(w);
        w.SetPasswordAsker([](const PasswordCheck& check, QString& entered) {
            entered = "old clear";
            // Returns the check's own verdict, so the start succeeds only if the clear stored
            // value really matches.
            return check(entered);
        });
        QVERIFY(w.FormCreate());
        QVERIFY(w.DataSaveAllowed());
        QVERIFY(!w.Terminating());
        w.FormDestroy();
    }
    DataFileContents saved;
    ReadDataFile(dir.path(), saved);
    const std::string pwd = GetValue(saved.settings, "PWD");
    QVERIFY(IsPasswordHash(pwd));
    QVERIFY(DataPasswordMatches(pwd, "old clear"));
    QCOMPARE(saved.contacts.Count(), size_t(2));
    // Searching the raw bytes finds the clear text anywhere in the file, not just under PWD.
    QVERIFY(ReadBytes(dir / "Zt.zt").find("old clear") == std::string::npos);
}

int main(int argc, char** argv) {
    // A QApplication is needed because the tests build real widgets and dialogs.
    QApplication app(argc, argv);
    PasswordTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_password.moc"
