// The clipboard history, the tray's decisions, the idle lock and snapping.
#include <gtest/gtest.h>

#include "core/clipboard_history.h"
#include "core/tray_rules.h"
#include "core/window_snap.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

namespace {

// Collects the texts in the order Items() returns them, with index 0 the newest, as the tests
// below show.
std::vector<std::string> Texts(const ClipboardHistory& h) {
    std::vector<std::string> out;
    for (const auto& item : h.Items()) out.push_back(item.Text);
    return out;
}

}  // namespace

// Adding a text already present removes the older entry and puts the new one first with the new
// stamp, so the size stays 2. The match is exact, so a case variant becomes a new entry.
TEST(ClipboardHistory, RepeatedTextMovesToTopWithTheLaterStamp) {
    ClipboardHistory h;
    h.Add("first", 1.0);
    h.Add("second", 2.0);
    h.Add("first", 3.0);
    EXPECT_EQ(Texts(h), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(h.At(0).Stamp, 3.0);
    // Equal means equal: case tells texts apart.
    h.Add("FIRST", 4.0);
    EXPECT_EQ(h.Size(), 3u);
}

// Past 128 entries the oldest drop off. After texts 0 to 199 are added, texts 72 to 199 remain,
// newest first, so index 127 holds text 72.
TEST(ClipboardHistory, KeepsTheNewest128) {
    ClipboardHistory h;
    for (int i = 0; i < 200; ++i) h.Add("text " + std::to_string(i), i);
    ASSERT_EQ(h.Size(), 128u);
    EXPECT_EQ(h.At(0).Text, "text 199");
    EXPECT_EQ(h.At(127).Text, "text 72");
    // RemoveDuplicate reports whether it found and removed the text. Text 0 was dropped earlier,
    // so it gives false, and the size falls by just one.
    EXPECT_TRUE(h.RemoveDuplicate("text 100"));
    EXPECT_FALSE(h.RemoveDuplicate("text 0"));
    EXPECT_EQ(h.Size(), 127u);
}

// The accepted range runs from 4 to 65535 characters inclusive; the rows sit on each side of both
// bounds.
TEST(ClipboardHistory, AcceptsTextsOf4To65535Characters) {
    const std::pair<size_t, bool> cases[] = {{0, false}, {3, false}, {4, true}, {65535, true}, {65536, false}};
    for (const auto& [length, accepted] : cases) EXPECT_EQ(ClipboardTextAccepted(length), accepted) << length;
}

TEST(ClipboardHistory, DisplayTextMarksTabsAndBarsAndKeepsLineBreaks) {
    // The display text is the stamp as dd.mm.yyyy hh:mm:ss, an empty line, then the trimmed text.
    // Each tab, bar and control byte other than CR and LF becomes '#'.
    TClipboardHistoryItem item{EncodeDate(2024, 3, 9) + EncodeTime(14, 5, 7, 0), "  a\tb|c\r\nd\x01" "e  "};
    EXPECT_EQ(item.GetDisplayText(), "09.03.2024 14:05:07\r\n\r\na#b#c\r\nd#e");
}

TEST(ClipboardHistory, DisplayTextIsCutTo20LinesOf60) {
    std::string text;
    // Twenty-five lines of 70 characters exceed both limits, so the shown body must have no run
    // longer than 60 and at most 20 line breaks.
    for (int i = 0; i < 25; ++i) text += std::string(70, 'x') + "\r\n";
    TClipboardHistoryItem item{EncodeDate(2024, 3, 9), text};
    const std::string shown = item.GetDisplayText();
    // The body starts after the first empty line, which separates it from the stamp.
    const std::string body = shown.substr(shown.find("\r\n\r\n") + 4);
    EXPECT_EQ(body.find(std::string(61, 'x')), std::string::npos);
    EXPECT_LE(std::count(body.begin(), body.end(), '\n'), 20);
}

TEST(ClipboardHistory, TrayTextIsOneTrimmedLineOfAtMost39) {
    // Each run of blanks and line breaks becomes one space, and the ends are trimmed. Text of up
    // to 36 characters stays whole; longer text is cut to 36 and given "...", 39 in all.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(36, 'a'), std::string(36, 'a')},
        {std::string(37, 'a'), std::string(36, 'a') + "..."},
        {std::string(40, 'b'), std::string(36, 'b') + "..."},
        {"  one\r\n\ttwo   three \r\n", "one two three"},
        {" \t\r\n ", ""},
        {W("Привет,\r\nмир"), W("Привет, мир")},
    };
    for (const auto& [text, line] : cases) EXPECT_EQ(TrayHistoryText(text), line) << text;
}

TEST(ClipboardHistory, TrayItemCountFollowsTheScreen) {
    // A screen of 768 with items of 20 gives 31, and 100 gives 1. An item height of zero also
    // gives 1.
    EXPECT_EQ(MaxTrayHistoryItems(768, 20), 31);
    EXPECT_EQ(MaxTrayHistoryItems(100, 20), 1);
    EXPECT_EQ(MaxTrayHistoryItems(768, 0), 1);
}

// The rows show the precedence. An active window that is not minimised is minimised even when
// locked. A minimised one with a reminder or tray editor showing is brought to front even when
// locked. Otherwise a lock means unlock, and anything else is restored.
TEST(TrayRules, ShowFromTray) {
    struct Case {
        TrayWindowState s;
        ShowFromTray expected;
    } cases[] = {
        {{.iconic = false, .active = true}, ShowFromTray::Minimise},
        {{.iconic = false, .active = true, .locked = true}, ShowFromTray::Minimise},
        {{.iconic = true, .reminderShowing = true, .locked = true}, ShowFromTray::BringToFront},
        {{.iconic = true, .addingFromTray = true}, ShowFromTray::BringToFront},
        {{.iconic = true, .locked = true}, ShowFromTray::Unlock},
        {{.iconic = false, .active = false}, ShowFromTray::Restore},
        {{.iconic = true}, ShowFromTray::Restore},
    };
    // The index goes with any mismatch so the failing row can be found.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(DecideShowFromTray(cases[i].s), cases[i].expected) << i;
}

// An open tray editor keeps the window minimised even when locked; only a lock with no such editor
// leads to the password step.
TEST(TrayRules, RestoreAsksThePasswordOnlyWhenLockedAndNoTrayEditorIsOpen) {
    EXPECT_EQ(DecideRestore({.addingFromTray = true, .locked = true}), RestoreStep::StayMinimised);
    EXPECT_EQ(DecideRestore({.locked = true}), RestoreStep::Unlock);
    EXPECT_EQ(DecideRestore({}), RestoreStep::Show);
}

// A double click toggles with the flags false and true. A single click toggles unless the first
// flag is false and the second is true.
TEST(TrayRules, WhichClicksToggle) {
    EXPECT_TRUE(ClickToggles(TrayClick::Double, false, true));
    EXPECT_FALSE(ClickToggles(TrayClick::Single, false, true));
    EXPECT_TRUE(ClickToggles(TrayClick::Single, true, true));
    EXPECT_TRUE(ClickToggles(TrayClick::Single, false, false));
    // DecideToggle shows a minimised window from the tray, minimises an active one and brings any
    // other to the front.
    EXPECT_EQ(DecideToggle({.iconic = true}), ToggleAction::ShowFromTray);
    EXPECT_EQ(DecideToggle({.active = true}), ToggleAction::Minimise);
    EXPECT_EQ(DecideToggle({}), ToggleAction::BringToFront);
}

// Each row gives the window state, the history option and the monitor option. Only the four fields
// checked below are compared; as the rows show, an open modal disables Show and a minimised window
// hides the add items.
TEST(TrayRules, Menu) {
    struct Case {
        TrayWindowState s;
        bool showHistory, monitor;
        TrayMenuState expected;
    } cases[] = {
        {{.iconic = true}, true, true, {.addItemsVisible = false, .showEnabled = true, .historyVisible = true}},
        {{.iconic = true, .modalOpen = true}, false, true, {.showEnabled = false}},
        {{}, true, false, {.addItemsVisible = true, .showEnabled = true, .addItemsEnabled = true}},
        {{.addingFromTray = true}, false, true, {.addItemsVisible = true}},
        // Locked: the history stays out of the menu.
        {{.iconic = true, .locked = true}, true, true, {.showEnabled = true, .historyVisible = false}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TrayMenuState m = TrayMenuRules(cases[i].s, cases[i].showHistory, cases[i].monitor);
        const TrayMenuState& e = cases[i].expected;
        EXPECT_EQ(m.addItemsVisible, e.addItemsVisible) << i;
        EXPECT_EQ(m.showEnabled, e.showEnabled) << i;
        EXPECT_EQ(m.addItemsEnabled, e.addItemsEnabled) << i;
        EXPECT_EQ(m.historyVisible, e.historyVisible) << i;
    }
}

// Minimised takes the start time, the lock option and the timeout in milliseconds. Started at 1000
// with 2000, it has 1500 ms left at 1500. Tick first returns true at 3000 and false again at 9000,
// so the lock fires once.
TEST(IdleLock, LocksOnceAfterTheTimeOutOfAMinimisedProgram) {
    IdleLock lock;
    lock.Minimised(1000, true, 2000);
    EXPECT_EQ(lock.RemainingMs(1500), 1500);
    EXPECT_FALSE(lock.Tick(2999));
    EXPECT_TRUE(lock.Tick(3000));
    EXPECT_FALSE(lock.Tick(9000));
}

// Restored stops the count, and Minimised with the option off never starts it, so Tick stays false
// however late it is called.
TEST(IdleLock, RestoreOrNoLockOptionStopsTheCount) {
    IdleLock lock;
    lock.Minimised(0, true, 2000);
    lock.Restored();
    EXPECT_FALSE(lock.Tick(5000));
    lock.Minimised(0, false, 2000);
    EXPECT_FALSE(lock.Counting());
    EXPECT_FALSE(lock.Tick(5000));
}

// A SnapRect holds left, top, width and height. An edge within d of the work area's edge, or past
// it, moves onto it. Left 29 is within 30 and snaps to 0, while 30 stays. On the right, 571+400
// leaves 29 to 1000, so left becomes 600.
TEST(WindowSnap, Table) {
    const SnapRect work{0, 0, 1000, 700};
    const int d = 30;
    struct Case {
        SnapRect window, expected;
    } cases[] = {
        {{100, 100, 400, 300}, {100, 100, 400, 300}},  // far from every edge
        {{29, 100, 400, 300}, {0, 100, 400, 300}},     // left, inside the distance
        {{30, 100, 400, 300}, {30, 100, 400, 300}},    // left, just out of it
        {{-50, 29, 400, 300}, {0, 0, 400, 300}},       // top-left corner, also off screen
        {{571, 100, 400, 300}, {600, 100, 400, 300}},  // right
        {{570, 100, 400, 300}, {570, 100, 400, 300}},
        {{100, 371, 400, 300}, {100, 400, 400, 300}},  // bottom
        {{590, 390, 400, 300}, {600, 400, 400, 300}},  // bottom-right corner
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(SnapToEdges(cases[i].window, work, d), cases[i].expected) << i;
}

// The area is in desktop coordinates. A window at 1010,50 snaps to the screen's 1000,40. The
// window at 1870 ends at 2270, 10 short of 1000+1280, so it moves to 1880.
TEST(WindowSnap, SecondScreenUsesItsOwnArea) {
    // Right of a 1000-wide first screen, with a panel of 40 along the top.
    const SnapRect second{1000, 40, 1280, 984};
    EXPECT_EQ(SnapToEdges({1010, 50, 400, 300}, second, 30), (SnapRect{1000, 40, 400, 300}));
    EXPECT_EQ(SnapToEdges({1870, 500, 400, 300}, second, 30), (SnapRect{1880, 500, 400, 300}));
    // SnapDistance gives 30 for the pair 20, 20, the distance used in these tables.
    EXPECT_EQ(SnapDistance(20, 20), 30);
}
