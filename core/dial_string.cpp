/*
 * Cleans text bound for a dial command and joins it with a prefix and a suffix. FilterDialNumber
 * scans the number once, copying the kept characters and reading each run of letters as a word. A
 * lone W, T or P stays, upper-cased; a word before the number starts is skipped; a word after it
 * ends the scan.
 */
#include "core/dial_string.h"

#include "core/text1251.h"

namespace kv {

namespace {

// Letters of the code page, Latin and Cyrillic alike: those with two cases.
bool IsLetter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return UpperChar(u) != LowerChar(u);
}

}  // namespace

std::string FilterDialNumber(std::string_view number) {
    static constexpr std::string_view kKept = "0123456789*#+,!@";
    static constexpr std::string_view kDialLetters = "WTP";
    std::string out;
    bool begun = false;  // a digit or + * # seen: the number has started
    for (std::size_t i = 0; i < number.size();) {
        if (!IsLetter(number[i])) {
            const char c = number[i++];
            if (kKept.find(c) == std::string_view::npos) continue;
            out += c;
            // The pauses , ! and @ do not start the number, so a label that comes after them is
            // still skipped.
            begun = begun || (c != ',' && c != '!' && c != '@');
            continue;
        }
        std::size_t end = i;
        while (end < number.size() && IsLetter(number[end])) ++end;
        const char up = static_cast<char>(UpperChar(static_cast<unsigned char>(number[i])));
        // UpperChar lets a lowercase w dial as W. Trace of "tel. 187-83-69 ext 806": "tel" is
        // skipped, the dot, blanks and dashes are dropped, the digits give 1878369, and "ext"
        // breaks, so the result is 1878369.
        if (end - i == 1 && kDialLetters.find(up) != std::string_view::npos)
            out += up;
        else if (begun)
            break;
        i = end;
    }
    while (!out.empty() && out.back() == ',') out.pop_back();
    return out;
}

std::string StripControlChars(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u != 127) out += c;
    }
    return out;
}

std::string MakeDialString(std::string_view prefix, std::string_view number, std::string_view suffix) {
    return StripControlChars(prefix) + FilterDialNumber(number) + StripControlChars(suffix);
}

bool HasDialDigit(std::string_view number) {
    for (char c : number)
        if (c >= '0' && c <= '9') return true;
    return false;
}

}  // namespace kv
