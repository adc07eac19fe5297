// Laying out a printed contact list of 10,000 and 100,000 contacts on A4 at
// 300 dpi, with the text measured in the list's font on the device as the
// print command does (offscreen):
//   list_print_layout/N   the model read and the pages laid out
//   list_print_pdf/N      the same and painted into a PDF file
// The contacts carry typical values: names, phones, e-mail and web
// addresses (words that break after their punctuation), addresses, a
// position, now and then a long remark.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPdfWriter>
#include <QStandardItemModel>

#include <random>

#include "support/temp_dir.h"
#include "ui/list_print.h"

namespace {

using namespace kv;

// Converts a UTF-8 literal to a QString, so the Cyrillic headers and sample values keep their
// characters.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Clears the model and refills it with `rows` rows under the eight headers; each row takes its
// values from the fixed lists and the generator below, in column order.
void Fill(QStandardItemModel& model, int rows) {
    model.clear();
    model.setHorizontalHeaderLabels({Q("ФИО"), Q("Телефон"), Q("E-mail"), Q("Web"), Q("Адрес"), Q("Группа"),
                                     Q("Должность"), Q("Примечание")});
    const QStringList surnames = {Q("Иванов"), Q("Петрова-Водкина"), Q("Константинопольский"), Q("Smith"),
                                  Q("Александрова"), Q("Ким")};
    const QStringList names = {Q("Иван Петрович"), Q("Анна-Мария"), Q("Константин Константинович"), Q("John"),
                               Q("Екатерина Михайловна")};
    const QStringList streets = {Q("ул. Большая Никитская"), Q("Невский пр."), Q("ул. Советская"),
                                 Q("Приморский бульвар")};
    const QStringList posts = {Q("Инженер"), Q("Главный бухгалтер"), QString(), Q("Директор по развитию"),
                               QString()};
    // The fixed seed gives every run the same rows, so the page counts and times of separate runs
    // can be compared.
    std::mt19937 random(7);
    // Takes the generator's next value modulo the list's size as an index; every list above has
    // entries.
    const auto pick = [&random](const QStringList& list) { return list[int(random() % list.size())]; };
    for (int r = 0; r < rows; ++r) {
        const QString name = pick(surnames) + ' ' + pick(names);
        // For r = 5 this gives "user5.N" with N from 0 to 999; the same login feeds both the
        // e-mail and the web address.
        const QString login = QString("user%1.%2").arg(r).arg(random() % 1000);
        // Only rows with r divisible by 3 get a web address, and only every twentieth row a
        // remark; the group cell stays empty.
        QList<QStandardItem*> row{
            new QStandardItem(name),
            new QStandardItem(QString("+7 (%1) %2-%3-%4")
                                  .arg(random() % 900 + 100)
                                  .arg(random() % 900 + 100)
                                  .arg(random() % 90 + 10)
                                  .arg(random() % 90 + 10)),
            new QStandardItem(login + "@mail.example-corporation.ru"),
            new QStandardItem(r % 3 ? QString() : "https://www.example-organisation.org/people/" + login + "/contacts.html"),
            new QStandardItem(Q("Москва, ") + pick(streets) + Q(", д. ") + QString::number(random() % 200 + 1)),
            new QStandardItem(),
            new QStandardItem(pick(posts)),
            new QStandardItem(r % 20 ? QString() : Q("позвонить после обеда, уточнить адрес доставки ").repeated(3)),
        };
        model.appendRow(row);
    }
}

// Members are built in declaration order, so `dir` exists before `writer` takes a path inside it,
// and `model` exists before `print` is given it filled.
struct Printing {
    kvtest::TempDir dir;
    QStandardItemModel model;
    QPdfWriter writer;
    TListViewPrint print;

    explicit Printing(int rows)
        : writer(QString::fromStdString((dir / "list.pdf").string())), print(Fill(model, rows), QFont("DejaVu Sans", 9)) {
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        PrepareStandardListPrint(print, "Contacts", rows);
        print.SetPrinter(&writer);
    }
    // Fills the model before `print` is constructed with it; `::Fill` names the free function,
    // which this member hides.
    static const QStandardItemModel* Fill(QStandardItemModel& model, int rows) {
        ::Fill(model, rows);
        return &model;
    }
};

void BM_ListPrintLayout(benchmark::State& state) {
    // The model, writer and settings are built before the timed loop, so only the layout or the
    // painting is measured.
    Printing printing(static_cast<int>(state.range(0)));
    int pages = 0;
    for (auto _ : state) pages = printing.print.Layout().pages;
    state.counters["pages"] = pages;
}
// With one iteration the loop runs once per size, and `pages` reports that run's count.
BENCHMARK(BM_ListPrintLayout)->Name("list_print_layout")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ListPrintPdf(benchmark::State& state) {
    Printing printing(static_cast<int>(state.range(0)));
    int pages = 0;
    for (auto _ : state) pages = printing.print.Print();
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ListPrintPdf)->Name("list_print_pdf")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Set before the application is created, which picks the platform then; the fonts are measured
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Runs after QGuiApplication has taken the arguments it recognises, so Google Benchmark sees
    // only what is left.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
