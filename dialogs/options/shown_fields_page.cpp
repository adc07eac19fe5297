/*
 * One class serves both the Details page and the Print page, chosen by Purpose. Both show the same
 * two check lists, one for contact parts and one for memo parts. Flags picks which ShowFlags set
 * of MainSettings they read and write. The member-pointer tables map list rows to flags, so row i
 * of a list is the flag at index i of its table.
 */
#include "dialogs/options/shown_fields_page.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "dialogs/options/option_controls.h"

namespace kv {

namespace {
using Flag = bool MainSettings::ShowFlags::*;
// The items of the two lists, in list order.
const Flag kContactParts[] = {
    &MainSettings::ShowFlags::PrintContactGroup, &MainSettings::ShowFlags::PrintPhones,
    &MainSettings::ShowFlags::PrintEmails,       &MainSettings::ShowFlags::PrintWebs,
    &MainSettings::ShowFlags::PrintAddress,      &MainSettings::ShowFlags::PrintDates,
    &MainSettings::ShowFlags::PrintAdditions,    &MainSettings::ShowFlags::PrintComments};
// The three memo flags, in the row order of the memo list.
const Flag kMemoParts[] = {&MainSettings::ShowFlags::MemoCaption, &MainSettings::ShowFlags::MemoGroup,
                           &MainSettings::ShowFlags::MemoLastModify};
}  // namespace

// The name id and every object name depend on the purpose, so the two instances stay apart in the
// window.
TShownFieldsOptionsPage::TShownFieldsOptionsPage(Purpose purpose, QWidget* parent)
    : TOptionsPage(purpose == Purpose::Print ? Str::PropPage6 : Str::PropPage5, parent), purpose_(purpose) {
    const bool print = purpose == Purpose::Print;
    setObjectName(print ? "PrintPage" : "DetailsPage");
    contactsBox_ = new QGroupBox(this);
    contactsBox_->setObjectName(print ? "GroupBox14" : "GroupBox10");
    contactParts_ = new TCheckListBox(contactsBox_);
    contactParts_->setObjectName(print ? "PrintContactFieldsCLB" : "ShowDetContactFieldsCLB");
    (new QVBoxLayout(contactsBox_))->addWidget(contactParts_);
    memosBox_ = new QGroupBox(this);
    memosBox_->setObjectName(print ? "GroupBox15" : "GroupBox16");
    memoParts_ = new TCheckListBox(memosBox_);
    memoParts_->setObjectName(print ? "PrintMemoFieldsCLB" : "ShowDetMemoFieldsCLB");
    (new QVBoxLayout(memosBox_))->addWidget(memoParts_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(contactsBox_, 2);
    layout->addWidget(memosBox_, 1);
}

void TShownFieldsOptionsPage::ApplyLanguage() {
    const bool print = purpose_ == Purpose::Print;
    contactsBox_->setTitle(OptionText(print ? Str::PropPrintContactsGroup : Str::PropDetContactsGroup));
    memosBox_->setTitle(OptionText(print ? Str::PropPrintMemosGroup : Str::PropDetMemosGroup));
    contactParts_->SetItems(OptionTexts({Str::PropContactPart0, Str::PropContactPart1, Str::PropContactPart2,
                                         Str::PropContactPart3, Str::PropContactPart4, Str::PropContactPart5,
                                         Str::PropContactPart6, Str::PropContactPart7}));
    memoParts_->SetItems(OptionTexts({Str::PropMemoPart0, Str::PropMemoPart1, Str::PropMemoPart2}));
}

// Returns a reference into the given settings: Print for the print page, Details otherwise.
MainSettings::ShowFlags& TShownFieldsOptionsPage::Flags(MainSettings& s) const {
    return purpose_ == Purpose::Print ? s.Print : s.Details;
}

void TShownFieldsOptionsPage::Load(const OptionValues& v) {
    // Flags needs a non-const MainSettings, so Load works on a copy of the const input and only
    // reads from it.
    MainSettings copy = v.settings;
    const MainSettings::ShowFlags& f = Flags(copy);
    // The counts 8 and 3 match the sizes of the tables and the number of texts ApplyLanguage gives
    // each list. The rows themselves come from those SetItems calls.
    for (int i = 0; i < 8; ++i) contactParts_->SetChecked(i, f.*kContactParts[i]);
    for (int i = 0; i < 3; ++i) memoParts_->SetChecked(i, f.*kMemoParts[i]);
}

void TShownFieldsOptionsPage::Store(OptionValues& v) const {
    MainSettings::ShowFlags& f = Flags(v.settings);
    for (int i = 0; i < 8; ++i) f.*kContactParts[i] = contactParts_->Checked(i);
    for (int i = 0; i < 3; ++i) f.*kMemoParts[i] = memoParts_->Checked(i);
}

// Only the two lists take the sample's colour; the group boxes keep their own.
void TShownFieldsOptionsPage::ApplyLook(const OptionsLook& look) {
    contactParts_->TakeLook(look.color);
    memoParts_->TakeLook(look.color);
}

}  // namespace kv
