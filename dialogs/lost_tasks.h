#pragma once
// The missed-tasks window: the tasks that fell due while the program was not
// running.  Program-starting ones can be run from it at once, half a second
// apart; the list prints and goes to a spreadsheet like the other lists.
#include <QStringList>
#include <string>
#include <vector>

#include "dialogs/list_window_commands.h"
#include "ui/zt_form.h"

class QAction;
class QMenu;
class QPushButton;
class QTimer;

namespace kv {

class TImageList;
class TReminderRecord;

// Selected rows may be run now only when there are some and every one
// starts a program.
bool CanRunTasksNow(const std::vector<const TReminderRecord*>& selected);

class TLostTasksForm : public TZTDialog {
    Q_OBJECT
public:
    explicit TLostTasksForm(IListWindowHost& host, QWidget* owner = nullptr);
    ~TLostTasksForm() override;
    void ApplyLanguage() override;

    void ApplyLook(const ListLook& look);
    // One row per task, in list order.  The tasks stay the caller's; the
    // rows keep their record keys.
    void AddTasks(const std::vector<TReminderRecord*>& tasks, const TImageList* images);
    // The record keys of the selected rows, in row order.
    std::vector<std::string> SelectedKeys() const;
    bool Running() const { return !runQueue_.empty(); }

    TRecordsListView* TasksListView;
    QPushButton* CloseBtn;
    QMenu* ListPopupMenu;
    QAction* RunTaskNowItem;
    QAction* PrintListItem;
    QAction* SendToExcelItem;
    QTimer* RunTimer;

    void UpdateCommands();
    void RunTaskNowItemClick();
    void PrintListItemClick();
    void SendToExcelItemClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    void RunNext();
    void ShowPopup(const QPoint& at);

    IListWindowHost& host_;
    std::vector<std::string> keys_;        // per row
    std::vector<std::string> runQueue_;    // still to run, first next
};

// Shows the missed tasks modally (no owner) in a list that looks like the
// main window's contact list, with the task images given; returns when it is
// closed.
void ShowLostTasks(IListWindowHost& host, const ListLook& look, const std::vector<TReminderRecord*>& tasks,
                   const TImageList* images);

}  // namespace kv
