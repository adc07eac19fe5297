/*
 * Checks the text helpers behind the record editors: splitting and joining tab-separated
 * value/description items, cleaning entry text, accepting field values, keeping input history,
 * stepping reminder days, reshaping memo text and naming new memos. Each test feeds fixed strings
 * to free functions and compares exact results, so the expectations also define the edge cases,
 * such as empty input, leading tabs and mixed line breaks. The last test copies a contact into a
 * draft and back, checking that every edited field survives and that the target's creation stamp
 * is left alone.
 */
#include <gtest/gtest.h>

#include "core/contact_draft.h"
#include "core/entry_codec.h"
#include "core/event_date.h"
#include "core/memo_text.h"
#include "core/records.h"
#include "core/strlist.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

TEST(EntryCodec, SplitsAtFirstTabAndJoinsWithTrailingTab) {
    // SplitEntry cuts only at the first tab, so later tabs stay in the description:
    // "123\twork\tnight" gives value "123" and description "work\tnight".
    EXPECT_EQ(SplitEntry("123\twork\tnight"), (EntryItem{"123", "work\tnight"}));
    EXPECT_EQ(SplitEntry("123"), (EntryItem{"123", ""}));
    EXPECT_EQ(SplitEntry("\tonly"), (EntryItem{"", "only"}));
    // JoinEntry writes the tab even for an empty description, so the joined item splits back into
    // the same pair.
    EXPECT_EQ(JoinEntry("123", ""), "123\t");
    EXPECT_EQ(JoinEntry("a", "b"), "a\tb");
}

TEST(EntryCodec, SanitizedTextKeepsTheStoredFormWhole) {
    // Each tab or line-break character becomes one blank, so "\r\n" turns into two blanks and the
    // final "\n" leaves a trailing blank.
    const std::string value = SanitizeEntryText("12\t34");
    const std::string desc = SanitizeEntryText(W("дом\r\nдача\n"));
    EXPECT_EQ(value, "12 34");
    EXPECT_EQ(desc, W("дом  дача "));
    // Passing the joined item through GetText and SetText must give exactly one line that splits
    // back into the same pair, so no stray tab or break may survive sanitising.
    const StringList list = SetText(GetText({JoinEntry(value, desc)}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(SplitEntry(list[0]), (EntryItem{value, desc}));
}

TEST(EntryTextRoutines, WebAddressSpacesAndSingleLine) {
    struct Case {
        std::string in, out;
    } web[] = {
        {"  example.org ", "http://example.org"},
        {"ftp://files.example.org ", "ftp://files.example.org"},
        {" see a://b", "see a://b"},  // "://" anywhere: trimmed only
        {"", "http://"},
    };
    for (const auto& c : web) EXPECT_EQ(NormalizeWebAddress(c.in), c.out) << c.in;

    // Each run of blanks shrinks to one, a trailing blank is kept, and tabs are not treated as
    // blanks.
    EXPECT_EQ(CollapseSpaces("a   b  c "), "a b c ");
    EXPECT_EQ(CollapseSpaces("a\t\tb"), "a\t\tb");  // only the blank counts
    // Each of "\r\n", "\r" and "\n" becomes one blank, while the tab and the blank after it stay.
    EXPECT_EQ(MakeSingleLine("one\r\ntwo\rthree\nfour\t five"), "one two three four\t five");
}

TEST(EntryRules, OkPredicates) {
    // Excluded names match ignoring case and surrounding blanks, as " ТЕЛЕФОН " shows, but
    // "Телефоны" is a different word and is accepted.
    const StringList excluded = {W("Телефон"), "ICQ"};
    struct Case {
        std::string text;
        bool value, name, input;
    } cases[] = {
        {"", false, false, false},
        {"   ", false, false, false},
        {" x ", true, true, true},
        {"a<b", true, false, false},
        {"a>", true, false, false},
        {W("телефон"), true, true, false},
        {W(" ТЕЛЕФОН "), true, true, false},
        {"icq", true, true, false},
        {W("Телефоны"), true, true, true},
    };
    // A value needs only some non-blank text; a field name must also lack '<' and '>'; an input
    // value must also not be an excluded name.
    for (const auto& c : cases) {
        SCOPED_TRACE(kvtest::U(c.text));
        EXPECT_EQ(EntryValueAccepted(c.text), c.value);
        EXPECT_EQ(FieldNameAccepted(c.text), c.name);
        EXPECT_EQ(InputValueAccepted(c.text, &excluded), c.input);
    }
    // With a null exclusion list no name is refused.
    EXPECT_TRUE(InputValueAccepted(W("телефон"), nullptr));
}

TEST(EntryRules, HistoryKeepsOneCopyFirst) {
    StringList history = {"home", W("Рабочий"), "other"};
    // A case-insensitive match moves to the front in its new spelling, so one copy is kept; blank
    // text is ignored and new text is put first.
    PushHistory(history, W("рабочий"));
    EXPECT_EQ(history, (StringList{W("рабочий"), "home", "other"}));
    PushHistory(history, "  ");
    EXPECT_EQ(history.size(), 3u);
    PushHistory(history, "new");
    EXPECT_EQ(history.front(), "new");
}

TEST(EntryRules, DaysBeforeParseAndStep) {
    struct Case {
        const char* text;
        int parsed, up, down;
    } cases[] = {
        {"abc", 1, 2, 0}, {"", 1, 2, 0},      {"0", 0, 1, 0},     {"7", 7, 8, 6},
        {"255", 255, 255, 254}, {"300", 255, 255, 254}, {"-4", 0, 1, 0}, {" 12 ", 12, 13, 11},
    };
    // Unparsable or empty text counts as 1, negatives as 0, values above 255 as 255, and blanks
    // around digits are ignored; stepping starts from the parsed value and stays within 0 to 255,
    // so "300" steps up to 255 and down to 254.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDaysBefore(c.text), c.parsed);
        EXPECT_EQ(StepDaysBefore(c.text, true), c.up);
        EXPECT_EQ(StepDaysBefore(c.text, false), c.down);
    }
    // Only indexes 1 and 2 map to themselves; any other index, such as -1 or 3, falls back to mode
    // 0.
    EXPECT_EQ(RemindModeFromIndex(1), 1);
    EXPECT_EQ(RemindModeFromIndex(2), 2);
    EXPECT_EQ(RemindModeFromIndex(-1), 0);
    EXPECT_EQ(RemindModeFromIndex(3), 0);
}

TEST(MemoText, IndentAndUnindentSelectedLines) {
    // After indenting, every line, the last included, ends with "\r\n"; a lone "\n" is converted
    // too.
    EXPECT_EQ(IndentText("ab\r\ncd", 1), " ab\r\n cd\r\n");
    EXPECT_EQ(IndentText("ab\ncd\r\n", 2), "  ab\r\n  cd\r\n");
    // Up to count leading blanks are removed and a tab stops the removal; empty text stays empty
    // and gains no line break.
    EXPECT_EQ(UnindentText("  x\r\ny", 1), " x\r\ny\r\n");
    EXPECT_EQ(UnindentText("   x\r\n\t y", 2), " x\r\n\t y\r\n");  // a tab is not removed
    EXPECT_EQ(UnindentText("", 1), "");
}

TEST(MemoText, WrapKeepsLinesWithinWidth) {
    std::string paragraph;
    // Every seventh word is followed by a comma and two blanks, giving runs of blanks to collapse;
    // the 80-character word is longer than any line may be.
    for (int i = 0; i < 40; ++i) paragraph += "word" + std::to_string(i) + (i % 7 == 6 ? ",  " : " ");
    const std::string longWord(80, 'x');
    paragraph += longWord + " tail";
    const std::string wrapped = AddLineBreaksText(paragraph, kWrapWidth);
    ASSERT_GE(wrapped.size(), 2u);
    // Wrapped memo text always ends with a line break.
    EXPECT_EQ(wrapped.substr(wrapped.size() - 2), "\r\n");
    const StringList lines = SetText(wrapped);
    ASSERT_GT(lines.size(), 3u);
    bool sawLongWord = false;
    // Lines carry no leading or trailing blanks and stay within 65 characters, except the
    // over-long word, which must stand whole on its own line.
    for (const auto& line : lines) {
        EXPECT_EQ(line, Trim(line));
        if (line == longWord) sawLongWord = true;
        else EXPECT_LE(line.size(), 65u) << line;
    }
    EXPECT_TRUE(sawLongWord);
    // No word is lost or split, and single blanks join them again.
    std::string joined;
    // Rejoining with single blanks must give the paragraph with its blank runs collapsed, proving
    // that no word was lost or split.
    for (const auto& line : lines) joined += (joined.empty() ? "" : " ") + line;
    EXPECT_EQ(joined, CollapseSpaces(paragraph.substr(0, paragraph.size())));
}

TEST(MemoText, WrapTableOfBreakPoints) {
    struct Case {
        std::string in;
        int width;
        std::string out;
    } cases[] = {
        {"aaa bbb ccc", 7, "aaa \r\nbbb ccc"},
        {"aaa,bbb/ccc", 5, "aaa,\r\nbbb/\r\nccc"},
        {"aaaa\r\nbb cc", 5, "aaaa\r\nbb cc"},     // a break in the text ends a line once
        {"aaaa b", 4, "aaaa \r\nb"},               // one character left still moves down
        {"short", 65, "short"},                    // nothing added at the end
        {"a \"b c\" d", 3, "a \r\n\"b \r\nc\" \r\nd"},  // quotes do not hold a line together
    };
    // The second argument is the break to insert and the third the characters a line may break
    // after; the break character stays at the end of the line ("aaa " keeps its blank, "aaa," its
    // comma), and an existing "\r\n" starts the count again.
    for (const auto& c : cases) EXPECT_EQ(WrapText(c.in, "\r\n", "\t +,./", c.width), c.out) << c.in;
    // Step 2 joins lines and halves runs of blanks in one pass.
    EXPECT_EQ(AddLineBreaksText(" a \r\n b\t\tc   d", 65), "a b c  d\r\n");
}

TEST(MemoText, FindNextFoldsLatinOnly) {
    // Offsets are byte positions: "abc ABC " takes 8 bytes and "Иван " 5, so "иван" starts at 13
    // and each Cyrillic letter counts as one byte.
    const std::string text = W("abc ABC Иван иван");
    // Latin letters match in either case, Cyrillic only exactly; the search starts at the offset
    // and never wraps, and a start at the end or an empty pattern gives npos.
    EXPECT_EQ(FindNextText(text, 0, "abc"), 0u);
    EXPECT_EQ(FindNextText(text, 1, "abc"), 4u);
    EXPECT_EQ(FindNextText(text, 0, W("иван")), 13u);
    EXPECT_EQ(FindNextText(text, 0, W("ИВАН")), std::string::npos);
    EXPECT_EQ(FindNextText(text, 5, "ABC"), std::string::npos);  // no wrap-around
    EXPECT_EQ(FindNextText(text, text.size(), "a"), std::string::npos);
    EXPECT_EQ(FindNextText(text, 0, ""), std::string::npos);
}

TEST(MemoText, LineBreaksNormalised) {
    EXPECT_EQ(NormalizeLineBreaks("a\nb\rc\r\nd\n\n"), "a\r\nb\r\nc\r\nd\r\n\r\n");
}

TEST(MemoText, NewMemoNamedByItsFirstLine) {
    // Only a new memo still carrying kNoMemoName takes its trimmed first line as its name; a blank
    // first line or empty text keeps the placeholder, and a line over 250 characters is cut to 250
    // plus "...", so 300 characters give 253.
    const std::string none(kNoMemoName);
    const std::string long300(300, 'n');
    struct Case {
        std::string name, text;
        bool isNew;
        std::string expected;
    } cases[] = {
        {none, "   Shopping list  \r\nmilk\r\n", true, "Shopping list"},
        {none, "  \r\nlater text", true, none},
        {none, "", true, none},
        {none, long300 + "\r\nx", true, std::string(250, 'n') + "..."},
        {none, std::string(250, 'm'), true, std::string(250, 'm')},
        {"Mine", "first line", true, "Mine"},
        {none, "first line", false, none},
    };
    for (const auto& c : cases) EXPECT_EQ(DeriveMemoName(c.name, c.text, c.isNew), c.expected) << c.text;
    EXPECT_EQ(DeriveMemoName(none, long300, true).size(), 253u);

    // A memo is accepted when its name or its text holds anything besides blanks and line breaks.
    EXPECT_FALSE(MemoAccepted("  ", " \r\n "));
    EXPECT_TRUE(MemoAccepted("", "x"));
    EXPECT_TRUE(MemoAccepted("n", ""));
}

TEST(MemoText, GrowWindowScalesToTheScreen) {
    const WindowSize design{500, 400};
    // Both sides grow by one factor, as 500 by 400 times 1.28 gives 640 by 512; an 801 by 600 or a
    // 640 by 480 screen leaves the design size unchanged.
    EXPECT_EQ(GrowWindowSize(design, {1024, 768}), (WindowSize{640, 512}));  // 1.28 times
    EXPECT_EQ(GrowWindowSize(design, {800, 600}), (WindowSize{625, 500}));
    EXPECT_EQ(GrowWindowSize(design, {801, 600}), (WindowSize{500, 400}));
    EXPECT_EQ(GrowWindowSize(design, {640, 480}), design);
}

TEST(ContactDraft, RoundTripsEveryEditedField) {
    TAddressRecord rec;
    rec.fio = W("Иванов Иван");
    rec.group = W("Друзья\\Школа");
    rec.phones = {"123\t" + W("дом"), "456\t"};
    rec.emails = {"a@b.c\t"};
    rec.webs = {"http://x.org\tsite"};
    // The address is one comma-joined text of tab-separated items, although the first value itself
    // holds a comma; the draft must still yield exactly two items.
    rec.address = GetCommaText({W("Москва, ул. Ленина\tдом"), "Box 5\t"});
    rec.additions = {"ICQ\t12345"};
    rec.dates = {"2000\t5\t17\t2\t3\tbirthday"};
    rec.comment = "line1\r\nline2";
    rec.icon = 7;
    rec.default_dial = "123";
    rec.default_mail = "a@b.c";
    rec.default_web = "http://x.org";
    const ContactDraft draft = DraftFromContact(rec);
    EXPECT_EQ(draft.addresses.size(), 2u);
    EXPECT_EQ(SplitEntry(draft.addresses[0]).value, W("Москва, ул. Ленина"));

    TAddressRecord back;
    back.creation = 5;
    // The target's creation stamp must survive the apply; creation and modification are then
    // copied from the source, so the rebuilt draft can differ only in edited fields.
    ApplyDraftToContact(draft, back);
    EXPECT_EQ(back.address, rec.address);
    EXPECT_EQ(back.creation, 5);
    back.creation = rec.creation;
    back.modification = rec.modification;
    EXPECT_EQ(DraftFromContact(back), draft);
}
