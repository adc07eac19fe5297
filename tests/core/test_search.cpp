#include "core/search_matcher.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datetime.h"
#include "core/debug_log.h"
#include "core/format.h"
#include "core/record_search.h"
#include "core/records.h"
#include "core/reminder.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using kvtest::W;
namespace fs = std::filesystem;

namespace {

// The program's two matchers, as a search's caller hands them over.
const kv::SearchMatcherFn kPlain = &kv::SubstringMatch;
const kv::SearchMatcherFn kRegex = &kv::RegexMatch;

// Every test leaves the compiled expressions behind it dropped.
class Search : public ::testing::Test {
protected:
    void TearDown() override { kv::ClearSearchCache(); }
};

// The debug log, written into a folder of its own while this lives.
class OwnDebugLog {
public:
    OwnDebugLog() {
        if (const char* old = std::getenv("XDG_STATE_HOME")) saved_ = old;
        ::setenv("XDG_STATE_HOME", dir_.path().c_str(), 1);
        kv::SetDebugLogEnabled(true);
    }
    ~OwnDebugLog() {
        kv::SetDebugLogEnabled(false);
        if (saved_) ::setenv("XDG_STATE_HOME", saved_->c_str(), 1);
        else ::unsetenv("XDG_STATE_HOME");
    }
    // The lines that hold `text`.
    int Lines(std::string_view text) const {
        const fs::path file = dir_ / "kvarnel" / "kvarnel.dlog";
        if (!fs::exists(file)) return 0;
        const std::string log = kvtest::ReadFileBytes(file);
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
        return count;
    }

private:
    kvtest::TempDir dir_;
    std::optional<std::string> saved_;
};

TEST_F(Search, SubstringIgnoresCaseInBothAlphabets) {
    struct {
        const char* text;
        const char* term;
        bool match;
    } cases[] = {
        {"Иванов Пётр", "петр", false},  // ё and е stay different letters
        {"Иванов Пётр", "ПЁТР", true},
        {"Иванов Пётр", "ванов п", true},
        {"Smith & Sons", "SONS", true},
        {"abc", "abcd", false},
        {"abc", "", false},
        {"", "a", false},
        {"aab", "ab", true},  // a partial first attempt does not hide the match
        {"яЯ", "ЯЯ", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::SubstringMatch(W(c.text), W(c.term)), c.match) << c.text << " / " << c.term;
}

// Against the plain definition: find the upper-cased term in the upper-cased text.
TEST_F(Search, SubstringAgreesWithUpperCaseFind) {
    const std::string letters = W("aAbBёЁ1-");
    unsigned seed = 1;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 20000; ++round) {
        std::string text, term;
        for (unsigned i = next() % 12; i > 0; --i) text += letters[next() % letters.size()];
        for (unsigned i = 1 + next() % 3; i > 0; --i) term += letters[next() % letters.size()];
        ASSERT_EQ(kv::SubstringMatch(text, term), kv::DefaultSubstringMatch(text, term)) << text << " / " << term;
    }
}

TEST_F(Search, RegexRunsCaseInsensitiveOverTheUpperCasedText) {
    EXPECT_TRUE(kv::RegexMatch(W("Иванов"), W("^ив")));
    EXPECT_FALSE(kv::RegexMatch(W("Сиваков"), W("^ив")));
    EXPECT_TRUE(kv::RegexMatch(W("ёлка"), W("^[а-я]+$")));  // Russian ranges are on
    EXPECT_TRUE(kv::RegexMatch(W("тел. 123-45"), "\\d{3}-\\d\\d"));
    // The text reaches the engine upper-cased: a case-sensitive lower-case class finds nothing.
    EXPECT_FALSE(kv::RegexMatch(W("иван"), W("(?-i)[а-я]")));
    // Every letter is upper-cased, the signs next to the letters are not.
    const std::string text = W("mail: ivan.petrov@example.ru, {z} `a` [ё] Ёлка, i");
    EXPECT_TRUE(kv::RegexMatch(text, W("(?-i)^MAIL: IVAN\\.PETROV@EXAMPLE\\.RU, \\{Z\\} `A` \\[Ё\\] ЁЛКА, I$")));
    EXPECT_FALSE(kv::RegexMatch(text, "(?-i)[a-z]"));
    const std::string alphabet = W("абвгдежзийклмнопрстуфхцчшщъыьэюя АБВЯ abcxyz@[`{ 09");
    EXPECT_TRUE(kv::RegexMatch(alphabet, W("(?-i)^АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ АБВЯ ABCXYZ@\\[`\\{ 09$")));
    EXPECT_FALSE(kv::RegexMatch("abc", ""));
}

// Fields without the bytes a match needs are refused before they are
// upper-cased, so the refusal must judge each byte by its upper case.
TEST_F(Search, RegexRefusalJudgesTheUpperCasedText) {
    struct {
        const char* text;
        const char* term;
        bool match;
    } cases[] = {
        {"зюзя", "(?-i)ЗЮЗ", true},  // only the upper case of the text has it
        {"зюзя", "(?-i)зюз", false},
        {"Зю зя", "ЗЮЗ", false},
        {"ёжик", "(?-i)ЁЖ", true},
        {"Петров ёж", "в ёж", true},
        {"Петров ёж", "в еж", false},
        {"мама", "(?-i)[А-Я]{4}", true},
        {"тел. 12345-x", "[а-я]+ \\d{5}-X", false},
        {"тел 12345-x", "[а-я]+ \\d{5}-X", true},
        {"abc qq", "^x?abc", true},
        {"ab qq", "zz|ab q", true},
        {"ivan(a)", "N\\(A", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::RegexMatch(W(c.text), W(c.term)), c.match) << c.text << " / " << c.term;
}

TEST_F(Search, RegexUpperCasesEveryByteAsTheTableDoes) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    for (size_t shift = 0; shift < 8; ++shift) {  // every byte in every place of a word
        const std::string text = std::string(shift, 'q') + all;
        std::string pattern = "(?-i)^";
        for (unsigned char c : kv::AnsiUpperCase(text)) pattern += kv::Format("\\x%.2x", {static_cast<int>(c)});
        EXPECT_TRUE(kv::RegexMatch(text, pattern + "$")) << shift;
    }
}

TEST_F(Search, BadExpressionRaisesEachTimeAndDoesNotStickAround) {
    EXPECT_THROW(kv::RegexMatch("abc", "a{2,1}"), kv::ERegExpr);
    EXPECT_THROW(kv::RegexMatch("abc", "a{2,1}"), kv::ERegExpr);  // not cached as "no match"
    EXPECT_TRUE(kv::RegexMatch("xabc", "b"));
}

TEST_F(Search, MatcherFollowsTheOption) {
    EXPECT_EQ(kv::SearchMatcherFor(true), kRegex);
    EXPECT_EQ(kv::SearchMatcherFor(false), kPlain);
    EXPECT_TRUE(kv::SearchMatcherFor(true)(W("Иванов"), W("^ИВ.Н")));
    EXPECT_FALSE(kv::SearchMatcherFor(false)(W("Иванов"), W("^ИВ.Н")));
    EXPECT_TRUE(kv::SearchMatcherFor(false)(W("Иванов"), W("ВАН")));
}

TEST_F(Search, PrepareReportsTheFirstBadTermBeforeAnyRecord) {
    try {
        kv::PrepareSearch(" ива & (x & ok", kRegex);
        FAIL() << "no error";
    } catch (const kv::ERegExpr& e) {
        EXPECT_EQ(e.ErrorCode, 103);
        EXPECT_EQ(e.CompilerErrorPos, 1);
    }
    EXPECT_NO_THROW(kv::PrepareSearch(W("ива & \\d+ &  & "), kRegex));
    EXPECT_NO_THROW(kv::PrepareSearch("(x", kPlain));  // a substring term is never wrong
}

TEST_F(Search, ManyTermsStayCorrectBeyondTheCache) {
    kv::TMemosRecord memo;
    memo.name = "a1 b2 c3 d4 e5 f6 g7 h8 i9 j0";
    std::string query;
    for (const char* term : {"a1", "b2", "c3", "d4", "e5", "f6", "g7", "h8", "i9", "j0"}) query += std::string(term) + "&";
    for (int round = 0; round < 3; ++round) EXPECT_TRUE(memo.MatchesQuery(query, false, kRegex));
    EXPECT_FALSE(memo.MatchesQuery(query + "k1", false, kRegex));
}

// Each field on which the term runs out of steps costs the whole step
// budget; a search over many records stops trying such a term after a few.
TEST_F(Search, ATermThatKeepsRunningOutOfStepsIsDroppedForTheRestOfTheSearch) {
    // Each give-up is written to the debug log.
    const OwnDebugLog log;
    const auto reports = [&] { return log.Lines("search gave up"); };
    std::vector<kv::TMemosRecord> memos(30);
    for (auto& memo : memos) memo.name = "+7 900 0000001, +7 495 1234567";
    const std::string term = "(.+)+(a|b)";

    auto search = [&] {
        kv::PrepareSearch(term, kRegex);
        int found = 0;
        for (const auto& memo : memos) found += memo.MatchesQuery(term, false, kRegex);
        return found;
    };
    EXPECT_EQ(search(), 0);
    EXPECT_EQ(reports(), 4);
    EXPECT_EQ(search(), 0);  // a new search tries the term again
    EXPECT_EQ(reports(), 8);

    // A field where the term matches still counts; the count is per term.
    memos.front().name = "abc";
    EXPECT_EQ(search(), 1);
    EXPECT_EQ(reports(), 12);
    EXPECT_TRUE(memos.back().MatchesQuery("\\d{7}", false, kRegex));
}

kv::TAddressRecord* MakeContact(kv::TAddressRecord& c) {
    c.fio = W("Иванов Иван");
    c.phones = {W("+7 495 123-45-67\tрабочий")};
    c.emails = {"ivan@example.ru\t"};
    c.webs = {"www.ivanov.example\t"};
    c.additions = {W("Кличка\tВанёк")};
    c.address = W("\"Москва, Тверская 1\tдом\"");
    c.comment = W("Знакомый по институту");
    c.AddDate(W("День рождения"), kv::EncodeDate(1980, 5, 3));
    return &c;
}

TEST_F(Search, ContactFieldsSearchedOnlyWithAllFields) {
    for (bool regex : {false, true}) {
        const kv::SearchMatcherFn match = kv::SearchMatcherFor(regex);
        kv::TAddressRecord c;
        MakeContact(c);
        struct {
            const char* term;
            bool nameOnly, all;
        } cases[] = {
            {"иван", true, true},   {"123-45", false, true},    {"EXAMPLE.RU", false, true},
            {"ivanov.ex", false, true}, {"ванёк", false, true},  {"кличка", false, true},
            {"тверская", false, true},  {"институт", false, true}, {"рождения", false, true},
            {"03.05.1980", false, true}, {"петров", false, false},
        };
        for (const auto& t : cases) {
            EXPECT_EQ(c.Matches(W(t.term), false, match), t.nameOnly) << t.term << " regex " << regex;
            EXPECT_EQ(c.Matches(W(t.term), true, match), t.all) << t.term << " regex " << regex;
        }
    }
}

TEST_F(Search, QueryTermsAreJoinedByAmpersand) {
    kv::TAddressRecord c;
    MakeContact(c);
    kv::TAddressRecord other;
    other.fio = W("Иван Петров");
    other.AddDate(W("День рождения"), kv::EncodeDate(1975, 1, 1));

    // A lower-case first name and a year: the year lies in an event date.
    EXPECT_TRUE(c.MatchesQuery(W("иван & 1980"), true, kPlain));
    EXPECT_FALSE(c.MatchesQuery(W("иван & 1980"), false, kPlain));
    EXPECT_FALSE(other.MatchesQuery(W("иван & 1980"), true, kPlain));

    for (const char* everything : {"", " & ", "&&", "  "}) {
        EXPECT_TRUE(c.MatchesQuery(everything, false, kPlain)) << everything;
        EXPECT_TRUE(other.MatchesQuery(everything, true, kPlain)) << everything;
    }
    EXPECT_TRUE(c.MatchesQuery(W("иванов & "), false, kPlain));
    EXPECT_FALSE(c.MatchesQuery(W("иванов & петров"), false, kPlain));
    EXPECT_TRUE(other.MatchesQuery(W("  петров  &иван"), false, kPlain));
}

TEST_F(Search, MemoAndTaskFields) {
    kv::TMemosRecord memo;
    memo.name = W("Рецепт");
    memo.group = W("Кухня\\Выпечка");
    memo.text = W("Мука, яйца, сахар");
    EXPECT_TRUE(memo.Matches(W("рецепт"), false, kPlain));
    EXPECT_FALSE(memo.Matches(W("выпечка"), false, kPlain));
    EXPECT_TRUE(memo.Matches(W("выпечка"), true, kPlain));
    EXPECT_TRUE(memo.Matches(W("сахар"), true, kPlain));

    kv::TReminderRecord task;
    task.actiontext = W("Позвонить маме");
    task.soundfile = "/home/u/bell.wav";
    for (bool all : {false, true}) {  // a task ignores AllFields
        EXPECT_TRUE(task.Matches(W("маме"), all, kPlain));
        EXPECT_TRUE(task.Matches("BELL", all, kPlain));
        EXPECT_TRUE(task.Matches(W("напомнить"), all, kPlain));  // the action description
        EXPECT_FALSE(task.Matches("xyz", all, kPlain));
    }
}

TEST_F(Search, AnInvalidTermInAQueryRaisesThenAValidOneWorks) {
    kv::TMemosRecord memo;
    memo.name = W("Рецепт пирога");
    EXPECT_THROW(memo.MatchesQuery(W("рец & [а-"), false, kRegex), kv::ERegExpr);
    EXPECT_TRUE(memo.MatchesQuery(W("рец & пир.г"), false, kRegex));
    EXPECT_FALSE(memo.MatchesQuery(W("^пир"), false, kRegex));
}

}  // namespace

// The whole-list search shares the list among threads and tries list items one
// by one; the copying matcher sees every list as its joined text and runs on
// one thread, so it is the oracle for which records and in which order.
TEST_F(Search, WholeListSearchFindsWhatTheJoinedTextsFindInListOrder) {
    kv::TAddressList list;
    const char* words[] = {"иван", "петров", "ёлка", "Tverskaya", "123", "ab\tcd", "Ёж", "почта"};
    for (int i = 0; i < 12000; ++i) {
        auto c = std::make_unique<kv::TAddressRecord>();
        c->fio = W(words[i % 8]) + kv::Format("%d", {i});
        c->AddPhone(kv::Format("+7 %d", {i * 7}), W(words[(i / 8) % 8]));
        if (i % 3 == 0) c->AddPhone(kv::Format("+7 %d", {i}), "");
        c->AddEmail(W(words[(i / 3) % 8]) + "@example.ru", "");
        if (i % 5 == 0) c->AddDate(W(words[i % 7]), kv::EncodeDate(1950 + i % 60, 1 + i % 12, 1 + i % 28));
        c->comment = i % 11 == 0 ? W("Заметка\r\nвторая строка") : "";
        list.Add(std::move(c));
    }
    const char* queries[] = {"ИВАН", "ёл", "77", "ab\tcd", "петров & 1", "@EXAMPLE", "ка\r\nвт",
                             "та\r\n+7 9", "1960", "нет такого", "ЁЖ & почта", ".19"};
    for (const char* q : queries) {
        const std::string query = W(q);
        const auto expected = kv::FindMatchingRecords(list, query, true, &kv::DefaultSubstringMatch, 4);
        EXPECT_EQ(kv::FindMatchingRecords(list, query, true, kPlain, 4), expected) << q;
        EXPECT_EQ(kv::FindMatchingRecords(list, query, true, kPlain, 1), expected) << q;
        EXPECT_EQ(kv::FindMatchingRecords(list, query, false, kPlain, 3).size(),
                  size_t(std::count_if(list.begin(), list.end(),
                                       [&](const auto& r) { return r->MatchesQuery(query, false, kPlain); })))
            << q;
    }
    // Expressions run on every thread too, each with its own engines, and
    // agree with one thread; a term that runs out of steps is given up by
    // each thread on its own and still finds nothing.
    const char* expressions[] = {"ив.н", "^ИВАН1", "\\d{4}$", "ЁЖ & поч.а", "петров & [5-7]$", "(.+)+(!|\\?)"};
    for (const char* q : expressions) {
        const std::string query = W(q);
        const auto one = kv::FindMatchingRecords(list, query, true, kRegex, 1);
        EXPECT_EQ(kv::FindMatchingRecords(list, query, true, kRegex, 4), one) << q;
        EXPECT_EQ(kv::FindMatchingRecords(list, query, true, kRegex, 0), one) << q;
        if (std::string_view(q).front() == '(') EXPECT_TRUE(one.empty());
        else EXPECT_FALSE(one.empty()) << q;
    }
    EXPECT_THROW(kv::FindMatchingRecords(list, W("ив & [а-"), true, kRegex, 4), kv::ERegExpr);
}
