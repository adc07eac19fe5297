/*
 * The Guard options page puts a guard check box, two masked password entries, an auto-lock check
 * box and a lock interval spin box in one group. Load and Store copy these between the widgets and
 * OptionValues. Describe reports only the two check boxes into OptionsState, and Follow enables
 * the other controls from ComputeEnables on that state. Accept runs last and can refuse to close
 * the dialog when the password entries fail CheckNewPassword.
 */
#include "dialogs/options/guard_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

// Only the two check boxes emit changed, because they are the only controls Describe reads;
// editing a password or the interval changes no enabling.
TGuardOptionsPage::TGuardOptionsPage(QWidget* parent) : TOptionsPage(Str::PropPage10, parent) {
    setObjectName("GuardPage");
    GroupBox6 = new QGroupBox(this);
    GroupBox6->setObjectName("GroupBox6");
    UseGuardian = new QCheckBox(GroupBox6);
    UseGuardian->setObjectName("UseGuardian");
    Label4 = new QLabel(GroupBox6);
    Label4->setObjectName("Label4");
    PasswordEdit1 = new QLineEdit(GroupBox6);
    PasswordEdit1->setObjectName("PasswordEdit1");
    Label5 = new QLabel(GroupBox6);
    Label5->setObjectName("Label5");
    PasswordEdit2 = new QLineEdit(GroupBox6);
    PasswordEdit2->setObjectName("PasswordEdit2");
    for (QLineEdit* e : {PasswordEdit1, PasswordEdit2}) {
        e->setEchoMode(QLineEdit::Password);
        // Both entries cap input at 32 characters, so a longer paste is cut short and the two
        // entries still compare on the kept part.
        e->setMaxLength(32);
    }
    Label4->setBuddy(PasswordEdit1);
    Label5->setBuddy(PasswordEdit2);
    AutoLockProgramCB = new QCheckBox(GroupBox6);
    AutoLockProgramCB->setObjectName("AutoLockProgramCB");
    LockIntervalLabel = new QLabel(GroupBox6);
    LockIntervalLabel->setObjectName("LockIntervalLabel");
    LockIntervalUpDown = new QSpinBox(GroupBox6);
    LockIntervalUpDown->setObjectName("LockIntervalUpDown");
    // The spin box allows 0 to 120 and shows 1 until Load replaces it.
    LockIntervalUpDown->setRange(0, 120);
    LockIntervalUpDown->setValue(1);
    LockIntervalLabel->setBuddy(LockIntervalUpDown);
    auto* grid = new QGridLayout(GroupBox6);
    grid->addWidget(UseGuardian, 0, 0, 1, 2);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(PasswordEdit1, 1, 1);
    grid->addWidget(Label5, 2, 0);
    grid->addWidget(PasswordEdit2, 2, 1);
    grid->addWidget(AutoLockProgramCB, 3, 0, 1, 2);
    grid->addWidget(LockIntervalLabel, 4, 0);
    grid->addWidget(LockIntervalUpDown, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox6);
    layout->addStretch();
    connect(UseGuardian, &QCheckBox::clicked, this, &TOptionsPage::changed);
    connect(AutoLockProgramCB, &QCheckBox::clicked, this, &TOptionsPage::changed);
}

void TGuardOptionsPage::ApplyLanguage() {
    GroupBox6->setTitle(OptionText(Str::PropGuardGroup));
    UseGuardian->setText(OptionText(Str::PropUseGuardian));
    Label4->setText(OptionText(Str::PropPassword1));
    Label5->setText(OptionText(Str::PropPassword2));
    AutoLockProgramCB->setText(OptionText(Str::PropAutoLock));
    LockIntervalLabel->setText(OptionText(Str::PropLockInterval));
}

// The entries are never filled: a password in force is kept as its hash.
void TGuardOptionsPage::Load(const OptionValues& v) {
    UseGuardian->setChecked(v.guardOn);
    AutoLockProgramCB->setChecked(v.autoLock);
    passwordStored_ = v.passwordStored;
    // The stored time-out is shown divided by 1000 with integer division, so 90500 shows as 90,
    // and Store writes back 90000.
    LockIntervalUpDown->setValue(v.settings.MinimizationLockTimeOut / 1000);
}

void TGuardOptionsPage::Store(OptionValues& v) const {
    v.guardOn = UseGuardian->isChecked();
    v.autoLock = AutoLockProgramCB->isChecked();
    // Only the first entry becomes the new password; the second serves only as Accept's
    // comparison.
    v.newPassword = FromQ(PasswordEdit1->text());
    v.settings.MinimizationLockTimeOut = LockIntervalUpDown->value() * 1000;
}

void TGuardOptionsPage::Describe(OptionsState& state) const {
    state.useGuardian = UseGuardian->isChecked();
    state.autoLock = AutoLockProgramCB->isChecked();
}

void TGuardOptionsPage::Follow(const OptionsState& state) {
    // One ComputeEnables result drives all the controls, so the labels and entries switch together
    // and the spin box follows its label.
    const OptionsEnables e = ComputeEnables(state);
    for (QWidget* w : std::initializer_list<QWidget*>{Label4, PasswordEdit1, Label5, PasswordEdit2})
        w->setEnabled(e.passwordEdits);
    AutoLockProgramCB->setEnabled(e.autoLock);
    LockIntervalLabel->setEnabled(e.lockInterval);
    LockIntervalUpDown->setEnabled(e.lockInterval);
}

// Auto-lock is cleared first when minimising to the tray is off, even if the page is then accepted
// with the guard off.
bool TGuardOptionsPage::Accept(const OptionsState& state) {
    // Locking at minimising needs minimising to the tray.
    if (!state.visual[kVoMinimizeToTray]) AutoLockProgramCB->setChecked(false);
    // With the guard off, any typed password and the auto-lock choice are dropped and the page
    // always accepts.
    if (!UseGuardian->isChecked()) {
        PasswordEdit1->clear();
        PasswordEdit2->clear();
        AutoLockProgramCB->setChecked(false);
        return true;
    }
    const PasswordVerdict verdict =
        CheckNewPassword(true, passwordStored_, FromQ(PasswordEdit1->text()), FromQ(PasswordEdit2->text()));
    // Only Differ and Empty are refused; any other verdict accepts. For example, two different
    // entries give Differ, and the page reports the mismatch.
    if (verdict != PasswordVerdict::Differ && verdict != PasswordVerdict::Empty) return true;
    // The page is brought forward before the entries are cleared and focused, so the error shows
    // over the fields it refers to.
    emit bringToFront();
    PasswordEdit1->clear();
    PasswordEdit2->clear();
    PasswordEdit1->setFocus();
    ShowError(this, LoadStr(verdict == PasswordVerdict::Differ ? Str::PropPasswordsDiffer : Str::PropPasswordsEmpty));
    return false;
}

}  // namespace kv
