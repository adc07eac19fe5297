#pragma once
// What the spreadsheet wizard decides, apart from its window: three pages
// (fields, additional fields, options), the rule that some field must be
// chosen before leaving the first page, and the description options that
// are open only while their list field is chosen.
#include <string>
#include <string_view>
#include <vector>

#include "core/strlist.h"
#include "exchange/excel_sheet.h"
#include "kv_strings.h"

namespace kv {

class TExportWizardChoice {
public:
    static constexpr int kPageCount = 3;
    enum class Step { Moved, Cancelled, Finished, NoField };

    // The additional-field names the program knows, none checked.
    explicit TExportWizardChoice(StringList additionNames);

    int Page() const { return page_; }
    Step Next();
    Step Back();

    bool Field(int field) const { return fields_.test(static_cast<std::size_t>(field)); }
    void SetField(int field, bool on) { fields_.set(static_cast<std::size_t>(field), on); }
    bool Option(int option) const { return options_[static_cast<std::size_t>(option)]; }
    void SetOption(int option, bool on) { options_[static_cast<std::size_t>(option)] = on; }
    bool OptionEnabled(int option) const;

    const StringList& AdditionNames() const { return additionNames_; }
    bool AdditionChecked(std::size_t i) const { return additionChecked_.at(i); }
    void SetAdditionChecked(std::size_t i, bool on) { additionChecked_.at(i) = on; }
    // A new name, added checked; an empty one or one already there (in any
    // case) is refused.
    bool CanAddAddition(std::string_view name) const;
    bool AddAddition(std::string_view name);

    Str PageName() const;
    std::string StageText() const;  // "шаг 1 из 3"
    Str BackText() const;
    Str NextText() const;

    // The choice as the export takes it (options as checked, kept also while
    // an option is closed).
    TExcelChoice Result() const;

private:
    int page_ = 0;
    TExcelFields fields_ = DefaultExcelFields();
    TExcelOptions options_ = DefaultExcelOptions();
    StringList additionNames_;
    std::vector<bool> additionChecked_;
};

}  // namespace kv
