// Exports of 100,000 contacts with typical fields, each written to a file on
// disk as the export command does, with the default options.
//
// Any data folder can be exported as well, so the output can be read by
// other programs and figures taken on data the program did not make:
//   bench_exchange --export FORMAT DIR OUT
// loads DIR/Zt.zt and writes every record FORMAT takes to OUT; FORMAT is one
// of text, texttable, html, ini, ldif, csv, backup, vcard, vcalendar, rtf,
// xlsx (the contact sheet with the default fields, written without being
// opened).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testdata/datagen.h"
#include "core/datafile.h"
#include "exchange/excel_sheet.h"
#include "exchange/export_framework.h"
#include "support/temp_dir.h"

namespace {

using namespace kv;

constexpr std::size_t kContacts = 100000;

// Takes every option as the option window first offers it.
class DefaultOptions : public TExportOwner {
public:
    bool EditOptions(const std::string&, std::vector<TOptionSection>&) override { return true; }
};

struct Target {
    const char* name;
    int format;
    bool contacts, memos, tasks;
};

const Target kTargets[] = {
    {"text", kExportTextList, true, true, true},   {"texttable", kExportTextTable, true, false, false},
    {"html", kExportHtmlList, true, true, false},   {"ini", kExportIni, true, false, false},
    {"ldif", kExportLdif, true, false, false},     {"csv", kExportCsv, true, true, false},
    {"backup", kExportBackup, true, true, true},   {"vcard", kExportVCard, true, false, false},
    {"vcalendar", kExportVCalendar, true, false, false}, {"rtf", kExportRtf, true, true, true},
};

const Target* FindTarget(std::string_view name) {
    for (const Target& t : kTargets)
        if (name == t.name) return &t;
    return nullptr;
}

std::vector<const TAbstractRecord*> RecordsFor(const Target& target, const DataFileContents& data) {
    std::vector<const TAbstractRecord*> records;
    auto take = [&records](const TAbstractContainerList& list) {
        for (const auto& r : list) records.push_back(r.get());
    };
    if (target.contacts) take(data.contacts);
    if (target.memos) take(data.memos);
    if (target.tasks) take(data.tasks);
    return records;
}

void ExportXlsx(const DataFileContents& data, const std::filesystem::path& out) {
    std::vector<const TAddressRecord*> contacts;
    for (const auto& r : data.contacts) contacts.push_back(static_cast<const TAddressRecord*>(r.get()));
    WriteXlsxFile(BuildContactSheet(contacts, DefaultExcelFields(), {}, DefaultExcelOptions()), out);
}

void Export(const Target& target, const DataFileContents& data, const std::filesystem::path& out) {
    DefaultOptions options;
    TExportRequest request{target.format, RecordsFor(target, data), out};
    RunExport(request, options);
}

struct Fixture {
    DataFileContents data;
    kvtest::TempDir dir;
    Fixture() {
        kvtestdata::DataGenerator gen;
        gen.Fill(data, kContacts);
        data.memos.Clear();  // contacts only: the figures are per contact
        data.tasks.Clear();
    }
};

Fixture& TheFixture() {
    static Fixture* fixture = new Fixture;  // kept for the whole run
    return *fixture;
}

void BM_Export(benchmark::State& state, const char* name) {
    Fixture& f = TheFixture();
    const Target& target = *FindTarget(name);
    const auto file = f.dir / (std::string("out.") + ExportFormatInfo(target.format).extension);
    for (auto _ : state) Export(target, f.data, file);
    const auto bytes = std::filesystem::file_size(file);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK_CAPTURE(BM_Export, text, "text")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, texttable, "texttable")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, html, "html")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, ini, "ini")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, ldif, "ldif")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, csv, "csv")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, vcard, "vcard")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, vcalendar, "vcalendar")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, rtf, "rtf")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportXlsx(benchmark::State& state) {
    Fixture& f = TheFixture();
    const auto file = f.dir / "out.xlsx";
    for (auto _ : state) ExportXlsx(f.data, file);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--export") == 0) {
        const Target* target = FindTarget(argv[2]);
        const bool xlsx = std::strcmp(argv[2], "xlsx") == 0;
        if (!target && !xlsx) {
            std::fprintf(stderr, "unknown format %s\n", argv[2]);
            return 2;
        }
        try {
            DataFileContents data;
            LoadDataFile(argv[3], kDefaultDataFileKey, data);
            if (xlsx) ExportXlsx(data, argv[4]);
            else Export(*target, data, argv[4]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
