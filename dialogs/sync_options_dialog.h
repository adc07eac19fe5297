#pragma once
// The window shown after a backup file was read and before anything
// changes: the file's facts, and either the warning that a restore replaces
// everything or the synchronisation rules per record kind.
#include <cstdint>

#include "exchange/restore_sync.h"
#include "ui/zt_form.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace kv {

class TOptionsList;

class TSyncOptionsDialog : public TZTDialog {
    Q_OBJECT
public:
    explicit TSyncOptionsDialog(QWidget* parent = nullptr);
    void ApplyLanguage() override;

    // Fills the facts of the file and shows the part of the mode, the form
    // shortened by the part it hides.
    void SetMode(TImportObject& loaded, TSyncMode mode);
    // The chosen item (0..3) of section 0 contacts, 1 memos, 2 tasks.
    std::uint8_t Rule(int section) const;
    bool Confirm() const;

    QGroupBox* GroupBox1;
    QLabel* Label2;
    QLabel* CreationDateLabel;
    QLabel* Label3;
    QLabel* ProgramVersionLabel;
    QLabel* Label5;
    QLabel* RecCountLabel;
    QLabel* WarningPanel;
    QWidget* RulesPanel;
    QLabel* SyncRulesLabel;
    QFrame* RulesTreeBGPanel;
    TOptionsList* RulesList;
    QWidget* BottomPanel;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    // The confirm section only while some kind may update; OK unless every
    // kind is ignored.
    void RulesChanged();
    TSyncMode mode_ = kSyncModeRestore;
};

// Shows the window modally; true on OK, with the rules in synchronise mode.
bool ExecuteSyncOptionsDialog(QWidget* owner, TImportObject& loaded, TSyncMode mode,
                              std::uint8_t& contactRule, bool& confirm, std::uint8_t& taskRule,
                              std::uint8_t& memoRule);

// The options window for RestoreFromTransportableFile and
// SynchronizeWithTransportableFile.
class TSyncOptionsWindow : public ISyncOptions {
public:
    explicit TSyncOptionsWindow(QWidget* owner) : owner_(owner) {}
    bool Execute(TImportObject& loaded, TSyncMode mode, TSyncChoice& choice) override;

private:
    QWidget* owner_;
};

// The per-record comparison window: not designed yet, so it is made and
// freed without being shown.
class TManCompareDialog : public TZTDialog {
    Q_OBJECT
public:
    explicit TManCompareDialog(QWidget* parent = nullptr);
    void ApplyLanguage() override;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

// Answers "update this and every further record" (3).
int ExecuteManCompareDialog(QWidget* owner);
// The confirmation step of a synchronisation run from a window.
TSyncConfirmStep ManCompareStep(QWidget* owner);

}  // namespace kv
