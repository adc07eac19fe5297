/*
 * Declares the mail page, which copies the mail addressing settings and reports the MAPI choice,
 * so the recipient field choice is enabled only when ComputeEnables allows it.
 */
#pragma once
// "Почта": how mail messages are addressed.
#include "dialogs/options/options_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

namespace kv {

class TMailOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    explicit TMailOptionsPage(QWidget* parent = nullptr);
    void ApplyLanguage() override;
    void Load(const OptionValues& values) override;
    void Store(OptionValues& values) const override;
    void Describe(OptionsState& state) const override;
    void Follow(const OptionsState& state) override;
    void Showing() override;

private:
    QGroupBox* GroupBox9;
    QCheckBox* cbUseAdresatName;
    QCheckBox* UseMAPIInterfaceCB;
    QLabel* MapiToFieldLabel;
    QComboBox* MAPIToFieldComboBox;
};

}  // namespace kv
