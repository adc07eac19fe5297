#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

#include "app/record_lists.h"
#include "core/contact_fields.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/search_matcher.h"
#include "support/cp1251.h"
#include "support/record_data.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::W;

namespace {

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
        d.Contact(W("Яковлев"), "Work", "3");
        d.Contact(W("анна"), "Work\\Sales", "1");
        d.Contact("Bob", "Work2", "2");
        d.Contact(W("Борис"), "Home", "5");
        d.Contact(W("Ёлкин"), "Work", "4");
        d.Memo("b", "M", 2.0);
        d.Memo("a", "M\\Sub", 1.0);
        d.Memo("C", "N", kNoDate);
        d.Task("job", "T");
        d.Task("other", "U");
        ResetContactColumns(d.fields);
        lists.SetLists(d.Lists());
        lists.SetFieldSet(&d.fields);
        lists.QuickFilterText = [this] { return filter; };
    }
};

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
            Fixture f;
            f.lists.ShowSubgroups = c.subgroups;
            f.filter = W(c.filter);
            QSignalSpy shown(&f.lists, &RecordLists::nodeShown);
            f.lists.ShowNode(c.image, c.path);
            QCOMPARE(f.lists.CurrentPage(), c.page);
            QCOMPARE(shown.size(), 1);
            const RecordListModel* m = f.lists.View(c.page)->ListModel();
            if (c.page == lpTasks) {
                QCOMPARE(m->rowCount(), c.image == tiTasksRoot ? 2 : 1);
                QCOMPARE(m->columnCount(), 3);
                continue;
            }
            QCOMPARE(Column(*m, c.page == lpMemos ? 1 : 0), c.names);
            QVERIFY(!f.lists.TreeChangeInProgress());
        }
    }

    void badExpressionInTheFilterRaisesOnceBeforeAnyRecord() {
        SetUseRegExpSearch(true);
        struct Restore {
            ~Restore() {
                SetUseRegExpSearch(false);
                ClearSearchCache();
            }
        } restore;
        Fixture f;
        f.lists.ShowNode(tiContactGroup, "Work");
        const QStringList before = Column(*f.lists.ContactModel(), 0);
        f.filter = "(";
        for (int image : {tiContactsRoot, tiContactGroup, tiMemosRoot}) {
            QSignalSpy shown(&f.lists, &RecordLists::nodeShown);
            QVERIFY_THROWS_EXCEPTION(ERegExpr, f.lists.ShowNode(image, "Work"));
            QCOMPARE(shown.size(), 0);
            QCOMPARE(Column(*f.lists.ContactModel(), 0), before);  // the list keeps what it showed
            QVERIFY(!f.lists.TreeChangeInProgress());
        }
        // Raised before the walk: an empty list raises too.
        Data empty;
        QWidget host;
        RecordLists lists{&host};
        lists.SetLists(empty.Lists());
        lists.QuickFilterText = [] { return std::string("a&[b"); };
        QVERIFY_THROWS_EXCEPTION(ERegExpr, lists.FillContactsAll());
        // A valid expression filters as usual; a letter takes no filter at all.
        f.filter = W("Б.Р");
        f.lists.ShowNode(tiContactsRoot, "");
        QCOMPARE(Column(*f.lists.ContactModel(), 0), QStringList{"Борис"});
        f.filter = "(";
        f.lists.ShowNode(tiLetter, "B");
        QCOMPARE(Column(*f.lists.ContactModel(), 0), QStringList{"Bob"});
    }

    void toggleSorting() {
        Fixture f;
        f.lists.ShowNode(tiContactsRoot, "");
        ContactListModel* m = f.lists.ContactModel();
        QCOMPARE(m->columnCount(), 5);
        QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 ToQ(d_fieldCaption(TContactField::kPhone)));
        auto* view = f.lists.ContactsView();
        f.lists.SelectRecord(lpContacts, f.d.contacts[3]);  // Борис stays selected through sorts

        struct Step {
            int click;
            QStringList phones;
        };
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
        QCOMPARE(view->header()->sortIndicatorOrder(), Qt::DescendingOrder);

        // The sort state stays for the next fill.
        f.lists.ShowNode(tiContactGroup, "Work");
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
        for (uint8_t kind = 0; kind <= TContactField::kAdditional; ++kind)
            fields.Add(TContactField(kind, kind == TContactField::kAdditional ? W("Должность") : ""));
        int i = 0;
        for (const char* t : texts) {
            const std::string v = W(t);
            auto* c = d.Contact(v, v, v);
            c->comment = v;
            c->default_mail = v;
            c->default_web = v;
            c->AddAddress(v, "");
            if (i % 3) c->AddAdditionalField(W("Должность"), v);
            c->creation = 40000 + (i * 7) % 5;
            c->modification = 40000 - i % 4;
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
                m->SetSort(static_cast<int>(col), descending);
                m->SetRecords(all);
                std::vector<TAbstractRecord*> expected = all;
                std::stable_sort(expected.begin(), expected.end(), [&](TAbstractRecord* a, TAbstractRecord* b) {
                    const int c = fields[col].CompareRecords(static_cast<TAddressRecord&>(*a),
                                                             static_cast<TAddressRecord&>(*b));
                    return descending ? c > 0 : c < 0;
                });
                QVERIFY2(m->Records() == expected, qPrintable(QString("column %1 %2").arg(col).arg(descending)));
            }
        }
    }

    void memoAndTaskSorting() {
        Fixture f;
        f.lists.ShowNode(tiMemosRoot, "");
        MemoListModel* m = f.lists.MemoModel();
        m->ColumnClick(0);  // the date column is the sort column: reversed
        QCOMPARE(Column(*m, 1), (QStringList{"C", "b", "a"}));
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
        const QModelIndex cell = m->index(m->RowOf(bob), 0);

        const QColor buttonText = QApplication::palette().color(QPalette::ButtonText);
        struct Case {
            uint16_t style;
            QColor color;
            bool underline, strike;
        };
        for (const Case& c : {Case{0x0102, QColor(0, 128, 0), true, false}, Case{0x0007, buttonText, false, false},
                              Case{0x0201, QColor(255, 0, 0), false, true}, Case{0x0003, QColor(0, 0, 255), false, false},
                              Case{0x0000, QColor(0, 0, 0), false, false}}) {
            bob->display_style = c.style;
            QCOMPARE(m->data(cell, Qt::ForegroundRole).value<QColor>(), c.color);
            const QVariant font = m->data(cell, Qt::FontRole);
            QCOMPARE(font.isValid() && font.value<QFont>().underline(), c.underline);
            QCOMPARE(font.isValid() && font.value<QFont>().strikeOut(), c.strike);
        }

        // The style actions on the selection.
        QSignalSpy modified(&f.lists, &RecordLists::dataModified);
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
        for (const Action a : {Action{3, 0x0101}, Action{8, 0x0201}, Action{4, 0x0202}, Action{7, 0x0102},
                               Action{5, 0x0103}, Action{1, 0x0000}}) {
            QVERIFY(f.lists.ChangeDrawStyle(a.tag));
            QCOMPARE(bob->display_style, a.after);
        }
        QCOMPARE(modified.size(), 6);
        QCOMPARE(bob->id, idBefore);
        QCOMPARE(bob->modification, modBefore);

        // Two-colour rows: even rows take Color1, counting from 0.
        f.lists.SetTwoColorMode(true, QColor(1, 2, 3));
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
        QCOMPARE(f.lists.CountStatusText(), QString::fromUtf8("Контактов: 2/5"));
        QCOMPARE(f.lists.FilterStatusText(), QString());
        f.filter = "Bob";
        QSignalSpy status(&f.lists, &RecordLists::statusChanged);
        f.lists.ShowNode(tiContactsRoot, "");
        QCOMPARE(status.last()[0].toString(), QString::fromUtf8("(фильтр)"));
        QCOMPARE(status.last()[1].toString(), QString::fromUtf8("Контактов: 1/5"));
        f.lists.ShowNode(tiMemoGroup, "N");
        QCOMPARE(f.lists.CountStatusText(), QString::fromUtf8("Заметок: 0/3"));  // the filter applies to memos
        f.filter.clear();
        f.lists.ShowNode(tiTasksRoot, "");
        QCOMPARE(f.lists.CountStatusText(), QString::fromUtf8("Заданий: 2/2"));
    }

    void selectAfterFillAndSelectionSignals() {
        Fixture f;
        QSignalSpy changed(&f.lists, &RecordLists::listSelectionChanged);
        f.lists.SelectAfterFill = f.d.contacts[4];
        f.lists.ShowNode(tiContactGroup, "Work");
        QCOMPARE(f.lists.SelectedRecords(lpContacts), std::vector<TAbstractRecord*>{f.d.contacts[4]});
        QVERIFY(f.lists.SelectAfterFill == nullptr);
        QCOMPARE(changed.size(), 0);  // a fill tells nobody

        // Every fill clears it, also when the record is not listed.
        f.lists.SelectAfterFill = f.d.contacts[3];
        f.lists.ShowNode(tiContactGroup, "Work");
        QVERIFY(f.lists.SelectedRecords(lpContacts).empty());
        QVERIFY(f.lists.SelectAfterFill == nullptr);

        f.lists.SelectFirstItemIfNone(lpContacts);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.lists.FocusedRecord(lpContacts), f.lists.ContactModel()->Record(0));
        f.lists.SelectFirstItemIfNone(lpContacts);  // something is selected: nothing to do
        QCOMPARE(changed.size(), 1);

        // A record command's refill (no tree change) tells once, at its end.
        f.lists.SelectAfterFill = f.d.contacts[0];
        f.lists.FillContactsByGroup("Work");
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.last()[0].toInt(), int(lpContacts));
        QCOMPARE(f.lists.SelectedRecords(lpContacts), std::vector<TAbstractRecord*>{f.d.contacts[0]});
    }

    void memoDoubleClickActions() {
        Fixture f;
        f.lists.ShowNode(tiMemosRoot, "");
        f.lists.SelectRecord(lpMemos, f.d.memos[0]);
        QSignalSpy edit(&f.lists, &RecordLists::editRequested);
        QGuiApplication::clipboard()->setText("untouched");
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
        f.lists.MemoDoubleClicked(false);
        QCOMPARE(edit.size(), 1);
    }

private:
    static std::string d_fieldCaption(uint8_t kind) { return TContactField(kind).GetCaption(); }
};

QTEST_MAIN(TestRecordLists)
#include "test_record_lists.moc"
