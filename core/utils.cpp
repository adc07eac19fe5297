/*
 * Small conversions shared across the program: hex escaping, font and column-width settings text,
 * command-line and quote splitting, and the version and build facts. The font and column readers
 * walk a text with Cut, which hands out one token per call and shortens the remaining view.
 */
#include "core/utils.h"

#include <cstdio>
#include <filesystem>

#include "core/format.h"
#include "core/text1251.h"
#include "core/version_info.h"
#include "kv_strings.h"

namespace kv {

std::string ByteToHex(unsigned char b) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[b >> 4], kDigits[b & 15]};
}

namespace {
bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The class library's token cut at one delimiter: the text before it, and
// the rest after it (empty when there is no delimiter).
std::string_view Cut(std::string_view& s, char delimiter) {
    const size_t at = s.find(delimiter);
    const std::string_view token = s.substr(0, at);
    // Without the delimiter the whole text is the token and the rest becomes empty, so later cuts
    // return empty tokens.
    s = at == std::string_view::npos ? std::string_view() : s.substr(at + 1);
    return token;
}
}  // namespace

std::string EscapeChars(std::string_view s, char escChar) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // Only the blank and ASCII letters and digits pass: "a-b" with '%' gives "a%2Db".
        if (c == ' ' || IsAsciiAlnum(c)) {
            out += ch;
        } else {
            out += escChar;
            out += ByteToHex(c);
        }
    }
    return out;
}

std::string FontToString(const FontSpec& font) {
    std::string style;
    if (font.bold) style += 'B';
    if (font.italic) style += 'I';
    if (font.underline) style += 'U';
    return Format("%s,%d,%s,%d", {font.name, font.size, style, font.charset});
}

void StringToFont(std::string_view s, FontSpec& font) {
    font.name = std::string(Cut(s, ','));
    int size = 0;
    // A size that is not a number stops here, before style and character set; "Sans,10,BU,204"
    // sets name Sans, size 10, bold, underline and set 204.
    if (!TryStrToInt(Trim(Cut(s, ',')), size)) return;
    font.size = size;
    const std::string_view style = Cut(s, ',');
    font.bold = style.find('B') != std::string_view::npos;
    font.italic = style.find('I') != std::string_view::npos;
    font.underline = style.find('U') != std::string_view::npos;
    // Cleared whenever the size was read; FontToString never writes it.
    font.strikeOut = false;
    int charset = 0;
    if (TryStrToInt(Trim(Cut(s, ',')), charset)) font.charset = charset;
}

std::string ListViewColumnsToString(const std::vector<int>& widths) {
    std::string s;
    for (int w : widths) s += IntToStr(w) + '|';
    return s;
}

std::vector<int> StringToListViewColumns(std::string_view s, int columnCount) {
    std::vector<int> widths;
    // Parts past the end come back empty from Cut and take 110: "120|80|" for three columns gives
    // 120, 80, 110.
    for (int i = 0; i < columnCount; ++i) widths.push_back(StrToIntDef(Trim(Cut(s, '|')), 110));
    return widths;
}

std::vector<int> FitColumnWidths(const std::vector<int>& widths, int clientWidth, int scrollBarWidth,
                                 bool lastLoses4) {
    long long sum = 0;
    for (int w : widths) sum += w;
    std::vector<int> out;
    out.reserve(widths.size());
    const long long room = clientWidth - scrollBarWidth;
    // Each width keeps its share of the room, and the +1 keeps the divisor above zero when all
    // widths are 0: {100, 100} in 420 pixels with a 20-pixel bar gives 40000 / 201 = 199 each.
    for (int w : widths) out.push_back(static_cast<int>(room * w / (sum + 1)));
    if (lastLoses4 && !out.empty()) out.back() -= 4;
    return out;
}

bool DirExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

std::string IncludeTrailingDelimiter(std::string_view s) {
    std::string out(s);
    if (!out.empty() && out.back() != '/') out += '/';
    return out;
}

std::string UnquoteString(std::string_view s) {
    // Two quotes alone give an empty text; a lone or unmatched quote stays as given.
    if (s == "\"\"") return {};
    if (s.size() > 2 && s.front() == '"' && s.back() == '"') return std::string(s.substr(1, s.size() - 2));
    return std::string(s);
}

void SplitCommandLine(std::string_view s, std::string& program, std::string& params) {
    const std::string line = Trim(s);
    size_t end;
    // A quoted program ends at the next quote, or at the line's end without one: "\"a b\" -q"
    // gives "a b" and "-q".
    if (!line.empty() && line[0] == '"') {
        const size_t close = line.find('"', 1);
        program = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        end = close == std::string::npos ? line.size() : close + 1;
    } else {
        // Unquoted, it ends at the first blank: "prog f.txt" gives "prog" and "f.txt".
        end = line.find(' ');
        if (end == std::string::npos) end = line.size();
        program = line.substr(0, end);
    }
    program = Trim(program);
    params = Trim(std::string_view(line).substr(end));
}

std::string MailtoEscape(std::string_view s) {
    std::string out;
    // Each non-ASCII character becomes several %XX groups, one per UTF-8 byte.
    for (char ch : Cp1251ToUtf8(s)) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsAsciiAlnum(c) || c == '-' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += ByteToHex(c);
        }
    }
    return out;
}

// Bytes at or above 0x80 count as non-blank; empty or all-blank text gives ' '.
char FirstNonBlankChar(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) > 32) return c;
    return ' ';
}

std::string GetVersionString() {
    return Format("%d.%d.%d.%d", {kVersionMajor, kVersionMinor, kVersionRelease, kVersionBuild});
}

std::string GetVersionNumber() { return Format("%.3d%.3d%.3d", {kVersionMajor, kVersionMinor, kVersionRelease}); }

bool GetFileVersion(int& major, int& minor, int& release, int& build) {
    major = kVersionMajor;
    minor = kVersionMinor;
    release = kVersionRelease;
    build = kVersionBuild;
    return true;
}

TDateTime GetBuildDate() {
    // "yyyy-mm-dd hh:nn:ss" from the build.
    static const TDateTime built = [] {
        int y, mo, d, h, mi, s;
        TDateTime date = 0, time = 0;
        // Parsed on the first call only; a field sscanf cannot read or a date or time the encoders
        // reject gives 0, which GetBuildDateString shows as empty.
        if (std::sscanf(kBuildDateText, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6 ||
            !TryEncodeDate(y, mo, d, date) || !TryEncodeTime(h, mi, s, 0, time))
            return TDateTime(0);
        return date + time;
    }();
    return built;
}

std::string GetBuildDateString() {
    const TDateTime built = GetBuildDate();
    return built == 0 ? std::string() : DateToStr(built);
}

void RaiseInternalError(std::string_view place) {
    throw EInternalError(Format(LoadStr(Str::UtilInternalError), {place}));
}

}  // namespace kv
