/*
 * Drives the call status form and the dial dispatcher through a scripted line and a scripted
 * modem, checking what the form shows, when it redials or closes, and what reaches the device.
 * FakeClock takes over the form's scheduler, so delayed steps run only when a test advances it.
 * Tests call Controller().Tick() by hand after each line message before reading the state. A
 * SimulatedLine made from script_ through lines_ records each dialed string, and a ScriptedModem
 * on a pseudo-terminal records every command line. init gives each test a fresh settings folder,
 * histories, beep count and dispatcher.
 */
#include "comm/call_status_form.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <map>

#include "comm/beep.h"
#include "comm/dial_and_mail.h"
#include "core/action_history.h"
#include "core/dial_string.h"
#include "core/settings_pool.h"
#include "platform/shell_open.h"
#include "phone_texts.h"
#include "scripted_modem.h"
#include "support/temp_dir.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::ModemAnswering;
using kvtest::ScriptedModem;

namespace {

// The form's delayed steps, run when the test moves the clock.
struct FakeClock {
    // Every step the form schedules lands in pending under the fake time it falls due (now + ms),
    // and nothing runs until Advance. The tests install the clock before show(), so the first
    // steps are caught.
    void Install(TTapiStatusForm& form) {
        form.SetScheduler([this](int ms, std::function<void()> step) { pending.emplace(now + ms, std::move(step)); });
    }
    // Runs due steps in time order and sets now to each step's due time first, so a step scheduled
    // by a running step is timed from it and still runs in this call if it falls due in the
    // window. Example: now 0, a step at 300 schedules one 10 later; Advance(300) runs the first,
    // finds 310 > 300 and stops with now = 300. Steps due at the same time run in the order they
    // were scheduled.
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
    int now = 0;
    std::multimap<int, std::function<void()>> pending;
};

// Through the OnCreated hook, each dialer the form creates for the modem gets short open and
// hang-up pauses and a short init timeout, so modem tests end within the QTRY waits. The tests set
// it before show().
void ShortenModemWaits(TTapiStatusForm& form) {
    form.DirectComm()->OnCreated = [](TDDialer& d) {
        d.Core().openPauseMs = 10;
        d.Core().initTimeoutMs = 300;
        d.Core().hangUpPauseMs = 20;
    };
}

// The status text the tests compare after each Tick.
QString State(const TTapiStatusForm& form) { return form.TapiStatusEdit->text(); }

}  // namespace

// Slots build a TTapiStatusForm directly with lines_ as its line factory, or go through
// dialer_->Dial, which opens the form modally. Those tests act on the form from a zero-delay timer
// that finds it as the active modal widget.
class TestCallStatusForm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<kvtest::TempDir> dir_;
    SimulatedLine* line_ = nullptr;
    SimulatedLine::Script script_;
    ActionHistories histories_;
    FakeShellOpen shell_;
    std::unique_ptr<DialDispatcher> dialer_;
    // The scripted line every line dial of the test uses.
    LineDeviceFactory lines_ = [this] {
        // line_ points at the latest line made, while the returned pointer owns it. line_ stays
        // usable only as long as its owner keeps the line.
        auto line = std::make_unique<SimulatedLine>(script_);
        line_ = line.get();
        return line;
    };

    // A dispatcher dialing on the scripted line, its beeps counted.
    void NewDialer(DialStatusWindowFactory factory = {}) {
        // With the default empty factory, the dispatcher makes its own windows.
        // modemFailureClosesTheWindowAndIsShown passes one that shortens the modem waits of each
        // window.
        dialer_ = std::make_unique<DialDispatcher>(shell_, histories_, std::move(factory));
        dialer_->SetLineDevices(lines_);
        dialer_->SetBeep([this] { ++beeps_; });
    }
    int beeps_ = 0;

    // Line dialing with the dial method and dial tone wait off. The first test turns both on and
    // expects the letters in front of the number: "9555" -> "PW9555".
    DialOptions LineOptions() {
        DialOptions o;
        o.UseSystemDialer = kDialLine;
        o.DialMethod = false;
        o.WaitDialtone = false;
        return o;
    }
    // Shown and through its first attempt.
    void Start(TTapiStatusForm& form, FakeClock& clock) {
        clock.Install(form);
        form.show();
        // QTRY waits on the real event loop for the first attempt. The 300 fake ms then run the
        // steps that attempt scheduled.
        QTRY_VERIFY(form.Controller().AttemptCount() == 1);
        clock.Advance(300);
    }

private slots:
    // Each test starts with its own settings folder, empty histories, no line and no beeps, so
    // counts never carry over between tests.
    void init() {
        dir_ = std::make_unique<kvtest::TempDir>();
        SetIniFolder(dir_->path());
        script_ = {};
        line_ = nullptr;
        histories_ = {};
        beeps_ = 0;
        NewDialer();
    }
    void cleanup() {
        dialer_.reset();
        IniPool().Clear();
    }

    void waitForToneAndPulseReachTheLineInFront() {
        DialOptions o = LineOptions();
        o.WaitDialtone = true;
        o.DialMethod = true;
        TTapiStatusForm form(o, "9555", nullptr, lines_);
        FakeClock clock;
        Start(form, clock);
        QCOMPARE(line_->calls, std::vector<std::string>{"PW9555"});
        QCOMPARE(form.windowTitle(), QString("Вызов абонента"));
        QCOMPARE(form.Label4->text(), QString("Состояние:"));
        QVERIFY(form.Label1->font().bold());
        QCOMPARE(form.AbonentLabel->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    }

    // With RedialPauseV = 5, the Tick that handles Busy starts the countdown at 05, and each
    // further Tick takes one off: four more reach 01, a fifth 00. Only then do 20 fake ms start
    // attempt 2, shown in the title, and 300 more dial a second time, with the form still open.
    void busyWithRedialPauseCountsDownThenRedials() {
        DialOptions o = LineOptions();
        o.RedialOnBusy = true;
        o.RedialPause = true;
        o.RedialPauseV = 5;
        TTapiStatusForm form(o, "555", nullptr, lines_);
        FakeClock clock;
        Start(form, clock);
        line_->Send({LineMessage::CallState, 0, LineCallState::Busy, true});
        form.Controller().Tick();
        QCOMPARE(State(form), QString("Пауза (05)..."));
        for (int i = 0; i < 4; ++i) form.Controller().Tick();
        QCOMPARE(State(form), QString("Пауза (01)..."));
        form.Controller().Tick();
        QCOMPARE(State(form), QString("Пауза (00)..."));
        clock.Advance(20);
        QCOMPARE(form.windowTitle(), QString("Вызов абонента (попытка 2)"));
        clock.Advance(300);
        QCOMPARE(line_->calls.size(), size_t(2));
        QVERIFY(form.isVisible());
    }

    // The test sets RedialOnBusy, yet a call that connects and then disconnects is also dialed
    // again: after 300 fake ms there is a second attempt and a second dial on the line.
    void normalEndWithRedialRedials() {
        DialOptions o = LineOptions();
        o.RedialOnBusy = true;
        TTapiStatusForm form(o, "555", nullptr, lines_);
        FakeClock clock;
        Start(form, clock);
        line_->Send({LineMessage::CallState, 0, LineCallState::Connected, true});
        form.Controller().Tick();
        QCOMPARE(State(form), QString("Связь установлена."));
        line_->Send({LineMessage::CallState, 0, LineCallState::Disconnected, true});
        form.Controller().Tick();
        clock.Advance(300);
        QCOMPARE(form.Controller().AttemptCount(), 2);
        QCOMPARE(line_->calls.size(), size_t(2));
    }

    // Without redial, Busy switches the state to closing, but the form stays up until 10 fake ms
    // pass. It then hides with a Rejected result.
    void busyWithoutRedialCloses() {
        TTapiStatusForm form(LineOptions(), "555", nullptr, lines_);
        FakeClock clock;
        Start(form, clock);
        line_->Send({LineMessage::CallState, 0, LineCallState::Busy, true});
        form.Controller().Tick();
        QCOMPARE(State(form), QString("Закрытие соединения..."));
        QVERIFY(form.isVisible());
        clock.Advance(10);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    // The timer lambda runs inside the modal loop. It reads the labels, makes a second Dial while
    // the first is up, then closes the form. The second dial only beeps (beeps_ == 1), yet both
    // land in the history. The 200-character name is cut to under 100 characters ending in "...",
    // and the empty description shows a placeholder.
    void dialShowsLabelsAndASecondDialBeeps() {
        QWidget window;
        ScriptedPrompts prompts(window);
        QString abonent, description;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TTapiStatusForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            abonent = form->AbonentLabel->text();
            description = form->DescriptionLabel->text();
            dialer_->Dial(LineOptions(), "", "1", "", &window, "", "");
            form->CloseButton->click();
        });
        const std::string longName(200, 'W');
        dialer_->Dial(LineOptions(), "", "555", "", &window, "", longName);
        QVERIFY(abonent.endsWith("..."));
        QVERIFY(abonent.size() > 3 && abonent.size() < 100);
        QCOMPARE(description, QString("(нет)"));
        QCOMPARE(beeps_, 1);
        QVERIFY(!dialer_->Busy());
        QCOMPARE(histories_.calls.size(), size_t(2));
    }

    // Without a line factory, the form reports no devices. The lambda waits until the error box
    // has been asked before it reads the state and rejects, and exactly one box is shown.
    void withoutALineTheStateSaysNoDevices() {
        dialer_->SetLineDevices({});
        QWidget window;
        ScriptedPrompts prompts(window);
        QString state;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TTapiStatusForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            QTRY_VERIFY(!prompts.asked().empty());
            state = form->TapiStatusEdit->text();
            form->reject();
        });
        dialer_->Dial(LineOptions(), "", "555", "", &window, "x", "");
        QCOMPARE(state, QString("Нет устройств TAPI."));
        // The refused call's box came once.
        QCOMPARE(prompts.asked().size(), size_t(1));
        QVERIFY(prompts.asked()[0].text.startsWith("Ошибка инициализации телефонного соединения!"));
    }

    // The number text holds CR LF and an AT command after it. Neither the command nor the 1 after
    // the semicolon reaches the dial: each attempt sends init ATX2X4, then ATX4DT555. BUSY shows
    // as busy after a Tick, and 200 fake ms later both commands repeat.
    void modemBusyRedialsAndTheNumberIsOneCleanCommand() {
        ScriptedModem modem(ModemAnswering({"\r\nBUSY\r\n"}));
        DialOptions o;
        o.UseSystemDialer = kDialModem;
        o.DialMethod = false;
        o.PortDevice = modem.SlavePath().toStdString();
        o.RedialOnBusy = true;
        TTapiStatusForm form(o, MakeDialString("", "555\r\nAT&F&W;1", ""));
        ShortenModemWaits(form);
        FakeClock clock;
        clock.Install(form);
        form.show();
        QTRY_VERIFY(modem.Received().contains("ATX4DT"));
        QTRY_COMPARE(form.ModemStatus(), LoadStr(Str::TapiBusy));
        form.Controller().Tick();
        QCOMPARE(State(form), QString("Занято."));
        clock.Advance(200);
        QTRY_COMPARE(modem.Count("ATX4DT555"), 2);
        QCOMPARE(modem.Commands(), (QList<QByteArray>{"ATX2X4", "ATX4DT555", "ATX2X4", "ATX4DT555"}));
    }

    // Each phone text reaches the modem as its number alone, after the
    // user's prefix: no word of it becomes a dial modifier, no extension is
    // glued on.
    void modemDialsTheNumberAlone_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("command");
        // Rows are named by the written text. The expected command is a tone dial with the prefix
        // "9,", e.g. "8 (812) 555-12-34" -> ATX4DT9,88125551234.
        for (const kvtest::PhoneText& p : kvtest::kPhoneTexts)
            QTest::newRow(p.written) << QString::fromUtf8(p.written) << QByteArray("ATX4DT9,") + p.dialed;
    }
    void modemDialsTheNumberAlone() {
        QFETCH(QString, written);
        QFETCH(QByteArray, command);
        ScriptedModem modem(ModemAnswering({}));
        QVERIFY(modem.ok());
        DialOptions o;
        o.UseSystemDialer = kDialModem;
        o.DialMethod = false;
        o.PortDevice = modem.SlavePath().toStdString();
        TTapiStatusForm form(o, MakeDialString("9,", FromQ(written), ""));
        ShortenModemWaits(form);
        FakeClock clock;
        clock.Install(form);
        form.show();
        // The script answers the dial with nothing, so the form stays on the dial while the two
        // recorded lines are checked.
        QTRY_COMPARE(modem.Commands().size(), 2);
        QCOMPARE(modem.Commands(), (QList<QByteArray>{"ATX2X4", command}));
    }

    void modemRepliesShowTheirTexts_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("state");
        QTest::newRow("no carrier") << QByteArray("\r\nNO CARRIER\r\n") << "Разрыв соединения...";
        QTest::newRow("no dialtone") << QByteArray("\r\nNO DIALTONE\r\n") << "Нет сигнала в линии";
        QTest::newRow("no dial tone") << QByteArray("\r\nNO DIAL TONE\r\n") << "Нет сигнала в линии";
    }
    // Each reply to the dial shows its own state after a Tick, and the form stays open. Both
    // spellings of no dial tone map to one text. DialMethod is left unset here, and the dial goes
    // out as ATX4DP5 followed by CR LF.
    void modemRepliesShowTheirTexts() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, state);
        ScriptedModem modem(ModemAnswering({reply}));
        DialOptions o;
        o.UseSystemDialer = kDialModem;
        o.PortDevice = modem.SlavePath().toStdString();
        TTapiStatusForm form(o, "5", nullptr, lines_);
        ShortenModemWaits(form);
        FakeClock clock;
        clock.Install(form);
        form.show();
        // The status leaving "dialing" shows that the reply was read.
        QTRY_VERIFY(!form.ModemStatus().empty() && form.ModemStatus() != LoadStr(Str::TapiDialing));
        QVERIFY(modem.Received().contains("ATX4DP5\r\n"));
        form.Controller().Tick();
        QCOMPARE(State(form), state);
        QVERIFY(form.isVisible());
    }

    // The modem's script is empty, so init gets no answer and the first attempt fails through the
    // shortened timeout. Dial returns only after the form closes, with one error box and the
    // dispatcher no longer busy.
    void modemFailureClosesTheWindowAndIsShown() {
        ScriptedModem modem({});
        DialOptions o;
        o.UseSystemDialer = kDialModem;
        o.PortDevice = modem.SlavePath().toStdString();
        NewDialer([](const DialOptions& options, const std::string& dialString, QWidget* owner) {
            auto window = CreateDialStatusWindow(options, dialString, owner, {});
            ShortenModemWaits(static_cast<TTapiStatusForm&>(*window));
            return window;
        });
        QWidget window;
        ScriptedPrompts prompts(window);
        dialer_->Dial(o, "", "555", "", &window, "", "");
        QCOMPARE(prompts.asked().size(), size_t(1));
        QVERIFY(prompts.asked()[0].text.startsWith("Ошибка инициализации модема."));
        QVERIFY(!dialer_->Busy());

        // A port that cannot open fails the first attempt the same way.
        prompts.Clear();
        // A path in the temp folder that does not exist, so the box carries error 2, the errno for
        // a missing file.
        o.PortDevice = (dir_->path() / "none").string();
        dialer_->Dial(o, "", "555", "", &window, "", "");
        QCOMPARE(prompts.asked().size(), size_t(1));
        QCOMPARE(prompts.asked()[0].text, QString("Error accessing specified device (Error: 2) "));
    }
};

QTEST_MAIN(TestCallStatusForm)
#include "test_call_status_form.moc"
