#pragma once
// Small shared services: value conversions, font and column-width strings,
// command-line and quoting helpers, the program's version facts and the
// internal-error exception.  Texts are Windows-1251.
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/errors.h"

namespace kv {

// --- conversions -------------------------------------------------------------

std::string ByteToHex(unsigned char b);  // two upper-case digits
// Blank, 0-9, A-Z and a-z stay; every other byte becomes escChar + ByteToHex.
std::string EscapeChars(std::string_view s, char escChar);

inline int IfThenInt(bool condition, int a, int b) { return condition ? a : b; }
inline std::string IfThenStr(bool condition, std::string_view a, std::string_view b) {
    return std::string(condition ? a : b);
}

// A font as the settings store it, without the toolkit's font object.
struct FontSpec {
    std::string name;  // Windows-1251
    int size = 8;      // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;  // kept by the font, never stored
    int charset = 1;         // 1: the default character set

    bool operator==(const FontSpec&) const = default;
};

// "Arial,10,BU,204": name, size, style letters B I U, character set.
std::string FontToString(const FontSpec& font);
// Sets the parts in order; at the first part that is not a number it stops
// and the font keeps what it had from there on.  Never raises.
void StringToFont(std::string_view s, FontSpec& font);

// Column widths as "120|80|".
std::string ListViewColumnsToString(const std::vector<int>& widths);
// One width per column; a missing or non-numeric part gives 110.
std::vector<int> StringToListViewColumns(std::string_view s, int columnCount);
// Widths that fill a list of `clientWidth` pixels less a scroll bar, in the
// old proportions: w * (client - scrollBar) / (sum + 1); the last loses 4
// more pixels when `lastLoses4`.
std::vector<int> FitColumnWidths(const std::vector<int>& widths, int clientWidth, int scrollBarWidth,
                                 bool lastLoses4);

// --- texts and paths -----------------------------------------------------------

bool DirExists(const std::string& path);
// A folder path with its trailing '/' (empty stays empty).
std::string IncludeTrailingDelimiter(std::string_view s);
// "\"abc\"" -> "abc", "\"\"" -> "", anything else unchanged.
std::string UnquoteString(std::string_view s);
// Trimmed; a quoted program runs to the next quote, else to the first blank;
// the parameters are the trimmed rest.
void SplitCommandLine(std::string_view s, std::string& program, std::string& params);
// For a "mailto:" link: the text's UTF-8 bytes with every byte outside
// A-Z a-z 0-9 - _ ~ percent-encoded (so "&", "=", "?" and "#" from record
// data cannot add header fields).  Blank gives "%20", "." gives "%2E".
std::string MailtoEscape(std::string_view s);
// The first byte above 32, or a blank when there is none.
char FirstNonBlankChar(std::string_view s);

// --- the program ---------------------------------------------------------------

// "1.0.0.1".
std::string GetVersionString();
// Major, minor and release as nine digits ("001000000").
std::string GetVersionNumber();
bool GetFileVersion(int& major, int& minor, int& release, int& build);
// When the program was built, local time; 0 when unknown.
TDateTime GetBuildDate();
// The short date of GetBuildDate; empty when it is unknown.
std::string GetBuildDateString();

// --- internal errors -----------------------------------------------------------

class EInternalError : public Exception {
public:
    using Exception::Exception;
};
// Raises EInternalError "Internal error: <place>" for a state that must not occur.
[[noreturn]] void RaiseInternalError(std::string_view place);

}  // namespace kv
