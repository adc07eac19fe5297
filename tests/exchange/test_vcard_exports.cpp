/*
 * Checks the vCard (.vcf) and vCalendar (.vcs) exporters: value encoding for each charset setting,
 * UTC time stamps, the options dialog, card and event layouts, the mapping read from the settings
 * file, split-file output and read-back by Python's vobject package. Tests that depend on time pin
 * the zone with MoscowTime and the clock with SetClockOverride, restoring both afterwards.
 * FakeOwner stands in for the dialog. Its check states set SplitFiles and ServiceInfo, and its
 * radio states choose Charset 0, 1 or 2.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>

#include "core/settings_pool.h"
#include "core/utils.h"
#include "exchange/vcard_export.h"
#include "export_fixture.h"

using namespace kv;
using namespace kvtest;

namespace {

// The times below are worked out for Moscow: the test says so itself rather
// than relying on the environment it was started in.
class MoscowTime {
public:
    // Saves any prior TZ, then calls tzset so the C library's local-time conversions use the new
    // zone at once.
    MoscowTime() {
        if (const char* tz = std::getenv("TZ")) was_ = tz;
        ::setenv("TZ", "Europe/Moscow", 1);
        ::tzset();
    }
    // Restores the saved TZ, or removes the variable if none was set, then tzset again.
    ~MoscowTime() {
        if (was_) ::setenv("TZ", was_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    // Not copyable, so the zone is restored exactly once.
    MoscowTime(const MoscowTime&) = delete;
    MoscowTime& operator=(const MoscowTime&) = delete;

private:
    // Left empty when TZ was unset, telling the destructor to unset it rather than set an empty
    // value.
    std::optional<std::string> was_;
};

// Charset 0 adds no parameters and only turns CR, LF and CRLF into spaces, keeping tabs. Charset 1
// always uses quoted-printable, encoding non-ASCII bytes, dots, equals signs and line breaks but
// keeping letters, digits and spaces. Charset 2 converts to UTF-8, where one input byte may become
// three, and adds quoted-printable only when the value holds a line break.
TEST(VCardExport, EncodedValuesByCharset) {
    const struct {
        int charset;
        std::string in;
        std::string params;
        std::string value;
    } cases[] = {
        {0, W("Иван Пётр"), "", W("Иван Пётр")},
        {0, "a\r\nb\nc\rd\te", "", "a b c d\te"},
        {1, W("Иван Пётр"), ";CHARSET=WINDOWS-1251;QUOTED-PRINTABLE", "=C8=E2=E0=ED =CF=B8=F2=F0"},
        {1, "a.b=c\r\nZz 09", ";CHARSET=WINDOWS-1251;QUOTED-PRINTABLE", "a=2Eb=3Dc=0D=0AZz 09"},
        {2, W("Иван"), ";CHARSET=UTF-8", "Иван"},
        {2, "\x88", ";CHARSET=UTF-8", "\xE2\x82\xAC"},  // the euro sign: three bytes
        {2, W("ё\r\nx"), ";CHARSET=UTF-8;QUOTED-PRINTABLE", "=D1=91=0D=0Ax"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TVCFExportClass format;
        format.Charset = static_cast<std::uint8_t>(c.charset);
        const auto encoded = format.EncodeValue(c.in);
        EXPECT_EQ(encoded.params, c.params);
        EXPECT_EQ(encoded.value, c.value);
    }
}

// Without the flag local time is written unchanged; with it the zone offset is subtracted and Z
// appended. For example, 23:59 local gives 20:59Z, and 01:02:03 on the first day of a year moves
// back across the day, month and year to 22:02:03.
TEST(VCardExport, TimesInUtcWhenMarkedZ) {
    const MoscowTime moscow;  // three hours ahead of UTC
    EXPECT_EQ(FormatVCardTime(At(2024, 12, 31, 23, 59, 0), false), "20241231T235900");
    EXPECT_EQ(FormatVCardTime(At(2024, 12, 31, 23, 59, 0), true), "20241231T205900Z");
    EXPECT_EQ(FormatVCardTime(At(2025, 1, 1, 1, 2, 3), true), "20241231T220203Z");
    // Summer time of past years, and the day the clocks went forward, through
    // one clock that keeps each day's offset.
    TUtcClock clock;
    // Expected offsets are four hours in the summers and three in the winter, as the zone data
    // gives for those days. On the change day, 01:30 is still three hours ahead and 04:00 already
    // four.
    const struct {
        TDateTime local;
        const char* utc;
    } cases[] = {
        {At(1990, 7, 1, 12, 0, 0), "19900701T080000Z"},  {At(1990, 1, 1, 12, 0, 0), "19900101T090000Z"},
        {At(2010, 3, 28, 1, 30, 0), "20100327T223000Z"}, {At(2010, 3, 28, 4, 0, 0), "20100328T000000Z"},
        {At(2010, 3, 28, 23, 0, 0), "20100328T190000Z"}, {At(1990, 7, 1, 23, 59, 59), "19900701T195959Z"},
    };
    const TUtcClock unlearnt;  // converts time by time, as threads sharing it do
    // The same clock runs through all cases and may reuse a day's offset kept from an earlier
    // case. Each result must match the const clock's fresh conversion, so nothing kept can change
    // an answer.
    for (const auto& c : cases) {
        std::string out, known, unknown;
        clock.AppendVCardTime(out, c.local);
        EXPECT_EQ(out, c.utc);
        clock.AppendKnownVCardTime(known, c.local);
        EXPECT_EQ(known, c.utc);
        unlearnt.AppendKnownVCardTime(unknown, c.local);
        EXPECT_EQ(unknown, c.utc);
    }
}

// A declined dialog makes Prepare return false. The first group holds two checkboxes, initially
// off and on. The second is a three-way radio group starting on its second item, quoted-printable.
TEST(VCardExport, OptionsAskedAndTaken) {
    TVCFExportClass format;
    FakeOwner owner;
    owner.answer = false;
    EXPECT_FALSE(format.Prepare(owner));
    EXPECT_EQ(U(owner.caption), "Экспорт в vCard");
    ASSERT_EQ(owner.offered.size(), 2u);
    EXPECT_EQ(U(owner.offered[0].caption), "Параметры");
    EXPECT_FALSE(owner.offered[0].radio);
    EXPECT_EQ(owner.offered[0].states, "01");
    EXPECT_EQ(U(owner.offered[1].items[1]), "Quoted-Printable / Native");
    EXPECT_TRUE(owner.offered[1].radio);
    EXPECT_EQ(owner.offered[1].states, "010");

    const struct {
        const char* checks;
        const char* charset;
        bool split, service;
        int expected;
    } cases[] = {{"01", "010", false, true, 1}, {"10", "001", true, false, 2}, {"11", "100", true, true, 0}};
    // The first check is SplitFiles and the second ServiceInfo. Charset is the index of the set
    // radio item, so "001" gives 2.
    for (const auto& c : cases) {
        owner.answer = true;
        owner.states = {c.checks, c.charset};
        // A fresh exporter for each case shows the options come from the owner's answers each
        // time.
        TVCSExportClass calendar;
        ASSERT_TRUE(calendar.Prepare(owner));
        EXPECT_EQ(calendar.SplitFiles, c.split);
        EXPECT_EQ(calendar.ServiceInfo, c.service);
        EXPECT_EQ(calendar.Charset, c.expected);
    }
}

// The clock is pinned at noon Moscow time, so the X-ZT-TIMESTAMP line reads 09:00Z.
TEST(VCardExport, CardLayout) {
    const MoscowTime moscow;
    SetClockOverride(At(2025, 6, 1, 12, 0, 0));
    auto c = RichContact();
    c->AddEmail("a.b@x.ru", "");
    c->AddAdditionalField("Title", "Dr. Who");
    // Pairs of vCard property and additional field name. Only TITLE and X-ICQ are written: X-NONE
    // names no field of this contact, and "icq" does not match "ICQ", so the lookup is
    // case-sensitive.
    TVCFExportClass format({{"TITLE", "Title"}, {"X-ICQ", "ICQ"}, {"X-NONE", W("Нет такого")}, {"X-CASE", "icq"}});
    format.Charset = kCharsetQuotedPrintable;
    format.ServiceInfo = true;
    format.AddRecord(*c);
    // Clearing the override keeps the pinned time out of later tests.
    SetClockOverride(kNoDate);
    ASSERT_EQ(format.ItemCount(), 1u);
    // Punctuation is encoded too, and the same value serves N and FN.
    const std::string qpName = "=C8=E2=E0=ED=EE=E2=2C =CF=B8=F2=F0=3B =22=CF=E5=F2=FF=22 =26 =3Cscript=3Ealert=281=29=3C=2Fscript=3E";
    // The 112 phone, which has no description, and the postal address are not in the card. The
    // source, timestamp and group lines appear because ServiceInfo is set. REV is the last change
    // in UTC.
    EXPECT_EQ(std::string(format.Item(0)),
              "BEGIN:VCARD\r\nVERSION:2.1\r\n"
              "N;CHARSET=WINDOWS-1251;QUOTED-PRINTABLE:" + qpName + "\r\n"
              "FN;CHARSET=WINDOWS-1251;QUOTED-PRINTABLE:" + qpName + "\r\n"
              "TEL;PREF;HOME:+7 495 123-45-67\r\nTEL;PREF;WORK:8 (916) 000-00-01\r\n"
              "EMAIL;PREF;INTERNET:petr@example.ru\r\nEMAIL;INTERNET:a.b@x.ru\r\n"
              "URL;HOME:www.example.ru/?a=1&b=2\r\n"
              "NOTE;CHARSET=WINDOWS-1251;QUOTED-PRINTABLE:" +
                  format.EncodeValue(c->comment).value + "\r\n"
              "TITLE;CHARSET=WINDOWS-1251;QUOTED-PRINTABLE:Dr=2E Who\r\n"
              "X-ICQ;CHARSET=WINDOWS-1251;QUOTED-PRINTABLE:12345\r\n"
              "X-SOURCE:ZT (" + GetVersionString() + ")\r\n"
              "X-ZT-TIMESTAMP:20250601T090000Z\r\n"
              "X-ZT-GROUP;CHARSET=WINDOWS-1251;QUOTED-PRINTABLE:=C4=F0=F3=E7=FC=FF=5C=D8=EA=EE=EB=E0\r\n"
              "REV:20241231T205900Z\r\nEND:VCARD\r\n");

    // Without service lines, and a blank remark leaves NOTE out.
    auto plain = PlainContact("P");
    // A remark of only spaces and line breaks counts as blank.
    plain->comment = " \r\n ";
    TVCFExportClass bare;
    bare.AddRecord(*plain);
    // With charset 0 an ASCII name has no parameters. REV is midnight of the modification day in
    // Moscow, hence 21:00Z the day before.
    EXPECT_EQ(bare.Item(0), "BEGIN:VCARD\r\nVERSION:2.1\r\nN:P\r\nFN:P\r\nREV:20210304T210000Z\r\nEND:VCARD\r\n");
}

// Entries come from the [vCard.export.mapping] section of kvarnel.ini in the settings folder, read
// as cp1251; the trailing blank line adds no entry.
TEST(VCardExport, MappingReadFromTheSettingsFile) {
    TempDir dir;
    WriteCp1251File(dir / "kvarnel.ini", "[vCard.export.mapping]\r\nTITLE=Должность\r\nX-ICQ=ICQ\r\n\r\n");
    const auto before = GetIniFolder();
    SetIniFolder(dir.path());
    const TVCardMapping mapping = ReadVCardExportMapping();
    // Clears the loaded settings before the folder is restored, so later reads do not see this
    // temporary file.
    IniPool().Clear();
    SetIniFolder(before);
    EXPECT_EQ(mapping, (TVCardMapping{{"TITLE", W("Должность")}, {"X-ICQ", "ICQ"}}));
}

// The same card in each character set, read back by python3-vobject.
TEST(VCardExport, ReadBackByVobjectInEachCharset) {
    // Each file must parse as exactly one card. Charset 0 is decoded as cp1251 and the others as
    // UTF-8.
    TempDir dir;
    const auto c = RichContact();
    for (int charset : {0, 1, 2}) {
        SCOPED_TRACE(charset);
        TVCFExportClass format;
        FakeOwner owner;
        // The position of the 1 in the radio states selects charset 0, 1 or 2.
        owner.states = {"01", charset == 0 ? "100" : charset == 1 ? "010" : "001"};
        const auto file = dir / ("out" + std::to_string(charset) + ".vcf");
        ASSERT_TRUE(Export(format, {c.get()}, file, &owner));
        const ProgramResult read = Python(dir, std::string(R"(
import io, sys, vobject
from vobject.base import getLogicalLines, textLineToContentLine
data = open(sys.argv[1], 'rb').read()
text = data.decode(')") + (charset == 0 ? "cp1251" : "utf-8") + R"(')
print(len(list(vobject.readComponents(text))))
# The card reader takes values by vCard 3.0 rules, where a comma separates
# list items; its line reader gives each value whole, decoded.
values = {}
for line, number in getLogicalLines(io.StringIO(text)):
    content = textLineToContentLine(line, number)
    values.setdefault(content.name, []).append(content.value)
print('FN', repr(values['FN'][0]))
print('TEL', values['TEL'])
print('NOTE', repr(values['NOTE'][0]))
print('GROUP', repr(values['X-ZT-GROUP'][0]))
)", file);
        ASSERT_EQ(read.status, 0) << read.output;
        // Charset 0 replaced the notes' line break with a space. Quoted-printable keeps the CRLF,
        // which repr shows as \r\n.
        const std::string note = charset == 0 ? "'Первая строка примечания: встреча в пятницу, 19:00. Вторая"
                                              : "'Первая строка примечания: встреча в пятницу, 19:00.\\r\\nВторая";
        // The group keeps its backslash between names, doubled by repr.
        for (const std::string& line :
             {std::string("1\n"), std::string("FN 'Иванов, Пётр; \"Петя\" & <script>alert(1)</script>'\n"),
              std::string("TEL ['+7 495 123-45-67', '8 (916) 000-00-01']\n"), note,
              std::string("GROUP 'Друзья\\\\Школа'\n")})
            EXPECT_NE(read.output.find(line), std::string::npos) << line << "\n---\n" << read.output;
    }
}

// Dates whose fourth argument is 0, the unparsable "broken item" and the memo give no event. The
// UID is the contact id plus the date's index, so the skipped item leaves a gap between -0 and -2.
// DTSTART is 24:00 of the previous day, so the first of March in a leap year gives the 29th of
// February. Only the date with 2 gets a yearly RRULE.
TEST(VCalendarExport, EventsOfRemindedDates) {
    auto c = PlainContact(W("Анна"));
    c->SetId("");  // an identifier is made for the UID
    c->dates = {EventItem(1980, 5, 12, 2, W("День рождения")), EventItem(2000, 1, 1, 0, "none"),
                EventItem(2024, 3, 1, 1, W("Встреча")), "broken item"};
    const auto memo = Memo("m", "");
    TVCSExportClass format;
    format.AddRecord(*c);
    format.AddRecord(*memo);
    ASSERT_EQ(format.ItemCount(), 2u);
    const std::string id = c->GetId();
    EXPECT_EQ(std::string(format.Item(0)), "BEGIN:VEVENT\r\nUID:" + id + "-0\r\nSUMMARY:" + W("Анна:День рождения") +
                                     "\r\nDESCRIPTION:" + W("Анна День рождения") +
                                     "\r\nDTSTART:19800511T240000\r\nDTEND:19800512T240000\r\n"
                                     "RRULE:YM1 5 20311231\r\nEND:VEVENT\r\n");
    EXPECT_EQ(std::string(format.Item(1)), "BEGIN:VEVENT\r\nUID:" + id + "-2\r\nSUMMARY:" + W("Анна:Встреча") +
                                     "\r\nDESCRIPTION:" + W("Анна Встреча") +
                                     "\r\nDTSTART:20240229T240000\r\nDTEND:20240301T240000\r\nEND:VEVENT\r\n");
    // Events are wrapped in the calendar frame. Each event already ends in CRLF and another
    // follows it, leaving a blank line after each.
    EXPECT_EQ(format.Bytes(), "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nPRODID:ZT/" + GetVersionString() + "/\r\n" +
                                  std::string(format.Item(0)) + "\r\n" + std::string(format.Item(1)) + "\r\nEND:VCALENDAR\r\n");
}

TEST(VCalendarExport, ReadBackByVobject) {
    TempDir dir;
    auto c = RichContact();
    c->fio = W("Анна & <b>Ё</b>");  // the event reader cuts a text at a comma
    // These two dates get UID indexes 1 and 2 after the contact's own date at 0.
    c->dates.push_back(EventItem(2024, 3, 1, 1, W("Встреча")));
    c->dates.push_back(EventItem(2025, 7, 9, 1, W("Отпуск")));
    TVCSExportClass format;
    FakeOwner owner;
    owner.states = {"01", "001"};
    ASSERT_TRUE(Export(format, {c.get()}, dir / "out.vcs", &owner));
    // transform=False keeps DTSTART and RRULE as raw text, so the 24:00 form is read back as
    // written. Under UTF-8 the DESCRIPTION joins name and description with CRLF, where charset 0
    // used a space.
    const ProgramResult read = Python(dir, R"(
import sys, vobject
cal = vobject.readOne(open(sys.argv[1], encoding='utf-8', newline='').read(), transform=False)
for e in cal.vevent_list:
    rule = e.rrule.value if 'rrule' in e.contents else '-'
    print(e.uid.value.split('-')[-1], e.dtstart.value, rule, repr(e.description.value))
)", dir / "out.vcs");
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output,
              "0 19800511T240000 YM1 5 20311231 'Анна & <b>Ё</b>\\r\\nДень рождения'\n"
              "1 20240229T240000 - 'Анна & <b>Ё</b>\\r\\nВстреча'\n"
              "2 20250708T240000 - 'Анна & <b>Ё</b>\\r\\nОтпуск'\n");
}

// With SplitFiles each item is written to the base name plus a four-digit zero-padded index, and
// the base file is not created.
TEST(VCardExport, SplitFilesNamedByIndex) {
    TempDir dir;
    const auto a = PlainContact("A"), b = PlainContact("B");
    auto dated = PlainContact("D");
    dated->dates = {EventItem(2024, 3, 1, 1, "x")};
    FakeOwner split;
    split.states = {"10", "100"};

    TVCFExportClass cards;
    ASSERT_TRUE(Export(cards, {a.get(), b.get()}, dir / "contacts.vcf", &split));
    EXPECT_EQ(ReadFileBytes(dir / "contacts0000.vcf"), cards.Item(0));
    EXPECT_EQ(ReadFileBytes(dir / "contacts0001.vcf"), cards.Item(1));
    EXPECT_FALSE(std::filesystem::exists(dir / "contacts.vcf"));

    TVCSExportClass calendar;
    ASSERT_TRUE(Export(calendar, {dated.get()}, dir / "dates.vcs", &split));
    // Each split calendar file wraps its single event in the full calendar frame.
    EXPECT_EQ(ReadFileBytes(dir / "dates0000.vcs"), "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nPRODID:ZT/" +
                                                        GetVersionString() + "/\r\n" + std::string(calendar.Item(0)) +
                                                        "\r\nEND:VCALENDAR\r\n");

    // Nothing to write: no file when split, an empty frame in one file.
    TempDir empty;
    // Split output with no cards, or with a contact that has no dates and so no events, creates no
    // file at all.
    TVCFExportClass noCards;
    ASSERT_TRUE(Export(noCards, {}, empty / "c.vcf", &split));
    TVCSExportClass splitNothing;
    ASSERT_TRUE(Export(splitNothing, {a.get()}, empty / "n.vcs", &split));
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
    FakeOwner oneFile;
    TVCSExportClass noEvents;
    // With the owner's default answers one file is written, holding just the frame.
    ASSERT_TRUE(Export(noEvents, {a.get()}, empty / "one.vcs", &oneFile));
    EXPECT_EQ(ReadFileBytes(empty / "one.vcs"),
              "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nPRODID:ZT/" + GetVersionString() + "/\r\nEND:VCALENDAR\r\n");
}

}  // namespace
