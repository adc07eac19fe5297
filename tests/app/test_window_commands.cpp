// The main window's features driven through their commands and keys: the
// detail pane's toggle and printing, entering a list, copy while the copy
// command is off, the wheel, menu hints and the pane's caret.
#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTextBrowser>
#include <QtTest>

#include "app/commands.h"
#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "app/start_up.h"
#include "core/settings_pool.h"
#include "main_fixture.h"
#include "support/temp_dir.h"
#include "ui/ask.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// Unlike the tray tests, the window is made without an environment argument; nullptr means
// FormCreate failed.
std::unique_ptr<TMainZtForm> StartedWindow(const fs::path& folder) {
    auto w = std::make_unique<TMainZtForm>(folder, CreateMainData());
    if (!w->FormCreate()) return nullptr;
    return w;
}

// A failed wait returns only from this helper, leaving the test marked failed.
void ShowActive(QWidget* w) {
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// A data file with `count` contacts named "Контакт 001" onward.
void WriteManyContacts(const fs::path& folder, int count) {
    // Names are zero-padded to three digits, so "Контакт 010" sorts after "Контакт 009" when
    // compared as text.
    DataFileContents c;
    for (int i = 1; i <= count; ++i) {
        auto r = std::make_unique<TAddressRecord>();
        char name[32];
        std::snprintf(name, sizeof name, "Контакт %03d", i);
        r->fio = W(name);
        c.contacts.Add(std::move(r));
    }
    // SaveDataFile reports through this flag whether it made a backup; the tests do not use it.
    bool backup = false;
    SaveDataFile(folder, kDefaultDataFileKey, c, backup);
}

// The contacts root must be selected first so that ContactsView holds the contact list whose rows
// are all selected.
void SelectAllContacts(TMainZtForm& w) {
    w.Tree().SelectNode(w.Tree().ContactsRoot());
    w.ContactsView()->selectAll();
}

}  // namespace

class WindowCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { IniPool().Clear(); }

    void detailPaneToggleFollowsItsCommand();
    void printPrintsTheSelectedRecordsToPdf();
    void enteringAListSelectsItsFirstItem();
    void copyKeyCopiesNothingWhileCopyIsOff();
    void wheelNotchScrollsOneLine();
    void menuHintsStayOffTheItems();
    void detailPaneShowsNoCaret();
};

void WindowCommandsTest::detailPaneToggleFollowsItsCommand() {
    TempDir dir;
    // The pane starts hidden, so the first window shows the toggle unchecked.
    WriteBytes(dir / "kvarnel.ini", "[MainWindow]\r\nDetailPanelVisible=0\r\n");
    {
        auto w = StartedWindow(dir.path());
        QVERIFY(w);
        QAction* toggle = w->Command(Cmd::ShowHideDetailWindow);
        QVERIFY(toggle->isEnabled());
        QVERIFY(toggle->isCheckable());
        QVERIFY(!toggle->isChecked());
        QVERIFY(w->DetailPanel().isHidden());
        QVERIFY(!w->Detail().PanelShown());
        toggle->trigger();
        QVERIFY(!w->DetailPanel().isHidden());
        QVERIFY(toggle->isChecked());
        QVERIFY(w->Detail().PanelShown());
        // Shown again it rebuilds for the selection.
        QTRY_VERIFY(!w->Detail().toPlainText().isEmpty());
        w->FormDestroy();
    }
    // Clearing the pool makes the second window read the saved ini rather than values held from
    // the first run.
    IniPool().Clear();
    QVERIFY(ReadBytes(dir / "kvarnel.ini").find("DetailPanelVisible=1\r\n") != std::string::npos);
    auto w = StartedWindow(dir.path());
    QVERIFY(w->Command(Cmd::ShowHideDetailWindow)->isChecked());
    w->Command(Cmd::ShowHideDetailWindow)->trigger();
    QVERIFY(w->DetailPanel().isHidden());
    QVERIFY(!w->Command(Cmd::ShowHideDetailWindow)->isChecked());
    w->FormDestroy();
}

void WindowCommandsTest::printPrintsTheSelectedRecordsToPdf() {
    TempDir dir;
    WriteDataFile(dir.path(), {});
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    ShowActive(w.get());
    const fs::path pdf = dir / "printed.pdf";
    int asked = 0;
    // The printer chooser is replaced, so no dialog opens: it counts its calls and sends the
    // output to a PDF file in the temp folder.
    w->Detail().ChoosePrinter = [&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
    QAction* print = w->Command(Cmd::PrintAction);
    w->Tree().SelectNode(w->Tree().ContactsRoot());
    w->ContactsView()->clearSelection();
    // With no contact selected the print command is disabled, and Ctrl+P must not reach the
    // chooser.
    QVERIFY(!print->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(asked, 0);

    SelectAllContacts(*w);
    QVERIFY(print->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(asked, 1);
    QVERIFY(fs::exists(pdf));
    QProcess text;
    // pdftotext writes the PDF's text to standard output when given "-"; it has to be on the path,
    // and up to 10 seconds are allowed.
    text.start("pdftotext", {QString::fromStdString(pdf.string()), "-"});
    QVERIFY(text.waitForFinished(10000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // On failure the whole extracted text is printed to show what came out.
    QVERIFY2(printed.contains(QString::fromUtf8("Иванов Иван")), qPrintable(printed));
    QVERIFY(printed.contains(QString::fromUtf8("Петрова Анна")));
    // Besides the two contacts, the printout carries the "Дата печати" line.
    QVERIFY(printed.contains(QString::fromUtf8("Дата печати")));

    // Tasks are not printed this way.
    w->Tree().SelectNode(w->Tree().TasksRoot());
    QVERIFY(!print->isEnabled());
    w->FormDestroy();
}

void WindowCommandsTest::enteringAListSelectsItsFirstItem() {
    TempDir dir;
    WriteDataFile(dir.path(), {});
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    ShowActive(w.get());
    // The list is entered with nothing selected, so the first-item rule applies.
    w->Tree().SelectNode(w->Tree().ContactsRoot());
    w->ContactsView()->clearSelection();
    w->Tree().setFocus();
    QTRY_VERIFY(w->Tree().hasFocus());
    // Ctrl+Tab from the tree moves focus to the list, which selects row 0 and fills the detail
    // pane with that contact.
    QTest::keyClick(&w->Tree(), Qt::Key_Tab, Qt::ControlModifier);
    QTRY_VERIFY(w->ContactsView()->hasFocus());
    QTRY_VERIFY(w->ContactsView()->selectionModel()->isRowSelected(0, {}));
    QTRY_VERIFY(w->Detail().toPlainText().contains(QString::fromUtf8("Иванов Иван")));
    // A selection already there stays.
    w->ContactsView()->selectionModel()->select(w->ContactsView()->model()->index(1, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Now row 1 is selected, and entering the list again must keep it.
    w->Tree().setFocus();
    QTRY_VERIFY(w->Tree().hasFocus());
    QTest::keyClick(&w->Tree(), Qt::Key_Tab, Qt::ControlModifier);
    QTRY_VERIFY(w->ContactsView()->hasFocus());
    // A short fixed wait gives a wrong reselection time to happen, since polling cannot show an
    // absence.
    QTest::qWait(20);
    QVERIFY(!w->ContactsView()->selectionModel()->isRowSelected(0, {}));
    QVERIFY(w->ContactsView()->selectionModel()->isRowSelected(1, {}));
    w->FormDestroy();
}

void WindowCommandsTest::copyKeyCopiesNothingWhileCopyIsOff() {
    TempDir dir;
    WriteDataFile(dir.path(), {});
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    ShowActive(w.get());
    // Row 0 becomes current and the selection is then cleared, so there is a current item but
    // nothing selected, and the copy command is disabled.
    SelectAllContacts(*w);
    w->ContactsView()->setCurrentIndex(w->ContactsView()->model()->index(0, 0));
    w->ContactsView()->clearSelection();
    w->ContactsView()->setFocus();
    QTRY_VERIFY(w->ContactsView()->hasFocus());
    QVERIFY(!w->Command(Cmd::CopyToClipboardAction)->isEnabled());
    QApplication::clipboard()->setText("before");
    // Ctrl+C on the list leaves the clipboard as it was while copy is off.
    QTest::keyClick(w->ContactsView(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("before"));
    // With a selected contact the key copies it, and only once.
    int runs = 0;
    QAction* copy = w->Command(Cmd::CopyToClipboardAction);
    // Counting triggers shows the key runs the command exactly once rather than being handled
    // twice.
    connect(copy, &QAction::triggered, this, [&] { ++runs; });
    // Making row 0 current selects it again, which enables copy.
    w->ContactsView()->setCurrentIndex(w->ContactsView()->model()->index(0, 0));
    QVERIFY(copy->isEnabled());
    QTest::keyClick(w->ContactsView(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(runs, 1);
    QVERIFY(QApplication::clipboard()->text().startsWith(QString::fromUtf8("Иванов Иван")));
    w->FormDestroy();
}

void WindowCommandsTest::wheelNotchScrollsOneLine() {
    TempDir dir;
    // 200 contacts give the vertical scroll bar enough range for the checks.
    WriteManyContacts(dir.path(), 200);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    ShowActive(w.get());
    w->Tree().SelectNode(w->Tree().ContactsRoot());
    QAbstractItemView* view = w->ContactsView();
    QScrollBar* bar = view->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 10);
    // Starting at 5 leaves room for one step either way.
    bar->setValue(5);
    const QPoint at = view->viewport()->rect().center();
    auto notch = [&](int delta) {
        // An angle delta of -120 is one notch of the wheel toward the end of the list.
        QWheelEvent e(at, view->viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &e);
    };
    notch(-120);
    // One notch moves the bar by its single step, and two notches back leave it one step before 5.
    QCOMPARE(bar->value(), 5 + bar->singleStep());
    notch(120);
    notch(120);
    QCOMPARE(bar->value(), 5 - bar->singleStep());
    w->FormDestroy();
}

void WindowCommandsTest::menuHintsStayOffTheItems() {
    TempDir dir;
    // The window is only constructed, with no FormCreate and no show; its menus already exist.
    TMainZtForm w(dir.path(), CreateMainData());
    for (MenuId id : {MenuId::FileMenu, MenuId::EditMenu, MenuId::HelpMenu}) {
        QMenu* menu = w.Menu(id);
        // Each menu must have no tooltip of its own and a status tip on its menu action, so its
        // hint goes to the status bar rather than over the items.
        QVERIFY2(menu->toolTip().isEmpty(), MenuName(id));
        QVERIFY2(!menu->menuAction()->statusTip().isEmpty(), MenuName(id));
    }
    QCOMPARE(w.Menu(MenuId::FileMenu)->menuAction()->statusTip(),
             QString::fromUtf8("Команды для работы с файлами..."));
}

void WindowCommandsTest::detailPaneShowsNoCaret() {
    TempDir dir;
    WriteDataFile(dir.path(), {});
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    ShowActive(w.get());
    w->Tree().SelectNode(w->Tree().ContactsRoot());
    w->ContactsView()->selectionModel()->select(w->ContactsView()->model()->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTRY_VERIFY(w->Detail().toPlainText().contains(QString::fromUtf8("Иванов Иван")));
    w->ContactsView()->setFocus();
    QTRY_VERIFY(w->ContactsView()->hasFocus());
    // The pane is grabbed while the list has focus, as the picture to compare against.
    const QImage unfocused = w->Detail().viewport()->grab().toImage();
    // Ctrl+Tab from the list moves focus into the detail pane.
    QTest::keyClick(w->ContactsView(), Qt::Key_Tab, Qt::ControlModifier);
    QTRY_VERIFY(w->Detail().hasFocus());
    // Focused, the pane looks as it did: no caret at the start of the text.
    QCOMPARE(w->Detail().viewport()->grab().toImage(), unfocused);
    w->FormDestroy();
}

// The application is a TZtApplication rather than the one QTEST_MAIN would create, and the test
// object runs under it.
int main(int argc, char** argv) {
    kv::TZtApplication app(argc, argv);
    WindowCommandsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_window_commands.moc"
