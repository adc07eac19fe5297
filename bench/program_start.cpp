// What starting a program costs the calling thread while much memory is in
// use: the window starts programs for tasks that fire, for links and for
// mail.  fork() copies the whole process's page tables, so its cost grows
// with the records loaded; posix_spawn does not.
//   Arg   megabytes of touched memory held while the program starts
//   Time  wall time of one start (the program itself runs on its own)
#include <benchmark/benchmark.h>

#include <QProcess>
#include <cstring>
#include <memory>

#include "platform/process_spawn.h"

namespace {

struct Ballast {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    void Hold(std::size_t megabytes) {
        if (size == megabytes << 20) return;
        size = megabytes << 20;
        bytes.reset(size ? new char[size] : nullptr);
        if (size) std::memset(bytes.get(), 1, size);
    }
};

Ballast* g_ballast = nullptr;

template <bool kSpawn>
void BM_StartProgram(benchmark::State& state) {
    g_ballast->Hold(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const bool started = kSpawn ? kv::SpawnDetached("/bin/true", {}) : QProcess::startDetached("/bin/true", {});
        if (!started) state.SkipWithError("/bin/true did not start");
    }
}

}  // namespace

BENCHMARK_TEMPLATE(BM_StartProgram, false)->Name("fork")->Arg(0)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_StartProgram, true)->Name("spawn")->Arg(0)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    Ballast ballast;
    g_ballast = &ballast;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
