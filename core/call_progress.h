#pragma once
// What the call-progress window does, apart from its widgets: attempts,
// the caption, the once-a-second look at the dialer's status, redialing on
// a busy or ended call (after an optional counted pause) or closing.  Every
// wait is a callback the view runs later on its own timer.
#include <functional>
#include <memory>
#include <string>

namespace kv {

// The dialer of one window: the telephony line or the modem.
class ICallDialer {
public:
    virtual ~ICallDialer() = default;
    // Starts one call; `started` runs once it is under way.  A failure is
    // raised (std::exception), before or from `started`'s caller.
    virtual void Attempt(std::function<void()> started) = 0;
    // Ends the call; `done` runs once the dialer may dial again.
    virtual void HangUp(std::function<void()> done) = 0;
    virtual std::string StatusText() const = 0;
};

class ICallProgressView {
public:
    virtual ~ICallProgressView() = default;
    virtual void SetCaption(const std::string& text) = 0;
    // Shown and painted at once.
    virtual void SetState(const std::string& text) = 0;
    virtual void SetButtonsEnabled(bool enabled) = 0;
    virtual void StartWatch() = 0;  // the 1000 ms poll
    virtual void StopWatch() = 0;
    // Runs `step` after `ms`, unless the window is gone by then.
    virtual void After(int ms, std::function<void()> step) = 0;
    virtual void CloseWindow() = 0;
    // A dialer failure: the window closes and the error is shown.
    virtual void Fail(const std::string& message) = 0;
};

// The text cut one character at a time, with "..." added, until
// width(text) fits `available`; "..." when even that does not fit.
std::string FitText(const std::string& text, int available, const std::function<int(const std::string&)>& width);

struct CallProgressOptions {
    bool redialOnBusy = false;
    bool redialPause = false;
    int redialPauseSeconds = 0;
};

class CallProgressController {
public:
    CallProgressController(ICallProgressView& view, ICallDialer& dialer, CallProgressOptions options);

    void Shown();          // the first attempt
    void Tick();           // each poll
    void ShowStatus(const std::string& text);
    void RedialClicked();
    void CloseClicked();
    void Closing();        // the window is closing

    int AttemptCount() const { return attempt_; }
    bool Paused() const { return paused_; }

private:
    void Attempt();
    void StartPause();

    ICallProgressView& view_;
    ICallDialer& dialer_;
    CallProgressOptions options_;
    int attempt_ = 0;
    bool paused_ = false;
    int pauseElapsed_ = 0;
    bool closing_ = false;
};

}  // namespace kv
