// The search window's mail command sends through the program's mail client,
// with the recipients written as the main window's mail command writes them.
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "app/main_data.h"
#include "app/main_window.h"
#include "core/mail_message.h"
#include "core/settings_pool.h"
#include "dialogs/filter_dialog.h"
#include "dialogs/select_strings_dialog.h"
#include "main_fixture.h"
#include "support/mail_stub.h"
#include "support/temp_dir.h"
#include "support/when_modal.h"
#include "ui/ask.h"

using namespace kv;
using namespace kvtest;

namespace {

// A desktop that names no mail program, unless the stub's $MAILER says otherwise.
void IsolateDesktop(const std::filesystem::path& folder) {
    // Both the user and the system XDG config and data folders point inside the test folder, so
    // the machine's own desktop settings cannot name a mail program for this process.
    const QByteArray config = QByteArray::fromStdString((folder / "config").string());
    const QByteArray data = QByteArray::fromStdString((folder / "data").string());
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_CONFIG_DIRS", config);
    qputenv("XDG_DATA_HOME", data);
    qputenv("XDG_DATA_DIRS", data);
    qunsetenv("XDG_CURRENT_DESKTOP");
}

}  // namespace

class SearchMailTest : public QObject {
    Q_OBJECT
private slots:
    // The settings pool outlives each test, so it is emptied afterwards; otherwise the next test
    // could be served the stores this one opened.
    void cleanup() { IniPool().Clear(); }

    // The first send goes to the stub. The stub is then removed, so the second send finds no mail
    // program and must report exactly one error.
    void mailCommandSendsToTheSelectedContactsAndReportsAFailure() {
        TempDir dir;
        DataFileContents c;
        auto contact = std::make_unique<TAddressRecord>();
        contact->fio = "needle contact";
        contact->emails = {"a@example.org"};
        c.contacts.Add(std::move(contact));
        bool backup = false;
        SaveDataFile(dir.path(), kDefaultDataFileKey, c, backup);
        // The settings file is written before the window is made, so the window reads these mail
        // settings when it is created.
        WriteBytes(dir.path() / "kvarnel.ini", "[MailSettings]\r\nUseMAPI=1\r\n");
        IsolateDesktop(dir.path());
        // The stub is held by pointer so it can be dropped partway through the test. What it
        // recorded is read back afterwards through a new stub over the same folder.
        auto stub = std::make_unique<MailStub>(dir.path());
        TMainZtForm w(dir.path(), CreateMainData());
        QVERIFY(w.FormCreate());

        bool enabled = false;
        // Starting at -1 means a timer callback that never ran fails the final comparison with 1.
        int errors = -1;
        // The zero-delay callback runs only once an event loop turns, which is inside the modal
        // search window opened by the trigger below.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TFilterDialog*>(QApplication::activeModalWidget());
            // QFAIL here returns from the callback only, not from the test method.
            if (!d) QFAIL("no search window on screen");
            // The search runs after its delay timer stops, so the result list is filled only after
            // that.
            QTRY_VERIFY(!d->WaitSilentTimer->isActive());
            d->SearchResultListView->selectAll();
            // The action's enabled state follows the selection only after this refresh.
            d->UpdateControls();
            enabled = d->CreateMailListItem->isEnabled();
            d->CreateMailListItem->trigger();
            QTRY_VERIFY(stub->Ran());
            stub.reset();
            // The prompts are scripted only now, so only what the second send asks is recorded.
            ScriptedPrompts prompts(*d);
            d->CreateMailListItem->trigger();
            // The desktop is asked aside whether it has a mail program: its
            // answer, and the error, come a moment later.
            const auto countErrors = [&] {
                // The count restarts from zero on each call and is left in errors for the check
                // after the window closes.
                errors = 0;
                for (const auto& asked : prompts.asked())
                    if (asked.kind == PromptKind::Error) ++errors;
                return errors;
            };
            QTRY_VERIFY(countErrors() > 0);
            // After the first error arrives, a short wait and a recount catch any late second
            // error, which would fail the count of one.
            QTest::qWait(100);
            countErrors();
            // Closing the modal window lets the trigger below return.
            d->reject();
        });
        w.Command(Cmd::FilterAction)->trigger();
        QVERIFY(enabled);
        // Without ShowNickNameInMailTo in the settings, the recipient goes as the bare address
        // after the fixed first argument.
        QCOMPARE(MailStub(dir.path()).Arguments(), (QStringList{"--utf8", "a@example.org"}));
        QCOMPARE(errors, 1);
        w.FormDestroy();
    }

    // Names with quotes and apostrophes reach the mail client; only a
    // recipient whose address is wrong is left out, and named for that.
    void foundContactsWithQuotedNamesAreMailed() {
        TempDir dir;
        DataFileContents c;
        // The last address has no '@', so it is the only one the mail command leaves out.
        const std::pair<const char*, const char*> people[] = {{"\"Horns & Hoofs\" Ltd", "horns@example.org"},
                                                              {"O'Brien, Luca", "luca@example.org"},
                                                              {"Plain Person", "plain@example.org"},
                                                              {"Broken Entry", "broken at example.org"}};
        for (const auto& [name, address] : people) {
            auto contact = std::make_unique<TAddressRecord>();
            contact->fio = name;
            contact->emails = {address};
            c.contacts.Add(std::move(contact));
        }
        bool backup = false;
        SaveDataFile(dir.path(), kDefaultDataFileKey, c, backup);
        // ShowNickNameInMailTo=1 makes each recipient go as the contact's name followed by the
        // address in angle brackets.
        WriteBytes(dir.path() / "kvarnel.ini", "[MailSettings]\r\nUseMAPI=1\r\nShowNickNameInMailTo=1\r\n");
        IsolateDesktop(dir.path());
        MailStub stub(dir.path());
        TMainZtForm w(dir.path(), CreateMainData());
        QVERIFY(w.FormCreate());
        // Any prompt the mail command raises is recorded here, and the test expects exactly one.
        ScriptedPrompts prompts(w);

        int offered = 0;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TFilterDialog*>(QApplication::activeModalWidget());
            if (!d) QFAIL("no search window on screen");
            QTRY_VERIFY(!d->WaitSilentTimer->isActive());
            d->SearchResultListView->selectAll();
            d->UpdateControls();
            // Every address is offered and kept.
            WhenModal<TSelectMultipleStringsDialog>([&](TSelectMultipleStringsDialog* choice) {
                offered = choice->ValuesList->count();
                choice->OKBtn->click();
            });
            d->CreateMailListItem->trigger();
            d->reject();
        });
        w.Command(Cmd::FilterAction)->trigger();
        // The broken address is still offered (4, not 3); it is dropped only after the choice.
        QCOMPARE(offered, 4);
        // The send may finish after the windows close, so the check polls.
        QTRY_VERIFY(stub.Ran());
        QStringList sent = stub.Arguments();
        QCOMPARE(sent.takeFirst(), QString("--utf8"));
        // The order of recipients is not part of the check, so all but the fixed first argument
        // are sorted.
        sent.sort();
        // A name with a comma is wrapped in quotes, and its apostrophe is sent as the typographic
        // one. Quotes inside a name are removed and the name goes unquoted, even with '&' in it.
        QCOMPARE(sent, (QStringList{QString::fromUtf8("\"O’Brien, Luca\" <luca@example.org>"),
                                    "Horns & Hoofs Ltd <horns@example.org>", "Plain Person <plain@example.org>"}));
        // One warning, naming the broken entry under the reason its address
        // gives, and no one else.
        QCOMPARE(prompts.asked().size(), size_t(1));
        QCOMPARE(prompts.asked()[0].kind, PromptKind::Warning);
        const QString text = prompts.asked()[0].text;
        QVERIFY2(
            text.startsWith(QString::fromUtf8("Эти адресаты не включены в сообщение: их адреса записаны с ошибкой")),
            qPrintable(text));
        // The warning's text begins with the reason, and each left-out recipient follows on a
        // CRLF-separated line, written as name and address.
        QVERIFY2(text.endsWith("\r\nBroken Entry <broken at example.org>"), qPrintable(text));
        w.FormDestroy();
    }
};

QTEST_MAIN(SearchMailTest)
#include "test_search_mail.moc"
