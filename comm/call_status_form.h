#pragma once
// The call-progress window: who is called, the number, the description and
// the state of the call, with Redial and Close.  It dials by the telephony
// line or by the modem and redials by itself when the options say so.
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "comm/dial_and_mail.h"
#include "comm/modem_port.h"
#include "core/call_progress.h"
#include "core/line_dialer.h"
#include "ui/zt_form.h"

class QLabel;
class QPushButton;
class QTimer;

namespace kv {

class TTapiStatusForm : public TZTDialog, public IDialStatusWindow, private ICallProgressView {
    Q_OBJECT
public:
    // Raises kv::Exception for a method other than the line (1) and the modem (2).
    // Method 1 dials on the line `lineDevices` makes (empty: the desktop's).
    TTapiStatusForm(const DialOptions& options, const std::string& dialString, QWidget* parent = nullptr,
                    const LineDeviceFactory& lineDevices = {});
    ~TTapiStatusForm() override;
    void ApplyLanguage() override;

    void SetLabels(const std::string& contactName, const std::string& number,
                   const std::string& description) override;
    // Modal.  A dialer failure closes the window and is shown afterwards as
    // the program shows its errors.
    void ShowModal() override;

    // Method 1: the line dialer; method 2: the modem holder (the other null).
    TTapiDial* TapiDial() const { return tapiDial_.get(); }
    TDirectCommWrp* DirectComm() const { return directComm_.get(); }
    CallProgressController& Controller() { return *controller_; }
    // The modem's state text, written by its handlers.
    const std::string& ModemStatus() const { return modemStatus_; }

    // Runs the delayed steps through `after` instead of timers (tests).
    using Scheduler = std::function<void(int ms, std::function<void()> step)>;
    void SetScheduler(Scheduler after) { scheduler_ = std::move(after); }

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* AbonentLabel;
    QLabel* NumberLabel;
    QLabel* DescriptionLabel;
    QLabel* TapiStatusEdit;
    QPushButton* RedialButton;
    QPushButton* CloseButton;
    QTimer* WatchTimer;

protected:
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void done(int result) override;

private:
    class LineDialer;
    class ModemDialer;

    // ICallProgressView
    void SetCaption(const std::string& text) override;
    void SetState(const std::string& text) override;
    void SetButtonsEnabled(bool enabled) override;
    void StartWatch() override;
    void StopWatch() override;
    void After(int ms, std::function<void()> step) override;
    void CloseWindow() override;
    void Fail(const std::string& message) override;

    void SetFitted(QLabel* label, const std::string& text);

    std::unique_ptr<TTapiDial> tapiDial_;
    std::unique_ptr<TDirectCommWrp> directComm_;
    std::unique_ptr<ICallDialer> dialer_;
    std::unique_ptr<CallProgressController> controller_;
    std::string modemStatus_;
    std::string failure_;
    Scheduler scheduler_;
    bool started_ = false;
    bool closing_ = false;
};

// The program's progress window for the dispatcher.
std::unique_ptr<IDialStatusWindow> CreateDialStatusWindow(const DialOptions& options, const std::string& dialString,
                                                          QWidget* owner, const LineDeviceFactory& lineDevices);

}  // namespace kv
