/*
 * Turns C-style backslash escapes into their characters, raising kv::Exception that quotes the
 * offending sequence for an unknown escape or a malformed \xHH. The non-raising wrapper turns any
 * such error into an empty text.
 */
#include "core/cescapes.h"

#include "core/errors.h"
#include "kv_strings.h"

namespace kv {

namespace {

// Gives the value of one hex digit in either case, or -1 for anything else, which the \x case
// treats as malformed.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void InvalidEscape(std::string_view sequence) {
    // The message is the loaded prefix followed by the sequence in double quotes.
    throw Exception(LoadStr(Str::UtilInvalidEscape) + '"' + std::string(sequence) + '"');
}

}  // namespace

std::string DecodeCEscapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A trailing backslash ends decoding with neither output nor error.
        if (i + 1 >= s.size()) break;  // a lone backslash at the end
        const char c = s[++i];
        switch (c) {
            case '\\': out += '\\'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            // One escape becomes two characters here, so the output can outgrow the reserved size.
            case 'n': out += "\r\n"; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'v': out += '\v'; break;
            case 'x': {
                // Quote only the characters that are there: "\x4" at the end
                // of the text must not read past it.
                const std::string_view digits = s.substr(i + 1, 2);
                // A missing digit is as invalid as a non-hex one. At the end of the text "\x4" is
                // quoted as "\x4", and "\x4g" is quoted as "\x4g".
                const int hi = digits.size() > 0 ? HexDigit(digits[0]) : -1;
                const int lo = digits.size() > 1 ? HexDigit(digits[1]) : -1;
                if (hi < 0 || lo < 0) InvalidEscape(s.substr(i - 1, 2 + digits.size()));
                // Two digits give one byte; for example "\x41" is 4*16+1 = 65. Adding 2 leaves i
                // on the second digit, and the loop's ++i moves past it.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                // Any other character after the backslash is rejected, quoting the two-character
                // sequence.
                InvalidEscape(s.substr(i - 1, 2));
        }
    }
    return out;
}

std::string DecodeCEscapesStr(std::string_view s) {
    try {
        return DecodeCEscapes(s);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace kv
