// The search window's mail command sends through the program's mail client.
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "app/main_data.h"
#include "app/main_window.h"
#include "core/mail_message.h"
#include "core/settings_pool.h"
#include "dialogs/filter_dialog.h"
#include "main_fixture.h"
#include "support/mail_stub.h"
#include "support/temp_dir.h"
#include "ui/ask.h"

using namespace kv;
using namespace kvtest;

class SearchMailTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { IniPool().Clear(); }

    void mailCommandSendsToTheSelectedContactsAndReportsAFailure() {
        TempDir dir;
        DataFileContents c;
        auto contact = std::make_unique<TAddressRecord>();
        contact->fio = "needle contact";
        contact->emails = {"a@example.org"};
        c.contacts.Add(std::move(contact));
        bool backup = false;
        SaveDataFile(dir.path(), kDefaultDataFileKey, c, backup);
        WriteBytes(dir.path() / "kvarnel.ini", "[MailSettings]\r\nUseMAPI=1\r\n");
        // A desktop that names no mail program, unless the stub's $MAILER says otherwise.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir.path() / "config").string()));
        qputenv("XDG_CONFIG_DIRS", QByteArray::fromStdString((dir.path() / "config").string()));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir.path() / "data").string()));
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString((dir.path() / "data").string()));
        qunsetenv("XDG_CURRENT_DESKTOP");
        auto stub = std::make_unique<MailStub>(dir.path());
        TMainZtForm w(dir.path(), CreateMainData());
        QVERIFY(w.FormCreate());

        bool enabled = false;
        int errors = -1;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TFilterDialog*>(QApplication::activeModalWidget());
            if (!d) QFAIL("no search window on screen");
            QTRY_VERIFY(!d->WaitSilentTimer->isActive());
            d->SearchResultListView->selectAll();
            d->UpdateControls();
            enabled = d->CreateMailListItem->isEnabled();
            d->CreateMailListItem->trigger();
            QTRY_VERIFY(stub->Ran());
            stub.reset();
            ScriptedPrompts prompts(*d);
            d->CreateMailListItem->trigger();
            // The desktop is asked aside whether it has a mail program: its
            // answer, and the error, come a moment later.
            const auto countErrors = [&] {
                errors = 0;
                for (const auto& asked : prompts.asked())
                    if (asked.kind == PromptKind::Error) ++errors;
                return errors;
            };
            QTRY_VERIFY(countErrors() > 0);
            QTest::qWait(100);
            countErrors();
            d->reject();
        });
        w.Command(Cmd::FilterAction)->trigger();
        QVERIFY(enabled);
        QCOMPARE(MailStub(dir.path()).Arguments(), (QStringList{"--utf8", "a@example.org"}));
        QCOMPARE(errors, 1);
        w.FormDestroy();
    }
};

QTEST_MAIN(SearchMailTest)
#include "test_search_mail.moc"
