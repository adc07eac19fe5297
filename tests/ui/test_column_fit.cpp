// Column widths that follow a list's contents: how the room is shared, and a
// plain Qt list that grows, shrinks and fills up as its rows change, with a
// million rows measured by a sample, not row by row.
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>
#include <numeric>

#include "ui/column_fit.h"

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
    void roomIsShared() {
        struct Case {
            const char* what;
            std::vector<int> needs, floors;
            int room;
            bool stretchLast;
            std::vector<int> widths;
        };
        const Case cases[] = {
            {"all fit, the rest left over", {100, 50, 80}, {40, 40, 40}, 300, false, {100, 50, 80}},
            {"all fit, the last takes the rest", {100, 50, 80}, {40, 40, 40}, 300, true, {100, 50, 150}},
            {"exactly", {100, 50}, {40, 40}, 150, true, {100, 50}},
            {"the widest are cut to one width", {300, 50, 200}, {40, 40, 40}, 350, true, {150, 50, 150}},
            {"pixels the common width leaves go to the cut", {300, 50, 200}, {40, 40, 40}, 351, true, {151, 50, 150}},
            {"never below a caption", {300, 60, 200}, {40, 60, 180}, 300, false, {60, 60, 180}},
            {"captions wider than the room", {300, 300}, {200, 200}, 100, true, {200, 200}},
            {"a caption floor above the need counts as the need", {50, 300}, {80, 40}, 200, false, {50, 150}},
            {"nothing to share", {}, {}, 500, true, {}},
        };
        for (const Case& c : cases)
            QVERIFY2(ShareColumnRoom(c.needs, c.floors, c.room, c.stretchLast) == c.widths, c.what);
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
