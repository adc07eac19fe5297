// Column widths that follow a list's contents: a plain Qt list that cuts
// its widest columns first, grows, shrinks and fills up as its rows change,
// with a million rows measured by a sample, not row by row.
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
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
    // Contact lists too narrow for their values, each list's columns at
    // least 30 pixels as the main window's are: the columns whose values
    // need no more than the others get keep them whole, the widest give
    // way to one common width, and none goes below 30 pixels, not even
    // beside a column sized by hand wider than the list.
    void aNarrowListCutsItsWidestColumnsFirst() {
        const QString longName = QString("Константинопольский ").repeated(500);
        const QString longRemark = QString("Звонить после обеда, кроме пятницы. ").repeated(80);
        const QStringList captions = {"Имя", "Телефон", "Почта", "Web", "Адрес"};
        const QList<QStringList> contacts = {
            {"Иванов Иван Иванович", "+7 (495) 123-45-67", "ivanov@example.ru", "https://ivanov.example.ru",
             "Москва, ул. Тверская, д. 1"},
            {"Петрова Анна", "8-912-345-67-89", "a@b.ru", "", "Тверь"},
            {longName, "8-916-000-00-00", "", "", ""},
        };
        QList<QStringList> dated = contacts;
        for (int r = 0; r < dated.size(); ++r)
            dated[r] << "07.11.2023 10:30:00" << "15.01.2025 18:05:41" << (r == 2 ? longRemark : "");
        struct Case {
            const char* what;
            QStringList captions;
            QList<QStringList> rows;
            int width;
            std::string byHand;  // as stored
            std::vector<int> whole;
        };
        const Case cases[] = {
            {"1366 wide, a name of 10,000 characters", captions, contacts, 1366, "", {1, 2, 3, 4}},
            {"1920 wide, dates and a long remark beside the name", captions + QStringList{"Дата создания", "Дата изменения", "Примечание"},
             dated, 1920, "", {1, 2, 3, 4, 5, 6}},
            {"800 wide, a name of 10,000 characters", captions, contacts, 800, "", {1}},
            {"360 wide, dates under long captions beside a name",
             {"Name", "Date of creation of the record", "Date of the last change"},
             {{"Konstantinopolsky Konstantin Konstantinovich", "01.02.2024", "03.04.2025"},
              {"Ahmed Kowalski", "01.02.2024", "03.04.2025"}},
             360, "", {1, 2}},
            {"800 wide, the phones sized by hand to 900", captions, contacts, 800, "|900|", {}},
            {"120 wide", captions, contacts, 120, "", {}},
        };
        for (const Case& c : cases) {
            QStandardItemModel model(0, int(c.captions.size()));
            model.setHorizontalHeaderLabels(c.captions);
            for (const QStringList& row : c.rows) {
                QList<QStandardItem*> items;
                for (const QString& text : row) items << new QStandardItem(text);
                model.appendRow(items);
            }
            QTreeView view;
            view.setRootIsDecorated(false);
            view.setModel(&model);
            QHeaderView* header = view.header();
            header->setMinimumSectionSize(30);
            header->setMaximumSectionSize(1920 - 2 * view.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
            ColumnFitter fitter(&view);
            fitter.SetWidthsText(c.byHand);
            view.resize(c.width, 300);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QVERIFY(QTest::qWaitFor([&] { return !fitter.FitPending(); }, 2000));

            const int room = view.viewport()->width(), count = header->count();
            std::vector<int> need, has;
            QStringList widths;
            int least = 0;
            for (int col = 0; col < count; ++col) {
                int widest = 30;
                for (int r = 0; r < model.rowCount(); ++r)
                    widest = std::max(widest, view.sizeHintForIndex(model.index(r, col)).width());
                need.push_back(widest);
                has.push_back(header->sectionSize(col));
                least += fitter.SizedByHand(col) ? has.back() : 30;
                widths << QString("%1 of %2").arg(has.back()).arg(widest);
            }
            const QString seen = QString("%1: %2 wide, columns %3").arg(c.what).arg(room).arg(widths.join(", "));
            qInfo("%s", qPrintable(seen));
            QVERIFY2(std::accumulate(need.begin(), need.end(), 0) > room, qPrintable(seen));
            // The columns fill the list, or scroll where their minimums
            // do not fit.
            QVERIFY2(Sum(view) == std::max(room, least), qPrintable(seen));
            for (int col = 0; col < count; ++col) {
                QVERIFY2(has[size_t(col)] >= 30, qPrintable(seen));
                if (fitter.SizedByHand(col)) continue;
                // A column that is cut is no narrower than any other that
                // fits itself, but for a pixel left over.
                if (has[size_t(col)] < need[size_t(col)])
                    for (int other = 0; other < count; ++other)
                        if (!fitter.SizedByHand(other))
                            QVERIFY2(has[size_t(other)] <= has[size_t(col)] + 1, qPrintable(seen));
            }
            for (int col : c.whole) QVERIFY2(has[size_t(col)] >= need[size_t(col)], qPrintable(seen));
            if (!c.byHand.empty()) QCOMPARE(has[1], 900);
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
