// Task commands: new (plain, copied, for a contact or memo, from the tray),
// edit, delete, delete the tasks that will never run again, run now, a
// task's active state, the task list's pop-up menu and double click, and the
// task log.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QThread>
#include <exception>
#include <filesystem>

#include "app/detail_pane.h"
#include "app/group_tree.h"
#include "app/record_groups.h"
#include "app/record_lists.h"
#include "app/record_viewer.h"
#include "app/settings_io.h"
#include "app/window_feature.h"
#include "core/format.h"
#include "core/reminder.h"
#include "core/task_log.h"
#include "dialogs/task_editor.h"
#include "kv_strings.h"
#include "platform/shell_open.h"
#include "ui/image_strips.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"
#include "ui/win_colors.h"

namespace kv {

namespace {

// Every selected task starts a program: only then may several run at once.
bool AllSelectedRunPrograms(const std::vector<TAbstractRecord*>& selected) {
    // An empty selection passes, and then there is nothing to run. Each record is cast to a task
    // unchecked, since it comes from the task page.
    for (const TAbstractRecord* r : selected)
        if (static_cast<const TReminderRecord*>(r)->action != kRunProgram) return false;
    return true;
}

// A task that will never run again and is not merely paused.
bool IsOldTask(const TReminderRecord& task) { return !task.paused && task.NextOccurrence() == kNoDate; }

// Holds the task commands' handlers and the task list's pop-up menu, and serves TaskActions to
// other features; Update sets the commands' states from the current page and selection.
class TaskCommands : public QObject, public FeatureWith<TaskActions> {
public:
    TaskCommands(FeatureContext& context, NavigationActions& navigation, TimerActions& timers, RecordViewer& viewer,
                 TrayAdditions& trayAdditions, const AppLock& lock)
        : FeatureWith(context),
          navigation_(navigation),
          timers_(timers),
          viewer_(viewer),
          trayAdditions_(trayAdditions),
          lock_(lock) {
        Bind(Cmd::ActiveSelectedTaskItem, [this] { ToggleActive(); });
        Bind(Cmd::CheckTaskItem, [this] { RunNow(); });
        Bind(Cmd::DeleteOldTasksItem, [this] { DeleteOldTasks(); });
        Bind(Cmd::TasksHistoryAction, [this] { OpenTaskLog(); });
        // The hook exists only while the timer feature has set it; true marks the check as asked
        // for by hand.
        Bind(Cmd::CheckDatesAction, [this] {
            if (w_.Hooks().checkDates) w_.Hooks().checkDates(true);
        });
        (*this)[Cmd::ActiveSelectedTaskItem]->setCheckable(true);

        RecordListView* view = w_.Lists().TasksView();
        // The menu holds the command actions themselves, so the enabled and checked states set in
        // Update show in it as well.
        popup_ = Commands().NewMenu(view);
        popup_->setObjectName("RemindersPopUpMenu");
        for (Cmd cmd : {Cmd::AddNewRecAction, Cmd::EditRecAction, Cmd::DeleteRecAction, Cmd::DuplicateRecordAction})
            popup_->addAction((*this)[cmd]);
        popup_->addSeparator();
        for (Cmd cmd : {Cmd::ActiveSelectedTaskItem, Cmd::CheckTaskItem, Cmd::DeleteOldTasksItem})
            popup_->addAction((*this)[cmd]);
        popup_->addSeparator();
        popup_->addAction((*this)[Cmd::GotoToReminderAssotiationAction]);
        // With a custom policy the view only signals the request; the position arrives in viewport
        // coordinates, hence the viewport's mapping to the screen.
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
            PreparePopup();
            popup_->popup(view->viewport()->mapToGlobal(pos));
        });
        // The modifiers are read when the double click arrives: Alt chooses running over editing.
        QObject::connect(view, &QAbstractItemView::doubleClicked, this, [this] {
            DoubleClicked(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
        });
    }

    void Update() override {
        RecordLists& lists = w_.Lists();
        // Before the tree is built, or on another page, the selection counts as empty, which turns
        // off every selection-based command here.
        const bool tasksPage = w_.TreeBuilt() && lists.CurrentPage() == lpTasks;
        const std::vector<TAbstractRecord*> none;
        const auto& selected = tasksPage ? lists.SelectedRecords(lpTasks) : none;
        QAction* active = (*this)[Cmd::ActiveSelectedTaskItem];
        active->setEnabled(selected.size() == 1);
        // Checked means the one selected task is not paused. Run now needs one task of any action,
        // or several that all start programs: two program tasks enable it, a program task plus any
        // other does not.
        active->setChecked(selected.size() == 1 && !static_cast<TReminderRecord*>(selected.front())->paused);
        (*this)[Cmd::CheckTaskItem]->setEnabled(selected.size() == 1 ||
                                                (selected.size() > 1 && AllSelectedRunPrograms(selected)));
        // Delete old looks at every task in the model, not just the selection, and stops at the
        // first one that will never run again.
        bool anyOld = false;
        if (tasksPage)
            for (const TAbstractRecord* r : lists.TaskModel()->Records())
                if ((anyOld = IsOldTask(*static_cast<const TReminderRecord*>(r)))) break;
        (*this)[Cmd::DeleteOldTasksItem]->setEnabled(anyOld);
        // The error_code form of exists makes an unreadable path count as no log instead of
        // throwing.
        std::error_code ec;
        (*this)[Cmd::TasksHistoryAction]->setEnabled(std::filesystem::exists(TaskLogFileName(), ec));
        (*this)[Cmd::CheckDatesAction]->setEnabled(w_.Contents() != nullptr && !lock_.Locked());
    }

    // ---- TaskActions

    void NewTask(const TAbstractRecord* associate, const TReminderRecord* source) override {
        // source, when given, is copied into the new task; otherwise associate may link it to a
        // contact or memo.
        NewTaskIn(associate, source, false);
    }

    void NewTaskFromTray() override {
        // adding lives until the dialog has closed and the new task, if any, is stored.
        TrayAdditions::Scope adding(trayAdditions_);
        NewTaskIn(nullptr, nullptr, true);
    }

    // Edits the first selected task in place; on acceptance the dialog's fields go back into it,
    // it takes a new id, and its row, its selection and the detail pane are refreshed.
    void EditTask() override {
        RecordLists& lists = w_.Lists();
        const auto selected = lists.SelectedRecords(lpTasks);
        if (selected.empty()) return;
        auto& task = *static_cast<TReminderRecord*>(selected.front());
        TAddEditRemindDialog editor(w_.Desktop(), w_.Window());
        PrepareEditor(editor);
        // The task enters the navigation history even when the dialog is cancelled.
        navigation_.AddToNavigationHistory(task);
        editor.setWindowTitle(ToQ(LoadStr(Str::TCmdEditCaption)));
        editor.FillGroups(w_.Tree().GetTaskGroupPaths(), task.group);
        const TGroupTreeLists& data = w_.Tree().Lists();
        ReminderToDialog(editor, task, *data.contacts, Browser(), *data.memos);
        if (editor.exec() == QDialog::Accepted) {
            w_.SetDataModified(true);
            DialogToReminder(editor, task);
            task.RenewId();
            w_.Options().SoundFilesHistory = editor.SoundHistory();
            lists.TaskModel()->RecordChanged(&task);
            lists.SelectRecord(lpTasks, &task);
            w_.Detail().Rebuild();
        }
        // Focus returns to the list and a refresh is posted whether or not the edit was accepted.
        lists.TasksView()->setFocus();
        w_.PostMessage(MainMsg::RefreshTasks);
    }

    void DeleteTasks() override {
        RecordLists& lists = w_.Lists();
        const auto selected = lists.SelectedRecords(lpTasks);
        if (selected.empty()) return;
        // One task gets its own wording; several get a count, so three selected fill 3 into the
        // plural message.
        const std::string question = selected.size() == 1
                                         ? LoadStr(Str::TCmdDeleteOne)
                                         : Format(LoadStr(Str::TCmdDeleteMany), {static_cast<int>(selected.size())});
        if (!ConfirmOkCancel(w_.Window(), question)) return;
        RemoveTasks(selected);
        w_.SetDataModified(true);
        lists.TasksView()->setFocus();
        // The timer feature's refresh also drops tasks marked for deletion and updates the status
        // counts.
        timers_.RefreshTaskList();
    }

private:
    // With fromTray no group is preselected.
    void NewTaskIn(const TAbstractRecord* associate, const TReminderRecord* source, bool fromTray) {
        EnsureGroupOfKind(w_, TGroupKind::Tasks);
        const std::string current = fromTray ? std::string() : SelectedGroupPath(w_, tiTaskGroup);
        TAddEditRemindDialog editor(w_.Desktop(), w_.Window());
        PrepareEditor(editor);
        editor.setWindowTitle(ToQ(LoadStr(Str::TCmdNewCaption)));
        editor.SetKind(kOnce);
        editor.FillGroups(w_.Tree().GetTaskGroupPaths(), current);
        const TGroupTreeLists& data = w_.Tree().Lists();
        // A copy takes every field from source; a fresh task only gets an association key, and
        // only when associate is a contact or memo, while anything else or null gives an empty
        // key.
        if (source) {
            ReminderToDialog(editor, *source, *data.contacts, Browser(), *data.memos);
        } else {
            const bool record = dynamic_cast<const TAddressRecord*>(associate) ||
                                dynamic_cast<const TMemosRecord*>(associate);
            SetTaskAssociation(editor, record ? RecordKeyOfID(associate->GetId()) : std::string(), *data.contacts,
                               *data.memos);
            editor.SetBrowseCallback(Browser());
        }
        const bool accepted = editor.exec() == QDialog::Accepted;
        if (accepted) {
            w_.SetDataModified(true);
            // The new record takes the dialog's fields and a fresh id, then passes to the task
            // list, which owns it; added is the stored pointer used from here on.
            auto task = std::make_unique<TReminderRecord>();
            DialogToReminder(editor, *task);
            task->RenewId();
            TReminderRecord* added = data.tasks->Add(std::move(task));
            navigation_.AddToNavigationHistory(*added);
            w_.Options().SoundFilesHistory = editor.SoundHistory();
            ShowInGroup(w_, TGroupKind::Tasks, added->group, added);
            if (w_.Lists().CurrentPage() == lpTasks) w_.Lists().TasksView()->setFocus();
        }
        // The refresh runs on cancel too.
        timers_.RefreshTaskList();
    }

    // Each handler runs inside a wrapper, so a std::exception from a task command ends as an error
    // box over the window rather than leaving the handler.
    void Bind(Cmd id, std::function<void()> handler) {
        Commands().Bind(Feature::Tasks, id, [this, handler = std::move(handler)] {
            try {
                handler();
            } catch (const std::exception& e) {
                ShowError(w_.Window(), std::string(e.what()));
            }
        });
    }

    // The editor calls this to show an associated record read-only; the dialog argument is not
    // needed.
    TaskBrowseCallback Browser() {
        return [this](TAddEditRemindDialog&, const TAbstractRecord& record) {
            viewer_.ViewRecordReadOnly(record);
        };
    }

    void PrepareEditor(TAddEditRemindDialog& editor) {
        editor.SetFieldColour(WinColorToQColor(w_.Options().ListColor));
        editor.SetSoundHistory(w_.Options().SoundFilesHistory);
        // Contacts show their own icon; any other record gets the first memo icon.
        editor.recordIcon = [this](const TAbstractRecord& record) {
            if (const auto* contact = dynamic_cast<const TAddressRecord*>(&record))
                return w_.ContactImages().Icon(contact->icon);
            return w_.MemoImages().Icon(0);
        };
    }

    // Takes the tasks out of the list view and the task list, and frees
    // them, each in one pass.
    void RemoveTasks(const std::vector<TAbstractRecord*>& doomed) {
        // The set is built once so both removals test membership through it; the view drops its
        // rows before DeleteIf frees the records they point at.
        const RecordSet gone(doomed);
        w_.Lists().RemoveRecords(lpTasks, gone);
        w_.Tree().Lists().tasks->DeleteIf([&gone](const TAbstractRecord* r) { return gone.Contains(r); });
    }

    void DeleteOldTasks() {
        if (!ConfirmOkCancel(w_.Window(), LoadStr(Str::TCmdDeleteOld))) return;
        std::vector<TAbstractRecord*> old;
        // Old tasks are gathered only after the confirmation, so they reflect the list at that
        // moment.
        for (TAbstractRecord* r : w_.Lists().TaskModel()->Records())
            if (IsOldTask(*static_cast<TReminderRecord*>(r))) old.push_back(r);
        RemoveTasks(old);
        w_.SetDataModified(true);
        // Counts and command states are refreshed at once: with no old tasks left, Delete old
        // turns off.
        w_.Lists().UpdateStatusCounts();
        w_.UpdateCommands();
    }

    // Runs the selected tasks now: one of any action, or several program
    // tasks one after another (each that started is deselected).
    void RunNow() {
        RecordLists& lists = w_.Lists();
        const auto selected = lists.SelectedRecords(lpTasks);
        if (selected.size() == 1) {
            // The menu that asked for it is gone before a program takes over.
            QCoreApplication::processEvents();
            QThread::msleep(500);
            if (!static_cast<TReminderRecord*>(selected.front())
                     ->FireReminder(timers_.TaskEffects(), kTriggerUser, Now()))
                ShowError(w_.Window(), LoadStr(Str::TCmdRunFailed));
            return;
        }
        // Several run only if all start programs; otherwise the command does nothing.
        if (!AllSelectedRunPrograms(selected)) return;
        RecordListView* view = lists.TasksView();
        // selected is its own copy, so deselecting rows in the loop does not disturb it; a task
        // that failed stays selected and gets its own error box.
        for (TAbstractRecord* r : selected) {
            if (!static_cast<TReminderRecord*>(r)->FireReminder(timers_.TaskEffects(), kTriggerUser, Now())) {
                ShowError(w_.Window(), LoadStr(Str::TCmdRunFailed));
                continue;
            }
            // RowOf gives a negative row for a record the model does not show; it is then skipped.
            const int row = lists.TaskModel()->RowOf(r);
            if (row >= 0)
                view->selectionModel()->select(lists.TaskModel()->index(row, 0),
                                               QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        }
    }

    void ToggleActive() {
        RecordLists& lists = w_.Lists();
        const auto selected = lists.SelectedRecords(lpTasks);
        if (selected.size() != 1) return;
        auto& task = *static_cast<TReminderRecord*>(selected.front());
        // Pausing or resuming also clears the snooze time; an active task becomes paused and shows
        // unchecked at the next Update.
        task.paused = !task.paused;
        task.snooze_time = 0;
        lists.TaskModel()->RecordChanged(&task);
        w_.Detail().Rebuild();
        w_.SetDataModified(true);
        w_.UpdateCommands();
    }

    // beep is both OpenFile's callback and the sound when OpenFile returns false.
    void OpenTaskLog() {
        const auto beep = [] { QApplication::beep(); };
        if (!w_.Desktop().OpenFile(QString::fromStdString(TaskLogFileName().string()), beep)) beep();
    }

    // The commands are refreshed as the menu opens, for the list's records.
    void PreparePopup() { w_.Lists().TasksView()->setFocus(); }

    // Without Alt a double click edits. With Alt it runs the task only when RCtrlDblAction is 1;
    // other values do nothing.
    void DoubleClicked(bool altDown) {
        if (!altDown) (*this)[Cmd::EditRecAction]->trigger();
        else if (w_.Options().RCtrlDblAction == 1) {
            // The commands are updated first so Run now's enabled state fits the current selection
            // before it is triggered.
            w_.UpdateCommands();
            (*this)[Cmd::CheckTaskItem]->trigger();
        }
    }

    QMenu* popup_ = nullptr;
    NavigationActions& navigation_;
    TimerActions& timers_;
    RecordViewer& viewer_;
    TrayAdditions& trayAdditions_;
    const AppLock& lock_;
};

}  // namespace

// The class stays inside this file; callers reach it only through FeatureWith<TaskActions>.
std::unique_ptr<FeatureWith<TaskActions>> NewTaskCommands(FeatureContext& context, NavigationActions& navigation,
                                                          TimerActions& timers, RecordViewer& viewer,
                                                          TrayAdditions& trayAdditions, const AppLock& lock) {
    return std::make_unique<TaskCommands>(context, navigation, timers, viewer, trayAdditions, lock);
}

}  // namespace kv
