/*
 * Declares the Tasks page, which holds the reminder timeout and two task flags and joins the
 * dialog's rule run through Describe and Follow. It takes no TOptionsAsk, so it opens no windows
 * of its own.
 */
#pragma once
// "Задания": the reminder pop-up and the task log.
#include "dialogs/options/options_page.h"

class QComboBox;
class QGroupBox;
class QLabel;

namespace kv {

class TCheckListBox;

class TTasksOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    explicit TTasksOptionsPage(QWidget* parent = nullptr);
    void ApplyLanguage() override;
    void Load(const OptionValues& values) override;
    void Store(OptionValues& values) const override;
    void Describe(OptionsState& state) const override;
    void Follow(const OptionsState& state) override;
    void ApplyLook(const OptionsLook& look) override;

private:
    QGroupBox* GroupBox4;
    QLabel* Label13;
    QComboBox* AutohideRemindComboBox;
    TCheckListBox* TaskCheckListBox;
};

}  // namespace kv
