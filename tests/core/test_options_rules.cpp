/*
 * Checks the rules behind the options dialogs, each as a plain function of state. ComputeEnables
 * and ComputeDialEnables turn switch values into which controls are enabled. CheckNewPassword,
 * PushDialHistory and the field-name helpers decide what an entry becomes. The column and
 * toolbar-button helpers move items between a visible list and an available list and return where
 * each item went. The hot-key rule and the serial device scan close the file, and each test only
 * builds input and compares results, so the tests need no order of calls between them.
 */
#include "core/options_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/base64.h"
#include "core/records.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::W;

namespace {

// Sets only the listed visual switches, each taken as an index into s.visual, and leaves every
// other field at its default.
OptionsState Visual(std::initializer_list<int> checked) {
    OptionsState s;
    for (int i : checked) s.visual[static_cast<size_t>(i)] = true;
    return s;
}

}  // namespace

// Minimize-to-tray is the precondition: one-click restore and close-from-tray follow it alone,
// tray history also needs clipboard history, and auto-lock also needs the guardian.
TEST(OptionsEnables, TrayOptionGovernsItsDependents) {
    struct Case {
        OptionsState state;
        bool oneClick, historyInTray, autoLock;
    };
    // Guardian on and tray off, as opposed to guardTray below, shows the guardian alone does not
    // enable auto-lock.
    OptionsState guardNoTray = Visual({kVoClipboardHistory});
    guardNoTray.useGuardian = true;
    OptionsState guardTray = Visual({kVoMinimizeToTray});
    guardTray.useGuardian = true;
    const Case cases[] = {
        {Visual({}), false, false, false},
        {Visual({kVoMinimizeToTray}), true, false, false},
        {Visual({kVoClipboardHistory}), false, false, false},
        {Visual({kVoMinimizeToTray, kVoClipboardHistory}), true, true, false},
        {guardNoTray, false, false, false},
        {guardTray, true, false, true},
    };
    for (const auto& c : cases) {
        const OptionsEnables e = ComputeEnables(c.state);
        // Both controls are checked against the same expected column, since in every case here
        // they agree.
        EXPECT_EQ(e.restoreByOneClick, c.oneClick);
        EXPECT_EQ(e.closeFromTrayOnly, c.oneClick);
        EXPECT_EQ(e.historyInTray, c.historyInTray);
        EXPECT_EQ(e.autoLock, c.autoLock);
    }
}

// From a default state every dependent control is off except remindAgain; the switches are then
// turned on together and in smaller sets.
TEST(OptionsEnables, EachRuleFollowsItsOwnSwitch) {
    OptionsState s;
    OptionsEnables e = ComputeEnables(s);
    EXPECT_FALSE(e.allLetters || e.color2Button || e.passwordEdits || e.lockInterval || e.mapiField ||
                 e.webMailSamples || e.fileSample || e.uncNames || e.checkExistence || e.datesOncePerDay ||
                 e.restoreOnRemind || e.backupFolder);
    EXPECT_TRUE(e.remindAgain);

    s.visual[kVoShowAlphabet] = s.visual[kVoTwoColor] = true;
    s.useGuardian = s.autoLock = s.useMapi = true;
    // Only the second link switch: file sample, UNC names and existence check come on but web-mail
    // samples stay off; the first link alone, below, gives the reverse.
    s.links[1] = true;
    s.startup[0] = s.startup[4] = true;
    s.autohideIndex = 2;
    // With these startup entries and autohide index 2, restore-on-remind and backup folder come
    // on, while dates-once-per-day stays off and remindAgain turns off.
    e = ComputeEnables(s);
    EXPECT_TRUE(e.allLetters && e.color2Button && e.passwordEdits && e.lockInterval && e.mapiField);
    EXPECT_FALSE(e.webMailSamples);
    EXPECT_TRUE(e.fileSample && e.uncNames && e.checkExistence);
    EXPECT_FALSE(e.datesOncePerDay);
    EXPECT_TRUE(e.restoreOnRemind && e.backupFolder);
    EXPECT_FALSE(e.remindAgain);

    // Replacing both arrays, not adding to them, shows which index governs which control:
    // startup[1] alone brings dates-once-per-day and restore-on-remind but not the backup folder.
    s.links = {true, false, false, false, false};
    s.startup = {false, true, false, false, false, false};
    e = ComputeEnables(s);
    EXPECT_TRUE(e.webMailSamples && e.datesOncePerDay && e.restoreOnRemind);
    EXPECT_FALSE(e.fileSample || e.backupFolder);
}

// From the table, redial pause needs redial-on-busy and a method other than the assisted and
// callto ones, the pause value needs both switches, and only the modem shows port controls.
TEST(DialEnables, MethodsAndRedialSwitches) {
    struct Case {
        int code;
        bool onBusy, pause;
        DialEnables want;
    };
    const Case cases[] = {
        {kDialCodeAssisted, true, true, {0, false, true, false, false, false}},
        {kDialCodeLine, true, false, {0, true, true, true, false, false}},
        {kDialCodeLine, true, true, {0, true, true, true, true, false}},
        {kDialCodeModem, false, true, {0, true, true, false, false, true}},
        {kDialCodeModem, true, true, {0, true, true, true, true, true}},
        {kDialCodeNone, true, true, {0, false, true, true, true, false}},
        {kDialCodeCallto, false, false, {0, false, true, false, false, false}},
    };
    for (const auto& c : cases) {
        const DialEnables d = ComputeDialEnables(c.code, c.onBusy, c.pause);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(d.page, c.want.page);
        EXPECT_EQ(d.settingsVisible, c.want.settingsVisible);
        // The third value of each want is never compared; applyOthers is expected true for every
        // method in the table.
        EXPECT_TRUE(d.applyOthers);
        EXPECT_EQ(d.redialPause, c.want.redialPause);
        EXPECT_EQ(d.pauseValue, c.want.pauseValue);
        EXPECT_EQ(d.portControls, c.want.portControls);
    }
    // The external method is kept apart as the one case on page 1 with applyOthers false.
    const DialEnables ext = ComputeDialEnables(kDialCodeExternal, true, true);
    EXPECT_EQ(ext.page, 1);
    EXPECT_TRUE(ext.settingsVisible);
    EXPECT_FALSE(ext.applyOthers);
}

// With the guard off any pair is accepted, even differing or empty. With it on, differing entries
// are Differ, and two empty ones are Empty when nothing is stored and KeepStored when a password
// is.
TEST(NewPassword, Verdicts) {
    struct Case {
        bool guard, stored;
        const char *a, *b;
        PasswordVerdict want;
    };
    const Case cases[] = {
        {true, false, "abc", "abd", PasswordVerdict::Differ},
        {true, true, "abc", "", PasswordVerdict::Differ},
        {true, false, "", "", PasswordVerdict::Empty},
        {true, true, "", "", PasswordVerdict::KeepStored},
        {true, true, "new", "new", PasswordVerdict::Accept},
        {false, false, "x", "y", PasswordVerdict::Accept},
        {false, false, "", "", PasswordVerdict::Accept},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckNewPassword(c.guard, c.stored, c.a, c.b), c.want) << c.a << "/" << c.b;
}

// " 9, " matches "9," after trimming and moves it to the top instead of adding a copy. "ТОН"
// replaces "тон" regardless of case and keeps the new spelling, and a blank entry is ignored.
TEST(DialHistory, TypedTwiceStaysOnceAtTheTopAndSixteenAtMost) {
    StringList items{"8", "9,", W("тон")};
    PushDialHistory(items, " 9, ");
    EXPECT_EQ(items, (StringList{"9,", "8", W("тон")}));
    PushDialHistory(items, W("ТОН"));
    EXPECT_EQ(items, (StringList{W("ТОН"), "9,", "8"}));
    PushDialHistory(items, "   ");
    EXPECT_EQ(items.size(), 3u);

    items.clear();
    // Pushing "0" to "16" is 17 entries, so the oldest, "0", falls off and "1" ends the list.
    for (int i = 0; i < 17; ++i) PushDialHistory(items, std::to_string(i));
    ASSERT_EQ(items.size(), 16u);
    EXPECT_EQ(items.front(), "16");
    EXPECT_EQ(items.back(), "1");
}

TEST(FieldNames, ReservedNamesAnyCase) {
    // Matching trims spaces and ignores case, for Cyrillic and Latin alike ("WEB"). A near name
    // such as "Groups" is not reserved.
    EXPECT_EQ(ReservedFieldNames().size(), 15u);
    for (const char* name : {"Группа", "группа", " Дата создания ", "WEB", "Тип", "Задание"})
        EXPECT_TRUE(IsReservedFieldName(W(name))) << name;
    for (const char* name : {"Город", "Дата рождения", "Groups"}) EXPECT_FALSE(IsReservedFieldName(W(name))) << name;
}

// Returns the index the name landed at, comparing without case. "Город" goes after its equal
// "город" at 2, and Latin sorts before Cyrillic.
TEST(FieldNames, InsertSortedTellsWhereTheNameWent) {
    StringList names;
    EXPECT_EQ(InsertSorted(names, W("Хобби")), 0);
    EXPECT_EQ(InsertSorted(names, "ICQ"), 0);
    EXPECT_EQ(InsertSorted(names, W("город")), 1);
    EXPECT_EQ(InsertSorted(names, W("Город")), 2);  // after its equal
    EXPECT_EQ(names, (StringList{"ICQ", W("город"), W("Город"), W("Хобби")}));
}

// The name is the text before a tab, or all of it ("Хобби"). Reserved names and those in the
// second argument are dropped, only the first spelling of a case-equal name is kept ("Город" over
// "город"), and the result is sorted.
TEST(FieldNames, ImportIsSortedUniqueAndSkipsReservedAndKnown) {
    TAddressList contacts;
    auto add = [&](StringList additions) {
        auto c = std::make_unique<TAddressRecord>();
        c->additions = std::move(additions);
        contacts.Add(std::move(c));
    };
    add({W("Город\tМосква"), W("Должность\tинженер"), W("Группа\tx")});
    add({W("город\tТверь"), "ICQ\t123", W("Хобби"), W("Банк\t")});
    add({});
    EXPECT_EQ(ImportableFieldNames(contacts, {W("Банк")}), (StringList{"ICQ", W("Город"), W("Должность"), W("Хобби")}));
}

// Visible keeps the set's order. Available lists each fixed kind the set lacks in kind order, then
// the additional name "Y", since only "X" is in the set.
TEST(ColumnLists, AvailableHoldsWhatTheSetLacks) {
    TContactFieldsSet set;
    set.Add(TContactField(TContactField::kName));
    set.Add(TContactField(TContactField::kAdditional, "X"));
    set.Add(TContactField(TContactField::kPhone));
    const ColumnLists lists = BuildColumnLists(set, {"X", "Y"});
    ASSERT_EQ(lists.visible.size(), 3u);
    EXPECT_EQ(lists.visible[1].Name(), "X");
    std::vector<int> kinds;
    for (const auto& f : lists.available) kinds.push_back(f.Kind());
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 9, 10}));
    EXPECT_EQ(lists.available.back().Name(), "Y");
}

// TransferItem removes src[i], inserts it after dst[sel], or at the end when sel is -1, and
// returns its new index. MoveItemTo puts an element at the given index, shifting the rest.
TEST(ColumnLists, TransferGoesAfterTheSelectionOrToTheEnd) {
    std::vector<int> src{1, 2, 3}, dst{7, 8};
    EXPECT_EQ(TransferItem(src, 1, dst, 0), 1);
    EXPECT_EQ(dst, (std::vector<int>{7, 2, 8}));
    EXPECT_EQ(TransferItem(src, 0, dst, -1), 3);
    EXPECT_EQ(dst, (std::vector<int>{7, 2, 8, 1}));
    EXPECT_EQ(src, (std::vector<int>{3}));
    MoveItemTo(dst, 3, 0);
    EXPECT_EQ(dst, (std::vector<int>{1, 7, 2, 8}));
    MoveItemTo(dst, 0, 2);
    EXPECT_EQ(dst, (std::vector<int>{7, 2, 1, 8}));
}

// The layout is Base64 of the comma-joined names. "Gone" has no action and is dropped. "Hidden"
// stays visible but, flagged false, is never offered in available, which starts with "-". Text
// that is not Base64 gives an empty list.
TEST(ToolbarButtons, LayoutWithStaleNameRoundTripsWithoutIt) {
    const std::vector<ToolbarAction> actions{{"New", true}, {"Edit", true}, {"Hidden", false}, {"Dial", true}};
    const std::string layout = EncodeToolbarButtons({"New", "-", "Gone", "Hidden", "-", "Dial"});
    EXPECT_EQ(Base64DecodeStr(layout), "New,-,Gone,Hidden,-,Dial");
    const ToolbarButtonLists lists = BuildToolbarButtonLists(layout, actions);
    EXPECT_EQ(lists.visible, (StringList{"New", "-", "Hidden", "-", "Dial"}));
    EXPECT_EQ(lists.available, (StringList{"-", "Edit"}));
    EXPECT_EQ(DecodeToolbarButtons(EncodeToolbarButtons(lists.visible)), lists.visible);
    EXPECT_TRUE(DecodeToolbarButtons("not base64!").empty());
    EXPECT_EQ(BuildToolbarButtonLists("", actions).available, (StringList{"-", "New", "Edit", "Dial"}));
}

// "-" is copied from available, which always keeps it, and hiding one deletes it and returns -1.
// Other names move between lists, and Show and Hide return the new index, or -1 for an index out
// of range.
TEST(ToolbarButtons, SeparatorIsCopiedInAndDeletedOut) {
    ToolbarButtonLists lists{{"New"}, {"-", "Edit", "Dial"}};
    EXPECT_EQ(ShowToolbarButton(lists, 0, -1), 1);
    EXPECT_EQ(ShowToolbarButton(lists, 0, 0), 1);
    EXPECT_EQ(lists.visible, (StringList{"New", "-", "-"}));
    EXPECT_EQ(lists.available, (StringList{"-", "Edit", "Dial"}));
    EXPECT_EQ(ShowToolbarButton(lists, 2, 0), 1);
    EXPECT_EQ(lists.visible, (StringList{"New", "Dial", "-", "-"}));
    EXPECT_EQ(lists.available, (StringList{"-", "Edit"}));
    EXPECT_EQ(HideToolbarButton(lists, 2, -1), -1);
    EXPECT_EQ(lists.visible, (StringList{"New", "Dial", "-"}));
    EXPECT_EQ(lists.available, (StringList{"-", "Edit"}));
    EXPECT_EQ(HideToolbarButton(lists, 0, 0), 1);
    EXPECT_EQ(lists.available, (StringList{"-", "New", "Edit"}));
    EXPECT_EQ(ShowToolbarButton(lists, 5, 0), -1);
    EXPECT_EQ(HideToolbarButton(lists, -1, 0), -1);
}

// Fewer than two of Ctrl, Alt and Shift becomes Ctrl+Alt, so Shift+A turns into Ctrl+Alt+A. Two or
// three modifiers stay as given, and without a key code the result is 0.
TEST(HotKey, OneModifierOrNoneGetsCtrlAlt) {
    const int A = 'A';
    struct Case {
        int in, out;
    };
    const Case cases[] = {
        {A, A | kHotKeyCtrl | kHotKeyAlt},
        {A | kHotKeyShift, A | kHotKeyCtrl | kHotKeyAlt},
        {A | kHotKeyCtrl, A | kHotKeyCtrl | kHotKeyAlt},
        {A | kHotKeyAlt, A | kHotKeyCtrl | kHotKeyAlt},
        {A | kHotKeyShift | kHotKeyCtrl, A | kHotKeyShift | kHotKeyCtrl},
        {A | kHotKeyShift | kHotKeyAlt, A | kHotKeyShift | kHotKeyAlt},
        {0x70 | kHotKeyCtrl | kHotKeyAlt | kHotKeyShift, 0x70 | kHotKeyCtrl | kHotKeyAlt | kHotKeyShift},
        {0, 0},
        {kHotKeyCtrl, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(HotKeyWithRequiredModifiers(c.in), c.out) << std::hex << c.in;
}

// Only ttyUSB* and ttyACM* files count, returned as full paths in name order. A missing folder
// gives an empty list rather than an exception.
TEST(SerialDevices, UsbAndAcmDevicesInNameOrder) {
    kvtest::TempDir dev;
    // Each temporary ofstream creates an empty file and closes it at the end of the statement.
    for (const char* name : {"ttyS0", "ttyUSB1", "ttyACM0", "tty", "ttyUSB0", "null"}) std::ofstream(dev / name);
    EXPECT_EQ(SerialDeviceNames(dev.path()),
              (StringList{(dev / "ttyACM0").string(), (dev / "ttyUSB0").string(), (dev / "ttyUSB1").string()}));
    EXPECT_TRUE(SerialDeviceNames(dev / "missing").empty());
}
