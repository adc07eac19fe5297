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
// Commands over a selection, in the main window itself with every feature
// enabling its commands, at 10,000, 100,000 and 1,000,000 contacts (all of
// them listed under the contacts root), with every tenth row or every row
// selected; each until the window has handled what the command left queued:
//   delete/N/10pct, delete/N/all    Ctrl+Del, answered OK
//   move/N/10pct, move/N/all        the selection dropped onto a group
//
// The options window closed with OK and nothing changed, in the main window
// at 100,000 and 1,000,000 contacts (all listed under the contacts root),
// from the click on OK until the window has handled what it left queued:
//   options_ok/N
//
// On a data folder from elsewhere, its contacts take the generated ones' place:
//   bench_record_list --load-file DIR [benchmark flags]
// The memory the lists of the running program add to a load (all contacts
// sorted by name, then by another column), against the file's size:
//   bench_record_list --memory DIR
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QItemSelection>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "app/commands.h"
#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "bench/load_folder_arg.h"
#include "app/record_lists.h"
#include "bench/peak_memory.h"
#include "core/contact_fields.h"
#include "core/datafile.h"
#include "dialogs/options_dialog.h"
#include "testdata/datagen.h"
#include "ui/ask.h"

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

// ---- commands over a selection, in the main window

// The window's data: generated contacts held in memory; the commands timed
// here save nothing.
class GeneratedData : public IMainData {
public:
    explicit GeneratedData(std::size_t contacts) : contacts_(contacts) {}
    void Load(const std::filesystem::path&, StringList& settings) override {
        gen_.Fill(data_, 0);
        TopUp();
        settings = data_.settings;
    }
    const DataFileContents& PrepareSave(StringList& settings) override {
        data_.settings = settings;
        return data_;
    }
    std::string KeyText() const override { return "bench"; }
    void Clear() override { data_.Clear(); }
    DataFileContents* Contents() override { return &data_; }
    // New contacts in place of those a command deleted.
    void TopUp() {
        data_.contacts.Reserve(contacts_);
        while (data_.contacts.Count() < contacts_) data_.contacts.Add(gen_.Contact());
    }

private:
    std::size_t contacts_;
    kvtestdata::DataGenerator gen_;
    DataFileContents data_;
};

// The main window over `contacts` generated contacts, in a folder of its own.
struct WindowWorld {
    std::filesystem::path folder;
    GeneratedData* data;
    std::unique_ptr<TMainZtForm> window;
    std::size_t contacts;

    explicit WindowWorld(std::size_t n) : contacts(n) {
        folder = std::filesystem::temp_directory_path() /
                 ("kv-bench-list-" + std::to_string(::getpid()) + "-" + std::to_string(n));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / kDataFileName) << "stand-in";  // the window loads only where a file is
        auto owned = std::make_unique<GeneratedData>(n);
        data = owned.get();
        window = std::make_unique<TMainZtForm>(folder, std::move(owned));
        // The windows of the start's checks would wait for an answer.
        window->Hooks().checkDates = [](bool) { return true; };
        window->Hooks().showLostTasks = [](const std::vector<TReminderRecord*>&) {};
        if (!window->FormCreate()) std::abort();
        window->resize(1024, 768);
        window->show();
        QApplication::processEvents();
    }
    ~WindowWorld() {
        window->FormDestroy();
        window.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Every contact listed under the contacts root, and every `step`th row
    // selected (1: all, as Ctrl+A selects them), the current row on the last
    // one selected, as after a click.
    void ListAndSelect(int step) {
        data->TopUp();
        RecordLists& lists = window->Lists();
        window->Tree().SelectNode(window->Tree().ContactsRoot());
        lists.ShowNode(tiContactsRoot, "");
        RecordListView* view = lists.ContactsView();
        const int rows = view->model()->rowCount();
        if (step == 1) {
            view->selectAll();
        } else {
            // Whole rows given as such: with the Rows flag the selection
            // model widens each range by merging it into the others.
            const int lastColumn = view->model()->columnCount() - 1;
            QItemSelection selection;
            for (int row = 0; row < rows; row += step)
                selection.select(view->model()->index(row, 0), view->model()->index(row, lastColumn));
            view->selectionModel()->select(selection, QItemSelectionModel::Select);
        }
        const int last = (rows - 1) / step * step;
        view->selectionModel()->setCurrentIndex(view->model()->index(last, 0), QItemSelectionModel::NoUpdate);
        QApplication::processEvents();
    }
};

// One window at a time: the sizes run one after another.
struct WindowHolder {
    std::unique_ptr<WindowWorld> world;
    WindowWorld& With(std::size_t contacts) {
        if (!world || world->contacts != contacts) {
            world.reset();
            world = std::make_unique<WindowWorld>(contacts);
        }
        return *world;
    }
};

void BM_DeleteSelected(benchmark::State& state, WindowHolder* holder, std::size_t contacts, int step) {
    WindowWorld& w = holder->With(contacts);
    ScriptedPrompts prompts(*w.window);
    QAction* del = w.window->Command(Cmd::DeleteRecAction);
    std::size_t deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.ListAndSelect(step);
        const std::size_t before = w.data->Contents()->contacts.Count();
        prompts.QueueAnswer(true);
        state.ResumeTiming();
        del->trigger();
        QApplication::processEvents();
        state.PauseTiming();
        deleted = before - w.data->Contents()->contacts.Count();
        if (deleted == 0) state.SkipWithError("nothing was deleted");
        state.ResumeTiming();
    }
    state.counters["deleted"] = static_cast<double>(deleted);
}

void BM_MoveSelected(benchmark::State& state, WindowHolder* holder, std::size_t contacts, int step) {
    WindowWorld& w = holder->With(contacts);
    GroupTree& tree = w.window->Tree();
    const std::string targets[2] = {kv::Utf8ToCp1251("Работа"), kv::Utf8ToCp1251("Семья")};
    int turn = 0;
    std::size_t moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.ListAndSelect(step);
        const std::string& target = targets[turn++ % 2];
        const QModelIndex node = tree.FindGroupNode(TGroupKind::Contacts, target);
        moved = w.window->Lists().SelectedRecords(lpContacts).size();
        state.ResumeTiming();
        if (!tree.DropHandler(QStringLiteral("list:1"), node, true)) state.SkipWithError("the drop was refused");
        QApplication::processEvents();
    }
    state.counters["moved"] = static_cast<double>(moved);
}

void RegisterSelectionCommands(WindowHolder* holder) {
    for (const std::size_t contacts : {std::size_t{10000}, std::size_t{100000}, std::size_t{1000000}}) {
        const int iterations = contacts >= 1000000 ? 2 : contacts >= 100000 ? 3 : 5;
        for (const auto& [step, part] : {std::pair{10, "10pct"}, std::pair{1, "all"}}) {
            const std::string n = std::to_string(contacts);
            benchmark::RegisterBenchmark(("delete/" + n + "/" + part).c_str(), BM_DeleteSelected, holder, contacts,
                                         step)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(iterations);
            benchmark::RegisterBenchmark(("move/" + n + "/" + part).c_str(), BM_MoveSelected, holder, contacts, step)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(iterations);
        }
    }
}

// The options window is answered with OK as it shows; the time runs from
// the click until the command has returned and the window has handled what
// it left queued (its repaint included), as the user waits for it.
void BM_OptionsOk(benchmark::State& state, WindowHolder* holder, std::size_t contacts) {
    WindowWorld& w = holder->With(contacts);
    w.ListAndSelect(static_cast<int>(contacts));  // the first row, as after a click
    // The generated data's guard has no password, which OK would refuse.
    SetValue(w.window->DataFileSettings(), dfkey::OnGuard, "");
    QAction* options = w.window->Command(Cmd::ParametersAction);
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        Clock::time_point clicked{};
        QTimer::singleShot(0, [&clicked] {
            auto* dialog = qobject_cast<TApplicationPropertiesDialog*>(QApplication::activeModalWidget());
            if (!dialog) std::abort();
            clicked = Clock::now();
            dialog->OKBtnClick();
        });
        options->trigger();
        QApplication::processEvents();
        w.window->repaint();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - clicked).count());
    }
    state.counters["rows"] = w.window->Lists().ContactsView()->model()->rowCount();
}

void RegisterOptionsOk(WindowHolder* holder) {
    for (const std::size_t contacts : {std::size_t{100000}, std::size_t{1000000}})
        benchmark::RegisterBenchmark(("options_ok/" + std::to_string(contacts)).c_str(), BM_OptionsOk, holder,
                                     contacts)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
}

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

// The window writes its settings and logs into folders of this run.
std::filesystem::path UseOwnHome() {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("kv-bench-home-" + std::to_string(::getpid()));
    for (const char* sub : {"data", "state", "config", "cache", "runtime"})
        std::filesystem::create_directories(home / sub);
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    return home;
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::filesystem::path home = UseOwnHome();
    int status = 0;
    {
        QApplication app(argc, argv);
        if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) {
            status = ReportMemory(argv[2]);
        } else {
            gLoadFolder = kvbench::TakeLoadFolderArg(argc, argv);
            WindowHolder windows;
            RegisterSelectionCommands(&windows);
            RegisterOptionsOk(&windows);
            benchmark::Initialize(&argc, argv);
            if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
                status = 1;
            } else {
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return status;
}
