#include "core/dial_string.h"

#include <cctype>

namespace kv {

std::string FilterDialNumber(std::string_view number) {
    static constexpr std::string_view kKept = "0123456789*#+ABCD,WTP!@";
    std::string out;
    for (char c : number) {
        const char up = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (kKept.find(up) != std::string_view::npos) out += up;
    }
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
