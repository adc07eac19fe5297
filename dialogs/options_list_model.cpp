/*
 * Keeps each section and item as a picture number of the strip and works out every state from it.
 * An item is on when its picture is the odd one of its pair, a section is expanded on the same
 * rule, and disabled means 8 is added. Adding turns state texts into pictures, Click and
 * SetExpanded change them, and the reads turn them back. A bad section index throws
 * std::out_of_range through at().
 */
#include "dialogs/options_list_model.h"

namespace kv {

namespace {

// Pictures of the strip, in its order (checked against the strip's own
// numbering where the window uses both).
enum : int {
    kOptCheckSectionExpanded = TOptionsListModel::kImgCheckSectionExpanded,
    kOptRadioSectionExpanded = TOptionsListModel::kImgRadioSectionExpanded,
    kOptCheckOff = TOptionsListModel::kImgCheckOff,
    kOptCheckOn = TOptionsListModel::kImgCheckOn,
    kOptRadioOff = TOptionsListModel::kImgRadioOff,
    kOptRadioOn = TOptionsListModel::kImgRadioOn,
    kOptDisabled = TOptionsListModel::kImgDisabled,
};


// Any picture of 8 or more is a greyed twin; BaseImage removes the shift, so 15 (a greyed radio
// that is on) gives 7.
bool IsDisabledImage(int image) { return image >= kOptDisabled; }
int BaseImage(int image) { return IsDisabledImage(image) ? image - kOptDisabled : image; }
bool IsOnImage(int image) { return image == kOptCheckOn || image == kOptRadioOn; }

}  // namespace

int TOptionsListModel::AddSection(SectionKind kind, const std::string& caption, const StringList& items,
                                  const std::string& states) {
    // A new section starts expanded and enabled, whatever AllowCollapse is.
    Section section{kind, caption,
                    kind == kCheckSection ? kOptCheckSectionExpanded : kOptRadioSectionExpanded, {}};
    const int off = kind == kCheckSection ? kOptCheckOff : kOptRadioOff;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A states text shorter than the item list leaves the remaining items off; characters past
        // the last item are ignored.
        const bool on = states.size() > i && states[i] == '1';
        section.items.push_back({items[i], on ? off + 1 : off});
    }
    sections_.push_back(std::move(section));
    // The returned index is the section's position, so sections are numbered 0, 1, 2 in the order
    // they were added.
    return SectionCount() - 1;
}

int TOptionsListModel::AddCheckSection(const std::string& caption, const StringList& items, const std::string& states) {
    return AddSection(kCheckSection, caption, items, states);
}

int TOptionsListModel::AddRadioSection(const std::string& caption, const StringList& items, const std::string& states) {
    const int index = AddSection(kRadioSection, caption, items, states);
    bool seen = false;
    // With states "0110" the first '1' (item 1) stays on and item 2 is set off.
    for (Item& item : sections_[index].items) {
        if (item.image == kOptRadioOn && !seen) seen = true;
        else item.image = kOptRadioOff;
    }
    return index;
}

std::string TOptionsListModel::GetSectionStates(int section) const {
    std::string states;
    for (const Item& item : sections_.at(section).items) states += IsOnImage(item.image) ? '1' : '0';
    return states;
}

bool TOptionsListModel::IsItemChecked(int section, int item) const {
    const std::string states = GetSectionStates(section);
    // An item index outside the section gives false instead of throwing; a bad section still
    // throws from GetSectionStates.
    return item >= 0 && static_cast<std::size_t>(item) < states.size() && states[item] == '1';
}

void TOptionsListModel::SetSectionEnabled(int section, bool enabled) {
    Section& s = sections_.at(section);
    const int shift = enabled ? 0 : kOptDisabled;
    // Removing the shift before adding it again makes repeated calls harmless: a radio that is on
    // goes 7, 15, 15 when disabled twice and back to 7 when enabled.
    s.image = BaseImage(s.image) + shift;
    for (Item& item : s.items) item.image = BaseImage(item.image) + shift;
}

bool TOptionsListModel::IsSectionEnabled(int section) const { return !IsDisabledImage(sections_.at(section).image); }

bool TOptionsListModel::Click(int section, int item) {
    Section& s = sections_.at(section);
    Item& target = s.items.at(item);
    // Greyed pictures (12 to 15) fall to default, so no item of a disabled section changes here.
    switch (target.image) {
        case kOptCheckOff: target.image = kOptCheckOn; return true;
        case kOptCheckOn: target.image = kOptCheckOff; return true;
        case kOptRadioOff:
            for (Item& other : s.items) other.image = kOptRadioOff;
            target.image = kOptRadioOn;
            return true;
        default: return false;
    }
}

// Expanded pictures are the odd ones (1 and 3), also when greyed: 9 has base 1 and counts as
// expanded.
bool TOptionsListModel::IsExpanded(int section) const { return BaseImage(sections_.at(section).image) % 2 == 1; }

bool TOptionsListModel::SetExpanded(int section, bool expanded) {
    // When collapsing is refused nothing changes, and the result only says whether the section is
    // already collapsed.
    if (!expanded && !allowCollapse_) return IsExpanded(section) == expanded;
    Section& s = sections_.at(section);
    const int base = BaseImage(s.image);
    const int shift = s.image - base;
    // (base / 2) * 2 keeps the section kind's pair: a greyed, collapsed radio section at 10 has
    // base 2 and shift 8, so expanding gives 2 + 1 + 8 = 11.
    s.image = (base / 2) * 2 + (expanded ? 1 : 0) + shift;
    return true;
}

void TOptionsListModel::SetAllowCollapse(bool allow) {
    allowCollapse_ = allow;
    // Expanding always gets past the guard in SetExpanded, so every section ends up expanded.
    if (!allow)
        for (int i = 0; i < SectionCount(); ++i) SetExpanded(i, true);
}

}  // namespace kv
