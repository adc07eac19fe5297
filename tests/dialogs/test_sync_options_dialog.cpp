// The restore and synchronisation options window: the facts of the file, the
// part of each mode, the two enabling rules and the rules handed back.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <sstream>

#include "dialogs/options_list.h"
#include "dialogs/sync_options_dialog.h"

using namespace kv;

namespace {

// Writes one contact, no memos and two tasks into an in-memory transportable file, then loads it
// back through a TImportObject. object is declared after stream, so it is destroyed before the
// stream it reads from.
struct LoadedFile {
    TAddressList contacts;
    TMemosList memos;
    TReminderList tasks;
    std::string bytes;
    std::istringstream stream;
    std::unique_ptr<TImportObject> object;
    LoadedFile() {
        contacts.Add(std::make_unique<TAddressRecord>());
        tasks.Add(std::make_unique<TReminderRecord>());
        tasks.Add(std::make_unique<TReminderRecord>());
        WriteTransportableFile(&contacts, &memos, &tasks, nullptr, bytes, nullptr);
        stream.str(bytes);
        object = std::make_unique<TImportObject>(stream);
        object->LoadTransportableFile();
    }
};

// Clicks 8 pixels in from the left edge of the item's row, at its vertical centre, so the click
// hits the start of the row rather than its text.
void PressPicture(TOptionsList* list, int section, int item) {
    QTreeWidgetItem* node = list->ItemNode(section, item);
    const QRect rect = list->Tree()->visualItemRect(node);
    QTest::mouseClick(list->Tree()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
}

}  // namespace

class SyncOptionsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void restoreShowsTheWarningOnly() {
        LoadedFile file;
        TSyncOptionsDialog restore, sync;
        restore.SetMode(*file.object, kSyncModeRestore);
        sync.SetMode(*file.object, kSyncModeSynchronize);
        restore.show();
        sync.show();
        QVERIFY(restore.WarningPanel->isVisible());
        QVERIFY(!restore.RulesPanel->isVisible());
        QCOMPARE(restore.WarningPanel->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        QCOMPARE(restore.WarningPanel->text(), QString::fromUtf8("ВНИМАНИЕ: Все текущие данные будут перезаписаны!"));
        QCOMPARE(restore.OKBtn->text(), QString::fromUtf8("Восстановить"));
        // The counts come from LoadedFile: 1 contact, 0 memos, 2 tasks.
        QCOMPARE(restore.RecCountLabel->text(), QString("1 / 0 / 2"));
        QVERIFY(restore.ProgramVersionLabel->text().startsWith(QString::fromUtf8("Кварнель (")));
        QVERIFY(!restore.CreationDateLabel->text().isEmpty());
        QVERIFY(!sync.WarningPanel->isVisible());
        QVERIFY(sync.RulesPanel->isVisible());
        QCOMPARE(sync.OKBtn->text(), QString::fromUtf8("Синхронизировать"));
        // The restore window hides its rules, so it is shorter than the synchronise window.
        QVERIFY(restore.height() < sync.height());
    }

    void rulesEnableConfirmAndOk() {
        LoadedFile file;
        TSyncOptionsDialog dialog;
        dialog.SetMode(*file.object, kSyncModeSynchronize);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TOptionsList* list = dialog.RulesList;
        // One section for each of the three kinds of data, plus the confirm section at index 3.
        QCOMPARE(list->Model().SectionCount(), 4);
        // Every kind starts at add-new, and confirm starts disabled.
        for (int s = 0; s < 3; ++s) QCOMPARE(dialog.Rule(s), std::uint8_t(kSyncAddNew));
        QVERIFY(!list->Model().IsSectionEnabled(3));
        QVERIFY(dialog.OKBtn->isEnabled());

        // Add-and-update on memos enables confirm, and switching back to add-new disables it
        // again.
        PressPicture(list, 1, kSyncAddAndUpdate);
        QVERIFY(list->Model().IsSectionEnabled(3));
        PressPicture(list, 1, kSyncAddNew);
        QVERIFY(!list->Model().IsSectionEnabled(3));

        // With every kind set to ignore there is nothing to do, so OK is disabled.
        for (int s = 0; s < 3; ++s) PressPicture(list, s, kSyncIgnore);
        QVERIFY(!dialog.OKBtn->isEnabled());
        // Update-existing on tasks enables OK again and also enables confirm.
        PressPicture(list, 2, kSyncUpdateExisting);
        QVERIFY(dialog.OKBtn->isEnabled());
        QVERIFY(list->Model().IsSectionEnabled(3));
    }

    void executeHandsBackTheRulesByKind() {
        LoadedFile file;
        bool driven = false;
        // A zero-delay timer fires inside the dialog's own modal loop, which is why it can find
        // the visible dialog and drive it.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<TSyncOptionsDialog*>(w); d && d->isVisible()) {
                    PressPicture(d->RulesList, 0, kSyncUpdateExisting);  // contacts
                    PressPicture(d->RulesList, 1, kSyncAddAndUpdate);    // memos
                    PressPicture(d->RulesList, 2, kSyncIgnore);          // tasks
                    PressPicture(d->RulesList, 3, 0);                    // confirm
                    driven = true;
                    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
                    return;
                }
        });
        // 9 matches none of the rules, so each comparison proves the value was written back.
        std::uint8_t contactRule = 9, taskRule = 9, memoRule = 9;
        bool confirm = false;
        QVERIFY(ExecuteSyncOptionsDialog(nullptr, *file.object, kSyncModeSynchronize, contactRule, confirm, taskRule,
                                         memoRule));
        QVERIFY(driven);
        QCOMPARE(contactRule, std::uint8_t(kSyncUpdateExisting));
        QCOMPARE(memoRule, std::uint8_t(kSyncAddAndUpdate));
        QCOMPARE(taskRule, std::uint8_t(kSyncIgnore));
        QVERIFY(confirm);

        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<TSyncOptionsDialog*>(w); d && d->isVisible()) d->reject();
        });
        // A rejected dialog returns false.
        QVERIFY(!ExecuteSyncOptionsDialog(nullptr, *file.object, kSyncModeRestore, contactRule, confirm, taskRule,
                                          memoRule));
    }

    void comparisonAnswersUpdateAllUnseen() {
        // Returns update-all without showing any comparison window.
        QCOMPARE(ExecuteManCompareDialog(nullptr), int(kSyncUpdateAll));
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<TManCompareDialog*>(w));
        TAddressRecord a, b;
        // The step function returned for a record pair answers update-all in the same way.
        QCOMPARE(ManCompareStep(nullptr)(a, b), int(kSyncUpdateAll));
    }
};

QTEST_MAIN(SyncOptionsDialogTest)
#include "test_sync_options_dialog.moc"
