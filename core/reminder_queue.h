#pragma once
// The reminders waiting in the pop-up, head first, and its countdown.  The
// queue holds record keys, not tasks: a task deleted or replaced while it
// waits is looked up again when its reminder is acknowledged, and skipped
// when it is gone.
#include <cstddef>
#include <deque>
#include <string>

#include "core/datetime.h"

namespace kv {

class TReminderRecord;

struct QueuedReminder {
    std::string task_key;   // RecordKey() of the task
    std::string text;       // the task's text when it fell due
    std::string time_line;  // when it fell due, as shown
    bool by_timer = false;  // fired by the task timer, not by hand
};

class ReminderQueue {
public:
    // Minutes until the pop-up closes by itself, 0 for never.  The last
    // call holds for the whole queue.
    void SetTimeout(int minutes);
    bool AutoCloses() const { return step_ != 0; }

    void Push(QueuedReminder entry) { entries_.push_back(std::move(entry)); }
    bool Empty() const { return entries_.empty(); }
    std::size_t Size() const { return entries_.size(); }
    const QueuedReminder& Head() const { return entries_.front(); }
    // Drops the head and starts the count anew for the next one.
    void PopHead();

    // One second of the countdown; true when the head is to be closed now.
    bool Tick();
    int Elapsed() const { return elapsed_; }

    // "Напоминание", or "Напоминание (%d)" unless exactly one is waiting.
    std::string Caption() const;
    // Remind-later is offered only for a reminder the timer fired, when the
    // option is on and the pop-up does not close by itself.
    bool RemindLaterOffered(bool remind_later_option) const;

private:
    std::deque<QueuedReminder> entries_;
    int step_ = 0;
    int limit_ = 1;
    int elapsed_ = 0;
};

// The time of day `minutes` after now (the date dropped: 23:50 + 15 gives
// 00:05).
TDateTime SnoozeTimeOfDay(TDateTime now, int minutes);

// OK on a reminder: the task is handled; remind-later sets the snooze time
// and nothing else; otherwise the snooze is cleared, a self-deleting task is
// marked for removal and the association to go to is returned (empty: none).
std::string AcknowledgeReminder(TReminderRecord& task, bool remind_later, int minutes, TDateTime now);

}  // namespace kv
