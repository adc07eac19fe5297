/*
 * Tests how contacts and lists become Excel workbooks. ExcelFieldValue and the cell-text functions
 * turn a contact into cell strings, and BuildContactSheet and BuildListSheet gather them into a
 * TExcelSheet. WriteXlsxFile stores the sheet, and openpyxl, run through Python, reads it back to
 * check titles, header styling, cell limits and file mode 0600. A fake owner drives
 * RunExportSequence through choosing fields, writing to a folder and handing the file to
 * OpenDocument. The cache folder tests check how that folder is found from XDG_CACHE_HOME, HOME or
 * the user database, held at 0700, refused when unsafe, named and cleaned of old workbooks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exchange/excel_export.h"
#include "exchange/excel_sheet.h"
#include "export_fixture.h"

using namespace kv;
using namespace kvtest;

namespace {

// Both functions put a blank before text starting with '+', '=' or '-'. Only the list text does so
// for a leading digit, so "8 916" differs between them. Contact text is trimmed first, so "  *a  "
// becomes " *a", while list text keeps its own blanks. Both turn CRLF into LF and leave empty and
// '@' text unchanged.
TEST(ExcelCells, ContactAndListTexts) {
    const struct {
        const char* in;
        const char* contact;
        const char* list;
    } cases[] = {
        {"+7 495", " +7 495", " +7 495"},
        {"8 916", "8 916", " 8 916"},
        {"=SUM(A1)", " =SUM(A1)", " =SUM(A1)"},
        {"-1", " -1", " -1"},
        {"  *a  ", " *a", "  *a  "},
        {"a\r\nb", "a\nb", "a\nb"},
        {"", "", ""},
        {"@x", "@x", "@x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExcelContactCellText(c.in), c.contact) << c.in;
        EXPECT_EQ(ExcelListCellText(c.in), c.list) << c.in;
    }
}

TEST(ExcelCells, SheetNames) {
    EXPECT_EQ(ExcelSheetName(std::string(40, 'x')), std::string(28, 'x') + "...");
    EXPECT_EQ(ExcelSheetName(std::string(31, 'x')), std::string(31, 'x'));
    EXPECT_EQ(ExcelSheetName("  a/b\\c?d*e[f]g  "), "abcdefg");
    EXPECT_EQ(ExcelSheetName(W("Друзья")), W("Друзья"));
}

// With the notes options on, each item is followed by a blank and its description. The third phone
// has an empty description and so keeps a trailing blank ("112 "). With options off, only the
// values appear, joined by CRLF. kExcelGroup gives the last part of the group path.
// ExcelOptionField maps each notes option to the field it changes, and kExcelHeaderRow to 0.
TEST(ExcelCells, FieldValuesByOption) {
    const auto c = RichContact();
    TExcelOptions on = DefaultExcelOptions();
    TExcelOptions off{};
    const struct {
        int field;
        const TExcelOptions& options;
        std::string value;
    } cases[] = {
        {kExcelName, on, c->fio},
        {kExcelGroup, on, W("Школа")},
        {kExcelGroupPath, on, W("Друзья\\Школа")},
        {kExcelDefaultPhone, on, "+7 495 123-45-67"},
        {kExcelAllPhones, on, W("+7 495 123-45-67 дом\r\n8 (916) 000-00-01 мобильный\r\n112 ")},
        {kExcelAllPhones, off, "+7 495 123-45-67\r\n8 (916) 000-00-01\r\n112"},
        {kExcelAllMails, on, W("petr@example.ru личный")},
        {kExcelAllWebs, off, "www.example.ru/?a=1&b=2"},
        {kExcelFirstAddress, on, W("Москва, ул. Тверская, 1")},
        {kExcelAllAddresses, on, W("Москва, ул. Тверская, 1 дом")},
        {kExcelDates, on, W("12.05.1980 День рождения")},
        {kExcelDates, off, "12.05.1980"},
        {kExcelRemark, on, c->comment},
    };
    for (const auto& k : cases) EXPECT_EQ(ExcelFieldValue(*c, k.field, k.options), k.value) << k.field;
    EXPECT_EQ(ExcelOptionField(kExcelPhoneNotes), kExcelAllPhones);
    EXPECT_EQ(ExcelOptionField(kExcelDateNotes), kExcelDates);
    EXPECT_EQ(ExcelOptionField(kExcelHeaderRow), 0);
    EXPECT_EQ(DefaultExcelFields().to_ulong(), (1u << 1) | (1u << 2) | (1u << 4) | (1u << 6) | (1u << 8) | (1u << 10));
}

// The header lists the chosen fields' captions, then the addition names as passed. "None" is not a
// field of either contact, so its cells are empty. Phone and addition cells pass through
// contact-cell text, which gives " +7 ..." and " +42". With the header option off, both the header
// row and the bold and frozen first row go away.
TEST(ExcelSheet, ContactRowsWithAndWithoutHeader) {
    const auto a = RichContact();
    auto b = PlainContact("B");
    b->AddAdditionalField("ICQ", "+42");
    TExcelFields fields;
    fields.set(kExcelName).set(kExcelDefaultPhone);
    TExcelOptions options = DefaultExcelOptions();
    const TExcelSheet withHeader = BuildContactSheet({a.get(), b.get()}, fields, {"ICQ", "None"}, options);
    ASSERT_EQ(withHeader.rows.size(), 3u);
    EXPECT_EQ(withHeader.rows[0], (StringList{W("Имя"), W("Основной телефон"), "ICQ", "None"}));
    EXPECT_EQ(withHeader.rows[1], (StringList{a->fio, " +7 495 123-45-67", "12345", ""}));
    EXPECT_EQ(withHeader.rows[2], (StringList{"B", "", " +42", ""}));
    EXPECT_TRUE(withHeader.boldFirstRow && withHeader.freezeFirstRow);

    options[kExcelHeaderRow] = false;
    const TExcelSheet bare = BuildContactSheet({a.get(), b.get()}, fields, {}, options);
    ASSERT_EQ(bare.rows.size(), 2u);
    EXPECT_EQ(bare.rows[0][0], a->fio);
    EXPECT_FALSE(bare.boldFirstRow || bare.freezeFirstRow);
}

// Python's openpyxl reads both kinds of sheet back.
TEST(ExcelSheet, ReadBackByOpenpyxl) {
    // The 40000-character remark must come back cut to 32767 characters. The list title loses '[',
    // ']' and '/' and is cut to 28 characters plus "...". The names "'quoted'" and "a:b" are
    // refused and leave 'Sheet1'. The expected output also shows a 45.0 row height and wrapping on
    // the three-line phones cell D2 only, not on A2.
    TempDir dir;
    auto a = RichContact();
    a->comment = std::string(40000, 'x');
    const auto b = PlainContact("B");
    TExcelFields fields = DefaultExcelFields();
    fields.set(kExcelAllPhones).set(kExcelRemark);
    const TExcelSheet contacts = BuildContactSheet({a.get(), b.get()}, fields, {}, DefaultExcelOptions());
    WriteXlsxFile(contacts, dir / "contacts.xlsx");
    TExcelOptions noHeader = DefaultExcelOptions();
    noHeader[kExcelHeaderRow] = false;
    WriteXlsxFile(BuildContactSheet({b.get()}, fields, {}, noHeader), dir / "bare.xlsx");
    WriteXlsxFile(BuildListSheet(W("Результаты поиска [все] / ") + std::string(30, 'x'), {W("Имя"), W("Телефон")},
                                 {{W("Анна"), "8 916"}, {"B", "=1+1"}}),
                  dir / "list.xlsx");
    // Names the format refuses leave the default name.
    WriteXlsxFile(BuildListSheet("'quoted'", {"A"}, {}), dir / "badname.xlsx");
    WriteXlsxFile(BuildListSheet("a:b", {"A"}, {}), dir / "colon.xlsx");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "list.xlsx").c_str(), &st), 0);
    // The workbook is created with mode 0600 whatever the process umask allows.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const ProgramResult read = Python(dir, R"(
import sys, os, openpyxl
folder = os.path.dirname(sys.argv[1])
for name in ('contacts', 'bare', 'list', 'badname', 'colon'):
    ws = openpyxl.load_workbook(os.path.join(folder, name + '.xlsx')).active
    print(name, repr(ws.title), ws.freeze_panes, ws['A1'].font.b, ws.max_row, ws.max_column)
    for row in ws.iter_rows(values_only=True):
        print(' ', [v if v is None or len(v) < 60 else '%d chars' % len(v) for v in row])
    if name == 'contacts':
        widths = {c: ws.column_dimensions[c].width for c in 'ABH'}
        print('  wider', widths['A'] > widths['B'], widths['H'] >= 255, ws['B2'].data_type)
        print('  lines', ws.row_dimensions[2].height, ws['D2'].alignment.wrap_text, ws['A2'].alignment.wrap_text)
)", dir / "contacts.xlsx");
    ASSERT_EQ(read.status, 0) << read.output;
    const std::string expected =
        "contacts 'Sheet1' A2 True 3 8\n"
        "  ['Имя', 'Группа', 'Основной телефон', 'Все телефоны', 'Основной адрес е-mail', 'Основной адрес web', "
        "'Основной адрес', 'Примечания']\n"
        "  ['Иванов, Пётр; \"Петя\" & <script>alert(1)</script>', 'Школа', ' +7 495 123-45-67', "
        "' +7 495 123-45-67 дом\\n8 (916) 000-00-01 мобильный\\n112', 'petr@example.ru', None, "
        "'Москва, ул. Тверская, 1', '32767 chars']\n"
        "  ['B', 'Работа', None, None, None, None, None, None]\n"
        "  wider True True s\n"
        "  lines 45.0 True None\n"
        "bare 'Sheet1' None False 1 2\n"
        "  ['B', 'Работа']\n"
        "list 'Результаты поиска все  xxxxx...' A2 True 3 2\n"
        "  ['Имя', 'Телефон']\n"
        "  ['Анна', ' 8 916']\n"
        "  ['B', ' =1+1']\n"
        "badname 'Sheet1' A2 True 1 1\n"
        "  ['A']\n"
        "colon 'Sheet1' A2 True 1 1\n"
        "  ['A']\n";
    EXPECT_EQ(read.output, expected);
}

}  // namespace

namespace {

// A fake owner that answers the field choice with Name, All phones and the addition "ICQ". It
// returns `chosen`, so a test can cancel, and it records each file passed to OpenDocument while
// returning `opens`, so a test can make opening fail.
class ExcelOwner : public FakeOwner {
public:
    bool chosen = true;
    bool opens = true;
    std::vector<std::filesystem::path> opened;
    bool ChooseExcelExport(TExcelChoice& choice) override {
        choice.fields = TExcelFields().set(kExcelName).set(kExcelAllPhones);
        choice.additionFields = {"ICQ"};
        return chosen;
    }
    bool OpenDocument(const std::filesystem::path& file) override {
        opened.push_back(file);
        return opens;
    }
};

TEST(ExcelExport, WorkbookHandedToTheSpreadsheetProgram) {
    TempDir dir;
    const auto a = RichContact();
    const auto memo = Memo("m", "");
    ExcelOwner owner;
    auto format = CreateExportClass(kExportExcel);
    auto& excel = dynamic_cast<TContactExportExcelClass&>(*format);
    excel.folder = dir.path();
    // The request holds a contact and a memo, yet the read-back shows a single data row, the
    // contact's.
    TExportRequest request{kExportExcel, {a.get(), memo.get()}, {}};
    ASSERT_TRUE(RunExportSequence(excel, request, owner, nullptr));
    ASSERT_EQ(owner.opened.size(), 1u);
    EXPECT_EQ(owner.opened[0], excel.WrittenFile());
    EXPECT_EQ(owner.opened[0].parent_path(), dir.path());
    struct stat st {};
    ASSERT_EQ(::stat(owner.opened[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const ProgramResult read = Python(dir, R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(list(ws.iter_rows(values_only=True)))
)", owner.opened[0]);
    EXPECT_EQ(read.output, "[('Имя', 'Все телефоны', 'ICQ'), ('Иванов, Пётр; \"Петя\" & <script>alert(1)</script>', "
                           "' +7 495 123-45-67 дом\\n8 (916) 000-00-01 мобильный\\n112', '12345')]\n")
        << read.output;

    // The opener failing fails the export; a cancelled wizard writes nothing.
    owner.opens = false;
    // When opening fails, RunExportSequence throws; the message names the written path and the
    // file stays on disk. A fresh folder keeps this run's file apart from the first one.
    TContactExportExcelClass failing;
    failing.folder = dir / "second";
    std::filesystem::create_directory(failing.folder);
    try {
        RunExportSequence(failing, request, owner, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // The user learns where the workbook is.
        EXPECT_NE(std::string(e.what()).find(failing.WrittenFile().string()), std::string::npos) << e.what();
        EXPECT_TRUE(std::filesystem::exists(failing.WrittenFile()));
    }
    owner.chosen = false;
    TContactExportExcelClass cancelled;
    cancelled.folder = dir / "third";
    std::filesystem::create_directory(cancelled.folder);
    // When the choice is cancelled, RunExportSequence returns false and nothing is written, so the
    // folder stays empty.
    EXPECT_FALSE(RunExportSequence(cancelled, request, owner, nullptr));
    EXPECT_TRUE(std::filesystem::is_empty(cancelled.folder));
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // Remembers whether the variable existed and its old value, then sets it, or unsets it when
    // value is null. name_ keeps the caller's pointer, so the name must outlive the object; every
    // use here passes a literal.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* was = std::getenv(name);
        had_ = was != nullptr;
        if (had_) was_ = was;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) ::setenv(name_, was_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    std::string was_;
};

// A umask for the life of the object.
class ScopedUmask {
public:
    // umask returns the previous mask, which the destructor puts back.
    explicit ScopedUmask(mode_t mask) : was_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(was_); }

private:
    mode_t was_;
};

// lstat reports a symlink's own mode rather than its target's. The mask 07777 keeps the sticky and
// set-id bits. A missing path gives 0.
mode_t FolderMode(const std::filesystem::path& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The workbooks may hold every contact: the folders they lie in are the
// user's alone, even under a umask that lets everyone in, and never a folder
// someone else made or one everyone may write to.
TEST(ExcelExport, CacheFolderIsTheUsersOwn) {
    TempDir dir;
    // A umask of 0 lets any 0700 seen below come from ExcelCacheFolder itself. It is reset to the
    // previous mask before the refusal cases.
    std::optional<ScopedUmask> open(std::in_place, 0);
    {
        const auto base = dir / "new" / "cache";
        ScopedEnv cache("XDG_CACHE_HOME", base.c_str());
        EXPECT_EQ(ExcelCacheFolder(), base / "kvarnel" / "excel");
        // Every level ExcelCacheFolder creates must be 0700, including dir/"new" above the cache
        // base.
        for (const auto& folder : {dir / "new", base, base / "kvarnel", base / "kvarnel" / "excel"})
            EXPECT_EQ(FolderMode(folder), 0700u) << folder;
    }
    {
        // A folder of ours left open to others is narrowed.
        const auto base = dir / "open";
        std::filesystem::create_directories(base / "kvarnel" / "excel");
        ::chmod(base.c_str(), 0755);
        ::chmod((base / "kvarnel" / "excel").c_str(), 0777);
        ScopedEnv cache("XDG_CACHE_HOME", base.c_str());
        EXPECT_EQ(ExcelCacheFolder(), base / "kvarnel" / "excel");
        EXPECT_EQ(FolderMode(base / "kvarnel" / "excel"), 0700u);
    }
    open.reset();
    // Expects ExcelCacheFolder to throw an Exception whose text contains the given phrase;
    // returning normally counts as a failure.
    auto refused = [](const std::filesystem::path& base, const char* what) {
        SCOPED_TRACE(what);
        ScopedEnv cache("XDG_CACHE_HOME", base.c_str());
        try {
            ExcelCacheFolder();
            ADD_FAILURE() << "the folder was used";
        } catch (const Exception& e) {
            EXPECT_NE(U(e.what()).find("для книг Excel"), std::string::npos) << U(e.what());
        }
    };
    {
        // A world-writable sticky base is refused, and nothing is created under it.
        const auto base = dir / "shared";
        std::filesystem::create_directories(base);
        ::chmod(base.c_str(), 01777);  // like /tmp
        refused(base, "a cache base everyone may write to");
        EXPECT_FALSE(std::filesystem::exists(base / "kvarnel"));
    }
    {
        const auto base = dir / "linked";
        std::filesystem::create_directories(base / "elsewhere");
        // A symlink where the "kvarnel" folder should be is refused even though its target is an
        // ordinary folder.
        std::filesystem::create_symlink(base / "elsewhere", base / "kvarnel");
        refused(base, "a link in place of the folder");
    }
    if (::geteuid() == 0) {
        // Root may change the mode of any folder, which would not make it ours.
        const auto base = dir / "foreign";
        // The folder is given to another owner with mode 0777. It is refused, and its mode must
        // stay 0777, so ExcelCacheFolder never narrows a folder it does not own.
        std::filesystem::create_directories(base / "kvarnel" / "excel");
        ::chown((base / "kvarnel" / "excel").c_str(), 65534, 65534);
        ::chmod((base / "kvarnel" / "excel").c_str(), 0777);
        refused(base, "another user's folder");
        EXPECT_EQ(FolderMode(base / "kvarnel" / "excel"), 0777u);
    }
    {
        // No HOME: the user's home from the user database, not a shared folder.
        ScopedEnv cache("XDG_CACHE_HOME", nullptr);
        ScopedEnv home("HOME", nullptr);
        // With both XDG_CACHE_HOME and HOME unset, ExcelCacheBase uses the home from the user
        // database entry for the effective uid, plus ".cache".
        const passwd* me = ::getpwuid(::geteuid());
        ASSERT_NE(me, nullptr);
        EXPECT_EQ(ExcelCacheBase(), std::filesystem::path(me->pw_dir) / ".cache");
    }
}

TEST(ExcelExport, CacheFolderNamesAndCleaning) {
    TempDir home;
    // The variable is restored right after ExcelCacheFolder and before any assertion, so a failing
    // check cannot leave it changed for later tests.
    const char* before = std::getenv("XDG_CACHE_HOME");
    const std::string saved = before ? before : "";
    ::setenv("XDG_CACHE_HOME", home.path().c_str(), 1);
    const auto folder = ExcelCacheFolder();
    if (before) ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(folder, home / "kvarnel" / "excel");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The name is trimmed, '/' becomes '_', and the time is written as "YYYY-MM-DD HH.MM.SS". A
    // name that already exists gets " (2)". ".." gets an "x" in front.
    const TDateTime now = At(2025, 1, 2, 3, 4, 5);
    const auto first = ExcelCacheFileName(folder, W(" Поиск/x "), now);
    EXPECT_EQ(first.filename().string(), "Поиск_x 2025-01-02 03.04.05.xlsx");
    WriteCp1251File(first, "x");
    EXPECT_EQ(ExcelCacheFileName(folder, W(" Поиск/x "), now).filename().string(), "Поиск_x 2025-01-02 03.04.05 (2).xlsx");
    EXPECT_EQ(ExcelCacheFileName(folder, "..", now).filename().string(), "x.. 2025-01-02 03.04.05.xlsx");

    WriteCp1251File(folder / "old.xlsx", "x");
    WriteCp1251File(folder / "old.txt", "x");
    // Files dated eight days back are older than a week.
    const auto weekAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 8);
    std::filesystem::last_write_time(folder / "old.xlsx", weekAgo);
    std::filesystem::last_write_time(folder / "old.txt", weekAgo);
    // Only the old .xlsx file is removed, and the count is 1. The old .txt file and the freshly
    // written workbook are kept.
    EXPECT_EQ(RemoveOldExcelFiles(folder), 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "old.xlsx"));
    EXPECT_TRUE(std::filesystem::exists(folder / "old.txt"));
    EXPECT_TRUE(std::filesystem::exists(first));
}

}  // namespace
