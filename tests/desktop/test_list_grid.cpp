// On a real X desktop with a window manager: a row selected by a mouse click
// shows its text while grid lines are on, in each of the three lists.
#include <QHBoxLayout>
#include <QHeaderView>
#include <QtTest>

#include "app/record_lists.h"
#include "core/contact_fields.h"
#include "core/records.h"
#include "core/reminder.h"
#include "support/cp1251.h"
#include "support/desktop_input.h"
#include "support/pixels.h"
#include "support/record_data.h"

using namespace kv;
using kvtest::W;

// A single test that puts the three record lists side by side in one host window, clicks the first
// row of each through the desktop and then reads the screen back to check the highlight, the row's
// text and a grid line.
class TestListGrid : public QObject {
    Q_OBJECT

private slots:
    void aClickedRowKeepsItsTextWithGridLines() {
        // Each kind gets two records: row 0 is the one clicked, and row 1 stays unselected so that
        // a grid line between its cells can be sampled against the base colour.
        kvtest::RecordData d;
        d.Contact(W("Александрова Екатерина Михайловна"), "", "+7 495 123-45-67");
        d.Contact(W("Борисов Борис"), "", "112");
        for (const char* name : {"Memorandum of the meeting", "Second"}) {
            TMemosRecord* m = d.Memo("");
            m->name = name;
            m->modification = 45000.5;
        }
        for (const char* action : {"Call the office about the order", "Second"}) d.Task("")->actiontext = action;
        TContactFieldsSet fields;
        // fields is declared before lists, so it is destroyed after them, and the lists only ever
        // get its address.
        ResetContactColumns(fields);

        QWidget host;
        host.setWindowTitle("grid lines");
        auto* layout = new QHBoxLayout(&host);
        RecordLists lists(&host);
        lists.SetLists(d.Lists());
        lists.SetFieldSet(&fields);
        // Grid lines are switched on before any list shows a node, so the first paint already has
        // them.
        lists.SetGridLines(true);
        for (int page : {lpContacts, lpMemos, lpTasks}) layout->addWidget(lists.View(page));
        lists.ShowNode(tiContactsRoot, "");
        lists.ShowNode(tiMemosRoot, "");
        lists.ShowNode(tiTasksRoot, "");
        // At 900 pixels the three views share the width, about 300 pixels each.
        host.resize(900, 300);
        host.show();
        // The click below goes through the X server, so the window has to be active first;
        // otherwise the test stops here.
        QVERIFY(QTest::qWaitForWindowActive(&host));

        for (int page : {lpContacts, lpMemos, lpTasks}) {
            RecordListView* view = lists.View(page);
            const RecordListModel* model = view->ListModel();
            const QRect first = view->visualRect(model->index(0, 0));
            const QRect last = view->visualRect(model->index(0, model->columnCount() - 1));
            // An index with no visible cell gives an invalid rectangle, and the coordinates below
            // would then be meaningless.
            QVERIFY(first.isValid() && last.isValid());
            QVERIFY(kvtest::ClickAt(view->viewport()->mapToGlobal(first.center())));
            // The click arrives as a real event from the desktop, so the selection and the focus
            // are polled rather than checked at once.
            QTRY_VERIFY(view->selectionModel()->isRowSelected(0, {}));
            QTRY_VERIFY(view->hasFocus());

            // The row on the screen, less the grid lines at its edges; the
            // grid between the cells of the unselected row below it.
            const QRect shown = first.united(last).intersected(view->viewport()->rect()).adjusted(2, 2, -3, -3);
            // Example: a row spanning 0,0 to 299,19 shrinks to 2,2 to 296,16, which is 295 by 15
            // pixels. Clipping it to the viewport keeps columns that are scrolled off from being
            // sampled.
            const QRect row(view->viewport()->mapToGlobal(shown.topLeft()), shown.size());
            // This is the last pixel column before section 1 starts: if section 1 begins at x 150,
            // x 149 is sampled at the height of row 1.
            const int boundaryX = view->header()->sectionViewportPosition(1) - 1;
            const QPoint boundary = view->viewport()->mapToGlobal(
                QPoint(boundaryX, view->visualRect(model->index(1, 0)).center().y()));
            const QPalette& pal = view->palette();
            const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
            const QColor highlightedText = pal.color(QPalette::Active, QPalette::HighlightedText);

            // Painting reaches the screen a moment after the click.
            QImage shot;
            int textPixels = 0;
            QColor background;
            // There are up to 20 tries of 50 ms each, about a second in all. The loop stops early
            // once the row is mostly the highlight colour and more than 40 pixels match the
            // highlighted text colour.
            for (int attempt = 0; attempt < 20; ++attempt) {
                QTest::qWait(50);
                shot = kvtest::Screenshot();
                QVERIFY(!shot.isNull());
                background = kvtest::DominantColor(shot, row);
                textPixels = kvtest::PixelsNear(shot, row, highlightedText);
                if (kvtest::Near(background, highlight) && textPixels > 40) break;
            }
            // KV_SHOT=file.png keeps the last screenshot for a look at a failure.
            if (!qEnvironmentVariableIsEmpty("KV_SHOT")) shot.save(qEnvironmentVariable("KV_SHOT"));
            // If the loop ran out, this fails with the last screenshot's values: the page, the row
            // rectangle, the colour found, the colour expected and the text pixel count.
            QVERIFY2(kvtest::Near(background, highlight) && textPixels > 40,
                     qPrintable(QString("page %1: row %2 in %3, highlight %4, %5 text pixels of %6")
                                    .arg(page)
                                    .arg(QString("%1,%2 %3x%4").arg(row.x()).arg(row.y()).arg(row.width()).arg(row.height()))
                                    .arg(background.name(), highlight.name())
                                    .arg(textPixels)
                                    .arg(highlightedText.name())));
            // The pixel between two cells of the unselected row must not be within 8 of the Base
            // colour.
            QVERIFY2(!kvtest::Near(QColor::fromRgb(shot.pixel(boundary)), pal.color(QPalette::Base), 8),
                     qPrintable(QString("page %1: no grid line").arg(page)));
        }
    }
};

QTEST_MAIN(TestListGrid)
#include "test_list_grid.moc"
