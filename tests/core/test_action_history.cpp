/*
 * Tests the per-mode action histories: the call, mail and web lists of tab-separated time, value
 * and note entries, the short list of hand-typed numbers, clipboard list lines and which commands
 * each history mode enables. Entries are built with the clock pinned by ClockAt, so the stored
 * text can be compared exactly. One test saves the lists into settings lines, writes them through
 * a data file and reads them back, so the storage and parsing functions are checked as a pair.
 */
#include "core/action_history.h"

#include <gtest/gtest.h>

#include "core/datafile.h"
#include "support/clock_at.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::W;

namespace {

// Each test gets its own empty ActionHistories.
class ActionHistoryTest : public ::testing::Test {
protected:
    ActionHistories histories_;
};

// 130 calls with a cap of 128 drop n0 and n1, so the newest, n129, is first and n2 is last.
// Repeated values are not merged, unlike the manual numbers below.
TEST_F(ActionHistoryTest, CallsKeepTheNewest128FirstWithRepeats) {
    for (int i = 0; i < 130; ++i) {
        // The seconds wrap with i % 60 so every time stays valid. The clock override lasts only
        // for this loop pass.
        kvtest::ClockAt clock(EncodeDate(2024, 3, 5) + EncodeTime(10, 0, i % 60, 0));
        histories_.AddCall("n" + std::to_string(i), W("Иванов"));
    }
    ASSERT_EQ(histories_.calls.size(), 128u);
    EXPECT_EQ(SplitHistoryEntry(histories_.calls.front()).value, "n129");
    EXPECT_EQ(SplitHistoryEntry(histories_.calls.back()).value, "n2");

    // Both identical calls are kept, each pushed to the top.
    histories_.AddCall("555", "a");
    histories_.AddCall("555", "a");
    EXPECT_EQ(SplitHistoryEntry(histories_.calls[0]).value, "555");
    EXPECT_EQ(SplitHistoryEntry(histories_.calls[1]).value, "555");
}

// Each tab, CR and LF inside a note or URL becomes one space, so "\r\n" turns into two spaces and
// every entry still splits into exactly three columns.
TEST_F(ActionHistoryTest, EntryIsTimeValueNoteAndControlCharactersCannotShiftColumns) {
    kvtest::ClockAt clock(EncodeDate(2024, 3, 5) + EncodeTime(9, 7, 3, 0));
    histories_.AddMail("a@b.ru", W("Пётр\tПетров\r\nмл."));
    histories_.AddWeb("http://x.ru/\tq");
    const std::string mail = histories_.mails.at(0);
    // The hour is written without a leading zero, as in 9:07:03.
    EXPECT_EQ(mail, "05.03.2024 9:07:03\ta@b.ru\t" + W("Пётр Петров  мл."));
    const HistoryEntryParts parts = SplitHistoryEntry(mail);
    EXPECT_EQ(parts.date, "05.03.2024 9:07:03");
    EXPECT_EQ(parts.note, W("Пётр Петров  мл."));
    // A web entry has no note, but it still ends with the separating tab.
    EXPECT_EQ(histories_.webs.at(0), "05.03.2024 9:07:03\thttp://x.ru/ q\t");
    // The tip puts the date, value and note on separate lines joined by CRLF.
    EXPECT_EQ(HistoryEntryTip(parts), "05.03.2024 9:07:03\r\na@b.ru\r\n" + W("Пётр Петров  мл."));
}

// Only the first two tabs split an entry. A string with no tab is all date, with an empty value.
TEST(ActionHistorySplit, PartsBeyondTheSecondTabStayInTheNote) {
    const HistoryEntryParts p = SplitHistoryEntry("d\tv\tn1\tn2");
    EXPECT_EQ(p.value, "v");
    EXPECT_EQ(p.note, "n1\tn2");
    const HistoryEntryParts bare = SplitHistoryEntry("only");
    EXPECT_EQ(bare.date, "only");
    EXPECT_EQ(bare.value, "");
}

// After 33 distinct numbers the oldest, "0", is gone, leaving "32" first and "1" last. Adding "20"
// again moves it to the front without growing the list.
TEST_F(ActionHistoryTest, ManualNumbersMoveToTopWithoutDuplicateAndKeep32) {
    StringList list;
    for (int i = 0; i < 33; ++i) RememberManualNumber(list, std::to_string(i));
    ASSERT_EQ(list.size(), 32u);
    EXPECT_EQ(list.front(), "32");
    EXPECT_EQ(list.back(), "1");
    RememberManualNumber(list, "20");
    EXPECT_EQ(list.size(), 32u);
    EXPECT_EQ(list.front(), "20");
    EXPECT_EQ(std::count(list.begin(), list.end(), "20"), 1);
}

// StoreInto adds the histories to settings that already hold another key. That key must survive
// the save and load, and an empty web list must come back empty.
TEST_F(ActionHistoryTest, ListsGoThroughASavedDataFile) {
    histories_.calls = {"t\t1\ta b", "t\t2\t"};
    histories_.mails = {"t\tx@y\t"};
    histories_.manualNumbers = {"P123", "555"};
    StringList settings = {"Other=1"};
    histories_.StoreInto(settings);
    kvtest::TempDir dir;
    DataFileContents contents;
    contents.settings = settings;
    bool backup = true;
    ASSERT_TRUE(SaveDataFile(dir.path(), "key", contents, backup));
    DataFileContents loaded;
    LoadDataFile(dir.path(), "key", loaded);

    ActionHistories back;
    back.Load(ReadHistories(loaded.settings));
    EXPECT_EQ(back.calls, histories_.calls);
    EXPECT_EQ(back.mails, histories_.mails);
    EXPECT_TRUE(back.webs.empty());
    EXPECT_EQ(back.manualNumbers, histories_.manualNumbers);
    EXPECT_EQ(GetValue(loaded.settings, "Other"), "1");
}

// Every one of the seven lists passed by pointer is emptied.
TEST(ActionHistoryLists, ClearInputHistoriesEmptiesEveryList) {
    std::array<StringList, 7> lists;
    for (auto& l : lists) l = {"x", "y"};
    ClearInputHistories({&lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &lists[5], &lists[6]});
    for (const auto& l : lists) EXPECT_TRUE(l.empty());
}

// Line breaks and tabs become spaces, and then one pass turns each pair of blanks into one. So
// "\r\n\r\n" gives one space, four blanks give two and three blanks give two. Text longer than 32
// characters keeps its first 32 and gains "...", while exactly 32 is kept whole.
TEST(ActionHistoryClipboard, ListLineTable) {
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"abc", "abc"},
        {"a\r\nb\tc", "a b c"},
        {"a    b", "a  b"},  // one pass: four blanks become two
        {"a   b", "a  b"},
        {"a\r\n\r\nb", "a b"},
        {"0123456789012345678901234567890123456789", "01234567890123456789012345678901..."},
        {"01234567890123456789012345678901", "01234567890123456789012345678901"},
    };
    // The source text is printed with any failure.
    for (const auto& c : cases) EXPECT_EQ(ClipboardListLine(c.text), c.line) << c.text;
}

// OK needs exactly one selected entry. The web history never offers saving. In clipboard mode, two
// selected entries allow saving but not OK, and none allows neither.
TEST(ActionHistoryModes, SelectionRules) {
    EXPECT_TRUE(CommandStateFor(HistoryMode::Calls, 1).ok);
    EXPECT_FALSE(CommandStateFor(HistoryMode::Calls, 0).ok);
    EXPECT_FALSE(CommandStateFor(HistoryMode::Webs, 1).save);
    const HistoryCommandState two = CommandStateFor(HistoryMode::Clipboard, 2);
    EXPECT_FALSE(two.ok);
    EXPECT_TRUE(two.save);
    EXPECT_FALSE(CommandStateFor(HistoryMode::Clipboard, 0).save);
    EXPECT_EQ(LoadStr(TextsOf(HistoryMode::Webs).caption), W("История переходов по ссылкам в Web"));
}

}  // namespace
