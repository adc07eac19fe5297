/*
 * Turns contacts or list rows into a TExcelSheet of Windows-1251 cell texts, writes that sheet as
 * an .xlsx through libxlsxwriter, and manages the per-user cache folder the workbooks go to.
 * Building a sheet only computes strings: field values are joined, then passed through the cell
 * rules. WriteXlsxFile sizes columns and rows from the texts, streams the cells in row order into
 * a workbook in a private temporary folder, reads the bytes back and hands them to
 * WriteExportFile. The cache functions resolve a base folder, create and check each level, and
 * pick an unused dated file name; RemoveOldExcelFiles prunes that folder by age.
 */
#include "exchange/excel_sheet.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/event_date.h"
#include "core/format.h"
#include "core/text1251.h"
#include "exchange/export_framework.h"
#include "exchange/record_text.h"
#include "kv_strings.h"

namespace kv {

namespace {

// Row height in points for one line of text; a row of n lines gets n times this.
constexpr double kLineHeight = 15.0;

// True when the first character is any of `first`; an empty text gives false, so it gets no blank.
bool StartsWithAny(std::string_view text, std::string_view first) {
    return !text.empty() && first.find(text.front()) != std::string_view::npos;
}

// Keeps the last backslash-separated part: "A\B\C" gives "C", and a group with no backslash is
// returned whole.
std::string LastGroupComponent(const std::string& group) {
    const std::size_t slash = group.rfind('\\');
    return slash == std::string::npos ? group : group.substr(slash + 1);
}

// With descriptions, each item is kept whole with its tabs made blanks; without, only ItemValue is
// kept. Items are joined by CR LF, which the cell rules later make LF.
std::string JoinItems(const StringList& items, bool withDescriptions) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += "\r\n";
        out += withDescriptions ? TabsToBlanks(items[i]) : ItemValue(items[i]);
    }
    return out;
}

// A stored date that fails to load is skipped rather than ending the export. Each kept date is its
// DateToStr text, plus a blank and the description when asked.
std::string JoinDates(const PackedList& dates, bool withDescriptions) {
    std::string out;
    TEventDate event;
    for (std::string_view stored : dates) {
        try {
            event.LoadFromString(stored);
        } catch (const EInvalidEventDate&) {
            continue;
        }
        if (!out.empty()) out += "\r\n";
        out += DateToStr(event.date);
        if (withDescriptions) out += " " + event.description;
    }
    return out;
}

// Counts LF plus one: "a\nb" gives 2, and an empty text gives 1.
std::size_t LineCount(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1; }

// Length of the longest LF-separated line, e.g. "ab\ncde" gives 3. Running i up to size() closes
// the last line, which has no LF.
std::size_t LongestLine(std::string_view text) {
    std::size_t longest = 0, start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            longest = std::max(longest, i - start);
            start = i + 1;
        }
    return longest;
}

// A folder of our own for the library's files, gone when done.
class PrivateFolder {
public:
    // mkdtemp replaces the XXXXXX and creates the folder with owner-only rights, so its name is
    // unique.
    PrivateFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvarnel-xlsx-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw Exception("Cannot create a temporary folder for the workbook");
        path_ = pattern;
    }
    // Removes the folder and everything the library left in it; errors are ignored so the
    // destructor cannot throw.
    ~PrivateFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

// Name, group, default phone, mail and web, and the first address.
TExcelFields DefaultExcelFields() {
    TExcelFields fields;
    for (int f : {kExcelName, kExcelGroup, kExcelDefaultPhone, kExcelDefaultMail, kExcelDefaultWeb, kExcelFirstAddress})
        fields.set(static_cast<std::size_t>(f));
    return fields;
}

TExcelOptions DefaultExcelOptions() { return {true, true, true, true, true, true}; }

// An out-of-range field is clamped to the nearest caption: 0 gives field 1's, 20 gives field 13's.
Str ExcelFieldCaption(int field) {
    static const Str kCaptions[kExcelFieldCount] = {
        Str::ExcelField1, Str::ExcelField2,  Str::ExcelField3,  Str::ExcelField4,  Str::ExcelField5,
        Str::ExcelField6, Str::ExcelField7,  Str::ExcelField8,  Str::ExcelField9,  Str::ExcelField10,
        Str::ExcelField11, Str::ExcelField12, Str::ExcelField13,
    };
    return kCaptions[std::clamp(field, 1, kExcelFieldCount) - 1];
}

Str ExcelOptionCaption(int option) {
    static const Str kCaptions[kExcelOptionCount] = {Str::ExcelOption0, Str::ExcelOption1, Str::ExcelOption2,
                                                     Str::ExcelOption3, Str::ExcelOption4, Str::ExcelOption5};
    return kCaptions[std::clamp(option, 0, kExcelOptionCount - 1)];
}

// Option 0, the header row, describes no field and maps to 0.
int ExcelOptionField(int option) {
    static const int kFields[kExcelOptionCount] = {0, kExcelAllPhones, kExcelAllMails, kExcelAllWebs,
                                                   kExcelAllAddresses, kExcelDates};
    return kFields[std::clamp(option, 0, kExcelOptionCount - 1)];
}

// Trimming happens before the check, so " -5" becomes "-5" and then " -5", and "=1+2" becomes "
// =1+2".
std::string ExcelContactCellText(std::string_view text) {
    std::string cell = Trim(StringReplaceAll(text, "\r\n", "\n"));
    if (StartsWithAny(cell, "*+-./:=")) cell.insert(cell.begin(), ' ');
    return cell;
}

// Digits also get the blank ("12" becomes " 12"). No trimming, so a text that already starts with
// a blank keeps it as is.
std::string ExcelListCellText(std::string_view text) {
    std::string cell = StringReplaceAll(text, "\r\n", "\n");
    if (StartsWithAny(cell, "*+-./:=0123456789")) cell.insert(cell.begin(), ' ');
    return cell;
}

// The 31 limit counts bytes, one per Windows-1251 character. A 40-character title keeps 28 and
// gains "...", giving 31.
std::string ExcelSheetName(std::string_view title) {
    std::string name;
    for (char c : Trim(title))
        if (std::string_view("/\\?*[]").find(c) == std::string_view::npos) name += c;
    if (name.size() > 31) name = name.substr(0, 28) + "...";
    return name;
}

// An unknown field number gives an empty value.
std::string ExcelFieldValue(const TAddressRecord& contact, int field, const TExcelOptions& options) {
    switch (field) {
        case kExcelName: return contact.fio;
        case kExcelGroup: return LastGroupComponent(contact.group);
        case kExcelGroupPath: return contact.group;
        case kExcelDefaultPhone: return contact.default_dial;
        case kExcelAllPhones: return JoinItems(contact.phones, options[kExcelPhoneNotes]);
        case kExcelDefaultMail: return contact.default_mail;
        case kExcelAllMails: return JoinItems(contact.emails, options[kExcelMailNotes]);
        case kExcelDefaultWeb: return contact.default_web;
        case kExcelAllWebs: return JoinItems(contact.webs, options[kExcelWebNotes]);
        case kExcelFirstAddress: return contact.GetFirstAddress();
        case kExcelAllAddresses: return JoinItems(AddressItems(contact), options[kExcelAddressNotes]);
        case kExcelDates: return JoinDates(contact.dates, options[kExcelDateNotes]);
        case kExcelRemark: return contact.comment;
        default: return {};
    }
}

// Columns follow the field numbers, not the order the user ticked them in, then the additional
// fields in their given order. Header and rows use the same tests, so captions line up with cells.
// Header captions do not pass the cell rules.
TExcelSheet BuildContactSheet(const std::vector<const TAddressRecord*>& contacts, const TExcelFields& fields,
                              const StringList& additionFields, const TExcelOptions& options) {
    TExcelSheet sheet;
    if (options[kExcelHeaderRow]) {
        StringList header;
        for (int f = 1; f <= kExcelFieldCount; ++f)
            if (fields.test(static_cast<std::size_t>(f))) header.push_back(LoadStr(ExcelFieldCaption(f)));
        header.insert(header.end(), additionFields.begin(), additionFields.end());
        sheet.rows.push_back(std::move(header));
        sheet.boldFirstRow = true;
        sheet.freezeFirstRow = true;
    }
    for (const TAddressRecord* contact : contacts) {
        StringList row;
        for (int f = 1; f <= kExcelFieldCount; ++f)
            if (fields.test(static_cast<std::size_t>(f)))
                row.push_back(ExcelContactCellText(ExcelFieldValue(*contact, f, options)));
        for (const std::string& name : additionFields)
            row.push_back(ExcelContactCellText(contact->GetAdditionalField(name)));
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

// Header cells are written as given. selectRow 1 (rows count from 0) opens the sheet on the first
// data row, below the frozen header.
TExcelSheet BuildListSheet(std::string_view title, const StringList& header, const std::vector<StringList>& rows) {
    TExcelSheet sheet;
    sheet.name = ExcelSheetName(title);
    sheet.rows.push_back(header);
    for (const StringList& row : rows) {
        StringList cells;
        for (const std::string& text : row) cells.push_back(ExcelListCellText(text));
        sheet.rows.push_back(std::move(cells));
    }
    sheet.boldFirstRow = true;
    sheet.freezeFirstRow = true;
    sheet.selectRow = 1;
    return sheet;
}

// 1.1 per character plus 1: 10 characters give 12.0, 0 gives 1.0 raised to 8.43, and 300 gives 331
// cut to 255.
double ExcelColumnWidth(std::size_t longestLine) {
    return std::clamp(static_cast<double>(longestLine) * 1.1 + 1.0, 8.43, 255.0);
}

void WriteXlsxFile(const TExcelSheet& sheet, const std::filesystem::path& fileName) {
    // The library writes a named file of its own: it is made in a private
    // folder and then written to the target like every export file.
    const PrivateFolder folder;
    const std::string temp = (folder.path() / "sheet.xlsx").string();
    const std::string tmpdir = folder.path().string();
    lxw_workbook_options options{};
    // In this mode libxlsxwriter streams each row to the temporary folder once it is passed, so
    // rows must be written in ascending order, as the loop below does.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmpdir.c_str());
    lxw_workbook* workbook = workbook_new_opt(temp.c_str(), &options);
    if (!workbook) throw Exception("Cannot create the workbook");
    const std::string name = Cp1251ToUtf8(sheet.name);
    // An empty name, or one the library refuses, passes null, so the library's default sheet name
    // is used.
    const bool nameOk = !name.empty() && workbook_validate_sheet_name(workbook, name.c_str()) == LXW_NO_ERROR;
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, nameOk ? name.c_str() : nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* wrap = workbook_add_format(workbook);
    format_set_text_wrap(wrap);
    lxw_format* boldWrap = workbook_add_format(workbook);
    format_set_bold(boldWrap);
    format_set_text_wrap(boldWrap);

    // Rows may differ in length; the vector grows to the widest row, and the header counts too.
    std::vector<std::size_t> longest;
    for (const StringList& row : sheet.rows) {
        if (row.size() > longest.size()) longest.resize(row.size());
        for (std::size_t c = 0; c < row.size(); ++c) longest[c] = std::max(longest[c], LongestLine(row[c]));
    }
    for (std::size_t c = 0; c < longest.size(); ++c)
        worksheet_set_column(worksheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             ExcelColumnWidth(std::min(longest[c], kExcelCellLimit)), nullptr);
    if (sheet.freezeFirstRow) worksheet_freeze_panes(worksheet, 1, 0);
    // Selection row and column are both 0-based; one cell is selected.
    worksheet_set_selection(worksheet, static_cast<lxw_row_t>(sheet.selectRow),
                            static_cast<lxw_col_t>(sheet.selectColumn), static_cast<lxw_row_t>(sheet.selectRow),
                            static_cast<lxw_col_t>(sheet.selectColumn));

    lxw_error error = LXW_NO_ERROR;
    for (std::size_t r = 0; r < sheet.rows.size() && error == LXW_NO_ERROR; ++r) {
        const StringList& row = sheet.rows[r];
        // Only row 0, and only when boldFirstRow is set, gets the bold formats.
        const bool header = r == 0 && sheet.boldFirstRow;
        std::size_t lines = 1;
        for (const std::string& cell : row) lines = std::max(lines, LineCount(cell));
        // A row whose tallest cell has 3 lines gets 45 points; single-line rows keep the default
        // height.
        if (lines > 1) worksheet_set_row(worksheet, static_cast<lxw_row_t>(r), kLineHeight * static_cast<double>(lines), nullptr);
        for (std::size_t c = 0; c < row.size() && error == LXW_NO_ERROR; ++c) {
            const std::string& text = row[c];
            // The cut is made on Windows-1251 bytes, one per character, before converting, so the
            // limit counts characters.
            const std::string utf8 = Cp1251ToUtf8(std::string_view(text).substr(0, kExcelCellLimit));
            // Multi-line cells get text wrap so their LFs show as line breaks.
            lxw_format* format = LineCount(text) > 1 ? (header ? boldWrap : wrap) : (header ? bold : nullptr);
            error = worksheet_write_string(worksheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                           utf8.c_str(), format);
        }
    }
    // The workbook is closed even after a write error so the library frees it; the close's own
    // error is reported only when nothing failed before.
    const lxw_error closed = workbook_close(workbook);
    if (error == LXW_NO_ERROR) error = closed;
    if (error != LXW_NO_ERROR) throw Exception(std::string("Cannot write the workbook: ") + lxw_strerror(error));
    // The finished bytes go through WriteExportFile like every export file; the private folder is
    // removed when `folder` leaves scope, on return or throw.
    std::ifstream in(temp, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) throw Exception("Cannot read the workbook back");
    WriteExportFile(fileName, bytes);
}

namespace {

// Paths are UTF-8 here; messages need Windows-1251.
std::string FolderText(const std::filesystem::path& folder) { return Utf8ToCp1251(folder.string()); }

// HOME, or the home the user database gives when it is unset; never a
// shared folder in its place.
std::filesystem::path HomeFolder() {
    // An empty or relative HOME is ignored. The user database lookup uses the effective user; any
    // failure gives an empty path.
    if (const char* home = std::getenv("HOME"); home && *home && std::filesystem::path(home).is_absolute()) return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return found->pw_dir;
    return {};
}

// Creates the folder (0700 whatever the umask) unless it is there.
void MakeFolder(const std::filesystem::path& folder) {
    // EEXIST counts as done even when the existing entry is not a folder; callers check that with
    // stat or lstat.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return;
    throw Exception(Format(LoadStr(Str::ExcelFolderFailed), {FolderText(folder), std::strerror(errno)}));
}

// A folder only the user may enter: one found there must be a real folder
// (no link) of the user's own; its rights are then narrowed to the owner's.
void MakePrivateFolder(const std::filesystem::path& folder) {
    MakeFolder(folder);
    struct stat st {};
    // lstat does not follow a symbolic link, so a link fails S_ISDIR; the folder must belong to
    // the effective user.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw Exception(Format(LoadStr(Str::ExcelFolderForeign), {FolderText(folder)}));
    // The 07777 mask also covers setuid, setgid and sticky bits, so 0755 or 01700 is narrowed to
    // 0700; 0700 itself is left alone.
    if ((st.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        throw Exception(Format(LoadStr(Str::ExcelFolderFailed), {FolderText(folder), std::strerror(errno)}));
}

}  // namespace

std::filesystem::path ExcelCacheBase() {
    // A relative XDG_CACHE_HOME is ignored and the home-based default is used.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache && std::filesystem::path(cache).is_absolute())
        return cache;
    const std::filesystem::path home = HomeFolder();
    return home.empty() ? home : home / ".cache";
}

std::filesystem::path ExcelCacheFolder() {
    const std::filesystem::path base = ExcelCacheBase();
    if (base.empty()) throw Exception(LoadStr(Str::ExcelNoHome));
    // The cache base and the folders above it are made as the user's own
    // when missing; one everyone may write to is no place for the workbooks.
    std::filesystem::path walked;
    // For "/home/u/.cache" the root is skipped, then "/home", "/home/u" and "/home/u/.cache" are
    // each made if missing; existing ones pass through EEXIST.
    for (const std::filesystem::path& part : base) {
        walked /= part;
        if (walked != walked.root_path()) MakeFolder(walked);
    }
    struct stat st {};
    // stat follows links, so the check applies to the real folder; a base any user may write to
    // (other-write bit set) is refused.
    if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IWOTH))
        throw Exception(Format(LoadStr(Str::ExcelFolderForeign), {FolderText(base)}));
    const std::filesystem::path folder = base / "kvarnel" / "excel";
    // The "kvarnel" level is made and checked before "excel" inside it.
    MakePrivateFolder(folder.parent_path());
    MakePrivateFolder(folder);
    return folder;
}

// The title is converted to UTF-8 first; slashes, backslashes and control bytes become '_', and
// bytes of 0x80 and above are left as they are.
std::filesystem::path ExcelCacheFileName(const std::filesystem::path& folder, std::string_view title, TDateTime now) {
    std::string stem;
    for (char c : Cp1251ToUtf8(Trim(title)))
        stem += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) ? '_' : c;
    // An empty stem, or one starting with '.', gets an 'x' in front, so the name is never hidden
    // or bare.
    if (stem.empty() || stem.front() == '.') stem.insert(stem.begin(), 'x');
    stem += FormatDateTime(" yyyy-mm-dd hh.nn.ss", now);
    std::filesystem::path file = folder / (stem + ".xlsx");
    // If the name is taken, " (2)", " (3)" and so on are tried until a free one is found.
    for (int n = 2; std::filesystem::exists(file); ++n) file = folder / (stem + " (" + std::to_string(n) + ").xlsx");
    return file;
}

int RemoveOldExcelFiles(const std::filesystem::path& folder, int days) {
    // 7 days gives a limit of 168 hours before now.
    const auto limit = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * days);
    int removed = 0;
    std::error_code ec;
    // An unreadable folder leaves the iterator at its end, giving 0; a file whose check or removal
    // fails is skipped and not counted.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code fileError;
        if (entry.path().extension() != ".xlsx" || !entry.is_regular_file(fileError)) continue;
        if (entry.last_write_time(fileError) < limit && std::filesystem::remove(entry.path(), fileError)) ++removed;
    }
    return removed;
}

}  // namespace kv
