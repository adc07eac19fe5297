// Writing and reading the backup file of 100,000 contacts with typical fields.
#include <benchmark/benchmark.h>

#include <sstream>

#include "core/format.h"
#include "core/text1251.h"
#include "exchange/backup_file.h"

namespace {

using namespace kv;

constexpr int kContacts = 100000;

std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }

const TAddressList& Contacts() {
    static const TAddressList& list = *[] {
        auto* made = new TAddressList;  // kept for the whole run
        TAddressList& l = *made;
        l.Reserve(kContacts);
        const std::string surname = W("Иванов"), name = W("Пётр Сергеевич");
        const std::string group = W("Работа\\Поставщики"), comment =
            W("Встреча по четвергам, \"проект Альфа\".\r\nПозвонить до 18:00 & уточнить <сроки>.");
        for (int i = 0; i < kContacts; ++i) {
            auto c = std::make_unique<TAddressRecord>();
            c->id = NewRecordID();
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
            c->default_dial = c->phones[0].substr(0, c->phones[0].find('\t'));
            c->default_mail = Format("user%d@example.ru", {i});
            l.Add(std::move(c));
        }
        return made;
    }();
    return list;
}

const std::string& BackupText() {
    static const std::string text = [] {
        std::string out;
        WriteTransportableFile(&Contacts(), nullptr, nullptr, nullptr, out, nullptr);
        return out;
    }();
    return text;
}

void BM_WriteBackup(benchmark::State& state) {
    const TAddressList& contacts = Contacts();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        WriteTransportableFile(&contacts, nullptr, nullptr, nullptr, out, nullptr);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteBackup)->Unit(benchmark::kMillisecond);

void BM_ReadBackup(benchmark::State& state) {
    const std::string& text = BackupText();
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
