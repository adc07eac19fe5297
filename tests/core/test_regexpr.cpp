#include "core/regexpr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/debug_log.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using kv::ERegExpr;
using kv::TRegExpr;
using kvtest::W;

namespace {

// Table rows are named by their number: the patterns hold bytes a test name cannot.
auto CaseNumber = [](const auto& info) { return "Case" + std::to_string(info.index); };

using Groups = std::vector<std::pair<int, int>>;  // (MatchPos, MatchLen) for 0..n
const Groups kNoMatch{};

struct MatchCase {
    const char* pattern;  // UTF-8 source, given to the engine as Windows-1251
    std::string subject;  // likewise
    const char* modifiers;
    Groups groups;
};

// Every construct of the dialect: the groups a match gives, or no match.
const MatchCase kMatchCases[] = {
    // literals, repetitions, alternation
    {"abc", "xxabcxx", "", {{3, 3}}},
    {"b+", "abbbc", "", {{2, 3}}},
    {"ab*c", "ac", "", {{1, 2}}},
    {"ab?c", "abc", "", {{1, 3}}},
    {"ab+", "abab", "", {{1, 2}}},  // the repetition takes only the last letter
    {"cat|dog", "hotdog", "", {{4, 3}}},
    {"a|ab", "ab", "", {{1, 1}}},  // leftmost alternative, not longest
    {"a.*b", "axbxbx", "", {{1, 5}}},
    {"a]}", "a]}", "", {{1, 3}}},
    // a leading repetition that fails inside a run of its characters
    {"a+ab", "aaab", "", {{1, 4}}},
    {"\\d+\\.5", "12.1 3.5", "", {{6, 3}}},
    {"a+?c", "aaxac", "", {{4, 2}}},
    {"x*y", "xxzy", "", {{4, 1}}},
    {"[а-я]+ \\d", "где ещё 5", "", {{5, 5}}},
    // braces, and braces that are ordinary characters
    {"a{2}", "aaaa", "", {{1, 2}}},
    {"a{2,}", "aaaa", "", {{1, 4}}},
    {"a{2,3}", "aaaa", "", {{1, 3}}},
    {"a{0}b", "ab", "", {{2, 1}}},
    {"a{2147483646}", "a", "", kNoMatch},
    {"{2}", "x{2}", "", {{2, 3}}},
    {"a{x}", "a{x}", "", {{1, 4}}},
    {"a{,2}", "a{,2}", "", {{1, 5}}},
    // non-greedy forms, and g off making everything non-greedy
    {"a+?", "aaa", "", {{1, 1}}},
    {"a*?b", "aab", "", {{1, 3}}},
    {"a{2,3}?", "aaaa", "", {{1, 2}}},
    {"a??b", "ab", "", {{1, 2}}},
    {"<.+?>", "<a><b>", "", {{1, 3}}},
    {"<.+>", "<a><b>", "", {{1, 6}}},
    {"<.+>", "<a><b>", "-g", {{1, 3}}},
    {"<.+?>", "<a><b>", "-g", {{1, 3}}},
    {"a{2,3}", "aaaa", "-g", {{1, 2}}},
    {"(ab)*", "abab", "-g", {{1, 0}, {-1, -1}}},
    {"(ab)+c", "ababc", "-g", {{1, 5}, {3, 2}}},
    // groups
    {"(x)(y)", "xy", "", {{1, 2}, {1, 1}, {2, 1}, {-1, -1}}},
    {"((a)(b))c", "abc", "", {{1, 3}, {1, 2}, {1, 1}, {2, 1}}},
    {"(a)|(b)", "b", "", {{1, 1}, {-1, -1}, {1, 1}}},
    {"(ab)?c", "c", "", {{1, 1}, {-1, -1}}},
    {"(ab)?c", "abc", "", {{1, 3}, {1, 2}}},
    {"(ab)*c", "ababc", "", {{1, 5}, {3, 2}}},
    {"(a|bc)+d", "abcad", "", {{1, 5}, {4, 1}}},
    {"(a|ab)(c|bcd)(d*)", "abcd", "", {{1, 4}, {1, 1}, {2, 3}, {5, 0}}},
    {"()", "x", "", {{1, 0}, {1, 0}}},
    // repetitions of groups nest to any depth (only braces count, and they take single characters)
    {"((((((((((((a)+)+)+)+)+)+)+)+)+)+)+)x", "baaax", "",
     {{2, 4}, {2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}, {4, 1}}},
    // anchors and line separators
    {"^b", "a\nb", "", kNoMatch},
    {"^b", "a\nb", "m", {{3, 1}}},
    {"a$", "a\nb", "", kNoMatch},
    {"a$", "a\nb", "m", {{1, 1}}},
    {"a$", "a\r\nb", "m", {{1, 1}}},
    {"^$", "a\r\n\r\nb", "m", {{4, 0}}},  // never between the CR and LF of a pair
    {"b$", "ab\n", "", kNoMatch},
    {"\\Ab", "a\nb", "m", kNoMatch},
    {"b\\Z", "b\nb", "m", {{3, 1}}},
    {"a.c", "a\nc", "", {{1, 3}}},
    {"a.c", "a\nc", "-s", kNoMatch},
    {"a.c", "a\rc", "-s", kNoMatch},
    {"a.c", "abc", "-s", {{1, 3}}},
    // class escapes and word boundaries (word characters are ASCII only)
    {"\\d+", "ab123c", "", {{3, 3}}},
    {"\\D+", "12ab3", "", {{3, 2}}},
    {"\\w+", "ёж abc_1", "", {{4, 5}}},
    {"\\W+", "ab ёж_", "", {{3, 3}}},
    {"\\s+", "a \t\r\n\fb", "", {{2, 5}}},
    {"\\S+", "  ab ", "", {{3, 2}}},
    {"\\bfoo\\b", "a foo b", "", {{3, 3}}},
    {"\\bfoo\\b", "afoo", "", kNoMatch},
    {"\\Boo", "foo", "", {{2, 2}}},
    {"\\bx", "жx", "", {{2, 1}}},
    {"\\Bx", "жx", "", kNoMatch},
    // character escapes
    {"\\t\\n\\r\\f\\a\\e", "\t\n\r\f\a\x1b", "", {{1, 6}}},
    {"\\x41\\x{42}\\x{043}\\x4a", "ABCJ", "", {{1, 4}}},
    {"\\x{e0}\\xC0", "аА", "", {{1, 2}}},
    {"\\.\\q\\[", "a.q[", "", {{2, 3}}},
    // back references
    {"(a+)b\\1", "aabaa", "", {{1, 5}, {1, 2}}},
    {"(a)\\1", "aA", "", kNoMatch},
    {"(a)\\1", "aA", "i", {{1, 2}, {1, 1}}},
    {"(a*)\\1*b", "b", "", {{1, 1}, {1, 0}}},  // an empty reference ends its loop
    {"(a)|b\\1", "b", "", kNoMatch},           // a group that took no part
    // classes
    {"[abc]+", "xxbcay", "", {{3, 3}}},
    {"[^abc]+", "abxyc", "", {{3, 2}}},
    {"[a-c]+", "xabcd", "", {{2, 3}}},
    {"[]a]+", "]a]b", "", {{1, 3}}},
    {"[a-]+", "a-a", "", {{1, 3}}},
    {"[\\d.]+", "v1.2", "", {{2, 3}}},
    {"[\\x41-\\x43]+", "ABCD", "", {{1, 3}}},
    {"[\\]]", "]", "", {{1, 1}}},
    {"[a\\-z]", "b-", "", {{2, 1}}},
    {"[a-\\d]+", "x-a5", "", {{2, 3}}},
    {"[\\w\\s]+", "!a b!", "", {{2, 3}}},
    {"[^\\W]+", "!ab!", "", {{2, 2}}},
    {"[\\t]", "a\t", "", {{2, 1}}},
    {"[a-c]+", "ABc", "i", {{1, 3}}},
    {"[^a]", "Ab", "i", {{2, 1}}},
    // Russian letters and ranges
    {"[а-я]+", "ёлка", "", {{1, 4}}},
    {"[а-я]+", "ЁЛКА", "i", {{1, 4}}},
    {"[а-я]+", "ёлка", "-r", {{2, 3}}},
    {"[А-Я]+", "ЁЛ", "", {{1, 2}}},
    {"[а-Я]+", "ЁлкАё", "", {{1, 5}}},
    {"[в-д]+", "аёвгд", "", {{3, 3}}},
    {"ёж", "ЁЖ", "i", {{1, 2}}},
    {"ЁЖ", "ёж", "i", {{1, 2}}},
    {"abc", "xABC", "i", {{2, 3}}},
    {"ёж", "ЁЖ", "", kNoMatch},
    // inline modifiers and comments
    {"(?i)abc", "ABC", "", {{1, 3}}},
    {"a(?i)b", "aB", "", {{1, 2}}},
    {"a(?i)b", "AB", "", kNoMatch},
    {"(a(?i)b)c", "aBC", "", {{1, 3}, {1, 2}}},  // the switch holds past the group
    {"(?-i)a", "A", "i", kNoMatch},
    {"(?I)a", "A", "", {{1, 1}}},
    {"(?i-i)a", "A", "", kNoMatch},
    {"(?m)^b", "a\nb", "", {{3, 1}}},
    {"(?-s)a.b", "a\nb", "", kNoMatch},
    {"(?-g)a+", "aaa", "", {{1, 1}}},
    {"(?-r)[а-я]+", "ёлка", "", {{2, 3}}},
    {"(?#comment)ab", "ab", "", {{1, 2}}},
    {"(?x) a b # c", "ab", "", {{1, 2}}},
    // extended syntax
    {"a b c", "abc", "x", {{1, 3}}},
    {"a\\ b", "a b", "x", {{1, 3}}},
    {"a # comment\nb", "ab", "x", {{1, 2}}},
    {"a *", "aaa", "x", {{1, 3}}},
    {"[ ]", "a b", "x", {{2, 1}}},
    {"a b", "a b", "", {{1, 3}}},
};

class RegExprMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RegExprMatch, GivesGroupPositions) {
    const MatchCase& c = GetParam();
    TRegExpr re;
    re.SetModifierStr(c.modifiers);
    re.SetExpression(W(c.pattern));
    const bool found = re.Exec(W(c.subject));
    ASSERT_EQ(found, !c.groups.empty()) << c.pattern << " on " << c.subject;
    if (!found) {
        EXPECT_EQ(re.MatchPos(0), -1);
        return;
    }
    for (size_t i = 0; i < c.groups.size(); ++i) {
        EXPECT_EQ(re.MatchPos(static_cast<int>(i)), c.groups[i].first) << c.pattern << " group " << i;
        EXPECT_EQ(re.MatchLen(static_cast<int>(i)), c.groups[i].second) << c.pattern << " group " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Dialect, RegExprMatch, ::testing::ValuesIn(kMatchCases), CaseNumber);

struct ErrorCase {
    std::string pattern;
    const char* modifiers;
    int code;
    int pos;
};

const ErrorCase kErrorCases[] = {
    {"((((((((((((((()))))))))))))))", "", 102, 15},
    {"(a", "", 103, 1},
    {"x(a(b)", "", 103, 2},
    {"(?i", "", 103, 1},
    {"a)", "", 104, 2},
    {"(a))", "", 104, 4},
    {"(a*)*", "", 106, 5},
    {"(a|)+", "", 106, 5},
    {"^*", "", 106, 2},
    {"(\\b)+", "", 106, 5},
    {"(a?b?)*", "", 106, 7},
    {"a**", "", 107, 3},
    {"a*?+", "", 107, 4},
    {"a{2}{3}", "", 107, 5},
    {"a+ *", "x", 107, 4},
    {"\\xg0", "", 108, 3},
    {"\\x{1g}", "", 108, 5},
    {"[\\x4z]", "", 108, 5},
    {"[z-a]", "", 109, 2},
    {"[а-Я]", "-r", 109, 2},
    {"[a\\", "", 110, 3},
    {"a\\x", "", 111, 4},
    {"\\x4", "", 111, 4},
    {"\\x{}", "", 111, 4},
    {"\\x{12", "", 111, 6},
    {"\\x{100}", "", 112, 4},
    {"[abc", "", 113, 1},
    {"[]", "", 113, 1},
    {"*a", "", 115, 1},
    {"a|+b", "", 115, 3},
    {"(*)", "", 115, 2},
    {"(?i)*", "", 115, 5},
    {"a\\", "", 116, 2},
    {"a{2147483647}", "", 122, 2},
    {"a{1,2147483647}", "", 122, 2},
    {"a{99999999999999999999}", "", 122, 2},
    {"x{2,1}", "", 124, 2},
    {"(?#abc", "", 125, 1},
    {"(ab){2}", "", 126, 5},
    {"(ab)*?", "", 126, 5},
    {"\\1{2}", "", 126, 3},
    {"(?q)", "", 127, 3},
    {"(?:a)", "", 127, 3},
    {std::string(70000, 'a'), "", 101, 65537},
};

class RegExprError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RegExprError, ReportsCodeAndPosition) {
    const ErrorCase& c = GetParam();
    TRegExpr re;
    re.SetModifierStr(c.modifiers);
    re.SetExpression(W(c.pattern));
    try {
        re.Exec("abc");
        FAIL() << c.pattern.substr(0, 40) << " compiled";
    } catch (const ERegExpr& e) {
        EXPECT_EQ(e.ErrorCode, c.code) << c.pattern.substr(0, 40);
        EXPECT_EQ(e.CompilerErrorPos, c.pos) << c.pattern.substr(0, 40);
        const std::string tail = " (pos " + std::to_string(c.pos) + ")";
        EXPECT_EQ(std::string(e.what()), re.ErrorMsg(c.code) + tail);
    }
}

INSTANTIATE_TEST_SUITE_P(Compile, RegExprError, ::testing::ValuesIn(kErrorCases), CaseNumber);

int CodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ERegExpr& e) {
        if (e.ErrorCode >= 1000) {
            EXPECT_EQ(std::string(e.what()).find("(pos"), std::string::npos);
        }
        return e.ErrorCode;
    }
    return 0;
}

TEST(RegExprApi, RunTimeErrors) {
    TRegExpr empty;
    EXPECT_EQ(CodeOf([&] { empty.Exec("abc"); }), 1003);  // no expression
    EXPECT_EQ(CodeOf([&] { empty.Compile(); }), 100);
    TRegExpr re;
    re.SetExpression("b");
    EXPECT_EQ(CodeOf([&] { re.ExecPos(1); }), 1005);
    EXPECT_EQ(CodeOf([&] { re.InputString(); }), 1008);
    EXPECT_EQ(CodeOf([&] { re.ExecNext(); }), 1007);
    ASSERT_TRUE(re.Exec("abc"));
    EXPECT_EQ(re.InputString(), "abc");
    EXPECT_EQ(CodeOf([&] { re.ExecPos(0); }), 1006);
    EXPECT_FALSE(re.Exec("xyz"));
    EXPECT_EQ(CodeOf([&] { re.ExecNext(); }), 1007);  // the last search found nothing
}

TEST(RegExprApi, MessagesKeepTheirWording) {
    TRegExpr re;
    EXPECT_EQ(re.ErrorMsg(1005), "TRegExpr(exec): No Inpit String Specified");
    EXPECT_EQ(re.ErrorMsg(104), re.ErrorMsg(103));
    EXPECT_EQ(re.ErrorMsg(110), "TRegExpr(comp): Parse Atom Trailing \\");
    EXPECT_EQ(re.ErrorMsg(119), "TRegExpr(comp): RarseAtom Internal Disaster");
    EXPECT_NE(re.ErrorMsg(126).find("'*?', '+?', '?\?' for complex cases - remove '.' from {.$DEFINE ComplexBraces}"),
              std::string::npos);
    EXPECT_EQ(re.ErrorMsg(0), "No errors");
    EXPECT_EQ(re.ErrorMsg(117), "Unknown error");
    EXPECT_EQ(re.ErrorMsg(-1), "Unknown error");
}

TEST(RegExprApi, SearchFromPositionAndExecNext) {
    TRegExpr re;
    re.SetExpression("\\d+");
    ASSERT_TRUE(re.Exec("a1b22c333"));
    std::vector<int> starts{re.MatchPos()};
    while (re.ExecNext()) starts.push_back(re.MatchPos());
    EXPECT_EQ(starts, (std::vector<int>{2, 4, 7}));
    EXPECT_EQ(re.MatchPos(), -1);

    ASSERT_TRUE(re.ExecPos(5));
    EXPECT_EQ(re.MatchPos(), 5);
    EXPECT_EQ(re.Match(), "2");
    EXPECT_FALSE(re.ExecPos(11));  // beyond the end
}

TEST(RegExprApi, ExecSwapHandsBackThePreviousInput) {
    TRegExpr re;
    re.SetExpression("b+");
    ASSERT_TRUE(re.Exec("abbc"));
    std::string text = "xxbyb";
    ASSERT_TRUE(re.ExecSwap(text));
    EXPECT_EQ(text, "abbc");
    EXPECT_EQ(re.InputString(), "xxbyb");
    EXPECT_EQ(re.MatchPos(), 3);
    ASSERT_TRUE(re.ExecNext());
    EXPECT_EQ(re.MatchPos(), 5);
}

TEST(RegExprApi, ExecNextStepsOverAnEmptyMatch) {
    TRegExpr re;
    re.SetExpression("z*");
    re.Exec("abcd");
    ASSERT_TRUE(re.ExecPos(3));
    EXPECT_EQ(re.MatchPos(), 3);
    EXPECT_EQ(re.MatchLen(), 0);
    ASSERT_TRUE(re.ExecNext());
    EXPECT_EQ(re.MatchPos(), 4);
    ASSERT_TRUE(re.ExecNext());
    EXPECT_EQ(re.MatchPos(), 5);
    EXPECT_FALSE(re.ExecNext());
}

// The start of a match is looked for in blocks of the text; every place in
// and around a block, and decoys that start but do not finish a match.
TEST(RegExprApi, FindsTheMatchAtEveryPlace) {
    TRegExpr re;
    re.SetModifierStr("i");
    re.SetExpression(W("жx"));
    for (size_t at = 0; at < 40; ++at) {
        std::string text(40, 'a');
        for (size_t decoy = 0; decoy < at; decoy += 7) text[decoy] = W("Ж")[0];
        text.replace(at, 2, W("жX"));
        ASSERT_TRUE(re.Exec(text)) << at;
        EXPECT_EQ(re.MatchPos(), static_cast<int>(at) + 1);
    }
    EXPECT_FALSE(re.Exec(std::string(40, 'a') + W("Ж")));
}

TEST(RegExprApi, MatchPosOutsideTheGroups) {
    TRegExpr re;
    EXPECT_EQ(re.MatchPos(0), -1);  // no input yet
    re.SetExpression("(a)");
    ASSERT_TRUE(re.Exec("a"));
    EXPECT_EQ(re.MatchPos(1), 1);
    EXPECT_EQ(re.MatchPos(-1), -1);
    EXPECT_EQ(re.MatchLen(15), -1);
    EXPECT_EQ(re.MatchPos(14), -1);
    EXPECT_EQ(re.SubExprMatchCount(), 1);
}

TEST(RegExprApi, FourteenGroupsAreAllowed) {
    TRegExpr re;
    re.SetExpression("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(m)(n)");
    ASSERT_TRUE(re.Exec("abcdefghijklmn"));
    EXPECT_EQ(re.MatchPos(14), 14);
    EXPECT_EQ(re.MatchLen(14), 1);
}

TEST(RegExprApi, Modifiers) {
    TRegExpr re;
    EXPECT_EQ(re.GetModifierStr(), "rsg-imx");
    re.SetModifierStr("I-gS");
    EXPECT_EQ(re.GetModifierStr(), "ir-sgmx");
    EXPECT_EQ(CodeOf([&] { re.SetModifierStr("iq"); }), 127);
    EXPECT_EQ(re.GetModifierStr(), "ir-sgmx");  // unchanged by the bad string
    EXPECT_EQ(CodeOf([&] { re.SetModifier(7, true); }), 127);
    EXPECT_EQ(CodeOf([&] { re.SetModifier(0, true); }), 127);

    // A modifier change takes effect on a compiled expression.
    TRegExpr other;
    other.SetExpression("a");
    EXPECT_FALSE(other.Exec("A"));
    other.SetModifier(1, true);
    EXPECT_TRUE(other.GetModifier(1));
    EXPECT_TRUE(other.Exec("A"));

    // Setting the same text again does nothing, even after a modifier
    // change: the results of the last search stay.
    other.SetExpression("a");
    other.Exec("xA");
    other.SetModifier(1, false);
    other.SetExpression("a");
    EXPECT_EQ(other.MatchPos(), 2);
    EXPECT_FALSE(other.Exec("A"));  // and the change still applies
}

int CodeOfCompile(TRegExpr& re) {
    try {
        re.Exec("x");
    } catch (const ERegExpr& e) {
        return e.ErrorCode;
    }
    return 0;
}

TEST(RegExprApi, ABadExpressionFailsEveryTimeUntilReplaced) {
    TRegExpr re;
    re.SetExpression("(");
    EXPECT_EQ(CodeOfCompile(re), 103);
    re.SetExpression("(");
    EXPECT_EQ(CodeOfCompile(re), 103);
    re.SetExpression("a");
    EXPECT_TRUE(re.Exec("ba"));
}

// An engine whose Error reports instead of raising: the calls then give false.
class QuietRegExpr : public TRegExpr {
public:
    void Error(int errorId) override { errors.push_back(errorId); }
    std::vector<int> errors;
};

TEST(RegExprApi, AnErrorHookThatDoesNotRaiseGivesFalse) {
    QuietRegExpr re;
    re.SetExpression("a");
    EXPECT_FALSE(re.ExecNext());
    re.SetExpression("a{2,1}");
    EXPECT_FALSE(re.Exec("aa"));
    EXPECT_EQ(re.errors, (std::vector<int>{1007, 124}));
    EXPECT_EQ(re.CompilerErrorPos(), 2);
}

// Patterns whose backtracking grows exponentially stop at the step budget
// with no match and one report; long inputs do not exhaust the machine stack.
TEST(RegExprBudget, PathologicalPatternsGiveUp) {
    std::vector<std::string> reports;
    const char* patterns[] = {"(a+)+b", "(a|aa)*b", "(a|a)*b", "(\\w+\\s?)*b!"};
    for (const char* p : patterns) {
        TRegExpr re;
        re.SetBudgetHook([&](std::string_view expression, size_t) { reports.emplace_back(expression); });
        re.SetExpression(p);
        EXPECT_FALSE(re.Exec(std::string(5000, 'a') + "!b")) << p;
        EXPECT_TRUE(re.BudgetExceeded()) << p;
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"(a+)+b", "(a|aa)*b", "(a|a)*b", "(\\w+\\s?)*b!"}));
    // The hook is the engine's own: another engine giving up reports nothing to it.
    TRegExpr other;
    other.SetExpression("(a+)+b");
    EXPECT_FALSE(other.Exec(std::string(5000, 'a') + "!b"));
    EXPECT_TRUE(other.BudgetExceeded());
    EXPECT_EQ(reports.size(), 4u);
}

TEST(RegExprBudget, GivingUpIsWrittenToTheDebugLog) {
    kvtest::TempDir state;
    const char* old = std::getenv("XDG_STATE_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    kv::SetDebugLogEnabled(true);
    TRegExpr re;
    re.SetExpression("(x+x+)+y");
    EXPECT_FALSE(re.Exec(std::string(3000, 'x') + "!y"));
    kv::SetDebugLogEnabled(false);
    if (old) ::setenv("XDG_STATE_HOME", saved.c_str(), 1); else ::unsetenv("XDG_STATE_HOME");

    const std::string log = kvtest::ReadFileBytes(state.path() / "kvarnel" / "kvarnel.dlog");
    EXPECT_NE(log.find("(x+x+)+y"), std::string::npos) << log;
    EXPECT_NE(log.find("3002"), std::string::npos) << log;
}

TEST(RegExprBudget, LongInputsMatchWithoutRecursion) {
    TRegExpr re;
    re.SetExpression("(a|b)*c");
    const std::string input = std::string(500000, 'a') + "c";
    ASSERT_TRUE(re.Exec(input));
    EXPECT_EQ(re.MatchLen(), 500001);
    EXPECT_FALSE(re.BudgetExceeded());

    // A quadratic scan is charged to the budget too.
    re.SetExpression(".*x.*y");
    EXPECT_FALSE(re.Exec("y" + std::string(200000, 'x')));
    EXPECT_TRUE(re.BudgetExceeded());
}

// Comparing a group's text costs a step per byte: one start of "^(a*)\1b"
// over n "a" compares about n*n/4 bytes in few instructions.
TEST(RegExprBudget, BackReferenceBytesCountAsSteps) {
    TRegExpr re;
    re.SetExpression("^(a*)\\1b");
    re.SetStepBudget(1'000'000);
    EXPECT_FALSE(re.Exec(std::string(3000, 'a') + "cb"));
    EXPECT_TRUE(re.BudgetExceeded());
    // A match within the budget is still found.
    EXPECT_TRUE(re.Exec("aaaab"));
    EXPECT_EQ(re.MatchLen(1), 2);
}

TEST(RegExprBudget, SmallBudgetStopsAnOrdinarySearch) {
    TRegExpr re;
    re.SetExpression("(ab)+c");
    re.SetStepBudget(50);
    EXPECT_FALSE(re.Exec(std::string(1000, 'a') + "ababc"));
    EXPECT_TRUE(re.BudgetExceeded());
    re.SetStepBudget(TRegExpr::kDefaultStepBudget);
    EXPECT_TRUE(re.Exec(std::string(1000, 'a') + "ababc"));
    EXPECT_EQ(re.MatchPos(), 1001);
}

// A text that lacks a run of bytes every match needs is refused before the
// matcher runs.  Checked against the same pattern behind a top-level
// alternative that never matches here, which the refusal does not apply to:
// every match found one after another must agree, with and without i.
TEST(RegExprQuickRefusal, AgreesWithTheFullSearch) {
    // Each atom with a few texts it matches; texts are built from the
    // pattern's own pieces, so most searches find something or nearly do.
    const std::vector<std::pair<std::string, std::string>> atoms = {
        {"a", "aA"}, {"A", "Aa"}, {W("я"), W("яЯ")}, {W("Я"), W("Яя")}, {W("ё"), W("ёЁ")}, {W("Ё"), W("Ёё")},
        {W("б"), W("бБ")}, {"1", "1"}, {"-", "-"}, {" ", " "}, {W("[а-я]"), W("яЁбБ")}, {"[a-c]", "abC"},
        {"\\d", "19"}, {".", W("a-Я")}, {W("[^я]"), W("Яa ")}, {"x", "xX"}};
    const std::vector<std::string> quantifiers = {"", "", "", "?", "+", "*", "{2}", "{1,3}", "+?"};
    const std::string letters = W("aAяЯёЁбx1- ");
    unsigned seed = 7;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    // A piece of pattern and a text it matches.
    auto piece = [&](std::string& sample) {
        const auto& atom = atoms[next() % atoms.size()];
        const std::string& q = quantifiers[next() % quantifiers.size()];
        unsigned copies = q.empty() ? 1 : q == "?" ? next() % 2 : q == "*" ? next() % 3 : q == "{2}" ? 2 : 1 + next() % 2;
        for (; copies > 0; --copies) sample += atom.second[next() % atom.second.size()];
        return atom.first + q;
    };
    auto matches = [](TRegExpr& re, const std::string& text) {
        std::vector<std::pair<int, int>> found;
        for (bool ok = re.Exec(text); ok && found.size() < 20; ok = re.ExecNext())
            found.emplace_back(re.MatchPos(), re.MatchLen());
        return found;
    };
    auto noise = [&] {
        std::string text;
        for (unsigned i = next() % 5; i > 0; --i) text += letters[next() % letters.size()];
        return text;
    };
    int refused = 0, found = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string pattern, sample;
        for (unsigned i = 1 + next() % 5; i > 0; --i) {
            const unsigned shape = next() % 10;
            if (shape == 0) {
                std::string inner;
                const std::string group = "(" + piece(inner) + piece(inner) + ")";
                const bool optional = next() % 2;
                pattern += group + (optional ? "?" : "");
                if (!optional || next() % 2) sample += inner;
            } else if (shape == 1) {
                std::string first, second;
                pattern += "(" + piece(first) + "|" + piece(second) + piece(second) + ")";
                sample += next() % 2 ? first : second;
            } else if (shape == 2) {
                pattern += "\\b";
            } else if (shape == 3 && i == 1) {
                pattern = "^" + pattern;
            } else {
                pattern += piece(sample);
            }
        }
        const bool fold = next() % 2;
        TRegExpr quick, full;
        quick.SetModifier(1, fold);
        full.SetModifier(1, fold);
        quick.SetExpression(pattern);
        full.SetExpression(pattern + "|\\x00");
        for (int t = 0; t < 6; ++t) {
            std::string text = sample;
            if (t >= 3 && !text.empty()) text.erase(next() % text.size(), 1);  // a near miss
            if (t % 3 == 1) text = noise() + text + noise();
            if (t % 3 == 2) text = noise() + noise() + noise();
            refused += !quick.MightMatch(text);
            const auto expected = matches(full, text);
            found += !expected.empty();
            ASSERT_EQ(matches(quick, text), expected) << pattern << " / " << text << " / i=" << fold;
            ASSERT_FALSE(quick.BudgetExceeded());
        }
    }
    // Both outcomes were tried, and the quick test took part.
    EXPECT_GT(found, 1000);
    EXPECT_GT(refused, 0);  // the quick test took part
}

// The refusal works on the text as a caller will translate it, and never
// hides a search that would run out of steps.
TEST(RegExprQuickRefusal, TranslatedTextsAndTheStepBudget) {
    TRegExpr re;
    re.SetModifier(1, false);
    re.SetExpression("(?-i)ABC");
    unsigned char upper[256];
    for (int c = 0; c < 256; ++c) upper[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    EXPECT_FALSE(re.MightMatch("xabcx"));
    EXPECT_TRUE(re.MightMatch("xabcx", upper));
    EXPECT_FALSE(re.MightMatch("xab cx", upper));

    re.SetBudgetHook([](std::string_view, size_t) {});
    re.SetExpression("[a-z]+xyz");
    re.SetStepBudget(200);
    const std::string text = std::string(1000, 'a') + "x y z";
    EXPECT_TRUE(re.MightMatch(text));
    EXPECT_FALSE(re.Exec(text));
    EXPECT_TRUE(re.BudgetExceeded());
    re.SetStepBudget(TRegExpr::kDefaultStepBudget);
    EXPECT_FALSE(re.MightMatch("ax y z"));
    EXPECT_FALSE(re.Exec("ax y z"));
    EXPECT_FALSE(re.BudgetExceeded());
}

}  // namespace
