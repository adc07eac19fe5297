/*
 * Keeps the action histories as lists of TAB-joined entries, newest first, along with the rules
 * the history window applies to them. MakeHistoryEntry builds an entry, AddHistoryEntry pushes it
 * on top and cuts the list to 128, and SplitHistoryEntry takes it apart again. ActionHistories
 * moves its four lists to and from the data file and calls entryAdded after each addition. The
 * manual numbers are a separate list without repeats, cut to 32.
 */
#include "core/action_history.h"

#include <algorithm>

#include "core/text1251.h"

namespace kv {

// Each list is trimmed after loading, so a data file holding more keeps only its first, newest 128
// or 32.
void ActionHistories::Load(const DataFileHistories& stored) {
    calls = stored.phone;
    mails = stored.mail;
    webs = stored.web;
    manualNumbers = stored.manualPhone;
    TrimHistory(calls);
    TrimHistory(mails);
    TrimHistory(webs);
    if (manualNumbers.size() > kMaxManualNumbers) manualNumbers.resize(kMaxManualNumbers);
}

DataFileHistories ActionHistories::Stored() const { return {calls, mails, webs, manualNumbers}; }

void ActionHistories::StoreInto(StringList& settings) const {
    SetValue(settings, dfkey::PhoneHistory, GetCommaText(calls));
    SetValue(settings, dfkey::MailHistory, GetCommaText(mails));
    SetValue(settings, dfkey::WebHistory, GetCommaText(webs));
    SetValue(settings, dfkey::ManualPhoneHistory, GetCommaText(manualNumbers));
}

namespace {
std::string OneLinePart(std::string_view part) {
    std::string out(part);
    // Keeps a part from spilling into another column: "a\tb" becomes "a b".
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return out;
}
}  // namespace

std::string MakeHistoryEntry(TDateTime when, std::string_view value, std::string_view note) {
    return OneLinePart(FormatDateTime("c", when)) + '\t' + OneLinePart(value) + '\t' + OneLinePart(note);
}

void TrimHistory(StringList& list) {
    if (list.size() > kMaxHistoryEntries) list.resize(kMaxHistoryEntries);
}

void AddHistoryEntry(StringList& list, std::string_view value, std::string_view note) {
    list.insert(list.begin(), MakeHistoryEntry(Now(), value, note));
    TrimHistory(list);
}

void ActionHistories::AddAndTell(StringList& list, std::string_view value, std::string_view note) {
    // entryAdded fires after the change, so a handler already sees the new entry at index 0.
    AddHistoryEntry(list, value, note);
    if (entryAdded) entryAdded();
}

void ActionHistories::AddCall(std::string_view number, std::string_view contactName) {
    AddAndTell(calls, number, contactName);
}
void ActionHistories::AddMail(std::string_view address, std::string_view name) { AddAndTell(mails, address, name); }
void ActionHistories::AddWeb(std::string_view link) { AddAndTell(webs, link, ""); }

void RememberManualNumber(StringList& list, std::string_view number) {
    // Every copy is removed before inserting, so ["1","2","1"] with "1" gives ["1","2"].
    list.erase(std::remove(list.begin(), list.end(), number), list.end());
    list.insert(list.begin(), std::string(number));
    if (list.size() > kMaxManualNumbers) list.resize(kMaxManualNumbers);
}

void ClearInputHistories(const std::array<StringList*, 7>& lists) {
    for (StringList* list : lists)
        if (list) list->clear();
}

HistoryEntryParts SplitHistoryEntry(std::string_view entry) {
    HistoryEntryParts parts;
    const size_t first = entry.find('\t');
    parts.date = std::string(entry.substr(0, first));
    if (first == std::string_view::npos) return parts;
    const size_t second = entry.find('\t', first + 1);
    // With no second TAB the value runs to the end; "d\tv\tn\tx" gives date "d", value "v" and
    // note "n\tx".
    parts.value = std::string(entry.substr(first + 1, second == std::string_view::npos ? second : second - first - 1));
    if (second != std::string_view::npos) parts.note = std::string(entry.substr(second + 1));
    return parts;
}

std::string ClipboardListLine(std::string_view text) {
    std::string flat;
    flat.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A CR LF pair is consumed as one character, so it yields a single blank.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        flat += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    }
    std::string line;
    line.reserve(flat.size());
    for (size_t i = 0; i < flat.size(); ++i) {
        line += flat[i];
        // Skipping just the next blank joins pairs, not runs: three blanks become two, while
        // "a\r\n\r\nb" becomes "a  b" and then "a b".
        if (flat[i] == ' ' && i + 1 < flat.size() && flat[i + 1] == ' ') ++i;
    }
    // The cut counts bytes, so a 40-byte line becomes its first 32 bytes plus "...", 35 in all.
    if (line.size() > 32) line = line.substr(0, 32) + "...";
    return line;
}

const HistoryModeTexts& TextsOf(HistoryMode mode) {
    static const HistoryModeTexts kTexts[] = {
        {Str::HistCaption0, Str::HistOk0, Str::HistOkHint0, Str::HistOkItem0, Str::HistValue0, Str::HistClearAsk0},
        {Str::HistCaption1, Str::HistOk1, Str::HistOkHint1, Str::HistOkItem1, Str::HistValue1, Str::HistClearAsk1},
        {Str::HistCaption2, Str::HistOk2, Str::HistOkHint2, Str::HistOkItem2, Str::HistValue2, Str::HistClearAsk2},
        {Str::HistCaption3, Str::HistOk3, Str::HistOkHint3, Str::HistOkItem3, Str::HistValue3, Str::HistClearAsk3},
    };
    return kTexts[static_cast<int>(mode)];
}

HistoryCommandState CommandStateFor(HistoryMode mode, int selected) {
    // OK needs exactly one selected entry; saving needs clipboard mode and at least one, so two
    // selected clipboard items give {false, true}.
    if (mode == HistoryMode::Clipboard) return {selected == 1, selected >= 1};
    return {selected == 1, false};
}

std::string HistoryEntryTip(const HistoryEntryParts& parts) {
    return Trim(parts.date) + "\r\n" + Trim(parts.value) + "\r\n" + Trim(parts.note);
}

}  // namespace kv
