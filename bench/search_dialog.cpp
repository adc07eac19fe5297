// The search window and the quick filter over 100,000 contacts with typical
// fields, through the real windows (offscreen):
//   dialog_search/all     an empty query: every contact listed
//   dialog_search/common  a term in every contact's e-mail ("@"): all listed
//   dialog_search/rare    a term a few contacts hold, over all fields
//   dialog_search/and     two terms joined by '&'
//   quick_filter/common   the contact list refilled by the quick filter
//   quick_filter/rare
// Each search fills the result list and paints its visible rows.  The CPU
// column is the whole process's (the search runs on every core), so on a
// busy machine it tells the cost better than the wall time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/group_tree.h"
#include "app/quick_filter.h"
#include "app/record_lists.h"
#include "core/contact_fields.h"
#include "dialogs/filter_dialog.h"
#include "testdata/datagen.h"
#include "ui/qstr.h"

namespace {

using namespace kv;

constexpr std::size_t kContacts = 100000;

const char* const kQueries[] = {"", "@", "zzqx", "mail & 1"};

struct World {
    DataFileContents data;
    TContactFieldsSet fields;
    QWidget host;
    QWidget* panel;
    GroupTree* tree;
    RecordLists* lists;
    QuickFilter* filter;
    std::unique_ptr<TFilterDialog> dialog;

    World() {
        kvtestdata::DataGenerator gen;
        gen.Fill(data, kContacts);
        auto* layout = new QVBoxLayout(&host);
        panel = new QWidget(&host);
        auto* bar = new QHBoxLayout(panel);
        auto* label = new QLabel(panel);
        label->setObjectName("QFilterLabel");
        bar->addWidget(label);
        layout->addWidget(panel);
        tree = new GroupTree(&host);
        lists = new RecordLists(&host);
        layout->addWidget(lists->ContactsView());
        ResetContactColumns(fields);
        const TGroupTreeLists l{&data.contacts, &data.memos, &data.tasks};
        lists->SetLists(l);
        lists->SetFieldSet(&fields);
        tree->SetLists(l);
        QObject::connect(tree, &GroupTree::nodeSelected, lists, &RecordLists::ShowNode);
        filter = new QuickFilter(*panel, *tree, *lists);
        tree->BuildGroupTree();
        host.resize(800, 600);
        host.show();

        FilterDialogContext context;
        context.lists = {&data.contacts, &data.memos, &data.tasks};
        dialog = std::make_unique<TFilterDialog>(context);
        dialog->Mode = fmContacts;
        dialog->show();
        QApplication::processEvents();
        dialog->WaitSilentTimer->stop();
    }
};

World& TheWorld() {
    static World w;
    return w;
}

void BM_DialogSearch(benchmark::State& state) {
    World& w = TheWorld();
    const QSignalBlocker block(w.dialog->SearchText);
    w.dialog->SearchText->setEditText(QString::fromLatin1(kQueries[state.range(0)]));
    for (auto _ : state) {
        w.dialog->Search();
        w.dialog->SearchResultListView->viewport()->repaint();
        benchmark::DoNotOptimize(w.dialog->Model()->rowCount());
    }
    state.counters["rows"] = w.dialog->Model()->rowCount();
}
BENCHMARK(BM_DialogSearch)->Name("dialog_search/all")->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_DialogSearch)->Name("dialog_search/common")->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_DialogSearch)->Name("dialog_search/rare")->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_DialogSearch)->Name("dialog_search/and")->Arg(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_QuickFilter(benchmark::State& state) {
    World& w = TheWorld();
    w.filter->SetQuickFilterVisible(true);
    {
        const QSignalBlocker block(w.filter->QFilterComboBox);
        w.filter->QFilterComboBox->setEditText(QString::fromLatin1(kQueries[state.range(0)]));
    }
    for (auto _ : state) {
        w.filter->QFilterTimerTimer();
        w.lists->ContactsView()->viewport()->repaint();
        benchmark::DoNotOptimize(w.lists->ContactModel()->rowCount());
    }
    state.counters["rows"] = w.lists->ContactModel()->rowCount();
    w.filter->SetQuickFilterVisible(false);
}
BENCHMARK(BM_QuickFilter)->Name("quick_filter/common")->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_QuickFilter)->Name("quick_filter/rare")->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
