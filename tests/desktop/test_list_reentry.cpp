// On a real X desktop: a command chosen from a list's pop-up menu that leaves
// the records deselected ("Сменить иконку...", "Переместить в..." on the
// contacts root) keeps them so when its pop-up or window closes and the
// focus comes back to the list; a list entered without a current row shows
// its first record selected.
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <functional>

#include "app/group_tree.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "core/datafile.h"
#include "core/records.h"
#include "core/settings_pool.h"
#include "dialogs/group_picker.h"
#include "dialogs/select_image.h"
#include "support/active_window.h"
#include "support/desktop_input.h"
#include "support/record_data.h"
#include "support/temp_dir.h"

using namespace kv;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<TMainZtForm> Started(const fs::path& folder) {
    kvtest::SaveContactsInGroups(folder, {{"Anna", "Work"}, {"Boris", "Work"}, {"Vera", "Home"}});
    return kvtest::StartedAndActive(folder, {}, QSize(1000, 640));
}

QPoint Center(const QWidget* widget, const QRect& rect) { return widget->mapToGlobal(rect.center()); }

// The names of the selected contacts.
QStringList Selected(TMainZtForm& w) {
    QStringList out;
    for (TAbstractRecord* r : w.Lists().SelectedRecords(lpContacts))
        out << QString::fromStdString(static_cast<TAddressRecord*>(r)->fio);
    return out;
}

// What the window had queued when this is called has run.
void Settle() {
    bool done = false;
    QMetaObject::invokeMethod(qApp, [&done] { done = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(done);
}

// `act` once a window of the kind shows (the command's window runs its own
// event loop, so the answer has to come from a timer inside it).
template <class Window>
void WhenShown(std::function<void(Window*)> act) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<Window*>(top); window && window->isVisible()) {
                poll->stop();
                poll->deleteLater();
                act(window);
                return;
            }
    });
    poll->start();
}

// A right click on the contact's row through the X server, then a click on
// the menu's item for `cmd`.
bool ChooseFromPopup(TMainZtForm& w, const QString& name, Cmd cmd) {
    RecordListView* view = w.Lists().ContactsView();
    int row = 0;
    while (row < view->model()->rowCount() &&
           QString::fromStdString(static_cast<TAddressRecord*>(view->ListModel()->Record(row))->fio) != name)
        ++row;
    const QPoint at = Center(view->viewport(), view->visualRect(view->model()->index(row, 0)));
    if (!kvtest::XDoTool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "3"}))
        return false;
    auto* menu = view->findChild<QMenu*>("RecordsPopupMenu");
    if (!kvtest::WaitShown(menu)) return false;
    QAction* item = w.Command(cmd);
    if (!item->isEnabled()) return false;
    return kvtest::ClickAt(Center(menu, menu->actionGeometry(item)));
}

}  // namespace

class ListReentryTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { IniPool().Clear(); }

    void changedPictureLeavesTheContactDeselected() {
        kvtest::TempDir dir;
        auto w = Started(dir.path());
        QVERIFY(w);
        w->Tree().SelectNode(w->Tree().ContactsRoot());
        RecordListView* contacts = w->Lists().ContactsView();
        QTRY_COMPARE(contacts->model()->rowCount(), 3);
        auto* boris = static_cast<TAddressRecord*>(w->Data().Contents()->contacts[1]);

        // The fifth picture of the pop-up grid, clicked.
        WhenShown<TSelectImageForm>([](TSelectImageForm* form) {
            QListWidget* icons = form->IconsListView;
            kvtest::ClickAt(Center(icons->viewport(), icons->visualItemRect(icons->item(5))));
        });
        QVERIFY(ChooseFromPopup(*w, "Boris", Cmd::ChangePictureAction));
        QTRY_COMPARE(boris->icon, 5);
        QTRY_VERIFY(contacts->hasFocus());
        Settle();
        kvtest::SaveShot("list-after-picture");
        QCOMPARE(Selected(*w), QStringList{});
        QCOMPARE(w->Lists().FocusedRecord(lpContacts), boris);
        w->FormDestroy();
    }

    void movedFromTheRootLeavesTheContactDeselected() {
        kvtest::TempDir dir;
        auto w = Started(dir.path());
        QVERIFY(w);
        w->Tree().SelectNode(w->Tree().ContactsRoot());
        RecordListView* contacts = w->Lists().ContactsView();
        QTRY_COMPARE(contacts->model()->rowCount(), 3);
        auto* boris = static_cast<TAddressRecord*>(w->Data().Contents()->contacts[1]);

        // "Home" clicked in the picker, then its OK.
        WhenShown<TSelectTreeNodeDialog>([](TSelectTreeNodeDialog* picker) {
            QTreeView* tree = picker->TreeView;
            const QModelIndex home = picker->FindPath("Home");
            tree->scrollTo(home);
            kvtest::ClickAt(Center(tree->viewport(), tree->visualRect(home)));
            QTRY_VERIFY(picker->OKBtn->isEnabled() && tree->currentIndex() == home);
            kvtest::ClickAt(Center(picker->OKBtn, picker->OKBtn->rect()));
        });
        QVERIFY(ChooseFromPopup(*w, "Boris", Cmd::MoveRecordAction));
        QTRY_COMPARE(boris->group, std::string("Home"));
        // The desktop gives the window back as the picker goes.
        QTRY_VERIFY(contacts->hasFocus());
        Settle();
        kvtest::SaveShot("list-after-move");
        QCOMPARE(contacts->model()->rowCount(), 3);
        QCOMPARE(Selected(*w), QStringList{});
        QCOMPARE(w->Lists().FocusedRecord(lpContacts), boris);
        w->FormDestroy();
    }

    // Tab from the tree into a list filled anew.
    void enteringAFreshListSelectsItsFirstRecord() {
        kvtest::TempDir dir;
        auto w = Started(dir.path());
        QVERIFY(w);
        w->Tree().SelectNode(w->Tree().FindGroupNode(TGroupKind::Contacts, "Work"));
        RecordListView* contacts = w->Lists().ContactsView();
        QTRY_COMPARE(contacts->model()->rowCount(), 2);
        w->Tree().setFocus();
        QTRY_VERIFY(w->Tree().hasFocus());
        QVERIFY(!contacts->currentIndex().isValid());
        QVERIFY(kvtest::XDoTool({"key", "--clearmodifiers", "Tab"}));
        QTRY_VERIFY(contacts->hasFocus());
        QTRY_COMPARE(Selected(*w), QStringList{"Anna"});
        w->FormDestroy();
    }
};

QTEST_MAIN(ListReentryTest)
#include "test_list_reentry.moc"
