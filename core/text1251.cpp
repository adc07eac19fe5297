/*
 * Converts Windows-1251 bytes to and from UTF-8, changes case and compares texts through
 * byte-indexed tables built on first use. Conversion reads kHigh one way and a reverse map of it
 * the other; the case functions read the case tables, and the locale comparisons read collation
 * weights that are built with help of the lower-case table. Trim, replace and the plain
 * comparisons work on raw bytes.
 */
#include "core/text1251.h"

#include <array>
#include <unordered_map>

namespace kv {
namespace {

// Unicode of the bytes 0x80..0xFF.  0x98 is unassigned in the code page; it
// maps to U+0098 so that every byte survives a round trip.
constexpr char16_t kHigh[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A,
    0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425,
    0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430,
    0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446,
    0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Lower-case byte -> upper-case byte outside a-z and 0xE0..0xFF.
constexpr unsigned char kCasePairs[][2] = {
    {0x83, 0x81}, {0x90, 0x80}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
    {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xB3, 0xB2}, {0xB4, 0xA5},
    {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBC, 0xA3}, {0xBE, 0xBD}, {0xBF, 0xAF}};

struct CaseTables {
    std::array<unsigned char, 256> upper{}, lower{};
    // Every byte starts as its own upper and lower form, so bytes without a partner pass through
    // unchanged.
    CaseTables() {
        for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<unsigned char>(i);
        // Sets both directions of a pair at once.
        auto pair = [this](int lo, int up) {
            upper[lo] = static_cast<unsigned char>(up);
            lower[up] = static_cast<unsigned char>(lo);
        };
        for (int c = 'a'; c <= 'z'; ++c) pair(c, c - 32);
        for (int c = 0xE0; c <= 0xFF; ++c) pair(c, c - 32);
        for (auto& p : kCasePairs) pair(p[0], p[1]);
    }
};

const CaseTables& Cases() {
    static const CaseTables t;
    return t;
}

// Sort weights of the locale comparison: controls, then signs in byte order,
// then digits, Latin letters, Cyrillic letters in alphabet order (the national
// letters next to their nearest Russian letter, Ё right after Е).  Upper and
// lower case share a weight; case decides only between otherwise equal texts.
struct Collation {
    std::array<int, 256> weight{};
    Collation() {
        // Ranges set the order: controls 0..0x1F, any other unset byte 0x100 plus itself (at most
        // 0x1FF), digits from 0x300, Latin from 0x400, Cyrillic from 0x600; '!' weighs 0x121,
        // below '0' at 0x300.
        for (int i = 0; i < 256; ++i) weight[i] = 0x100 + i;  // signs, in byte order
        for (int i = 0; i < 0x20; ++i) weight[i] = i;
        for (int d = 0; d < 10; ++d) weight['0' + d] = 0x300 + d;
        // Both cases of a Latin letter share a weight: 'B' and 'b' both weigh 0x404.
        for (int c = 0; c < 26; ++c) weight['A' + c] = weight['a' + c] = 0x400 + c * 4;
        // Upper-case Cyrillic in collation order; lower case follows through the case table.
        const unsigned char order[] = {
            0xC0, 0xC1, 0xC2, 0xC3, 0xA5, 0x81, 0xC4, 0x80, 0xC5, 0xA8, 0xAA, 0xC6, 0xC7, 0xBD,
            0xC8, 0xB2, 0xAF, 0xC9, 0xA3, 0xCA, 0x8D, 0xCB, 0x8A, 0xCC, 0xCD, 0x8C, 0xCE, 0xCF,
            0xD0, 0xD1, 0xD2, 0x8E, 0xD3, 0xA1, 0xD4, 0xD5, 0xD6, 0xD7, 0x8F, 0xD8, 0xD9, 0xDA,
            0xDB, 0xDC, 0xDD, 0xDE, 0xDF};
        // Each upper-case byte in the order takes the next weight, 4 apart, and its lower-case
        // partner from the case table takes the same one.
        int w = 0x600;
        for (unsigned char up : order) {
            weight[up] = w;
            weight[Cases().lower[up]] = w;
            w += 4;
        }
    }
};

const Collation& Collate() {
    static const Collation c;
    return c;
}

// Writes a code point as 1 to 4 bytes by range: U+0410 becomes 0xD0 0x90, that is 0xC0 | 0x10 then
// 0x80 | 0x10.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Code point to byte, the reverse of kHigh, built on first use and looked up only for code points
// of 0x80 and above.
const std::unordered_map<char32_t, unsigned char>& ReverseHigh() {
    static const auto* const map = [] {
        auto* m = new std::unordered_map<char32_t, unsigned char>;
        for (int i = 0; i < 128; ++i) (*m)[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
        return m;
    }();
    return *map;
}

}  // namespace

char32_t CharToUnicode(unsigned char c) {
    // Bytes below 0x80 are their own code point.
    return c < 0x80 ? c : kHigh[c - 0x80];
}

std::string Cp1251ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char c : text) AppendUtf8(out, CharToUnicode(c));
    return out;
}

std::string Utf8ToCp1251(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    const auto& rev = ReverseHigh();
    size_t i = 0;
    // Decodes one sequence from its lead byte, then maps the code point to a byte: 0xD0 0x90 gives
    // 0x10 from the lead, then (0x10 << 6) | 0x10 = 0x410, which goes to the reverse map.
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { out += '?'; ++i; continue; }
        // A sequence cut off by the end of the text gives one '?' and ends the conversion.
        if (i + len > s.size()) { out += '?'; break; }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // After a bad continuation byte only the lead byte is dropped, and the next bytes are read
        // again as new sequences.
        if (!ok) { out += '?'; ++i; continue; }
        i += len;
        if (cp < 0x80) { out += static_cast<char>(cp); continue; }
        auto it = rev.find(cp);
        out += it == rev.end() ? '?' : static_cast<char>(it->second);
    }
    return out;
}

unsigned char UpperChar(unsigned char c) { return Cases().upper[c]; }
unsigned char LowerChar(unsigned char c) { return Cases().lower[c]; }

// Goes through the full case table, so Cyrillic letters change too, unlike UpperCase.
std::string AnsiUpperCase(std::string_view s) {
    std::string out(s);
    const auto& t = Cases().upper;
    for (auto& ch : out) ch = static_cast<char>(t[static_cast<unsigned char>(ch)]);
    return out;
}

std::string AnsiLowerCase(std::string_view s) {
    std::string out(s);
    const auto& t = Cases().lower;
    for (auto& ch : out) ch = static_cast<char>(t[static_cast<unsigned char>(ch)]);
    return out;
}

std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (auto& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    return out;
}

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (auto& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    return out;
}

// Folds only a-z to upper case first, so "a" against "_" compares 0x41 with 0x5F and gives -1; a
// text that is a prefix of the other sorts first.
int CompareText(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(std::string_view a, std::string_view b) {
    // string_view compares char as unsigned bytes; the result is cut down to -1, 0 or 1.
    const int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

namespace {
// Compares weights byte by byte, a shorter prefix first; case partners share a weight, so "Ab" and
// "aB" give 0.
int ComparePrimary(std::string_view a, std::string_view b) {
    const auto& w = Collate().weight;
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const int x = w[static_cast<unsigned char>(a[i])];
        const int y = w[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
}  // namespace

int AnsiCompareText(std::string_view a, std::string_view b) {
    return ComparePrimary(a, b);
}

int AnsiCompareStr(std::string_view a, std::string_view b) {
    // Zero here means equal lengths, so b can be indexed by a's positions.
    if (int r = ComparePrimary(a, b)) return r;
    // Same letters: the first difference in case decides, lower case first.
    const auto& lower = Cases().lower;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        // A byte counts as lower case when the lower table leaves it as it is: "ab" against "Ab"
        // gives -1.
        const bool xLower = lower[x] == x, yLower = lower[y] == y;
        if (xLower != yLower) return xLower ? -1 : 1;
        return x < y ? -1 : 1;
    }
    return 0;
}

// Also folds Cyrillic case, unlike SameText.
bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

// Every byte up to 0x20 counts as blank; bytes above 0x7F never do.
std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= 0x20) ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= 0x20) --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n && static_cast<unsigned char>(s[i]) <= 0x20) ++i;
    while (n > i && static_cast<unsigned char>(s[n - 1]) <= 0x20) --n;
    return std::string(s.substr(i, n - i));
}

std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    // An empty pattern would be found at every position without moving the search on, so the text
    // comes back unchanged.
    if (from.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    for (;;) {
        const size_t hit = s.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(s.substr(pos, hit - pos));
        out.append(to);
        // The search resumes after the match, so matches never overlap and inserted text is not
        // searched: "aaa" with "aa" replaced by "b" gives "ba".
        pos = hit + from.size();
    }
    out.append(s.substr(pos));
    return out;
}

}  // namespace kv
