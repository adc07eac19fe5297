// A search over all fields of 100,000 contacts with typical fields: the plain
// matcher and the expression matcher, each a term that matches no contact so
// every field of every contact is tried.  The matcher alone is measured too,
// over the same field texts, to tell its cost from the records' own work.
// The searches run with argument 1 on one thread and with 0 on every core:
// their Time column is wall time, the CPU column the whole process's.
//
// On a data folder from elsewhere, its contacts take the generated ones' place:
//   bench_search --load-file DIR [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/load_folder_arg.h"
#include "core/datafile.h"
#include "core/format.h"
#include "core/record_search.h"
#include "core/records.h"
#include "core/search_matcher.h"
#include "core/text1251.h"

namespace {

using namespace kv;

constexpr int kContacts = 100000;

std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }

std::string gLoadFolder;  // --load-file

const TAddressList& Contacts() {
    if (!gLoadFolder.empty()) {
        static const auto loaded = [] {
            auto data = std::make_unique<DataFileContents>();
            LoadDataFile(gLoadFolder, kDefaultDataFileKey, *data);
            return data;
        }();
        return loaded->contacts;
    }
    static std::unique_ptr<TAddressList> list = [] {
        auto l = std::make_unique<TAddressList>();
        l->Reserve(kContacts);
        const std::string surname = W("Иванов"), name = W("Пётр Сергеевич");
        const std::string group = W("Работа\\Поставщики"), comment =
            W("Встреча по четвергам, \"проект Альфа\".\r\nПозвонить до 18:00 & уточнить <сроки>.");
        for (int i = 0; i < kContacts; ++i) {
            auto c = std::make_unique<TAddressRecord>();
            c->fio = surname + IntToStr(i) + " " + name;
            c->group = group + IntToStr(i % 50);
            c->AddPhone(Format("+7 (495) %.3d-%.2d-%.2d", {i % 1000, i % 97, i % 89}), W("рабочий"));
            c->AddPhone(Format("+7 900 %.7d", {i}), W("мобильный"));
            c->AddEmail(Format("user%d@example.ru", {i}), "");
            c->AddWeb(Format("https://example.ru/people/%d", {i}), W("страница"));
            c->AddAddress(W("Москва, ул. Тверская, д. ") + IntToStr(i % 300), W("офис"));
            c->AddAdditionalField(W("Должность"), W("менеджер"));
            c->AddAdditionalField(W("Компания"), W("ООО \"Ромашка\""));
            c->dates.push_back(Format("%d\t%d\t%d\t2\t3\t%s", {1960 + i % 40, 1 + i % 12, 1 + i % 28,
                                                                W("день рождения")}));
            c->comment = comment;
            l->Add(std::move(c));
        }
        return l;
    }();
    return *list;
}

void Search(benchmark::State& state, bool regex, const std::string& query) {
    const auto& contacts = Contacts();
    const SearchMatcherFn match = SearchMatcherFor(regex);
    const unsigned threads = unsigned(state.range(0));
    for (auto _ : state) {
        const auto found = FindMatchingRecords(contacts, query, true, match, threads);
        if (!found.empty()) state.SkipWithError("the term should match nothing");
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_SearchAllFieldsPlain(benchmark::State& state) { Search(state, false, W("Зюзюкин")); }
void BM_SearchAllFieldsRegExp(benchmark::State& state) { Search(state, true, W("зюз.кин")); }
void BM_SearchAllFieldsRegExpClass(benchmark::State& state) { Search(state, true, W("[а-я]+ \\d{5}-x")); }
// A term that backtracks exponentially on every field: the search gives the
// term up after a few exhausted step budgets instead of spending one on each
// of the million fields.
void BM_SearchAllFieldsRegExpPathological(benchmark::State& state) { Search(state, true, "(.+)+(!|\\?)"); }

// The records' own share: the same search with a matcher that does nothing.
bool NeverMatches(std::string_view, std::string_view) { return false; }

void BM_SearchAllFieldsNoMatcher(benchmark::State& state) {
    const auto& contacts = Contacts();
    const std::string query = W("Зюзюкин");
    for (auto _ : state) {
        int found = 0;
        for (const auto& c : contacts) found += c->MatchesQuery(query, true, &NeverMatches);
        benchmark::DoNotOptimize(found);
    }
}

// The matcher alone over the texts a contact search hands it.
std::vector<std::string> FieldTexts() {
    std::vector<std::string> texts;
    for (const auto& record : Contacts()) {
        const auto* c = static_cast<const TAddressRecord*>(record.get());
        texts.push_back(c->fio);
        for (const PackedList* list : {&c->phones, &c->emails, &c->webs, &c->additions})
            texts.push_back(GetText(*list));
        texts.push_back(c->address);
        texts.push_back(c->comment);
        texts.push_back(GetText(c->dates));
    }
    return texts;
}

void MatchOnly(benchmark::State& state, SearchMatcherFn matcher, const std::string& term) {
    static const std::vector<std::string> texts = FieldTexts();
    for (auto _ : state) {
        int found = 0;
        for (const auto& t : texts) found += matcher(t, term);
        benchmark::DoNotOptimize(found);
    }
}

void BM_MatcherOnlyPlain(benchmark::State& state) { MatchOnly(state, &SubstringMatch, W("Зюзюкин")); }
void BM_MatcherOnlyRegExp(benchmark::State& state) { MatchOnly(state, &RegexMatch, W("зюз.кин")); }

BENCHMARK(BM_SearchAllFieldsPlain)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SearchAllFieldsRegExp)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SearchAllFieldsRegExpClass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SearchAllFieldsRegExpPathological)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SearchAllFieldsNoMatcher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatcherOnlyPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatcherOnlyRegExp)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    gLoadFolder = kvbench::TakeLoadFolderArg(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
