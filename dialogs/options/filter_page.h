#pragma once
// "Фильтр": how the search and the quick filter match.
#include "dialogs/options/options_page.h"

class QGroupBox;

namespace kv {

class TCheckListBox;

class TFilterOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    explicit TFilterOptionsPage(QWidget* parent = nullptr);
    void ApplyLanguage() override;
    void Load(const OptionValues& values) override;
    void Store(OptionValues& values) const override;
    void ApplyLook(const OptionsLook& look) override;

private:
    QGroupBox* GroupBox5;
    TCheckListBox* FilterOptionsCLB;
};

}  // namespace kv
