// An export written in pieces on several threads gives the bytes of the same
// export written record by record into one buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exchange/csv_export.h"
#include "exchange/html_export.h"
#include "exchange/ini_export.h"
#include "exchange/ldif_export.h"
#include "exchange/rtf_export.h"
#include "exchange/text_export.h"
#include "exchange/vcard_export.h"
#include "export_fixture.h"
#include "support/clock_at.h"
#include "testdata/datagen.h"

namespace {

using namespace kv;
using namespace kvtest;

// Records whose texts need the encoders' work: the rich contact (escaping,
// quoted-printable, a two-line remark folded as Base64 in LDIF), one with
// every list empty, a remark whose encoded LDIF line is exactly 100
// characters (a fold falls on its end), and generated contacts, memos and
// tasks between them.
struct RecordSet {
    std::vector<std::unique_ptr<TAbstractRecord>> owned;
    std::vector<const TAbstractRecord*> contacts, all;

    void Add(std::unique_ptr<TAbstractRecord> record, bool contact) {
        if (contact) contacts.push_back(record.get());
        all.push_back(record.get());
        owned.push_back(std::move(record));
    }

    RecordSet() {
        kvtestdata::DataGenerator gen;
        Add(RichContact(), true);
        Add(PlainContact(W("Пустой")), true);
        auto fold = PlainContact("Fold");
        fold->comment = std::string(99, 'x');  // a blank and 99: two lines of 50
        Add(std::move(fold), true);
        for (int i = 0; i < 300; ++i) {
            Add(gen.Contact(), true);
            if (i % 40 == 7) Add(gen.Memo(), false);
            if (i % 60 == 11) Add(gen.Task(), false);
        }
        Add(RichContact(), true);
    }
};

struct FormatCase {
    const char* name;
    std::function<std::unique_ptr<TAbstractExportClass>()> make;
    bool contactsOnly;
    std::vector<std::string> options;  // the option tree's answer (vCard forms)
};

std::vector<FormatCase> Formats() {
    auto vcard = [] { return std::make_unique<TVCFExportClass>(TVCardMapping{{"TITLE", W("Должность")}}); };
    return {
        {"vCard as stored", vcard, true, {"01", "100"}},
        {"vCard quoted-printable", vcard, true, {"01", "010"}},
        {"vCard UTF-8", vcard, true, {"01", "001"}},
        {"vCalendar", [] { return std::make_unique<TVCSExportClass>(); }, false, {"01", "001"}},
        {"LDIF", [] { return std::make_unique<TLDIFExportClass>(); }, true, {}},
        {"CSV", [] { return std::make_unique<TCSVExportClass>(); }, false, {}},
        {"text list", [] { return std::make_unique<TTextListExportClass>(); }, false, {}},
        {"text table", [] { return std::make_unique<TTextTableExportClass>(); }, true, {}},
        {"HTML list", [] { return std::make_unique<THTMLListExportClass>(); }, false, {}},
        {"HTML table", [] { return std::make_unique<THTMLTableExportClass>(); }, true, {}},
        {"INI", [] { return std::make_unique<TIniExportClass>(); }, true, {}},
        {"RTF", [] { return std::make_unique<TRTFExportClass>(); }, false, {}},
    };
}

std::string ExportBytes(const FormatCase& format, const std::vector<const TAbstractRecord*>& records,
                        const std::filesystem::path& file, TExportPieces pieces) {
    const auto exporter = format.make();
    EXPECT_TRUE(exporter->WritesInPieces()) << "written in one piece only";
    FakeOwner owner;
    owner.states = format.options;
    TExportRequest request;
    request.records = records;
    request.fileName = file;
    EXPECT_TRUE(RunExportSequence(*exporter, request, owner, nullptr, pieces));
    return ReadFileBytes(file);
}

// Where two exports part, with the bytes around it, rather than two files
// of hundreds of kilobytes.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& expected) {
    if (got == expected) return ::testing::AssertionSuccess();
    const auto at = static_cast<std::size_t>(
        std::mismatch(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), expected.size())),
                      expected.begin())
            .first -
        got.begin());
    const std::size_t from = at < 40 ? 0 : at - 40;
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << expected.size()
                                         << ", first difference at byte " << at << ":\n"
                                         << U(got.substr(from, 80)) << "\n---\n" << U(expected.substr(from, 80));
}

TEST(ExportPieces, SameBytesAsOnePiece) {
    const ClockAt clock(At(2025, 6, 1, 12, 30, 15));  // the service lines' time
    TempDir dir;
    const RecordSet set;
    const TExportPieces kPieces[] = {{3, 1, false}, {4, 7, false}, {2, 1000, false}, {}};
    for (const FormatCase& format : Formats()) {
        const std::vector<const TAbstractRecord*>& many = format.contactsOnly ? set.contacts : set.all;
        const std::vector<std::vector<const TAbstractRecord*>> lists = {{}, {set.contacts.front()}, many};
        for (const auto& records : lists) {
            SCOPED_TRACE(std::string(format.name) + ", records: " + std::to_string(records.size()));
            const std::string whole = ExportBytes(format, records, dir / "whole", TExportPieces::Whole());
            if (records.size() > 1) {
                ASSERT_GT(whole.size(), 10000u);
            }
            for (const TExportPieces& pieces : kPieces) {
                SCOPED_TRACE("threads " + std::to_string(pieces.threads) + ", records a piece " +
                             std::to_string(pieces.recordsPerPiece));
                EXPECT_TRUE(SameBytes(ExportBytes(format, records, dir / "pieces", pieces), whole));
            }
        }
    }
}

// Split vCard files and the formats that need every record at once are
// written as one piece whatever the driver asks.
TEST(ExportPieces, OnlyFormatsOfIndependentRecords) {
    TVCFExportClass split;
    split.SplitFiles = true;
    EXPECT_FALSE(split.WritesInPieces());
    for (int format : {kExportHtmlFaq, kExportBackup, kExportExcel})
        EXPECT_FALSE(CreateExportClass(format)->WritesInPieces()) << format;
}

class CountingProgress : public TExportProgress {
public:
    std::vector<int> positions;
    int total = -1;
    bool hidden = false;
    void Show(const std::string&) override {}
    void SetProgress(int position, int all) override {
        positions.push_back(position);
        total = all;
    }
    void Hide() override { hidden = true; }
};

TEST(ExportPieces, ProgressRisesToTheTotal) {
    TempDir dir;
    const RecordSet set;
    TLDIFExportClass format;
    CountingProgress progress;
    FakeOwner owner;
    TExportRequest request{kExportLdif, set.contacts, dir / "out.ldif"};
    ASSERT_TRUE(RunExportSequence(format, request, owner, &progress, {4, 50, false}));
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
    EXPECT_EQ(progress.positions.back(), static_cast<int>(set.contacts.size()));
    EXPECT_EQ(progress.total, static_cast<int>(set.contacts.size()));
    EXPECT_TRUE(progress.hidden);
}

// A record a strict format refuses, in a late piece while earlier pieces are
// already on disk: the failure comes through, the old file stays, and no
// temporary file is left.
TEST(ExportPieces, RefusedRecordKeepsTheOldFile) {
    TempDir dir;
    const auto file = dir / "out.ldif";
    WriteCp1251File(file, "old");
    const RecordSet set;
    std::vector<const TAbstractRecord*> records = set.contacts;
    const auto memo = Memo("m", "text");
    records.insert(records.end() - 20, memo.get());
    for (const TExportPieces pieces : {TExportPieces{4, 10, false}, TExportPieces{1, 3, false}}) {
        TLDIFExportClass format;
        CountingProgress progress;
        FakeOwner owner;
        EXPECT_THROW(RunExportSequence(format, {kExportLdif, records, file}, owner, &progress, pieces), EInvalidCast);
        EXPECT_TRUE(progress.hidden);
        EXPECT_EQ(ReadFileBytes(file), "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a temporary file was left";
    }
}

}  // namespace
