/*
 * Keeps the pop-up's waiting reminders with a one-second countdown that closes the head. It also
 * applies an acknowledged reminder to its task, either snoozing it to a time of day or clearing
 * the snooze and returning the task's association.
 */
#include "core/reminder_queue.h"

#include <cmath>

#include "core/format.h"
#include "core/reminder.h"
#include "kv_strings.h"

namespace kv {

void ReminderQueue::SetTimeout(int minutes) {
    // With no time-out the count never moves, so it never reaches its limit.
    step_ = minutes != 0 ? 1 : 0;
    // The limit is in seconds, so SetTimeout(2) needs 120 Ticks before Tick returns true.
    limit_ = minutes != 0 ? minutes * 60 : 1;
}

void ReminderQueue::PopHead() {
    if (!entries_.empty()) entries_.pop_front();
    elapsed_ = 0;
}

bool ReminderQueue::Tick() {
    elapsed_ += step_;
    return elapsed_ >= limit_;
}

std::string ReminderQueue::Caption() const {
    if (entries_.size() == 1) return LoadStr(Str::PopupCaption);
    return Format(LoadStr(Str::PopupCaptionCount), {static_cast<int>(entries_.size())});
}

bool ReminderQueue::RemindLaterOffered(bool remind_later_option) const {
    return remind_later_option && step_ == 0 && !entries_.empty() && entries_.front().by_timer;
}

TDateTime SnoozeTimeOfDay(TDateTime now, int minutes) {
    // minutes / 1440.0 turns minutes into a part of a day. Subtracting the floor then keeps only
    // the time past midnight.
    const TDateTime later = now + minutes / 1440.0;
    return later - std::floor(later);
}

std::string AcknowledgeReminder(TReminderRecord& task, bool remind_later, int minutes, TDateTime now) {
    task.handled = true;
    if (remind_later) {
        task.snooze_time = SnoozeTimeOfDay(now, minutes);
        return {};
    }
    task.snooze_time = 0;
    if (task.autodelete) task.MarkForDeletion();
    return task.association;
}

}  // namespace kv
