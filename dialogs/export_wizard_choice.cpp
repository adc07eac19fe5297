/*
 * Holds the wizard's page number, the field and option sets, and the additional names with their
 * checks, and answers the window's questions about them. Next and Back keep the page within 0 to
 * kPageCount - 1, the text methods derive captions from the page, and Result turns the state into
 * the export's TExcelChoice.
 */
#include "dialogs/export_wizard_choice.h"

#include "core/format.h"
#include "core/text1251.h"

namespace kv {

TExportWizardChoice::TExportWizardChoice(StringList additionNames)
    : additionNames_(std::move(additionNames)), additionChecked_(additionNames_.size(), false) {}

TExportWizardChoice::Step TExportWizardChoice::Next() {
    // From the last page, Next finishes without checking fields. From any other page, at least one
    // field in 1..kExcelFieldCount must be set: with all fields cleared on page 0, it returns
    // NoField and the page stays 0.
    if (page_ == kPageCount - 1) return Step::Finished;
    bool any = false;
    for (int f = 1; f <= kExcelFieldCount; ++f) any = any || Field(f);
    if (!any) return Step::NoField;
    ++page_;
    return Step::Moved;
}

TExportWizardChoice::Step TExportWizardChoice::Back() {
    if (page_ == 0) return Step::Cancelled;
    --page_;
    return Step::Moved;
}

bool TExportWizardChoice::OptionEnabled(int option) const {
    const int field = ExcelOptionField(option);
    // An option mapped to field 0 has no field and is always open; any other option is open only
    // while its field is chosen.
    return field == 0 || Field(field);
}

bool TExportWizardChoice::CanAddAddition(std::string_view name) const {
    // Names that are empty once trimmed are refused, and the comparison with present names ignores
    // case.
    if (Trim(name).empty()) return false;
    for (const std::string& present : additionNames_)
        if (AnsiSameText(present, name)) return false;
    return true;
}

bool TExportWizardChoice::AddAddition(std::string_view name) {
    if (!CanAddAddition(name)) return false;
    additionNames_.emplace_back(name);
    additionChecked_.push_back(true);
    return true;
}

Str TExportWizardChoice::PageName() const {
    static const Str kNames[kPageCount] = {Str::ExcelWizardPage1, Str::ExcelWizardPage2, Str::ExcelWizardPage3};
    // page_ is used as an index; Next and Back keep it between 0 and 2.
    return kNames[page_];
}

std::string TExportWizardChoice::StageText() const {
    // Counts pages from 1, so page 0 formats the numbers 1 and 3.
    return Format(LoadStr(Str::ExcelWizardStage), {page_ + 1, kPageCount});
}

Str TExportWizardChoice::BackText() const { return page_ == 0 ? Str::ExcelWizardCancel : Str::ExcelWizardBack; }

Str TExportWizardChoice::NextText() const {
    return page_ == kPageCount - 1 ? Str::ExcelWizardFinish : Str::ExcelWizardNext;
}

TExcelChoice TExportWizardChoice::Result() const {
    TExcelChoice choice;
    choice.fields = fields_;
    choice.options = options_;
    // Takes only checked additional names, in list order.
    for (std::size_t i = 0; i < additionNames_.size(); ++i)
        if (additionChecked_[i]) choice.additionFields.push_back(additionNames_[i]);
    return choice;
}

}  // namespace kv
