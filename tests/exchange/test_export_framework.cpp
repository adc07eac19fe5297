/*
 * Tests the export framework's format table, its page bitmasks and its refusal of unknown format
 * numbers, and which format classes reject records that are not contacts. Recording fakes of a
 * format and a progress window check the order in which RunExportSequence calls them, including on
 * cancel and on failure. The remaining tests write real files in a TempDir. They check the mode of
 * new and replaced files, the sweep of temporary files a killed export left behind, and that the
 * old file survives a write that cannot finish.
 */
#include "exchange/export_framework.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "core/durable_file.h"
#include "exchange/text_export.h"
#include "export_fixture.h"
#include "kv_strings.h"

using namespace kv;
using namespace kvtest;

namespace {

// Each format number is checked both ways: the chooser text, loaded through LoadStr and converted
// by U, and the file extension. The Excel wizard (12) writes no file of its own, so its extension
// is empty.
TEST(ExportFormats, TableOfTextsAndExtensions) {
    const struct {
        int format;
        const char* text;
        const char* extension;
    } cases[] = {
        {0, "Текстовый файл (список)", "txt"}, {1, "Текстовый файл (таблица)", "txt"},
        {2, "HTML файл (список)", "htm"},      {3, "HTML файл (FAQ)", "htm"},
        {4, "HTML файл (таблица)", "htm"},     {5, "INI файл", "ini"},
        {6, "LDIF файл", "ldif"},              {7, "vCard файл", "vcf"},
        {8, "vCalendar файл (даты и годовщины)", "vcs"},
        {9, "RTF файл", "rtf"},                {10, "CSV файл", "csv"},
        {11, "Транспортный формат", "ztb"},    {12, "Мастер экспортирования в Excel", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(U(LoadStr(ExportFormatInfo(c.format).chooserText)), c.text);
        EXPECT_STREQ(ExportFormatInfo(c.format).extension, c.extension);
    }
}

// The page sets as the chooser has always taken them.
TEST(ExportFormats, PageSets) {
    // Read bit n as format n. For example, 0x0A01 sets bits 0, 9 and 11 (text list, RTF, transport
    // format), and 0x1FFF sets all 13 bits for formats 0 to 12. The contact page's 0x1FF7 lacks
    // only bit 3, the HTML FAQ.
    EXPECT_EQ(kContactPageExportFormats, 0x1FF7);
    EXPECT_EQ(kMemoPageExportFormats, 0x0E0D);
    EXPECT_EQ(kTaskPageExportFormats, 0x0A01);
    EXPECT_EQ(kBuiltExportFormats, 0x1FFF);
}

TEST(ExportFormats, NumberOutOfRangeIsInvalid) {
    // 13 is the first number past the last format (12). The values -1 and 255 cover a negative
    // number and a byte-sized one. Both the lookup and the factory must throw the same exception
    // with the same text.
    for (int format : {13, 14, 255, -1}) {
        SCOPED_TRACE(format);
        EXPECT_THROW(ExportFormatInfo(format), EInvalidExportFormat);
        try {
            CreateExportClass(format);
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidExportFormat& e) {
            EXPECT_STREQ(e.what(), "Invalid export format");
        }
    }
}

TEST(ExportFormats, EveryFormatHasItsClass) {
    for (int format = 0; format < kExportFormatCount; ++format) {
        SCOPED_TRACE(format);
        const auto made = CreateExportClass(format);
        ASSERT_NE(made, nullptr);
        // The contacts-only ones refuse a memo; the others take or skip it.
        const auto memo = Memo("m", "");
        // These five are the formats that refuse a memo with EInvalidCast; every other format must
        // accept the same call without throwing.
        const bool strict = format == kExportTextTable || format == kExportHtmlTable || format == kExportIni ||
                            format == kExportLdif || format == kExportVCard;
        if (strict)
            EXPECT_THROW(made->AddRecord(*memo), EInvalidCast);
        else
            EXPECT_NO_THROW(made->AddRecord(*memo));
    }
}

// Contacts-only formats fail on any other kind, and write no file.
TEST(ExportFormats, StrictFormatsRefuseOtherKinds) {
    TempDir dir;
    const auto memo = Memo("m", "text");
    const TReminderRecord task;
    for (int format : {kExportTextTable, kExportHtmlTable, kExportIni, kExportLdif, kExportVCard}) {
        SCOPED_TRACE(format);
        for (const TAbstractRecord* other : {static_cast<const TAbstractRecord*>(memo.get()),
                                              static_cast<const TAbstractRecord*>(&task)}) {
            const auto file = dir / ("out" + std::to_string(format));
            FakeOwner owner;
            // The request carries the format, the record list and the target path. The file must
            // not exist after the throw, so the refusal comes before anything reaches disk.
            TExportRequest request{format, {other}, file};
            EXPECT_THROW(RunExport(request, owner), EInvalidCast);
            EXPECT_FALSE(std::filesystem::exists(file));
        }
    }
}

// A format that records what the sequence asks of it.
class RecordingFormat : public TAbstractExportClass {
public:
    std::vector<std::string> calls;
    // Lets a test make Prepare report a cancelled setup.
    bool prepareAnswer = true;
    // Makes AddRecord throw before logging, so the log shows where the sequence stopped.
    bool failOnRecord = false;
    bool Prepare(TExportOwner&) override {
        calls.push_back("Prepare");
        return prepareAnswer;
    }
    void BeginExport() override { calls.push_back("Begin"); }
    void EndExport() override { calls.push_back("End"); }
    void AddRecord(const TAbstractRecord& r) override {
        if (failOnRecord) throw Exception("broken");
        // The static_cast is valid only because the sequence tests pass memos alone.
        calls.push_back("Add " + static_cast<const TMemosRecord&>(r).name);
    }
    void SaveToFile(const std::filesystem::path& f) override { calls.push_back("Save " + f.filename().string()); }
};

class RecordingProgress : public TExportProgress {
public:
    std::vector<std::string> calls;
    void Show(const std::string& caption) override { calls.push_back("Show " + U(caption)); }
    void SetProgress(int position, int total) override {
        calls.push_back(std::to_string(position) + "/" + std::to_string(total));
    }
    void Hide() override { calls.push_back("Hide"); }
};

TEST(ExportSequence, CallsInOrderWithProgressBeforeEachRecord) {
    const auto a = Memo("a", ""), b = Memo("b", "");
    RecordingFormat format;
    RecordingProgress progress;
    FakeOwner owner;
    EXPECT_TRUE(RunExportSequence(format, {0, {a.get(), b.get()}, "x.txt"}, owner, &progress));
    // The expected log gives the full order: Prepare, then Begin, one Add per record, End, and
    // last the save under the request's file name.
    EXPECT_EQ(format.calls, (std::vector<std::string>{"Prepare", "Begin", "Add a", "Add b", "End", "Save x.txt"}));
    // The progress window is shown once with its caption. It is told position/total before each
    // record (1/2, then 2/2) and hidden at the end.
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"Show Экспорт данных...", "1/2", "2/2", "Hide"}));
}

TEST(ExportSequence, CancelledPrepareDoesNothingElse) {
    const auto a = Memo("a", "");
    RecordingFormat format;
    format.prepareAnswer = false;
    RecordingProgress progress;
    FakeOwner owner;
    EXPECT_FALSE(RunExportSequence(format, {0, {a.get()}, "x.txt"}, owner, &progress));
    // A false Prepare makes RunExportSequence return false at once. Begin is never called, and the
    // progress window is never shown.
    EXPECT_EQ(format.calls, std::vector<std::string>{"Prepare"});
    EXPECT_TRUE(progress.calls.empty());
}

TEST(ExportSequence, FailureHidesProgressAndSavesNothing) {
    const auto a = Memo("a", "");
    RecordingFormat format;
    format.failOnRecord = true;
    RecordingProgress progress;
    FakeOwner owner;
    try {
        RunExportSequence(format, {0, {a.get()}, "x.txt"}, owner, &progress);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // ExportFailureText puts the exception's own text after a fixed sentence and a blank CRLF
        // line.
        EXPECT_EQ(U(ExportFailureText(e.what())), "В процессе экспорта данных произошла ошибка.\r\n\r\nbroken");
    }
    EXPECT_EQ(format.calls, (std::vector<std::string>{"Prepare", "Begin"}));
    EXPECT_EQ(progress.calls.back(), "Hide");
}

// A new export file is the user's alone; a file replaced keeps the mode the
// user gave it (a list shared with others stays readable to them), whether
// the format is written whole or in pieces.
TEST(ExportFiles, NewFileOwnerOnlyReplacedFileKeepsItsMode) {
    TempDir dir;
    const auto c = PlainContact("A");
    // Both write paths run: TExportPieces::Whole() writes in one piece, and a default
    // TExportPieces writes in pieces.
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "in pieces");
        const auto fresh = dir / "fresh.txt", shared = dir / "shared.txt";
        std::filesystem::remove(fresh);
        WriteCp1251File(shared, "old");
        ::chmod(shared.c_str(), 0644);
        for (const auto& file : {fresh, shared}) {
            TTextListExportClass format;
            FakeOwner owner;
            ASSERT_TRUE(RunExportSequence(format, {kExportTextList, {c.get()}, file}, owner, nullptr,
                                          whole ? TExportPieces::Whole() : TExportPieces{}));
        }
        struct stat st {};
        ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat(shared.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
        EXPECT_NE(ReadFileBytes(shared), "old");
        // Only fresh.txt and shared.txt may remain, so any temporary file the export used must be
        // gone.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "a temporary file was left";
    }
}

// A killed export may leave its temporary file beside the target; a later
// export into that folder removes it, and only what is this program's own:
// a user's file named like a temporary one stays.
TEST(ExportFiles, ALaterExportSweepsWhatAKilledOneLeft) {
    TempDir dir;
    // This program's temporary names are a dot, the target's name, ".kvarnel-tmp." and six
    // characters. The user files below each break that pattern in one place: the marker, the
    // leading dot, or the suffix.
    const std::string killed = ".list.txt.kvarnel-tmp.Qw3rTy", otherName = ".other.vcf.kvarnel-tmp.0A1b2C";
    WriteCp1251File(dir / killed, std::string(4096, 'x'));
    WriteCp1251File(dir / otherName, "half");
    const std::vector<std::string> users = {".list.txt.tmpQw3rTy", ".other.vcf.tmp0A1b2C", ".list.txt.tmp",
                                            "list.txt.tmpQw3rTy", "notes.tmp"};
    for (const std::string& keep : users) WriteCp1251File(dir / keep, "x");
    const auto c = PlainContact("A");
    TTextListExportClass format;
    ASSERT_TRUE(Export(format, {c.get()}, dir / "new.txt"));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = users;
    expected.push_back("new.txt");
    std::sort(expected.begin(), expected.end());
    // The expected listing is the user files plus new.txt, so exactly the two ".kvarnel-tmp."
    // files must have been removed.
    EXPECT_EQ(names, expected);
}

// The old file stays whole when the new one cannot be written: in a folder
// the user may not write to, and (also for root, whom permissions do not
// stop) when no temporary name fits beside a target of the longest name.
TEST(ExportFiles, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    const auto c = PlainContact("A");
    struct Case {
        const char* what;
        std::filesystem::path file;
        bool readOnlyFolder;
    };
    std::filesystem::create_directory(dir / "ro");
    // A 250-character target leaves no room for a temporary name: the dot, ".kvarnel-tmp." and six
    // characters add 20 more, past the usual 255-byte name limit. This case fails even for root.
    const Case cases[] = {
        {"read-only folder", dir / "ro" / "list.txt", true},
        {"longest name", dir / std::string(250, 'n'), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Root ignores the folder's 0555 mode, so the read-only case would not fail for it and is
        // skipped.
        if (k.readOnlyFolder && ::geteuid() == 0) continue;  // root writes anyway
        WriteCp1251File(k.file, "old");
        if (k.readOnlyFolder) ::chmod(k.file.parent_path().c_str(), 0555);
        TTextListExportClass format;
        EXPECT_THROW(Export(format, {c.get()}, k.file), Exception);
        // EXPECT_THROW does not leave the loop early, so write permission always comes back before
        // the next case.
        if (k.readOnlyFolder) ::chmod(k.file.parent_path().c_str(), 0755);
        EXPECT_EQ(ReadFileBytes(k.file), "old");
    }
}

}  // namespace
