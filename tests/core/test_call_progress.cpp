/*
 * Drives CallProgressController through fake view and dialer objects and checks what it shows and
 * asks for. The fake view keeps delayed steps on a virtual clock, so a test decides when they run
 * by calling Advance. The dialer fake counts attempts and hang-ups, reports whatever status text
 * the test sets and can throw on an attempt. Each Tick makes the controller read that status and
 * react: it shows the text, redials or closes depending on the options. FitText is checked
 * separately with a fixed width per character.
 */
#include "core/call_progress.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "core/format.h"
#include "kv_strings.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

namespace {

// A view whose delayed steps run when the test moves its clock.
struct FakeView : ICallProgressView {
    void SetCaption(const std::string& text) override { caption = text; }
    void SetState(const std::string& text) override { states.push_back(text); }
    void SetButtonsEnabled(bool enabled) override { buttons = enabled; }
    void StartWatch() override { watching = true; }
    void StopWatch() override { watching = false; }
    // Steps are kept by due time, and a multimap keeps steps due at the same moment in the order
    // they were added.
    void After(int ms, std::function<void()> step) override { pending.emplace(now + ms, std::move(step)); }
    void CloseWindow() override { closed = true; }
    void Fail(const std::string& message) override { failure = message; }

    // Runs every step due within the window in time order, setting now to each step's time first.
    // A step that schedules another is then timed from its own moment, and the loop picks up any
    // new step that falls inside the window. Each step is moved out and erased before it runs, so
    // adding to pending while it runs cannot invalidate the iterator.
    void Advance(int ms) {
        const int until = now + ms;
        while (!pending.empty() && pending.begin()->first <= until) {
            auto it = pending.begin();
            now = it->first;
            auto step = std::move(it->second);
            pending.erase(it);
            step();
        }
        now = until;
    }

    std::string caption, failure;
    std::vector<std::string> states;
    bool buttons = true, watching = false, closed = false;
    int now = 0;
    std::multimap<int, std::function<void()>> pending;
};

// Attempt counts even when it throws, and calls started only on success. HangUp reports completion
// at once.
struct FakeDialer : ICallDialer {
    void Attempt(std::function<void()> started) override {
        ++attempts;
        if (fails) throw std::runtime_error("port gone");
        started();
    }
    void HangUp(std::function<void()> done) override {
        ++hangUps;
        done();
    }
    std::string StatusText() const override { return status; }
    int attempts = 0, hangUps = 0;
    bool fails = false;
    std::string status;
};

// The view and dialer are declared before the controller, so they are already constructed when the
// controller receives references to them.
struct Fixture {
    explicit Fixture(CallProgressOptions o) : controller(view, dialer, o) {}
    FakeView view;
    FakeDialer dialer;
    CallProgressController controller;
};

// With redial on busy and a 5-second pause, a busy status hangs up once and shows "(05)". Five
// more ticks count down to "(00)", six pause states in all. Advancing the clock then makes the
// second attempt, and the caption shows the attempt number.
TEST(CallProgress, BusyWithRedialPauseCountsDownThenAttemptsAgain) {
    Fixture f({true, true, 5});
    f.controller.Shown();
    EXPECT_EQ(f.view.caption, LoadStr(Str::CallCaption));
    EXPECT_TRUE(f.view.watching);
    EXPECT_TRUE(f.view.buttons);
    f.dialer.status = LoadStr(Str::TapiBusy);
    f.controller.Tick();
    EXPECT_EQ(f.dialer.hangUps, 1);
    for (int i = 0; i < 5; ++i) f.controller.Tick();
    f.view.Advance(20);
    std::vector<std::string> pauses;
    for (const auto& s : f.view.states)
        if (s.rfind(W("Пауза"), 0) == 0) pauses.push_back(s);
    ASSERT_EQ(pauses.size(), 6u);
    EXPECT_EQ(pauses.front(), W("Пауза (05)..."));
    EXPECT_EQ(pauses.back(), W("Пауза (00)..."));
    EXPECT_EQ(f.dialer.attempts, 2);
    EXPECT_EQ(f.view.caption, W("Вызов абонента (попытка 2)"));
    EXPECT_FALSE(f.view.closed);
}

// With redial on, an idle, busy or disconnected status redials on the same tick. Without it, the
// controller shows the closing state and closes the window only from a delayed step within 10 ms.
TEST(CallProgress, EndedCallRedialsOnlyWithRedialOnBusy) {
    for (Str ended : {Str::TapiIdle, Str::TapiBusy, Str::TapiDisconnected}) {
        Fixture redial({true, false, 0});
        redial.controller.Shown();
        redial.dialer.status = LoadStr(ended);
        redial.controller.Tick();
        EXPECT_EQ(redial.dialer.attempts, 2);
        redial.view.Advance(10);
        EXPECT_EQ(redial.view.caption, W("Вызов абонента (попытка 2)"));

        Fixture close({false, false, 0});
        close.controller.Shown();
        close.dialer.status = LoadStr(ended);
        close.controller.Tick();
        EXPECT_EQ(close.view.states.back(), W("Закрытие соединения..."));
        EXPECT_FALSE(close.view.closed);
        close.view.Advance(10);
        EXPECT_TRUE(close.view.closed);
        EXPECT_EQ(close.dialer.attempts, 1);
    }
}

// A dialing status is shown as it is, with no new attempt and no hang-up.
TEST(CallProgress, OtherTextsOnlyShow) {
    Fixture f({true, false, 0});
    f.controller.Shown();
    f.dialer.status = LoadStr(Str::TapiDialing);
    f.controller.Tick();
    EXPECT_EQ(f.view.states.back(), f.dialer.status);
    EXPECT_EQ(f.dialer.attempts, 1);
    EXPECT_EQ(f.dialer.hangUps, 0);
}

// The redial button disables the buttons, hangs up and waits 1100 ms before the next attempt:
// nothing happens at 1099 ms, and the attempt comes at 1100 ms. The buttons are enabled again
// after that attempt.
TEST(CallProgress, RedialButtonWaitsThenAttempts) {
    Fixture f({false, false, 0});
    f.controller.Shown();
    f.controller.RedialClicked();
    EXPECT_FALSE(f.view.buttons);
    EXPECT_EQ(f.dialer.hangUps, 1);
    f.view.Advance(1099);
    EXPECT_EQ(f.dialer.attempts, 1);
    f.view.Advance(1);
    EXPECT_EQ(f.dialer.attempts, 2);
    EXPECT_TRUE(f.view.buttons);
    EXPECT_EQ(f.view.caption, W("Вызов абонента"));  // without redial-on-busy
}

// An exception from the first attempt reaches Fail with its message and stops the watch. Later
// ticks are ignored, even for a busy status.
TEST(CallProgress, DialerFailureClosesWithTheError) {
    Fixture f({true, false, 0});
    f.dialer.fails = true;
    f.controller.Shown();
    EXPECT_EQ(f.view.failure, "port gone");
    EXPECT_FALSE(f.view.watching);
    f.dialer.status = LoadStr(Str::TapiBusy);
    f.controller.Tick();  // nothing more after the failure
    EXPECT_EQ(f.dialer.attempts, 1);
}

// At 7 pixels a character, "short" fits 35 exactly. A 70-pixel width holds 10 characters: "a long
// " plus "...". A label narrower than the dots still gets "...", and empty text stays empty.
TEST(CallProgress, FitTextCutsWithDotsAndEndsOnATooNarrowLabel) {
    const auto width = [](const std::string& s) { return static_cast<int>(s.size()) * 7; };
    EXPECT_EQ(FitText("short", 35, width), "short");
    EXPECT_EQ(FitText("a long contact name", 70, width), "a long ...");
    EXPECT_EQ(FitText("abc", 7, width), "...");
    EXPECT_EQ(FitText("", 0, width), "");
}

}  // namespace
