/*
 * The options page that holds one check list of three search and quick-filter options; Load and
 * Store map item 0 to SearchInAllFields, item 1 to regExpSearch and item 2 to AutohideQuickFilter.
 */
#include "dialogs/options/filter_page.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "dialogs/options/option_controls.h"

namespace kv {

TFilterOptionsPage::TFilterOptionsPage(QWidget* parent) : TOptionsPage(Str::PropPage9, parent) {
    setObjectName("FilterPage");
    GroupBox5 = new QGroupBox(this);
    GroupBox5->setObjectName("GroupBox5");
    FilterOptionsCLB = new TCheckListBox(GroupBox5);
    FilterOptionsCLB->setObjectName("FilterOptionsCLB");
    (new QVBoxLayout(GroupBox5))->addWidget(FilterOptionsCLB);
    (new QVBoxLayout(this))->addWidget(GroupBox5);
}

void TFilterOptionsPage::ApplyLanguage() {
    GroupBox5->setTitle(OptionText(Str::PropFilterGroup));
    // The three texts must stay in the same order as the indexes Load and Store use, or a caption
    // would label another setting.
    FilterOptionsCLB->SetItems(OptionTexts({Str::PropFilterOpt0, Str::PropFilterOpt1, Str::PropFilterOpt2}));
}

void TFilterOptionsPage::Load(const OptionValues& v) {
    FilterOptionsCLB->SetChecked(0, v.settings.SearchInAllFields);
    FilterOptionsCLB->SetChecked(1, v.regExpSearch);
    FilterOptionsCLB->SetChecked(2, v.settings.AutohideQuickFilter);
}

void TFilterOptionsPage::Store(OptionValues& v) const {
    v.settings.SearchInAllFields = FilterOptionsCLB->Checked(0);
    v.regExpSearch = FilterOptionsCLB->Checked(1);
    v.settings.AutohideQuickFilter = FilterOptionsCLB->Checked(2);
}

void TFilterOptionsPage::ApplyLook(const OptionsLook& look) { FilterOptionsCLB->TakeLook(look.color); }

}  // namespace kv
