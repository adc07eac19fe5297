/*
 * Tests the modem dialer's state machine against a port that only records what it is asked to do.
 * Dial starts a 1000 ms timer, and its expiry writes the init string. A finished write arms a
 * 15001 ms reply wait, and the reply to init (OK or ERROR) leads to the dial command; silence
 * closes the port with a failure. Incoming bytes are split into lines at LF, and each line is
 * classified and reported through the ModemEvents callbacks, which the fixture logs by name.
 */
#include "core/modem.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

namespace {

// Each write is kept in order, and timer holds the last started interval, or -1 once stopped.
// Close only clears open, so a test can reopen the port by setting open again.
struct FakePort : IModemPort {
    void Write(const std::string& bytes) override { writes.push_back(bytes); }
    bool IsOpen() const override { return open; }
    void Close() override { open = false; }
    void StartTimer(int ms) override { timer = ms; }
    void StopTimer() override { timer = -1; }
    std::vector<std::string> writes;
    bool open = true;
    int timer = -1;
};

class ModemTest : public ::testing::Test {
protected:
    ModemTest() : modem(port, Events()) {
        modem.SetInitStr("ATX2X4");
        modem.SetNumberToDial("5551234");
    }
    ModemEvents Events() {
        ModemEvents e;
        // Each callback appends a fixed name, so log shows the order in which events fired.
        const auto note = [this](const char* what) { return [this, what] { log.push_back(what); }; };
        e.NoDialTone = note("nodialtone");
        e.Busy = note("busy");
        e.Dial = note("dial");
        e.HangUp = note("hangup");
        e.HangUpDone = note("hangupdone");
        e.NoCarrierReceived = note("nocarrier");
        e.OkReceived = note("ok");
        e.ErrorReceived = note("error");
        e.MessageBox = [this](const std::string& text, const std::string&) { boxes.push_back(text); };
        e.Failure = [this](const ECommError& error) { failures.push_back(error.what()); };
        return e;
    }
    // Dial up to the init command written and acknowledged.
    void ToInitWait() {
        modem.Dial();
        EXPECT_EQ(port.timer, 1000);
        modem.OnTimer();
        ASSERT_EQ(port.writes.back(), "ATX2X4\r\n");
        modem.OnWriteDone(true);
        EXPECT_EQ(port.timer, 15001);
    }

    // port and the logs are declared before modem, so they exist when modem is constructed and
    // when its callbacks run.
    FakePort port;
    std::vector<std::string> log, boxes, failures;
    ModemDialerCore modem;
};

// Matching ignores case and a trailing CR, and takes both NO DIALTONE and NO DIAL TONE. An echoed
// command or an empty line gives None.
TEST(ModemReplies, ClassificationTable) {
    struct Case {
        const char* line;
        ModemReply reply;
    } cases[] = {
        {"NO DIALTONE\r", ModemReply::NoDialTone}, {"no dial tone", ModemReply::NoDialTone},
        {"BUSY", ModemReply::Busy},                {"NO CARRIER", ModemReply::NoCarrier},
        {"OK", ModemReply::Ok},                    {"ERROR", ModemReply::Error},
        {"ATX4DT555", ModemReply::None},           {"", ModemReply::None},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyModemLine(c.line), c.reply) << c.line;
}

TEST_F(ModemTest, OkToInitDialsToneAndPulse) {
    ToInitWait();
    modem.OnBytes("ATX2X4\r\r\nO");
    EXPECT_EQ(port.writes.size(), 1u);  // a line is judged only once its LF came
    modem.OnBytes("K\r\n");
    // The dial command is ATX4D, then T for tone or P for pulse, then the number.
    EXPECT_EQ(port.writes.back(), "ATX4DT5551234\r\n");
    EXPECT_TRUE(modem.Dialing());
    modem.OnWriteDone(true);
    EXPECT_EQ(log, (std::vector<std::string>{"ok", "dial"}));

    ModemDialerCore pulse(port, Events());
    pulse.pulse = true;
    pulse.SetNumberToDial("9");
    pulse.Dial();
    pulse.OnTimer();
    EXPECT_EQ(port.writes.back(), "ATX4DP9\r\n");  // no init string: straight to the number
}

TEST_F(ModemTest, ErrorToInitStillDials) {
    ToInitWait();
    modem.OnBytes("\r\nERROR\r\n");
    EXPECT_EQ(port.writes.back(), "ATX4DT5551234\r\n");
    EXPECT_FALSE(modem.ErrorFlag());  // cleared for the dial command
}

// A second timer expiry while waiting for the init reply counts as no answer. The port closes, the
// hangup events fire, one failure is reported, and no dial command is written.
TEST_F(ModemTest, SilenceToInitClosesThePortAndFails) {
    ToInitWait();
    modem.OnTimer();
    EXPECT_FALSE(port.open);
    EXPECT_EQ(log, (std::vector<std::string>{"hangup", "hangupdone"}));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], W("Ошибка инициализации модема.\r\nУбедитесь что модем включен и подсоединен правильно."));
    EXPECT_EQ(port.writes.size(), 1u);
}

// The chunk holds two full lines and an unfinished one. Each full line fires its own event and
// sets its flag, the tail waits in PartialLine for its LF, and LastLine keeps the CR that came
// before the LF.
TEST_F(ModemTest, EachLineOfAChunkIsJudgedAlone) {
    ToInitWait();
    modem.OnBytes("OK\r\n");
    modem.OnWriteDone(true);
    log.clear();
    modem.OnBytes("\r\nNO CARRIER\r\nBUSY\r\nNO DIAL");
    EXPECT_EQ(log, (std::vector<std::string>{"nocarrier", "busy"}));
    EXPECT_TRUE(modem.NoCarrierFlag());
    EXPECT_FALSE(modem.OkFlag());
    EXPECT_EQ(modem.PartialLine(), "NO DIAL");
    modem.OnBytes("TONE\r\n");
    EXPECT_EQ(log.back(), "nodialtone");
    EXPECT_EQ(modem.LastLine(), "NO DIALTONE\r");
}

// A failed write closes the port and stops dialing, with a box naming the stage: init for the
// first write, dialing once the init has its OK. A bare LF is enough to end the OK line.
TEST_F(ModemTest, FailedWritesShowTheirBoxes) {
    modem.Dial();
    modem.OnTimer();
    modem.OnWriteDone(false);
    EXPECT_EQ(boxes, (std::vector<std::string>{W("Ошибка инициализации модема")}));
    EXPECT_FALSE(port.open);
    EXPECT_FALSE(modem.Dialing());

    port.open = true;
    ToInitWait();
    modem.OnBytes("OK\n");
    modem.OnWriteDone(false);
    EXPECT_EQ(boxes.back(), W("Ошибка при наборе номера"));
    EXPECT_FALSE(port.open);
    EXPECT_FALSE(modem.Dialing());
}

// With no answer, HangUp writes ATH and waits 200 ms after each write; after five writes it closes
// the port. The loop ends after ten rounds or once the port is closed.
TEST_F(ModemTest, HangUpIsBoundedForASilentModemAndStopsOnAnAnswer) {
    modem.HangUp(true);
    for (int i = 0; i < 10 && port.open; ++i) {
        modem.OnWriteDone(true);
        EXPECT_EQ(port.timer, 200);
        modem.OnTimer();
    }
    EXPECT_EQ(port.writes, std::vector<std::string>(5, "ATH\r\n"));
    EXPECT_FALSE(port.open);
    EXPECT_EQ(log, (std::vector<std::string>{"hangup", "hangupdone"}));

    port.open = true;
    port.writes.clear();
    modem.HangUp(true);
    modem.OnWriteDone(true);
    // An OK after the first ATH closes the port at once, with no further writes.
    modem.OnBytes("OK\r\n");
    EXPECT_FALSE(port.open);
    EXPECT_EQ(port.writes.size(), 1u);

    port.writes.clear();
    modem.HangUp(true);  // the port is closed: nothing to do
    EXPECT_TRUE(port.writes.empty());
}

// what() appends " (Error: code) " with a trailing space; without a code, the code is -1.
TEST(ModemErrors, MessageCarriesTheCode) {
    EXPECT_STREQ(ECommError("Error accessing specified device", 2).what(),
                 "Error accessing specified device (Error: 2) ");
    EXPECT_STREQ(ECommError("Invalid device handle, access denied").what(),
                 "Invalid device handle, access denied (Error: -1) ");
    EXPECT_EQ(ECommError("x", 5).Code(), 5);
}

}  // namespace
