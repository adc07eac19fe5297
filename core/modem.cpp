/*
 * Dials and hangs up a modem through an IModemPort. Each call only starts a write or a timer and
 * returns, and the port's callbacks OnTimer, OnWriteDone, OnBytes and OnPortError advance state_.
 * Dial waits a pause, sends the init string if there is one and waits under a timeout for OK or
 * ERROR before sending the dial command. HangUp sends ATH a bounded number of times, pausing after
 * each, until the modem answers or the count runs out. Incoming bytes are cut into lines in
 * partial_; each reply sets one of the ok_, error_, busy_ and noCarrier_ flags, and ClearFlags
 * resets them before each command.
 */
#include "core/modem.h"

#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

namespace {
// The longest init string, number and received line that are kept. Longer ones are cut, and the
// extra bytes of a long received line are dropped until its LF.
constexpr size_t kMaxLine = 255;
}

ECommError::ECommError(std::string_view text, int code)
    : Exception(std::string(text) + Format(" (Error: %d) ", {code})), code_(code) {}

ECommError ECommError::Plain(std::string_view text) { return ECommError(PlainTag{}, text); }

ModemReply ClassifyModemLine(std::string_view line) {
    // The first test that matches wins, and the words need not stand alone. "NO DIALTONE" and "NO
    // DIAL TONE" both give NoDialTone, and any other line containing "OK" that is not BUSY or
    // CARRIER gives Ok.
    const std::string up = UpperCase(line);
    const auto has = [&up](const char* word) { return up.find(word) != std::string::npos; };
    if (has("NO") && has("DIAL") && has("TONE")) return ModemReply::NoDialTone;
    if (has("BUSY")) return ModemReply::Busy;
    if (has("CARRIER")) return ModemReply::NoCarrier;
    if (has("OK")) return ModemReply::Ok;
    if (has("ERR")) return ModemReply::Error;
    return ModemReply::None;
}

ModemDialerCore::ModemDialerCore(IModemPort& port, ModemEvents events) : port_(port), events_(std::move(events)) {}

void ModemDialerCore::SetInitStr(std::string_view s) { initStr_ = std::string(s.substr(0, kMaxLine)); }
void ModemDialerCore::SetNumberToDial(std::string_view s) { number_ = std::string(s.substr(0, kMaxLine)); }

void ModemDialerCore::ClearFlags() { ok_ = error_ = busy_ = noCarrier_ = false; }

void ModemDialerCore::Dial() {
    // Dial only resets the error and the line buffer and starts the open pause; the first write
    // happens in OnTimer.
    lastError_ = 0;
    partial_.clear();
    state_ = State::OpenPause;
    port_.StartTimer(openPauseMs);
}

void ModemDialerCore::SendInit() {
    ClearFlags();
    state_ = State::InitWrite;
    port_.Write(initStr_ + "\r\n");
}

void ModemDialerCore::SendDial() {
    std::string command = "ATX4DT" + number_ + "\r\n";
    // Index 5 is the 'T' of "ATX4DT", so pulse dialing sends "ATX4DP" followed by the number.
    if (pulse) command[5] = 'P';
    dialing_ = true;
    ClearFlags();
    state_ = State::DialWrite;
    port_.Write(command);
}

void ModemDialerCore::HangUp(bool sendCommand) {
    // With the port closed, nothing happens, not even the HangUp event.
    if (!port_.IsOpen()) return;
    port_.StopTimer();
    if (events_.HangUp) events_.HangUp();
    if (!sendCommand) {
        FinishHangUp();
        return;
    }
    ClearFlags();
    hangUpsSent_ = 0;
    SendHangUpCommand();
}

void ModemDialerCore::SendHangUpCommand() {
    // A modem that never answers must not hold the window: the command goes
    // out a bounded number of times.
    if (noCarrier_ || ok_ || busy_ || hangUpsSent_ >= maxHangUpCommands) {
        FinishHangUp();
        return;
    }
    ++hangUpsSent_;
    state_ = State::HangUpWrite;
    port_.Write("ATH\r\n");
}

void ModemDialerCore::FinishHangUp() {
    port_.StopTimer();
    state_ = State::Idle;
    port_.Close();
    dialing_ = false;
    if (events_.HangUpDone) events_.HangUpDone();
}

void ModemDialerCore::OnTimer() {
    switch (state_) {
    case State::OpenPause:
        // An empty init string skips the init step and dials at once.
        if (initStr_.empty()) SendDial();
        else SendInit();
        break;
    case State::InitWait: {
        // No OK or ERROR came within initTimeoutMs, so the port is closed without ATH and Failure
        // reports the timeout.
        HangUp(false);
        if (events_.Failure) events_.Failure(ECommError::Plain(LoadStr(Str::ModemInitTimeout)));
        break;
    }
    case State::HangUpPause:
        SendHangUpCommand();
        break;
    default:
        break;
    }
}

void ModemDialerCore::OnWriteDone(bool written) {
    switch (state_) {
    case State::InitWrite:
        if (!written) {
            // The box comes last: a modal box runs the event loop, in which
            // the window may let this dialer go.
            state_ = State::Idle;
            port_.Close();
            if (events_.MessageBox) events_.MessageBox(LoadStr(Str::ModemInitWriteFailed), LoadStr(Str::ModemErrCaption));
            return;
        }
        // The answer may have come with the echo, before the write was done.
        if (ok_ || error_) {
            SendDial();
            return;
        }
        state_ = State::InitWait;
        port_.StartTimer(initTimeoutMs);
        break;
    case State::DialWrite:
        if (!written) {
            state_ = State::Idle;
            // HangUp(false) stops the timer, closes the port and fires HangUp and HangUpDone
            // before the box is shown.
            HangUp(false);
            if (events_.MessageBox) events_.MessageBox(LoadStr(Str::ModemDialWriteFailed), LoadStr(Str::ModemErrCaption));
            return;
        }
        // OnTimer ignores Dialed, and LineReceived only reports replies through events in this
        // state.
        state_ = State::Dialed;
        if (events_.Dial) events_.Dial();
        break;
    case State::HangUpWrite:
        if (written) {
            state_ = State::HangUpPause;
            port_.StartTimer(hangUpPauseMs);
        } else {
            // A failed ATH write still counts as one attempt, and the next attempt starts at once.
            SendHangUpCommand();
        }
        break;
    default:
        break;
    }
}

void ModemDialerCore::OnBytes(std::string_view bytes) {
    // Each complete line is judged alone, however the modem's output was
    // cut into chunks.
    for (char c : bytes) {
        // A CR before the LF stays in the line, which the substring tests ignore. A line without
        // its LF waits in partial_ for the next chunk.
        if (c == '\n') {
            std::string line;
            line.swap(partial_);
            LineReceived(line);
        } else if (partial_.size() < kMaxLine) {
            partial_ += c;
        }
    }
}

void ModemDialerCore::LineReceived(const std::string& line) {
    // Every complete line is kept, including one that classifies as None.
    lastLine_ = line;
    switch (ClassifyModemLine(line)) {
    case ModemReply::NoDialTone:
        // No dial tone sets no flag and returns before the state checks, so it advances neither
        // the init wait nor the hang-up.
        if (events_.NoDialTone) events_.NoDialTone();
        else if (events_.Failure) events_.Failure(ECommError::Plain("No Dialtone"));
        return;
    case ModemReply::Busy:
        busy_ = true;
        // Busy falls back to Failure only when no Busy handler is set.
        if (events_.Busy) events_.Busy();
        else if (events_.Failure) events_.Failure(ECommError::Plain("Line is busy"));
        break;
    case ModemReply::NoCarrier:
        noCarrier_ = true;
        if (events_.NoCarrierReceived) events_.NoCarrierReceived();
        break;
    case ModemReply::Ok:
        ok_ = true;
        if (events_.OkReceived) events_.OkReceived();
        break;
    case ModemReply::Error:
        error_ = true;
        if (events_.ErrorReceived) events_.ErrorReceived();
        break;
    case ModemReply::None:
        return;
    }
    // In InitWait, ERROR leads to dialing just as OK does, and the init timeout is stopped first.
    // In HangUpPause, NO CARRIER, OK or BUSY ends the hang-up without waiting for the timer.
    if (state_ == State::InitWait && (ok_ || error_)) {
        port_.StopTimer();
        SendDial();
    } else if (state_ == State::HangUpPause && (noCarrier_ || ok_ || busy_)) {
        FinishHangUp();
    }
}

void ModemDialerCore::OnPortError(int mask) {
    // The mask is stored and reported; state_ and the port are left as they are.
    lastError_ = mask;
    if (events_.Error) events_.Error(mask);
}

}  // namespace kv
