#pragma once
// The state of an option list, without any window: sections of check boxes
// or radio buttons whose states are pictures of the "OPTCHECKLIST" strip
// (ui/image_strips.h OptionStateImage), read and written as texts of "0" and
// "1" per item.
//
// A state text gives item i "on" exactly when it is longer than i and its
// character i is '1'; reading gives '1' only for an item that is on and
// enabled, so a disabled section reads all "0".  Disabling adds 8 to every
// picture of a section, keeping on and off.
#include <string>
#include <vector>

#include "core/strlist.h"

namespace kv {

class TOptionsListModel {
public:
    enum SectionKind { kCheckSection, kRadioSection };
    // The pictures of the strip: sections collapsed/expanded, items off/on,
    // each with a greyed twin kImgDisabled further on.
    enum Image : int {
        kImgCheckSectionCollapsed = 0, kImgCheckSectionExpanded = 1, kImgRadioSectionCollapsed = 2,
        kImgRadioSectionExpanded = 3, kImgCheckOff = 4, kImgCheckOn = 5, kImgRadioOff = 6, kImgRadioOn = 7,
        kImgDisabled = 8
    };

    int AddCheckSection(const std::string& caption, const StringList& items, const std::string& states);
    // At most one item ends on: the first of those the states turn on.
    int AddRadioSection(const std::string& caption, const StringList& items, const std::string& states);

    int SectionCount() const { return static_cast<int>(sections_.size()); }
    int ItemCount(int section) const { return static_cast<int>(sections_.at(section).items.size()); }
    SectionKind Kind(int section) const { return sections_.at(section).kind; }
    const std::string& SectionCaption(int section) const { return sections_.at(section).caption; }
    const std::string& ItemCaption(int section, int item) const { return sections_.at(section).items.at(item).caption; }
    int SectionImage(int section) const { return sections_.at(section).image; }
    int ItemImage(int section, int item) const { return sections_.at(section).items.at(item).image; }

    std::string GetSectionStates(int section) const;
    bool IsItemChecked(int section, int item) const;
    void SetSectionEnabled(int section, bool enabled);
    bool IsSectionEnabled(int section) const;

    // A press on an item's picture: a check box toggles, an off radio button
    // turns on and its neighbours off; an on radio button and disabled items
    // stay.  True when a state changed.
    bool Click(int section, int item);

    // Expanding is always allowed; collapsing only with AllowCollapse.  True
    // when the section's state is the one asked for afterwards.
    bool SetExpanded(int section, bool expanded);
    bool IsExpanded(int section) const;
    bool AllowCollapse() const { return allowCollapse_; }
    // Turning it off expands every section.
    void SetAllowCollapse(bool allow);

private:
    struct Item {
        std::string caption;
        int image;
    };
    struct Section {
        SectionKind kind;
        std::string caption;
        int image;
        std::vector<Item> items;
    };
    int AddSection(SectionKind kind, const std::string& caption, const StringList& items, const std::string& states);

    std::vector<Section> sections_;
    bool allowCollapse_ = false;
};

}  // namespace kv
