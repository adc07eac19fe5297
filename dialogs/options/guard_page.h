#pragma once
// "Защита": the data password and the lock at minimising.
#include "dialogs/options/options_page.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace kv {

class TGuardOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    explicit TGuardOptionsPage(QWidget* parent = nullptr);
    void ApplyLanguage() override;
    void Load(const OptionValues& values) override;
    void Store(OptionValues& values) const override;
    void Describe(OptionsState& state) const override;
    void Follow(const OptionsState& state) override;
    // Refuses entries that differ, or empty ones with no password in force.
    bool Accept(const OptionsState& state) override;

private:
    bool passwordStored_ = false;
    QGroupBox* GroupBox6;
    QCheckBox* UseGuardian;
    QLabel* Label4;
    QLineEdit* PasswordEdit1;
    QLabel* Label5;
    QLineEdit* PasswordEdit2;
    QCheckBox* AutoLockProgramCB;
    QLabel* LockIntervalLabel;
    QSpinBox* LockIntervalUpDown;
};

}  // namespace kv
