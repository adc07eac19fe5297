// On a real X desktop: with the drag settings on, contacts dragged by the
// mouse from their list onto a group of the tree move there, and so does a
// group dragged onto another; with them off, the same gesture moves nothing.
#include <QProcess>
#include <fstream>
#include <QtTest>

#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "core/datafile.h"
#include "core/settings_pool.h"
#include "support/temp_dir.h"

using namespace kv;

namespace {

struct Desk {
    explicit Desk(bool dragOn) {
        DataFileContents c;
        for (auto [name, group] : {std::pair{"Anna", "Work"}, {"Boris", "Work"}, {"Dina", "Home"}}) {
            auto r = std::make_unique<TAddressRecord>();
            r->fio = name;
            r->group = group;
            c.contacts.Add(std::move(r));
        }
        bool backup = false;
        SaveDataFile(dir.path(), kDefaultDataFileKey, c, backup);
        const std::string on = dragOn ? "1" : "0";
        std::ofstream(dir.path() / "kvarnel.ini", std::ios::binary)
            << "[MainWindow]\r\nEnableDragNDrop=" << on << "\r\nEnableGroupsDragNDrop=" << on << "\r\n";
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

    std::string GroupOf(const char* name) {
        auto& contacts = w->Data().Contents()->contacts;
        for (size_t i = 0; i < contacts.Count(); ++i)
            if (contacts[i]->fio == name) return contacts[i]->group;
        return "?";
    }
    QPoint OnScreen(QAbstractItemView* view, const QModelIndex& index) {
        view->scrollTo(index);
        return view->viewport()->mapToGlobal(view->visualRect(index).center());
    }
    // Press at `from`, move by steps to `to`, release: one process, so the
    // gesture goes on while the drag's own loop runs here.
    void Drag(QPoint from, QPoint to) {
        QStringList args{"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()), "mousedown",
                         "1"};
        for (int step = 1; step <= 6; ++step) {
            const QPoint p = from + (to - from) * step / 6;
            args << "sleep" << "0.15" << "mousemove" << QString::number(p.x()) << QString::number(p.y());
        }
        args << "sleep" << "0.3" << "mouseup" << "1";
        xdotool.start("xdotool", args);
    }
    bool DragDone() { return xdotool.state() == QProcess::NotRunning; }

    kvtest::TempDir dir;
    std::unique_ptr<TMainZtForm> w;
    QProcess xdotool;
};

// Both contacts of Work, selected in the list, dragged onto Home by mouse.
void DragWorkContactsOntoHome(Desk& d) {
    GroupTree& tree = d.w->Tree();
    tree.expandAll();
    tree.SelectNode(tree.FindGroupNode(TGroupKind::Contacts, "Work"));
    RecordListView* list = d.w->Lists().ContactsView();
    QTRY_COMPARE(list->ListModel()->rowCount(), 2);
    list->selectAll();
    d.Drag(d.OnScreen(list, list->ListModel()->index(0, 0)),
           d.OnScreen(&tree, tree.FindGroupNode(TGroupKind::Contacts, "Home")));
    QTRY_VERIFY_WITH_TIMEOUT(d.DragDone(), 10000);
}

}  // namespace

class TestDragToTree : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { IniPool().Clear(); }

    void contactsAndGroupsDraggedOntoTheTreeMove() {
        Desk d(true);
        QVERIFY(d.w);
        GroupTree& tree = d.w->Tree();
        RecordListView* list = d.w->Lists().ContactsView();
        DragWorkContactsOntoHome(d);
        if (QTest::currentTestFailed()) return;
        QTRY_COMPARE(d.GroupOf("Anna"), std::string("Home"));
        QCOMPARE(d.GroupOf("Boris"), std::string("Home"));
        QCOMPARE(list->ListModel()->rowCount(), 0);

        // The (now empty) group Work dragged onto Home goes below it.
        tree.SelectNode(tree.FindGroupNode(TGroupKind::Contacts, "Work"));
        d.Drag(d.OnScreen(&tree, tree.FindGroupNode(TGroupKind::Contacts, "Work")),
               d.OnScreen(&tree, tree.FindGroupNode(TGroupKind::Contacts, "Home")));
        QTRY_VERIFY_WITH_TIMEOUT(d.DragDone(), 10000);
        QTRY_VERIFY(tree.FindGroupNode(TGroupKind::Contacts, "Home\\Work").isValid());
    }

    void withoutTheSettingsNothingIsDragged() {
        Desk d(false);
        QVERIFY(d.w);
        DragWorkContactsOntoHome(d);
        if (QTest::currentTestFailed()) return;
        QTest::qWait(300);
        QCOMPARE(d.GroupOf("Anna"), std::string("Work"));
        QCOMPARE(d.GroupOf("Boris"), std::string("Work"));
    }
};

QTEST_MAIN(TestDragToTree)
#include "test_drag_to_tree.moc"
