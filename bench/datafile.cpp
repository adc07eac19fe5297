// Data file speed: load (decipher + parse), save (serialise + encipher +
// write), sort by name and look-up by identifier, at 10,000 and 100,000
// contacts (load and save also at 1,000,000) with a tenth as many memos and
// tasks.
//
// Peak memory of one load, to compare with the file's size:
//   bench_datafile --write-file DIR 100000      (makes DIR/Zt.zt)
//   /usr/bin/time -v bench_datafile --load-file DIR
// The --load-file run also gives the time of that one load (a process that
// starts with it, as the program does) and what stays resident after it;
// --write-file gives the time of its save.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "testdata/datagen.h"
#include "bench/peak_memory.h"
#include "core/datafile.h"
#include "core/rc5.h"
#include "core/records.h"
#include "support/temp_dir.h"

namespace {

// One key for every save and load here, so the fixtures' files and the --write-file output can be
// read back by the benchmarks and by --load-file.
const std::string kKey = kv::kDefaultDataFileKey;

// One generated data set and its file per size, made once.
struct Fixture {
    kv::DataFileContents data;
    kvtest::TempDir dir;
    // The data file as it lies on disk after SaveDataFile, the input of BM_Decipher and the size
    // every throughput figure uses.
    std::string fileBytes;
    // The same records serialised by WriteDataStream without enciphering, the input of BM_Encipher
    // and BM_ParseOneThread.
    std::string plainBytes;

    // Generates the records, saves them into the temporary folder and reads that file back, then
    // serialises the records again in memory; all of it runs before any timing loop starts.
    explicit Fixture(std::size_t contacts) {
        kvtestdata::DataGenerator gen;
        gen.Fill(data, contacts);
        bool backup = false;
        kv::SaveDataFile(dir.path(), kKey, data, backup);
        std::ifstream f(dir / kv::kDataFileName, std::ios::binary);
        fileBytes.assign(std::istreambuf_iterator<char>(f), {});
        kv::TMemoryStream plain;
        kv::WriteDataStream(plain, data);
        plainBytes = plain.TakeBytes();
    }
};

Fixture& FixtureFor(std::size_t contacts) {
    // Fixtures are kept by contact count and built on first request, so all benchmarks at one size
    // share one data set and its file, and none is freed before the process ends.
    static std::map<std::size_t, std::unique_ptr<Fixture>> fixtures;
    auto& f = fixtures[contacts];
    if (!f) f = std::make_unique<Fixture>(contacts);
    return *f;
}

// VmRSS of this process in KiB, -1 where /proc does not tell.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // substr(6) leaves what follows "VmRSS:", and stol skips the blanks and stops at " kB", so
    // "VmRSS:   51234 kB" gives 51234.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

void SetFileCounters(benchmark::State& state, const Fixture& f) {
    state.counters["file_MB"] = double(f.fileBytes.size()) / 1e6;
    // Bytes processed are iterations times the file's size, so 5 iterations over a 20 MB file
    // report 100 MB, also for the benchmarks that work on the plain bytes.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.fileBytes.size()));
}

void BM_Load(benchmark::State& state) {
    Fixture& f = FixtureFor(std::size_t(state.range(0)));
    for (auto _ : state) {
        kv::DataFileContents loaded;
        kv::LoadDataFile(f.dir.path(), kKey, loaded);
        benchmark::DoNotOptimize(loaded.contacts.Count());
        state.PauseTiming();  // freeing the records is not part of a load
        loaded.Clear();
        state.ResumeTiming();
    }
    SetFileCounters(state, f);
}

void BM_Save(benchmark::State& state) {
    Fixture& f = FixtureFor(std::size_t(state.range(0)));
    for (auto _ : state) {
        bool backup = false;
        // Saves into the fixture's own folder, so each iteration replaces the file that BM_Load
        // reads with one holding the same records.
        kv::SaveDataFile(f.dir.path(), kKey, f.data, backup);
    }
    SetFileCounters(state, f);
}

// The parts of a load and a save, to see where the time goes.
void BM_Decipher(benchmark::State& state) {
    Fixture& f = FixtureFor(std::size_t(state.range(0)));
    std::string buf;
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled untimed on each iteration so every decipher starts from the file's bytes and
        // the copy is not counted.
        buf = f.fileBytes;
        state.ResumeTiming();
        kv::RC5DecryptBuffer(buf, kKey);
    }
    SetFileCounters(state, f);
}

void BM_Encipher(benchmark::State& state) {
    Fixture& f = FixtureFor(std::size_t(state.range(0)));
    std::string buf;
    for (auto _ : state) {
        state.PauseTiming();
        buf = f.plainBytes;
        state.ResumeTiming();
        kv::RC5EncryptBuffer(buf, kKey);
    }
    SetFileCounters(state, f);
}

void BM_ParseOneThread(benchmark::State& state) {
    Fixture& f = FixtureFor(std::size_t(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // Built from the plain bytes untimed, so only ReadDataStream is measured.
        kv::TMemoryStream plain(f.plainBytes);
        kv::DataFileContents loaded;
        state.ResumeTiming();
        kv::ReadDataStream(plain, loaded);
        state.PauseTiming();
        loaded.Clear();
        state.ResumeTiming();
    }
    SetFileCounters(state, f);
}

void BM_Serialise(benchmark::State& state) {
    Fixture& f = FixtureFor(std::size_t(state.range(0)));
    for (auto _ : state) {
        kv::TMemoryStream plain;
        plain.Reserve(f.plainBytes.size());
        kv::WriteDataStream(plain, f.data);
        benchmark::DoNotOptimize(plain.Size());
    }
    SetFileCounters(state, f);
}

void BM_SortByName(benchmark::State& state) {
    Fixture& f = FixtureFor(std::size_t(state.range(0)));
    std::mt19937 rng(7);
    auto& contacts = f.data.contacts;
    for (auto _ : state) {
        state.PauseTiming();
        // For i from the count down to 2, moves a random one of the first i records to position
        // i-1, so each sort starts from a fresh order drawn from seed 7; this reorders the
        // fixture's own contacts, which stay sorted for later benchmarks at that size.
        for (std::size_t i = contacts.Count(); i > 1; --i)
            contacts.Move(std::uniform_int_distribution<std::size_t>(0, i - 1)(rng), i - 1);
        state.ResumeTiming();
        kv::SortRecordList(contacts);
    }
}

void BM_FindRecordById(benchmark::State& state) {
    Fixture& f = FixtureFor(std::size_t(state.range(0)));
    const auto& contacts = f.data.contacts;
    std::mt19937 rng(11);
    std::vector<std::string> keys;
    // 64 identifiers of randomly chosen contacts, drawn before timing with seed 11 so every run
    // looks up the same ones.
    for (int i = 0; i < 64; ++i)
        keys.push_back(contacts[std::uniform_int_distribution<std::size_t>(0, contacts.Count() - 1)(rng)]
                           ->RecordKey());
    std::size_t i = 0;
    for (auto _ : state) {
        // Cycles through the keys: iteration 65 looks up the first key again.
        auto* found = kv::FindRecordById(keys[i++ % keys.size()], contacts);
        if (!found) state.SkipWithError("a generated record was not found");
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Decipher)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseOneThread)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Encipher)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Serialise)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortByName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Look-ups take microseconds and, without UseRealTime, report CPU time.
BENCHMARK(BM_FindRecordById)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write-file") == 0) {
        kv::DataFileContents data;
        kvtestdata::DataGenerator gen;
        gen.Fill(data, std::stoul(argv[3]));
        bool backup = false;
        const auto start = std::chrono::steady_clock::now();
        kv::SaveDataFile(argv[2], kKey, data, backup);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("save %.1f ms\n", took.count());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--load-file") == 0) {
        kv::DataFileContents data;
        const auto start = std::chrono::steady_clock::now();
        kv::LoadDataFile(argv[2], kKey, data);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        // The file that LoadDataFile read, inside the folder named on the command line.
        const auto size = std::filesystem::file_size(std::filesystem::path(argv[2]) / kv::kDataFileName);
        kvbench::PrintLoadMemory(data.contacts.Count(), data.memos.Count(), data.tasks.Count(), size);
        const long resident = ResidentKiB();
        // KiB times 1024 is bytes: 51200 KiB prints 52.4 MB, and against a 20 MB file 2.62x.
        std::printf("load %.1f ms; resident after it %.1f MB (%.2fx the file)\n", took.count(),
                    double(resident) * 1024 / 1e6, double(resident) * 1024 / double(size));
        return 0;
    }
    // Without either mode the arguments go to the benchmark library, and any it does not know end
    // the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
