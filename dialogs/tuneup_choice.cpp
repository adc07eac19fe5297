/*
 * Implements the radio-style check lists and the export chooser's starting state. Each list keeps
 * an enabled and a checked flag per item, and a click leaves at most one item checked. The chooser
 * starts with format 0 and with kScopeSelected when that scope is enabled, otherwise with
 * kScopeGroup.
 */
#include "dialogs/tuneup_choice.h"

#include "exchange/export_framework.h"

namespace kv {

TRadioCheckList::TRadioCheckList(std::size_t count, std::uint32_t enabled) : items_(count) {
    // Example: count 3 with enabled 0b101 enables items 0 and 2 and disables item 1.
    for (std::size_t i = 0; i < count; ++i) items_[i].enabled = (enabled >> i) & 1u;
}

void TRadioCheckList::Start(std::size_t i) {
    for (Item& item : items_) item.checked = false;
    items_.at(i).checked = true;
    focused_ = i;
}

void TRadioCheckList::Click(std::size_t i) {
    focused_ = i;
    // A disabled item changes no check; only the focus moves back to the first checked item.
    if (!items_.at(i).enabled) {
        focused_ = FirstChecked();
        return;
    }
    for (std::size_t k = 0; k < items_.size(); ++k) items_[k].checked = k == i;
}

std::uint8_t TRadioCheckList::FirstChecked() const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].checked) return static_cast<std::uint8_t>(i);
    return 0;
}

bool TRadioCheckList::LastCheckedEnabled() const {
    for (std::size_t i = items_.size(); i-- > 0;)
        if (items_[i].checked) return items_[i].enabled;
    return false;
}

TExportTuneupChoice::TExportTuneupChoice(std::uint16_t formats, std::uint8_t scopes)
    : scopes_(kScopeCount, scopes), formats_(kExportFormatCount, formats) {
    formats_.Start(0);
    scopes_.Start(scopes_.Enabled(kScopeSelected) ? kScopeSelected : kScopeGroup);
}

}  // namespace kv
