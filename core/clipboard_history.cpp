/*
 * Keeps the clipboard list newest first, each text at most once, capped at kMaxEntries. Also
 * shapes its texts for display: a stamped multi-line preview for lists, a single shortened line
 * for tray menu items, and the number of menu items that fits the screen.
 */
#include "core/clipboard_history.h"

#include <algorithm>

#include "core/entry_codec.h"
#include "core/records.h"

namespace kv {

namespace {

// Any byte below 32 counts as a control character. The unsigned cast keeps bytes above 127, such
// as Windows-1251 letters, out of that range.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 32; }

std::string TrimControlsAndBlanks(std::string_view s) {
    auto blankOrControl = [](char c) { return c == ' ' || IsControl(c); };
    while (!s.empty() && blankOrControl(s.front())) s.remove_prefix(1);
    while (!s.empty() && blankOrControl(s.back())) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

std::string TClipboardHistoryItem::GetDisplayText() const {
    std::string text = Text;
    for (char& c : text)
        if ((IsControl(c) && c != '\r' && c != '\n') || c == '|') c = '#';
    return DateTimeToStr(Stamp) + "\r\n\r\n" + TruncateText(TrimControlsAndBlanks(text), 60, 20);
}

void ClipboardHistory::Add(std::string text, TDateTime stamp) {
    RemoveDuplicate(text);
    // Removing an equal text first means that copying it again moves it to the top rather than
    // adding a second entry. Past 128 entries the oldest fall off the end.
    items_.insert(items_.begin(), TClipboardHistoryItem{stamp, std::move(text)});
    if (items_.size() > kMaxEntries) items_.resize(kMaxEntries);
}

bool ClipboardHistory::RemoveDuplicate(std::string_view text) {
    auto it = std::find_if(items_.begin(), items_.end(), [text](const auto& item) { return item.Text == text; });
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
}

std::string TrayHistoryText(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (IsControl(c)) c = ' ';
    line = CollapseSpaces(line);
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    line = line.substr(first, line.find_last_not_of(' ') - first + 1);
    // A line of 37 or more characters keeps 36 of them plus "...", 39 at most; a line of 36 or
    // fewer stays whole.
    if (line.size() >= 37) line = line.substr(0, 36) + "...";
    return line;
}

int MaxTrayHistoryItems(int screenHeight, int menuItemHeight) {
    // A tiny screen or an unknown item height still leaves one item.
    if (menuItemHeight <= 0) return 1;
    // Seven item heights are held back. For example, a 768-pixel screen with 20-pixel items gives
    // 38 - 7 = 31 items.
    return std::max(1, screenHeight / menuItemHeight - 7);
}

}  // namespace kv
