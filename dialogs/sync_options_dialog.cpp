/*
 * Builds the modal window shown before a backup file is applied. It shows the file's creation
 * time, program and record counts, then either a restore warning or a rule list per record kind.
 * The rule list holds three radio sections (contacts, memos, tasks) followed by one check section
 * for confirmation. RulesChanged keeps the confirm section and the OK button consistent with the
 * chosen rules. SetMode must run before exec: it fills the facts, picks which panel shows and
 * resizes the window. ExecuteSyncOptionsDialog and TSyncOptionsWindow read the chosen rules back
 * out. TManCompareDialog and ManCompareStep supply the per-record confirmation step.
 */
#include "dialogs/sync_options_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/format.h"
#include "dialogs/options_list.h"
#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

namespace {

QString S(Str id) { return ToQ(LoadStr(id)); }

// The radio sections come first, at indices 0..2.
constexpr int kRuleSections = 3;
// The check section is added fourth, after the three radio sections, so it sits at index 3.
constexpr int kConfirmSection = 3;

}  // namespace

TSyncOptionsDialog::TSyncOptionsDialog(QWidget* parent) : TZTDialog(parent) {
    setObjectName("TSyncOptionsDialog");
    GroupBox1 = new QGroupBox(this);
    Label2 = new QLabel(GroupBox1);
    CreationDateLabel = new QLabel(GroupBox1);
    Label3 = new QLabel(GroupBox1);
    ProgramVersionLabel = new QLabel(GroupBox1);
    Label5 = new QLabel(GroupBox1);
    RecCountLabel = new QLabel(GroupBox1);
    auto* facts = new QGridLayout(GroupBox1);
    facts->addWidget(Label2, 0, 0);
    facts->addWidget(CreationDateLabel, 0, 1);
    facts->addWidget(Label3, 1, 0);
    facts->addWidget(ProgramVersionLabel, 1, 1);
    facts->addWidget(Label5, 2, 0);
    facts->addWidget(RecCountLabel, 2, 1);
    facts->setColumnStretch(1, 1);

    WarningPanel = new QLabel(this);
    WarningPanel->setObjectName("WarningPanel");
    QFont bold = WarningPanel->font();
    bold.setBold(true);
    WarningPanel->setFont(bold);
    QPalette warning = WarningPanel->palette();
    warning.setColor(QPalette::WindowText, QColor(128, 0, 0));
    WarningPanel->setPalette(warning);
    WarningPanel->setWordWrap(true);

    RulesPanel = new QWidget(this);
    SyncRulesLabel = new QLabel(RulesPanel);
    RulesTreeBGPanel = new QFrame(RulesPanel);
    RulesTreeBGPanel->setFrameShape(QFrame::NoFrame);
    RulesList = CreateOptionsList(RulesTreeBGPanel);
    RulesList->setMinimumHeight(220);
    auto* rules = new QVBoxLayout(RulesPanel);
    rules->setContentsMargins(0, 0, 0, 0);
    rules->addWidget(SyncRulesLabel);
    rules->addWidget(RulesTreeBGPanel, 1);

    BottomPanel = new QWidget(this);
    OKBtn = new QPushButton(BottomPanel);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(BottomPanel);
    CancelBtn->setObjectName("CancelBtn");
    auto* bottom = new QHBoxLayout(BottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(WarningPanel);
    layout->addWidget(RulesPanel, 1);
    layout->addWidget(BottomPanel);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(RulesList, &TOptionsList::OnChange, this, &TSyncOptionsDialog::RulesChanged);
    Loaded();
}

void TSyncOptionsDialog::ApplyLanguage() {
    setWindowTitle(S(Str::SyncDlgCaption));
    GroupBox1->setTitle(S(Str::SyncDlgInfoGroup));
    Label2->setText(S(Str::SyncDlgCreated));
    Label3->setText(S(Str::SyncDlgProgram));
    Label5->setText(S(Str::SyncDlgCounts));
    WarningPanel->setText(S(Str::SyncDlgWarning));
    SyncRulesLabel->setText(S(Str::SyncDlgRules));
    CancelBtn->setText(S(Str::SyncDlgCancel));
    // Also set in SetMode, because mode_ can change after this runs.
    OKBtn->setText(S(mode_ == kSyncModeRestore ? Str::SyncDlgRestoreBtn : Str::SyncDlgSyncBtn));
    // The sections are built only on the first call. Later calls keep the user's choices instead
    // of adding a second set.
    if (RulesList->Model().SectionCount() == 0) {
        const StringList rules{LoadStr(Str::SyncRuleAddNew), LoadStr(Str::SyncRuleUpdate),
                               LoadStr(Str::SyncRuleAddUpdate), LoadStr(Str::SyncRuleIgnore)};
        for (Str section : {Str::SyncDlgContacts, Str::SyncDlgMemos, Str::SyncDlgTasks})
            RulesList->AddRadioSection(LoadStr(section), rules, "1");
        RulesList->AddCheckSection(LoadStr(Str::SyncDlgExtra), {LoadStr(Str::SyncDlgConfirm)}, "0");
        // Starts disabled, then RulesChanged enables it according to the default rules.
        RulesList->SetSectionEnabled(kConfirmSection, false);
        RulesChanged();
    }
}

void TSyncOptionsDialog::RulesChanged() {
    bool mayUpdate = false, allIgnored = true;
    for (int s = 0; s < kRuleSections; ++s) {
        const std::uint8_t rule = Rule(s);
        // Any section whose rule can update existing records makes the confirm option meaningful.
        mayUpdate = mayUpdate || rule == kSyncUpdateExisting || rule == kSyncAddAndUpdate;
        // OK stays enabled as long as at least one section does something other than ignore.
        allIgnored = allIgnored && rule == kSyncIgnore;
    }
    RulesList->SetSectionEnabled(kConfirmSection, mayUpdate);
    OKBtn->setEnabled(!allIgnored);
}

void TSyncOptionsDialog::SetMode(TImportObject& loaded, TSyncMode mode) {
    mode_ = mode;
    CreationDateLabel->setText(ToQ(loaded.Timestamp()));
    ProgramVersionLabel->setText(ToQ(loaded.Program()));
    // Passes the three counts in the order contacts, memos, tasks to the format string.
    RecCountLabel->setText(ToQ(Format(LoadStr(Str::SyncDlgCountsValue),
                                      {static_cast<int>(loaded.Contacts().Count()),
                                       static_cast<int>(loaded.Memos().Count()),
                                       static_cast<int>(loaded.Tasks().Count())})));
    // The form keeps the height of what it shows: the hidden part's room goes.
    RulesPanel->setVisible(mode == kSyncModeSynchronize);
    WarningPanel->setVisible(mode == kSyncModeRestore);
    OKBtn->setText(S(mode == kSyncModeRestore ? Str::SyncDlgRestoreBtn : Str::SyncDlgSyncBtn));
    RulesChanged();
    // adjustSize shrinks the window to what is visible. The width then never drops below 420, and
    // the height is the size hint.
    adjustSize();
    resize(std::max(width(), 420), sizeHint().height());
}

std::uint8_t TSyncOptionsDialog::Rule(int section) const {
    // Returns the index of the first checked item. RulesChanged and callers compare that index
    // against the kSync rule constants, so the item order in ApplyLanguage must follow those
    // constants' values.
    for (int i = 0; i < RulesList->Model().ItemCount(section); ++i)
        if (RulesList->IsItemChecked(section, i)) return static_cast<std::uint8_t>(i);
    // A section with nothing checked counts as "add new".
    return kSyncAddNew;
}

bool TSyncOptionsDialog::Confirm() const { return RulesList->IsItemChecked(kConfirmSection, 0); }

bool ExecuteSyncOptionsDialog(QWidget* owner, TImportObject& loaded, TSyncMode mode,
                              std::uint8_t& contactRule, bool& confirm, std::uint8_t& taskRule,
                              std::uint8_t& memoRule) {
    TSyncOptionsDialog dialog(owner);
    dialog.SetMode(loaded, mode);
    if (dialog.exec() != QDialog::Accepted) return false;
    // In restore mode the four outputs are left untouched, even on OK.
    if (mode == kSyncModeSynchronize) {
        // Section 0 is contacts, 1 memos and 2 tasks. The parameter list orders them differently,
        // so they are assigned by name here.
        contactRule = dialog.Rule(0);
        memoRule = dialog.Rule(1);
        taskRule = dialog.Rule(2);
        confirm = dialog.Confirm();
    }
    return true;
}

bool TSyncOptionsWindow::Execute(TImportObject& loaded, TSyncMode mode, TSyncChoice& choice) {
    // Forwards the fields of choice one by one, in the parameter order of
    // ExecuteSyncOptionsDialog.
    return ExecuteSyncOptionsDialog(owner_, loaded, mode, choice.contactRule, choice.confirm, choice.taskRule,
                                    choice.memoRule);
}

TManCompareDialog::TManCompareDialog(QWidget* parent) : TZTDialog(parent) {
    setObjectName("TManCompareDialog");
    OKBtn = new QPushButton(this);
    CancelBtn = new QPushButton(this);
    auto* layout = new QHBoxLayout(this);
    layout->addStretch();
    layout->addWidget(OKBtn);
    layout->addWidget(CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    Loaded();
}

void TManCompareDialog::ApplyLanguage() {
    setWindowTitle(S(Str::SyncCompareCaption));
    OKBtn->setText(S(Str::OptTreeOK));
    CancelBtn->setText(S(Str::SyncDlgCancel));
}

int ExecuteManCompareDialog(QWidget* owner) {
    // The dialog is constructed and destroyed without exec, so the answer is always
    // kSyncUpdateAll.
    TManCompareDialog dialog(owner);
    return kSyncUpdateAll;
}

TSyncConfirmStep ManCompareStep(QWidget* owner) {
    // Both records are ignored. Each call asks ExecuteManCompareDialog with the captured owner,
    // which must outlive the step.
    return [owner](const TAbstractRecord&, const TAbstractRecord&) { return ExecuteManCompareDialog(owner); };
}

}  // namespace kv
