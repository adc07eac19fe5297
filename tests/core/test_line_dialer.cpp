/*
 * Tests TTapiDial, which is driven by a scripted SimulatedLine. The Dialer fixture gives the line
 * to the dial and collects its notices and error boxes. Each test then checks MessageText after
 * calls on the dial or messages sent from the line.
 */
#include "core/line_dialer.h"

#include <gtest/gtest.h>

#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

namespace {

struct Dialer {
    explicit Dialer(SimulatedLine::Script script) {
        auto owned = std::make_unique<SimulatedLine>(script);
        // The raw pointer is taken before ownership moves into TTapiDial. The tests then drive and
        // inspect the line through it, and it stays valid while dial lives.
        line = owned.get();
        dial = std::make_unique<TTapiDial>(std::move(owned));
        // Both callbacks capture this, so a Dialer must stay where it was built.
        dial->OnNotify = [this](const std::string& text) { notified.push_back(text); };
        dial->ShowErrorBox = [this](const std::string& text) { boxes.push_back(text); };
    }
    SimulatedLine* line;
    std::unique_ptr<TTapiDial> dial;
    std::vector<std::string> notified, boxes;
};

TEST(LineDialer, InitFailuresByTable) {
    struct Case {
        const char* name;
        SimulatedLine::Script script;
        const char* text;
    } cases[] = {
        {"no device", {true, 0, true, true, true, true}, "Нет устройств TAPI."},
        {"bad version", {true, 1, false, true, true, true}, "Некорректная версия TAPI"},
        {"open failed", {true, 1, true, false, true, true}, "Ошибка открытия линии..."},
        {"no line", {true, 1, true, true, false, true}, "Ошибка!!!"},
        {"good", {}, "Инициализация..."},
    };
    for (const auto& c : cases) {
        Dialer d(c.script);
        // Only the "good" row's script lets Init return true. Every row first notices
        // "Инициализация..." and ends with its own text.
        EXPECT_EQ(d.dial->Init(), std::string(c.name) == "good") << c.name;
        EXPECT_EQ(d.dial->MessageText(), W(c.text)) << c.name;
        EXPECT_EQ(d.notified.front(), W("Инициализация...")) << c.name;
        EXPECT_EQ(d.notified.back(), W(c.text)) << c.name;
    }
}

TEST(LineDialer, TheSystemHasNoDevices) {
    TTapiDial dial(CreateSystemLineDevice());
    EXPECT_FALSE(dial.Init());
    EXPECT_EQ(dial.MessageText(), W("Нет устройств TAPI."));
}

TEST(LineDialer, RepliesAndCallStatesGiveTheirTexts) {
    Dialer d({});
    ASSERT_TRUE(d.dial->Init());
    d.dial->TelephonNo = "T555";
    d.dial->MakeCall();
    EXPECT_EQ(d.line->calls, std::vector<std::string>{"T555"});
    const size_t notices = d.notified.size();
    // Only the Reply value changes here: -1 gives the no-signal text and 0 gives "Линия OK.".
    d.line->Send({LineMessage::Reply, -1});
    EXPECT_EQ(d.dial->MessageText(), W("Нет сигнала в линии"));
    d.line->Send({LineMessage::Reply, 0});
    EXPECT_EQ(d.dial->MessageText(), W("Линия OK."));
    struct Case {
        LineCallState state;
        bool hasCall;
        const char* text;
    } cases[] = {
        {LineCallState::Dialing, true, "Набор номера..."},  {LineCallState::Proceeding, true, "Набор номера..."},
        {LineCallState::Busy, true, "Занято."},             {LineCallState::Connected, true, "Связь установлена."},
        {LineCallState::Other, true, "Связь установлена."}, {LineCallState::Disconnected, true, "Связь разорвана."},
        {LineCallState::Idle, true, "Ожидание..."},
    };
    for (const auto& c : cases) {
        // Proceeding shares Dialing's text, and Other shares Connected's.
        d.line->Send({LineMessage::CallState, 0, c.state, c.hasCall});
        EXPECT_EQ(d.dial->MessageText(), W(c.text));
    }
    // Across all seven states, the line frees exactly one call.
    EXPECT_EQ(d.line->deallocated, 1);
    EXPECT_EQ(d.notified.size(), notices);  // the line's messages only set the text
    d.dial->Shutdown();
    EXPECT_EQ(d.dial->MessageText(), W("TAPI выгружено."));
}

TEST(LineDialer, RefusedCallShowsTheBoxOnceAndInitialisesAgain) {
    SimulatedLine::Script script;
    script.acceptsCall = false;
    Dialer d(script);
    ASSERT_TRUE(d.dial->Init());
    d.dial->TelephonNo = "555";
    d.dial->MakeCall();
    ASSERT_EQ(d.boxes.size(), 1u);
    EXPECT_EQ(d.boxes[0].substr(0, 20), W("Ошибка инициализации"));
    EXPECT_EQ(d.line->shutdowns, 1);
    // Two initializations: the test's Init and the one that follows the refused call.
    EXPECT_EQ(d.line->initializations, 2);
    EXPECT_EQ(d.dial->MessageText(), W("Инициализация..."));
    d.dial->TelephonNo.clear();
    d.dial->MakeCall();  // nothing to dial
    // With an empty number, MakeCall places no call, so the count stays at the one refused call.
    EXPECT_EQ(d.line->calls.size(), 1u);
}

TEST(LineDialer, Setters) {
    Dialer d({});
    d.dial->TelephonNo = "123";
    // Pulse and Tone replace the leading letter rather than add another one, so a repeated Tone
    // leaves "T123".
    d.dial->SetDialMethod(DialMethod::Pulse);
    EXPECT_EQ(d.dial->TelephonNo, "P123");
    d.dial->SetDialMethod(DialMethod::Tone);
    EXPECT_EQ(d.dial->TelephonNo, "T123");
    d.dial->SetDialMethod(DialMethod::Tone);
    EXPECT_EQ(d.dial->TelephonNo, "T123");

    d.dial->SetDialTone(true);
    d.dial->TelephonNo = "456";  // a new number after the setter keeps no W
    EXPECT_EQ(d.dial->TelephonNo, "456");
    d.dial->SetDialTone(false);
    // SetDialTone(false) drops the first character even though the number set after
    // SetDialTone(true) has no leading W.
    EXPECT_EQ(d.dial->TelephonNo, "56");
}

}  // namespace
