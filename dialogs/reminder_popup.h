#pragma once
// The reminder pop-up: a small window on top of everything, of its own (it
// shows while the main window is hidden), with the text of a due message
// task.  Tasks falling due while it shows wait in its queue and follow one
// after the other in the same window.
//
// It takes the keyboard once, when it first shows, and then only if the
// user is not in another of the program's windows: its countdown and the
// reminders queued behind the one on screen leave the keyboard where it is.
// While it has the keyboard, the main window's command keys still act: the
// window's commands are the pop-up's too, except for the keys its own
// controls use.
//
// The pop-up keeps record keys, not tasks: what it needs of a task it asks
// the host for when it needs it, so a task deleted while waiting is passed
// over.  Its requests to the main window are signals, sent from inside its
// own handlers: whoever connects them queues them, never runs them inside
// the call.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <string>

#include "core/datetime.h"
#include "core/reminder_queue.h"
#include "ui/zt_form.h"

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTextBrowser;
class QTimer;

namespace kv {

class TReminderRecord;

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
    virtual void StopSound() = 0;
    virtual void DefaultBeep() = 0;
};

class TDisplayRemindDialog : public TZTForm {
    Q_OBJECT
public:
    explicit TDisplayRemindDialog(IReminderPopupHost& host);
    void ApplyLanguage() override;

    // The window whose `commands` keep their keys while the pop-up has the
    // keyboard.  They act only while that window is on screen and no modal
    // window stands in front of it.
    void CarryCommandKeys(QWidget* window, const QList<QAction*>& commands);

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

signals:
    // OK on a task with an association (the record's key), unless something
    // is being added from the tray.
    void goToAssociation(const QString& key);
    // The last reminder was closed: the window may go.
    void lastClosed();
    // After every close: the task list and the tray's state follow.
    void refreshTasks();
    void stateChanged();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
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
    void KeepInFront();
    // Whether the window just shown may take the keyboard now.
    bool MayTakeKeyboard() const;
    // Whether a key the pop-up does not use may act as a command now.
    bool CommandWindowTakesKeys() const;

    IReminderPopupHost& host_;
    ReminderQueue queue_;
    int shakeStep_ = 0;
    // Where the window was put: the shake moves around it, never from a
    // position read back while the window manager may still be placing it.
    QPoint home_;
    QPointer<QWidget> commandWindow_;
};

// The one pop-up of a main window: made for the first reminder and freed,
// from the event loop, after the last one closed.  Its signals are the
// window's; they outlive each pop-up window.
class ReminderPopup : public QObject {
    Q_OBJECT
public:
    explicit ReminderPopup(IReminderPopupHost& host, QObject* parent = nullptr);
    ~ReminderPopup() override;
    ReminderPopup(const ReminderPopup&) = delete;
    ReminderPopup& operator=(const ReminderPopup&) = delete;

    // Queues the task's reminder, creating and showing the window first
    // when there is none.  `timeout_minutes` is "ReminderTimeout" (0: never
    // closes by itself).
    void Show(const std::string& text, int timeout_minutes, const TReminderRecord& task, bool by_timer,
              TDateTime when);
    // The main window and its commands, for every pop-up window made from
    // now on (see TDisplayRemindDialog::CarryCommandKeys).
    void CarryCommandKeys(QWidget* window, QList<QAction*> commands);
    // Hides and deletes the window.
    void Free();
    bool Showing() const;
    // The window now, nullptr when none exists.
    TDisplayRemindDialog* Window() const { return window_; }

signals:
    void goToAssociation(const QString& key);
    void refreshTasks();
    void stateChanged();

private:
    IReminderPopupHost& host_;
    QPointer<TDisplayRemindDialog> window_;
    QPointer<QWidget> commandWindow_;
    QList<QPointer<QAction>> commands_;
};

}  // namespace kv
