/*
 * Tests the tagged-text layer: the entity escaping of texts, the conversions of dates, numbers,
 * quotes and indents, the writer's layout, and the event-driven parser. The parser reads the
 * stream given to SetStream and calls its On handlers in document order during Parse. Events logs
 * each call as one line, and ThroughFile writes a text with the writer and reads it back with the
 * parser. Unescaping is checked against a literal row-by-row replacement, and round trips are
 * checked over every byte value and over random texts.
 */
#include "exchange/tagged_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>

#include "core/text1251.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

namespace {

// Runs the reader over a text and records every event as one short line.
std::string Events(const std::string& input) {
    // Each handler gets the parser itself. Start, end, attribute, text and end-of-data events log
    // their tag, name and value, and syntax errors log their numeric code, so a whole parse
    // compares as one string.
    std::istringstream in(input);
    TSGMLParser parser;
    std::string log;
    parser.OnStartTag = [&](TSGMLParser&, const std::string& tag) { log += "S:" + tag + "\n"; };
    parser.OnEndTag = [&](TSGMLParser&, const std::string& tag) { log += "E:" + tag + "\n"; };
    parser.OnAttribute = [&](TSGMLParser&, const std::string& tag, const std::string& name,
                             const std::string& value) {
        log += "A:" + tag + "." + name + "=[" + value + "]\n";
    };
    parser.OnText = [&](TSGMLParser&, const std::string& tag, const std::string& text) {
        log += "T:" + tag + "=[" + text + "]\n";
    };
    parser.OnEndOfData = [&](TSGMLParser&) { log += "D\n"; };
    parser.OnSyntaxError = [&](TSGMLParser&, uint8_t code) {
        log += "X:" + std::to_string(code) + "\n";
    };
    parser.SetStream(&in);
    parser.Parse();
    return log;
}

// Writes one element holding the text and returns the text the reader gives back.
std::string ThroughFile(const std::string& text) {
    std::string doc;
    {
        // The writer lives in this block, so its destructor closes the still-open comment and root
        // before the document is read.
        TSGMLWriter w(doc);
        w.OpenTag("root");
        w.OpenTag("comment");
        w.WriteText(text);
    }
    std::istringstream in(doc);
    TSGMLParser parser;
    std::string got;
    int texts = 0;
    parser.OnText = [&](TSGMLParser&, const std::string&, const std::string& t) {
        got = t;
        ++texts;
    };
    parser.SetStream(&in);
    parser.Parse();
    // At most one text event may come; with none, the result stays empty.
    EXPECT_LE(texts, 1);
    return got;
}

}  // namespace

// An escaped character becomes " &NNN ", its three-digit decimal code with a blank on each side,
// so a tab is " &009 "; & becomes " &amp ". \r, \n, letters, digits, the listed punctuation and
// the Cyrillic letters pass unchanged. Each case also checks that unescaping gives the input back.
TEST(SgmlEscape, EscapesTheTableAndKeepsLineBreaks) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a&b", "a &amp b"},
        {std::string("\0", 1), " &000 "},
        {"\t", " &009 "},
        {"\x0b\x0c\x0e\x1f", " &011  &012  &014  &031 "},
        {"!\"#$%'", " &033  &034  &035  &036  &037  &039 "},
        {"<a/b>\\", " &060 a &047 b &062  &092 "},
        {"line1\r\nline2\n", "line1\r\nline2\n"},
        {"09 AZaz_-=()*+,.:;?@[]^`{|}~", "09 AZaz_-=()*+,.:;?@[]^`{|}~"},
        {W("Ёлка «ёж»"), W("Ёлка «ёж»")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SgmlEscape(c.in), c.out) << c.in;
        EXPECT_EQ(SgmlUnescape(c.out), c.in) << c.out;
    }
}

// Where two entities share a blank, only one can be replaced. " &033 &034 " turns into " &033\""
// because the row for '"' comes before the row for '!', and " &033" has no trailing blank left.
// Likewise three tabs in a row give "\t&009\t", since the middle one lost both its blanks.
TEST(SgmlEscape, EntitiesSharingABlankAreReplacedRowByRow) {
    // Hand-made texts only: the higher row wins the shared blank, whichever
    // entity stands first, and " &amp " comes back last of all.
    struct Case {
        std::string in, out;
    } cases[] = {
        {" &033 &034 ", " &033\""},
        {" &034 &033 ", "\"&033 "},
        {" &060 &009 &062 ", "<&009>"},
        {" &amp &060 ", " &amp<"},
        {" &009 &009 &009 ", "\t&009\t"},
        {"a &amp  &034 b", "a&\"b"},
    };
    for (const auto& c : cases) EXPECT_EQ(SgmlUnescape(c.in), c.out) << c.in;

    // Against the table replaced literally, row 40 down to row 0, on random
    // hand-made texts full of entities and near-entities.
    const unsigned char rows[41] = {'&', 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,   11,  12,  14,
                                    15,  16, 17, 18, 19, 20, 21, 22, 23, 24, 25,  26,  27,  28,
                                    29,  30, 31, '!', '"', '#', '$', '%', '\'', '<', '>', '/', '\\'};
    // The reference replaces every occurrence of each row's entity with that row's character, from
    // row 40 down to row 0. The array gives the character of each row, and row 0 uses " &amp "
    // instead of a number.
    auto reference = [&](std::string s) {
        for (int row = 40; row >= 0; --row) {
            char entity[8];
            if (row == 0)
                std::snprintf(entity, sizeof entity, " &amp ");
            else
                std::snprintf(entity, sizeof entity, " &%03d ", rows[row]);
            s = StringReplaceAll(s, entity, std::string(1, static_cast<char>(rows[row])));
        }
        return s;
    };
    // Whole entities, entities missing a blank and bare fragments, so random joins produce shared
    // blanks and near misses.
    const std::string pieces[] = {" ", "&", "amp", "009", "034", "0", "x",
                                  " &033 ", " &034 ", "&060 ", " &amp ", " &009"};
    // A fixed seed keeps the 20000 random texts the same on every run.
    std::mt19937 rng(777);
    for (int i = 0; i < 20000; ++i) {
        std::string s;
        // Each text joins zero to eight pieces.
        for (int k = 0, n = static_cast<int>(rng() % 9); k < n; ++k)
            s += pieces[rng() % std::size(pieces)];
        ASSERT_EQ(SgmlUnescape(s), reference(s)) << "[" << s << "]";
    }
}

TEST(SgmlEscape, UnescapeUndoesEscapeForEveryText) {
    // Every byte value alone and between words.
    for (int b = 0; b < 256; ++b) {
        // Each byte alone, and the same byte on both sides of an & between words, must survive
        // escaping and unescaping.
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(SgmlUnescape(SgmlEscape(one)), one) << b;
        const std::string framed = "x " + one + "&" + one + "y";
        EXPECT_EQ(SgmlUnescape(SgmlEscape(framed)), framed) << b;
    }
    // Random texts over the characters that can form or imitate entities.
    std::string alphabet = "&0123 amp<>\"\\/\t\r\n";
    alphabet += '\x01';
    // The NUL is appended on its own because a string built from a literal stops at its first NUL.
    alphabet.push_back('\0');
    std::mt19937 rng(12345);
    for (int i = 0; i < 5000; ++i) {
        std::string s;
        // Texts of up to 13 characters from this alphabet.
        const int len = static_cast<int>(rng() % 14);
        for (int k = 0; k < len; ++k) s.push_back(alphabet[rng() % alphabet.size()]);
        ASSERT_EQ(SgmlUnescape(SgmlEscape(s)), s) << "[" << s << "]";
    }
}

// Dates are read as year-month-day and hours:minutes with optional seconds. Blanks around numbers
// are allowed and unreadable seconds count as zero. An impossible date or time, or a missing time,
// gives the default. The date 1899-12-30 gives a value with only its time part.
TEST(SgmlConversions, DatesNumbersBooleansQuotesIndent) {
    const TDateTime def = 12345.5;
    struct DateCase {
        const char* text;
        TDateTime expected;
    } dates[] = {
        {"2024-03-09 14:05:07", EncodeDate(2024, 3, 9) + EncodeTime(14, 5, 7, 0)},
        {"2024-03-09 14:05", EncodeDate(2024, 3, 9) + EncodeTime(14, 5, 0, 0)},
        {"2024-03-09 14:05:xx", EncodeDate(2024, 3, 9) + EncodeTime(14, 5, 0, 0)},
        {" 2024- 3 -9 7 : 5 :6", EncodeDate(2024, 3, 9) + EncodeTime(7, 5, 6, 0)},
        {"1899-12-30 09:30:00", EncodeTime(9, 30, 0, 0)},
        {"2023-02-30 10:00:00", def},
        {"2024-03-09 24:00:00", def},
        {"2024-03-09 10:00:61", def},
        {"2024-03-09", def},
        {"junk", def},
        {"", def},
    };
    for (const auto& c : dates) EXPECT_DOUBLE_EQ(SgmlStrToDate(c.text, def), c.expected) << c.text;

    const TDateTime moment = EncodeDate(2007, 1, 2) + EncodeTime(3, 4, 5, 0);
    // Written dates pad each field to two digits, and reading one back gives the same moment.
    EXPECT_EQ(SgmlDateToStr(moment), "2007-01-02 03:04:05");
    EXPECT_DOUBLE_EQ(SgmlStrToDate(SgmlDateToStr(moment), def), moment);

    EXPECT_TRUE(SgmlStrToBool(" 1 ", false));
    EXPECT_FALSE(SgmlStrToBool("0", true));
    EXPECT_TRUE(SgmlStrToBool("yes", true));
    EXPECT_FALSE(SgmlStrToBool("", false));
    // A number with trailing letters is refused as a whole and gives the default 7.
    EXPECT_EQ(SgmlStrToInt("-42", 7), -42);
    EXPECT_EQ(SgmlStrToInt("4x", 7), 7);

    // Quotes are removed only when the text starts and ends with one and is at least two
    // characters long; a lone or unmatched quote stays.
    EXPECT_EQ(SgmlUnquote("\"abc\""), "abc");
    EXPECT_EQ(SgmlUnquote("\"a\""), "a");
    EXPECT_EQ(SgmlUnquote("\"\""), "");
    EXPECT_EQ(SgmlUnquote("\"a"), "\"a");
    EXPECT_EQ(SgmlUnquote("\""), "\"");
    EXPECT_EQ(SgmlUnquote("plain"), "plain");

    // Two blanks per level; zero and negative levels give nothing.
    EXPECT_EQ(SgmlIndent(0), "");
    EXPECT_EQ(SgmlIndent(-1), "");
    EXPECT_EQ(SgmlIndent(3), "      ");
}

// Attributes appear in the order of their first addition, and a repeated name keeps its first
// place with its last value; true is written as 1 and dates in the Sgml date format. Each tag goes
// on its own line, indented two blanks per level and ended with CRLF. Text is written escaped
// right after the start tag with its line breaks kept, and the end tag follows it after the
// indent.
TEST(SGMLWriter, LaysOutLevelsAttributesAndText) {
    std::string doc;
    {
        TSGMLWriter w(doc);
        w.OpenTag("root");
        w.AddAttribute("a", "x");
        w.AddIntAttribute("n", -5);
        w.AddAttribute("a", "y");  // keeps its place, takes the last value
        w.AddBoolAttribute("b", true);
        w.AddDateAttribute("d", EncodeDate(2024, 3, 9) + EncodeTime(8, 7, 6, 0));
        w.OpenTag("list");
        w.OpenTag("comment");
        w.WriteText("one & two\r\n<three>");
        w.CloseTag();
        w.OpenTag("empty");
        w.CloseTag();
        w.CloseAll();
        w.CloseTag();  // nothing open: writes nothing
        w.OpenTag("next");
        w.OpenTag("inner");
        w.OpenTag("innermost");
    }  // destruction closes the three open elements, innermost first
    EXPECT_EQ(doc,
              "<root a=\"y\" n=\"-5\" b=\"1\" d=\"2024-03-09 08:07:06\">\r\n"
              "  <list>\r\n"
              "    <comment>\r\n"
              "one  &amp  two\r\n &060 three &062     </comment>\r\n"
              "    <empty>\r\n"
              "    </empty>\r\n"
              "  </list>\r\n"
              "</root>\r\n"
              "<next>\r\n"
              "  <inner>\r\n"
              "    <innermost>\r\n"
              "    </innermost>\r\n"
              "  </inner>\r\n"
              "</next>\r\n");
}

TEST(SGMLParser, FiresEventsInDocumentOrder) {
    struct Case {
        const char* name;
        std::string input;
        std::string events;
    } cases[] = {
        {"empty stream", "", "D\n"},
        {"blanks only", " \r\n\t ", "D\n"},
        {"document",
         "<root a=\"1\" b=\"x y\">\r\n  <c>\r\n hello  &amp  world \r\n  </c>\r\n</root>\r\n",
         "S:root\nA:root.a=[1]\nA:root.b=[x y]\nS:c\nT:c=[hello & world]\nE:c\nE:root\nD\n"},
        {"text of blanks and line breaks gives no text event", "<a> \r\n \t </a>",
         "S:a\nE:a\nD\n"},
        {"characters given by entities are never trimmed", "<a>\r\n &009 x &031  &001 \r\n </a>",
         "S:a\nT:a=[\tx\x1f\x01]\nE:a\nD\n"},
        {"overlapping entity candidates unescape row by row", "<a> &033 &034 </a>",
         "S:a\nT:a=[&033\"]\nE:a\nD\n"},
        {"entity at both ends of a text", "<a> &060 b &062 </a>", "S:a\nT:a=[<b>]\nE:a\nD\n"},
        {"greater-than inside a quoted value ends the tag", "<a v=\"x>y\">z</a>",
         "S:a\nA:a.v=[\"x]\nT:a=[y\">z]\nE:a\nD\n"},
        {"unquoted value runs up to the greater-than", "<a v=x y>t</a>",
         "S:a\nA:a.v=[x y]\nT:a=[t]\nE:a\nD\n"},
        {"blanks inside an attribute name are dropped", "<a n m=\"1\"></a>",
         "S:a\nA:a.nm=[1]\nE:a\nD\n"},
        {"empty quoted value", "<a v=\"\"></a>", "S:a\nA:a.v=[]\nE:a\nD\n"},
        {"equals sign without a name", "<a =\"1\"></a>", "S:a\nX:3\nX:3\nX:3\nE:a\nD\n"},
        {"misplaced quote", "<a v=x\"y\" w=>", "S:a\nX:4\nX:4\nA:a.v=[xy w=]\nD\n"},
        {"greater-than after an empty value", "<a v=>", "S:a\nX:4\nD\nX:4\n"},
        {"end tag with another name closes the innermost element", "<a><b></x>t</a>",
         "S:a\nS:b\nE:x\nT:a=[t]\nE:a\nD\n"},
        {"end tag with blanks before the greater-than", "<a></a \r\n >", "S:a\nE:a\nD\n"},
        {"bad character in an end tag", "<a></a-b>", "S:a\nX:1\nE:ab\nD\n"},
        {"end tag with nothing open", "</a>x<b>t</b>", "X:1\nX:0\nS:b\nT:b=[t]\nE:b\nD\n"},
        {"character outside any element", "x<a></a>y", "X:0\nS:a\nE:a\nX:0\nD\n"},
        {"bad character in a start tag name", "<a-b></a>", "X:2\nS:ab\nE:a\nD\n"},
        {"markup declaration opener is skipped", "<a><!x></a>", "S:a\nT:a=[x>]\nE:a\nD\n"},
        {"data ends inside a name", "<ab", "D\nX:2\n"},
        {"data ends between attributes", "<a x", "S:a\nD\nX:3\n"},
        {"data ends inside a value", "<a x=\"1", "S:a\nD\nX:4\n"},
        {"data ends after a lone less-than", "<a><", "S:a\nD\nX:2\n"},
        {"data ends inside text: no extra event", "<a>text", "S:a\nD\nT:a=[text]\n"},
        {"data ends inside an end tag", "<a></a", "S:a\nD\nE:a\n"},
    };
    // Each input must produce exactly this log. The cases show that text loses its literal blanks
    // and line breaks, and that a mismatched end tag still closes the innermost element under the
    // name given. When the data end inside a construct, end-of-data comes first and the pending
    // error, text or end tag after it.
    for (const auto& c : cases) EXPECT_EQ(Events(c.input), c.events) << c.name;
}

TEST(SGMLParser, ReadsAcrossBufferRefillsAndRestartsFromTheBeginning) {
    // A value and a text far longer than the read buffer, with entities on the refill edges.
    std::string body;
    // 3000 pieces make a 6000-byte body in which every seventh piece, 429 in all, is "<&".
    for (int i = 0; i < 3000; ++i) body += (i % 7 == 0) ? "<&" : "ab";
    std::string doc;
    {
        TSGMLWriter w(doc);
        w.OpenTag("root");
        // The value is escaped before it reaches the writer, and the handler unescapes what it
        // gets back.
        w.AddAttribute("v", SgmlEscape(body));
        w.OpenTag("text");
        w.WriteText(body);
    }
    std::istringstream in(doc);
    TSGMLParser parser;
    std::vector<std::string> texts, values;
    int ends = 0;
    parser.OnAttribute = [&](TSGMLParser&, const std::string&, const std::string&,
                             const std::string& v) { values.push_back(SgmlUnescape(v)); };
    parser.OnText = [&](TSGMLParser&, const std::string&, const std::string& t) { texts.push_back(t); };
    parser.OnEndOfData = [&](TSGMLParser&) { ++ends; };
    parser.SetStream(&in);
    parser.Parse();
    // Both parses read the whole document, so each list holds two copies, end-of-data fires twice
    // and no element stays open.
    parser.Parse();  // a second parse starts again at the beginning of the stream
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], body);
    EXPECT_EQ(texts[1], body);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], body);
    EXPECT_EQ(values[1], body);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(parser.Depth(), 0);
}

TEST(SGMLParser, RefusesAStreamChangeWhileParsingAndPassesHandlerExceptions) {
    std::istringstream in("<a><b>x</b></a>");
    std::istringstream other("<c></c>");
    TSGMLParser parser;
    std::string seen;
    // Inside a handler, SetStream must throw ESGMLError and keep the current stream; a handler's
    // own exception ends Parse and reaches the caller.
    parser.OnStartTag = [&](TSGMLParser& p, const std::string& tag) {
        seen += tag;
        if (tag == "a") {
            try {
                p.SetStream(&other);
                ADD_FAILURE() << "stream changed during a parse";
            } catch (const ESGMLError& e) {
                EXPECT_STREQ(e.what(), "SGMLError: Cannot SetStream while parsing");
            }
        }
        if (tag == "b") throw std::runtime_error("stop");
    };
    parser.SetStream(&in);
    EXPECT_THROW(parser.Parse(), std::runtime_error);
    EXPECT_EQ(seen, "ab");  // the stream was kept and the parse ended at the handler's exception
    // Once the exception is out the parser is no longer parsing, so a new stream is accepted and
    // the next parse reads only that stream.
    EXPECT_FALSE(parser.Parsing());
    parser.SetStream(&other);  // allowed again once the parse is over
    parser.OnStartTag = [&](TSGMLParser&, const std::string& tag) { seen += tag; };
    parser.Parse();
    EXPECT_EQ(seen, "abc");
}

// Texts must come back as written except for literal blanks at the ends. " &amp " escapes to "
// &amp amp ", and its outer blanks are literal, so only "&amp" returns. "already &amp here"
// escapes to "already  &amp amp here", whose " &amp " turns back into a single &.
TEST(SGMLParser, TextsSurviveWritingAndReading) {
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"Smith & Sons", "Smith & Sons"},
        {"already &amp here", "already &amp here"},
        {"code &034 and &060", "code &034 and &060"},
        {" &amp ", "&amp"},
        {W("Иванов \"Ваня\" <ivan@x.ru> 100% #1 $2 'q' a/b c\\d!"),
         W("Иванов \"Ваня\" <ivan@x.ru> 100% #1 $2 'q' a/b c\\d!")},
        {W("строка 1\r\nстрока 2\r\n\r\nстрока 4"), W("строка 1\r\nстрока 2\r\n\r\nстрока 4")},
        // Literal blanks and line breaks at the ends are lost; escaped characters are not.
        {"\r\n  both ends  \r\n", "both ends"},
        {"\tTabbed\t", "\tTabbed\t"},
        {"123\t", "123\t"},
        {std::string("\0\x1f", 2), std::string("\0\x1f", 2)},
        {std::string("mid\x01\x1f\tdle", 9), std::string("mid\x01\x1f\tdle", 9)},
        {"<", "<"},
        {"&", "&"},
    };
    for (const auto& c : cases) EXPECT_EQ(ThroughFile(c.text), c.expected) << c.text;
}
