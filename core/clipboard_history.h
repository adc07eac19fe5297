#pragma once
// The clipboard history of a run: texts copied anywhere on the desktop, newest
// first, each text once.  It is never stored.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"

namespace kv {

// Shorter texts are keystrokes rather than something worth keeping; longer
// ones would make the history heavy.
inline constexpr size_t kMinClipboardText = 4;
inline constexpr size_t kMaxClipboardText = 65535;
inline bool ClipboardTextAccepted(size_t length) {
    return length >= kMinClipboardText && length <= kMaxClipboardText;
}

struct TClipboardHistoryItem {
    TDateTime Stamp = 0;
    std::string Text;  // Windows-1251, as received

    // The stamp, an empty line, then at most 20 lines of 60 characters; other
    // control characters and "|" show as "#" so the lists stay one entry a row.
    std::string GetDisplayText() const;
};

class ClipboardHistory {
public:
    static constexpr size_t kMaxEntries = 128;

    // The text goes to the top; an equal text further down leaves the list.
    void Add(std::string text, TDateTime stamp);
    // True when an entry had exactly this text.
    bool RemoveDuplicate(std::string_view text);
    void Clear() { items_.clear(); }

    size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    const TClipboardHistoryItem& At(size_t index) const { return items_.at(index); }
    const std::vector<TClipboardHistoryItem>& Items() const { return items_; }

private:
    std::vector<TClipboardHistoryItem> items_;  // index 0 the newest
};

// One line of at most 39 characters for a menu item.
std::string TrayHistoryText(std::string_view text);

// How many history items a menu may list without running off the screen.
int MaxTrayHistoryItems(int screenHeight, int menuItemHeight);

}  // namespace kv
