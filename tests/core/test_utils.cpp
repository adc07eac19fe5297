/*
 * Checks the utility layer: the Base64 codec with its result codes and raising forms, C-style
 * escape decoding, the hex, font and column-width string forms, command-line unquoting and
 * splitting, mailto escaping, small path and text helpers, version and build-date queries, and the
 * group-path routines. Most tests are tables of input and expected output, run in a loop with
 * SCOPED_TRACE or a streamed value naming the row. The group-path tests build their own tree of
 * Node objects. They pass PlainTree, whose five members give the routines each node's parent, text
 * and children and a way to add a child.
 */
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/cescapes.h"
#include "core/format.h"
#include "core/group_path.h"
#include "core/utils.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::W;

// Each row is encoded and decoded back. The standard alphabet with '+' and '/' is used, and '='
// fills the last group to four characters, so one byte gives two '=' and two bytes give one.
TEST(Base64, EncodesStandardAlphabetWithFill) {
    struct Case {
        std::string plain, encoded;
    } cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {std::string("\xFB\xFF\x00", 3), "+/8A"},
        {W("Иванов\r\n"), "yOLg7e7iDQo="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(Base64EncodeStr(c.plain), c.encoded);
        EXPECT_EQ(Base64DecodeStr(c.encoded), c.plain);
    }
    // All 256 byte values, NUL included, must survive an encode and decode through the raising
    // forms.
    std::string every;
    for (int i = 0; i < 256; ++i) every += static_cast<char>(i);
    EXPECT_EQ(Base64Decode(Base64Encode(every)), every);
}

// On failure the output is emptied, not kept. With Filter on, each character outside the alphabet
// is dropped before the length check, so "****" leaves nothing and gives an empty result. With
// Filter off, a blank counts: "YW Jj" has bad length. A '=' before the last group is misplaced,
// while "YW=j" has a bad fill.
TEST(Base64, DecodeResultCodes) {
    struct Case {
        const char* input;
        bool filter;
        int code;
        const char* output;
    } cases[] = {
        {"YWJj", true, kBase64Ok, "abc"},
        {"YW\r\nJj", true, kBase64Ok, "abc"},  // line breaks and blanks filtered
        {" Y W J j ", true, kBase64Ok, "abc"},
        {"YW*Jj", true, kBase64Ok, "abc"},
        {"YWJ", true, kBase64BadLength, ""},
        {"YWJj Y", true, kBase64BadLength, ""},
        {"YW*J", false, kBase64BadChar, ""},
        {"YW Jj", false, kBase64BadLength, ""},
        {"Y=Jj", true, kBase64MisplacedFill, ""},
        {"YQ==YWJj", true, kBase64MisplacedFill, ""},
        {"YW=j", true, kBase64BadFill, ""},
        {"****", true, kBase64Ok, ""},  // nothing left after filtering
    };
    // A new codec is made for each row, so one row's Filter setting cannot carry into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        TBase64 codec;
        codec.Filter = c.filter;
        std::string out = "old";
        EXPECT_EQ(codec.Decode(c.input, out), c.code);
        EXPECT_EQ(out, c.output);
    }
    // Empty input leaves the output as it was.
    std::string out = "old";
    EXPECT_EQ(TBase64().Decode("", out), kBase64Ok);
    EXPECT_EQ(out, "old");
}

// Base64Decode throws EBase64Error with a fixed message, while Base64DecodeStr gives an empty
// string for both bad fill and bad length.
TEST(Base64, RaisingAndQuietForms) {
    try {
        Base64Decode("YWJ");
        FAIL() << "no exception";
    } catch (const EBase64Error& e) {
        EXPECT_STREQ(e.what(), "Base64 decoding error.");
    }
    EXPECT_EQ(Base64DecodeStr("YW=j"), "");
    EXPECT_EQ(Base64DecodeStr("abc"), "");
}

// \n gives CR LF, \x needs two hex digits in either case, a lone backslash at the end is dropped,
// and non-ASCII bytes pass through unchanged.
TEST(CEscapes, Decodes) {
    struct Case {
        std::string input, output;
    } cases[] = {
        {"a\\nb", "a\r\nb"},
        {"\\x4a\\x4A", "JJ"},
        {"\\\\ \\a\\b\\f\\r\\t\\v", std::string("\\ \a\b\f\r\t\v")},
        {"dd.mm.yyyy\\t", "dd.mm.yyyy\t"},
        {"end\\", "end"},
        {"\\xff\\x00!", std::string("\xFF\x00!", 3)},
        {W("дата: \\x41"), W("дата: A")},
        {"", ""},
    };
    // Both forms must agree on valid input; they differ only on errors, tested next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(DecodeCEscapes(c.input), c.output);
        EXPECT_EQ(DecodeCEscapesStr(c.input), c.output);
    }
}

// After \x the message quotes the backslash, the x and the next two characters, or as many as
// there are; for any other letter it quotes the backslash and that letter. Text after that is left
// out.
TEST(CEscapes, InvalidSequencesQuoteOnlyWhatIsThere) {
    struct Case {
        const char* input;
        const char* message;
    } cases[] = {
        {"\\q", "Invalid escape sequence: \"\\q\""},
        {"ab\\xg1", "Invalid escape sequence: \"\\xg1\""},
        {"\\x4", "Invalid escape sequence: \"\\x4\""},
        {"\\x", "Invalid escape sequence: \"\\x\""},
        {"\\x4z tail", "Invalid escape sequence: \"\\x4z\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        try {
            DecodeCEscapes(c.input);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // The quiet form turns each of these failures into an empty string.
        EXPECT_EQ(DecodeCEscapesStr(c.input), "");
    }
}

// ByteToHex gives two upper-case digits, with a leading zero for 0. EscapeChars keeps the letters,
// digits and blank shown and writes the others as the sign plus the byte's two hex digits.
TEST(Conversions, HexAndEscapeChars) {
    EXPECT_EQ(ByteToHex(0), "00");
    EXPECT_EQ(ByteToHex(0xAB), "AB");
    EXPECT_EQ(EscapeChars(W("Az 09_.я"), '%'), "Az 09%5F%2E%FF");
}

// A font string is name, size, style letters in B, I, U order and charset, joined by commas. A
// default FontSpec gives size 8 and charset 1, as the second string shows.
TEST(Conversions, FontStrings) {
    FontSpec f;
    f.name = "Arial";
    f.size = 10;
    f.bold = f.underline = true;
    f.charset = 204;
    EXPECT_EQ(FontToString(f), "Arial,10,BU,204");

    FontSpec back;
    StringToFont("Arial,10,BU,204", back);
    EXPECT_EQ(back, f);

    FontSpec all;
    all.name = W("Тахома");
    all.italic = all.bold = all.underline = true;
    EXPECT_EQ(FontToString(all), W("Тахома,8,BIU,1"));

    // A size that is no number: the name is set, the rest kept.
    FontSpec kept = f;
    StringToFont("Courier New,big,I,0", kept);
    EXPECT_EQ(kept.name, "Courier New");
    EXPECT_EQ(kept.size, 10);
    EXPECT_TRUE(kept.bold);
    EXPECT_FALSE(kept.italic);
    EXPECT_EQ(kept.charset, 204);

    FontSpec plain = f;
    // An empty style field clears all three styles rather than keeping them.
    StringToFont("Verdana,12,,0", plain);
    EXPECT_FALSE(plain.bold || plain.italic || plain.underline);
    EXPECT_EQ(plain.size, 12);
    EXPECT_EQ(plain.charset, 0);
}

// Each width is written followed by '|'. Reading gives exactly the asked count, with 110 for a
// missing or non-numeric entry.
TEST(Conversions, ColumnWidths) {
    EXPECT_EQ(ListViewColumnsToString({120, 80}), "120|80|");
    EXPECT_EQ(ListViewColumnsToString({}), "");
    EXPECT_EQ(StringToListViewColumns("50|x|", 3), (std::vector<int>{50, 110, 110}));
    EXPECT_EQ(StringToListViewColumns("120|80|", 2), (std::vector<int>{120, 80}));
    EXPECT_EQ(StringToListViewColumns("", 1), (std::vector<int>{110}));
    // 300 - 20 = 280 shared as 100:200 over 301.
    EXPECT_EQ(FitColumnWidths({100, 200}, 300, 20, false), (std::vector<int>{93, 186}));
    EXPECT_EQ(FitColumnWidths({100, 200}, 300, 20, true), (std::vector<int>{93, 182}));
}

// One pair of quotes is stripped only when the text is at least two long and starts and ends with
// a quote, so a lone or unbalanced quote stays.
TEST(TextRoutines, UnquoteAndSplitCommandLine) {
    struct Unq {
        const char* in;
        const char* out;
    } unq[] = {{"\"abc\"", "abc"}, {"\"\"", ""}, {"\"", "\""}, {"\"a", "\"a"}, {"a\"", "a\""}, {"abc", "abc"},
               {"\"a\"", "a"}, {"\"\"\"", "\""}};
    for (const auto& c : unq) EXPECT_EQ(UnquoteString(c.in), c.out) << c.in;

    // The line is trimmed, and the program is the quoted first word with its quotes and inner edge
    // blanks removed, or else the text up to the first blank. An unterminated quote takes the
    // rest. The parameters are what follows, trimmed, with inner blanks kept.
    struct Split {
        const char* line;
        const char* program;
        const char* params;
    } split[] = {
        {"notepad.exe file.txt", "notepad.exe", "file.txt"},
        {"  \"/opt/My Tool/run\"   -a  -b  ", "/opt/My Tool/run", "-a  -b"},
        {"\" spaced \"x", "spaced", "x"},
        {"\"unterminated arg", "unterminated arg", ""},
        {"single", "single", ""},
        {"   ", "", ""},
        {"", "", ""},
    };
    for (const auto& c : split) {
        // Both outputs start as "?", so each row also checks that they are overwritten, even with
        // empty strings.
        std::string program = "?", params = "?";
        SplitCommandLine(c.line, program, params);
        EXPECT_EQ(program, c.program) << c.line;
        EXPECT_EQ(params, c.params) << c.line;
    }
}

TEST(TextRoutines, MailtoEscapeEncodesAllButUnreserved) {
    // The listed characters come out as before; the rest can no longer add
    // header fields or break the link.
    EXPECT_EQ(MailtoEscape(" ,?.!:;"), "%20%2C%3F%2E%21%3A%3B");
    EXPECT_EQ(MailtoEscape("a&bcc=x@y.z#"), "a%26bcc%3Dx%40y%2Ez%23");
    EXPECT_EQ(MailtoEscape("100%+"), "100%25%2B");
    EXPECT_EQ(MailtoEscape("A-z_0~9"), "A-z_0~9");
    EXPECT_EQ(MailtoEscape(W("Тест\r\n")), "%D0%A2%D0%B5%D1%81%D1%82%0D%0A");
}

TEST(TextRoutines, SmallOnes) {
    // FirstNonBlankChar skips blanks, tabs and line breaks and gives a space when nothing else is
    // left.
    EXPECT_EQ(FirstNonBlankChar(" \t\r\nx y"), 'x');
    EXPECT_EQ(FirstNonBlankChar("  "), ' ');
    EXPECT_EQ(FirstNonBlankChar(W("  я")), W("я")[0]);
    EXPECT_EQ(IncludeTrailingDelimiter(""), "");
    EXPECT_EQ(IncludeTrailingDelimiter("/tmp"), "/tmp/");
    EXPECT_EQ(IncludeTrailingDelimiter("/tmp/"), "/tmp/");
    kvtest::TempDir dir;
    // DirExists is true for the temporary directory but false for a file, a missing path and an
    // empty string.
    EXPECT_TRUE(DirExists(dir.path().string()));
    kvtest::WriteCp1251File(dir / "f", "x");
    EXPECT_FALSE(DirExists((dir / "f").string()));
    EXPECT_FALSE(DirExists((dir / "none").string()));
    EXPECT_FALSE(DirExists(""));
    EXPECT_EQ(IfThenStr(false, "a", "b"), "b");
}

TEST(Program, VersionAndBuildDate) {
    int major = -1, minor = -1, release = -1, build = -1;
    ASSERT_TRUE(GetFileVersion(major, minor, release, build));
    // GetVersionString joins the four version parts with dots; GetVersionNumber is nine
    // characters, starting with the major number padded to three digits.
    EXPECT_EQ(GetVersionString(), std::to_string(major) + "." + std::to_string(minor) + "." +
                                      std::to_string(release) + "." + std::to_string(build));
    EXPECT_EQ(GetVersionNumber().size(), 9u);
    EXPECT_EQ(GetVersionNumber().substr(0, 3), Format("%.3d", {major}));
    // The build date is the configure time: after this code was written, not in the future.
    EXPECT_GT(GetBuildDate(), EncodeDate(2026, 1, 1));
    EXPECT_LE(GetBuildDate(), Now());
    EXPECT_EQ(GetBuildDateString(), DateToStr(GetBuildDate()));
}

// RaiseInternalError throws EInternalError, whose message is a fixed prefix followed by the given
// text.
TEST(Program, InternalError) {
    try {
        RaiseInternalError("TreeView.Selected");
        FAIL() << "no exception";
    } catch (const EInternalError& e) {
        EXPECT_STREQ(e.what(), "Internal error: TreeView.Selected");
    }
}

// --- group paths -------------------------------------------------------------

namespace {

// A tree node that owns its children; image starts at -1, so the tests can see which nodes the
// dress callback touched.
struct Node {
    std::string text;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    int image = -1;
};

// AddChild appends at the end, so index order is creation order, which the duplicate-name lookup
// below relies on.
struct PlainTree {
    Node* Parent(Node* n) const { return n->parent; }
    std::string Text(Node* n) const { return n->text; }
    int ChildCount(Node* n) const { return static_cast<int>(n->children.size()); }
    Node* Child(Node* n, int i) const { return n->children[static_cast<size_t>(i)].get(); }
    Node* AddChild(Node* parent, const std::string& text) const {
        parent->children.push_back(std::make_unique<Node>(Node{text, parent, {}, -1}));
        return parent->children.back().get();
    }
};

// Counts a node and all nodes below it, to see how many nodes a call created.
int CountNodes(const Node& n) {
    int count = 1;
    for (const auto& c : n.children) count += CountNodes(*c);
    return count;
}

}  // namespace

// A backslash separates levels, and two in a row give an empty level. With prefix on, IsSubPath is
// true when b is empty, equals a, or is a whole-level prefix of a. With prefix off only equal
// paths match, and case counts.
TEST(GroupPath, StringRoutines) {
    EXPECT_EQ(ExtractParentPath("A\\B\\C"), "A\\B");
    EXPECT_EQ(ExtractParentPath("A"), "");
    EXPECT_EQ(ExtractParentPath(""), "");
    EXPECT_EQ(SplitGroupPath("A\\\\B"), (StringList{"A", "", "B"}));
    EXPECT_EQ(JoinGroupPath(SplitGroupPath(W("Работа\\Клиенты"))), W("Работа\\Клиенты"));

    struct Case {
        const char* a;
        const char* b;
        bool prefix, result;
    } cases[] = {
        {"A\\B\\C", "A\\B", true, true},  {"A\\B", "A\\B\\C", true, false}, {"A\\B", "A\\B", true, true},
        {"A\\B", "", true, true},         {"", "", true, true},             {"A\\BC", "A\\B", true, false},
        {"A\\B\\C", "A\\B", false, false}, {"A\\B", "A\\B", false, true},   {"a\\b", "A\\B", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSubPath(c.a, c.b, c.prefix), c.result) << c.a << " | " << c.b << " | " << c.prefix;
}

// AddNodePath builds the path under the given root and runs dress on the new nodes. GetNodePath
// gives the path from a root down to a node, or an empty path for the root itself. EnsureNodePath
// returns true only when it had to create nodes.
TEST(GroupPath, NodeRoutines) {
    PlainTree tree;
    Node top;
    top.text = "top";
    Node* contacts = tree.AddChild(&top, "Contacts");
    Node* memos = tree.AddChild(&top, "Memos");
    auto dress = [](Node* n) { n->image = 1; };

    Node* last = AddNodePath(tree, contacts, W("Работа\\Клиенты"), dress);
    EXPECT_EQ(GetNodePath(tree, last, contacts), W("Работа\\Клиенты"));
    EXPECT_EQ(last->image, 1);
    EXPECT_EQ(last->parent->image, 1);
    EXPECT_EQ(GetNodePath(tree, contacts, contacts), "");
    EXPECT_EQ(GetNodePath(tree, last, &top), W("Contacts\\Работа\\Клиенты"));

    const int before = CountNodes(top);
    EXPECT_FALSE(EnsureNodePath(tree, contacts, W("Работа\\Клиенты"), dress));
    EXPECT_FALSE(EnsureNodePath(tree, contacts, W("Работа"), dress));
    EXPECT_EQ(CountNodes(top), before);
    // Matching is exact: a case variant is a new group.
    EXPECT_TRUE(EnsureNodePath(tree, contacts, W("работа\\X"), dress));
    // Two nodes are added: the case variant of the first level and X under it.
    EXPECT_EQ(CountNodes(top), before + 2);
    EXPECT_TRUE(EnsureNodePath(tree, contacts, W("Работа\\Клиенты\\Москва\\Центр"), dress));
    // Only the two missing levels are added, since the first two already exist.
    EXPECT_EQ(CountNodes(top), before + 4);
    Node* centre = FindNodeByPath(tree, W("Работа\\Клиенты\\Москва\\Центр"), contacts);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->text, W("Центр"));
    // The grandparent of centre is the node AddNodePath made, so the existing levels were reused,
    // not duplicated.
    EXPECT_EQ(centre->parent->parent, last);

    // An empty path finds the root itself, and a missing level gives nullptr.
    EXPECT_EQ(FindNodeByPath(tree, "", contacts), contacts);
    EXPECT_EQ(FindNodeByPath(tree, W("Работа\\Нет"), contacts), nullptr);
    EXPECT_EQ(FindNodeByPath(tree, W("Работа\\Клиенты"), contacts), last);

    // Of two siblings with one name the first in index order is found, and a
    // group under another root is never taken for this root's.
    Node* dupFirst = tree.AddChild(contacts, "Dup");
    tree.AddChild(contacts, "Dup");
    EXPECT_EQ(FindNodeByPath(tree, "Dup", contacts), dupFirst);
    tree.AddChild(memos, "OnlyMemo");
    EXPECT_EQ(FindNodeByPath(tree, "OnlyMemo", contacts), nullptr);
    EXPECT_NE(FindNodeByPath(tree, "OnlyMemo", memos), nullptr);
}
