#pragma once
// "Телефон": the dial method and its settings.  The window keeps the port,
// the redial pause and the prefix and suffix histories itself: read when it
// is made, written at OK.
#include "dialogs/options/options_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace kv {

class TPhoneOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    TPhoneOptionsPage(const TOptionsAsk& ask, QWidget* parent = nullptr);
    void ApplyLanguage() override;
    void Load(const OptionValues& values) override;
    void Store(OptionValues& values) const override;
    void Describe(OptionsState& state) const override;
    void Follow(const OptionsState& state) override;
    void Showing() override;
    void Confirmed() override;

    // The code of the chosen dial method; an unknown code selects the first.
    int DialMethod() const;
    void SetDialMethod(int code);

private:
    void FillFromSettings();
    void SaveDialHistories();

    const TOptionsAsk& ask_;
    QGroupBox* DialMethodGroupBox;
    QComboBox* DialMethodCombo;
    QGroupBox* DialPropertiesGroup;
    QStackedWidget* DialPropNotebook;
    QLabel* Label1;
    QComboBox* DialModeCB;
    QLabel* Label2;
    QComboBox* PrefixEdit;
    QLabel* Label12;
    QComboBox* SuffixEdit;
    QCheckBox* WaitDialTone;
    QCheckBox* RedialOnBusyCB;
    QCheckBox* RedialPauseEnableCB;
    QSpinBox* PauseValueUpDown;  // its edit stands for the read-only pause value
    QCheckBox* cbHideMainWindowWhenDial;
    QLabel* Label9;
    QComboBox* ComPortNumberCB;
    QLabel* Label10;
    QLineEdit* ModemInitString;
    QPushButton* PhoneMacroButton;
    QLabel* LaunchAppLabel;
    QLineEdit* DialLaunchAppEdit;
    QToolButton* DialLaunchAppSpeedButton;
    QLabel* LaunchParamLabel;
    QLineEdit* DialLaunchParamEdit;
};

}  // namespace kv
