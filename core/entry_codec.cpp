/*
 * Splits and joins the "value TAB description" list items of contact entries, cleans the texts the
 * dialogs confirm, and holds the small acceptance and counter rules those dialogs call. Each
 * function is free-standing and stateless; only PushHistory changes its argument.
 */
#include "core/entry_codec.h"

#include <algorithm>

#include "core/format.h"
#include "core/text1251.h"

namespace kv {

EntryItem SplitEntry(std::string_view item) {
    // Only the first TAB divides, so "a TAB b TAB c" gives value "a" and description "b TAB c".
    const auto tab = item.find('\t');
    if (tab == std::string_view::npos) return {std::string(item), {}};
    return {std::string(item.substr(0, tab)), std::string(item.substr(tab + 1))};
}

std::string JoinEntry(std::string_view value, std::string_view description) {
    std::string out;
    out.reserve(value.size() + 1 + description.size());
    out.append(value);
    out += '\t';
    out.append(description);
    return out;
}

std::string SanitizeEntryText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return out;
}

std::string NormalizeWebAddress(std::string_view s) {
    const std::string trimmed = Trim(s);
    if (s.find("://") != std::string_view::npos) return trimmed;
    return "http://" + trimmed;
}

std::string CollapseSpaces(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // A blank is dropped only when the last kept character is a blank, so "a   b" gives "a b";
    // nothing is trimmed.
    for (char c : s)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

std::string MakeSingleLine(std::string_view s) {
    std::string out(s);
    // CR and LF become blanks before the collapse, so "a CR LF b" gives "a  b" and then "a b".
    std::replace(out.begin(), out.end(), '\r', ' ');
    std::replace(out.begin(), out.end(), '\n', ' ');
    return CollapseSpaces(out);
}

bool EntryValueAccepted(std::string_view value) { return !Trim(value).empty(); }

bool IsRefusedNameChar(char32_t c) { return c == U'<' || c == U'>'; }

bool FieldNameAccepted(std::string_view name) {
    const std::string trimmed = Trim(name);
    return !trimmed.empty() && trimmed.find_first_of("<>") == std::string::npos;
}

bool InputValueAccepted(std::string_view text, const StringList* excluded) {
    if (!FieldNameAccepted(text)) return false;
    if (!excluded) return true;
    const std::string trimmed = Trim(text);
    return std::none_of(excluded->begin(), excluded->end(),
                        [&](const std::string& e) { return AnsiSameText(e, trimmed); });
}

void PushHistory(StringList& history, const std::string& entry) {
    if (Trim(entry).empty()) return;
    const auto same = std::find_if(history.begin(), history.end(),
                                   [&](const std::string& h) { return AnsiSameText(h, entry); });
    // Only the first case-insensitive match goes, and the entry is inserted as given: "Home"
    // pushed onto ["work", "home"] gives ["Home", "work"].
    if (same != history.end()) history.erase(same);
    history.insert(history.begin(), entry);
}

int ParseDaysBefore(std::string_view text) {
    int days = 0;
    // "300" gives 255, "-4" gives 0, "abc" gives 1.
    if (!TryStrToInt(Trim(text), days)) return 1;
    return std::clamp(days, 0, kMaxDaysBefore);
}

int StepDaysBefore(std::string_view text, bool up) {
    int days = 0;
    // An unreadable text counts as 1, so up from "abc" gives 2; "255" up stays 255 and "0" down
    // stays 0.
    if (!TryStrToInt(Trim(text), days)) days = 1;
    days = std::clamp(days, 0, kMaxDaysBefore);
    if (up && days < kMaxDaysBefore) ++days;
    if (!up && days > 0) --days;
    return days;
}

std::uint8_t RemindModeFromIndex(int index) {
    // Any other index, such as -1, means no reminder.
    return index == 1 || index == 2 ? static_cast<std::uint8_t>(index) : 0;
}

}  // namespace kv
