#pragma once
// The reminder pop-up: a small window on top of everything, of its own (it
// shows while the main window is hidden), with the text of a due message
// task.  Tasks falling due while it shows wait in its queue and follow one
// after the other in the same window.
//
// The pop-up keeps record keys, not tasks: what it needs of a task it asks
// the host for when it needs it, so a task deleted while waiting is passed
// over.  Its requests to the main window go through the host as messages
// that the host must queue, never run inside the call.
#include <QString>
#include <string>

#include "core/datetime.h"
#include "core/reminder_queue.h"
#include "ui/zt_form.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTextBrowser;
class QTimer;

namespace kv {

class TReminderRecord;

// The main window's private messages the pop-up sends (same numbers).
enum class PopupMsg : int {
    RefreshTasks = 0x906,      // after every close
    FreePopup = 0x908,         // the last reminder was closed: FreeReminderPopup()
    SyncTrayState = 0x909,     // after every close
    GotoAssociation = 0x90D,   // key: the record to show
};

class IReminderPopupHost {
public:
    virtual ~IReminderPopupHost() = default;
    // The task with this record key, nullptr when it no longer exists.
    virtual TReminderRecord* FindTask(const std::string& task_key) = 0;
    // Display name of the associated contact or memo ("(неизвестно)" when
    // it no longer exists).
    virtual std::string AssociationName(const std::string& association_key) = 0;
    // The option "RemindLaterFlag".
    virtual bool RemindLaterOption() = 0;
    // A contact, memo or task is being added from the tray menu now: going
    // to an association would pull the window from under it.
    virtual bool AddingFromTray() = 0;
    // Queued delivery to the main window.
    virtual void Post(PopupMsg message, const std::string& key = {}) = 0;
    virtual void StopSound() = 0;
    virtual void DefaultBeep() = 0;
};

// The host for pop-ups created from now on (not owned; the main window).
void SetReminderPopupHost(IReminderPopupHost* host);

class TDisplayRemindDialog : public TZTForm {
    Q_OBJECT
public:
    explicit TDisplayRemindDialog(IReminderPopupHost& host);
    void ApplyLanguage() override;

    // Queues one reminder and shows the head.
    void Enqueue(const std::string& text, int timeout_minutes, const TReminderRecord& task, bool by_timer,
                 TDateTime when);
    const ReminderQueue& Queue() const { return queue_; }

    QLabel* RemindLogoImage;
    QTextBrowser* RemindLabel;
    QLabel* AssotiatedLabel;
    QWidget* RemindLaterPanel;
    QCheckBox* RemindLaterCB;
    QSpinBox* RemindValueUpDown;
    QPushButton* OKBtn;
    QTimer* AutoCloseTimer;
    QTimer* ShakeTimer;

    // One second of the countdown (the timer's slot).
    void AutoCloseTimerTick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowHead();
    void LayOut(bool remind_later);
    void RemindLaterClick();
    void UpdateLaterCaption();
    void CloseHead();
    void StartShake();
    void ShakeStep();

    IReminderPopupHost& host_;
    ReminderQueue queue_;
    int shakeStep_ = 0;
    int shakeX_ = 0;
};

// Queues the task's reminder in the pop-up, creating and showing it first
// when there is none.  `timeout_minutes` is "ReminderTimeout" (0: never
// closes by itself).  Without a host installed nothing is shown.
void ShowReminderPopup(const std::string& text, int timeout_minutes, const TReminderRecord& task, bool by_timer,
                       TDateTime when);
// Hides and deletes the pop-up (the host's answer to PopupMsg::FreePopup).
void FreeReminderPopup();
bool IsReminderPopupShowing();
// The pop-up now, nullptr when none exists.
TDisplayRemindDialog* ReminderPopup();

}  // namespace kv
