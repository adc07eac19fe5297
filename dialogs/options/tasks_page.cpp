/*
 * Builds the Tasks page as one group holding a label, a six-entry reminder combo box and a
 * two-item check list, and moves three settings between these widgets and OptionValues. Load and
 * Store use fixed positions: the combo index is ReminderTimeout, check 0 is RemindLaterFlag and
 * check 1 is LogTasksExecution. Only the combo emits changed, so changing it makes the dialog
 * rerun its rules. Describe publishes the combo index, and Follow enables check 0 from what
 * ComputeEnables makes of the whole state.
 */
#include "dialogs/options/tasks_page.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/options/option_controls.h"

namespace kv {

TTasksOptionsPage::TTasksOptionsPage(QWidget* parent) : TOptionsPage(Str::PropPage8, parent) {
    setObjectName("TasksPage");
    GroupBox4 = new QGroupBox(this);
    GroupBox4->setObjectName("GroupBox4");
    Label13 = new QLabel(GroupBox4);
    Label13->setObjectName("Label13");
    AutohideRemindComboBox = new QComboBox(GroupBox4);
    AutohideRemindComboBox->setObjectName("AutohideRemindComboBox");
    Label13->setBuddy(AutohideRemindComboBox);
    TaskCheckListBox = new TCheckListBox(GroupBox4);
    TaskCheckListBox->setObjectName("TaskCheckListBox");
    auto* box = new QVBoxLayout(GroupBox4);
    box->addWidget(Label13);
    box->addWidget(AutohideRemindComboBox);
    box->addWidget(TaskCheckListBox);
    (new QVBoxLayout(this))->addWidget(GroupBox4);
    // qOverload picks the int overload of currentIndexChanged. Every index change, including the
    // one Load makes, reaches the dialog's rule run.
    connect(AutohideRemindComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &TOptionsPage::changed);
}

void TTasksOptionsPage::ApplyLanguage() {
    GroupBox4->setTitle(OptionText(Str::PropRemindGroup));
    Label13->setText(OptionText(Str::PropAutohideLabel));
    {
        // Signals stay blocked while the list is refilled, so clearing it and restoring the index
        // do not emit changed.
        const QSignalBlocker quiet(AutohideRemindComboBox);
        // An empty combo reports -1, as it does on the first call, so the saved index is clamped
        // to 0 and the first entry becomes current.
        const int index = std::max(0, AutohideRemindComboBox->currentIndex());
        AutohideRemindComboBox->clear();
        AutohideRemindComboBox->addItems(OptionTexts({Str::PropAutohide0, Str::PropAutohide1, Str::PropAutohide2,
                                                      Str::PropAutohide3, Str::PropAutohide4, Str::PropAutohide5}));
        AutohideRemindComboBox->setCurrentIndex(index);
    }
    TaskCheckListBox->SetItems(OptionTexts({Str::PropTaskOpt0, Str::PropTaskOpt1}));
}

void TTasksOptionsPage::Load(const OptionValues& v) {
    AutohideRemindComboBox->setCurrentIndex(v.settings.ReminderTimeout);
    TaskCheckListBox->SetChecked(0, v.settings.RemindLaterFlag);
    TaskCheckListBox->SetChecked(1, v.settings.LogTasksExecution);
}

void TTasksOptionsPage::Store(OptionValues& v) const {
    v.settings.ReminderTimeout = AutohideRemindComboBox->currentIndex();
    v.settings.RemindLaterFlag = TaskCheckListBox->Checked(0);
    v.settings.LogTasksExecution = TaskCheckListBox->Checked(1);
}

void TTasksOptionsPage::Describe(OptionsState& state) const {
    state.autohideIndex = AutohideRemindComboBox->currentIndex();
}

void TTasksOptionsPage::Follow(const OptionsState& state) {
    TaskCheckListBox->SetItemEnabled(0, ComputeEnables(state).remindAgain);
}

void TTasksOptionsPage::ApplyLook(const OptionsLook& look) { TaskCheckListBox->TakeLook(look.color); }

}  // namespace kv
