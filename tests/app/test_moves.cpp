// The main window's moves: going to records, the navigation history, going
// to a record's group, moving records and groups through the group picker and
// by drops onto the tree, and the go-to-association message.
#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "core/contact_fields.h"
#include "core/datafile.h"
#include "core/record_id.h"
#include "core/reminder.h"
#include "core/settings_pool.h"
#include "dialogs/about_box.h"
#include "dialogs/group_picker.h"
#include "dialogs/task_editor.h"
#include "main_fixture.h"
#include "support/temp_dir.h"
#include "ui/ask.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// One test record: a name and its group path, with a backslash between a parent group and its
// sub-group.
struct Rec {
    const char* name;
    const char* group;
};

// Contacts of several groups (Work2 only looks like Work), two memos, a task,
// and an empty contact group kept in the stored group list.
const Rec kContacts[] = {{"Anna", "Work"},         {"Boris", "Work"},  {"Vera", "Work\\Sales"},
                         {"Gleb", "Work2"},        {"Dina", "Home"},   {"Egor", "Home\\Work"}};
// Memo groups belong to the memos root, so tests find Ideas and Shop with TGroupKind::Memos and
// never among the contact groups.
const Rec kMemos[] = {{"Plan", "Ideas"}, {"List", "Shop"}};

// Writes a data file built from the constants above into its own temporary folder, starts a main
// window on it and shows it. It also gives the tests shared lookups, selections and actions. When
// the window fails to start or to be exposed, w is left null, which is why each test begins with
// QVERIFY(win.w).
class Window {
public:
    // With homeHasWork false, Egor is left out, so Home has no Work sub-group and five contacts
    // are saved. With true, all six are saved and Home\Work exists before any move.
    explicit Window(bool homeHasWork = false) {
        DataFileContents c;
        for (const Rec& r : kContacts) {
            if (!homeHasWork && std::string(r.group) == "Home\\Work") continue;
            auto contact = std::make_unique<TAddressRecord>();
            contact->fio = r.name;
            contact->group = r.group;
            c.contacts.Add(std::move(contact));
        }
        for (const Rec& r : kMemos) {
            auto memo = std::make_unique<TMemosRecord>();
            memo->name = r.name;
            memo->group = r.group;
            c.memos.Add(std::move(memo));
        }
        auto task = std::make_unique<TReminderRecord>();
        task->group = "Daily";
        c.tasks.Add(std::move(task));
        // The stored group list names Empty, which no record uses, so that group exists only
        // through these settings.
        c.settings = {std::string(dfkey::GroupsStg) + "=" + MakeGroupsText({"Empty"}, {}, {})};
        bool backup = false;
        // The backup flag is passed to the save and is not read afterwards.
        SaveDataFile(dir.path(), kDefaultDataFileKey, c, backup);
        w = std::make_unique<TMainZtForm>(dir.path(), CreateMainData());
        // If FormCreate fails, the window is dropped at once and never shown.
        if (!w->FormCreate()) {
            w.reset();
            return;
        }
        // Drops land where the tree draws its nodes.
        w->show();
        // Drop positions come from the tree's visual rectangles, which are only meaningful once
        // the window is laid out and on screen. A window that is never exposed is dropped as well.
        if (!QTest::qWaitForWindowExposed(w.get())) w.reset();
    }

    GroupTree& Tree() { return w->Tree(); }
    RecordLists& Lists() { return w->Lists(); }
    DataFileContents& Data() { return *w->Data().Contents(); }

    // Linear search on the full name: the first match wins, and an unknown name gives null.
    // Callers dereference the result, so tests ask only for names present in the data.
    TAbstractRecord* Contact(const std::string& name) {
        for (size_t i = 0; i < Data().contacts.Count(); ++i)
            if (Data().contacts[i]->fio == name) return Data().contacts[i];
        return nullptr;
    }
    TAbstractRecord* Memo(const std::string& name) {
        for (size_t i = 0; i < Data().memos.Count(); ++i)
            if (Data().memos[i]->name == name) return Data().memos[i];
        return nullptr;
    }
    // Casts to a contact without checking, so the name must be one of the contacts.
    std::string GroupOf(const std::string& name) { return static_cast<TAddressRecord*>(Contact(name))->group; }

    // QVERIFY2 reports the missing path as the failure message. When the node exists, selecting it
    // fills the list page of that group.
    void Show(TGroupKind kind, const std::string& path) {
        const QModelIndex node = Tree().FindGroupNode(kind, path);
        QVERIFY2(node.isValid(), path.c_str());
        Tree().SelectNode(node);
    }
    // The names a list shows, in its order.
    QStringList Listed(int page) {
        // Reads the model's record list directly, so the order is the model's row order, with no
        // view sorting in between.
        QStringList out;
        for (TAbstractRecord* r : Lists().View(page)->ListModel()->Records()) out << NameOf(r);
        return out;
    }
    // Names of the records RecordLists reports as selected on that page.
    QStringList Selected(int page) {
        QStringList out;
        for (TAbstractRecord* r : Lists().SelectedRecords(page)) out << NameOf(r);
        return out;
    }
    // Clears the page, then selects the whole row of every record whose name is listed, going in
    // row order. Emitting groupsChanged afterwards brings the commands' enabled states up to date
    // with the new selection before a test reads them.
    void Select(int page, const QStringList& names) {
        Lists().ClearListSelection(page);
        RecordListView* view = Lists().View(page);
        for (int row = 0; row < view->ListModel()->rowCount(); ++row)
            if (names.contains(NameOf(view->ListModel()->Record(row))))
                view->selectionModel()->select(view->ListModel()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        UpdateCommands();
    }
    // The window enables its commands anew whenever the groups change.
    void UpdateCommands() { emit Tree().groupsChanged(); }
    // Brings the commands up to date first, so the enabled check reflects the current node and
    // selection. If the command is disabled, the test fails with the command's name rather than
    // triggering nothing.
    void Run(Cmd cmd) {
        UpdateCommands();
        QAction* a = w->Command(cmd);
        QVERIFY2(a->isEnabled(), CommandInfo(cmd).name);
        a->trigger();
    }

    // A drag of this run from `source` ("tree", "list:1"...) over and onto a
    // node: whether the tree took it.
    bool Drop(const QString& source, const QModelIndex& node, QMimeData* data = nullptr) {
        // The mime data is owned here whichever way it arrives. Without given data,
        // NewViewDragData builds this run's payload for the named source.
        std::unique_ptr<QMimeData> mime(data ? data : NewViewDragData(source));
        // The node is scrolled into view first so that the centre of its rectangle lies inside the
        // viewport the events are sent to.
        Tree().scrollTo(node);
        const QPointF at = Tree().visualRect(node).center();
        // Enter, move and drop are sent in the order a real drag sends them. The tree can refuse
        // at enter or at move. A refusal at either returns false without sending the drop, so no
        // data changes on a refused drag.
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Tree().viewport(), &enter);
        if (!enter.isAccepted()) return false;
        QDragMoveEvent move(at.toPoint(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Tree().viewport(), &move);
        if (!move.isAccepted()) return false;
        // Unlike the enter and move events, QDropEvent takes the floating-point position.
        QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Tree().viewport(), &drop);
        return drop.isAccepted();
    }

    // Declared before w, so members are destroyed in reverse order: the window goes first, then
    // the folder it uses.
    TempDir dir;
    std::unique_ptr<TMainZtForm> w;

    // Any record that is neither a contact nor a memo is named "task". The data built here holds
    // only these three kinds.
    static QString NameOf(TAbstractRecord* r) {
        if (auto* c = dynamic_cast<TAddressRecord*>(r)) return QString::fromStdString(c->fio);
        if (auto* m = dynamic_cast<TMemosRecord*>(r)) return QString::fromStdString(m->name);
        return "task";
    }
};

// Answers the group picker with the node of `path` (nullopt: Cancel), after
// checking what it greys.
void AnswerPicker(std::optional<std::string> path, QStringList* forbiddenSeen = nullptr) {
    // A zero timer queues the answer, so it runs inside the picker's modal event loop once the
    // command opens it. AnswerPicker must therefore be called before the command is triggered.
    QTimer::singleShot(0, [path, forbiddenSeen] {
        auto* d = qobject_cast<TSelectTreeNodeDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        if (forbiddenSeen) {
            QAbstractItemModel* m = d->TreeView->model();
            // Depth-first walk from the invisible root, parents before children. The greyed paths
            // therefore come out in tree order, which the tests compare exactly.
            std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
                for (int r = 0; r < m->rowCount(parent); ++r) {
                    const QModelIndex n = m->index(r, 0, parent);
                    if (d->IsForbidden(n)) *forbiddenSeen << QString::fromStdString(d->PathOf(n));
                    walk(n);
                }
            };
            walk({});
        }
        if (!path) {
            d->CancelBtn->click();
            return;
        }
        // Picks the target by path. If OK is disabled for that node, the test fails before
        // anything is clicked.
        d->TreeView->setCurrentIndex(d->FindPath(*path));
        QVERIFY(d->OKBtn->isEnabled());
        d->OKBtn->click();
    });
}

// Display texts of a node's direct children in model order. Tests use it to check ordering and
// that no node is duplicated.
QStringList ChildTexts(GroupTree& tree, const QModelIndex& node) {
    QStringList out;
    for (int r = 0; r < tree.model()->rowCount(node); ++r)
        out << QString::fromStdString(tree.NodeText(tree.model()->index(r, 0, node)));
    return out;
}

}  // namespace

class MovesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { IniPool().Clear(); }

    void goToRecordShowsTheRootListOfItsKind();
    void historyStepsBackAndForwardOverOpenedRecords();
    void goToCurrentRecordGroupShowsOnlyOverMixedLists();
    void associationMessageGoesToTheRecordOrSaysItIsGone();
    void movingAGroupByThePickerRewritesItsBranchAndIsSaved();
    void renamedGroupShowsInTheListAtOnce();
    void movingAGroupBesideASameNamedGroupChangesNothing();
    void movingAnEmptyGroupKeepsIt();
    void movingRecordsByThePicker();
    void movedRecordsLeaveTheUserAtTheirPlace();
    void droppedContactsMoveToTheGroup();
    void droppedGroupsFollowTheDropRules();
    void dropsFromElsewhereAreRefused();
    void oneContactDroppedOnTasksStartsAnAssociatedTask();
    void aboutCommandShowsTheAboutBox();
};

// Home is shown first, so each go-to must leave a group list for the root list of the record's
// kind. For each kind it selects that root node, switches the list page and selects only the
// record.
void MovesTest::goToRecordShowsTheRootListOfItsKind() {
    Window win;
    QVERIFY(win.w);
    win.Show(TGroupKind::Contacts, "Home");
    QVERIFY(win.w->GoToRecord(*win.Memo("List")));
    QCOMPARE(win.Tree().SelectedImage(), int(tiMemosRoot));
    QCOMPARE(win.Lists().CurrentPage(), int(lpMemos));
    QCOMPARE(win.Selected(lpMemos), QStringList{"List"});
    QVERIFY(win.w->GoToRecord(*win.Contact("Vera")));
    QCOMPARE(win.Tree().SelectedImage(), int(tiContactsRoot));
    QCOMPARE(win.Selected(lpContacts), QStringList{"Vera"});
    QVERIFY(win.w->GoToRecord(*win.Data().tasks[0]));
    QCOMPARE(win.Tree().SelectedImage(), int(tiTasksRoot));
    QCOMPARE(win.Lists().SelectedRecords(lpTasks).size(), size_t(1));
    // A record the quick filter hides cannot be shown.
    win.Lists().QuickFilterText = [] { return std::string("Anna"); };
    // The quick filter text Anna hides Boris, so the go-to fails and the contact list is left with
    // no selection. Anna, who matches, can still be reached.
    QVERIFY(!win.w->GoToRecord(*win.Contact("Boris")));
    QVERIFY(win.Selected(lpContacts).isEmpty());
    QVERIFY(win.w->GoToRecord(*win.Contact("Anna")));
}

// History holds Anna, Boris, Plan, Vera in that order, and the window stands at Vera. The first
// step back lands on Plan, a memo, so the memos page is shown.
void MovesTest::historyStepsBackAndForwardOverOpenedRecords() {
    Window win;
    QVERIFY(win.w);
    for (const char* name : {"Anna", "Boris"}) win.w->Navigation().AddToNavigationHistory(*win.Contact(name));
    win.w->Navigation().AddToNavigationHistory(*win.Memo("Plan"));
    win.w->Navigation().AddToNavigationHistory(*win.Contact("Vera"));
    win.Run(Cmd::NavigationHistoryGotoPriorAction);
    QCOMPARE(win.Selected(lpMemos), QStringList{"Plan"});
    // Boris is deleted (as the delete command does): it is stepped over.
    TAddressList& contacts = win.Data().contacts;
    // Boris is taken out of the list model and then out of the data. The history entry for Boris
    // now names a record that no longer exists.
    win.Lists().ContactModel()->RemoveRecord(win.Contact("Boris"));
    contacts.Delete(static_cast<size_t>(contacts.IndexOf(win.Contact("Boris"))));
    // Back from Plan skips the deleted Boris and lands on Anna, the oldest entry, in the contacts
    // root list.
    win.Run(Cmd::NavigationHistoryGotoPriorAction);
    QCOMPARE(win.Tree().SelectedImage(), int(tiContactsRoot));
    QCOMPARE(win.Selected(lpContacts), QStringList{"Anna"});
    // At the oldest entry back does nothing.
    win.Run(Cmd::NavigationHistoryGotoPriorAction);
    QCOMPARE(win.Selected(lpContacts), QStringList{"Anna"});
    // Forward retraces Plan and then Vera. The skipped Boris does not come back into the path.
    win.Run(Cmd::NavigationHistoryGotoNextAction);
    QCOMPARE(win.Selected(lpMemos), QStringList{"Plan"});
    win.Run(Cmd::NavigationHistoryGotoNextAction);
    QCOMPARE(win.Selected(lpContacts), QStringList{"Vera"});
    // The keys users know.
    QCOMPARE(win.w->Command(Cmd::NavigationHistoryGotoPriorAction)->shortcut(), QKeySequence("Ctrl+Alt+Left"));
    QCOMPARE(win.w->Command(Cmd::NavigationHistoryGotoNextAction)->shortcut(), QKeySequence("Ctrl+Alt+Right"));
}

// Over a group's own list the go-to-group command is hidden. Over a root list, which holds records
// of every group, it is shown, and it is enabled only with exactly one record selected.
void MovesTest::goToCurrentRecordGroupShowsOnlyOverMixedLists() {
    Window win;
    QVERIFY(win.w);
    QAction* go = win.w->Command(Cmd::GotoGurrentRecGroupAction);
    win.Show(TGroupKind::Contacts, "Work");
    win.UpdateCommands();
    QVERIFY(!go->isVisible());

    win.Tree().SelectNode(win.Tree().ContactsRoot());
    win.Select(lpContacts, {"Vera", "Anna"});
    QVERIFY(go->isVisible());
    QVERIFY(!go->isEnabled());  // two selected
    // Going to Vera leaves her as the only selected record in the root list, which enables the
    // command.
    QVERIFY(win.w->GoToRecord(*win.Contact("Vera")));
    // Vera's group is Work\Sales, so the nested node is selected and the list keeps Vera selected.
    win.Run(Cmd::GotoGurrentRecGroupAction);
    QCOMPARE(win.Tree().NodePath(win.Tree().SelectedNode()), std::string("Work\\Sales"));
    QCOMPARE(win.Tree().SelectedImage(), int(tiContactGroup));
    QCOMPARE(win.Selected(lpContacts), QStringList{"Vera"});

    // Memos alike, from the memos root.
    QVERIFY(win.w->GoToRecord(*win.Memo("List")));
    win.Run(Cmd::GotoGurrentRecGroupAction);
    QCOMPARE(win.Tree().SelectedImage(), int(tiMemoGroup));
    QCOMPARE(win.Tree().NodePath(win.Tree().SelectedNode()), std::string("Shop"));
    QCOMPARE(win.Selected(lpMemos), QStringList{"List"});
}

void MovesTest::associationMessageGoesToTheRecordOrSaysItIsGone() {
    Window win;
    QVERIFY(win.w);
    ScriptedPrompts prompts(*win.w);
    win.Show(TGroupKind::Tasks, "Daily");
    // The message carries the record key built from Plan's id, so the window goes to that memo
    // while Daily was shown.
    win.w->SendMessage(MainMsg::GotoAssociation, 0, QString::fromStdString(RecordKeyOfID(win.Memo("Plan")->GetId())));
    QCOMPARE(win.Selected(lpMemos), QStringList{"Plan"});
    QVERIFY(prompts.asked().empty());
    // A key that matches no record brings exactly one error prompt with the text checked below.
    // The current selection stays on Plan.
    win.w->SendMessage(MainMsg::GotoAssociation, 0, "00000001-00000002");
    QCOMPARE(prompts.asked().size(), size_t(1));
    QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
    QCOMPARE(prompts.asked()[0].text,
             QString::fromUtf8("Ассоциированная с напоминанием запись не найдена (возможно она была удалена)."));
    QCOMPARE(win.Selected(lpMemos), QStringList{"Plan"});  // the selection stays
}

// Moves Work under Home through the picker. The picker greys the root, Work itself and Work\Sales,
// in that tree order.
void MovesTest::movingAGroupByThePickerRewritesItsBranchAndIsSaved() {
    Window win;
    QVERIFY(win.w);
    win.Show(TGroupKind::Contacts, "Work");
    QStringList forbidden;
    AnswerPicker("Home", &forbidden);
    win.Run(Cmd::MoveGroupAction);
    QCOMPARE(forbidden, (QStringList{"", "Work", "Work\\Sales"}));

    QCOMPARE(win.GroupOf("Anna"), std::string("Home\\Work"));
    QCOMPARE(win.GroupOf("Vera"), std::string("Home\\Work\\Sales"));
    QCOMPARE(win.GroupOf("Gleb"), std::string("Work2"));
    QCOMPARE(win.GroupOf("Dina"), std::string("Home"));
    // The tree shows the branch in its new place, selected.
    QVERIFY(!win.Tree().FindGroupNode(TGroupKind::Contacts, "Work").isValid());
    QVERIFY(win.Tree().FindGroupNode(TGroupKind::Contacts, "Home\\Work\\Sales").isValid());
    QCOMPARE(win.Tree().NodePath(win.Tree().SelectedNode()), std::string("Home\\Work"));
    QCOMPARE(win.Listed(lpContacts), (QStringList{"Anna", "Boris"}));
    QVERIFY(win.w->DataModified());

    // Saving and reading the file back shows the rewritten paths reach the data file, not only the
    // window's memory.
    win.w->SaveDataFile();
    DataFileContents back;
    ReadDataFile(win.dir.path(), back);
    std::map<std::string, std::string> groups;
    for (size_t i = 0; i < back.contacts.Count(); ++i) groups[back.contacts[i]->fio] = back.contacts[i]->group;
    QCOMPARE(groups["Boris"], std::string("Home\\Work"));
    QCOMPARE(groups["Vera"], std::string("Home\\Work\\Sales"));
    QCOMPARE(groups["Gleb"], std::string("Work2"));

    // Cancel changes nothing.
    win.Show(TGroupKind::Contacts, "Work2");
    AnswerPicker(std::nullopt);
    win.Run(Cmd::MoveGroupAction);
    QCOMPARE(win.GroupOf("Gleb"), std::string("Work2"));
}

// The renamed node stays selected, so its list is not filled again: its
// group column must follow anyway.
void MovesTest::renamedGroupShowsInTheListAtOnce() {
    // The column set is name then group, so column 1 of the contact model is the group column read
    // below.
    TContactFieldsSet columns;
    columns.Add(TContactField(TContactField::kName));
    columns.Add(TContactField(TContactField::kGroup));
    Window win;
    QVERIFY(win.w);
    win.Lists().SetFieldSet(&columns);
    win.Show(TGroupKind::Contacts, "Work");
    RecordListModel* model = win.Lists().ContactModel();
    QCOMPARE(model->rowCount(), 2);
    // Records every dataChanged the model sends during the rename.
    QSignalSpy told(model, &QAbstractItemModel::dataChanged);
    QVERIFY(win.Tree().RenameNode(win.Tree().SelectedNode(), "Job"));
    QCOMPARE(win.Tree().NodePath(win.Tree().SelectedNode()), std::string("Job"));
    for (int row = 0; row < model->rowCount(); ++row)
        QCOMPARE(model->data(model->index(row, 1), Qt::DisplayRole).toString(), QString("Job"));
    // Every row's group cell is among what the view was told changed.
    QVERIFY(!told.isEmpty());
    for (int row = 0; row < model->rowCount(); ++row) {
        bool covered = false;
        for (const QList<QVariant>& args : told) {
            const auto from = args[0].value<QModelIndex>(), to = args[1].value<QModelIndex>();
            // A row counts as covered when some signal's range spans its row and includes column
            // 1.
            covered = covered || (from.row() <= row && row <= to.row() && from.column() <= 1 && 1 <= to.column());
        }
        QVERIFY2(covered, qPrintable(QString::number(row)));
    }
}

// Home already has a Work child (Egor), so moving Work there would meet a group of the same name.
// Nothing happens: Anna keeps Work, Home keeps a single Work child, top-level Work remains and the
// data is not marked modified.
void MovesTest::movingAGroupBesideASameNamedGroupChangesNothing() {
    Window win(true);  // Home\Work exists already
    QVERIFY(win.w);
    win.Show(TGroupKind::Contacts, "Work");
    AnswerPicker("Home");
    win.Run(Cmd::MoveGroupAction);
    QCOMPARE(win.GroupOf("Anna"), std::string("Work"));
    QCOMPARE(win.GroupOf("Egor"), std::string("Home\\Work"));
    QCOMPARE(ChildTexts(win.Tree(), win.Tree().FindGroupNode(TGroupKind::Contacts, "Home")), QStringList{"Work"});
    QVERIFY(win.Tree().FindGroupNode(TGroupKind::Contacts, "Work").isValid());
    QVERIFY(!win.w->DataModified());
}

// Empty has no records, so only the stored group list keeps it. The move must rewrite that list,
// which BuildGroupTree shows by rebuilding the tree from it.
void MovesTest::movingAnEmptyGroupKeepsIt() {
    Window win;
    QVERIFY(win.w);
    win.Show(TGroupKind::Contacts, "Empty");
    AnswerPicker("Work2");
    win.Run(Cmd::MoveGroupAction);
    QVERIFY(win.Tree().FindGroupNode(TGroupKind::Contacts, "Work2\\Empty").isValid());
    QVERIFY(!win.Tree().FindGroupNode(TGroupKind::Contacts, "Empty").isValid());
    // It survives a rebuild from the stored list.
    win.Tree().BuildGroupTree();
    QVERIFY(win.Tree().FindGroupNode(TGroupKind::Contacts, "Work2\\Empty").isValid());
}

// From the memos root, Plan is moved to Shop. In the picker only the memos root is greyed, since
// memo groups hold no branch of the selection.
void MovesTest::movingRecordsByThePicker() {
    Window win;
    QVERIFY(win.w);
    win.Tree().SelectNode(win.Tree().MemosRoot());
    win.Select(lpMemos, {"Plan"});
    QStringList forbidden;
    AnswerPicker("Shop", &forbidden);
    const std::string idBefore = win.Memo("Plan")->GetId();
    win.Run(Cmd::MoveRecordAction);
    QCOMPARE(forbidden, QStringList{""});  // only the memos root
    QCOMPARE(static_cast<TMemosRecord*>(win.Memo("Plan"))->group, std::string("Shop"));
    // The record's id after the move differs from the one before.
    QVERIFY(win.Memo("Plan")->GetId() != idBefore);
    // The root's list keeps the memo, no longer selected.
    QCOMPARE(win.Listed(lpMemos).size(), 2);
    QVERIFY(win.Selected(lpMemos).isEmpty());
}

void MovesTest::movedRecordsLeaveTheUserAtTheirPlace() {
    Window win;
    QVERIFY(win.w);
    // Three more Work contacts are added to the data after start-up. Showing Work afterwards lists
    // them after Anna and Boris, as the comparison below expects.
    for (const char* name : {"Xenia", "Yan", "Zoya"}) {
        auto contact = std::make_unique<TAddressRecord>();
        contact->fio = name;
        contact->group = "Work";
        win.Data().contacts.Add(std::move(contact));
    }
    RecordLists& lists = win.Lists();
    RecordListView* view = lists.ContactsView();
    // Selects the names, the last of them current, as clicks with Ctrl do.
    const auto pick = [&](const QStringList& names) {
        lists.ClearListSelection(lpContacts);
        for (const QString& name : names) {
            const int row = view->ListModel()->RowOf(win.Contact(name.toStdString()));
            QVERIFY(row >= 0);
            view->selectionModel()->setCurrentIndex(view->ListModel()->index(row, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    };
    // Coming back from the picker the list takes the focus again; the
    // user's place stays as the move left it, nothing selected.
    const auto enterList = [&] {
        win.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
        win.Tree().setFocus();
        view->setFocus(Qt::ActiveWindowFocusReason);
        QTRY_VERIFY(view->hasFocus());
        QCoreApplication::processEvents();
    };

    win.Show(TGroupKind::Contacts, "Work");
    QCOMPARE(win.Listed(lpContacts), (QStringList{"Anna", "Boris", "Xenia", "Yan", "Zoya"}));
    pick({"Xenia", "Yan"});
    AnswerPicker("Home");
    // Xenia and Yan leave Work while Yan is current. The nearest kept row above Yan is Boris, who
    // becomes current with nothing selected, and stays so after the list takes the focus again.
    win.Run(Cmd::MoveRecordAction);
    QCOMPARE(win.Listed(lpContacts), (QStringList{"Anna", "Boris", "Zoya"}));
    // As after deleting them: the nearest row kept above the current one.
    QCOMPARE(Window::NameOf(lists.FocusedRecord(lpContacts)), QString("Boris"));
    QVERIFY(win.Selected(lpContacts).isEmpty());
    enterList();
    QVERIFY(win.Selected(lpContacts).isEmpty());
    QCOMPARE(Window::NameOf(lists.FocusedRecord(lpContacts)), QString("Boris"));

    // Moving the first rows: the row below takes their place.
    pick({"Anna", "Boris"});
    // Anna is made current without changing the selection. With no kept row above her, Zoya, the
    // only row left, becomes current.
    view->selectionModel()->setCurrentIndex(view->ListModel()->index(0, 0), QItemSelectionModel::NoUpdate);
    AnswerPicker("Home");
    win.Run(Cmd::MoveRecordAction);
    QCOMPARE(win.Listed(lpContacts), QStringList{"Zoya"});
    QCOMPARE(Window::NameOf(lists.FocusedRecord(lpContacts)), QString("Zoya"));

    // In the root's list the moved records stay, and so does the user.
    win.Tree().SelectNode(win.Tree().ContactsRoot());
    const QStringList all = win.Listed(lpContacts);
    pick({"Xenia", "Yan"});
    AnswerPicker("Work2");
    win.Run(Cmd::MoveRecordAction);
    QCOMPARE(win.Listed(lpContacts), all);
    QCOMPARE(Window::NameOf(lists.FocusedRecord(lpContacts)), QString("Yan"));
    QVERIFY(win.Selected(lpContacts).isEmpty());
    enterList();
    QVERIFY(win.Selected(lpContacts).isEmpty());
    QCOMPARE(Window::NameOf(lists.FocusedRecord(lpContacts)), QString("Yan"));
}

void MovesTest::droppedContactsMoveToTheGroup() {
    Window win;
    QVERIFY(win.w);
    win.Show(TGroupKind::Contacts, "Work");
    win.Select(lpContacts, {"Anna", "Boris"});
    // Anna and Boris, selected in Work's list, are dropped on Home. Both take Home as their group
    // and leave the shown list empty.
    QVERIFY(win.Drop("list:1", win.Tree().FindGroupNode(TGroupKind::Contacts, "Home")));
    QCOMPARE(win.GroupOf("Anna"), std::string("Home"));
    QCOMPARE(win.GroupOf("Boris"), std::string("Home"));
    QVERIFY(win.Listed(lpContacts).isEmpty());  // gone from the group shown
    QVERIFY(win.w->DataModified());

    // From the contacts root they stay listed, deselected.
    win.Tree().SelectNode(win.Tree().ContactsRoot());
    // From the root, Anna (already Home) and Gleb are dropped on Work\Sales. The root list still
    // holds all five contacts and nothing stays selected.
    win.Select(lpContacts, {"Anna", "Gleb"});
    QVERIFY(win.Drop("list:1", win.Tree().FindGroupNode(TGroupKind::Contacts, "Work\\Sales")));
    QCOMPARE(win.GroupOf("Gleb"), std::string("Work\\Sales"));
    QCOMPARE(win.Listed(lpContacts).size(), 5);
    QVERIFY(win.Selected(lpContacts).isEmpty());

    // Contacts go to contact groups only, and not onto the group shown.
    win.Show(TGroupKind::Contacts, "Home");
    win.Select(lpContacts, {"Boris"});
    QCOMPARE(win.Selected(lpContacts), QStringList{"Boris"});
    // Four refused drops: a memo group, the group being shown, the contacts root, and a drag from
    // the memo page while no memo is selected. Boris keeps Home throughout.
    QVERIFY(!win.Drop("list:1", win.Tree().FindGroupNode(TGroupKind::Memos, "Ideas")));
    QVERIFY(!win.Drop("list:1", win.Tree().FindGroupNode(TGroupKind::Contacts, "Home")));
    QVERIFY(!win.Drop("list:1", win.Tree().ContactsRoot()));
    QVERIFY(!win.Drop("list:2", win.Tree().FindGroupNode(TGroupKind::Contacts, "Work")));  // no memo selected
    QCOMPARE(win.GroupOf("Boris"), std::string("Home"));
}

void MovesTest::droppedGroupsFollowTheDropRules() {
    Window win;
    QVERIFY(win.w);
    GroupTree& tree = win.Tree();
    win.Show(TGroupKind::Contacts, "Work");
    // Work is already top-level, Work\Sales lies inside it, and Ideas is a memo group, so each
    // drop of Work is refused and nothing moves.
    QVERIFY(!win.Drop("tree", tree.ContactsRoot()));  // a top-level group onto its root
    QVERIFY(!win.Drop("tree", tree.FindGroupNode(TGroupKind::Contacts, "Work\\Sales")));
    QVERIFY(!win.Drop("tree", tree.FindGroupNode(TGroupKind::Memos, "Ideas")));
    QCOMPARE(win.GroupOf("Anna"), std::string("Work"));

    // A nested group onto the root becomes top-level.
    win.Show(TGroupKind::Contacts, "Work\\Sales");
    // Sales onto Work, where it already is, is refused. Onto the contacts root it becomes the
    // top-level group Sales, taking Vera with it and staying selected.
    QVERIFY(!win.Drop("tree", tree.FindGroupNode(TGroupKind::Contacts, "Work")));  // its parent
    QVERIFY(win.Drop("tree", tree.ContactsRoot()));
    QCOMPARE(win.GroupOf("Vera"), std::string("Sales"));
    QCOMPARE(tree.NodePath(tree.SelectedNode()), std::string("Sales"));
    // The root's children stay in order.
    QCOMPARE(ChildTexts(tree, tree.ContactsRoot()), (QStringList{"Empty", "Home", "Sales", "Work", "Work2"}));
}

void MovesTest::dropsFromElsewhereAreRefused() {
    Window win;
    QVERIFY(win.w);
    win.Show(TGroupKind::Contacts, "Work");
    win.Select(lpContacts, {"Anna"});
    const QModelIndex home = win.Tree().FindGroupNode(TGroupKind::Contacts, "Home");
    // Another run's drag: the same type, another token.
    auto* foreign = new QMimeData;
    // The payload has the window's own mime type, but the token before the newline is not this
    // run's. The drop is refused, and so is plain text naming a source.
    foreign->setData("application/x-kvarnel-view-drag", "0f0e0d0c-0000-0000-0000-000000000000\nlist:1");
    QVERIFY(!win.Drop({}, home, foreign));
    auto* text = new QMimeData;
    text->setText("list:1");
    QVERIFY(!win.Drop({}, home, text));
    QCOMPARE(win.GroupOf("Anna"), std::string("Work"));
}

void MovesTest::oneContactDroppedOnTasksStartsAnAssociatedTask() {
    Window win;
    QVERIFY(win.w);
    win.Show(TGroupKind::Contacts, "Home");
    win.Select(lpContacts, {"Dina"});
    QSignalSpy runs(win.w->Command(Cmd::CreateReminderForCMAction), &QAction::triggered);
    const TAbstractRecord* associated = nullptr;
    bool editorSeen = false;
    // The task editor is modal, so it is answered from a queued callback. The callback notes the
    // record the editor was given and rejects it.
    QTimer::singleShot(0, [&] {
        if (auto* editor = qobject_cast<TAddEditRemindDialog*>(QApplication::activeModalWidget())) {
            editorSeen = true;
            associated = editor->AssociatedRecord();
            editor->reject();
        }
    });
    const size_t tasksBefore = win.Data().tasks.Count();
    // One contact dropped on the tasks root triggers the create-reminder command once instead of
    // moving anything. The contact keeps her group, and cancelling adds no task.
    QVERIFY(win.Drop("list:1", win.Tree().TasksRoot()));
    QCOMPARE(runs.count(), 1);
    QVERIFY(editorSeen);
    QCOMPARE(associated, win.Contact("Dina"));
    QCOMPARE(win.Data().tasks.Count(), tasksBefore);  // cancelled: no task
    QCOMPARE(win.GroupOf("Dina"), std::string("Home"));
    // Two contacts are refused.
    win.Tree().SelectNode(win.Tree().ContactsRoot());
    // With two contacts selected the drop on the tasks root is refused, and the command is not run
    // again.
    win.Select(lpContacts, {"Dina", "Anna"});
    QVERIFY(!win.Drop("list:1", win.Tree().TasksRoot()));
    QCOMPARE(runs.count(), 1);
}

void MovesTest::aboutCommandShowsTheAboutBox() {
    Window win;
    QVERIFY(win.w);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Checks the version label's leading text, then closes the box with its OK button.
        shown = box->VersionLabel->text().startsWith(QString::fromUtf8("Версия: "));
        box->OKButton->click();
    });
    win.Run(Cmd::AboutAction);
    QVERIFY(shown);
}

QTEST_MAIN(MovesTest)
#include "test_moves.moc"
