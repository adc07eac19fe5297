// The nearest-dates window: the automatic and the manual check, its views
// and navigator, its orders, going to a contact, printing and the
// spreadsheet.
#include <QAbstractButton>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "core/event_date.h"
#include "core/records.h"
#include "core/settings_pool.h"
#include "dialogs/nearest_dates.h"
#include "list_window_support.h"
#include "platform/shell_open.h"
#include "support/clock_at.h"
#include "support/cp1251.h"
#include "support/event_dates.h"
#include "support/temp_dir.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using namespace kvtest;

namespace {

// The tests add 0.4 to these dates, so the pinned clock stands partway into the day rather than at
// its very start.
TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// before acts as the number of days ahead a date is reported. A birthday 9 days off with 3 is not
// reported, while one 3 days off with 5 is.
std::string Stored(int y, int m, int d, int mode, int before, const char* description_utf8) {
    return kvtest::StoredEventDate(y, m, d, mode, before, W(description_utf8));
}

// GetId is called before the record goes into the list. The list owns the record afterwards, and
// the returned pointer is valid only while that list lives.
TAddressRecord* AddContact(TAddressList& list, const char* name_utf8, StringList dates) {
    auto contact = std::make_unique<TAddressRecord>();
    contact->fio = W(name_utf8);
    contact->dates = std::move(dates);
    contact->GetId();
    return list.Add(std::move(contact));
}

// Texts are taken in display order of the top-level rows, so the comparisons below check sorting
// as well as content.
QStringList Column(const QTreeWidget& list, int column) {
    QStringList out;
    for (int i = 0; i < list.topLevelItemCount(); ++i) out << list.topLevelItem(i)->text(column);
    return out;
}

// This relies on the modal dialog that WhenModal hands over being the nearest-dates form.
TNearestDatesForm& Form(QDialog& dialog) { return static_cast<TNearestDatesForm&>(dialog); }

}  // namespace

class NearestDatesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetIniFolder(dir_.path()); }

    void automaticCheckWithoutRowsShowsNothing();
    void automaticCheckShowsTheBirthdayAndOkGoesToTheContact();
    void manualCheckUsesAndSavesTheViewMode();
    void navigatorClampsMonthsAndKeepsTheInfoLine();
    void ordersByDefaultKeyAndByColumns();
    void printsAndSendsTheListToASpreadsheet();

private:
    TempDir dir_;
};

// On 1 June the birthday on 10 June is 9 days off, beyond its 3-day reminder. The automatic check
// then shows no window, does not beep and jumps nowhere, yet it still returns true.
void NearestDatesTest::automaticCheckWithoutRowsShowsNothing() {
    ClockAt clock(D(2024, 6, 1) + 0.4);
    TAddressList contacts;
    AddContact(contacts, "Анна", {Stored(1980, 6, 10, 2, 3, "день рождения")});
    RecordingHost host;
    bool shown = true;
    // shown starts true, so the later check passes only if no dialog opened and WhenModal wrote
    // back false.
    WhenModal([](QDialog& d) { d.reject(); }, &shown);
    QVERIFY(ShowNearestDates(nullptr, host, contacts, false, {}));
    // Queued events are processed so that a window shown late would still be caught before the
    // checks.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(host.beeps, 0);
    QVERIFY(host.gotos.empty());
    QVERIFY(!NearestDatesWindow());
}

// On 7 June only Анна's date (10 June, reminder 5) is due. Column 0 shows the original date with
// its year, and in the automatic check column 3 holds the days left, 3.
void NearestDatesTest::automaticCheckShowsTheBirthdayAndOkGoesToTheContact() {
    ClockAt clock(D(2024, 6, 7) + 0.4);
    TAddressList contacts;
    AddContact(contacts, "Борис", {Stored(1970, 1, 1, 2, 3, "новый год")});
    const TAddressRecord* anna = AddContact(contacts, "Анна", {Stored(1980, 6, 10, 2, 5, "день рождения")});
    RecordingHost host;
    bool shown = false, secondRefused = false;
    WhenModal(
        [&](QDialog& d) {
            TNearestDatesForm& form = Form(d);
            QVERIFY(!form.ChangeDatePanel->isVisible());
            QVERIFY(form.EventsListView->isVisible());
            QCOMPARE(Column(*form.EventsListView, 0), QStringList{"10.06.1980"});
            QCOMPARE(Column(*form.EventsListView, 1), QStringList{Q("Анна")});
            QCOMPARE(Column(*form.EventsListView, 2), QStringList{Q("день рождения")});
            QCOMPARE(Column(*form.EventsListView, 3), QStringList{"3"});
            QCOMPARE(form.EventsListView->headerItem()->text(3), Q("Осталось (дн.)"));
            QCOMPARE(form.EventsListView->topLevelItem(0)->toolTip(2), ToQ(anna->GetHintText()));
            // One window at a time: a second check waits.
            RecordingHost other;
            // While the window is open a second call is refused, which is checked after the window
            // closes.
            secondRefused = !ShowNearestDates(nullptr, other, contacts, true, {});
            QVERIFY(form.GotoRecItem->isEnabled());
            // Going to the record closes the window and hands the contact's key to the host.
            form.GotoRecItem->trigger();
        },
        &shown);
    QVERIFY(ShowNearestDates(nullptr, host, contacts, false, {}));
    QVERIFY(shown);
    QVERIFY(secondRefused);
    // Exactly one beep is expected when the automatic check finds rows.
    QCOMPARE(host.beeps, 1);
    QCOMPARE(host.gotos, std::vector<std::string>{anna->RecordKey()});
    QCOMPARE(host.posts, (std::vector<int>{0x90E, 0x909}));
    QVERIFY(!NearestDatesWindow());
}

// A stored mode of 7 opens the manual check in the Day view. Switching views stores the new mode,
// and Month ends up stored as 2.
void NearestDatesTest::manualCheckUsesAndSavesTheViewMode() {
    ClockAt clock(D(2024, 6, 20) + 0.4);
    IniWriteInteger(GetIniFileName(), "NearestDates", "Mode", 7);
    TAddressList contacts;
    AddContact(contacts, "Анна", {Stored(1980, 6, 10, 2, 2, "день рождения")});
    RecordingHost host;
    bool shown = false;
    WhenModal(
        [&](QDialog& d) {
            TNearestDatesForm& form = Form(d);
            QVERIFY(form.ChangeDatePanel->isVisible());
            QCOMPARE(form.ViewMode, DatesView::Day);
            QVERIFY(form.Day_SpeedButton->isChecked());
            // On 20 June the Day view holds no event, so the no-data label replaces the list and
            // the info line is hidden.
            QVERIFY(form.NoDataLabel->isVisible());
            QVERIFY(!form.EventsListView->isVisible());
            QVERIFY(!form.InfoLabel->isVisible());

            form.Month_SpeedButton->click();
            QCOMPARE(form.ViewMode, DatesView::Month);
            QVERIFY(form.InfoLabel->isVisible());
            QCOMPARE(form.InfoLabel->text(), Q("Июнь, 2024"));
            QVERIFY(form.InfoLabel->font().bold());
            // In the manual check column 3 holds the reminder days, 2, under a different header
            // from the days-left column of the automatic check.
            QCOMPARE(Column(*form.EventsListView, 3), QStringList{"2"});
            QCOMPARE(form.EventsListView->headerItem()->text(3), Q("Напомнить за... (дн.)"));
            // Closing without a choice goes nowhere.
            form.EventsListView->topLevelItem(0)->setSelected(true);
            form.CloseBtn->click();
        },
        &shown);
    QVERIFY(ShowNearestDates(nullptr, host, contacts, true, {}));
    QVERIFY(shown);
    QCOMPARE(host.beeps, 0);
    QVERIFY(host.gotos.empty());
    QCOMPARE(IniReadInteger(GetIniFileName(), "NearestDates", "Mode", -1), 2);
}

// The next-month button clamps 31 January to 29 February 2024, the last day of that month, and the
// typed field follows the base date.
void NearestDatesTest::navigatorClampsMonthsAndKeepsTheInfoLine() {
    ClockAt clock(D(2024, 1, 31) + 0.4);
    TAddressList contacts;
    AddContact(contacts, "Анна", {Stored(1980, 2, 29, 2, 0, "високосный")});
    RecordingHost host;
    TNearestDatesForm form(host, nullptr, true);
    form.ContactsList = &contacts;
    form.SetBaseDate(D(2024, 1, 31));
    form.SetViewMode(DatesView::Month);
    QCOMPARE(form.GetEventsCount(), 0);
    form.NSpeedButton->click();
    QCOMPARE(form.BaseDate, D(2024, 2, 29));
    QLineEdit* typed = form.findChild<QWidget*>("DateTimePicker")->findChild<QLineEdit*>();
    QCOMPARE(typed->displayText(), QString("29.02.2024"));
    QCOMPARE(form.InfoLabel->text(), Q("Февраль, 2024"));
    QCOMPARE(form.GetEventsCount(), 1);

    form.Week_SpeedButton->click();
    // The week shown runs Monday 26.02 to Sunday 03.03.
    QCOMPARE(form.InfoLabel->text(), Q("неделя 9 (26.02.2024-03.03.2024)"));
    form.PSpeedButton->click();
    // In Week view the previous button steps back seven days, so 29 Feb becomes 22 Feb. That week
    // does not hold the 29th.
    QCOMPARE(form.BaseDate, D(2024, 2, 22));
    QCOMPARE(form.GetEventsCount(), 0);

    // A date typed into the field moves the base date too, once it is whole;
    // a day not in the calendar is said and moves nothing.
    form.show();
    // Each row gives the keys typed, the text the field must show, the base date expected and
    // whether the problem line is visible.
    const struct {
        const char* keys;
        QString shown;
        TDateTime base;
        bool said;
    } cases[] = {{"2702", "27.02.____", D(2024, 2, 22), false},
                 {"2023", "27.02.2023", D(2023, 2, 27), false},
                 {"31022023", "31.02.2023", D(2023, 2, 27), true}};
    for (const auto& c : cases) {
        // Everything is selected only when the field is complete, so keys typed after a partial
        // date go on filling the mask instead of replacing it.
        if (typed->displayText().indexOf('_') < 0) typed->selectAll();
        QTest::keyClicks(typed, c.keys);
        QCOMPARE(typed->displayText(), c.shown);
        QCOMPARE(form.BaseDate, c.base);
        auto* line = form.findChild<QLabel*>("DateProblemLabel");
        QVERIFY(line);
        QCOMPARE(line->isVisible(), c.said);
    }
    // 27 February 2023 is a Monday, so its week holds the 28th, which 2023 uses for the missing
    // 29th.
    QCOMPARE(form.GetEventsCount(), 1);  // 28 February stands in for the 29th
}

void NearestDatesTest::ordersByDefaultKeyAndByColumns() {
    // On 30 Dec 2020 the Week view spans 28 Dec to 3 Jan and holds all three dates.
    ClockAt clock(D(2020, 12, 30) + 0.4);
    TAddressList contacts;
    AddContact(contacts, "борис", {Stored(1970, 1, 2, 2, 10, "январь")});
    AddContact(contacts, "Анна", {Stored(1985, 12, 30, 2, 9, "декабрь")});
    AddContact(contacts, "Вера", {Stored(2001, 12, 31, 2, 30, "канун")});
    RecordingHost host;
    TNearestDatesForm form(host, nullptr, true);
    form.ContactsList = &contacts;
    form.SetBaseDate(D(2020, 12, 30));
    form.SetViewMode(DatesView::Week);
    // The week of 28 December to 3 January: December first.
    QCOMPARE(Column(*form.EventsListView, 2), (QStringList{Q("декабрь"), Q("канун"), Q("январь")}));

    // Анна, борис, Вера shows the names compared without regard to case.
    form.SortByColumn(1, false);  // names as text, case aside
    QCOMPARE(Column(*form.EventsListView, 1), (QStringList{Q("Анна"), Q("борис"), Q("Вера")}));
    // Column 3 sorts as numbers, so 9 comes before 10.
    form.SortByColumn(3, false);  // days as numbers: 9 before 10
    QCOMPARE(Column(*form.EventsListView, 3), (QStringList{"9", "10", "30"}));
    // Ordering by full dates puts 1970, 1985 and 2001 in that order.
    form.SortByColumn(0, true);  // full dates, years included
    QCOMPARE(Column(*form.EventsListView, 2), (QStringList{Q("январь"), Q("декабрь"), Q("канун")}));
    form.SortByColumn(0, false);  // nearness of the anniversary to today
    QCOMPARE(Column(*form.EventsListView, 2), (QStringList{Q("декабрь"), Q("канун"), Q("январь")}));

    // Shown, the list is ordered by the fourth column.
    form.SortByColumn(1, false);
    form.show();
    QCOMPARE(Column(*form.EventsListView, 3), (QStringList{"9", "10", "30"}));
    // After showing, the list is ordered again and exactly one row is selected.
    QCOMPARE(form.EventsListView->selectedItems().size(), 1);
    form.reject();
}

void NearestDatesTest::printsAndSendsTheListToASpreadsheet() {
    // The check reads the printed PDF back as text and needs pdftotext on the path, so the test is
    // skipped without it.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("poppler-utils is not installed");
    ClockAt clock(D(2024, 6, 7) + 0.4);
    TAddressList contacts;
    AddContact(contacts, "Анна", {Stored(1980, 6, 10, 2, 5, "день рождения")});
    AddContact(contacts, "Борис", {Stored(1975, 6, 8, 2, 1, "именины")});
    RecordingHost host;
    TNearestDatesForm form(host, nullptr, false);
    form.ContactsList = &contacts;
    form.FillEvents();

    const QString pdf = QString::fromStdString((dir_ / "dates.pdf").string());
    // printInto makes the host print into this PDF file.
    host.printInto = pdf;
    form.PrintListItem->trigger();
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(Q("Ближайшие даты по состоянию на: 07.06.2024")), qPrintable(text));
    QVERIFY(text.contains(QRegularExpression(Q("Дата печати:\\s+07\\.06\\.2024"))));
    QVERIFY(text.contains(QRegularExpression(Q("Всего записей:\\s+2"))));
    QVERIFY(text.contains(QRegularExpression(Q("Cтраница:\\s+1"))));
    QVERIFY(text.contains(Q("именины")));

    TempDir cache;
    // The standard cache location is pointed at a temporary folder for this test and is unset at
    // its end.
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache.path().string()));
    FakeShellOpen& shell = host.desktop;
    ScriptedPrompts prompts(form);
    QVERIFY(form.SendToExcelItem->isEnabled());
    // When the fake shell open succeeds there is one call and no prompt.
    form.SendToExcelItem->trigger();
    QCOMPARE(int(shell.calls.size()), 1);
    QVERIFY(prompts.asked().empty());
    // Making the open fail must produce exactly one info notice, and the path it ends with is the
    // target passed to the shell.
    shell.result = false;
    form.SendToExcelItem->trigger();
    QCOMPARE(int(prompts.asked().size()), 1);
    // No program took the workbook: a notice says where it is.
    QCOMPARE(prompts.asked()[0].kind, PromptKind::Info);
    QVERIFY2(prompts.asked()[0].text.contains(Q("Книга сохранена в файле:")) &&
                 prompts.asked()[0].text.endsWith(shell.calls.back().target),
             qPrintable(prompts.asked()[0].text));
    qunsetenv("XDG_CACHE_HOME");
}

QTEST_MAIN(NearestDatesTest)
#include "test_nearest_dates.moc"
