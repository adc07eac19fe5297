/*
 * Checks the single-byte code page layer: conversion between its bytes and Unicode or UTF-8, its
 * case tables and comparison functions, blank trimming, the comma and line forms of string lists
 * with name=value lookup, the Format dialect and strict integer parsing. Each test calls the
 * library functions with literal inputs and compares the results with expected strings. One test
 * starts an external Python 3 interpreter through popen and reads its printed table as the
 * reference. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "core/format.h"
#include "core/strlist.h"
#include "core/text1251.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

// The loop starts at 1, so NUL is not part of the string; every other byte must come back
// unchanged after a trip through UTF-8.
TEST(CodePage, EveryByteRoundTripsThroughUnicode) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
    // The Python reference below skips 0x98, so this byte's code point is pinned here instead.
    EXPECT_EQ(CharToUnicode(0x98), U'\u0098');
    EXPECT_EQ(CharToUnicode(0xA8), U'Ё');
    EXPECT_EQ(CharToUnicode(0xB9), U'№');
    EXPECT_EQ(Cp1251ToUtf8("\xC8\xE2\xE0\xED\xEE\xE2"), "Иванов");
}

// Python's own cp1251 codec and Unicode case mapping as the reference for
// every high byte: its code point and its upper- and lower-case byte.
TEST(CodePage, HighBytesAndCasesMatchPythonsCodec) {
    // The script prints one line per high byte except 0x98, as four hex fields: byte, code point,
    // upper-case byte and lower-case byte. other() falls back to the byte itself when the
    // case-mapped text is longer than one character or has no byte in the code page, so a letter
    // with no counterpart is compared against itself.
    const char* script =
        "import sys\n"
        "for b in range(0x80, 0x100):\n"
        "    if b == 0x98: continue\n"
        "    c = bytes([b]).decode('cp1251')\n"
        "    def other(t):\n"
        "        try: return t.encode('cp1251')[0] if len(t) == 1 else b\n"
        "        except UnicodeEncodeError: return b\n"
        "    print('%02X %04X %02X %02X' % (b, ord(c), other(c.upper()), other(c.lower())))\n";
    // The script is passed inside double quotes on a shell command line; it uses only single
    // quotes, which keeps it intact.
    FILE* pipe = ::popen(("/usr/bin/python3 -c \"" + std::string(script) + "\"").c_str(), "r");
    // popen fails only if the shell cannot start; a missing interpreter shows up instead as no
    // lines read and a nonzero pclose status.
    ASSERT_NE(pipe, nullptr);
    int lines = 0;
    unsigned b = 0, cp = 0, up = 0, lo = 0;
    // fscanf stops at the first line that does not yield four hex numbers, including end of
    // output, so a short or garbled reply lowers the count checked at the end.
    while (std::fscanf(pipe, "%X %X %X %X", &b, &cp, &up, &lo) == 4) {
        SCOPED_TRACE(testing::Message() << std::hex << b);
        // Both sides are cast to unsigned so the code point and the parsed hex compare as plain
        // numbers.
        EXPECT_EQ(static_cast<unsigned>(CharToUnicode(static_cast<unsigned char>(b))), cp);
        EXPECT_EQ(UpperChar(static_cast<unsigned char>(b)), up);
        EXPECT_EQ(LowerChar(static_cast<unsigned char>(b)), lo);
        ++lines;
    }
    // A zero status means the interpreter ran the whole script without error.
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(lines, 127);  // every high byte but 0x98 was compared
}

// One '?' stands for each character with no byte in the code page and for each malformed or cut
// sequence: the two CJK characters give two, while the four-byte emoji gives only one.
TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1251("a\xE2\x82\xAC" "b"), "a\x88" "b");  // the euro sign exists
    EXPECT_EQ(Utf8ToCp1251("日本"), "??");
    EXPECT_EQ(Utf8ToCp1251("x\xFFy"), "x?y");        // malformed byte
    EXPECT_EQ(Utf8ToCp1251("\xD0"), "?");           // cut sequence
    EXPECT_EQ(Utf8ToCp1251("😀"), "?");
}

// Both strings list the same letters in the same order, so mapping either whole string must give
// the other exactly.
TEST(CaseTables, CoverEveryLetterOfTheCodePage) {
    const std::string lower = W("абвгдеёжзийклмнопрстуфхцчшщъыьэюяђѓљњќћџўјґєїіѕabcz");
    const std::string upper = W("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЂЃЉЊЌЋЏЎЈҐЄЇІЅABCZ");
    EXPECT_EQ(AnsiUpperCase(lower), upper);
    EXPECT_EQ(AnsiLowerCase(upper), lower);
    // Signs and the micro sign have no other case.
    const std::string signs = W("µ№«»0-9_");
    EXPECT_EQ(AnsiUpperCase(signs), signs);
    EXPECT_EQ(AnsiLowerCase(signs), signs);
    // The ASCII-only forms leave Cyrillic alone.
    EXPECT_EQ(UpperCase(W("abc где")), W("ABC где"));
    EXPECT_EQ(LowerCase(W("ABC ГДЕ")), W("abc ГДЕ"));
}

// CompareText folds only A-Z and a-z and otherwise compares raw byte values, so all Latin text
// sorts before Cyrillic and Cyrillic case still matters.
TEST(Comparison, CompareTextFoldsOnlyAscii) {
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
    EXPECT_NE(CompareText(W("иванов"), W("ИВАНОВ")), 0);   // Cyrillic is case-sensitive
    EXPECT_GT(CompareText(W("а"), W("Я")), 0);              // by code: 0xE0 > 0xDF
    EXPECT_LT(CompareText("Z", W("А")), 0);                  // Latin bytes come first
    EXPECT_LT(CompareText("\xB8", "\xE5"), 0);  // ё (0xB8) before е (0xE5): byte order
}

// AnsiCompareText orders letters alphabetically rather than by byte and ignores case: digits come
// first, then Latin, then Cyrillic, with Ё right after Е.
TEST(Comparison, LocaleOrderPutsYoRightAfterYe) {
    std::vector<std::string> names = {W("Жуков"), W("ёлкин"), W("Ежов"), W("Яблоков"), W("абрамов"),
                                      "Smith", "adams", "42"};
    // The lambda turns the three-way result into the strict less-than that std::sort needs.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
    const std::vector<std::string> expected = {"42", "adams", "Smith", W("абрамов"), W("Ежов"),
                                               W("ёлкин"), W("Жуков"), W("Яблоков")};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(AnsiCompareText(W("ИВАНОВ"), W("иванов")), 0);
    EXPECT_LT(AnsiCompareText(W("Еж"), W("Ёж")), 0);
    EXPECT_LT(AnsiCompareText(W("Ёж"), W("Ж")), 0);
    // The case-sensitive form keeps equal letters apart, lower case first.
    EXPECT_LT(AnsiCompareStr(W("иванов"), W("Иванов")), 0);
    EXPECT_EQ(AnsiCompareStr(W("Иванов"), W("Иванов")), 0);
}

// Every byte from 0x01 to 0x20 counts as blank, as the 0x01 and 0x1F ends show; bytes above 0x20
// are kept.
TEST(Trim, EveryByteUpToBlankIsTrimmed) {
    EXPECT_EQ(Trim(std::string("\x01\t a b \r\n\x1F", 10)), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    // A string of blanks alone trims to empty.
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(W("\xA0имя")), W("\xA0имя"));  // no-break space is not blank
}

// One row of the round-trip table: a list and the comma text that must come from it and parse back
// into it.
struct CommaCase {
    StringList items;
    std::string text;
};

// An item is quoted when it holds a blank, tab, quote or comma, and an inner quote is doubled. An
// empty item alone is written as two quotes, but before a comma it is written as nothing.
TEST(StringLists, CommaTextQuotesWhatNeedsIt) {
    const CommaCase cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "b"}, "a,b"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"say \"hi\"", "x,y"}, "\"say \"\"hi\"\"\",\"x,y\""},
        {{"", "a"}, ",a"},
        {{"tab\there"}, "\"tab\there\""},
        {{W("Иванов"), W("Пётр Петров")}, W("Иванов,\"Пётр Петров\"")},
    };
    // Each row is checked both ways, so the parser must undo exactly what GetCommaText produced.
    for (const auto& c : cases) {
        EXPECT_EQ(GetCommaText(c.items), c.text);
        EXPECT_EQ(SetCommaText(c.text), c.items) << c.text;
    }
    // Only what stands before a NUL decides whether an item is quoted.
    EXPECT_EQ(GetCommaText({std::string("a\0 b", 4)}), std::string("a\0 b", 4));
    EXPECT_EQ(GetCommaText({std::string("a b\0", 4)}), "\"" + std::string("a b\0", 4) + "\"");
}

// Outside quotes a blank ends an item just as a comma does, and leading and trailing blanks are
// dropped. A trailing comma adds an empty item, text right after a closing quote starts a new
// item, and parsing stops at a NUL.
TEST(StringLists, CommaTextParsingSplitsUnquotedItemsAtBlanks) {
    EXPECT_EQ(SetCommaText("a b,c"), (StringList{"a", "b", "c"}));
    EXPECT_EQ(SetCommaText("  a ,  b  "), (StringList{"a", "b"}));
    EXPECT_EQ(SetCommaText("a,"), (StringList{"a", ""}));
    EXPECT_EQ(SetCommaText("\"open"), (StringList{"open"}));  // unterminated quote takes the rest
    EXPECT_EQ(SetCommaText("\"a\"b"), (StringList{"a", "b"}));
    EXPECT_EQ(SetCommaText(std::string("a,b\0c", 5)), (StringList{"a", "b"}));
}

// GetText ends every line, the last included, with CR LF. SetText takes CR LF, a lone LF or a lone
// CR as a break and adds no empty item for the final break.
TEST(StringLists, TextFormAndNameValues) {
    EXPECT_EQ(GetText({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(SetText("a\r\n\r\nb\r\n"), (StringList{"a", "", "b"}));
    EXPECT_EQ(SetText("a\nb\rc"), (StringList{"a", "b", "c"}));
    EXPECT_TRUE(SetText("").empty());

    // Names match without regard to case and end at the first '=', so the value keeps any later
    // '='; a line without '=' gives an empty value.
    StringList v = {"onGuard=1", "PWD=x=y", "junk"};
    EXPECT_EQ(GetValue(v, "ONGUARD"), "1");
    EXPECT_EQ(GetValue(v, "pwd"), "x=y");
    EXPECT_EQ(GetValue(v, "junk"), "");
    // A new name is appended at the end. An existing name has its line rewritten in place with the
    // caller's spelling of the name, as ongUARD shows.
    SetValue(v, "AutoLock", "5");
    SetValue(v, "ongUARD", "0");
    EXPECT_EQ(v, (StringList{"ongUARD=0", "PWD=x=y", "junk", "AutoLock=5"}));
    // An empty value deletes the line, so junk moves from index 2 to 1; IndexOfText matches whole
    // lines without regard to case.
    SetValue(v, "pwd", "");
    EXPECT_EQ(IndexOfName(v, "PWD"), -1);
    EXPECT_EQ(IndexOfText(v, "JUNK"), 1);
}

// Format follows its own dialect rather than printf: %d with a precision pads to that many digits
// after the sign, %x is upper case and shows -1 as its 32-bit pattern, and '*' takes the width
// from the list. An index like %1: picks an argument, and a later plain specifier goes on from the
// one after it, so the third %s takes "b". The decimal separator is a comma.
TEST(FormatDialect, ArgumentsAsTheClassLibraryFormatsThem) {
    struct Case {
        std::string got, want;
    };
    // %f with no precision gives two decimals, %n puts byte 0xA0 between groups of three digits,
    // and %u reads -1 as an unsigned 32-bit value.
    const Case cases[] = {
        {Format("%d\t%d\t%s", {2024, 3, W("День рождения")}), W("2024\t3\tДень рождения")},
        {Format("%.2d-%s", {5, "x"}), "05-x"},
        {Format("%4.4d", {42}), "0042"},
        {Format("%.3d%.3d%.3d", {1, 20, 300}), "001020300"},
        {Format("%.2d", {-5}), "-05"},
        {Format("%5d|%-5d|", {42, 42}), "   42|42   |"},
        {Format("%.6x", {0x1a2b}), "001A2B"},
        {Format("%x", {-1}), "FFFFFFFF"},
        {Format("%.4x", {255}), "00FF"},
        {Format("%s %%", {"100"}), "100 %"},
        {Format("%.3s", {"abcdef"}), "abc"},
        {Format("%1:s %0:s %s", {"a", "b"}), "b a b"},
        {Format("%*d", {4, 7}), "   7"},
        {Format("%.2f", {3.14159}), "3,14"},
        {Format("%f", {2}), "2,00"},
        // Exponents: at least three digits for %e, at least two for %g.
        {Format("%.4e", {1234.56}), "1,235E+003"},
        {Format("%.3e", {0.000125}), "1,25E-004"},
        {Format("%.3e", {1e100}), "1,00E+100"},
        {Format("%g", {1e20}), "1E+20"},
        {Format("%g", {1.5e-7}), "1,5E-07"},
        {Format("%g", {1e100}), "1E+100"},
        {Format("%n", {1234567.891}), "1\xA0" "234\xA0" "567,89"},
        {Format("%u", {-1}), "4294967295"},
        {Format("Directory locked by \"%s\" at %s.\r\n", {"/p", "t"}), "Directory locked by \"/p\" at t.\r\n"},
    };
    // All strings are built while the array is initialised, so a Format call that throws fails the
    // test before any comparison runs.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// EConvertError is thrown when an argument's type does not fit its specifier, when the arguments
// run out, for an unknown specifier letter, and for a '%' at the end of the format.
TEST(FormatDialect, MismatchedArgumentsRaise) {
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%s", {5}), EConvertError);
    EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
    EXPECT_THROW(Format("%q", {1}), EConvertError);
    EXPECT_THROW(Format("100%", {}), EConvertError);
}

// TryStrToInt takes an optional sign and a '$' hex prefix, and it returns false for text outside
// the 32-bit signed range, for trailing characters and for an empty string. StrToIntDef gives the
// default when parsing fails.
TEST(Numbers, StrictIntegerParsing) {
    int v = 0;
    EXPECT_TRUE(TryStrToInt("-17", v));
    EXPECT_EQ(v, -17);
    EXPECT_TRUE(TryStrToInt("$FF", v));
    EXPECT_EQ(v, 255);
    EXPECT_TRUE(TryStrToInt("2147483647", v));
    EXPECT_FALSE(TryStrToInt("2147483648", v));
    EXPECT_TRUE(TryStrToInt("-2147483648", v));
    EXPECT_EQ(v, INT32_MIN);
    EXPECT_FALSE(TryStrToInt("12a", v));
    EXPECT_FALSE(TryStrToInt("", v));
    EXPECT_EQ(StrToIntDef("x", 9), 9);
    // IntToHex pads with zeros to the given digit count and uses upper-case digits.
    EXPECT_EQ(IntToHex(0xABC, 6), "000ABC");
}
