/*
 * Runs the missed-tasks window. AddTasks turns each task into a row whose item data holds an index
 * into keys_, so rows keep record keys rather than task pointers. Every later use of a task goes
 * back through host_.FindTask, since the main window may have deleted it. Running the selection
 * copies its keys into runQueue_ and runs them one at a time through a single-shot timer,
 * kRunPauseMs apart. Closing stops the timer and empties the queue, and the window posts messages
 * to the main window on close and on destruction.
 */
#include "dialogs/lost_tasks.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "core/reminder.h"
#include "kv_strings.h"
#include "ui/image_strips.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// Item data role that holds the row's index into keys_, stored on column 0.
constexpr int kKeyRole = Qt::UserRole + 1;
// The pause between two tasks run at once, so that the programs they start
// do not all come up together.
constexpr int kRunPauseMs = 500;
constexpr int kFrontCheckMs = 500;  // how long activation may take

}  // namespace

bool CanRunTasksNow(const std::vector<const TReminderRecord*>& selected) {
    if (selected.empty()) return false;
    // A null pointer stands for a task FindTask no longer found, and one such row blocks the whole
    // run.
    for (const TReminderRecord* task : selected)
        if (!task || task->action != kRunProgram) return false;
    return true;
}

TLostTasksForm::TLostTasksForm(IListWindowHost& host, QWidget* owner) : TZTDialog(owner), host_(host) {
    setObjectName("TLostTasksForm");
    TasksListView = new TRecordsListView(this);
    TasksListView->setObjectName("TasksListView");
    TasksListView->setColumnCount(2);
    TasksListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TasksListView->setContextMenuPolicy(Qt::CustomContextMenu);
    TasksListView->setColumnWidth(0, 200);
    TasksListView->header()->setStretchLastSection(true);

    CloseBtn = new QPushButton(this);
    CloseBtn->setObjectName("CloseBtn");
    CloseBtn->setDefault(true);

    ListPopupMenu = new QMenu(this);
    RunTaskNowItem = ListPopupMenu->addAction(QString());
    ListPopupMenu->addSeparator();
    PrintListItem = ListPopupMenu->addAction(QString());
    SendToExcelItem = ListPopupMenu->addAction(QString());

    RunTimer = new QTimer(this);
    RunTimer->setSingleShot(true);
    // A coarse timer may fire a little early; the pause is a minimum.
    RunTimer->setTimerType(Qt::PreciseTimer);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TasksListView, 1);
    layout->addLayout(buttons);
    resize(520, 300);

    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(RunTaskNowItem, &QAction::triggered, this, &TLostTasksForm::RunTaskNowItemClick);
    connect(PrintListItem, &QAction::triggered, this, &TLostTasksForm::PrintListItemClick);
    connect(SendToExcelItem, &QAction::triggered, this, &TLostTasksForm::SendToExcelItemClick);
    connect(TasksListView, &QTreeWidget::itemSelectionChanged, this, &TLostTasksForm::UpdateCommands);
    connect(TasksListView, &QWidget::customContextMenuRequested, this, &TLostTasksForm::ShowPopup);
    connect(RunTimer, &QTimer::timeout, this, &TLostTasksForm::RunNext);
    Loaded();
    UpdateCommands();
}

TLostTasksForm::~TLostTasksForm() { host_.Post(ListWindowMsg::SyncTrayState); }

void TLostTasksForm::ApplyLanguage() {
    setWindowTitle(ToQ(LoadStr(Str::LtCaption)));
    CloseBtn->setText(ToQ(LoadStr(Str::LtCloseBtn)));
    TasksListView->setToolTip(ToQ(LoadStr(Str::LtListHint)));
    TasksListView->setHeaderLabels({ToQ(LoadStr(Str::LtColSchedule)), ToQ(LoadStr(Str::LtColAction))});
    RunTaskNowItem->setText(ToQ(LoadStr(Str::LtRunTaskNowItem)));
    RunTaskNowItem->setStatusTip(ToQ(LoadStr(Str::LtRunTaskNowItemHint)));
    PrintListItem->setText(ToQ(LoadStr(Str::LtPrintListItem)));
    PrintListItem->setStatusTip(ToQ(LoadStr(Str::LtPrintListItemHint)));
    SendToExcelItem->setText(ToQ(LoadStr(Str::LtSendToExcelItem)));
}

void TLostTasksForm::ApplyLook(const ListLook& look) { TasksListView->ApplyLook(look); }

void TLostTasksForm::AddTasks(const std::vector<TReminderRecord*>& tasks, const TImageList* images) {
    for (TReminderRecord* task : tasks) {
        QTreeWidgetItem* item = TasksListView->AddRow(
            {ToQ(task->RecurrenceShortText()), ToQ(SingleLineText(task->ActionDescription()))},
            task->GetHintText());
        if (images) item->setIcon(0, images->Icon(task->GetStateImageIndex()));
        // The index is the key's position in keys_, which only grows, so indexes stay valid after
        // sorting or repeated AddTasks calls.
        item->setData(0, kKeyRole, static_cast<int>(keys_.size()));
        keys_.push_back(task->RecordKey());
    }
    UpdateCommands();
}

std::vector<std::string> TLostTasksForm::SelectedKeys() const {
    std::vector<std::string> keys;
    for (int i = 0; i < TasksListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = TasksListView->topLevelItem(i);
        // Walking top-level items gives the displayed order, which is the order the keys later run
        // in.
        if (item->isSelected()) keys.push_back(keys_.at(item->data(0, kKeyRole).toInt()));
    }
    return keys;
}

void TLostTasksForm::UpdateCommands() {
    std::vector<const TReminderRecord*> selected;
    for (const std::string& key : SelectedKeys()) selected.push_back(host_.FindTask(key));
    // One run at a time: the keys of a run are taken when it starts.
    RunTaskNowItem->setEnabled(!Running() && CanRunTasksNow(selected));
}

void TLostTasksForm::RunTaskNowItemClick() {
    // Checks the selection again, since a task may have vanished after the menu was shown.
    UpdateCommands();
    if (!RunTaskNowItem->isEnabled()) return;
    // The keys are fixed here, so changing the selection during the run does not change what runs.
    runQueue_ = SelectedKeys();
    // Called again once the queue is filled, so Running() keeps the run item disabled for the rest
    // of the run.
    UpdateCommands();
    RunNext();
}

void TLostTasksForm::RunNext() {
    if (runQueue_.empty()) return;
    const std::string key = runQueue_.front();
    runQueue_.erase(runQueue_.begin());
    // The main window may have removed the task in the meantime.
    if (TReminderRecord* task = host_.FindTask(key))
        task->RunMissed(host_.TaskEffects(), Now());
    // Example: with keys A, B and C, A runs at once, B after a 500 ms pause and C 500 ms after B;
    // after C the queue is empty, and UpdateCommands enables the item again.
    if (!runQueue_.empty()) RunTimer->start(kRunPauseMs);
    else UpdateCommands();
}

void TLostTasksForm::ShowPopup(const QPoint& at) {
    // The run item is refreshed before the menu opens, because the tasks behind the selection may
    // have changed since the last selection change.
    UpdateCommands();
    ListPopupMenu->popup(TasksListView->viewport()->mapToGlobal(at));
}

void TLostTasksForm::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    raise();
    activateWindow();
    // The window manager may keep another program in front; the beep calls
    // the user then.  Activation arrives a moment after the request.
    QTimer::singleShot(kFrontCheckMs, this, [this] {
        // Checked in the delayed call, so a window that was already closed or brought to the front
        // causes no beep.
        if (isVisible() && !isActiveWindow()) host_.DefaultBeep();
    });
}

void TLostTasksForm::done(int result) {
    // Stopping the timer and clearing the queue keep RunNext from firing after exec returns, while
    // the form still lives until ShowLostTasks ends.
    RunTimer->stop();
    runQueue_.clear();
    host_.Post(ListWindowMsg::StopIconFlash);
    TZTDialog::done(result);
}

void TLostTasksForm::PrintListItemClick() {
    PrintListWindow(host_, this, *TasksListView, FromQ(windowTitle()),
                    LoadStr(Str::LtPrintSummary) + std::to_string(TasksListView->topLevelItemCount()));
}

void TLostTasksForm::SendToExcelItemClick() { SendListWindowToExcel(host_.Desktop(), this, *TasksListView, windowTitle()); }

void ShowLostTasks(IListWindowHost& host, const ListLook& look, const std::vector<TReminderRecord*>& tasks,
                   const TImageList* images) {
    // The form has no parent, so the unique_ptr owns it, and its destructor posts SyncTrayState
    // when this function returns.
    std::unique_ptr<TLostTasksForm> form(new TLostTasksForm(host, nullptr));
    form->ApplyLook(look);
    form->AddTasks(tasks, images);
    form->exec();
}

}  // namespace kv
