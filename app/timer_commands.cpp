// The task timer and what hangs on it: due tasks fired every ten seconds,
// the automatic save, the change of the date, the reminder pop-up's requests
// to the window, and the checks of the start (missed tasks, event dates, how
// the window first shows itself).
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <memory>

#include "app/command_line.h"
#include "app/record_lists.h"
#include "app/settings_io.h"
#include "app/start_up.h"
#include "app/window_feature.h"
#include "core/data_session.h"
#include "core/datafile.h"
#include "core/debug_log.h"
#include "core/event_date.h"
#include "core/format.h"
#include "core/reminder.h"
#include "dialogs/lost_tasks.h"
#include "dialogs/nearest_dates.h"
#include "dialogs/reminder_popup.h"
#include "kv_strings.h"
#include "platform/sound_player.h"
#include "platform/task_sounds.h"
#include "ui/qstr.h"

namespace kv {

namespace {

constexpr int kTaskTimerMs = 10000;

// The dates and missed-tasks windows reach the main window through this.
class ListWindowHost : public IListWindowHost {
public:
    ListWindowHost(FeatureContext& context, NavigationActions& navigation, TimerActions& timers)
        : w_(context), navigation_(navigation), timers_(timers) {}
    void Post(ListWindowMsg message) override { w_.PostMessage(static_cast<MainMsg>(static_cast<int>(message))); }
    void GoToContact(const std::string& key) override {
        DataFileContents* contents = w_.Contents();
        if (TAddressRecord* c = contents ? FindRecordById(key, contents->contacts) : nullptr) navigation_.GoToRecord(*c);
    }
    TReminderRecord* FindTask(const std::string& key) override {
        DataFileContents* contents = w_.Contents();
        return contents ? FindRecordById(key, contents->tasks) : nullptr;
    }
    void DefaultBeep() override { QApplication::beep(); }
    ITaskEffects& TaskEffects() override { return timers_.TaskEffects(); }
    IShellOpen& Desktop() override { return w_.Desktop(); }

    // The secondary lists look like the contact list.
    ListLook Look() const {
        const RecordListView* contacts = w_.Lists().ContactsView();
        return {contacts->font(), contacts->palette().color(QPalette::Base), w_.Lists().GridLines()};
    }

private:
    FeatureContext& w_;
    NavigationActions& navigation_;
    TimerActions& timers_;
};

class TimerCommands : public QObject, public FeatureWith<TimerActions, StartSteps>, private IReminderPopupHost {
public:
    TimerCommands(FeatureContext& context, NavigationActions& navigation, const TrayAdditions& trayAdditions)
        : FeatureWith(context),
          trayAdditions_(trayAdditions),
          listHost_(context, navigation, *this),
          effects_(context.Desktop()),
          startTime_(Now()),
          lastDatesCheckDate_(Date()),
          refreshTime_(Now()) {
        // The window's child, under the name its form has always given it.
        timer_ = new QTimer(w_.Window());
        timer_->setObjectName("timerCheckReminderRecord");
        timer_->setInterval(kTaskTimerMs);
        QObject::connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
        // The pop-up asks from inside its own handlers: the window acts on it
        // from the event loop, in the order asked.
        QObject::connect(
            &popup_, &ReminderPopup::goToAssociation, this,
            [this](const QString& key) { w_.SendMessage(MainMsg::GotoAssociation, 0, key); }, Qt::QueuedConnection);
        QObject::connect(
            &popup_, &ReminderPopup::refreshTasks, this, [this] { w_.SendMessage(MainMsg::RefreshTasks); },
            Qt::QueuedConnection);
        QObject::connect(
            &popup_, &ReminderPopup::stateChanged, this, [this] { w_.SendMessage(MainMsg::SyncTrayState); },
            Qt::QueuedConnection);
        // While the pop-up has the keyboard the window's command keys act as
        // they do in the window.
        QList<QAction*> commands;
        for (const CommandDef& def : AllCommands()) commands.append((*this)[def.id]);
        popup_.CarryCommandKeys(w_.Window(), commands);
        w_.Hooks().checkDates = [this](bool manual) {
            DataFileContents* contents = w_.Contents();
            if (!contents) return true;
            return ShowNearestDates(w_.Window(), listHost_, contents->contacts, manual, listHost_.Look(),
                                    &w_.ContactImages());
        };
        w_.Hooks().showLostTasks = [this](const std::vector<TReminderRecord*>& tasks) {
            ShowLostTasks(listHost_, listHost_.Look(), tasks, w_.RecordImages(lpTasks));
        };
    }

    ~TimerCommands() override {
        timer_->stop();
        popup_.Free();
        w_.Hooks().checkDates = nullptr;
        w_.Hooks().showLostTasks = nullptr;
    }

    bool Handle(MainMsg msg, int, const QString&) override {
        switch (msg) {
        case MainMsg::StartupChecks: StartupChecks(); return true;
        case MainMsg::DayChanged:
            if (!w_.Terminating()) CheckDates(false);
            return true;
        case MainMsg::RefreshTasks: RefreshTaskList(); return true;
        case MainMsg::FreeReminderPopup: popup_.Free(); return true;
        default: return false;
        }
    }

    // ------------------------------------------------------------ TimerActions

    void AutoSave() override {
        if (!started_) return;
        QLabel& panel = w_.StatusHintPanel();
        const QString done = ToQ(LoadStr(Str::TmrAutoSaveDone));
        if (autoSaving_) {
            // The last interval's save is still being written: it is not
            // waited for here, the next interval looks again.
        } else if (w_.DataModified()) {
            panel.setText(ToQ(LoadStr(Str::TmrAutoSaving)));
            panel.repaint();
            // The window goes on while the worker writes; a failed save
            // keeps the data modified, so the next interval tries again.
            autoSaving_ = w_.SaveDataFileInBackground([this, &panel, done](const SaveResult& result) {
                autoSaving_ = false;
                if (result.ok) {
                    panel.setText(done);
                    return;
                }
                LogDebugFmt("AUTOSAVE: %s", {result.error});
                panel.setText(ToQ(Format(LoadStr(Str::TmrAutoSaveFailed), {result.error})));
                QApplication::beep();
            });
            if (!autoSaving_) {
                // Saving is off in this run: nothing to write, nothing to
                // keep, and nothing said to have been saved.
                w_.SetDataModified(false);
                panel.setText(QStringLiteral(" "));
            }
        } else if (panel.text() == done) {
            // The message stays for one interval.
            panel.setText(QStringLiteral(" "));
        }
        if (w_.Options().AutoBkp) MakeDailyBackup(w_);
    }

    void RefreshTaskList() override {
        RecordLists& lists = w_.Lists();
        if (DataFileContents* contents = w_.Contents()) {
            TReminderList& tasks = contents->tasks;
            for (size_t i = tasks.Count(); i-- > 0;) {
                if (!tasks[i]->pending_delete) continue;
                // The list lets go of the row before the record is freed.
                lists.TaskModel()->RemoveRecord(tasks[i]);
                tasks.Delete(i);
                w_.SetDataModified(true);
            }
        }
        lists.TaskModel()->RecordsChanged();
        lists.UpdateStatusCounts();
        refreshTime_ = Now();
    }

    void SetTaskTimerRunning(bool on) override {
        if (on) timer_->start();
        else timer_->stop();
    }

    bool ReminderShowing() const override { return popup_.Showing(); }

    ITaskEffects& TaskEffects() override {
        if (started_) return effects_;
        return noEffects_;
    }

    // ------------------------------------------------------------ StartSteps

    // The data file was accepted: firing tasks reach the desktop from now on.
    void Started() override {
        AttachSoundPlayer(effects_, Player());
        effects_.show_popup = [this](const std::string& text, TReminderRecord& task, bool byTimer, TDateTime when) {
            popup_.Show(text, w_.Options().ReminderTimeout, task, byTimer, when);
        };
        autoSaveTicks_ = w_.Switches().AutoSaveInterval() / 10;
        started_ = true;
        RefreshTaskList();
        timer_->start();
        // Still outside the event loop: its handler would not see a failure.
        if (w_.Options().AutoBkp) {
            try {
                MakeDailyBackup(w_);
            } catch (const std::exception& e) {
                AppException(e, __builtin_return_address(0));
            }
        }
    }

    void AfterStartCheck(TrayControl& tray) override {
        QWidget* window = w_.Window();
        if (w_.Terminating()) return;
        if (!w_.Switches().HasSwitchMin()) {
            if (w_.Switches().HasSwitchMax()) window->showMaximized();
            else window->show();
            return;
        }
        const MainSettings& o = w_.Options();
        const int lost = static_cast<int>(LostTasks().size());
        const int dates = CountDueDates();
        const bool nothing = lost == 0 && dates == 0;
        if (!nothing && o.RestoreOnRemindStartup) {
            window->show();
            return;
        }
        tray.StartMinimised(lost, dates, o.LostReminderTasksNotify || o.CheckDatesOnStart);
    }

private:
    ISoundPlayer& Player() {
        if (ISoundPlayer* p = w_.Hooks().soundPlayer) return *p;
        if (!ownPlayer_) ownPlayer_ = std::make_unique<QtSoundPlayer>();
        return *ownPlayer_;
    }

    // ------------------------------------------------------------ the tick

    // Off while it runs, so a window a firing task opens cannot re-enter it;
    // on again however the tick ends.
    void Tick() {
        w_.ShowTodayInStatus();
        QTimer& timer = *timer_;
        timer.stop();
        struct Restart {
            QTimer& timer;
            ~Restart() { timer.start(); }
        } restart{timer};

        bool anyDue = false;
        if (DataFileContents* contents = w_.Contents()) {
            // By index: a firing task may change the list under the loop.
            const TDateTime now = Now();
            for (size_t i = 0; i < contents->tasks.Count(); ++i)
                if (contents->tasks[i]->CheckDueNow(TaskEffects(), now)) anyDue = true;
        }
        if (anyDue || DateOf(refreshTime_) != Date()) RefreshTaskList();
        if (++autoSaveCounter_ > autoSaveTicks_) {
            autoSaveCounter_ = 0;
            AutoSave();
        }
        if (Date() != lastDatesCheckDate_) w_.PostMessage(MainMsg::DayChanged);
    }

    // ------------------------------------------------------------ checks

    // The tasks due between the last save and the start, in list order;
    // none when the option and the switch are off or the last save is
    // unknown.
    std::vector<TReminderRecord*> LostTasks() {
        std::vector<TReminderRecord*> lost;
        if (!w_.Options().LostReminderTasksNotify && !w_.Switches().HasSwitchCheckTasks()) return lost;
        DataFileContents* contents = w_.Contents();
        TDateTime lastSave = 0;
        if (!contents || !TryStrToDateTime(GetValue(w_.DataFileSettings(), dfkey::LastSaveDateTime), lastSave))
            return lost;
        for (size_t i = 0; i < contents->tasks.Count(); ++i)
            if (contents->tasks[i]->WasDueBetween(lastSave, startTime_)) lost.push_back(contents->tasks[i]);
        return lost;
    }

    void StartupLostTasks() {
        const auto lost = LostTasks();
        if (lost.empty()) return;
        QApplication::beep();
        if (w_.Hooks().showLostTasks) w_.Hooks().showLostTasks(lost);
    }

    void StartupChecks() {
        StartupLostTasks();
        const MainSettings& o = w_.Options();
        if (!o.CheckDatesOnStart && !w_.Switches().HasSwitchCheckDates()) return;
        const int today = DayOfYear(Date());
        if (o.CheckDatesOncePerDay && w_.Ini().ReadInteger("MainWindow", "LastCheckDatesDOY", -1) == today) return;
        CheckDates(false);
        w_.Ini().WriteInteger("MainWindow", "LastCheckDatesDOY", today);
    }

    // While a dates window is still open the check waits: the date of the
    // last check stays, and the next tick asks again.
    void CheckDates(bool manual) {
        auto& window = w_.Hooks().checkDates;
        if (window && !window(manual)) return;
        lastDatesCheckDate_ = Date();
    }

    // Event dates of the contacts inside their warning windows now.
    int CountDueDates() {
        DataFileContents* contents = w_.Contents();
        if (!contents) return 0;
        const TDateTime today = Date();
        int count = 0;
        for (size_t i = 0; i < contents->contacts.Count(); ++i) {
            for (std::string_view stored : contents->contacts[i]->dates) {
                TEventDate event;
                int days = 0;
                try {
                    event.LoadFromString(stored);
                } catch (const EInvalidEventDate&) {
                    continue;
                }
                if (event.DaysToNextOccurrence(days, today)) ++count;
            }
        }
        return count;
    }

    // ------------------------------------------------------------ the pop-up's host

    TReminderRecord* FindTask(const std::string& key) override {
        DataFileContents* contents = w_.Contents();
        return contents ? FindRecordById(key, contents->tasks) : nullptr;
    }

    std::string AssociationName(const std::string& key) override {
        if (DataFileContents* contents = w_.Contents()) {
            if (const TAddressRecord* c = FindRecordById(key, contents->contacts)) return c->fio;
            if (const TMemosRecord* m = FindRecordById(key, contents->memos)) return m->name;
        }
        return LoadStr(Str::TmrUnknownAssociation);
    }

    bool RemindLaterOption() override { return w_.Options().RemindLaterFlag; }
    bool AddingFromTray() override { return trayAdditions_.Any(); }
    void StopSound() override { Player().Stop(); }
    void DefaultBeep() override { Player().DefaultBeep(); }

    const TrayAdditions& trayAdditions_;
    ListWindowHost listHost_;
    QtTaskEffects effects_;
    NoTaskEffects noEffects_;
    std::unique_ptr<QtSoundPlayer> ownPlayer_;
    const TDateTime startTime_;
    TDateTime lastDatesCheckDate_;
    TDateTime refreshTime_;
    QTimer* timer_ = nullptr;
    ReminderPopup popup_{*this};
    // The data file was accepted.
    bool started_ = false;
    int autoSaveCounter_ = 0;
    int autoSaveTicks_ = 6;
    // An automatic save is being written by the worker.
    bool autoSaving_ = false;
};

}  // namespace

std::unique_ptr<FeatureWith<TimerActions, StartSteps>> NewTimerCommands(FeatureContext& context,
                                                                        NavigationActions& navigation,
                                                                        const TrayAdditions& trayAdditions) {
    return std::make_unique<TimerCommands>(context, navigation, trayAdditions);
}

}  // namespace kv
