// Entering a record list: a list without a current row shows its first
// record selected; the focus coming back to a list when a pop-up menu or a
// window of a command closes leaves what the command left selected, nothing
// included.
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "core/datafile.h"
#include "core/settings_pool.h"
#include "dialogs/select_image.h"
#include "support/record_data.h"
#include "support/temp_dir.h"

using namespace kv;

namespace {

// A window on contacts in two groups, shown and active.
struct Window {
    kvtest::TempDir dir;
    std::unique_ptr<TMainZtForm> w;

    Window() {
        kvtest::SaveContactsInGroups(dir.path(), {{"Anna", "Work"}, {"Boris", "Work"}, {"Vera", "Home"}});
        w = std::make_unique<TMainZtForm>(dir.path(), CreateMainData());
        if (!w->FormCreate()) {
            w.reset();
            return;
        }
        w->resize(900, 600);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get())) w.reset();
    }
    ~Window() {
        if (w) w->FormDestroy();
        IniPool().Clear();
    }

    RecordListView* Contacts() { return w->Lists().ContactsView(); }
    QStringList Selected() {
        QStringList out;
        for (TAbstractRecord* r : w->Lists().SelectedRecords(lpContacts))
            out << QString::fromStdString(static_cast<TAddressRecord*>(r)->fio);
        return out;
    }
    QString Current() {
        const auto* r = static_cast<TAddressRecord*>(w->Lists().FocusedRecord(lpContacts));
        return r ? QString::fromStdString(r->fio) : QString();
    }
    // The focus in the tree, then back in the list as the reason says;
    // what that posted has run.
    void Reenter(Qt::FocusReason reason) {
        w->Tree().setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w->Tree().hasFocus());
        Contacts()->setFocus(reason);
        QTRY_VERIFY(Contacts()->hasFocus());
        QCoreApplication::processEvents();
    }
};

// A click on the row of the name, as the pointer selects it before the
// pop-up menu opens, then the menu's item for `cmd` clicked; `answer` runs
// once the window of the command is up.
void ChooseFromPopup(Window& win, const QString& name, Cmd cmd, const std::function<void()>& answer) {
    RecordListView* view = win.Contacts();
    int row = 0;
    while (row < view->model()->rowCount() &&
           QString::fromStdString(static_cast<TAddressRecord*>(view->ListModel()->Record(row))->fio) != name)
        ++row;
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    emit view->customContextMenuRequested(cell.center());
    auto* menu = view->findChild<QMenu*>("RecordsPopupMenu");
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QAction* item = win.w->Command(cmd);
    QVERIFY(item->isEnabled());
    QTimer::singleShot(0, answer);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

}  // namespace

class ListEnteringTest : public QObject {
    Q_OBJECT
private slots:
    void enteringAListWithoutACurrentRowSelectsItsFirstRecord() {
        Window win;
        QVERIFY(win.w);
        win.w->Tree().SelectNode(win.w->Tree().FindGroupNode(TGroupKind::Contacts, "Work"));
        QVERIFY(!win.Contacts()->currentIndex().isValid());
        win.Reenter(Qt::TabFocusReason);
        QTRY_COMPARE(win.Selected(), QStringList{"Anna"});
        QVERIFY(win.Contacts()->hasFocus());
    }

    // "Сменить иконку..." leaves the contacts deselected (as "Переместить
    // в..." does on the contacts root, see the moves); the focus comes back
    // to the list as its pop-up closes, and again later.
    void theFocusComingBackLeavesTheRecordsDeselected() {
        Window win;
        QVERIFY(win.w);
        win.w->Tree().SelectNode(win.w->Tree().ContactsRoot());
        ChooseFromPopup(win, "Boris", Cmd::ChangePictureAction, [] {
            auto* form = qobject_cast<TSelectImageForm*>(QApplication::activePopupWidget());
            QVERIFY(form);
            form->SetIndex(5);
            form->accept();
        });
        QCOMPARE(static_cast<TAddressRecord*>(win.w->Lists().FocusedRecord(lpContacts))->icon, 5);
        QTRY_VERIFY(win.Contacts()->hasFocus());
        QCoreApplication::processEvents();
        QCOMPARE(win.Selected(), QStringList{});
        QCOMPARE(win.Current(), QString("Boris"));
        for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason, Qt::TabFocusReason}) {
            win.Reenter(reason);
            QCOMPARE(win.Selected(), QStringList{});
        }
    }
};

QTEST_MAIN(ListEnteringTest)
#include "test_list_entering.moc"
