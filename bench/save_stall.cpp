// How long the window's thread stops during an automatic save after one edit.
// The real main window loads a generated data file (10,000 to 1,000,000
// contacts, a tenth as many memos and tasks), one contact is changed, and the
// automatic save runs from the event loop while a 1 ms timer ticks on the
// same thread.  The longest gap between two ticks is the stall the user
// feels; the iteration lasts until the new file is in place.
//   longest_stall_ms   the longest gap (the figure that matters)
//   save_call_ms       the longest time the automatic save's own call took
//                      (the rest of a gap is the system not running the
//                      thread, on a busy machine)
//   Time               wall time from the edit to the new file on disk
//
// On a data folder from elsewhere (copied first, so it is never written):
//   bench_save_stall --load-file DIR [benchmark flags]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/stat.h>

#include "app/main_data.h"
#include "app/main_window.h"
#include "app/window_feature.h"
#include "bench/load_folder_arg.h"
#include "core/datafile.h"
#include "core/settings_pool.h"
#include "support/temp_dir.h"
#include "testdata/datagen.h"

namespace {

using namespace kv;
namespace fs = std::filesystem;

std::string gLoadFolder;  // --load-file

ino_t InodeOf(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A data folder with its file, and the window that loaded it.
struct World {
    kvtest::TempDir dir;
    // The records the window leaves at the end, freed after it.
    std::unique_ptr<IMainData> data;
    std::unique_ptr<TMainZtForm> window;

    explicit World(std::size_t contacts) {
        if (!gLoadFolder.empty()) {
            fs::copy_file(fs::path(gLoadFolder) / kDataFileName, dir / kDataFileName);
        } else {
            DataFileContents data;
            kvtestdata::DataGenerator gen;
            gen.Fill(data, contacts);
            bool backup = false;
            SaveDataFile(dir.path(), kDefaultDataFileKey, data, backup);
        }
        SetIniFolder(dir.path());
        window = std::make_unique<TMainZtForm>(dir.path(), CreateMainData());
        if (!window->FormCreate()) throw std::runtime_error("the data file was not accepted");
        // What the start left queued (the list's first layout of every row
        // among it) runs now, not in the first timed save.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ~World() {
        window->FormDestroy();
        data = window->TakeData();
    }
};

// Made once per size; gone before the application object is.
std::map<std::size_t, std::unique_ptr<World>>& Worlds() {
    static std::map<std::size_t, std::unique_ptr<World>> worlds;
    return worlds;
}

World& WorldFor(std::size_t contacts) {
    auto& w = Worlds()[contacts];
    if (!w) w = std::make_unique<World>(contacts);
    return *w;
}

void BM_AutoSaveStall(benchmark::State& state) {
    World& world = WorldFor(static_cast<std::size_t>(state.range(0)));
    TMainZtForm& w = *world.window;
    DataFileContents* data = w.Data().Contents();
    const fs::path file = world.dir / kDataFileName;
    double longest = 0, longestCall = 0;
    int edits = 0;
    for (auto _ : state) {
        TAddressRecord* contact = data->contacts[0];
        contact->comment = "edit " + std::to_string(++edits);
        contact->RenewId();
        w.SetDataModified(true);

        const ino_t before = InodeOf(file);
        QEventLoop loop;
        QElapsedTimer sinceTick;
        qint64 gap = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gap = std::max(gap, sinceTick.restart());
            if (InodeOf(file) != before && !w.DataModified()) loop.quit();
        });
        QTimer::singleShot(0, &w, [&] {
            QElapsedTimer call;
            call.start();
            w.Timers().AutoSave();
            longestCall = std::max(longestCall, double(call.nsecsElapsed()) / 1e6);
        });
        sinceTick.start();
        ticker.start();
        loop.exec();
        longest = std::max(longest, double(gap));
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["save_call_ms"] = longestCall;
}

}  // namespace

BENCHMARK(BM_AutoSaveStall)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    gLoadFolder = kvbench::TakeLoadFolderArg(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    Worlds().clear();
    benchmark::Shutdown();
    return 0;
}
