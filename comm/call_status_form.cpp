/*
 * Runs the window that shows a call's progress and dials it by one of two methods, a telephony
 * line or a modem, chosen from the dial options when the window is built. The window, as the view,
 * and the chosen dialer are handed to a CallProgressController, which decides what happens. The
 * window passes it the watch timer's ticks, the button clicks, the first showing and the closing.
 * Timed steps go through After, so an injected scheduler can replace the real timers. A failure
 * reported while dialing is stored and shown only after the modal run has ended.
 */
#include "comm/call_status_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "core/errors.h"
#include "kv_strings.h"
#include "ui/ask.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

// Method 1: the telephony line.
class TTapiStatusForm::LineDialer : public ICallDialer {
public:
    explicit LineDialer(TTapiStatusForm& form) : form_(form) {}
    // Sends the line's notices to the controller as status text and opens the line. The call is
    // placed 300 ms later, and only then is the start reported.
    void Attempt(std::function<void()> started) override {
        TTapiDial& dial = *form_.tapiDial_;
        dial.OnNotify = [this](const std::string& text) { form_.controller_->ShowStatus(text); };
        dial.Init();
        // The line wants a moment between opening and the call.
        form_.After(300, [this, started] {
            form_.tapiDial_->MakeCall();
            started();
        });
    }
    // The notice handler is cleared before Shutdown, so no notice given during or after shutdown
    // reaches the controller. Completion is reported at once.
    void HangUp(std::function<void()> done) override {
        form_.tapiDial_->OnNotify = nullptr;
        form_.tapiDial_->Shutdown();
        done();
    }
    std::string StatusText() const override { return form_.tapiDial_->MessageText(); }

private:
    TTapiStatusForm& form_;
};

// Method 2: the modem.
class TTapiStatusForm::ModemDialer : public ICallDialer {
public:
    explicit ModemDialer(TTapiStatusForm& form) : form_(form) {}
    // The last modem status is cleared, so StatusText is empty until a modem event sets it. Unlike
    // the line, the start is reported right after Dial.
    void Attempt(std::function<void()> started) override {
        form_.SetState(LoadStr(Str::TapiInitializing));
        form_.modemStatus_.clear();
        form_.directComm_->CreateDialer();
        form_.directComm_->Dial();
        started();
    }
    // The dialer is freed 200 ms after the port is closed. The wait goes through After, so an
    // injected scheduler controls it.
    void HangUp(std::function<void()> done) override {
        form_.directComm_->Close();
        form_.After(200, [this, done] {
            form_.directComm_->FreeDialer();
            done();
        });
    }
    std::string StatusText() const override { return form_.modemStatus_; }

private:
    TTapiStatusForm& form_;
};

// The controller is created last because it needs both the view and the dialer. The connected
// handlers only run once control is back in the event loop, so by then controller_ exists.
TTapiStatusForm::TTapiStatusForm(const DialOptions& options, const std::string& dialString, QWidget* parent,
                                 const LineDeviceFactory& lineDevices)
    : TZTDialog(parent) {
    setObjectName("TTapiStatusForm");
    // Tag 1 makes the bold name labels and tag 2 the dark blue value labels.
    const auto makeLabel = [this](const char* name, int tag) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        QFont font = label->font();
        if (tag == 1) font.setBold(true);
        label->setFont(font);
        if (tag == 2) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
            label->setPalette(palette);
        }
        return label;
    };
    Label1 = makeLabel("Label1", 1);
    Label2 = makeLabel("Label2", 1);
    Label3 = makeLabel("Label3", 1);
    Label4 = makeLabel("Label4", 1);
    AbonentLabel = makeLabel("AbonentLabel", 2);
    NumberLabel = makeLabel("NumberLabel", 2);
    DescriptionLabel = makeLabel("DescriptionLabel", 2);
    TapiStatusEdit = makeLabel("TapiStatusEdit", 2);
    RedialButton = new QPushButton(this);
    RedialButton->setObjectName("RedialButton");
    CloseButton = new QPushButton(this);
    CloseButton->setObjectName("CloseButton");
    WatchTimer = new QTimer(this);
    WatchTimer->setInterval(1000);

    auto* grid = new QGridLayout;
    const QLabel* names[] = {Label1, Label2, Label3, Label4};
    QLabel* values[] = {AbonentLabel, NumberLabel, DescriptionLabel, TapiStatusEdit};
    // Each row holds a name and its value, and column 1 stretches so the values take the spare
    // width.
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(const_cast<QLabel*>(names[row]), row, 0);
        grid->addWidget(values[row], row, 1);
    }
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RedialButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The fixed width is what SetFitted measures the value labels against.
    setFixedWidth(340);

    connect(WatchTimer, &QTimer::timeout, this, [this] { controller_->Tick(); });
    connect(RedialButton, &QPushButton::clicked, this, [this] { controller_->RedialClicked(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { controller_->CloseClicked(); });

    switch (options.UseSystemDialer) {
    case kDialLine:
        tapiDial_ = std::make_unique<TTapiDial>(CreateLineDevice(lineDevices));
        // The number first, so the wait-for-tone "W" and the method letter
        // are put in front of it rather than lost when it is set.
        tapiDial_->TelephonNo = dialString;
        tapiDial_->SetDialTone(options.WaitDialtone);
        tapiDial_->SetDialMethod(options.DialMethod ? DialMethod::Pulse : DialMethod::Tone);
        tapiDial_->ShowErrorBox = [this](const std::string& text) { ShowError(this, text); };
        dialer_ = std::make_unique<LineDialer>(*this);
        break;
    case kDialModem: {
        directComm_ = std::make_unique<TDirectCommWrp>();
        directComm_->InitStr = options.ModemInitString;
        // A PortID outside 0..7 leaves PortIndex at its default.
        if (options.PortID >= 0 && options.PortID <= 7) directComm_->PortIndex = options.PortID;
        directComm_->PortDevice = options.PortDevice;
        directComm_->NumberToDial = dialString;
        directComm_->Pulse = options.DialMethod;
        ModemEvents& e = directComm_->Events;
        // Builds an event handler that stores the given text as the modem status, which the
        // controller reads through StatusText.
        const auto status = [this](Str text) { return [this, text] { modemStatus_ = LoadStr(text); }; };
        e.NoDialTone = status(Str::TapiNoSignal);
        e.Busy = status(Str::TapiBusy);
        e.Dial = status(Str::TapiDialing);
        e.Error = [this](int) { modemStatus_ = LoadStr(Str::TapiCallError); };
        e.HangUp = status(Str::ModemHangUp);
        e.NoCarrierReceived = status(Str::ModemHangUp);
        e.MessageBox = [this](const std::string& text, const std::string& caption) {
            PromptsFor(this)->Error(this, ToQ(caption), ToQ(text));
        };
        // A communication failure ends the window through Fail, with the error's message.
        e.Failure = [this](const ECommError& error) { Fail(error.what()); };
        dialer_ = std::make_unique<ModemDialer>(*this);
        break;
    }
    default:
        throw Exception("no progress window for this dial method");
    }
    ICallProgressView& view = *this;
    controller_ = std::make_unique<CallProgressController>(
        view, *dialer_, CallProgressOptions{options.RedialOnBusy, options.RedialPause, options.RedialPauseV});
    Loaded();
}

// Stopping the timer keeps a Tick from reaching the controller while the window is being
// destroyed. Clearing OnNotify stops line notices from calling into this window.
TTapiStatusForm::~TTapiStatusForm() {
    WatchTimer->stop();
    if (tapiDial_) tapiDial_->OnNotify = nullptr;
    if (directComm_) directComm_->FreeDialer();
}

void TTapiStatusForm::ApplyLanguage() {
    setWindowTitle(ToQ(LoadStr(Str::CallCaption)));
    Label1->setText(ToQ(LoadStr(Str::CallLabel1)));
    Label2->setText(ToQ(LoadStr(Str::CallLabel2)));
    Label3->setText(ToQ(LoadStr(Str::CallLabel3)));
    Label4->setText(ToQ(LoadStr(Str::CallLabel4)));
    RedialButton->setText(ToQ(LoadStr(Str::CallRedialBtn)));
    RedialButton->setToolTip(ToQ(LoadStr(Str::CallRedialHint)));
    CloseButton->setText(ToQ(LoadStr(Str::CallCloseBtn)));
    CloseButton->setToolTip(ToQ(LoadStr(Str::CallCloseHint)));
}

// The layout is activated first so the label's geometry is current. For example, with a width of
// 340, a label left edge of 90 and a right margin of 11, FitText gets 239 pixels and a measure in
// pixels for this font.
void TTapiStatusForm::SetFitted(QLabel* label, const std::string& text) {
    layout()->activate();
    const int available = width() - label->geometry().left() - layout()->contentsMargins().right();
    const QFontMetrics metrics(label->font());
    label->setText(ToQ(FitText(text, available, [&metrics](const std::string& s) {
        return metrics.horizontalAdvance(ToQ(s));
    })));
}

void TTapiStatusForm::SetLabels(const std::string& contactName, const std::string& number,
                                const std::string& description) {
    SetFitted(AbonentLabel, contactName);
    SetFitted(NumberLabel, number);
    SetFitted(DescriptionLabel, description);
}

// The failure is shown over the owner, after this window has closed.
void TTapiStatusForm::ShowModal() {
    exec();
    if (!failure_.empty()) ShowError(parentWidget(), failure_);
}

// started_ makes the controller's Shown run once, even if the window is shown again. It runs from
// the event loop after the show, and is skipped if closing began in the meantime.
void TTapiStatusForm::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    if (started_) return;
    started_ = true;
    QTimer::singleShot(0, this, [this] {
        if (!closing_) controller_->Shown();
    });
}

// closing_ makes Closing run once, before the base class closes the dialog. It also cancels a
// Shown that is still queued.
void TTapiStatusForm::done(int result) {
    if (!closing_) {
        closing_ = true;
        controller_->Closing();
    }
    TZTDialog::done(result);
}

// Dragging with the left button anywhere on the window moves it through the system.
void TTapiStatusForm::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && windowHandle()) windowHandle()->startSystemMove();
    TZTDialog::mousePressEvent(e);
}

void TTapiStatusForm::SetCaption(const std::string& text) { setWindowTitle(ToQ(text)); }

// repaint paints the text at once instead of waiting for the next pass of the event loop.
void TTapiStatusForm::SetState(const std::string& text) {
    TapiStatusEdit->setText(ToQ(text));
    TapiStatusEdit->repaint();
}

void TTapiStatusForm::SetButtonsEnabled(bool enabled) {
    RedialButton->setEnabled(enabled);
    CloseButton->setEnabled(enabled);
}

// While a scheduler_ is set, the watch timer is never started.
void TTapiStatusForm::StartWatch() {
    if (!scheduler_) WatchTimer->start();
}

void TTapiStatusForm::StopWatch() { WatchTimer->stop(); }

// The single-shot timer is tied to this window, so the step is dropped if the window goes first.
void TTapiStatusForm::After(int ms, std::function<void()> step) {
    if (scheduler_) scheduler_(ms, std::move(step));
    else QTimer::singleShot(ms, this, std::move(step));
}

// reject goes through done, so Closing still reaches the controller.
void TTapiStatusForm::CloseWindow() { reject(); }

// The message is kept for ShowModal to show, and the timer stops so no further ticks run.
void TTapiStatusForm::Fail(const std::string& message) {
    failure_ = message;
    WatchTimer->stop();
    // Closed from the event loop: the failing dialer is still on the stack.
    QTimer::singleShot(0, this, [this] { reject(); });
}

// The form is returned as the status-window interface.
std::unique_ptr<IDialStatusWindow> CreateDialStatusWindow(const DialOptions& options, const std::string& dialString,
                                                          QWidget* owner, const LineDeviceFactory& lineDevices) {
    auto form = std::make_unique<TTapiStatusForm>(options, dialString, owner, lineDevices);
    return form;
}

}  // namespace kv
