// Column widths that follow a list's contents: a plain Qt list that shares
// a narrow width by need, grows, shrinks and fills up as its rows change,
// with a million rows measured by a sample, not row by row.
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionHeader>
#include <QTreeView>
#include <QtTest>
#include <numeric>

#include "ui/column_fit.h"
#include "ui/flat_style.h"

using namespace kv;

namespace {

// A model of many rows whose cells are made when asked.
class ManyRows : public QAbstractTableModel {
public:
    explicit ManyRows(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        ++reads;
        // Every 1000th row is long.
        return index.column() == 0 && index.row() % 1000 == 999 ? QString("long name %1 of a row far down the list").arg(index.row())
                                                                  : QString::number(index.row());
    }
    mutable long reads = 0;

private:
    int rows_;
};

int Sum(const QTreeView& view) {
    int total = 0;
    for (int c = 0; c < view.header()->count(); ++c) total += view.header()->sectionSize(c);
    return total;
}

}  // namespace

class ColumnFitTest : public QObject {
    Q_OBJECT
private slots:
    // A long name beside two dates under captions wider than the dates: in
    // a narrow list the captions are shortened first, then every column is
    // cut in proportion to what it needs, all within the list's width.
    void aNarrowListSharesItsWidthByNeed() {
        QStandardItemModel model(0, 3);
        model.setHorizontalHeaderLabels({"Name", "Date of creation of the record", "Date of the last change"});
        for (const char* name : {"Konstantinopolsky Konstantin Konstantinovich", "Ahmed Kowalski"})
            model.appendRow({new QStandardItem(name), new QStandardItem("01.02.2024"), new QStandardItem("03.04.2025")});
        QTreeView view;
        view.setRootIsDecorated(false);
        view.setModel(&model);
        ColumnFitter fitter(&view);
        view.resize(360, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(QTest::qWaitFor([&] { return !fitter.FitPending(); }, 2000));
        const QHeaderView* header = view.header();
        std::vector<int> values;
        for (int c = 0; c < 3; ++c) {
            int widest = 0;
            for (int r = 0; r < model.rowCount(); ++r)
                widest = std::max(widest, view.sizeHintForIndex(model.index(r, c)).width());
            values.push_back(widest);
        }
        const int room = view.viewport()->width();
        const int all = std::accumulate(values.begin(), values.end(), 0);
        QVERIFY2(all > room, "the values alone must not fit");
        QCOMPARE(Sum(view), room);
        QVERIFY(!view.horizontalScrollBar()->isVisible());
        for (int c = 0; c < 3; ++c) {
            const int share = room * values[size_t(c)] / all;
            QVERIFY2(std::abs(header->sectionSize(c) - share) <= 2,
                     qPrintable(QString("column %1: %2 for a share of %3").arg(c).arg(header->sectionSize(c)).arg(share)));
        }
    }

    // In the program's style, a caption wider than its column ends in "…",
    // drawn as the header draws that shortened text.
    void captionsWiderThanTheirColumnsEndInAnEllipsis() {
        QApplication::setStyle(new FlatStyle);
        const QString caption = "Date of creation of the record";
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({caption, "Name"});
        model.appendRow({new QStandardItem("01.02.2024"), new QStandardItem("Konstantinopolsky Konstantin")});
        QTreeView view;
        view.setRootIsDecorated(false);
        view.setModel(&model);
        ColumnFitter fitter(&view);
        view.resize(320, 150);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(QTest::qWaitFor([&] { return !fitter.FitPending(); }, 2000));
        const QHeaderView* header = view.header();
        const int width = header->sectionSize(0);
        QVERIFY(width < header->sectionSizeHint(0));

        QStyleOptionHeader option;
        option.initFrom(header);
        option.rect = QRect(0, 0, width, header->height());
        option.orientation = Qt::Horizontal;
        option.state |= QStyle::State_Horizontal;
        option.text = caption;
        const int label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
        const QString shortened = header->fontMetrics().elidedText(caption, Qt::ElideRight, label);
        QVERIFY(shortened.endsWith(QChar(0x2026)));
        QStandardItemModel written(0, 2);
        written.setHorizontalHeaderLabels({shortened, "Name"});
        QTreeView plain;
        plain.setRootIsDecorated(false);
        plain.setModel(&written);
        plain.header()->setStretchLastSection(false);
        plain.resize(view.size());
        plain.header()->resizeSection(0, width);
        plain.header()->resizeSection(1, header->sectionSize(1));
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        const QRect section(0, 0, width, header->height());
        QCOMPARE(view.header()->grab(section).toImage(), plain.header()->grab(section).toImage());
    }

    void aListFollowsItsRowsAndWidth() {
        QStandardItemModel model(0, 3);
        model.setHorizontalHeaderLabels({"A", "B", "C"});
        QTreeView view;
        view.setRootIsDecorated(false);
        view.setModel(&model);
        ColumnFitter fitter(&view);
        view.resize(1000, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto settle = [&] { return QTest::qWaitFor([&] { return !fitter.FitPending(); }, 2000); };
        const QString longText = "a rather long cell text that needs room";
        model.appendRow({new QStandardItem("x"), new QStandardItem(longText), new QStandardItem("y")});
        QVERIFY(settle());
        QVERIFY(view.header()->sectionSize(1) >= view.fontMetrics().horizontalAdvance(longText));
        QCOMPARE(Sum(view), view.viewport()->width());
        // An edited cell is measured, wherever it is.
        for (int i = 0; i < 400; ++i) model.appendRow({new QStandardItem("x"), new QStandardItem("b"), new QStandardItem("c")});
        QVERIFY(settle());
        const QString longer = longText + " and then some more of it";
        model.item(250, 0)->setText(longer);
        QVERIFY(settle());
        QVERIFY(view.header()->sectionSize(0) >= view.fontMetrics().horizontalAdvance(longer));
        // Rows that go take their width with them.
        const int before = view.header()->sectionSize(0);
        model.removeRow(250);
        QVERIFY(settle());
        QVERIFY(view.header()->sectionSize(0) < before);
        // Hidden, it waits; shown, it fits.
        view.hide();
        model.item(3, 0)->setText(longer);
        QCoreApplication::processEvents();
        QVERIFY(fitter.FitPending());
        view.show();
        QVERIFY(settle());
        QVERIFY(view.header()->sectionSize(0) >= view.fontMetrics().horizontalAdvance(longer));
    }

    void aMillionRowsAreMeasuredBySample() {
        ManyRows model(1000000);
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setModel(&model);
        ColumnFitter fitter(&view);
        view.resize(700, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        model.reads = 0;
        fitter.FitAll();
        // Reading every row would be two million reads.
        QVERIFY2(model.reads < 10000, qPrintable(QString::number(model.reads)));
        // The sample reaches down the list: the last row is long.
        QVERIFY(view.header()->sectionSize(0) >=
                view.fontMetrics().horizontalAdvance(model.data(model.index(999999, 0), Qt::DisplayRole).toString()));
    }
};

QTEST_MAIN(ColumnFitTest)
#include "test_column_fit.moc"
