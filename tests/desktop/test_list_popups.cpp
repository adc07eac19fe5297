// On a real X desktop: a right click on a contact or a memo opens the list's
// pop-up menu with the record commands of that page, enabled for the record
// under the pointer; "Отправить по e-mail..." shows only while it can act.
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QtTest>
#include <fstream>

#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "core/datafile.h"
#include "core/records.h"
#include "core/settings_pool.h"
#include "support/active_window.h"
#include "support/desktop_input.h"
#include "support/temp_dir.h"

using namespace kv;
namespace fs = std::filesystem;

namespace {

// Anna has a phone, an email, a web link and defaults for all three, while Boris has none of them.
// Dial, Mail and GoToWeb should therefore be enabled for one row and disabled for the other. The
// ini file is written before the window starts, and binary mode keeps its "\r\n" line ends byte
// for byte.
std::unique_ptr<TMainZtForm> Started(const fs::path& folder, const std::string& ini) {
    DataFileContents c;
    auto anna = std::make_unique<TAddressRecord>();
    anna->fio = "Anna";
    anna->AddPhone("+7 495 123-45-67", "work");
    anna->AddEmail("anna@example.org", "");
    anna->AddWeb("https://example.org/anna", "");
    anna->default_dial = "+7 495 123-45-67";
    anna->default_mail = "anna@example.org";
    anna->default_web = "https://example.org/anna";
    c.contacts.Add(std::move(anna));
    auto boris = std::make_unique<TAddressRecord>();
    boris->fio = "Boris";
    c.contacts.Add(std::move(boris));
    auto memo = std::make_unique<TMemosRecord>();
    memo->name = "Shopping";
    memo->text = "bread";
    c.memos.Add(std::move(memo));
    bool backup = false;
    SaveDataFile(folder, kDefaultDataFileKey, c, backup);
    std::ofstream(folder / "kvarnel.ini", std::ios::binary) << ini;
    return kvtest::StartedAndActive(folder, {}, QSize(1000, 640));
}

// The visible commands of a menu, each with "+" when enabled, "-" when not.
QStringList Items(const QMenu* menu) {
    // Hidden actions and separators are left out and the order is kept, so comparing the lists
    // also checks the order of the menu items.
    QStringList out;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator()) out << a->objectName() + (a->isEnabled() ? "+" : "-");
    return out;
}

// A right click on a row of the list, through the X server.
QMenu* RightClick(RecordListView* view, int row, const char* menuName) {
    const QModelIndex index = view->model()->index(row, 0);
    // The row is scrolled into view first; otherwise its visual rectangle could lie outside the
    // viewport.
    view->scrollTo(index);
    const QPoint at = view->viewport()->mapToGlobal(view->visualRect(index).center());
    // --sync makes xdotool wait until the pointer has arrived before it presses button 3, so the
    // click lands on this row.
    if (!kvtest::XDoTool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "3"}))
        return nullptr;
    // The menu is looked up among the view's descendants by object name. nullptr is returned when
    // xdotool fails or when the menu does not show.
    auto* menu = view->findChild<QMenu*>(menuName);
    return kvtest::WaitShown(menu) ? menu : nullptr;
}

}  // namespace

// Each test starts its own window from its own temporary folder and settings. cleanup runs after
// every test, and clearing IniPool there keeps one test's settings from reaching the next.
class ListPopupsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { IniPool().Clear(); }

    void contactsMenuFollowsTheRecordUnderThePointer() {
        kvtest::TempDir dir;
        // The memo test expects the MailSelectedItemAction item only when UseMAPI is 1.
        auto w = Started(dir.path(), "[MailSettings]\r\nUseMAPI=1\r\n");
        QVERIFY(w);
        w->Tree().SelectNode(w->Tree().ContactsRoot());
        RecordListView* contacts = w->Lists().ContactsView();
        // The list fills after the node is selected, so the row count is polled until both
        // contacts are there.
        QTRY_COMPARE(contacts->model()->rowCount(), 2);
        // The focus is in the tree: the click makes the list the active control.
        w->Tree().setFocus();

        // Before the click the focus is in the tree, so checking hasFocus afterwards shows that
        // the right click moved focus to the list.
        QMenu* menu = RightClick(contacts, 0, "RecordsPopupMenu");
        QVERIFY(menu);
        QVERIFY(contacts->hasFocus());
        kvtest::SaveShot("contacts-popup-anna");
        // The expected list must match both the order of the menu's visible actions and their
        // enabled state.
        QCOMPARE(Items(menu), (QStringList{"AddNewRecAction+", "EditRecAction+", "DeleteRecAction+",
                                           "DuplicateRecordAction+", "CopyToClipboardAction+", "MoveRecordAction+",
                                           "GotoGurrentRecGroupAction+", "DialAction+", "MailAction+",
                                           "GoToWebAction+", "CreateReminderForCMAction+", "ChangePictureAction+",
                                           "PrintAction+", "MailSelectedItemAction+"}));
        // The menu is the window's: its items carry the window's captions.
        QCOMPARE(w->Command(Cmd::MailSelectedItemAction)->text(), QString::fromUtf8("Отправить по e-mail..."));
        // The menu is closed before the next right click, so the lookup by name finds it newly
        // shown.
        kvtest::CloseMenu(menu);

        // Boris has no number, address or link.
        menu = RightClick(contacts, 1, "RecordsPopupMenu");
        QVERIFY(menu);
        // The record in focus has followed the right click to row 1, so the menu's enabled states
        // belong to that record.
        QCOMPARE(static_cast<TAddressRecord*>(w->Lists().FocusedRecord(lpContacts))->fio, std::string("Boris"));
        const QStringList items = Items(menu);
        // The item name passed as the message shows which command was missing or enabled.
        for (const char* off : {"DialAction-", "MailAction-", "GoToWebAction-"}) QVERIFY2(items.contains(off), off);
        QVERIFY(items.contains("EditRecAction+"));
        kvtest::CloseMenu(menu);
        w->FormDestroy();
    }

    void memosMenuHasTheMemoCommandsAndMailOnlyWhileItCanAct() {
        // A fresh folder and window are used for each setting, so each pass starts from its own
        // ini file.
        for (const bool mapi : {true, false}) {
            kvtest::TempDir dir;
            auto w = Started(dir.path(), mapi ? "[MailSettings]\r\nUseMAPI=1\r\n" : "[MailSettings]\r\nUseMAPI=0\r\n");
            QVERIFY(w);
            w->Tree().SelectNode(w->Tree().MemosRoot());
            RecordListView* memos = w->Lists().MemosView();
            QTRY_COMPARE(memos->model()->rowCount(), 1);
            QMenu* menu = RightClick(memos, 0, "MemosPopupMenu");
            QVERIFY(menu);
            // Only one screenshot is kept, from the pass where the mail item is present.
            if (mapi) kvtest::SaveShot("memos-popup");
            QStringList expected{"AddNewRecAction+",  "EditRecAction+",    "DeleteRecAction+",
                                 "DuplicateRecordAction+", "CopyToClipboardAction+", "MoveRecordAction+",
                                 "GotoGurrentRecGroupAction+", "CreateReminderForCMAction+", "PrintAction+"};
            // With UseMAPI=0 the mail item is hidden, and Items leaves it out, so the expected
            // list ends without it.
            if (mapi) expected << "MailSelectedItemAction+";
            QCOMPARE(Items(menu), expected);
            kvtest::CloseMenu(menu);
            w->FormDestroy();
        }
    }
};

QTEST_MAIN(ListPopupsTest)
#include "test_list_popups.moc"
