/*
 * Turns the options window's checked states into enable flags and performs its list edits on plain
 * string vectors. Dial histories are kept most recent first, additional-field names stay sorted by
 * AnsiCompareText, and the column and tool-bar lists are split into a visible and an available
 * part whose items move between them through TransferItem. The tool-bar layout round-trips as
 * Base64 of comma text, and rebuilding it drops names that match no action. Nothing here touches a
 * control; the window reads the results.
 */
#include "core/options_rules.h"

#include <algorithm>

#include "core/base64.h"
#include "core/records.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

OptionsEnables ComputeEnables(const OptionsState& s) {
    const bool tray = s.visual[kVoMinimizeToTray];
    OptionsEnables e{};
    e.restoreByOneClick = tray;
    e.closeFromTrayOnly = tray;
    // Both the tray and the clipboard history must be checked.
    e.historyInTray = tray && s.visual[kVoClipboardHistory];
    e.allLetters = s.visual[kVoShowAlphabet];
    e.color2Button = s.visual[kVoTwoColor];
    e.passwordEdits = s.useGuardian;
    // Locking on minimising only means something when minimising hides
    // the window in the tray.
    e.autoLock = s.useGuardian && tray;
    e.lockInterval = s.autoLock;
    e.mapiField = s.useMapi;
    e.webMailSamples = s.links[0];
    e.fileSample = s.links[1];
    e.uncNames = s.links[1];
    e.checkExistence = s.links[1];
    e.remindAgain = s.autohideIndex == 0;
    e.datesOncePerDay = s.startup[1];
    e.restoreOnRemind = s.startup[0] || s.startup[1];
    e.backupFolder = s.startup[4];
    return e;
}

DialEnables ComputeDialEnables(int dialCode, bool redialOnBusy, bool redialPause) {
    // The fields run page, settingsVisible, applyOthers, redialPause, pauseValue, portControls:
    // page 1 with settings visible, and applyOthers false so the remaining flags are not applied.
    if (dialCode == kDialCodeExternal) return {1, true, false, false, false, false};
    DialEnables d{};
    d.page = 0;
    d.applyOthers = true;
    d.settingsVisible = dialCode == kDialCodeLine || dialCode == kDialCodeModem;
    // Assisted dialing never offers the redial pause, and its value also needs the pause checked:
    // line dialing with redial on busy but no pause gives settingsVisible and redialPause true,
    // and pauseValue and portControls false.
    d.redialPause = dialCode != kDialCodeAssisted && redialOnBusy;
    d.pauseValue = d.redialPause && redialPause;
    d.portControls = dialCode == kDialCodeModem;
    return d;
}

PasswordVerdict CheckNewPassword(bool guardOn, bool passwordStored, std::string_view entry1, std::string_view entry2) {
    if (!guardOn) return PasswordVerdict::Accept;
    // Differ is tested before emptiness, so one empty entry against a filled one is Differ; with
    // the guard off, anything is accepted.
    if (entry1 != entry2) return PasswordVerdict::Differ;
    if (entry1.empty()) return passwordStored ? PasswordVerdict::KeepStored : PasswordVerdict::Empty;
    return PasswordVerdict::Accept;
}

void PushDialHistory(StringList& items, std::string_view text) {
    const std::string entry = Trim(text);
    if (entry.empty()) return;
    // Any entry equal to the new one, ignoring case, drops out before the new one goes first:
    // pushing "8W" onto {"9", "8w"} gives {"8W", "9"}.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const std::string& item) { return AnsiSameText(item, entry); }),
                items.end());
    items.insert(items.begin(), entry);
    if (items.size() > static_cast<size_t>(kDialHistoryMax)) items.resize(kDialHistoryMax);
}

const StringList& ReservedFieldNames() {
    static const StringList names = [] {
        StringList out;
        for (Str id : {Str::PropResName, Str::PropResPhone, Str::PropResMail, Str::PropResWeb, Str::PropResAddress,
                       Str::PropResDate, Str::PropResCreated, Str::PropResChanged, Str::PropResGroup,
                       Str::PropResTask, Str::PropResMemoText, Str::PropResTask, Str::PropResAction,
                       Str::PropResRecord, Str::PropResType})
            out.push_back(LoadStr(id));
        return out;
    }();
    return names;
}

bool IsReservedFieldName(std::string_view name) {
    const std::string trimmed = Trim(name);
    const auto& reserved = ReservedFieldNames();
    return std::any_of(reserved.begin(), reserved.end(),
                       [&](const std::string& r) { return AnsiSameText(r, trimmed); });
}

int InsertSorted(StringList& list, const std::string& name) {
    // upper_bound puts a new name after any that compare equal; inserting "B" into {"A", "C"}
    // returns 1.
    const auto at = std::upper_bound(list.begin(), list.end(), name, [](const std::string& a, const std::string& b) {
        return AnsiCompareText(a, b) < 0;
    });
    const auto index = at - list.begin();
    list.insert(at, name);
    return static_cast<int>(index);
}

StringList ImportableFieldNames(const TAddressList& contacts, const StringList& existing) {
    StringList names;
    auto known = [](const StringList& list, const std::string& name) {
        return std::any_of(list.begin(), list.end(), [&](const std::string& n) { return AnsiSameText(n, name); });
    };
    for (size_t i = 0; i < contacts.Count(); ++i)
        for (std::string_view entry : contacts[i]->additions) {
            // The name is the text before the first tab, or the whole entry when it has none.
            const std::string name = Trim(entry.substr(0, entry.find('\t')));
            // Checking the names already gathered keeps each name once, in the spelling met first.
            if (name.empty() || IsReservedFieldName(name) || known(existing, name) || known(names, name)) continue;
            InsertSorted(names, name);
        }
    return names;
}

ColumnLists BuildColumnLists(const TContactFieldsSet& set, const StringList& additionalFields) {
    ColumnLists lists;
    lists.visible = set.Fields();
    // Built-in kinds are the codes below kAdditional; those not in the set follow in code order,
    // then the additional fields not in it, in the given list's order.
    for (uint8_t kind = 0; kind < TContactField::kAdditional; ++kind)
        if (!set.Contains(TContactField(kind))) lists.available.emplace_back(kind);
    for (const auto& name : additionalFields) {
        TContactField field(TContactField::kAdditional, name);
        if (!set.Contains(field)) lists.available.push_back(field);
    }
    return lists;
}

std::string EncodeToolbarButtons(const StringList& entries) { return Base64EncodeStr(GetCommaText(entries)); }

StringList DecodeToolbarButtons(std::string_view layout) { return SetCommaText(Base64DecodeStr(layout)); }

ToolbarButtonLists BuildToolbarButtonLists(std::string_view layout, const std::vector<ToolbarAction>& actions) {
    auto known = [&](const std::string& name) {
        return std::any_of(actions.begin(), actions.end(), [&](const ToolbarAction& a) { return a.name == name; });
    };
    ToolbarButtonLists lists;
    for (const auto& entry : DecodeToolbarButtons(layout))
        if (entry == kToolbarSeparator || known(entry)) lists.visible.push_back(entry);
    // The available list always starts with one separator, since showing it only copies it.
    lists.available.emplace_back(kToolbarSeparator);
    for (const auto& a : actions)
        if (a.offered && std::find(lists.visible.begin(), lists.visible.end(), a.name) == lists.visible.end())
            lists.available.push_back(a.name);
    return lists;
}

int ShowToolbarButton(ToolbarButtonLists& lists, int availableIndex, int visibleSelected) {
    // An index outside the list leaves both lists unchanged and returns -1.
    if (availableIndex < 0 || availableIndex >= static_cast<int>(lists.available.size())) return -1;
    if (lists.available[static_cast<size_t>(availableIndex)] == kToolbarSeparator) {
        StringList copy{kToolbarSeparator};
        return TransferItem(copy, 0, lists.visible, visibleSelected);
    }
    return TransferItem(lists.available, availableIndex, lists.visible, visibleSelected);
}

int HideToolbarButton(ToolbarButtonLists& lists, int visibleIndex, int availableSelected) {
    if (visibleIndex < 0 || visibleIndex >= static_cast<int>(lists.visible.size())) return -1;
    if (lists.visible[static_cast<size_t>(visibleIndex)] == kToolbarSeparator) {
        lists.visible.erase(lists.visible.begin() + visibleIndex);
        return -1;
    }
    return TransferItem(lists.visible, visibleIndex, lists.available, availableSelected);
}

StringList SerialDeviceNames(const std::filesystem::path& devFolder) {
    StringList out;
    std::error_code ec;
    // The error_code overload ends the loop quietly on a missing folder or a read error, returning
    // what was found so far.
    for (std::filesystem::directory_iterator it(devFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // rfind at position 0 tests whether the file name begins with the prefix; the full path is
        // kept.
        if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0) out.push_back(it->path().string());
    }
    // All paths share the folder, so sorting them sorts by file name.
    std::sort(out.begin(), out.end());
    return out;
}

int HotKeyWithRequiredModifiers(int hotKey) {
    const int key = hotKey & 0xFF;
    if (key == 0) return 0;
    const int mods = hotKey & (kHotKeyShift | kHotKeyCtrl | kHotKeyAlt);
    // A lone Shift is replaced too, and bits outside the key and the three modifiers are dropped.
    // Shift with key 0x41 (0x2041) becomes 0xC041, while Ctrl+Shift (0x6041) stays.
    const bool alone = mods == 0 || mods == kHotKeyShift || mods == kHotKeyCtrl || mods == kHotKeyAlt;
    return alone ? key | kHotKeyCtrl | kHotKeyAlt : key | mods;
}

}  // namespace kv
