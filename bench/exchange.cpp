// Exports of 100,000 contacts with typical fields, each written to a file on
// disk as the export command does, with the default options; and the vCard
// and LDIF imports of those contacts as our own exports write them, from the
// file to the contacts appended.  The exports' CPU time is the whole
// process's, since they format on several threads.  `--contacts=N` (before the benchmark
// options) takes N contacts in place of 100,000, to see how the costs grow.
//
// Any data folder can be exported as well, so the output can be read by
// other programs and figures taken on data the program did not make:
//   bench_exchange --export FORMAT DIR OUT
// loads DIR/Zt.zt and writes every record FORMAT takes to OUT; FORMAT is one
// of text, texttable, html, ini, ldif, csv, backup, vcard, vcalendar, rtf,
// xlsx (the contact sheet with the default fields, written without being
// opened).
//
// Any vCard or LDIF file can be imported the same way:
//   bench_exchange --import-vcard FILE DIR
//   bench_exchange --import-ldif FILE DIR
// import FILE as the import command does into an empty data set, print how
// many contacts came and how long the import took (reading the file
// included, saving not), and save them as DIR/Zt.zt with the default key, to
// be opened by the program or timed by `bench_datafile --load-file DIR`.
//
// BM_ImportWindowStall runs the real import command of a main window on a
// vCard file of 100,000 and 1,000,000 generated contacts while a 1 ms timer
// ticks on the window's thread:
//   longest_stall_ms   the longest gap between two ticks (what the user feels)
//   Time               wall time from the command to its report
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testdata/datagen.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/window_feature.h"
#include "core/datafile.h"
#include "core/settings_pool.h"
#include "exchange/excel_sheet.h"
#include "core/format.h"
#include "exchange/export_framework.h"
#include "exchange/import_input.h"
#include "exchange/ldif_import.h"
#include "exchange/vcard_import.h"
#include "kv_strings.h"
#include "support/import_choice.h"
#include "support/temp_dir.h"
#include "ui/ask.h"

namespace {

using namespace kv;

std::size_t g_contacts = 100000;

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
        gen.Fill(data, g_contacts);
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
BENCHMARK_CAPTURE(BM_Export, text, "text")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, texttable, "texttable")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, html, "html")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, ini, "ini")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, ldif, "ldif")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, csv, "csv")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, vcard, "vcard")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, vcalendar, "vcalendar")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, rtf, "rtf")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, backup, "backup")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same into a file that does not exist yet: without the cost of freeing
// the old file's blocks, which the replacing rename pays.
void BM_ExportNewFile(benchmark::State& state, const char* name) {
    Fixture& f = TheFixture();
    const Target& target = *FindTarget(name);
    const auto file = f.dir / (std::string("new.") + ExportFormatInfo(target.format).extension);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(file);
        state.ResumeTiming();
        Export(target, f.data, file);
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
}
BENCHMARK_CAPTURE(BM_ExportNewFile, ldif, "ldif")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_ExportNewFile, vcard, "vcard")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ExportXlsx(benchmark::State& state) {
    Fixture& f = TheFixture();
    const auto file = f.dir / "out.xlsx";
    for (auto _ : state) ExportXlsx(f.data, file);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();

using ImportFunction = int (*)(std::string_view, std::string_view, TAddressList&);

// The group the import command puts the contacts in.
std::string ImportedGroup() {
    return Format(LoadStr(Str::ExchImportedGroup), {FormatDateTime(LoadStr(Str::ExchImportedGroupTime), Now())});
}

// What the import command does between choosing the file and showing the count.
int ImportFileInto(ImportFunction import, const std::filesystem::path& file, TAddressList& contacts) {
    const std::string bytes = ReadImportFile(file);
    return import(bytes, ImportedGroup(), contacts);
}

// The fixture's contacts as our own export writes them, made once per format.
const std::filesystem::path& ExportedFile(const char* name) {
    Fixture& f = TheFixture();
    static std::vector<std::pair<std::string, std::filesystem::path>> made;
    for (const auto& [format, path] : made)
        if (format == name) return path;
    const Target& target = *FindTarget(name);
    const auto file = f.dir / (std::string("in.") + ExportFormatInfo(target.format).extension);
    Export(target, f.data, file);
    made.emplace_back(name, file);
    return made.back().second;
}

void BM_Import(benchmark::State& state, const char* name, ImportFunction import) {
    const std::filesystem::path& file = ExportedFile(name);
    const std::size_t expected = TheFixture().data.contacts.Count();
    for (auto _ : state) {
        TAddressList contacts;
        const int count = ImportFileInto(import, file, contacts);
        state.PauseTiming();  // freeing the contacts is no part of the import
        if (static_cast<std::size_t>(count) != expected) state.SkipWithError("contacts lost");
        contacts.Clear();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["contacts"] = static_cast<double>(expected);
}
BENCHMARK_CAPTURE(BM_Import, vcard, "vcard", ImportVCard)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Import, ldif, "ldif", ImportLdif)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on one core, to see what the other cores bring.
int ImportVCardOnOneCore(std::string_view bytes, std::string_view group, TAddressList& contacts) {
    return ImportVCardInPieces(bytes, group, contacts, 1);
}
int ImportLdifOnOneCore(std::string_view bytes, std::string_view group, TAddressList& contacts) {
    return ImportLdifInPieces(bytes, group, contacts, 1);
}
BENCHMARK_CAPTURE(BM_Import, vcard_one_core, "vcard", ImportVCardOnOneCore)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Import, ldif_one_core, "ldif", ImportLdifOnOneCore)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int ImportCommand(ImportFunction import, const char* file, const char* dir) {
    try {
        DataFileContents data;
        const auto start = std::chrono::steady_clock::now();
        const int count = ImportFileInto(import, file, data.contacts);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("%d contacts imported in %.1f ms\n", count, took.count());
        bool backup = false;
        SaveDataFile(dir, kDefaultDataFileKey, data, backup);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// A vCard file of that many generated contacts as our export writes it, made
// once per size and kept for the run.
const std::filesystem::path& GeneratedVCard(std::size_t contacts) {
    static std::vector<std::pair<std::size_t, std::filesystem::path>> made;
    static kvtest::TempDir* dir = new kvtest::TempDir;  // kept for the whole run
    for (const auto& [count, path] : made)
        if (count == contacts) return path;
    DataFileContents data;
    kvtestdata::DataGenerator gen;
    gen.Fill(data, contacts);
    const auto file = *dir / ("in" + std::to_string(contacts) + ".vcf");
    Export(*FindTarget("vcard"), data, file);
    made.emplace_back(contacts, file);
    return made.back().second;
}

void BM_ImportWindowStall(benchmark::State& state) {
    const std::filesystem::path& file = GeneratedVCard(static_cast<std::size_t>(state.range(0)));
    double longest = 0;
    // Each run's records, freed once the timing is over.
    std::vector<std::unique_ptr<IMainData>> kept;
    for (auto _ : state) {
        state.PauseTiming();
        kvtest::TempDir dir;
        {
            DataFileContents empty;
            bool backup = false;
            SaveDataFile(dir.path(), kDefaultDataFileKey, empty, backup);
        }
        SetIniFolder(dir.path());
        auto window = std::make_unique<TMainZtForm>(dir.path(), CreateMainData());
        if (!window->FormCreate()) {
            state.SkipWithError("the data file was not accepted");
            break;
        }
        window->Hooks().chooseExchangeFile = [&file](bool, const QString&, const QStringList&, const QString&) {
            return QString::fromStdString(file.string());
        };
        ScriptedPrompts prompts(*window);
        QTimer answer;  // the format chooser: vCard, OK
        kvtest::AnswerImportChoice(answer, kImportVCard);
        state.ResumeTiming();

        QEventLoop loop;
        QElapsedTimer sinceTick;
        qint64 gap = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] { gap = std::max(gap, sinceTick.restart()); });
        QTimer::singleShot(0, window.get(), [&] {
            window->Command(Cmd::ImportDataAction)->trigger();
            gap = std::max(gap, sinceTick.restart());
            loop.quit();
        });
        sinceTick.start();
        ticker.start();
        loop.exec();
        longest = std::max(longest, double(gap));

        state.PauseTiming();
        if (window->Data().Contents()->contacts.Count() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("contacts lost");
        window->FormDestroy();
        kept.push_back(window->TakeData());
        window.reset();
        IniPool().Clear();
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(BM_ImportWindowStall)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Takes "--contacts=N" out of the arguments.
bool TakeContactsOption(int& argc, char** argv) {
    constexpr std::string_view kOption = "--contacts=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, kOption.size()) != kOption) continue;
        try {
            g_contacts = std::stoul(std::string(arg.substr(kOption.size())));
        } catch (const std::exception&) {
            return false;
        }
        for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
        --argc;
        return g_contacts > 0;
    }
    return true;
}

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
    if (argc == 4 && std::strcmp(argv[1], "--import-vcard") == 0) return ImportCommand(ImportVCard, argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--import-ldif") == 0) return ImportCommand(ImportLdif, argv[2], argv[3]);
    if (!TakeContactsOption(argc, argv)) {
        std::fprintf(stderr, "--contacts=N wants a number above 0\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
