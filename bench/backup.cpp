// Writing and reading the backup file of 100,000 contacts with typical fields,
// with the tenth as many memos and tasks that such a data set holds.  Reading
// goes through a file on disk, as a restore does.
//
// Peak memory of one read, to compare with the file's size:
//   bench_backup --write-file FILE 100000
//   /usr/bin/time -v bench_backup --load-file FILE
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "testdata/datagen.h"
#include "bench/peak_memory.h"
#include "exchange/backup_file.h"
#include "support/temp_dir.h"

namespace {

using namespace kv;

constexpr std::size_t kContacts = 100000;

const StringList kFieldNames{"Position", "Company", "Birthday"};

std::string WriteAll(const DataFileContents& d) {
    std::string out;
    WriteTransportableFile(&d.contacts, &d.memos, &d.tasks, nullptr, out, &kFieldNames);
    return out;
}

// One generated data set and its backup file, made once.
struct Fixture {
    DataFileContents data;
    kvtest::TempDir dir;
    std::filesystem::path file;
    std::size_t fileBytes = 0;

    Fixture() {
        kvtestdata::DataGenerator gen;
        gen.Fill(data, kContacts);
        const std::string bytes = WriteAll(data);
        fileBytes = bytes.size();
        file = dir / "backup.ztb";
        SaveTransportableFile(file, bytes);
    }
};

Fixture& TheFixture() {
    static Fixture* fixture = new Fixture;  // kept for the whole run
    return *fixture;
}

void SetFileCounters(benchmark::State& state, std::size_t bytes) {
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_WriteBackup(benchmark::State& state) {
    const Fixture& f = TheFixture();
    for (auto _ : state) {
        const std::string out = WriteAll(f.data);
        benchmark::DoNotOptimize(out.data());
    }
    SetFileCounters(state, f.fileBytes);
}
BENCHMARK(BM_WriteBackup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBackup(benchmark::State& state) {
    const Fixture& f = TheFixture();
    for (auto _ : state) {
        std::ifstream in(f.file, std::ios::binary);
        auto import = std::make_unique<TImportObject>(in);
        import->LoadTransportableFile();
        if (import->Contacts().Count() != kContacts) state.SkipWithError("records lost");
        state.PauseTiming();  // freeing the records is not part of a read
        import.reset();
        state.ResumeTiming();
    }
    SetFileCounters(state, f.fileBytes);
}
BENCHMARK(BM_ReadBackup)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write-file") == 0) {
        DataFileContents data;
        kvtestdata::DataGenerator gen;
        gen.Fill(data, std::stoul(argv[3]));
        SaveTransportableFile(argv[2], WriteAll(data));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--load-file") == 0) {
        std::ifstream in(argv[2], std::ios::binary);
        TImportObject import(in);
        import.LoadTransportableFile();
        const auto size = std::filesystem::file_size(argv[2]);
        kvbench::PrintLoadMemory(import.Contacts().Count(), import.Memos().Count(), import.Tasks().Count(), size);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
