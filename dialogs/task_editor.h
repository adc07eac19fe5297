#pragma once
// The task editor: one task's schedule (kind, time, date or day set), its
// action (a reminder text or a program), sound, auto-deletion, group and
// associated contact or memo.  The window edits a TaskDraft; the caller
// loads a task with ReminderToDialog and, when exec() returns Accepted,
// stores it back with DialogToReminder.
#include <QColor>
#include <QIcon>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/reminder.h"
#include "core/task_draft.h"
#include "ui/zt_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kv {

class DateField;
class ISoundPlayer;
class IShellOpen;
class TAddEditRemindDialog;

// Shows the associated record (the main window's read-only viewer).
using TaskBrowseCallback = std::function<void(TAddEditRemindDialog& editor, const TAbstractRecord& record)>;

class TAddEditRemindDialog : public TZTDialog {
    Q_OBJECT
public:
    // The default time is five minutes after `now`.  The run-now button
    // starts the task's program through `desktop`.
    explicit TAddEditRemindDialog(IShellOpen& desktop, QWidget* parent = nullptr, TDateTime now = Now());
    ~TAddEditRemindDialog() override;
    void ApplyLanguage() override;

    // The caller's part: the task groups, with `current` selected (the first
    // when it is not among them).
    void FillGroups(const std::vector<std::string>& paths, const std::string& current);
    void SetKind(int kind);
    // The sound-file history offered in the sound combo, and the same list
    // after OK put the chosen file first; the caller keeps it.
    void SetSoundHistory(const std::vector<std::string>& items);
    std::vector<std::string> SoundHistory() const;
    // Background of the editable fields (the task list's colour).
    void SetFieldColour(const QColor& colour) { fieldColour_ = colour; }
    // The picture of an associated record on the browse button.
    std::function<QIcon(const TAbstractRecord&)> recordIcon;
    // The alert for a corrected time or a refused key.
    std::function<void()> beep;
    // How the associated record is shown (ReminderToDialog sets it too).
    void SetBrowseCallback(TaskBrowseCallback browse) { browse_ = std::move(browse); }
    // Replaces the preview's own player (tests).
    void SetPreviewPlayer(std::unique_ptr<ISoundPlayer> player);

    // The controls as a draft (the time read from its text; the date
    // kNoDate while its text is no date).
    TaskDraft Draft() const;
    void LoadDraft(const TaskDraft& draft);
    bool IsViewOnly() const { return viewOnly_; }
    const TAbstractRecord* AssociatedRecord() const { return associated_; }

    QComboBox* GroupComboBox;
    QComboBox* WeeklyCombo;
    QLineEdit* TimeMaskEdit;
    QWidget* TimeUpDown;
    QToolButton* TimeUpBtn;
    QToolButton* TimeDownBtn;
    QStackedWidget* OptionsNotebook;
    DateField* DateTimePicker1;  // the date of a one-time task
    QPushButton* WDayList;
    QPushButton* MDayList;
    QPushButton* YDayListBtn;
    QComboBox* ActionTypeCombo;
    QStackedWidget* ActionTypeNotebook;
    QLabel* MessageLabel;
    QPlainTextEdit* MessageEdit;
    QLineEdit* AssotiationEdit;
    QToolButton* BrowseAssotiationSpeedButton;
    QLabel* ExeNameLabel;
    QLineEdit* ExeNameEdit;
    QToolButton* SelectExeName;
    QToolButton* ExecSpeedButton;
    QCheckBox* SoundCheck;
    QComboBox* WavNameEdit;
    QToolButton* SelectWaveName;
    QToolButton* PlaySoundSpeedButton;
    QCheckBox* AutoDeleteReminderCheckBox;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    // Handlers, public so the window's behaviour can be driven directly.
    void NormaliseTime();
    void StepTime(int delta);
    void RunNow();
    void PlayPreview();
    void OkBtnClick();
    void DayButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    friend void ReminderToDialog(TAddEditRemindDialog&, const TReminderRecord&, const TAddressList&,
                                 TaskBrowseCallback, const TMemosList&);
    friend void SetTaskAssociation(TAddEditRemindDialog&, const std::string&, const TAddressList&,
                                   const TMemosList&);
    friend void SetTaskViewOnly(TAddEditRemindDialog&);

    void BuildControls();
    void KindChanged();
    void ActionChanged();
    void SoundChanged();
    void UpdateDayCaptions();
    void UpdateOkEnabled();
    void ChooseProgram();
    void ChooseSound();
    void Browse();
    void Beep();
    bool TimeKey(QKeyEvent* key);
    bool ConfirmKey(QObject* watched, QEvent* event);

    IShellOpen& desktop_;
    bool viewOnly_ = false;
    QColor fieldColour_;
    TaskDraft draft_;  // day sets, date and association between the controls
    const TAbstractRecord* associated_ = nullptr;
    TaskBrowseCallback browse_;
    std::unique_ptr<ISoundPlayer> preview_;
};

// The task into the editor: action and its text, association, time, sound,
// kind with its date or day set, auto-delete; a task's own group is the only
// one offered.
void ReminderToDialog(TAddEditRemindDialog& editor, const TReminderRecord& task, const TAddressList& contacts,
                      TaskBrowseCallback browse, const TMemosList& memos);
// The editor into the task (see DraftToReminder).
void DialogToReminder(TAddEditRemindDialog& editor, TReminderRecord& task);
// Associates the contact or memo with this key (contacts looked up first);
// an unknown or empty key hides the association field.
void SetTaskAssociation(TAddEditRemindDialog& editor, const std::string& association_key,
                        const TAddressList& contacts, const TMemosList& memos);
// Before showing: everything read-only, "Закрыть" instead of OK and Cancel.
void SetTaskViewOnly(TAddEditRemindDialog& editor);

}  // namespace kv
