/*
 * Converts between a vector of strings and its comma, line and name=value text forms. Both parsers
 * first cut the input at a NUL byte with UpToNul, then scan it byte by byte with an index; the
 * writers build their text in one pass. The name=value helpers share IndexOfName, which finds the
 * first item whose part before '=' matches without regard to case.
 */
#include "core/strlist.h"

#include "core/text1251.h"

namespace kv {
namespace {

// The parsers stop at a NUL byte, as the class library's character-pointer
// scanning does.
std::string_view UpToNul(std::string_view s) {
    const size_t nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

bool IsBlank(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Byte 0 is left out because UpToNul has already cut the text there.
    return u >= 1 && u <= ' ';
}

bool NeedsQuotes(std::string_view item) {
    for (char c : UpToNul(item))
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',') return true;
    return false;
}

}  // namespace

std::string GetCommaText(const StringList& list) {
    // A lone empty item is quoted because an empty text parses to no items, while "" parses back
    // to one empty item.
    if (list.size() == 1 && list[0].empty()) return "\"\"";
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        const std::string& item = list[i];
        if (!NeedsQuotes(item)) {
            out += item;
            continue;
        }
        out += '"';
        for (char c : item) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

StringList SetCommaText(std::string_view text) {
    const std::string_view s = UpToNul(text);
    StringList list;
    size_t p = 0;
    while (p < s.size() && IsBlank(s[p])) ++p;
    while (p < s.size()) {
        std::string item;
        if (s[p] == '"') {
            ++p;
            while (p < s.size()) {
                if (s[p] == '"') {
                    // Inside quotes a doubled quote is one quote, so "x""y" gives x"y; a missing
                    // closing quote ends the item at the end of the text.
                    if (p + 1 < s.size() && s[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += s[p++];
            }
        } else {
            // An unquoted item ends at a blank or a comma, so "a b" gives two items and "a,,b"
            // gives an empty middle item.
            const size_t start = p;
            while (p < s.size() && static_cast<unsigned char>(s[p]) > ' ' && s[p] != ',') ++p;
            item.assign(s.substr(start, p - start));
        }
        list.push_back(std::move(item));
        while (p < s.size() && IsBlank(s[p])) ++p;
        if (p < s.size() && s[p] == ',') {
            // A comma as the very last byte adds an empty item: "a," gives a and an empty item.
            if (p + 1 == s.size()) list.emplace_back();
            do {
                ++p;
            } while (p < s.size() && IsBlank(s[p]));
        }
    }
    return list;
}

std::string GetText(const StringList& list) {
    std::string out;
    for (const auto& item : list) {
        out += item;
        out += "\r\n";
    }
    return out;
}

StringList SetText(std::string_view text) {
    const std::string_view s = UpToNul(text);
    StringList list;
    size_t lines = 0;
    for (char c : s) lines += c == '\n';
    // One slot for each LF, plus one for a last line without an end.
    list.reserve(lines + 1);
    size_t p = 0;
    while (p < s.size()) {
        const size_t start = p;
        while (p < s.size() && s[p] != '\r' && s[p] != '\n') ++p;
        list.emplace_back(s.substr(start, p - start));
        // CR LF counts as one break and a lone CR or LF as one each: a followed by LF LF gives a
        // and an empty item, while a followed by CR LF gives only a.
        if (p < s.size() && s[p] == '\r') ++p;
        if (p < s.size() && s[p] == '\n') ++p;
    }
    return list;
}

std::string GetName(const std::string& item) {
    const size_t eq = item.find('=');
    return eq == std::string::npos ? std::string() : item.substr(0, eq);
}

std::string GetValueFromIndex(const std::string& item) {
    const size_t eq = item.find('=');
    return eq == std::string::npos ? std::string() : item.substr(eq + 1);
}

int IndexOfName(const StringList& list, std::string_view name) {
    for (size_t i = 0; i < list.size(); ++i) {
        // Items without '=' never match, whatever their text.
        const size_t eq = list[i].find('=');
        if (eq != std::string::npos && SameText(std::string_view(list[i]).substr(0, eq), name))
            return static_cast<int>(i);
    }
    return -1;
}

std::string GetValue(const StringList& list, std::string_view name) {
    const int i = IndexOfName(list, name);
    return i < 0 ? std::string() : GetValueFromIndex(list[static_cast<size_t>(i)]);
}

void SetValue(StringList& list, std::string_view name, std::string_view value) {
    // Only the first item of that name is removed or replaced; later items of the same name stay.
    const int i = IndexOfName(list, name);
    if (value.empty()) {
        if (i >= 0) list.erase(list.begin() + i);
        return;
    }
    std::string item(name);
    item += '=';
    item += value;
    if (i < 0)
        list.push_back(std::move(item));
    else
        list[static_cast<size_t>(i)] = std::move(item);
}

int IndexOfText(const StringList& list, std::string_view text) {
    for (size_t i = 0; i < list.size(); ++i)
        if (SameText(list[i], text)) return static_cast<int>(i);
    return -1;
}

}  // namespace kv
