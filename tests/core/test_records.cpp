/*
 * Tests the record types (contacts, memos, reminders), the lists that own them and the text
 * helpers around them. Expected stream bytes are built by hand: I32 and F64 write each value twice
 * in the machine's byte order, Txt is a length then the raw bytes, and Strs a count then one Txt
 * per item. Contacts and memos are loaded at several format versions and saved back against the
 * newest layout. Other tests cover identifiers, Assign, list ownership, lookup by key, sorting,
 * date comparison, field routines, search queries, hint texts and truncation. Tests that read the
 * time pin it with ClockAt.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/event_date.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/search_hook.h"
#include "kv_strings.h"
#include "support/clock_at.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::ClockAt;
using kvtest::W;

namespace {

// The stored layout spelled out by hand, independently of the writers.
std::string I32(std::int32_t v) {
    // Each number is stored twice, so I32(3) is 8 bytes: 03 00 00 00 03 00 00 00 on a
    // little-endian machine.
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s + s;
}
std::string F64(double v) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s + s;
}
// Txt("G") is the 8-byte length 1 followed by the single byte, 9 bytes in all.
std::string Txt(const std::string& v) { return I32(static_cast<std::int32_t>(v.size())) + v; }
std::string Strs(std::initializer_list<std::string> items) {
    // An empty list, as in Strs({}), is just the 8-byte zero count.
    std::string s = I32(static_cast<std::int32_t>(items.size()));
    for (const auto& i : items) s += Txt(i);
    return s;
}

const char* kId = "0000000A-0000000B-0000000C";

std::string ContactBytesUpToId() {
    // Fields in stored order: icon, name, address text, phones, e-mails, webs (empty), comment,
    // the spec, creation and modification dates, additional fields, default mail, dial and web,
    // group, identifier. W converts the Cyrillic literals to Windows-1251 bytes.
    return I32(3) + Txt(W("Иванов Иван")) + Txt("\"Moscow\tHome\"") + Strs({"123\twork"}) +
           Strs({"a@b.ru\t"}) + Strs({}) + Txt(W("друг")) + F64(40000.5) + F64(40001.0) +
           F64(40002.25) + Strs({"Skype\tivan"}) + Txt("a@b.ru") + Txt("123") + Txt("") +
           Txt(W("Друзья\\Школа")) + Txt(kId);
}

std::unique_ptr<TAddressRecord> Contact(const std::string& fio) {
    auto c = std::make_unique<TAddressRecord>();
    c->fio = fio;
    return c;
}

}  // namespace

TEST(Records, ContactLayoutByVersion) {
    // One date entry as stored: tab-separated year, month, day, two further numbers and the title.
    const std::string dates = Strs({"1980\t5\t17\t2\t3\t" + W("день рождения")});
    struct Case {
        int version;
        std::string bytes;
        bool has_dates;
        std::uint16_t style;
    };
    // Version 9 ends at the identifier, version 10 adds the date list, and versions 15 and 16 add
    // the display style.
    const Case cases[] = {
        {9, ContactBytesUpToId(), false, 0},
        {10, ContactBytesUpToId() + dates, true, 0},
        {15, ContactBytesUpToId() + dates + I32(0x0102), true, 0x0102},
        {16, ContactBytesUpToId() + dates + I32(0x0102), true, 0x0102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TMemoryStream s(c.bytes);
        TAddressRecord r;
        r.LoadFromStream(s, c.version);
        // Remaining() of zero shows that each version reads exactly its own fields and nothing
        // past them.
        EXPECT_EQ(s.Remaining(), 0u);
        EXPECT_EQ(r.icon, 3);
        EXPECT_EQ(r.fio, W("Иванов Иван"));
        // The address is comma text of value-tab-label items; the first value here is "Moscow"
        // without its quotes or label.
        EXPECT_EQ(r.GetFirstAddress(), "Moscow");
        EXPECT_EQ(r.phones, StringList{"123\twork"});
        EXPECT_TRUE(r.webs.empty());
        EXPECT_EQ(r.spec, 40000.5);
        EXPECT_EQ(r.modification, 40002.25);
        EXPECT_EQ(r.GetAdditionalField("Skype"), "ivan");
        EXPECT_EQ(r.default_dial, "123");
        // The group is a backslash path whose leaf is the part after the last backslash.
        EXPECT_EQ(r.GroupLeafName(), W("Школа"));
        EXPECT_EQ(r.id, kId);
        EXPECT_EQ(r.dates.size(), c.has_dates ? 1u : 0u);
        EXPECT_EQ(r.display_style, c.style);
    }

    // The writer gives exactly the current layout.
    TMemoryStream in(cases[2].bytes);
    TAddressRecord r;
    r.LoadFromStream(in, 15);
    TMemoryStream out;
    r.SaveToStream(out);
    // Saving the version-15 load gives its bytes back unchanged, so the writer's layout is the
    // version-15 one.
    EXPECT_EQ(out.Bytes(), cases[2].bytes);
}

TEST(Records, MemoLayoutByVersion) {
    // Memo fields in stored order: modification date, text, group, name, identifier; version 15
    // adds a display style.
    const std::string v10 = F64(45000.5) + Txt(W("текст\r\nзаметки")) + Txt("G") + Txt(W("Имя")) + Txt(kId);
    TMemosRecord m;
    TMemoryStream s10(v10);
    m.LoadFromStream(s10, 10);
    EXPECT_EQ(s10.Remaining(), 0u);
    EXPECT_EQ(m.text, W("текст\r\nзаметки"));
    EXPECT_EQ(m.name, W("Имя"));
    EXPECT_EQ(m.display_style, 0);

    TMemoryStream s15(v10 + I32(3));
    // The same memo object is reloaded, and the style is read only because the version is 15.
    m.LoadFromStream(s15, 15);
    EXPECT_EQ(m.display_style, 3);
    TMemoryStream out;
    m.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), v10 + I32(3));

    // A damaged record is a read error, not a crash.
    TMemoryStream cut(v10.substr(0, v10.size() - 5));
    EXPECT_THROW(m.LoadFromStream(cut, 15), EReadError);
}

TEST(Records, IdentifierServices) {
    TMemosRecord m;
    EXPECT_FALSE(m.HasValidId());
    // GetId makes an identifier when the record has none and keeps it afterwards.
    const std::string id = m.GetId();
    EXPECT_TRUE(IsValidRecordID(id));
    EXPECT_EQ(m.GetId(), id);  // made once, then kept

    m.RenewId();
    // RenewId keeps the key and raises the stamp.
    EXPECT_EQ(RecordKeyOfID(m.id), RecordKeyOfID(id));
    EXPECT_GT(RecordStampOfID(m.id), RecordStampOfID(id));

    m.SetId(kId);
    EXPECT_EQ(m.id, kId);
    // A text that is not a valid identifier, here with a lower-case letter, is not stored as
    // given; the record still ends with a valid identifier, and that identifier is not kId, so it
    // was not merely upper-cased.
    m.SetId("0000000a-0000000B-0000000C");
    EXPECT_TRUE(m.HasValidId());
    EXPECT_NE(m.id, kId);
}

TEST(Records, AssignCopiesEveryFieldAndChecksTheClass) {
    TAddressRecord src;
    src.fio = "A";
    src.icon = 4;
    src.address = "x";
    src.AddPhone("1", "d");
    src.AddEmail("e@x", "");
    src.AddWeb("w", "");
    src.comment = "c";
    src.spec = 1;
    src.creation = 2;
    src.modification = 3;
    src.AddAdditionalField("n", "v");
    src.AddDate("d", EncodeDate(2000, 1, 1));
    src.default_mail = "e@x";
    src.default_dial = "1";
    src.default_web = "w";
    src.flag = 7;
    src.group = "g";
    src.display_style = 0x0203;

    TAddressRecord dst;
    dst.Assign(src);
    // Assign gives the source an identifier if it lacks one, and the copy shares it.
    EXPECT_TRUE(src.HasValidId());  // the source was given an identifier
    EXPECT_EQ(dst.id, src.id);
    TMemoryStream a, b;
    src.SaveToStream(a);
    dst.SaveToStream(b);
    EXPECT_EQ(a.Bytes(), b.Bytes());
    EXPECT_EQ(dst.flag, 7);  // not in the stream, copied all the same

    TMemosRecord memo;
    memo.name = "keep";
    // A class mismatch throws before anything is changed: the memo keeps its name and gets no
    // identifier.
    EXPECT_THROW(memo.Assign(src), EInvalidCast);
    EXPECT_EQ(memo.name, "keep");
    EXPECT_FALSE(memo.HasValidId());
    TReminderRecord task;
    EXPECT_THROW(dst.Assign(task), EInvalidCast);
}

TEST(Records, ListsOwnRecordsInInsertionOrder) {
    TAddressList list;
    // The list holds [b]; after the next two calls it is [c, b, a], Move(0, 2) makes it [b, a, c],
    // Extract hands b's ownership out leaving [a, c], and Delete(0) leaves [c].
    TAddressRecord* b = list.Add(Contact("b"));
    list.Add(Contact("a"));
    list.Insert(0, Contact("c"));
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list[0]->fio, "c");
    EXPECT_EQ(list.IndexOf(b), 1);
    list.Move(0, 2);
    EXPECT_EQ(list[2]->fio, "c");
    std::unique_ptr<TAbstractRecord> taken = list.Extract(0);
    EXPECT_EQ(taken.get(), b);
    EXPECT_EQ(list.IndexOf(b), -1);
    list.Delete(0);
    EXPECT_EQ(list[0]->fio, "c");
    list.Clear();
    EXPECT_TRUE(list.Empty());
}

TEST(Records, FindRecordByIdExpectsTheRecordKey) {
    TMemosList list;
    auto add = [&list](const char* id) {
        auto m = std::make_unique<TMemosRecord>();
        m->id = id;
        return list.Add(std::move(m));
    };
    add("AAAAAAAA-BBBBBBBB-CCCCCCCC");
    TMemosRecord* second = add("11111111-22222222-33333333");
    TMemosRecord* odd = add("x-y");

    // The search text is compared with each record's key (middle part, then first), so full
    // identifiers and unswapped pairs find nothing.
    EXPECT_EQ(FindRecordById("22222222-11111111", list), second);
    EXPECT_EQ(FindRecordById("11111111-22222222-33333333", list), nullptr);
    EXPECT_EQ(FindRecordById("11111111-22222222", list), nullptr);
    EXPECT_EQ(FindRecordById("y-x", list), odd);  // cut like RecordKeyOfID
    EXPECT_EQ(odd->id, "x-y");                     // and not repaired
    EXPECT_EQ(FindRecordById("22222222-11111111", TMemosList{}), nullptr);
}

TEST(Records, SortComparesAfterFoldingOnlyLatinLetters) {
    TAddressList list;
    for (const char* name : {"б", "Б", "beta", "Alpha", "BETA", "alpha", "а"}) list.Add(Contact(W(name)));
    SortRecordList(list);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list.Count(); ++i) names.push_back(kvtest::U(list[i]->fio));
    // Latin case variants compare equal and keep their order; Cyrillic
    // upper case (0xC0..) comes before lower case (0xE0..).
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha", "beta", "BETA", "Б", "а", "б"}));

    TReminderList tasks;
    for (const char* text : {"b", "a"}) {
        auto t = std::make_unique<TReminderRecord>();
        t->actiontext = text;
        tasks.Add(std::move(t));
    }
    // Reminders are sorted by their action text.
    SortRecordList(tasks);
    EXPECT_EQ(tasks[0]->actiontext, "a");
}

TEST(Records, CompareDatesPutsMissingDatesLast) {
    const struct {
        TDateTime a, b;
        int expected;
    } cases[] = {
        {kNoDate, kNoDate, 0}, {kNoDate, 100, 1}, {100, kNoDate, -1},
        {100, 101, -1},        {101, 100, 1},     {100.5, 100.5, 0},
    };
    // CompareDates gives -1, 0 or 1, and kNoDate sorts after any real date.
    for (const auto& c : cases) EXPECT_EQ(CompareDates(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(Records, AlphabetLetter) {
    const struct {
        const char* name;
        bool all_letters;
        const char* letter;
    } cases[] = {
        {"  иванов", false, "И"},  {"  Ёлкин", false, "Л"}, {"  Ёлкин", true, "Ё"},
        {"...", false, ""},        {"...", true, "."},      {"(495) Фирма", false, "4"},
        {"'smith", false, "S"},    {"", true, ""},          {"  ", false, ""},
    };
    // With all_letters true the first character after the leading spaces is taken, punctuation
    // included. Otherwise characters that are not letters or digits are skipped, and so is Ё, so
    // "Ёлкин" gives "Л". The result is upper case.
    for (const auto& c : cases)
        EXPECT_EQ(GetAlphabetLetter(W(c.name), c.all_letters), W(c.letter)) << c.name << c.all_letters;
    EXPECT_EQ(GetAlphabetLetter("#1", true), "#");
    EXPECT_EQ(GetAlphabetLetter("#1", false), "1");
}

TEST(Records, ContactFieldRoutines) {
    TAddressRecord c;
    // Blank phone numbers are dropped; kept entries are stored as value, tab, label.
    c.AddPhone("", "empty");
    c.AddPhone("  ", "blank");
    c.AddPhone("+7 495", "");
    c.AddAdditionalField("Skype", " ");
    // A blank value is ignored and a second value under the same name replaces the first, while
    // lookup by name is case-sensitive: "skype" is a separate field and "SKYPE" finds nothing.
    c.AddAdditionalField("Skype", "ivan\tx");
    c.AddAdditionalField("skype", "other");
    c.AddAddress(" ", "none");
    c.AddAddress(W("Москва, ул. Тверская"), W("дом"));
    c.AddAddress("Paris", "");
    EXPECT_EQ(c.phones, StringList{"+7 495\t"});
    EXPECT_EQ(c.GetAdditionalField("Skype"), "ivan\tx");
    EXPECT_EQ(c.GetAdditionalField("SKYPE"), "");
    EXPECT_EQ(c.GetFirstAddress(), W("Москва, ул. Тверская"));
    EXPECT_EQ(SetCommaText(c.address),
              (StringList{W("Москва, ул. Тверская\tдом"), "Paris\t"}));
    EXPECT_EQ(TAddressRecord().GetFirstAddress(), "");

    ClockAt clock(EncodeDate(2024, 6, 1) + 0.5);
    TAddressRecord fresh;
    // A new contact takes Now() as its spec and creation dates.
    EXPECT_EQ(fresh.spec, Now());
    EXPECT_EQ(fresh.creation, Now());
    EXPECT_EQ(fresh.NearestDate(), kNoDate);
    fresh.AddDate("plain", EncodeDate(2024, 7, 1));  // no reminding: no occurrence
    EXPECT_EQ(fresh.NearestDate(), kNoDate);
    fresh.dates.push_back("garbage");
    fresh.dates.push_back("1990\t6\t20\t2\t0\tb");
    fresh.dates.push_back("1990\t6\t10\t2\t0\ta");
    fresh.dates.push_back("2024\t5\t1\t1\t0\tpast");
    // Garbage entries are skipped; of the well-formed ones, 10 June is the nearest occurrence on
    // or after the frozen 1 June 2024, while 20 June is later and the May 2024 entry lies in the
    // past.
    EXPECT_EQ(fresh.NearestDate(), EncodeDate(2024, 6, 10));
    fresh.Touch();
    EXPECT_EQ(fresh.modification, Now());
}

TEST(Records, QueriesOverContactsMemosAndTasks) {
    ClockAt clock(EncodeDate(2024, 1, 1));
    TAddressRecord c;
    c.fio = W("Ольга Петрова");
    c.AddDate(W("свадьба"), EncodeDate(1999, 8, 7));
    c.comment = "note";
    // A term and a year: the year only lives in the event's date.
    EXPECT_TRUE(c.MatchesQuery(W("ольга & 1999"), true, &SubstringMatch));
    EXPECT_FALSE(c.MatchesQuery(W("ольга & 1999"), false, &SubstringMatch));
    EXPECT_TRUE(c.MatchesQuery(W("07.08.1999"), true, &SubstringMatch));
    EXPECT_TRUE(c.MatchesQuery(W("СВАДЬБА"), true, &SubstringMatch));
    // A query with no terms, empty or just an &, matches every record.
    EXPECT_TRUE(c.MatchesQuery(" & ", false, &SubstringMatch));
    EXPECT_TRUE(c.MatchesQuery("", false, &SubstringMatch));
    EXPECT_FALSE(c.MatchesQuery("note & nothing", true, &SubstringMatch));
    c.dates.push_back("broken 1234");
    EXPECT_TRUE(c.MatchesQuery("1234", true, &SubstringMatch));  // the stored text still matches

    TMemosRecord m;
    m.name = "Title";
    m.group = "Work";
    m.text = "body";
    EXPECT_TRUE(m.Matches("title", false, &SubstringMatch));
    // Without the flag only the memo's name is searched; with it, the group and text too.
    EXPECT_FALSE(m.Matches("work", false, &SubstringMatch));
    EXPECT_TRUE(m.Matches("work", true, &SubstringMatch));
    EXPECT_TRUE(m.Matches("BODY", true, &SubstringMatch));

    TReminderRecord t;
    t.actiontext = "call";
    t.soundfile = "ring.wav";
    EXPECT_TRUE(t.Matches("RING", false, &SubstringMatch));
    EXPECT_TRUE(t.Matches(W("напомнить"), false, &SubstringMatch));

    // The matcher the caller passes decides every field test.
    static std::vector<std::string> asked;
    const SearchMatcherFn recording = [](std::string_view text, std::string_view term) {
        asked.push_back(std::string(text) + "|" + std::string(term));
        return false;
    };
    EXPECT_FALSE(m.MatchesQuery(" a ", true, recording));
    // Fields are offered in the order name, group, text, and the term arrives without its
    // surrounding spaces.
    EXPECT_EQ(asked, (std::vector<std::string>{"Title|a", "Work|a", "body|a"}));
}

TEST(Records, HintTexts) {
    ClockAt clock(EncodeDate(2024, 1, 1));
    TAddressRecord c;
    c.fio = "Name";
    c.AddPhone("111", "home");
    c.AddAddress("Street 1", "work");
    c.AddDate("b|day", EncodeDate(2001, 2, 3));
    // The contact's name heads the hint, then sections for phones, addresses and dates with
    // two-space indents and CRLF line ends; the | in the date title becomes a space.
    EXPECT_EQ(c.GetHintText(), W("Name\r\nТелефоны:\r\n  111\r\nАдреса:\r\n  Street 1\r\n"
                                 "Даты:\r\n  03.02.2001 - b day"));

    TMemosRecord m;
    m.name = "Memo";
    m.group = "A\\B";
    m.modification = EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0);
    m.text = std::string(70, 'x') + "\r\na\tb";
    // The 70-character line is cut to 60: 57 x then "...", and the tab in the text becomes a
    // space.
    EXPECT_EQ(m.GetHintText(), W("Memo\r\nГруппа: \"A\\B\"\r\nПоследнее изменение: 05 мар 2024 (вторник), "
                                 "07:08:09\r\n\r\n") +
                                   std::string(57, 'x') + "...\r\na b");
}

TEST(Records, TruncateText) {
    std::string lines;
    for (int i = 0; i < 25; ++i) lines += "line\r\n";
    // TruncateText takes a width and a line limit: 25 lines become 20 plus a "..." line, 21 in
    // all.
    const StringList cut = SetText(TruncateText(lines, 60, 20));
    ASSERT_EQ(cut.size(), 21u);
    EXPECT_EQ(cut.back(), "...");

    // With width 6 the leading spaces go, | becomes a space, eight z become "zzz..." (6
    // characters) and the blank last line is dropped.
    EXPECT_EQ(TruncateText("  a|b\r\n" + std::string(8, 'z') + "\r\n   \r\n", 6, 20), "a b\r\nzzz...");
    EXPECT_EQ(TruncateText("", 60, 20), "");
    // A CRLF pair becomes one space and a tab becomes a space.
    EXPECT_EQ(SingleLineText("a\r\nb\tc   d"), "a b c  d");
    // ItemValue is the text before the first tab, or the whole text when there is no tab.
    EXPECT_EQ(ItemValue("v\td\te"), "v");
    EXPECT_EQ(ItemValue("v"), "v");
}
