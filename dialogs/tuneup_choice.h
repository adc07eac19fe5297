#pragma once
// What the export and import choosers decide, apart from their windows.
// Each list of the choosers is a column of check boxes that behaves as a
// radio group: the item the user clicks or toggles becomes the only checked
// one, unless it is disabled, in which case the focus goes back to the
// first checked item and nothing changes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class TRadioCheckList {
public:
    // `enabled` is a bit set: item i is enabled when bit i is set.
    TRadioCheckList(std::size_t count, std::uint32_t enabled);

    std::size_t Count() const { return items_.size(); }
    bool Enabled(std::size_t i) const { return items_.at(i).enabled; }
    bool Checked(std::size_t i) const { return items_.at(i).checked; }
    std::size_t Focused() const { return focused_; }

    // Checks item i alone and gives it the focus (the state on show).
    void Start(std::size_t i);
    // The user clicked item i or toggled its box.
    void Click(std::size_t i);
    // The first checked item, 0 when none is.
    std::uint8_t FirstChecked() const;
    // The last checked item is enabled (false when none is checked).
    bool LastCheckedEnabled() const;

private:
    struct Item {
        bool enabled = false;
        bool checked = false;
    };
    std::vector<Item> items_;
    std::size_t focused_ = 0;
};

// The export chooser: scopes (bit n = scope n) and formats (bit n = format n).
class TExportTuneupChoice {
public:
    TExportTuneupChoice(std::uint16_t formats, std::uint8_t scopes);
    TRadioCheckList& Scopes() { return scopes_; }
    TRadioCheckList& Formats() { return formats_; }
    const TRadioCheckList& Scopes() const { return scopes_; }
    const TRadioCheckList& Formats() const { return formats_; }
    bool OkEnabled() const { return scopes_.LastCheckedEnabled() && formats_.LastCheckedEnabled(); }
    std::uint8_t Scope() const { return scopes_.FirstChecked(); }
    std::uint8_t Format() const { return formats_.FirstChecked(); }

private:
    TRadioCheckList scopes_;
    TRadioCheckList formats_;
};

}  // namespace kv
