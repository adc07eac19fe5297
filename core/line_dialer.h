#pragma once
// The telephony-line dialer: opens a line, places a voice call on it and
// turns the line's replies and call states into status texts, which the
// progress window reads once a second.  The line itself is an interface:
// a desktop without a telephony service has no devices, and tests script one.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kv_strings.h"

namespace kv {

enum class LineCallState { Idle, Dialing, Proceeding, Busy, Connected, Disconnected, Other };

// A message from the line, delivered on the GUI thread.
struct LineMessage {
    enum Kind { Reply, CallState, Other } kind = Other;
    int result = 0;  // Reply: negative for a failure
    LineCallState state = LineCallState::Other;
    bool hasCall = false;  // CallState: the message names our call
};

class ILineDevice {
public:
    virtual ~ILineDevice() = default;
    // Initialises the telephony service; messages go to `callback` from then on.
    virtual bool Initialize(std::function<void(const LineMessage&)> callback) = 0;
    virtual int DeviceCount() = 0;
    // Version negotiation for device 0.
    virtual bool NegotiateVersion() = 0;
    // Opens a voice line picked by the service.
    virtual bool OpenLine() = 0;
    virtual bool HasLine() = 0;
    // False when the request is refused.
    virtual bool MakeCall(const std::string& address) = 0;
    virtual void DeallocateCall() = 0;
    virtual void CloseLine() = 0;
    virtual void Shutdown() = 0;
};

// The line devices of this desktop: none, as there is no telephony service.
std::unique_ptr<ILineDevice> CreateSystemLineDevice();
// Makes the line a dial uses.  Whoever dials holds one (tests: a scripted
// line); an empty one stands for CreateSystemLineDevice.
using LineDeviceFactory = std::function<std::unique_ptr<ILineDevice>()>;
std::unique_ptr<ILineDevice> CreateLineDevice(const LineDeviceFactory& factory);

enum class DialMethod { Tone, Pulse };

class TTapiDial {
public:
    explicit TTapiDial(std::unique_ptr<ILineDevice> line);
    ~TTapiDial();
    TTapiDial(const TTapiDial&) = delete;
    TTapiDial& operator=(const TTapiDial&) = delete;

    // Fired with the status text by the dialer's own steps.
    std::function<void(const std::string& text)> OnNotify;
    // The error box of a refused call.
    std::function<void(const std::string& text)> ShowErrorBox;

    // True when the line is open.  The caller waits 300 ms before a call.
    bool Init();
    void MakeCall();
    void Shutdown();

    std::string TelephonNo;
    bool DialTone() const { return dialTone_; }
    void SetDialTone(bool on);
    DialMethod Method() const { return method_; }
    void SetDialMethod(DialMethod method);

    // The current status text (Windows-1251).
    const std::string& MessageText() const { return messageText_; }

private:
    void Status(Str text, bool notify);
    void OnLineMessage(const LineMessage& message);

    std::unique_ptr<ILineDevice> line_;
    bool initialized_ = false;
    bool lineOpen_ = false;
    bool hasCall_ = false;
    bool dialTone_ = false;
    DialMethod method_ = DialMethod::Tone;
    std::string messageText_;
};

// A scripted line for tests: devices and answers set beforehand, messages
// sent by the test when it likes.
class SimulatedLine : public ILineDevice {
public:
    struct Script {
        bool initializes = true;
        int devices = 1;
        bool versionOk = true;
        bool opens = true;
        bool hasLine = true;
        bool acceptsCall = true;
    };
    explicit SimulatedLine(Script script) : script_(script) {}

    bool Initialize(std::function<void(const LineMessage&)> callback) override;
    int DeviceCount() override { return script_.devices; }
    bool NegotiateVersion() override { return script_.versionOk; }
    bool OpenLine() override;
    bool HasLine() override { return open_ && script_.hasLine; }
    bool MakeCall(const std::string& address) override;
    void DeallocateCall() override { ++deallocated; }
    void CloseLine() override { open_ = false; }
    void Shutdown() override;

    // Delivers a message as the service would.
    void Send(const LineMessage& message);

    Script script_;
    std::vector<std::string> calls;  // the addresses asked for
    int initializations = 0, shutdowns = 0, deallocated = 0;

private:
    std::function<void(const LineMessage&)> callback_;
    bool open_ = false;
};

}  // namespace kv
