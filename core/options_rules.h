#pragma once
// What the options window decides without its controls: which controls a
// choice enables, whether a new data password is acceptable, the dial
// prefix and suffix histories, the additional-field names, the column and
// tool-bar button lists and the hot key's modifiers.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/contact_fields.h"
#include "core/strlist.h"

namespace kv {

class TAddressList;

// Indexes of the look-and-behaviour check list that the rules read.
enum VisualOption : int {
    kVoMinimizeToTray = 3, kVoRestoreByOneClick = 4, kVoCloseFromTrayOnly = 5, kVoShowAlphabet = 6,
    kVoAllLetters = 7, kVoTwoColor = 8, kVoClipboardHistory = 9, kVoHistoryInTray = 10, kVoCount = 17
};

// Dial method codes, and their order in the method list.
enum DialCode : int { kDialCodeAssisted = 0, kDialCodeLine = 1, kDialCodeModem = 2, kDialCodeNone = 3,
                      kDialCodeExternal = 4, kDialCodeCallto = 5 };
inline constexpr std::array<int, 6> kDialMethodOrder{0, 1, 2, 5, 4, 3};

// The checked states the enable rules depend on.
struct OptionsState {
    std::array<bool, kVoCount> visual{};
    bool useGuardian = false;
    bool autoLock = false;
    bool useMapi = false;
    std::array<bool, 5> links{};
    int autohideIndex = 0;
    std::array<bool, 6> startup{};
    int dialCode = 0;
    bool redialOnBusy = false;
    bool redialPause = false;
};

struct OptionsEnables {
    bool restoreByOneClick, closeFromTrayOnly, allLetters, historyInTray, color2Button;
    bool passwordEdits, autoLock, lockInterval;
    bool mapiField;
    bool webMailSamples, fileSample, uncNames, checkExistence;
    bool remindAgain;
    bool datesOncePerDay, restoreOnRemind, backupFolder;
};
OptionsEnables ComputeEnables(const OptionsState& s);

// The dial page: the external program shows its own page and leaves the
// rest as it stands (applyOthers false).
struct DialEnables {
    int page;                 // 0 internal dialing, 1 external program
    bool settingsVisible;
    bool applyOthers;
    bool redialPause, pauseValue, portControls;
};
DialEnables ComputeDialEnables(int dialCode, bool redialOnBusy, bool redialPause);

// The data password at OK.  With the guard on and both entries empty, a
// password already in force is kept (entries are never pre-filled).
enum class PasswordVerdict { Accept, KeepStored, Differ, Empty };
PasswordVerdict CheckNewPassword(bool guardOn, bool passwordStored, std::string_view entry1, std::string_view entry2);

// Prefix and suffix histories: the trimmed text goes first, an equal entry
// (any case) drops out, at most kDialHistoryMax stay.  A blank text changes
// nothing.
inline constexpr int kDialHistoryMax = 16;
void PushDialHistory(StringList& items, std::string_view text);

// Additional fields may not take the name of a built-in column.
const StringList& ReservedFieldNames();
bool IsReservedFieldName(std::string_view name);
// The names the field list does not have yet among the additional fields of
// the contacts: sorted as the list sorts, each once, reserved ones left out.
StringList ImportableFieldNames(const TAddressList& contacts, const StringList& existing);
// Inserts into a list kept sorted; returns the new item's index.
int InsertSorted(StringList& list, const std::string& name);

// One entry of the two column lists.
struct ColumnLists {
    std::vector<TContactField> visible;
    std::vector<TContactField> available;
};
ColumnLists BuildColumnLists(const TContactFieldsSet& set, const StringList& additionalFields);

// Moves item `from` of src into dst after dst's item `dstSelected` (at the
// end when it is -1); returns the item's index in dst.
template <class T>
int TransferItem(std::vector<T>& src, int from, std::vector<T>& dst, int dstSelected) {
    T item = src.at(static_cast<size_t>(from));
    src.erase(src.begin() + from);
    const int at = dstSelected < 0 || dstSelected >= static_cast<int>(dst.size()) ? static_cast<int>(dst.size())
                                                                                  : dstSelected + 1;
    dst.insert(dst.begin() + at, std::move(item));
    return at;
}
// The item at `from` goes to the place of the item at `to`.
template <class T>
void MoveItemTo(std::vector<T>& list, int from, int to) {
    if (from == to) return;
    T item = list.at(static_cast<size_t>(from));
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(item));
}

// --- tool-bar buttons ---------------------------------------------------------

inline constexpr const char* kToolbarSeparator = "-";

// The stored layout: Base64 of the comma text of the entries.  A damaged
// text decodes to no entries.
std::string EncodeToolbarButtons(const StringList& entries);
StringList DecodeToolbarButtons(std::string_view layout);

struct ToolbarAction {
    std::string name;
    bool offered;  // may go on the tool bar (tag not 0)
};
struct ToolbarButtonLists {
    StringList visible;    // action names and separators
    StringList available;  // a separator first, then the offered actions not shown
};
// Names of no action are left out.
ToolbarButtonLists BuildToolbarButtonLists(std::string_view layout, const std::vector<ToolbarAction>& actions);
// A separator is copied out of the available list and only deleted from the
// visible one; actions move.  Returns the index in the receiving list, -1
// when nothing arrived there.
int ShowToolbarButton(ToolbarButtonLists& lists, int availableIndex, int visibleSelected);
int HideToolbarButton(ToolbarButtonLists& lists, int visibleIndex, int availableSelected);

// The USB serial adapters and modems of the device folder ("ttyUSB*",
// "ttyACM*"), as full paths in name order.  The eight fixed ports are not
// among them.
StringList SerialDeviceNames(const std::filesystem::path& devFolder);

// --- hot key ------------------------------------------------------------------

// The stored hot key: modifier flags above a key code in the low byte.
inline constexpr int kHotKeyShift = 0x2000;
inline constexpr int kHotKeyCtrl = 0x4000;
inline constexpr int kHotKeyAlt = 0x8000;
// A key with no modifier or with one alone would steal an everyday key from
// every program: it gets Ctrl+Alt instead.  0 (no key) stays 0.
int HotKeyWithRequiredModifiers(int hotKey);

}  // namespace kv
