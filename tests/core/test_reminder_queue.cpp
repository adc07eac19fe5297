/*
 * Tests the reminder queue and the acknowledgement helpers. The queue closes itself after a
 * timeout, counted in Tick calls. Its caption shows how many reminders wait. It offers "remind
 * later" depending on how the head reminder was fired. SnoozeTimeOfDay and AcknowledgeReminder are
 * checked on one fixed evening time.
 */
#include <gtest/gtest.h>

#include "core/reminder.h"
#include "core/reminder_queue.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::U;

namespace {

// Builds a queued reminder whose text and line are fixed filler around `key`; by default it counts
// as fired by the timer.
QueuedReminder Entry(const std::string& key, bool by_timer = true) { return {key, "text " + key, "line", by_timer}; }

// Ticks until the queue asks to close; -1 when it has not within `max`.
int TicksToClose(ReminderQueue& q, int max) {
    // Ticks are counted from 1, so the closing tick itself is included in the result.
    for (int i = 1; i <= max; ++i)
        if (q.Tick()) return i;
    return -1;
}

}  // namespace

TEST(ReminderQueue, CountdownByTimeout) {
    ReminderQueue q;
    q.Push(Entry("a"));
    q.SetTimeout(0);
    // A timeout of 0 never closes the queue, and the elapsed count stays at 0.
    EXPECT_EQ(TicksToClose(q, 10000), -1);
    EXPECT_EQ(q.Elapsed(), 0);

    q.SetTimeout(3);
    // Timeouts of 3 and 1 close on ticks 180 and 60, so each unit of timeout is 60 ticks.
    EXPECT_EQ(TicksToClose(q, 10000), 180);
    // The next head starts a fresh count.
    q.Push(Entry("b"));
    q.PopHead();
    EXPECT_EQ(q.Head().task_key, "b");
    EXPECT_EQ(TicksToClose(q, 10000), 180);

    q.SetTimeout(1);
    q.PopHead();
    EXPECT_TRUE(q.Empty());
    // Even an empty queue still counts down and asks to close.
    EXPECT_EQ(TicksToClose(q, 10000), 60);
}

TEST(ReminderQueue, CaptionCountsTheQueue) {
    ReminderQueue q;
    // Empty shows "(0)", one reminder shows no count, and two or more show the count.
    EXPECT_EQ(U(q.Caption()), "Напоминание (0)");
    q.Push(Entry("a"));
    EXPECT_EQ(U(q.Caption()), "Напоминание");
    q.Push(Entry("b"));
    EXPECT_EQ(U(q.Caption()), "Напоминание (2)");
}

TEST(ReminderQueue, RemindLaterOfferedOnlyForTimerFiredWithoutTimeout) {
    struct Case {
        bool option;
        int timeout;
        bool by_timer;
        bool offered;
    } cases[] = {
        {true, 0, true, true},   {false, 0, true, false}, {true, 2, true, false},
        {true, 0, false, false}, {false, 5, false, false},
    };
    // Only the first row has the option on, a zero timeout and a timer-fired head; every other row
    // breaks one of these.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << c.timeout << c.by_timer);
        ReminderQueue q;
        q.SetTimeout(c.timeout);
        q.Push(Entry("a", c.by_timer));
        EXPECT_EQ(q.RemindLaterOffered(c.option), c.offered);
    }
    // Each head is judged by how it was fired.
    ReminderQueue q;
    q.Push(Entry("hand", false));
    q.Push(Entry("timer", true));
    EXPECT_FALSE(q.RemindLaterOffered(true));
    q.PopHead();
    EXPECT_TRUE(q.RemindLaterOffered(true));
}

TEST(ReminderQueue, Acknowledge) {
    const TDateTime now = EncodeDate(2024, 6, 1) + EncodeTime(23, 50, 0, 0);
    // 23:50 plus 15 minutes wraps to 00:05, so only the time of day is kept.
    EXPECT_NEAR(SnoozeTimeOfDay(now, 15), EncodeTime(0, 5, 0, 0), 1e-9);
    EXPECT_NEAR(SnoozeTimeOfDay(now, 5), EncodeTime(23, 55, 0, 0), 1e-9);

    // Remind later: only the snooze, even for a self-deleting associated task.
    TReminderRecord task;
    task.autodelete = true;
    task.association = "KEY";
    EXPECT_EQ(AcknowledgeReminder(task, true, 15, now), "");
    EXPECT_TRUE(task.handled);
    EXPECT_FALSE(task.pending_delete);
    EXPECT_NEAR(task.snooze_time, EncodeTime(0, 5, 0, 0), 1e-9);

    // Plain OK: snooze cleared, marked for deletion, association returned.
    EXPECT_EQ(AcknowledgeReminder(task, false, 15, now), "KEY");
    EXPECT_EQ(task.snooze_time, 0);
    EXPECT_TRUE(task.pending_delete);

    // Without autodelete or an association, plain OK returns nothing and marks nothing for
    // deletion.
    TReminderRecord keep;
    EXPECT_EQ(AcknowledgeReminder(keep, false, 5, now), "");
    EXPECT_FALSE(keep.pending_delete);
    EXPECT_TRUE(keep.handled);
}
