/*
 * Drives the call-progress window through a controller that holds a view and a dialer by reference
 * and forwards commands to them. Shown starts the first attempt. Each poll of the view calls Tick,
 * which passes the dialer's status text to ShowStatus. An ended call either hangs up and redials,
 * at once or after a pause that Tick counts down, or closes the window. Once closing_ is set, by a
 * dialer failure, by an ended call without redial or by Closing, any callback still queued on the
 * view's timer reaches an early return and does nothing.
 */
#include "core/call_progress.h"

#include <exception>

#include "core/format.h"
#include "kv_strings.h"

namespace kv {

// Drops one character per pass and measures each cut with the "..." attached, so width may run
// once per character. For example, "Hello" with room for "Hel..." tries "Hell..." and then returns
// "Hel...".
std::string FitText(const std::string& text, int available, const std::function<int(const std::string&)>& width) {
    if (width(text) <= available) return text;
    std::string cut = text;
    while (!cut.empty()) {
        cut.pop_back();
        if (width(cut + "...") <= available) return cut + "...";
    }
    return "...";
}

CallProgressController::CallProgressController(ICallProgressView& view, ICallDialer& dialer,
                                               CallProgressOptions options)
    : view_(view), dialer_(dialer), options_(options) {}

void CallProgressController::Shown() {
    // The buttons are off only while the synchronous Attempt call runs.
    view_.SetButtonsEnabled(false);
    Attempt();
    view_.SetButtonsEnabled(true);
}

void CallProgressController::Attempt() {
    if (closing_) return;
    // The counter includes redials, so the numbered caption appears from the second attempt on.
    ++attempt_;
    view_.SetCaption(LoadStr(Str::CallCaption));
    if (options_.redialOnBusy && attempt_ > 1) {
        const std::string caption = Format(LoadStr(Str::CallCaptionAttempt), {attempt_});
        // The plain caption is set first, and the numbered one replaces it 10 ms later on the
        // view's timer.
        view_.After(10, [this, caption] { view_.SetCaption(caption); });
    }
    view_.SetState("");
    // The poll stays stopped until the dialer reports the call under way, so Tick does not read
    // the previous call's status.
    view_.StopWatch();
    try {
        dialer_.Attempt([this] { view_.StartWatch(); });
    } catch (const std::exception& e) {
        // After a failure the controller counts as closing, so any queued Attempt or Tick returns
        // at once.
        closing_ = true;
        view_.Fail(e.what());
    }
}

void CallProgressController::Tick() {
    if (closing_) return;
    if (!paused_) {
        ShowStatus(dialer_.StatusText());
        return;
    }
    // With redialPauseSeconds 3, the state shows 3 at once from StartPause, then 2, 1 and 0 on the
    // next polls. After 0, pauseElapsed_ is 4, which is more than 3, so the next attempt is
    // queued.
    view_.SetState(Format(LoadStr(Str::CallPause), {options_.redialPauseSeconds - pauseElapsed_}));
    ++pauseElapsed_;
    if (pauseElapsed_ > options_.redialPauseSeconds) {
        paused_ = false;
        view_.After(10, [this] { Attempt(); });
    }
}

void CallProgressController::StartPause() {
    pauseElapsed_ = 0;
    paused_ = true;
    // Calling Tick directly shows the full count without waiting for the first poll.
    Tick();
}

void CallProgressController::ShowStatus(const std::string& text) {
    view_.SetState(text);
    // Only these three loaded texts count as an ended call, so the dialer's status must match one
    // of them exactly.
    const bool ended = text == LoadStr(Str::TapiIdle) || text == LoadStr(Str::TapiBusy) ||
                       text == LoadStr(Str::TapiDisconnected);
    // While closing, a status is still shown but starts nothing.
    if (!ended || closing_) return;
    if (options_.redialOnBusy) {
        view_.StopWatch();
        // The poll stays stopped during the hang-up. It resumes in the callback, which then starts
        // either the pause or the next attempt.
        dialer_.HangUp([this] {
            view_.StartWatch();
            if (options_.redialPause) StartPause();
            else Attempt();
        });
        return;
    }
    // Without redial, the end of the call closes the window. closing_ is set first so later polls
    // do nothing, and CloseWindow runs 10 ms later.
    closing_ = true;
    view_.StopWatch();
    view_.SetState(LoadStr(Str::CallClosing));
    view_.After(10, [this] { view_.CloseWindow(); });
}

void CallProgressController::RedialClicked() {
    view_.SetButtonsEnabled(false);
    paused_ = false;
    view_.StopWatch();
    dialer_.HangUp([this] {
        // The next attempt waits 1100 ms after the hang-up completes. The buttons come back after
        // it, even when Attempt returned early because the window is closing.
        view_.After(1100, [this] {
            Attempt();
            view_.SetButtonsEnabled(true);
        });
    });
}

void CallProgressController::CloseClicked() {
    view_.SetButtonsEnabled(false);
    // Clearing paused_ makes a later Tick show the dialer status instead of counting down toward a
    // redial.
    paused_ = false;
    view_.CloseWindow();
    view_.SetButtonsEnabled(true);
}

void CallProgressController::Closing() {
    // Sets the flag that Attempt, Tick and ShowStatus check before acting.
    closing_ = true;
    paused_ = false;
    view_.StopWatch();
    view_.SetState(LoadStr(Str::CallClosing));
}

}  // namespace kv
