#pragma once
// The modem dialer's logic, apart from the port: it is fed the bytes the
// modem sends, the expiry of its one timer and the outcome of each write,
// and it asks the port to write, to close and to start or stop the timer.
// Every wait of the dialing sequence is that timer, so the window's event
// loop runs throughout.
//
// The sequence: after the port opens, a pause (1000 ms); the init string +
// CR LF and a wait (15001 ms) for a reply line with OK or ERR; then
// "ATX4DT" (or "ATX4DP" for pulse) + number + CR LF.  Hanging up with the
// command writes "ATH" CR LF and waits 200 ms for NO CARRIER, OK or BUSY,
// at most five times, then closes the port.
#include <functional>
#include <string>
#include <string_view>

#include "core/errors.h"

namespace kv {

// A port failure: the text followed by " (Error: <code>) " (-1 for none),
// or the text alone when made by Plain.
class ECommError : public Exception {
public:
    explicit ECommError(std::string_view text, int code = -1);
    static ECommError Plain(std::string_view text);
    int Code() const { return code_; }

private:
    struct PlainTag {};
    ECommError(PlainTag, std::string_view text) : Exception(std::string(text)) {}
    int code_ = -1;
};

// One complete reply line, upper-cased, tested in order, first match wins.
enum class ModemReply { None, NoDialTone, Busy, NoCarrier, Ok, Error };
ModemReply ClassifyModemLine(std::string_view line);

// What the dialer needs of its port and its clock.
class IModemPort {
public:
    virtual ~IModemPort() = default;
    // The outcome comes back through ModemDialerCore::OnWriteDone.
    virtual void Write(const std::string& bytes) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // One timer: a start replaces the pending one.
    virtual void StartTimer(int ms) = 0;
    virtual void StopTimer() = 0;
};

struct ModemEvents {
    std::function<void()> NoDialTone, Busy, Dial, HangUp, HangUpDone, OkReceived, NoCarrierReceived,
        ErrorReceived;
    std::function<void(int mask)> Error;
    // A stop box of the dialer (text, caption), Windows-1251.  The dialer
    // touches nothing of its own after a box or a failure, so the handler
    // may free it.
    std::function<void(const std::string& text, const std::string& caption)> MessageBox;
    // What a wait of the sequence raises; the dialer is idle by then.
    std::function<void(const ECommError& error)> Failure;
};

class ModemDialerCore {
public:
    ModemDialerCore(IModemPort& port, ModemEvents events);

    // Cut to 255 characters when set.
    void SetInitStr(std::string_view s);
    void SetNumberToDial(std::string_view s);
    const std::string& InitStr() const { return initStr_; }
    const std::string& NumberToDial() const { return number_; }
    bool pulse = false;

    // The waits; tests shorten them.
    int openPauseMs = 1000;
    int initTimeoutMs = 15001;
    int hangUpPauseMs = 200;
    int maxHangUpCommands = 5;

    // The port has just opened: starts the sequence.
    void Dial();
    // Fires HangUp; with the command, repeats it as above before closing.
    void HangUp(bool sendCommand);

    void OnBytes(std::string_view bytes);
    void OnTimer();
    void OnWriteDone(bool written);
    void OnPortError(int mask);

    bool Dialing() const { return dialing_; }
    bool OkFlag() const { return ok_; }
    bool ErrorFlag() const { return error_; }
    bool BusyFlag() const { return busy_; }
    bool NoCarrierFlag() const { return noCarrier_; }
    int LastError() const { return lastError_; }
    const std::string& LastLine() const { return lastLine_; }
    const std::string& PartialLine() const { return partial_; }

private:
    enum class State { Idle, OpenPause, InitWrite, InitWait, DialWrite, Dialed, HangUpWrite, HangUpPause };

    void ClearFlags();
    void SendInit();
    void SendDial();
    void SendHangUpCommand();
    void FinishHangUp();
    void LineReceived(const std::string& line);

    IModemPort& port_;
    ModemEvents events_;
    std::string initStr_, number_;
    State state_ = State::Idle;
    bool dialing_ = false;
    bool ok_ = false, error_ = false, busy_ = false, noCarrier_ = false;
    int lastError_ = 0;
    int hangUpsSent_ = 0;
    std::string partial_, lastLine_;
};

}  // namespace kv
