#pragma once
// The Windows-1251 code page: every text inside core/ and exchange/ is a
// std::string of these bytes, exactly as the stored files hold them.
#include <string>
#include <string_view>

namespace kv {

// Code page conversion.  Every byte round-trips: 0x98, unassigned in the code
// page, maps to U+0098 and back.
char32_t CharToUnicode(unsigned char c);
std::string Cp1251ToUtf8(std::string_view text);
// A character the code page cannot hold becomes '?'.  Malformed UTF-8 bytes too.
std::string Utf8ToCp1251(std::string_view utf8);

// Case tables for all letters of the code page (Cyrillic, Ё/ё, Ukrainian and
// Belarusian letters, Latin).
unsigned char UpperChar(unsigned char c);
unsigned char LowerChar(unsigned char c);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
// ASCII-only case change (the class library's UpperCase/LowerCase).
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// The class library's CompareText: folds only a-z to upper case, then compares
// bytes as unsigned.  <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Plain byte order.
int CompareStr(std::string_view a, std::string_view b);
// The locale comparison the list columns use: case-insensitive, Russian
// alphabet order with Ё right after Е (and ё after е), Latin before Cyrillic,
// digits and signs before letters.  AnsiCompareStr is the case-sensitive form
// (for equal letters, lower case sorts before upper case).
int AnsiCompareText(std::string_view a, std::string_view b);
int AnsiCompareStr(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);

// Trim as the class library does it: every byte <= 0x20 counts as blank.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Replace every occurrence of `from` in s by `to`.
std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to);

}  // namespace kv
