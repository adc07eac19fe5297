/*
 * Implements the class library's Format pattern language and the integer text conversions around
 * it. Format walks the pattern once, copying plain characters. For each % specifier it reads an
 * optional index, '-' flag, width and precision, then takes the next argument and renders it
 * through the helpers here. One argument cursor serves both '*' values and specifiers, and an
 * index resets it. A missing or wrong-kind argument or an unknown letter raises EConvertError.
 */
#include "core/format.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace kv {
namespace {

// The Russian locale's separators, used by %f %e %g %n %m.
constexpr char kDecimalSeparator = ',';
constexpr char kThousandSeparator = '\xA0';  // no-break space in Windows-1251

[[noreturn]] void Invalid(std::string_view pattern) {
    throw EConvertError("Format '" + std::string(pattern) + "' invalid or incompatible with argument");
}

std::string Digits(uint64_t v, int base, bool upper) {
    // Digits are built from the least significant end, each inserted in front; zero needs its own
    // case because the loop would give nothing.
    if (v == 0) return "0";
    const char* d = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string s;
    while (v) {
        s.insert(s.begin(), d[v % static_cast<uint64_t>(base)]);
        v /= static_cast<uint64_t>(base);
    }
    return s;
}

void ZeroPad(std::string& digits, int prec) {
    // A shorter string is filled with zeros on the left to prec characters; prec of 0 or less
    // leaves it alone.
    if (prec > 0 && static_cast<int>(digits.size()) < prec)
        digits.insert(0, static_cast<size_t>(prec) - digits.size(), '0');
}

std::string UseDecimalSeparator(std::string s) {
    for (auto& c : s)
        if (c == '.') c = kDecimalSeparator;
    return s;
}

// printf writes the exponent (after 'E' and its sign) with at least two
// digits; the class library wants three for %e and as few as two for %g.
// Leading zeros are added or dropped until the exponent has `digits` digits,
// or more where its value needs them.
std::string ExponentDigits(std::string s, size_t digits) {
    const size_t e = s.find('E');
    // No exponent, or no room for its sign, leaves the text as is.
    if (e == std::string::npos || e + 2 > s.size()) return s;
    const size_t first = e + 2;
    size_t count = s.size() - first;
    // With digits 3, "1.5E+05" has count 2 and gains one zero, giving "1.5E+005"; with digits 2,
    // "1E+005" loses one, giving "1E+05".
    for (; count > digits && s[first] == '0'; --count) s.erase(first, 1);
    if (count < digits) s.insert(first, digits - count, '0');
    return s;
}

std::string Fixed(double v, int prec) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", prec, v);
    return UseDecimalSeparator(buf);
}

std::string Scientific(double v, int prec) {
    // d.ddd..E+ddd with prec significant digits, exponent at least three digits.
    if (prec < 1) prec = 1;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*E", prec - 1, v);
    return UseDecimalSeparator(ExponentDigits(buf, 3));
}

std::string General(double v, int prec) {
    // Precision outside 1..18 falls back to 15 significant digits.
    if (prec <= 0 || prec > 18) prec = 15;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*G", prec, v);
    return UseDecimalSeparator(ExponentDigits(buf, 2));
}

std::string Thousands(double v, int prec) {
    // Works on the absolute value so the sign is not grouped, then puts it back in front.
    std::string f = Fixed(std::fabs(v), prec);
    const size_t dot = f.find(kDecimalSeparator);
    std::string whole = f.substr(0, dot), rest = dot == std::string::npos ? "" : f.substr(dot);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A separator precedes each digit whose number of digits to its right is a multiple of
        // three: "1234567" becomes "1 234 567" with no-break spaces.
        if (i && (whole.size() - i) % 3 == 0) grouped += kThousandSeparator;
        grouped += whole[i];
    }
    return (v < 0 ? "-" : "") + grouped + rest;
}

}  // namespace

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> argList) {
    // Pointers into the initializer list allow indexing by position, which the list itself lacks.
    const std::vector<const FormatArg*> args = [&] {
        std::vector<const FormatArg*> v;
        for (const auto& a : argList) v.push_back(&a);
        return v;
    }();
    std::string out;
    size_t argIndex = 0;
    size_t i = 0;
    auto nextArg = [&]() -> const FormatArg& {
        // Running out of arguments raises EConvertError instead of reading past the list.
        if (argIndex >= args.size()) Invalid(pattern);
        return *args[argIndex++];
    };
    auto readNumber = [&](int& value) -> bool {  // digits or '*'; false when neither
        // '*' consumes the next argument, which must be an integer.
        if (i < pattern.size() && pattern[i] == '*') {
            const FormatArg& a = nextArg();
            if (a.kind() != FormatArg::Kind::Int) Invalid(pattern);
            value = static_cast<int>(a.i());
            ++i;
            return true;
        }
        if (i >= pattern.size() || pattern[i] < '0' || pattern[i] > '9') return false;
        value = 0;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9')
            value = value * 10 + (pattern[i++] - '0');
        return true;
    };

    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= pattern.size()) Invalid(pattern);
        if (pattern[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        int number = 0;
        bool left = false;
        int width = -1, prec = -1;
        if (readNumber(number)) {
            if (i < pattern.size() && pattern[i] == ':') {
                // "%1:s" moves the cursor, so a following specifier without an index takes
                // argument 2.
                argIndex = static_cast<size_t>(number);
                ++i;
                if (i < pattern.size() && pattern[i] == '-') { left = true; ++i; }
                readNumber(width);
            } else {
                width = number;
            }
        } else {
            if (i < pattern.size() && pattern[i] == '-') { left = true; ++i; }
            readNumber(width);
        }
        if (i < pattern.size() && pattern[i] == '.') {
            ++i;
            // A bare '.' means precision 0, so "%.s" gives an empty text.
            if (!readNumber(prec)) prec = 0;
        }
        if (i >= pattern.size()) Invalid(pattern);
        const char type = static_cast<char>(pattern[i] | 0x20);  // the letter's case does not matter
        ++i;
        const FormatArg& a = nextArg();
        std::string text;
        switch (type) {
            case 'd':
            case 'u':
            case 'x': {
                if (a.kind() != FormatArg::Kind::Int) Invalid(pattern);
                int64_t v = a.i();
                bool negative = false;
                uint64_t mag;
                if (type == 'd') {
                    negative = v < 0;
                    // Negating v + 1 and adding 1 back keeps the smallest int64 from overflowing:
                    // -5 gives 4 + 1 = 5.
                    mag = negative ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
                } else {
                    // Negative 32-bit values show as their unsigned 32-bit form.
                    mag = (v < 0 && v >= INT32_MIN) ? static_cast<uint64_t>(static_cast<uint32_t>(v))
                                                     : static_cast<uint64_t>(v);
                }
                // Hex digits are always uppercase here, so %x and %X give the same text.
                text = Digits(mag, type == 'x' ? 16 : 10, true);
                ZeroPad(text, prec);
                if (negative) text.insert(text.begin(), '-');
                break;
            }
            case 's':
                if (a.kind() != FormatArg::Kind::String) Invalid(pattern);
                text = std::string(a.s());
                // "%.3s" of "abcdef" gives "abc".
                if (prec >= 0 && static_cast<int>(text.size()) > prec) text.resize(static_cast<size_t>(prec));
                break;
            case 'f':
            case 'e':
            case 'g':
            case 'n':
            case 'm': {
                double v;
                if (a.kind() == FormatArg::Kind::Double) v = a.d();
                else if (a.kind() == FormatArg::Kind::Int) v = static_cast<double>(a.i());
                else Invalid(pattern);
                // An integer is widened to double. Defaults: %f, %n and %m 2 decimals, %e 15
                // significant digits, %g General's fallback.
                if (type == 'f') text = Fixed(v, prec < 0 ? 2 : prec);
                else if (type == 'e') text = Scientific(v, prec < 0 ? 15 : prec);
                else if (type == 'g') text = General(v, prec);
                else if (type == 'n') text = Thousands(v, prec < 0 ? 2 : prec);
                else text = Thousands(v, prec < 0 ? 2 : prec) + "\xF0.";  // "р."
                break;
            }
            case 'p':
                if (a.kind() != FormatArg::Kind::Int) Invalid(pattern);
                // Only the low 32 bits show, always as eight hex digits.
                text = Digits(static_cast<uint64_t>(a.i()) & 0xFFFFFFFFu, 16, true);
                ZeroPad(text, 8);
                break;
            default:
                Invalid(pattern);
        }
        // Blanks pad on the left, or on the right after '-'; text already as wide stays whole.
        if (width > 0 && static_cast<int>(text.size()) < width) {
            const std::string pad(static_cast<size_t>(width) - text.size(), ' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

// Passed as long long so it takes the integer path of %d.
std::string IntToStr(int64_t v) { return Format("%d", {static_cast<long long>(v)}); }

std::string IntToHex(uint64_t v, int digits) {
    std::string s = Digits(v, 16, true);
    ZeroPad(s, digits);
    return s;
}

bool TryStrToInt(std::string_view s, int& out) {
    // Leading blanks are skipped but trailing ones are not, so "12 " fails.
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int base = 10;
    // '$', "0x" and "0X" all switch to hex; a sign or prefix with nothing after it fails.
    if (i < s.size() && s[i] == '$') { base = 16; ++i; }
    else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) { base = 16; i += 2; }
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * base + d;
        // The running limit stops long input before int64 overflow; decimal allows 2147483648 so
        // "-2147483648" passes, while the positive form fails the final range check.
        if (v > (base == 16 ? 0xFFFFFFFFLL : 2147483648LL)) return false;
    }
    if (negative) v = -v;
    // Hex up to FFFFFFFF is read as a 32-bit pattern, so "$FFFFFFFF" gives -1.
    if (base == 16 && v > INT32_MAX) v = static_cast<int32_t>(static_cast<uint32_t>(v));
    if (v > INT32_MAX || v < INT32_MIN) return false;
    out = static_cast<int>(v);
    return true;
}

int StrToIntDef(std::string_view s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

}  // namespace kv
