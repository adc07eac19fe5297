/*
 * Tests the record lists behind the main window's three pages. It covers filling them for tree
 * nodes under filters and subgroups, sorting by column in agreement with a stable sort, keeping
 * selections through sorts, removals and refills, row styles, colours and status texts, and
 * fitting column widths to contents, fonts, width and widths set by hand. Most tests build a
 * Fixture, whose Data holds contacts, memos and tasks, and give its lists, a field set and a
 * quick-filter callback to a RecordLists. The layout tests wrap it in Shown, which puts the three
 * views in a shown stacked widget that follows pageChanged. Column, Need, Whole, Total and Settled
 * read back what the models and headers show.
 */
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <random>

#include "app/record_lists.h"
#include "core/contact_fields.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/search_matcher.h"
#include "exchange/ldif_export.h"
#include "exchange/ldif_import.h"
#include "support/cp1251.h"
#include "support/pixels.h"
#include "support/record_data.h"
#include "testdata/datagen.h"
#include "ui/qstr.h"
#include "ui/win_colors.h"

using namespace kv;
using kvtest::W;

namespace {

// Adds a contact field set and name-setting memo and task builders to RecordData. A memo's text is
// derived from its name, which the double-click test reads from the clipboard.
struct Data : kvtest::RecordData {
    TContactFieldsSet fields;

    TMemosRecord* Memo(const std::string& name, const std::string& group, TDateTime modified) {
        TMemosRecord* r = RecordData::Memo(group);
        r->name = name;
        r->modification = modified;
        r->text = "text of " + name;
        return r;
    }
    TReminderRecord* Task(const std::string& action, const std::string& group) {
        TReminderRecord* r = RecordData::Task(group);
        r->actiontext = action;
        return r;
    }
};

QStringList Column(const RecordListModel& m, int column) {
    QStringList out;
    // Display text of one column, top row first, so the expected lists give the visible order.
    for (int r = 0; r < m.rowCount(); ++r) out << m.data(m.index(r, column), Qt::DisplayRole).toString();
    return out;
}

// A fixture of contacts in groups; names in the first column.
struct Fixture {
    Data d;
    QWidget host;
    RecordLists lists{&host};
    std::string filter;

    Fixture() {
        // Five contacts with phones 1 to 5 spread over Work, its subgroup, the lookalike Work2 and
        // Home. Group and subgroup fills can so be told apart, and the phone in column 1 is a
        // unique key for each contact.
        d.Contact(W("Яковлев"), "Work", "3");
        d.Contact(W("анна"), "Work\\Sales", "1");
        d.Contact("Bob", "Work2", "2");
        d.Contact(W("Борис"), "Home", "5");
        d.Contact(W("Ёлкин"), "Work", "4");
        // The memos are dated 2.0, 1.0 in a subgroup, and undated, so date order and the place of
        // a missing date can be checked.
        d.Memo("b", "M", 2.0);
        d.Memo("a", "M\\Sub", 1.0);
        d.Memo("C", "N", kNoDate);
        d.Task("job", "T");
        d.Task("other", "U");
        ResetContactColumns(d.fields);
        lists.SetLists(d.Lists());
        lists.SetFieldSet(&d.fields);
        // The filter is read through this callback at each fill, so tests change f.filter and fill
        // again.
        lists.QuickFilterText = [this] { return filter; };
    }
};

// The three lists on the pages of a note book in a shown window, as the main
// window holds them.
struct Shown : Fixture {
    explicit Shown(int width) {
        auto* pages = new QStackedWidget(&host);
        for (int page : {lpContacts, lpMemos, lpTasks}) pages->addWidget(lists.View(page));
        // The stacked widget follows pageChanged, so the list of the current page is the visible
        // one.
        QObject::connect(&lists, &RecordLists::pageChanged, pages, &QStackedWidget::setCurrentIndex);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pages);
        host.resize(width, 300);
        host.show();
        (void)QTest::qWaitForWindowExposed(&host);
    }
};

// What a column needs to show its caption and every cell whole.
int Need(const QAbstractItemView* view, int column) {
    // Casts to QTreeView to reach the header. sizeHintForColumn is called through the
    // QAbstractItemView pointer because QTreeView's override of it is not public.
    const auto* tree = static_cast<const QTreeView*>(view);
    return std::max(tree->header()->sectionSizeHint(column), view->sizeHintForColumn(column));
}
// No column shorter than its caption and cells need.
bool Whole(const QTreeView* view) {
    for (int c = 0; c < view->header()->count(); ++c)
        if (view->header()->sectionSize(c) < Need(view, c)) {
            // Names the first column that is too narrow, with its width and its need, before
            // failing.
            qWarning("column %d: %d < %d", c, view->header()->sectionSize(c), Need(view, c));
            return false;
        }
    return true;
}
int Total(const QTreeView* view) {
    int total = 0;
    for (int c = 0; c < view->header()->count(); ++c) total += view->header()->sectionSize(c);
    return total;
}
// Once the events of the change have run, the columns fit.
bool Settled(RecordListView* view) {
    QCoreApplication::processEvents();
    // Runs the posted events and then waits, up to 2 seconds, until the fitter has no fit pending.
    return QTest::qWaitFor([view] { return !view->Fitter().FitPending(); }, 2000);
}

}  // namespace

class TestRecordLists : public QObject {
    Q_OBJECT

private slots:
    void fillsForNodes() {
        struct Case {
            int image;
            std::string path;
            bool subgroups;
            std::string filter;
            int page;
            QStringList names;  // column 0, sorted ascending
        };
        // Each case pairs a tree node with subgroups, a filter, the page it must show and the
        // names it must list. A letter node lists its letter whatever the filter.
        const Case cases[] = {
            {tiContactsRoot, "", false, "", lpContacts,
             {"Bob", "анна", "Борис", "Ёлкин", "Яковлев"}},
            {tiAlphabetRoot, "", false, "", lpContacts,
             {"Bob", "анна", "Борис", "Ёлкин", "Яковлев"}},
            {tiContactGroup, "Work", false, "", lpContacts, {"Ёлкин", "Яковлев"}},
            {tiContactGroup, "Work", true, "", lpContacts, {"анна", "Ёлкин", "Яковлев"}},
            {tiContactGroup, "Work", true, "анна", lpContacts, {"анна"}},
            {tiContactsRoot, "", false, "бОр", lpContacts, {"Борис"}},
            {tiLetter, W("Б"), false, "никто", lpContacts, {"Борис"}},  // letters ignore the filter
            {tiLetter, "B", false, "", lpContacts, {"Bob"}},
            {tiMemoGroup, "M", false, "", lpMemos, {"b"}},
            {tiMemoGroup, "M", true, "", lpMemos, {"a", "b"}},  // by date: a is older
            {tiMemosRoot, "", false, "", lpMemos, {"a", "b", "C"}},  // no date sorts last
            {tiTaskGroup, "T", false, "", lpTasks, {}},
            {tiTasksRoot, "", false, "", lpTasks, {}},
        };
        for (const Case& c : cases) {
            // A fresh fixture for each case, so sort state and filter cannot carry over from one
            // case to the next.
            Fixture f;
            f.lists.ShowSubgroups = c.subgroups;
            f.filter = W(c.filter);
            QSignalSpy shown(&f.lists, &RecordLists::nodeShown);
            f.lists.ShowNode(c.image, c.path);
            QCOMPARE(f.lists.CurrentPage(), c.page);
            // Each ShowNode emits nodeShown exactly once.
            QCOMPARE(shown.size(), 1);
            const RecordListModel* m = f.lists.View(c.page)->ListModel();
            // Tasks are checked only by count: two under the root, one in group T, in three
            // columns.
            if (c.page == lpTasks) {
                QCOMPARE(m->rowCount(), c.image == tiTasksRoot ? 2 : 1);
                QCOMPARE(m->columnCount(), 3);
                continue;
            }
            // Memo names sit in column 1; column 0 holds the date, as memoAndTaskSorting shows.
            QCOMPARE(Column(*m, c.page == lpMemos ? 1 : 0), c.names);
            // No tree change is still in progress after the fill returns.
            QVERIFY(!f.lists.TreeChangeInProgress());
        }
    }

    void badExpressionInTheFilterRaisesOnceBeforeAnyRecord() {
        struct Restore {
            // ClearSearchCache runs however the test ends, since a failing QVERIFY returns early.
            ~Restore() { ClearSearchCache(); }
        } restore;
        Fixture f;
        f.lists.UseRegExpSearch = true;
        f.lists.ShowNode(tiContactGroup, "Work");
        const QStringList before = Column(*f.lists.ContactModel(), 0);
        // An unbalanced parenthesis is not a valid regular expression.
        f.filter = "(";
        for (int image : {tiContactsRoot, tiContactGroup, tiMemosRoot}) {
            QSignalSpy shown(&f.lists, &RecordLists::nodeShown);
            // Each node kind throws ERegExpr without emitting nodeShown and leaves the contact
            // list as it was.
            QVERIFY_THROWS_EXCEPTION(ERegExpr, f.lists.ShowNode(image, "Work"));
            QCOMPARE(shown.size(), 0);
            QCOMPARE(Column(*f.lists.ContactModel(), 0), before);  // the list keeps what it showed
            QVERIFY(!f.lists.TreeChangeInProgress());
        }
        // Raised before the walk: an empty list raises too.
        Data empty;
        QWidget host;
        RecordLists lists{&host};
        lists.UseRegExpSearch = true;
        lists.SetLists(empty.Lists());
        lists.QuickFilterText = [] { return std::string("a&[b"); };
        QVERIFY_THROWS_EXCEPTION(ERegExpr, lists.FillContactsAll());
        // A valid expression filters as usual; a letter takes no filter at all.
        f.filter = W("Б.Р");
        f.lists.ShowNode(tiContactsRoot, "");
        QCOMPARE(Column(*f.lists.ContactModel(), 0), QStringList{"Борис"});
        f.filter = "(";
        // The invalid pattern does not throw here, because a letter node takes no filter.
        f.lists.ShowNode(tiLetter, "B");
        QCOMPARE(Column(*f.lists.ContactModel(), 0), QStringList{"Bob"});
    }

    void toggleSorting() {
        Fixture f;
        f.lists.ShowNode(tiContactsRoot, "");
        ContactListModel* m = f.lists.ContactModel();
        // ResetContactColumns gives five columns, with the phone in column 1.
        QCOMPARE(m->columnCount(), 5);
        QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 ToQ(d_fieldCaption(TContactField::kPhone)));
        auto* view = f.lists.ContactsView();
        // Борис stays the only selected record through every sort below.
        f.lists.SelectRecord(lpContacts, f.d.contacts[3]);  // Борис stays selected through sorts

        struct Step {
            int click;
            QStringList phones;
        };
        // Name order gives the phones 2, 1, 5, 4, 3. A new column sorts ascending, and clicking
        // the sort column again reverses it.
        const Step steps[] = {
            {1, {"1", "2", "3", "4", "5"}},  // another column: ascending
            {1, {"5", "4", "3", "2", "1"}},  // the same again: reversed
            {0, {"2", "1", "5", "4", "3"}},  // back to names, ascending
            {0, {"3", "4", "5", "1", "2"}},
        };
        for (const Step& s : steps) {
            emit view->header()->sectionClicked(s.click);
            QCOMPARE(Column(*m, 1), s.phones);
            QCOMPARE(f.lists.SelectedRecords(lpContacts), std::vector<TAbstractRecord*>{f.d.contacts[3]});
        }
        // The last step reversed the names, so the header shows descending order.
        QCOMPARE(view->header()->sortIndicatorOrder(), Qt::DescendingOrder);

        // The sort state stays for the next fill.
        f.lists.ShowNode(tiContactGroup, "Work");
        // Work holds Яковлев (3) and Ёлкин (4). The names stay descending, so Яковлев comes first.
        QCOMPARE(Column(*m, 1), (QStringList{"3", "4"}));
    }

    void everyColumnSortsAsItsFieldCompares() {
        // Texts that differ only in case, in Ё/Е, after eight equal
        // characters, or by length; Latin and Cyrillic; empty values; dates
        // with and without a value.
        const char* texts[] = {"Ёжиков", "ежиков", "Ежов", "Abcdefghij", "abcdefghiJ", "Abcdefghi",
                               "", "ЕЖИКОВ2", "1abc", "Zz", "яблоко", "Яблоко", "abcdefgh"};
        Data d;
        TContactFieldsSet fields;
        // Every field kind from 0 up to kAdditional; the last is an additional field named
        // Должность.
        for (uint8_t kind = 0; kind <= TContactField::kAdditional; ++kind)
            fields.Add(TContactField(kind, kind == TContactField::kAdditional ? W("Должность") : ""));
        int i = 0;
        for (const char* t : texts) {
            const std::string v = W(t);
            // Name, group and phone all take the same text, so every text field sorts the same
            // values.
            auto* c = d.Contact(v, v, v);
            c->comment = v;
            c->default_mail = v;
            c->default_web = v;
            c->AddAddress(v, "");
            // Two contacts in three get the additional field; the rest leave it empty.
            if (i % 3) c->AddAdditionalField(W("Должность"), v);
            // Creation and modification times repeat over a few values, so many records tie and
            // the tie order matters.
            c->creation = 40000 + (i * 7) % 5;
            c->modification = 40000 - i % 4;
            // Odd contacts get a date, even ones none.
            if (i % 2) c->AddDate("x", 30000 + i % 3);
            ++i;
        }
        QWidget host;
        RecordLists lists(&host);
        lists.SetLists(d.Lists());
        lists.SetFieldSet(&fields);
        lists.ShowNode(tiContactsRoot, "");
        ContactListModel* m = lists.ContactModel();
        std::vector<TAbstractRecord*> all;
        for (const auto& r : d.contacts) all.push_back(r.get());
        for (size_t col = 0; col < fields.Count(); ++col) {
            for (bool descending : {false, true}) {
                // SetSort chooses the column and direction; SetRecords then sorts the rows it is
                // given.
                m->SetSort(static_cast<int>(col), descending);
                m->SetRecords(all);
                std::vector<TAbstractRecord*> expected = all;
                // The expected order is a stable sort by the field's own CompareRecords.
                // Descending only flips the comparison, so ties keep their list order.
                std::stable_sort(expected.begin(), expected.end(), [&](TAbstractRecord* a, TAbstractRecord* b) {
                    const int c = fields[col].CompareRecords(static_cast<TAddressRecord&>(*a),
                                                             static_cast<TAddressRecord&>(*b));
                    return descending ? c > 0 : c < 0;
                });
                QVERIFY2(m->Records() == expected, qPrintable(QString("column %1 %2").arg(col).arg(descending)));
            }
        }
    }

    // Clicks, reverses and refills, with records changed in between (told to
    // the model or not), removed and appended: after each step the rows are
    // exactly what a stable sort of the rows before it gives by Compare.
    void eachSortAgreesWithAStableSortOfTheRowsBefore() {
        // A fixed seed repeats the same steps on every run.
        std::mt19937 rng(20261213);
        const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        // Few letters, some equal but for case or Ё/Е, and lengths around
        // eight: most values tie with others, some only after eight letters.
        const std::string letters[] = {"a", "A", "b", W("е"), W("Е"), W("ё"), "-"};
        // Up to ten letters from seven, so many values are equal or differ only in case or Ё/Е.
        const auto text = [&] {
            std::string s;
            for (int n = pick(11); n > 0; --n) s += letters[pick(7)];
            return s;
        };
        const std::string job = W("Должность");
        Data d;
        // Rewrites every field the columns sort by. The additional fields are cleared first, so
        // the field can go missing again.
        const auto fillIn = [&](TAddressRecord* c) {
            c->fio = text();
            c->default_dial = text();
            c->group = pick(2) ? "G" : "g";
            c->creation = 40000 + pick(4);
            c->additions.clear();
            if (pick(3)) c->AddAdditionalField(job, text());
        };
        for (int i = 0; i < 300; ++i) fillIn(d.Contact("", ""));
        TContactFieldsSet fields;
        for (uint8_t kind : {TContactField::kName, TContactField::kPhone, TContactField::kCreation,
                             TContactField::kGroup})
            fields.Add(TContactField(kind));
        fields.Add(TContactField(TContactField::kAdditional, job));

        QWidget host;
        RecordLists lists(&host);
        lists.SetLists(d.Lists());
        lists.SetFieldSet(&fields);
        ContactListModel* m = lists.ContactModel();
        // Every contact, or about one in `share`.
        const auto inListOrder = [&](int share) {
            std::vector<TAbstractRecord*> rows;
            for (const auto& r : d.contacts)
                if (pick(share) == 0) rows.push_back(r.get());
            return rows;
        };
        // Sorts by the model's own column, direction and Compare, as they stand when it is called.
        const auto stableSort = [&](std::vector<TAbstractRecord*> rows) {
            const int column = m->SortColumn();
            const bool descending = m->SortDescending();
            std::stable_sort(rows.begin(), rows.end(), [&](TAbstractRecord* a, TAbstractRecord* b) {
                const int c = m->Compare(*a, *b, column);
                return descending ? c > 0 : c < 0;
            });
            return rows;
        };
        m->SetRecords(inListOrder(1));

        for (int step = 0; step < 600; ++step) {
            std::vector<TAbstractRecord*> expected = m->Records();
            const int action = pick(12);
            QByteArray what = QByteArray::number(step) + " action " + QByteArray::number(action);
            // Half of the clicks hit the current sort column and reverse it; the others pick any
            // column.
            if (action < 5) {  // half of the clicks on the sort column: reverses
                const int column = pick(2) ? m->SortColumn() : pick(m->columnCount());
                m->ColumnClick(column);
                expected = stableSort(expected);
            } else if (action < 7) {  // a fill of all, or of a part as a group or a filter gives
                // Action 5 fills all contacts; action 6 fills about half or about a twentieth.
                const std::vector<TAbstractRecord*> rows = inListOrder(action == 5 ? 1 : pick(2) ? 2 : 20);
                m->SetRecords(rows);
                expected = stableSort(rows);
            } else if (action < 9) {  // an edit, told or not: the next sort sees it
                auto* c = static_cast<TAddressRecord*>(d.contacts[static_cast<size_t>(pick(300))]);
                fillIn(c);
                // Only action 7 tells the model of the change. Either way the rows stay put until
                // the next sort, so the expected order is unchanged.
                if (action == 7) m->RecordChanged(c);
            } else if (action == 9) {
                // An empty list has nothing to remove, so the step is skipped unchecked.
                if (expected.empty()) continue;
                const TAbstractRecord* gone = expected[static_cast<size_t>(pick(static_cast<int>(expected.size())))];
                m->RemoveRecord(gone);
                expected.erase(std::find(expected.begin(), expected.end(), gone));
            } else if (action == 10) {  // a new contact goes to the end until the next sort
                TAddressRecord* c = d.Contact("", "");
                fillIn(c);
                m->AppendRecord(c);
                expected.push_back(c);
            } else {  // another column order: the sort column stands for another field
                // Moving a field makes the sort column index name another field. The rows stay as
                // they were until the next sort.
                fields.Move(static_cast<size_t>(pick(5)), static_cast<size_t>(pick(5)));
                lists.SetFieldSet(&fields);
            }
            QVERIFY2(m->Records() == expected, what.constData());
        }

        // Many selected rows (each its own range) stay selected on their
        // records through a sort.
        m->SetRecords(inListOrder(1));
        QItemSelectionModel* selection = lists.ContactsView()->selectionModel();
        std::vector<TAbstractRecord*> chosen;
        // Selects every third row, each as a range of its own.
        for (int row = 0; row < m->rowCount(); row += 3) {
            selection->select(m->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            chosen.push_back(m->Record(row));
        }
        // Clicks a column other than the current sort column, so the order really changes.
        m->ColumnClick(m->SortColumn() == 1 ? 0 : 1);
        std::vector<TAbstractRecord*> selected = lists.SelectedRecords(lpContacts);
        // Both are sorted by pointer, so they compare as sets whatever their row order.
        std::sort(selected.begin(), selected.end());
        std::sort(chosen.begin(), chosen.end());
        QVERIFY(selected == chosen);
    }

    // Lists long enough to have their values read and sorted in parts on
    // several threads (an odd number of parts among them) order as a stable
    // sort does.
    void longListsSortAsAStableSortDoes() {
        kv::DataFileContents data;
        kvtestdata::DataGenerator gen;
        // 80000 contacts, enough for the values to be read and sorted in parts.
        gen.Fill(data, 80000);
        TContactFieldsSet fields;
        for (uint8_t kind : {TContactField::kName, TContactField::kPhone, TContactField::kCreation,
                             TContactField::kGroup})
            fields.Add(TContactField(kind));
        QWidget host;
        RecordLists lists(&host);
        lists.SetLists({&data.contacts, &data.memos, &data.tasks});
        lists.SetFieldSet(&fields);
        ContactListModel* m = lists.ContactModel();
        std::vector<TAbstractRecord*> all;
        for (const auto& r : data.contacts) all.push_back(r.get());
        for (int column = 0; column < 4; ++column) {
            m->SetSort(column, false);
            // RecordsChanged makes the model read the values anew for the new sort column.
            m->RecordsChanged();  // the values are read anew
            m->SetRecords(all);
            for (bool descending : {false, true}) {
                std::vector<TAbstractRecord*> expected = all;
                std::stable_sort(expected.begin(), expected.end(), [&](TAbstractRecord* a, TAbstractRecord* b) {
                    const int c = m->Compare(*a, *b, column);
                    return descending ? c > 0 : c < 0;
                });
                // The second pass clicks the same column to reverse it. The expected result is a
                // stable descending sort of all, so ties must keep their list order.
                if (descending) m->ColumnClick(column);
                QVERIFY2(m->Records() == expected, qPrintable(QString("column %1 %2").arg(column).arg(descending)));
            }
        }
    }

    void memoAndTaskSorting() {
        Fixture f;
        f.lists.ShowNode(tiMemosRoot, "");
        MemoListModel* m = f.lists.MemoModel();
        // The memo list opens sorted by date, column 0, so this click reverses it. The undated C
        // sorts last ascending and so first here.
        m->ColumnClick(0);  // the date column is the sort column: reversed
        QCOMPARE(Column(*m, 1), (QStringList{"C", "b", "a"}));
        // In locale order lower-case a and b come before the capital C.
        m->ColumnClick(1);  // names, case-sensitive locale order
        QCOMPARE(Column(*m, 1), (QStringList{"a", "b", "C"}));
        QCOMPARE(Column(*m, 0)[2], QString());  // no date: an empty cell
        QVERIFY(!Column(*m, 0)[0].isEmpty());
        QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("Название заметки"));
    }

    void stylesColoursAndRows() {
        Fixture f;
        f.lists.ShowNode(tiContactsRoot, "");
        ContactListModel* m = f.lists.ContactModel();
        auto* bob = f.d.contacts[2];
        // Bob's first cell. Its style decides the colour and font this cell returns.
        const QModelIndex cell = m->index(m->RowOf(bob), 0);

        const QColor buttonText = QApplication::palette().color(QPalette::ButtonText);
        struct Case {
            uint16_t style;
            QColor color;
            bool underline, strike;
        };
        // Each case pairs a display_style value with the colour and the underline and strike-out
        // the cell must show. The last case yields no colour.
        for (const Case& c : {Case{0x0102, QColor(0, 128, 0), true, false}, Case{0x0007, buttonText, false, false},
                              Case{0x0201, QColor(255, 0, 0), false, true}, Case{0x0003, QColor(0, 0, 255), false, false},
                              Case{0x0000, QColor(), false, false}}) {
            bob->display_style = c.style;
            // Colour 0 leaves the text in the list's own colour.
            QCOMPARE(m->data(cell, Qt::ForegroundRole).value<QColor>(), c.color);
            const QVariant font = m->data(cell, Qt::FontRole);
            // A missing font counts as neither underlined nor struck out.
            QCOMPARE(font.isValid() && font.value<QFont>().underline(), c.underline);
            QCOMPARE(font.isValid() && font.value<QFont>().strikeOut(), c.strike);
        }

        // The style actions on the selection.
        QSignalSpy modified(&f.lists, &RecordLists::dataModified);
        // With nothing selected, ChangeDrawStyle returns false and emits nothing.
        QVERIFY(!f.lists.ChangeDrawStyle(3));  // nothing selected
        QCOMPARE(modified.size(), 0);
        bob->display_style = 0x0102;
        const TRecordID idBefore = bob->id;
        const TDateTime modBefore = bob->modification;
        f.lists.SelectRecord(lpContacts, bob);
        struct Action {
            int tag;
            uint16_t after;
        };
        // Each tag is applied in turn to the style the step before left, ending with no style.
        for (const Action a : {Action{3, 0x0101}, Action{8, 0x0201}, Action{4, 0x0202}, Action{7, 0x0102},
                               Action{5, 0x0103}, Action{1, 0x0000}}) {
            QVERIFY(f.lists.ChangeDrawStyle(a.tag));
            QCOMPARE(bob->display_style, a.after);
        }
        QCOMPARE(modified.size(), 6);
        // Identifier and modification time are unchanged: a style change is not an edit of the
        // record.
        QCOMPARE(bob->id, idBefore);
        QCOMPARE(bob->modification, modBefore);

        // Two-colour rows: even rows take Color1, counting from 0.
        f.lists.SetTwoColorMode(true, QColor(1, 2, 3));
        // With two-colour mode on, only even rows carry the colour; odd rows have no background.
        for (int row = 0; row < m->rowCount(); ++row) {
            const QVariant bg = m->data(m->index(row, 2), Qt::BackgroundRole);
            QCOMPARE(bg.isValid(), row % 2 == 0);
            if (row % 2 == 0) QCOMPARE(bg.value<QColor>(), QColor(1, 2, 3));
        }
        f.lists.SetTwoColorMode(false, QColor(1, 2, 3));
        QVERIFY(!m->data(m->index(0, 0), Qt::BackgroundRole).isValid());

        // Hints only while switched on.
        QVERIFY(!m->data(cell, Qt::ToolTipRole).isValid());
        f.lists.SetHintsEnabled(true);
        QCOMPARE(m->data(cell, Qt::ToolTipRole).toString(), ToQ(bob->GetHintText()));
    }

    void statusCounts() {
        Fixture f;
        f.lists.ShowNode(tiContactGroup, "Work");
        // Work without subgroups shows Яковлев and Ёлкин: 2 of 5.
        QCOMPARE(f.lists.CountStatusText(), QString::fromUtf8("Контактов: 2/5"));
        QCOMPARE(f.lists.FilterStatusText(), QString());
        f.filter = "Bob";
        QSignalSpy status(&f.lists, &RecordLists::statusChanged);
        f.lists.ShowNode(tiContactsRoot, "");
        // The status signal carries the filter label first and the count second.
        QCOMPARE(status.last()[0].toString(), QString::fromUtf8("(фильтр)"));
        QCOMPARE(status.last()[1].toString(), QString::fromUtf8("Контактов: 1/5"));
        f.lists.ShowNode(tiMemoGroup, "N");
        // Group N holds memo C, whose name and text do not contain Bob, so 0 of 3 are listed.
        QCOMPARE(f.lists.CountStatusText(), QString::fromUtf8("Заметок: 0/3"));  // the filter applies to memos
        f.filter.clear();
        f.lists.ShowNode(tiTasksRoot, "");
        // The filter is cleared; both tasks show.
        QCOMPARE(f.lists.CountStatusText(), QString::fromUtf8("Заданий: 2/2"));
    }

    // A contact our LDIF export wrote from the contacts root comes back in
    // the import's own group and shows there, as one from a group shows in
    // that group below it.
    void importedRootContactShowsInTheImportsGroup() {
        Fixture f;
        TLDIFExportClass exported;
        // The exported contacts are also added to the fixture's list, so the total below counts
        // them as well.
        exported.AddRecord(*f.d.Contact("Rooted", ""));
        exported.AddRecord(*f.d.Contact("Homed", "Home"));
        const std::string group = W("Импортированные (05-12-2026, 09:07)");
        // ImportLdif returns the number it imported, here both records.
        QCOMPARE(ImportLdif(exported.Bytes(), group, f.d.contacts), 2);
        f.lists.ShowNode(tiContactGroup, group);
        QCOMPARE(Column(*f.lists.ContactModel(), 0), QStringList{"Rooted"});
        // Nine: the five fixture contacts, the two exported and their two imported copies.
        QCOMPARE(f.lists.CountStatusText(), QString::fromUtf8("Контактов: 1/9"));
        // The contact from Home shows under the import group's Home subgroup.
        f.lists.ShowNode(tiContactGroup, group + "\\Home");
        QCOMPARE(Column(*f.lists.ContactModel(), 0), QStringList{"Homed"});
    }

    void selectAfterFillAndSelectionSignals() {
        Fixture f;
        QSignalSpy changed(&f.lists, &RecordLists::listSelectionChanged);
        // The record to select once the next fill ends.
        f.lists.SelectAfterFill = f.d.contacts[4];
        f.lists.ShowNode(tiContactGroup, "Work");
        QCOMPARE(f.lists.SelectedRecords(lpContacts), std::vector<TAbstractRecord*>{f.d.contacts[4]});
        QVERIFY(f.lists.SelectAfterFill == nullptr);
        // A fill caused by a tree change emits no selection signal.
        QCOMPARE(changed.size(), 0);  // a fill tells nobody

        // Every fill clears it, also when the record is not listed.
        f.lists.SelectAfterFill = f.d.contacts[3];
        f.lists.ShowNode(tiContactGroup, "Work");
        QVERIFY(f.lists.SelectedRecords(lpContacts).empty());
        QVERIFY(f.lists.SelectAfterFill == nullptr);

        // Selects the first row when nothing is selected, and emits the signal once.
        f.lists.SelectFirstItemIfNone(lpContacts);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.lists.FocusedRecord(lpContacts), f.lists.ContactModel()->Record(0));
        f.lists.SelectFirstItemIfNone(lpContacts);  // something is selected: nothing to do
        QCOMPARE(changed.size(), 1);

        // A record command's refill (no tree change) tells once, at its end.
        f.lists.SelectAfterFill = f.d.contacts[0];
        // A direct refill with no tree change emits the signal once, at its end, with the contacts
        // page.
        f.lists.FillContactsByGroup("Work");
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.last()[0].toInt(), int(lpContacts));
        QCOMPARE(f.lists.SelectedRecords(lpContacts), std::vector<TAbstractRecord*>{f.d.contacts[0]});
    }

    // What the selection model itself calls selected (whole rows), in list
    // order: the long way SelectedRecords must agree with.
    static std::vector<TAbstractRecord*> SelectedTheLongWay(const RecordListView& view) {
        // selectedRows counts only fully selected rows and gives them in no set order, so they are
        // sorted by row.
        QModelIndexList rows = view.selectionModel()->selectedRows();
        std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        std::vector<TAbstractRecord*> out;
        for (const QModelIndex& i : rows) out.push_back(view.ListModel()->Record(i.row()));
        return out;
    }

    void selectedRecordsFollowEveryChange() {
        Fixture f;
        f.lists.ShowNode(tiContactsRoot, "");
        RecordListView* view = f.lists.ContactsView();
        ContactListModel* m = f.lists.ContactModel();
        QItemSelectionModel* sel = view->selectionModel();
        const auto row = [&](int r) { return m->index(r, 0); };
        const auto rows = QItemSelectionModel::Rows;
        TAddressRecord* added = nullptr;
        const struct {
            const char* what;
            std::function<void()> change;
        } steps[] = {
            {"two rows", [&] { sel->select(row(0), QItemSelectionModel::Select | rows);
                               sel->select(row(2), QItemSelectionModel::Select | rows); }},
            {"reversed order", [&] { m->ColumnClick(0); }},
            {"a range", [&] { sel->select(QItemSelection(row(1), row(3)), QItemSelectionModel::Select | rows); }},
            {"one row off", [&] { sel->select(row(2), QItemSelectionModel::Deselect | rows); }},
            {"toggled", [&] { sel->select(row(0), QItemSelectionModel::Toggle | rows); }},
            {"a single cell", [&] { sel->select(m->index(4, 1), QItemSelectionModel::Select); }},
            {"appended", [&] { added = f.d.Contact("Zed", "Work");
                               m->AppendRecord(added);
                               sel->select(row(m->rowCount() - 1), QItemSelectionModel::Select | rows); }},
            {"one removed", [&] { m->RemoveRecord(m->Record(1)); }},
            {"sorted by phone", [&] { m->ColumnClick(1); }},
            {"refilled", [&] { f.lists.ShowNode(tiContactsRoot, ""); }},
            {"all", [&] { view->selectAll(); }},
            {"cleared", [&] { f.lists.ClearListSelection(lpContacts); }},
        };
        // Covers plain and range selects, deselect, toggle, a lone cell that is no whole row,
        // appends, removals, sorts, refills, select all and clear.
        for (const auto& step : steps) {
            (void)f.lists.SelectedRecords(lpContacts);  // read before: a stale answer would show
            step.change();
            // Each step names itself in the message if the two answers differ.
            QVERIFY2(f.lists.SelectedRecords(lpContacts) == SelectedTheLongWay(*view), step.what);
        }

        // Scattered rows and runs over a long list, changed by every kind of
        // selection command.
        kv::DataFileContents data;
        kvtestdata::DataGenerator gen;
        gen.Fill(data, 3000);
        RecordLists big(&f.host);
        big.SetLists({&data.contacts, &data.memos, &data.tasks});
        big.SetFieldSet(&f.d.fields);
        big.ShowNode(tiContactsRoot, "");
        RecordListView* bigView = big.ContactsView();
        std::mt19937 rng(7);
        const int n = bigView->model()->rowCount();
        const QItemSelectionModel::SelectionFlag commands[] = {QItemSelectionModel::Select, QItemSelectionModel::Deselect,
                                                               QItemSelectionModel::Toggle};
        // Each round selects, deselects or toggles a range. Two rounds in three take one row; the
        // third takes up to 41.
        for (int round = 0; round < 200; ++round) {
            const int top = std::uniform_int_distribution<int>(0, n - 1)(rng);
            const int bottom = std::min(n - 1, top + std::uniform_int_distribution<int>(0, round % 3 ? 0 : 40)(rng));
            bigView->selectionModel()->select(
                QItemSelection(bigView->model()->index(top, 0), bigView->model()->index(bottom, 0)),
                commands[round % 3] | QItemSelectionModel::Rows);
            // Every tenth round sorts, alternating between columns 1 and 0.
            if (round % 10 == 0) big.ContactModel()->ColumnClick(round % 20 ? 1 : 0);
            QVERIFY2(big.SelectedRecords(lpContacts) == SelectedTheLongWay(*bigView), qPrintable(QString::number(round)));
        }
    }

    void removingManyRecordsKeepsTheRestInOrderAndSelected() {
        kv::DataFileContents data;
        kvtestdata::DataGenerator gen;
        gen.Fill(data, 3000);
        TContactFieldsSet fields;
        ResetContactColumns(fields);
        QWidget host;
        RecordLists lists(&host);
        lists.SetLists({&data.contacts, &data.memos, &data.tasks});
        lists.SetFieldSet(&fields);
        lists.ShowNode(tiContactsRoot, "");
        ContactListModel* m = lists.ContactModel();
        RecordListView* view = lists.ContactsView();
        // Every third row goes; rows 1 and 2 of each three stay, and those of
        // them that were selected stay selected.
        std::vector<TAbstractRecord*> gone, kept, keptSelected;
        for (int row = 0; row < m->rowCount(); ++row) {
            TAbstractRecord* r = m->Record(row);
            // Multiples of 3 are removed. Multiples of 5 among the rest stay selected: rows 5, 10
            // and 20 stay selected, while 0 and 15 go.
            if (row % 3 == 0) {
                gone.push_back(r);
            } else {
                kept.push_back(r);
                if (row % 5 == 0) keptSelected.push_back(r);
            }
            // Doomed rows are selected too, so the removal must drop them from the selection.
            if (row % 3 == 0 || row % 5 == 0)
                view->selectionModel()->select(m->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        const RecordSet doomed(gone);
        QCOMPARE(doomed.Size(), gone.size());
        // Checks membership: a kept record, nullptr and the last doomed record.
        QVERIFY(!doomed.Contains(kept.front()) && !doomed.Contains(nullptr) && doomed.Contains(gone.back()));
        QSignalSpy told(&lists, &RecordLists::listSelectionChanged);
        lists.RemoveRecords(lpContacts, doomed);
        QVERIFY(m->Records() == kept);
        QVERIFY(lists.SelectedRecords(lpContacts) == keptSelected);
        QCOMPARE(lists.SelectedRecords(lpContacts), SelectedTheLongWay(*view));
        // One or two selection signals for a thousand removed rows.
        QVERIFY(told.size() >= 1 && told.size() <= 2);  // not once per row

        // The kept rows still sort as a stable sort of them does.
        for (int column : {1, 0}) {
            std::vector<TAbstractRecord*> expected = m->Records();
            std::stable_sort(expected.begin(), expected.end(), [&](TAbstractRecord* a, TAbstractRecord* b) {
                return m->Compare(*a, *b, column) < 0;
            });
            m->ColumnClick(column);
            QVERIFY(m->Records() == expected);
        }
    }

    void memoDoubleClickActions() {
        Fixture f;
        f.lists.ShowNode(tiMemosRoot, "");
        // memos[0] is the memo named b.
        f.lists.SelectRecord(lpMemos, f.d.memos[0]);
        QSignalSpy edit(&f.lists, &RecordLists::editRequested);
        QGuiApplication::clipboard()->setText("untouched");
        // MCtrlDblAction 0 leaves the clipboard alone, 1 copies the name, 2 copies the text.
        f.lists.MCtrlDblAction = 0;
        f.lists.MemoDoubleClicked(true);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("untouched"));
        f.lists.MCtrlDblAction = 1;
        f.lists.MemoDoubleClicked(true);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("b"));
        f.lists.MCtrlDblAction = 2;
        f.lists.MemoDoubleClicked(true);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("text of b"));
        QCOMPARE(edit.size(), 0);
        // Without Ctrl, a double click asks for the editor instead.
        f.lists.MemoDoubleClicked(false);
        QCOMPARE(edit.size(), 1);
    }


    void columnsFitAgainWhenContentsFontOrWidthChange() {
        Shown f(900);
        const std::string longName = W("Константинопольский Аполлинарий Вольдемарович");
        RecordListView* view = f.lists.ContactsView();
        QHeaderView* header = view->header();
        f.lists.ShowNode(tiContactsRoot, "");
        QVERIFY(Settled(view));
        QVERIFY(Whole(view));
        // The short phone column is as wide as its caption, not a default.
        QVERIFY(header->sectionSize(1) < 100);
        // The columns together fill the viewport exactly.
        QCOMPARE(Total(view), view->viewport()->width());

        // Longer contents: a refill fits them.
        f.d.Contact(longName, "Work", "7");
        f.lists.FillContactsAll();
        QVERIFY(Settled(view));
        QVERIFY2(header->sectionSize(0) >= QFontMetrics(view->font()).horizontalAdvance(ToQ(longName)),
                 qPrintable(QString::number(header->sectionSize(0))));
        QVERIFY(Whole(view));

        // A larger font.
        QFont big = view->font();
        // Five pixels larger than the current font.
        big.setPixelSize(QFontInfo(big).pixelSize() + 5);
        view->setFont(big);
        QVERIFY(Settled(view));
        QVERIFY2(header->sectionSize(0) >= QFontMetrics(big).horizontalAdvance(ToQ(longName)),
                 qPrintable(QString::number(header->sectionSize(0))));
        QVERIFY(Whole(view));

        // A wider list: the columns fill it.
        f.host.resize(1400, 300);
        QVERIFY(Settled(view));
        QCOMPARE(Total(view), view->viewport()->width());
        QVERIFY(Whole(view));

        // A list too narrow for all: the columns share its width, the long
        // names are cut, and no column keeps a caption wider than its cells.
        f.host.resize(450, 300);
        QVERIFY(Settled(view));
        QCOMPARE(Total(view), view->viewport()->width());
        QVERIFY(header->sectionSize(0) < QFontMetrics(big).horizontalAdvance(ToQ(longName)));
        const QAbstractItemView* cells = view;
        // No column is wider than its cells need or the header's minimum.
        for (int c = 0; c < header->count(); ++c)
            QVERIFY(header->sectionSize(c) <= std::max(cells->sizeHintForColumn(c), header->minimumSectionSize()));

        // The rows measured are spread over the whole list: a long list
        // whose first few hundred names are short still fits the long names
        // that sort after them.
        Shown many(1200);
        for (int i = 0; i < 300; ++i) {
            many.d.Contact("Al " + std::to_string(1000 + i), "Work");
            many.d.Contact(longName + " " + std::to_string(1000 + i), "Work");
        }
        many.lists.ShowNode(tiContactsRoot, "");
        QVERIFY(Settled(many.lists.ContactsView()));
        const QFontMetrics fm(many.lists.ContactsView()->font());
        QVERIFY2(many.lists.ContactsView()->header()->sectionSize(0) >= fm.horizontalAdvance(ToQ(longName)),
                 qPrintable(QString::number(many.lists.ContactsView()->header()->sectionSize(0))));
    }

    // Shown from another page, the memo list fits its width once its page
    // is up (a hidden list has no width).
    void memoColumnsFitWhenTheirPageIsShown() {
        Shown f(800);
        f.d.Memo(W("Очень длинное название заметки о поездке на дачу летом"), "M", 3.0);
        f.lists.ShowNode(tiContactsRoot, "");
        QVERIFY(Settled(f.lists.ContactsView()));
        // The memo view is hidden while the contacts page is up.
        QVERIFY(!f.lists.MemosView()->isVisible());
        f.lists.ShowNode(tiMemosRoot, "");
        RecordListView* memos = f.lists.MemosView();
        QVERIFY(memos->isVisible());
        // Once shown, the memo list fits its own width.
        QVERIFY(Settled(memos));
        QCOMPARE(Total(memos), memos->viewport()->width());
        QVERIFY(Whole(memos));
    }

    void widthsSetByHandStayAndAreStored() {
        Shown f(900);
        RecordListView* view = f.lists.ContactsView();
        QHeaderView* header = view->header();
        f.lists.ShowNode(tiContactsRoot, "");
        QVERIFY(Settled(view));
        // An empty text means no width is stored.
        QCOMPARE(view->ColumnWidthsText(), std::string());  // fitted widths are not stored

        // The user drags the phone column's right edge.
        const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
        const int wanted = header->sectionSize(1) + 90;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, header->height() / 2));
        QTest::mouseMove(header->viewport(), QPoint(edge + 45, header->height() / 2));
        QTest::mouseMove(header->viewport(), QPoint(edge + 90, header->height() / 2));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 90, header->height() / 2));
        QVERIFY(Settled(view));
        QVERIFY(view->Fitter().SizedByHand(1));
        QCOMPARE(header->sectionSize(1), wanted);
        QCOMPARE(Total(view), view->viewport()->width());  // the others fit beside it
        // One field per column, separated by "|", empty for a fitted column; only column 1 holds a
        // width.
        const std::string stored = "|" + std::to_string(wanted) + "||||";
        QCOMPARE(view->ColumnWidthsText(), stored);

        // It keeps its width through refills, a new font and a new width.
        f.d.Contact(W("Константинопольский Аполлинарий"), "Work", "7 495 000-00-00 доб. 12345");
        f.lists.FillContactsAll();
        QFont big = view->font();
        big.setPixelSize(QFontInfo(big).pixelSize() + 4);
        view->setFont(big);
        f.host.resize(1100, 300);
        QVERIFY(Settled(view));
        QCOMPARE(header->sectionSize(1), wanted);
        QVERIFY(header->sectionSize(0) >= Need(view, 0));

        // The next start reads it back; the other columns fit.
        Shown next(900);
        // Widths stored before the first fill are applied by it.
        next.lists.ContactsView()->SetColumnWidthsText(stored);
        next.lists.ShowNode(tiContactsRoot, "");
        QVERIFY(Settled(next.lists.ContactsView()));
        QCOMPARE(next.lists.ContactsView()->header()->sectionSize(1), wanted);
        QVERIFY(!next.lists.ContactsView()->Fitter().SizedByHand(0));
        QCOMPARE(Total(next.lists.ContactsView()), next.lists.ContactsView()->viewport()->width());

        // Widths stored by older runs are the user's; a bad one fits itself.
        Shown old(900);
        // Column 0 takes 50. The "x" is no number, so column 1 fits itself, and the text is
        // written back for all five columns.
        old.lists.ContactsView()->SetColumnWidthsText("50|x|");
        old.lists.ShowNode(tiContactsRoot, "");
        QVERIFY(Settled(old.lists.ContactsView()));
        QCOMPARE(old.lists.ContactsView()->header()->sectionSize(0), 50);
        QVERIFY(!old.lists.ContactsView()->Fitter().SizedByHand(1));
        QCOMPARE(old.lists.ContactsView()->ColumnWidthsText(), std::string("50|||||"));

        // A double click on the edge hands the column back to the fit.
        const int edge1 = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(edge1, header->height() / 2));
        QVERIFY(Settled(view));
        QVERIFY(!view->Fitter().SizedByHand(1));
        QCOMPARE(view->ColumnWidthsText(), std::string());

        // Every list is limited from its creation: at least 30 pixels, at
        // most the screen less two scroll bars.
        const int most = view->screen()->geometry().width() - 2 * view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (int page : {lpContacts, lpMemos, lpTasks}) {
            QHeaderView* h = f.lists.View(page)->header();
            QCOMPARE(h->minimumSectionSize(), 30);
            QCOMPARE(h->maximumSectionSize(), most);
            QVERIFY(!h->stretchLastSection());
        }
    }

    void ctrlOrAltOnAHeaderFitsTheColumnsAndAsksToStoreThem() {
        Shown f(640);
        RecordListView* view = f.lists.ContactsView();
        f.lists.ShowNode(tiContactsRoot, "");
        QSignalSpy store(&f.lists, &RecordLists::columnWidthsChanged);
        QHeaderView* header = view->header();
        const auto clickSection = [&](int section, Qt::KeyboardModifiers mods) {
            const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, mods, at);
        };

        for (Qt::KeyboardModifier mod : {Qt::ControlModifier, Qt::AltModifier}) {
            // Sets all five widths by hand to 100.
            view->SetColumnWidthsText("100|100|100|100|100|");
            QVERIFY(Settled(view));
            QCOMPARE(header->sectionSize(0), 100);
            store.clear();
            // A modified click on column 1 fits the columns and asks once to store the widths,
            // with the contacts page.
            clickSection(1, mod);
            QCOMPARE(store.size(), 1);
            QCOMPARE(store.last()[0].toInt(), int(lpContacts));
            QCOMPARE(f.lists.ContactModel()->SortColumn(), 0);  // no sorting
            // Every column fits again, filling the client width; none is
            // kept as set by hand.
            QCOMPARE(view->ColumnWidthsText(), std::string());
            QCOMPARE(Total(view), view->viewport()->width());
            QVERIFY(header->sectionSize(1) < 100);
        }
        // A plain click sorts by the column and asks nothing.
        clickSection(1, Qt::NoModifier);
        QCOMPARE(f.lists.ContactModel()->SortColumn(), 1);
        QCOMPARE(store.size(), 1);
    }

    void gridLinesKeepTheSelectedRowsText() {
        Fixture f;
        RecordListView* view = f.lists.ContactsView();
        view->setGeometry(0, 0, 640, 300);
        f.host.resize(640, 300);
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        f.lists.ShowNode(tiContactsRoot, "");
        // Bob is row 0 in name order.
        f.lists.SelectRecord(lpContacts, f.d.contacts[2]);  // Bob, row 0
        view->setFocus();
        // The cell is inset to keep its borders out of the count.
        const QRect cell = view->visualRect(f.lists.ContactModel()->index(0, 0)).adjusted(2, 2, -3, -3);
        const QRect plain = view->visualRect(f.lists.ContactModel()->index(1, 0));
        // One pixel left of where column 1 starts, on an unselected row.
        const int boundary = view->header()->sectionViewportPosition(1) - 1;

        struct Seen {
            int textPixels;
            QColor background, atBoundary;
        };
        const auto look = [&](bool grid) -> Seen {
            f.lists.SetGridLines(grid);
            const QImage shot = view->viewport()->grab().toImage();
            // The most common colour in the cell is taken as its background.
            const QColor bg = kvtest::DominantColor(shot, cell);
            return Seen{kvtest::PixelsUnlike(shot, cell, bg), bg,
                        QColor::fromRgb(shot.pixel(boundary, plain.center().y()))};
        };
        const Seen off = look(false);
        const Seen on = look(true);
        const QColor highlight = view->palette().color(QPalette::Highlight);
        // With the grid on, the selected row keeps its highlight.
        QVERIFY(kvtest::Near(on.background, highlight));
        QVERIFY2(off.textPixels > 20, qPrintable(QString::number(off.textPixels)));
        // The same number of text pixels: the grid lines do not paint over the text.
        QCOMPARE(on.textPixels, off.textPixels);
        // The grid shows between the cells of an unselected row.
        QVERIFY(kvtest::Near(off.atBoundary, view->palette().color(QPalette::Base), 8));
        QVERIFY(!kvtest::Near(on.atBoundary, view->palette().color(QPalette::Base), 8));
    }

    // Two-colour rows repaint the rows on show, and only when their look
    // changes: no change of every cell is told (a million cells would each
    // be placed by the view), and setting what is set already does nothing.
    void twoColourRowsRepaintWhatIsShownOnlyOnAChange() {
        Shown f(640);
        f.lists.ShowNode(tiContactsRoot, "");
        RecordListView* view = f.lists.ContactsView();
        ContactListModel* m = f.lists.ContactModel();
        // Counts the viewport's paint events; it filters none out.
        struct PaintCount : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) ++paints;
                return false;
            }
        } counter;
        view->viewport()->installEventFilter(&counter);
        QSignalSpy cells(m, &QAbstractItemModel::dataChanged);
        QSignalSpy look(m, &RecordListModel::lookChanged);
        const QColor red(255, 0, 0), blue(0, 0, 255);
        const struct {
            bool on;
            QColor color;
            bool changes;
        } steps[] = {
            {false, red, false},  // off already: a colour that does not show changes nothing
            {true, red, true},   {true, red, false}, {true, blue, true},
            {false, blue, true}, {false, red, false},
        };
        // Each step changes or keeps mode and colour. Only a change must emit lookChanged and
        // repaint.
        for (const auto& step : steps) {
            const int looks = look.size(), paints = counter.paints;
            f.lists.SetTwoColorMode(step.on, step.color);
            QCOMPARE(look.size(), looks + (step.changes ? 1 : 0));
            // Waits until the viewport has painted again.
            if (step.changes) QTRY_VERIFY(counter.paints > paints);
            const QVariant bg = m->data(m->index(0, 0), Qt::BackgroundRole);
            QCOMPARE(bg.isValid() ? bg.value<QColor>() : QColor(), step.on ? step.color : QColor());
        }
        // No step emits dataChanged for any cell.
        QCOMPARE(cells.size(), 0);
        view->viewport()->removeEventFilter(&counter);
    }

    void systemColoursComeFromThePalette() {
        // A dark desktop: list base dark, text light.
        const QPalette saved = QApplication::palette();
        QPalette dark = saved;
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::ButtonText, QColor(220, 220, 200));
        dark.setColor(QPalette::Highlight, QColor(0, 90, 180));
        QApplication::setPalette(dark);
        struct Case {
            unsigned value;
            QColor color;
        };
        // Each value is converted once with the application palette and once with the dark palette
        // passed in; both must give the listed colour.
        for (const Case& c : {Case{0x80000005u, QColor(30, 30, 30)}, Case{0x80000008u, QColor(230, 230, 230)},
                              Case{0x80000012u, QColor(220, 220, 200)}, Case{0x8000000Du, QColor(0, 90, 180)},
                              Case{0x80000063u, QColor(0, 0, 0)}, Case{0x000000FFu, QColor(255, 0, 0)},
                              Case{0x00804020u, QColor(0x20, 0x40, 0x80)}}) {
            QCOMPARE(WinColorToQColor(static_cast<int>(c.value)), c.color);
            QCOMPARE(WinColorToQColor(static_cast<int>(c.value), dark), c.color);
        }
        // "Color1" at its default is the list's window colour, not near black.
        Fixture f;
        f.lists.ShowNode(tiContactsRoot, "");
        // The default window colour turns into the dark palette's base colour.
        f.lists.SetTwoColorMode(true, WinColorToQColor(kSysColorWindow));
        ContactListModel* m = f.lists.ContactModel();
        QCOMPARE(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(30, 30, 30));
        QApplication::setPalette(saved);
        // Converting back gives the value the forward case started from.
        QCOMPARE(QColorToWinColor(QColor(0x20, 0x40, 0x80)), 0x804020);
    }

private:
    // The caption a contact field of the given kind shows.
    static std::string d_fieldCaption(uint8_t kind) { return TContactField(kind).GetCaption(); }
};

QTEST_MAIN(TestRecordLists)
#include "test_record_lists.moc"
