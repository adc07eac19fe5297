// Filling and sorting the contact list of the main window: 100,000 contacts
// with typical fields, the default columns, through the real list views.
//   fill_all        every contact, sorted by name (the tree's contacts root)
//   fill_group      one group path with its subgroups
//   resort_phone    a header click on the phone column, then back: both
//                   columns seen before
//   click_new       a header click on a column whose values were not ranked
//                   yet (the first click after the records changed)
//   click_reverse   a click on the sort column
//   fill_filter     the quick filter with a term that matches a few contacts,
//                   and with one that every contact matches
//
// On a data folder from elsewhere, its contacts take the generated ones' place:
//   bench_record_list --load-file DIR [benchmark flags]
// The memory the lists of the running program add to a load (all contacts
// sorted by name, then by another column), against the file's size:
//   bench_record_list --memory DIR
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "bench/load_folder_arg.h"
#include "app/record_lists.h"
#include "bench/peak_memory.h"
#include "core/contact_fields.h"
#include "core/datafile.h"
#include "testdata/datagen.h"

namespace {

using namespace kv;

constexpr std::size_t kContacts = 100000;

std::string gLoadFolder;  // --load-file

struct World {
    DataFileContents data;
    TContactFieldsSet fields;
    QWidget host;
    RecordLists lists{&host};
    std::string filter;

    World() {
        if (!gLoadFolder.empty()) {
            LoadDataFile(gLoadFolder, kDefaultDataFileKey, data);
        } else {
            kvtestdata::DataGenerator gen;
            gen.Fill(data, kContacts);
        }
        ResetContactColumns(fields);
        lists.SetLists({&data.contacts, &data.memos, &data.tasks});
        lists.SetFieldSet(&fields);
        lists.QuickFilterText = [this] { return filter; };
    }
};

World& TheWorld() {
    static World w;
    return w;
}

// All contacts listed, sorted ascending by name.
ContactListModel* ListAllByName(World& w) {
    w.filter.clear();
    ContactListModel* m = w.lists.ContactModel();
    m->SetSort(0, false);
    w.lists.ShowNode(tiContactsRoot, "");
    return m;
}

void BM_FillAll(benchmark::State& state) {
    World& w = TheWorld();
    ListAllByName(w);
    for (auto _ : state) {
        w.lists.ShowNode(tiContactsRoot, "");
        benchmark::DoNotOptimize(w.lists.ContactModel()->rowCount());
    }
    state.counters["rows"] = w.lists.ContactModel()->rowCount();
}
BENCHMARK(BM_FillAll)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillGroup(benchmark::State& state) {
    World& w = TheWorld();
    ListAllByName(w);
    w.lists.ShowSubgroups = true;
    const std::string group = w.data.contacts.Count() == 0 ? std::string()
        : w.data.contacts[0]->group.substr(0, w.data.contacts[0]->group.find('\\'));
    for (auto _ : state) {
        w.lists.ShowNode(tiContactGroup, group);
        benchmark::DoNotOptimize(w.lists.ContactModel()->rowCount());
    }
    w.lists.ShowSubgroups = false;
    state.counters["rows"] = w.lists.ContactModel()->rowCount();
}
BENCHMARK(BM_FillGroup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResortByPhone(benchmark::State& state) {
    World& w = TheWorld();
    ContactListModel* m = ListAllByName(w);
    for (auto _ : state) {
        m->ColumnClick(1);  // phone, ascending
        m->ColumnClick(0);  // back to names
    }
    state.counters["rows"] = m->rowCount();
}
BENCHMARK(BM_ResortByPhone)->Unit(benchmark::kMillisecond)->UseRealTime();

// One click on the phone column of a list sorted by name, its values not
// ranked before.
void BM_HeaderClickNewColumn(benchmark::State& state) {
    World& w = TheWorld();
    ContactListModel* m = ListAllByName(w);
    for (auto _ : state) {
        state.PauseTiming();
        m->SetSort(0, false);
        m->Resort();
        m->RecordsChanged();  // what is known of the values goes
        state.ResumeTiming();
        m->ColumnClick(1);
    }
    state.counters["rows"] = m->rowCount();
}
BENCHMARK(BM_HeaderClickNewColumn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReverseClick(benchmark::State& state) {
    World& w = TheWorld();
    ContactListModel* m = ListAllByName(w);
    for (auto _ : state) m->ColumnClick(0);
    state.counters["rows"] = m->rowCount();
}
BENCHMARK(BM_ReverseClick)->Unit(benchmark::kMillisecond)->UseRealTime();

void FillWithQuickFilter(benchmark::State& state, const std::string& term) {
    World& w = TheWorld();
    ListAllByName(w);
    w.filter = term;
    for (auto _ : state) {
        w.lists.ShowNode(tiContactsRoot, "");
        benchmark::DoNotOptimize(w.lists.ContactModel()->rowCount());
    }
    state.counters["rows"] = w.lists.ContactModel()->rowCount();
    w.filter.clear();
}

void BM_FillWithQuickFilter(benchmark::State& state) { FillWithQuickFilter(state, "zzqx"); }
BENCHMARK(BM_FillWithQuickFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every generated contact has an e-mail address.
void BM_FillWithQuickFilterCommon(benchmark::State& state) { FillWithQuickFilter(state, "@"); }
BENCHMARK(BM_FillWithQuickFilterCommon)->Unit(benchmark::kMillisecond)->UseRealTime();

int ReportMemory(const char* folder) {
    const auto fileBytes = std::filesystem::file_size(std::filesystem::path(folder) / kDataFileName);
    auto data = std::make_unique<DataFileContents>();
    LoadDataFile(folder, kDefaultDataFileKey, *data);
    kvbench::PrintLoadMemory(data->contacts.Count(), data->memos.Count(), data->tasks.Count(), fileBytes);
    kvbench::PrintStageMemory("loaded", fileBytes);
    TContactFieldsSet fields;
    ResetContactColumns(fields);
    QWidget host;
    RecordLists lists(&host);
    lists.SetLists({&data->contacts, &data->memos, &data->tasks});
    lists.SetFieldSet(&fields);
    lists.ShowNode(tiContactsRoot, "");
    kvbench::PrintStageMemory("all contacts by name", fileBytes);
    lists.ContactModel()->ColumnClick(1);
    kvbench::PrintStageMemory("then by phone", fileBytes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) return ReportMemory(argv[2]);
    gLoadFolder = kvbench::TakeLoadFolderArg(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
