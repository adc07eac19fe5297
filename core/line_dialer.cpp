/*
 * Drives one telephone line through an ILineDevice. TTapiDial opens the line in Init, dials
 * TelephonNo in MakeCall and releases the line in Shutdown. The device reports back through the
 * callback given at Initialize, and OnLineMessage turns those reports into messageText_.
 * NoLineDevice answers for a desktop with no telephony, and SimulatedLine follows a script and
 * records each call.
 */
#include "core/line_dialer.h"

namespace kv {

namespace {

// A desktop without a telephony service: initialising works, no device.
class NoLineDevice : public ILineDevice {
public:
    bool Initialize(std::function<void(const LineMessage&)>) override { return true; }
    int DeviceCount() override { return 0; }
    bool NegotiateVersion() override { return false; }
    bool OpenLine() override { return false; }
    bool HasLine() override { return false; }
    bool MakeCall(const std::string&) override { return false; }
    void DeallocateCall() override {}
    void CloseLine() override {}
    void Shutdown() override {}
};

constexpr size_t kMaxAddress = 255;

}  // namespace

// Initialising this device succeeds, but it has no devices, so Init ends with TapiNoDevices.
std::unique_ptr<ILineDevice> CreateSystemLineDevice() { return std::make_unique<NoLineDevice>(); }

std::unique_ptr<ILineDevice> CreateLineDevice(const LineDeviceFactory& factory) {
    return factory ? factory() : CreateSystemLineDevice();
}

TTapiDial::TTapiDial(std::unique_ptr<ILineDevice> line) : line_(std::move(line)) {}

TTapiDial::~TTapiDial() {
    // Cleared first so the TapiUnloaded status that Shutdown reports is not sent to the owner
    // during destruction.
    OnNotify = nullptr;
    Shutdown();
}

void TTapiDial::Status(Str text, bool notify) {
    messageText_ = LoadStr(text);
    if (notify && OnNotify) OnNotify(messageText_);
}

bool TTapiDial::Init() {
    Status(Str::TapiInitializing, true);
    initialized_ = line_->Initialize([this](const LineMessage& m) { OnLineMessage(m); });
    if (!initialized_) return false;
    // Count_ means no failure. The checks stop at the first step that fails, and lineOpen_ takes
    // the OpenLine result.
    Str failure = Str::Count_;
    if (line_->DeviceCount() <= 0) failure = Str::TapiNoDevices;
    else if (!line_->NegotiateVersion()) failure = Str::TapiBadVersion;
    else if (!(lineOpen_ = line_->OpenLine())) failure = Str::TapiOpenFailed;
    if (failure != Str::Count_) {
        // The device is shut down here and initialized_ is cleared, so a later Shutdown does not
        // shut it down again.
        line_->Shutdown();
        initialized_ = false;
        Status(failure, true);
        return false;
    }
    if (!line_->HasLine()) {
        // The device stays initialised and open here, so only Shutdown releases it.
        Status(Str::TapiNoLine, true);
        return false;
    }
    Status(Str::TapiInitializing, true);
    return true;
}

void TTapiDial::MakeCall() {
    if (TelephonNo.empty()) return;
    // A number longer than kMaxAddress (255) is dialled as its first 255 characters.
    hasCall_ = line_->MakeCall(TelephonNo.substr(0, kMaxAddress));
    if (!hasCall_) Status(Str::TapiCallError, true);
    // After a call error the user is told, and the line is restarted; Init then reports its own
    // status through OnNotify.
    if (messageText_ == LoadStr(Str::TapiCallError)) {
        if (ShowErrorBox) ShowErrorBox(LoadStr(Str::TapiMakeCallFailed));
        Shutdown();
        Init();
    }
}

void TTapiDial::Shutdown() {
    if (lineOpen_) line_->CloseLine();
    if (initialized_) line_->Shutdown();
    // The flags are cleared whatever was open, so a second Shutdown releases nothing.
    lineOpen_ = initialized_ = hasCall_ = false;
    Status(Str::TapiUnloaded, true);
}

void TTapiDial::SetDialTone(bool on) {
    if (on == dialTone_) return;
    dialTone_ = on;
    if (on) TelephonNo.insert(0, "W");
    else if (!TelephonNo.empty()) TelephonNo.erase(0, 1);
}

void TTapiDial::SetDialMethod(DialMethod method) {
    if (method == method_) return;
    method_ = method;
    // A missing method letter gets a new first character, and an existing one is replaced: "555"
    // becomes "T555" for tone, and "T555" becomes "P555" for pulse.
    if (TelephonNo.empty() || (TelephonNo[0] != 'T' && TelephonNo[0] != 'P')) TelephonNo.insert(0, " ");
    TelephonNo[0] = method == DialMethod::Pulse ? 'P' : 'T';
}

void TTapiDial::OnLineMessage(const LineMessage& m) {
    if (m.kind == LineMessage::Reply) {
        // Statuses from the device only set messageText_; OnNotify is not called.
        messageText_ = LoadStr(m.result < 0 ? Str::TapiNoSignal : Str::TapiLineOk);
        return;
    }
    if (m.kind != LineMessage::CallState) return;
    switch (m.state) {
    case LineCallState::Idle:
        // An Idle that carries a call frees that call and clears hasCall_; an Idle without one
        // changes nothing.
        if (m.hasCall) {
            line_->DeallocateCall();
            hasCall_ = false;
            messageText_ = LoadStr(Str::TapiIdle);
        }
        break;
    case LineCallState::Dialing:
    case LineCallState::Proceeding: messageText_ = LoadStr(Str::TapiDialing); break;
    case LineCallState::Busy: messageText_ = LoadStr(Str::TapiBusy); break;
    case LineCallState::Connected:
        if (m.hasCall) messageText_ = LoadStr(Str::TapiConnected);
        break;
    case LineCallState::Disconnected: messageText_ = LoadStr(Str::TapiDisconnected); break;
    case LineCallState::Other: break;
    }
}

// --- the scripted line ---------------------------------------------------------

bool SimulatedLine::Initialize(std::function<void(const LineMessage&)> callback) {
    ++initializations;
    if (!script_.initializes) return false;
    callback_ = std::move(callback);
    return true;
}

bool SimulatedLine::OpenLine() {
    open_ = script_.opens;
    return open_;
}

bool SimulatedLine::MakeCall(const std::string& address) {
    // Each address is recorded, even one the line refuses.
    calls.push_back(address);
    return open_ && script_.acceptsCall;
}

void SimulatedLine::Shutdown() {
    ++shutdowns;
    callback_ = nullptr;
}

void SimulatedLine::Send(const LineMessage& message) {
    if (callback_) callback_(message);
}

}  // namespace kv
