/*
 * Declares the start-up options page: unlike the Tasks page it is built with the dialog's
 * TOptionsAsk, and it also overrides Showing, which the dialog calls on every page each time the
 * window is shown, before the rules run.
 */
#pragma once
// "Загрузка/завершение": the start folder, the checks at start and the
// daily backup.
#include "dialogs/options/options_page.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kv {

class TCheckListBox;
class TRadioGroup;

class TStartupOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    TStartupOptionsPage(const TOptionsAsk& ask, QWidget* parent = nullptr);
    void ApplyLanguage() override;
    void Load(const OptionValues& values) override;
    void Store(OptionValues& values) const override;
    void Describe(OptionsState& state) const override;
    void Follow(const OptionsState& state) override;
    void ApplyLook(const OptionsLook& look) override;
    void Showing() override;

private:
    // This is a reference, not a copy, so the TOptionsAsk passed to the constructor must outlive
    // the page, and changes made to it later are the ones this page sees.
    const TOptionsAsk& ask_;
    TRadioGroup* StartUpFolderAction;
    QGroupBox* GroupBox1;
    TCheckListBox* StartupOptionsCLB;
    QLabel* BackupFolderLabel;
    QLineEdit* SelectBkpfolderEdit;
    QToolButton* SelectBkpfolderSpeedButton;
};

}  // namespace kv
