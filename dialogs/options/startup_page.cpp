/*
 * The startup page. A radio group picks the folder opened at start (FolderOpt). A check list holds
 * five startup flags and a sixth row for checking updates, which is kept unchecked and disabled.
 * An edit with a browse button holds the folder for automatic backups. Describe reports all six
 * rows, and Follow uses ComputeEnables on the whole state to enable rows 2 and 3 and the backup
 * folder controls.
 */
#include "dialogs/options/startup_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/options/option_controls.h"
#include "ui/image_strips.h"
#include "ui/qstr.h"

namespace kv {

namespace {
// Items of the check list, in list order.
bool MainSettings::*const kStartupOption[] = {&MainSettings::LostReminderTasksNotify, &MainSettings::CheckDatesOnStart,
                                             &MainSettings::CheckDatesOncePerDay, &MainSettings::RestoreOnRemindStartup,
                                             &MainSettings::AutoBkp};
// No updater here: the item stays off and cannot be set.
constexpr int kCheckUpdates = 5;
}  // namespace

// Only the user's clicks in the list send changed, because Toggled does not follow SetChecked. The
// browse button starts the folder choice from the edit's text and writes it back only when
// chooseFolder returns true.
TStartupOptionsPage::TStartupOptionsPage(const TOptionsAsk& ask, QWidget* parent)
    : TOptionsPage(Str::PropPage12, parent), ask_(ask) {
    setObjectName("StartupPage");
    StartUpFolderAction = new TRadioGroup(this);
    StartUpFolderAction->setObjectName("StartUpFolderAction");
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    StartupOptionsCLB = new TCheckListBox(GroupBox1);
    StartupOptionsCLB->setObjectName("StartupOptionsCLB");
    BackupFolderLabel = new QLabel(GroupBox1);
    BackupFolderLabel->setObjectName("BackupFolderLabel");
    SelectBkpfolderEdit = new QLineEdit(GroupBox1);
    SelectBkpfolderEdit->setObjectName("SelectBkpfolderEdit");
    KeepOneLine(SelectBkpfolderEdit);
    BackupFolderLabel->setBuddy(SelectBkpfolderEdit);
    SelectBkpfolderSpeedButton = new QToolButton(GroupBox1);
    SelectBkpfolderSpeedButton->setObjectName("SelectBkpfolderSpeedButton");
    LoadGlyphFromResource(SelectBkpfolderSpeedButton, "BUTTON_OPEN_GLYPH");
    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(StartupOptionsCLB, 0, 0, 1, 2);
    grid->addWidget(BackupFolderLabel, 1, 0, 1, 2);
    grid->addWidget(SelectBkpfolderEdit, 2, 0);
    grid->addWidget(SelectBkpfolderSpeedButton, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StartUpFolderAction);
    layout->addWidget(GroupBox1, 1);
    connect(StartupOptionsCLB, &TCheckListBox::Toggled, this, &TOptionsPage::changed);
    connect(SelectBkpfolderSpeedButton, &QToolButton::clicked, this, [this] {
        std::string folder = FromQ(SelectBkpfolderEdit->text());
        if (ask_.chooseFolder(this, OptionText(Str::PropBackupFolderTitle), folder))
            SelectBkpfolderEdit->setText(ToQ(folder));
    });
}

void TStartupOptionsPage::ApplyLanguage() {
    StartUpFolderAction->setTitle(OptionText(Str::PropStartFolder));
    GroupBox1->setTitle(OptionText(Str::PropStartupGroup));
    BackupFolderLabel->setText(OptionText(Str::PropBackupFolderLabel));
    // The chosen folder option is kept while the buttons are rebuilt with new texts. On the first
    // call there is no choice yet, so -1 becomes 0.
    const int folder = std::max(0, StartUpFolderAction->ItemIndex());
    StartUpFolderAction->SetItems(OptionTexts(
        {Str::PropStartFolder0, Str::PropStartFolder1, Str::PropStartFolder2, Str::PropStartFolder3}));
    StartUpFolderAction->SetItemIndex(folder);
    StartupOptionsCLB->SetItems(OptionTexts({Str::PropStartupOpt0, Str::PropStartupOpt1, Str::PropStartupOpt2,
                                             Str::PropStartupOpt3, Str::PropStartupOpt4, Str::PropStartupOpt5}));
    // SetItems rebuilds every row, so the updates row is disabled again after each change of
    // language.
    StartupOptionsCLB->SetItemEnabled(kCheckUpdates, false);
}

void TStartupOptionsPage::Load(const OptionValues& v) {
    // FolderOpt is used directly as the button index. Its range is not checked here.
    StartUpFolderAction->SetItemIndex(v.settings.FolderOpt);
    for (size_t i = 0; i < std::size(kStartupOption); ++i)
        StartupOptionsCLB->SetChecked(static_cast<int>(i), v.settings.*kStartupOption[i]);
    // The updates row is unchecked no matter what the settings hold. It has no entry in
    // kStartupOption.
    StartupOptionsCLB->SetChecked(kCheckUpdates, false);
    SelectBkpfolderEdit->setText(ToQ(v.settings.AutoBkpFolder));

}

void TStartupOptionsPage::Store(OptionValues& v) const {
    // ItemIndex() is stored as it is, including a -1 when no button is chosen.
    v.settings.FolderOpt = StartUpFolderAction->ItemIndex();
    for (size_t i = 0; i < std::size(kStartupOption); ++i)
        v.settings.*kStartupOption[i] = StartupOptionsCLB->Checked(static_cast<int>(i));
    v.settings.AutoBkpFolder = FromQ(SelectBkpfolderEdit->text());
}

void TStartupOptionsPage::Describe(OptionsState& state) const {
    // All six rows go into state.startup, including the updates row, so indexes 0 to 5 match the
    // list rows.
    for (int i = 0; i < 6; ++i) state.startup[static_cast<size_t>(i)] = StartupOptionsCLB->Checked(i);
}

void TStartupOptionsPage::Follow(const OptionsState& state) {
    const OptionsEnables e = ComputeEnables(state);
    // Rows 2 and 3 are CheckDatesOncePerDay and RestoreOnRemindStartup in kStartupOption.
    StartupOptionsCLB->SetItemEnabled(2, e.datesOncePerDay);
    StartupOptionsCLB->SetItemEnabled(3, e.restoreOnRemind);
    BackupFolderLabel->setEnabled(e.backupFolder);
    SelectBkpfolderEdit->setEnabled(e.backupFolder);
    SelectBkpfolderSpeedButton->setEnabled(e.backupFolder);
}

void TStartupOptionsPage::ApplyLook(const OptionsLook& look) {
    StartupOptionsCLB->TakeLook(look.color);
    // The backup folder edit takes the sample's colour as well as the list.
    PaintWithLook(SelectBkpfolderEdit, look.color);
}

void TStartupOptionsPage::Showing() {
    // The updates row is set unchecked and disabled again each time the window is shown, and the
    // browse button is given the edit's height.
    StartupOptionsCLB->SetChecked(kCheckUpdates, false);
    StartupOptionsCLB->SetItemEnabled(kCheckUpdates, false);
    SelectBkpfolderSpeedButton->setFixedHeight(SelectBkpfolderEdit->sizeHint().height());
}

}  // namespace kv
