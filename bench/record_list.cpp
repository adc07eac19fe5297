// Filling and sorting the contact list of the main window: 100,000 contacts
// with typical fields, the default columns, through the real list views.
//   fill_all      every contact, sorted by name (the tree's contacts root)
//   fill_group    one group path with its subgroups
//   resort_phone  a header click on the phone column, then back
//   fill_filter   the quick filter with a term that matches a few contacts
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include "app/record_lists.h"
#include "core/contact_fields.h"
#include "testdata/datagen.h"

namespace {

using namespace kv;

constexpr std::size_t kContacts = 100000;

struct World {
    DataFileContents data;
    TContactFieldsSet fields;
    QWidget host;
    RecordLists lists{&host};
    std::string filter;

    World() {
        kvtestdata::DataGenerator gen;
        gen.Fill(data, kContacts);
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

void BM_FillAll(benchmark::State& state) {
    World& w = TheWorld();
    w.filter.clear();
    for (auto _ : state) {
        w.lists.ShowNode(tiContactsRoot, "");
        benchmark::DoNotOptimize(w.lists.ContactModel()->rowCount());
    }
    state.counters["rows"] = w.lists.ContactModel()->rowCount();
}
BENCHMARK(BM_FillAll)->Unit(benchmark::kMillisecond);

void BM_FillGroup(benchmark::State& state) {
    World& w = TheWorld();
    w.filter.clear();
    w.lists.ShowSubgroups = true;
    const std::string group = w.data.contacts[0]->group.substr(0, w.data.contacts[0]->group.find('\\'));
    for (auto _ : state) {
        w.lists.ShowNode(tiContactGroup, group);
        benchmark::DoNotOptimize(w.lists.ContactModel()->rowCount());
    }
    w.lists.ShowSubgroups = false;
    state.counters["rows"] = w.lists.ContactModel()->rowCount();
}
BENCHMARK(BM_FillGroup)->Unit(benchmark::kMillisecond);

void BM_ResortByPhone(benchmark::State& state) {
    World& w = TheWorld();
    w.filter.clear();
    w.lists.ShowNode(tiContactsRoot, "");
    ContactListModel* m = w.lists.ContactModel();
    for (auto _ : state) {
        m->ColumnClick(1);  // phone, ascending
        m->ColumnClick(0);  // back to names
    }
    state.counters["rows"] = m->rowCount();
}
BENCHMARK(BM_ResortByPhone)->Unit(benchmark::kMillisecond);

void BM_FillWithQuickFilter(benchmark::State& state) {
    World& w = TheWorld();
    w.filter = "zzqx";
    for (auto _ : state) {
        w.lists.ShowNode(tiContactsRoot, "");
        benchmark::DoNotOptimize(w.lists.ContactModel()->rowCount());
    }
    w.filter.clear();
}
BENCHMARK(BM_FillWithQuickFilter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
