// The search commands of the real main window: the find request of a second
// start, the search window over the current page or all data, going to the
// chosen record, and the quick filter command's enabling.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "core/search_matcher.h"
#include "core/settings_pool.h"
#include "dialogs/contact_editor.h"
#include "dialogs/filter_dialog.h"
#include "main_fixture.h"
#include "support/temp_dir.h"
#include "ui/qstr.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<TMainZtForm> StartedWindow(const fs::path& folder) {
    auto w = std::make_unique<TMainZtForm>(folder, CreateMainData());
    if (!w->FormCreate()) return nullptr;
    return w;
}

// Runs `body` on the search window once it is up (it closes it itself).
void WhenSearchShows(std::function<void(TFilterDialog&)> body) {
    QTimer::singleShot(0, [body] {
        auto* dlg = qobject_cast<TFilterDialog*>(QApplication::activeModalWidget());
        if (!dlg) QFAIL("no search window on screen");
        QTRY_VERIFY(!dlg->WaitSilentTimer->isActive());
        body(*dlg);
        if (dlg->isVisible()) dlg->reject();
    });
}

}  // namespace

class SearchCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { IniPool().Clear(); }

    void findRequestOpensTheSearchOfTheCurrentPage() {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        auto w = StartedWindow(dir.path());
        QVERIFY(w);
        QAction* filter = w->Command(Cmd::FilterAction);
        QVERIFY(filter->isEnabled());
        QString caption;
        int rows = -1;
        WhenSearchShows([&](TFilterDialog& d) {
            caption = d.windowTitle();
            rows = d.Model()->rowCount();
        });
        w->SendMessage(MainMsg::FindRequest);
        QCOMPARE(caption, QString("Фильтр (Контакты)"));
        QCOMPARE(rows, 2);

        // A locked window shows no search until it is unlocked.
        QSignalSpy runs(filter, &QAction::triggered);
        w->SetAppLocked(true);
        w->SendMessage(MainMsg::FindRequest);
        QCOMPARE(runs.count(), 0);
        w->SetMessageHandler(MainMsg::Unlock, [&](int, const QString&) { w->SetAppLocked(false); });
        WhenSearchShows([](TFilterDialog&) {});
        w->SendMessage(MainMsg::FindRequest);
        QCOMPARE(runs.count(), 1);
    }

    void findRequestWithoutDataOnlyBeeps() {
        TempDir dir;
        TMainZtForm w(dir.path(), CreateMainData());  // never loaded
        QSignalSpy runs(w.Command(Cmd::FilterAction), &QAction::triggered);
        w.SendMessage(MainMsg::FindRequest);
        QCOMPARE(runs.count(), 0);
    }

    void goingToAFoundRecordSelectsItInItsRootList() {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        auto w = StartedWindow(dir.path());
        QVERIFY(w);
        w->Tree().SelectNode(w->Tree().MemosRoot());
        WhenSearchShows([](TFilterDialog& d) {
            QCOMPARE(d.windowTitle(), QString("Глобальный фильтр (все данные)"));
            d.SearchText->lineEdit()->setText(ToQ(W("петрова")));
            QTest::keyClick(d.SearchText->lineEdit(), Qt::Key_Return);
            QCOMPARE(d.Model()->rowCount(), 1);
            d.OkBtn->click();
        });
        w->Command(Cmd::GlobalFilterAction)->trigger();
        QCOMPARE(w->Tree().SelectedImage(), int(tiContactsRoot));
        const auto selected = w->Lists().SelectedRecords(lpContacts);
        QCOMPARE(selected.size(), size_t(1));
        QCOMPARE(static_cast<TAddressRecord*>(selected[0])->fio, W("Петрова Анна"));
        // The query is kept for the next search.
        QCOMPARE(w->Options().FilterSerachHistory.front(), W("петрова"));
    }

    void viewShowsTheFoundContactReadOnly() {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        auto w = StartedWindow(dir.path());
        QVERIFY(w);
        QString caption;
        bool viewOnly = false;
        WhenSearchShows([&](TFilterDialog& d) {
            QVERIFY(d.ViewSelectedItem->isEnabled());
            QTimer::singleShot(0, [&] {
                auto* editor = qobject_cast<TRecordsPropertiesDialog*>(QApplication::activeModalWidget());
                if (!editor) QFAIL("no contact editor on screen");
                caption = editor->windowTitle();
                viewOnly = editor->ViewOnly();
                editor->reject();
            });
            d.ViewSelectedItem->trigger();
        });
        w->Command(Cmd::FilterAction)->trigger();
        QCOMPARE(caption, QString("Просмотр: \"Иванов Иван\""));
        QVERIFY(viewOnly);
    }

    void matcherFollowsItsSetting() {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        WriteBytes(dir / "kvarnel.ini", "[MainWindow]\r\nUseRegExpSearch=1\r\n");
        auto w = StartedWindow(dir.path());
        QVERIFY(w);
        QVERIFY(UseRegExpSearch());
        SetUseRegExpSearch(false);
        w->SaveSettings();
        QVERIFY(ReadBytes(dir / "kvarnel.ini").find("UseRegExpSearch=0\r\n") != std::string::npos);
    }

    void quickFilterCommandFollowsTheTreeAndTheBar() {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        auto w = StartedWindow(dir.path());
        QVERIFY(w);
        QAction* quick = w->Command(Cmd::QuickFilterAction);
        QVERIFY(quick->isEnabled());
        QVERIFY(!quick->isChecked());
        quick->trigger();
        QVERIFY(!w->QuickFilterPanel().isHidden());
        QVERIFY(quick->isChecked());
        // The alphabet is never filtered: the bar goes and the command is off.
        w->Tree().SelectNode(w->Tree().AlphabetRoot());
        QVERIFY(w->QuickFilterPanel().isHidden());
        QVERIFY(!quick->isEnabled());
    }
};

QTEST_MAIN(SearchCommandsTest)
#include "test_search_commands.moc"
