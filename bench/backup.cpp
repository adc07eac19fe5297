// Writing and reading the backup file of 100,000 contacts with typical fields,
// with the tenth as many memos and tasks that such a data set holds.
#include <benchmark/benchmark.h>

#include <sstream>

#include "datagen.h"
#include "exchange/backup_file.h"

namespace {

using namespace kv;

constexpr std::size_t kContacts = 100000;

const DataFileContents& Data() {
    static const DataFileContents& data = *[] {
        auto* made = new DataFileContents;  // kept for the whole run
        kvbench::DataGenerator gen;
        gen.Fill(*made, kContacts);
        return made;
    }();
    return data;
}

const StringList kFieldNames{"Position", "Company", "Birthday"};

std::string WriteAll() {
    const DataFileContents& d = Data();
    std::string out;
    WriteTransportableFile(&d.contacts, &d.memos, &d.tasks, nullptr, out, &kFieldNames);
    return out;
}

void BM_WriteBackup(benchmark::State& state) {
    Data();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = WriteAll();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteBackup)->Unit(benchmark::kMillisecond);

void BM_ReadBackup(benchmark::State& state) {
    static const std::string text = WriteAll();
    for (auto _ : state) {
        std::istringstream in(text);
        TImportObject import(in);
        import.LoadTransportableFile();
        if (import.Contacts().Count() != kContacts) state.SkipWithError("records lost");
    }
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadBackup)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
