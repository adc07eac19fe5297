// Lists printed into real PDF files and read back with poppler's tools.
#include <QDir>
#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QProcess>
#include <QStandardItemModel>
#include <QtTest>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "core/errors.h"
#include "support/cp1251.h"
#include "support/shared_folder.h"
#include "support/temp_dir.h"
#include "ui/list_print.h"
#include "ui/print_file.h"
#include "ui/qstr.h"

using namespace kv;
using namespace kvtest;

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

void Fill(QStandardItemModel& model, int rows) {
    model.clear();
    // Captions wider than their short cells, beside a long remark that
    // cannot fit the page on one line.
    model.setHorizontalHeaderLabels({Q("Фамилия и имя контакта"), Q("Рабочий телефон (основной)"), Q("Примечание")});
    for (int r = 0; r < rows; ++r)
        model.appendRow({new QStandardItem(Q("Иванов %1").arg(r)), new QStandardItem("+7 495 000-00"),
                         new QStandardItem(r == 3 ? Q("очень длинное примечание, ").repeated(4) : QString())});
}

QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString& file) {
    const QString info = Run("pdfinfo", {file});
    for (const QString& line : info.split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// A word of `pdftotext -bbox`, in points.
struct PdfWord {
    QString text;
    double xMin, yMin, xMax, yMax;
};

QList<PdfWord> PdfWords(const QString& file) {
    QList<PdfWord> words;
    const QString html = Run("pdftotext", {"-bbox", "-f", "1", "-l", "1", file, "-"});
    static const QRegularExpression word(
        Q(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        QString text = w.captured(5);
        text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        words.append({text, w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                      w.captured(4).toDouble()});
    }
    return words;
}

// The text of one page (from 1).
QString PdfPageText(const QString& file, int page) {
    return Run("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), file, "-"});
}

// A printer set to print into a file in a folder shared with a group, where
// another member, the moment the printing starts, replaces whatever the
// output is to be opened by with a link to the user's private file.
class RacedPrinter : public QPrinter {
public:
    RacedPrinter(const SharedFolder& folder, const QString& target)
        : QPrinter(QPrinter::HighResolution), folder_(folder), target_(target) {
        setOutputFormat(QPrinter::PdfFormat);
        setOutputFileName(target);
    }
    QPaintEngine* paintEngine() const override {
        const QString name = outputFileName();
        if (name != target_ && swapped.isEmpty()) {
            // The other member reaches this process's own names through its number.
            QString theirs = name;
            theirs.replace(QRegularExpression("^/proc/self/"), QString("/proc/%1/").arg(::getpid()));
            const std::string planted = folder_.PlantLink(theirs.toStdString());
            swapped = name + ": " + (planted.empty() ? QString("swapped") : QString::fromStdString(planted));
        }
        return QPrinter::paintEngine();
    }
    mutable QString swapped;  // the name the printing opened, and what became of it

private:
    const SharedFolder& folder_;
    QString target_;
};

}  // namespace

class ListPrintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printsPagedTableIntoPdf();
    void exactlyFullFirstPageGivesASecondPage();
    void footerCarriesThePageNumberAfterThreeBlanks();
    void noModelIsRefused();
    void picturesAndWholeNumbersInAContactList();
    void longAddressesGiveWayToPhonesAndCaptions();
    void sixContactsAreCutOnlyAfterPunctuation();
    void sixContactsKeepPhonesAndCaptions();
    void aNameLongerThanAPageIsPrintedWhole();
    void layoutIsAsIfEveryTextWereMeasuredAnew();
    void printedFileIsTheOwnersOnly();
    void printedFileCannotBeRedirectedMeanwhile();
    void printsIntoAFileWithoutProc();
    void killedPrintingsPagesAreSweptLiveOnesKept();

private:
    int PrintToPdf(QStandardItemModel& model, const QString& file, int rows_for_summary);
};

void ListPrintTest::initTestCase() {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("poppler-utils is not installed (the set-up script installs it)");
}

int ListPrintTest::PrintToPdf(QStandardItemModel& model, const QString& file, int count) {
    QPdfWriter writer(file);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QFont font("DejaVu Sans", 9);
    TListViewPrint print(&model, font);
    PrepareStandardListPrint(print, W("Контакты"), count);
    print.SetPrinter(&writer);
    return print.Print();
}

void ListPrintTest::printsPagedTableIntoPdf() {
    TempDir dir;
    QStandardItemModel model;
    Fill(model, 150);
    const QString file = QString::fromStdString((dir / "list.pdf").string());
    const int pages = PrintToPdf(model, file, 150);
    QVERIFY(pages >= 3);
    QCOMPARE(PdfPages(file), pages);

    const QString first = PdfPageText(file, 1);
    QVERIFY(first.contains(Q("Контакты")));
    QVERIFY(first.contains(Q("Дата печати:")));
    QVERIFY2(first.contains(Q("Иванов 0")), qPrintable(first));
    QVERIFY(first.contains(Q("очень длинное")));
    // The long remark wraps onto several lines of its row.
    const QStringList lines = first.split('\n');
    const auto remark = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains(Q("очень")); });
    QVERIFY(remark != lines.end() && remark + 1 != lines.end());
    QVERIFY2(remark->count(Q("очень")) < 4 && (remark + 1)->contains(Q("примечание")), qPrintable(first));
    QCOMPARE(first.count(Q("примечание")), 4);
    for (int p = 1; p <= pages; ++p) {
        const QString text = PdfPageText(file, p);
        // The text extraction keeps one of the footer's blanks; the layout
        // test below holds all three.
        QVERIFY2(text.contains(QRegularExpression(Q("Cтраница:\\s+%1\\s*$").arg(p))), qPrintable(text.right(300)));
        // The column header on every page: the remark's caption whole, the
        // others shortened beside a remark that wraps.
        QVERIFY(text.contains(Q("Примечание")));
        QVERIFY(text.contains(Q("Рабочий") + QChar(0x2026)) || text.contains(Q("Рабочий т")));
        QVERIFY(text.contains(Q("Дата печати:")));
        QCOMPARE(text.contains(Q("Контакты")), p == 1);
    }
    const QString last = PdfPageText(file, pages);
    QVERIFY(last.contains(Q("Иванов 149")));
    QVERIFY(last.contains(Q("Всего записей: 150")));
}

void ListPrintTest::exactlyFullFirstPageGivesASecondPage() {
    TempDir dir;
    QStandardItemModel model;
    // The fewest rows that need a second page fill the first one exactly.
    QPdfWriter probe(QString::fromStdString((dir / "probe.pdf").string()));
    probe.setResolution(300);
    probe.setPageSize(QPageSize(QPageSize::A4));
    int rows = 1;
    for (;; ++rows) {
        Fill(model, rows);
        TListViewPrint print(&model, QFont("DejaVu Sans", 9));
        PrepareStandardListPrint(print, W("Контакты"), rows);
        print.SetPrinter(&probe);
        if (print.Layout().pages > 1) break;
    }
    const QString file = QString::fromStdString((dir / "full.pdf").string());
    QCOMPARE(PrintToPdf(model, file, rows), 2);
    QCOMPARE(PdfPages(file), 2);
    QVERIFY(PdfPageText(file, 1).contains(Q("Иванов %1").arg(rows - 1)));
    const QString second = PdfPageText(file, 2);
    QVERIFY(second.contains(Q("Всего записей: %1").arg(rows)));
    QVERIFY(second.contains(QRegularExpression(Q("Cтраница:\\s+2"))));
    QVERIFY(!second.contains(Q("Иванов")));
}

void ListPrintTest::footerCarriesThePageNumberAfterThreeBlanks() {
    TempDir dir;
    QStandardItemModel model;
    Fill(model, 2);
    QPdfWriter writer(QString::fromStdString((dir / "f.pdf").string()));
    TListViewPrint print(&model, QFont("DejaVu Sans", 9));
    PrepareStandardListPrint(print, W("Контакты"), 2);
    print.SetPrinter(&writer);
    const PrintLayout layout = print.Layout();
    const auto footer = std::find_if(layout.commands.begin(), layout.commands.end(),
                                     [](const PrintCommand& c) { return c.text == W("Cтраница:   1"); });
    QVERIFY(footer != layout.commands.end());
    QCOMPARE(footer->y + QFontMetrics(QFont("DejaVu Sans", 9), &writer).height(), writer.height());
    QCOMPARE(print.TitleFont().pointSize(), 13);
    QVERIFY(print.TitleFont().bold());
}

void ListPrintTest::noModelIsRefused() {
    QVERIFY_THROWS_EXCEPTION(EListViewPrintError, TListViewPrint(nullptr, QFont()));
}

// A contact list as the main window prints it: a picture before each name,
// phones and addresses beside a long remark.
void ListPrintTest::picturesAndWholeNumbersInAContactList() {
    if (QStandardPaths::findExecutable("pdfimages").isEmpty()) QSKIP("pdfimages is not installed");
    TempDir dir;
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({Q("ФИО"), Q("Телефон"), Q("E-mail"), Q("Примечание")});
    QPixmap picture(16, 16);
    picture.fill(Qt::darkGreen);
    const int rows = 6;
    for (int r = 0; r < rows; ++r) {
        auto* name = new QStandardItem(QIcon(picture), Q("Петрова Анна %1").arg(r));
        model.appendRow({name, new QStandardItem("+7 (495) 123-45-67"), new QStandardItem("anna.petrova@example.com"),
                         new QStandardItem(Q("очень длинное примечание, ").repeated(r == 2 ? 12 : 1))});
    }
    const QString file = qEnvironmentVariable("KV_KEEP_PRINT", QString::fromStdString((dir / "contacts.pdf").string()));
    QCOMPARE(PrintToPdf(model, file, rows), 1);
    // One picture a row.
    const QStringList images = Run("pdfimages", {"-list", file}).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(images.size() - 2, rows);  // two heading lines
    // Every name, phone and address is printed whole on its row's first line.
    const QString text = PdfPageText(file, 1);
    for (int r = 0; r < rows; ++r) {
        const QRegularExpression line(Q("Петрова Анна %1\\s+\\+7 \\(495\\) 123-45-67\\s+anna\\.petrova@example\\.com").arg(r));
        QVERIFY2(text.contains(line), qPrintable(text));
    }
    QCOMPARE(text.count(Q("примечание")), rows + 11);
}

// Four contacts whose e-mail and web addresses alone are wider than the
// page: the addresses give way, breaking after their punctuation, the names
// at their blanks, while every phone stays on one line and no caption runs
// into the next.
void ListPrintTest::longAddressesGiveWayToPhonesAndCaptions() {
    TempDir dir;
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({Q("ФИО"), Q("Телефон"), Q("Почта"), Q("Веб-страница")});
    const QString mail = "anna-maria.petrova-vodkina@mail.long-example-doma.org";  // 53 characters
    const QString web = "https://www.example-organisation.org/people/anna-maria/petrova/contacts.html";
    const int rows = 4;
    for (int r = 0; r < rows; ++r)
        model.appendRow({new QStandardItem(Q("Петрова-Водкина Анна-Мария %1").arg(r)),
                         new QStandardItem(Q("+7 (495) 123-4%1-67").arg(r)), new QStandardItem(mail),
                         new QStandardItem(web)});
    const QString file = qEnvironmentVariable("KV_KEEP_PRINT", QString::fromStdString((dir / "long.pdf").string()));
    QCOMPARE(PrintToPdf(model, file, rows), 1);

    // Each phone on one line; each name whole or broken at its blank only.
    const QString text = PdfPageText(file, 1);
    QCOMPARE(text.count(Q("Петрова-Водкина ")), rows);
    for (int r = 0; r < rows; ++r) {
        const QRegularExpression line(Q("Петрова-Водкина( Анна-Мария %1)?\\s+\\+7 \\(495\\) 123-4%1-67\\s").arg(r));
        QVERIFY2(text.contains(line), qPrintable(text));
        QVERIFY2(text.contains(Q("Анна-Мария %1").arg(r)), qPrintable(text));
    }
    const QList<PdfWord> words = PdfWords(file);
    QVERIFY(!words.isEmpty());
    // The captions, left to right, each ending before the next begins.
    const auto first = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == Q("ФИО"); });
    QVERIFY(first != words.end());
    QList<PdfWord> captions;
    for (const PdfWord& w : words)
        if (std::abs(w.yMin - first->yMin) < 0.5) captions.append(w);
    std::sort(captions.begin(), captions.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    QCOMPARE(captions.size(), 4);
    QCOMPARE(captions[1].text, Q("Телефон"));
    QVERIFY(captions[2].text.startsWith(Q("Почт")));
    QVERIFY(captions[3].text.startsWith(Q("Веб")));
    for (int c = 0; c + 1 < captions.size(); ++c)
        QVERIFY2(captions[c].xMax < captions[c + 1].xMin, qPrintable(captions[c].text + " / " + captions[c + 1].text));
    // Each address is printed below its caption, in lines cut only after
    // "@", "/", "-" or ".", which put together give it back four times.
    for (const auto& [caption, value] : {std::pair{captions[2], mail}, std::pair{captions[3], web}}) {
        QString joined;
        int lines = 0;
        for (const PdfWord& w : words) {
            if (w.yMin <= caption.yMax || std::abs(w.xMin - caption.xMin) > 1.0) continue;
            if (joined.size() % value.size() != 0)
                QVERIFY2(QString("@/-.").contains(joined.back()), qPrintable(joined + " | " + w.text));
            joined += w.text;
            ++lines;
        }
        QVERIFY2(lines > rows, qPrintable(joined));
        QCOMPARE(joined, value.repeated(rows));
    }
}

// Whether `word` is made of words printed in `printed`, each but the last
// ending in punctuation: it is whole, or broken only after its punctuation.
bool PrintedWithoutLetterBreaks(const QString& word, const QSet<QString>& printed) {
    std::vector<bool> reached(size_t(word.size()) + 1, false);
    reached[0] = true;
    for (int start = 0; start < word.size(); ++start) {
        if (!reached[size_t(start)]) continue;
        for (int end = start + 1; end <= word.size(); ++end) {
            const QString piece = word.mid(start, end - start);
            if (printed.contains(piece) && (end == word.size() || QString("@/-._?&=").contains(piece.back())))
                reached[size_t(end)] = true;
        }
    }
    return reached.back();
}

// Six contacts with long names and addresses in the columns of a contact
// list, one of them an additional field nobody filled in: the page is too
// narrow for every value, but wide enough for the widest words side by
// side, so no name, phone, address or e-mail is broken between letters.
void ListPrintTest::sixContactsAreCutOnlyAfterPunctuation() {
    TempDir dir;
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({Q("Имя"), Q("Телефон"), Q("Почта"), Q("Web"), Q("Адрес"), Q("Должность")});
    const char* people[][5] = {
        {"Александрова-Константинопольская Екатерина Михайловна", "+7 (495) 123-45-67 доб. 1234",
         "ekaterina.aleksandrova@example-corporation.ru", "https://www.example-corporation.ru/staff",
         "Москва, ул. Большая Никитская, д. 12"},
        {"ООО \"Ромашка\"", "8 800 200-00-00", "info@romashka.example.ru", "https://romashka.example.ru",
         "Тверь, ул. Советская, д. 5"},
        {"Ahmed Kowalski", "+48 22 123 45 67", "ahmed.kowalski@example.pl", "", "Warszawa, ul. Prosta 20"},
        {"Петрова Анна", "112", "a@b.ru", "", ""},
        {"\"Horns & Hoofs\" Ltd", "+7 (812) 555-01-02", "horns@example.org", "http://horns.example.org",
         "Черноморск, ул. Приморская, д. 1"},
        {"Константинопольский Константин Константинович", "+7 (495) 987-65-43",
         "konstantin@konstantinopolsky.example.ru", "", "Санкт-Петербург, Невский пр., д. 28"},
    };
    QStringList words;
    for (const auto& p : people) {
        model.appendRow({new QStandardItem(Q(p[0])), new QStandardItem(Q(p[1])), new QStandardItem(Q(p[2])),
                         new QStandardItem(Q(p[3])), new QStandardItem(Q(p[4])), new QStandardItem()});
        for (int c = 0; c < 5; ++c) words << Q(p[c]).split(' ', Qt::SkipEmptyParts);
    }
    const QString file = qEnvironmentVariable("KV_KEEP_PRINT", QString::fromStdString((dir / "six.pdf").string()));
    QCOMPARE(PrintToPdf(model, file, 6), 1);
    QSet<QString> printed;
    // Printed ligatures ("ff") read back as the letters they join.
    for (const PdfWord& w : PdfWords(file)) printed.insert(w.text.normalized(QString::NormalizationForm_KC));
    for (const QString& word : words)
        QVERIFY2(PrintedWithoutLetterBreaks(word, printed), qPrintable(word));
}

// Six contacts in the columns of the contact list on A4, two columns
// nobody filled in: the widest words of the names, addresses and e-mail
// addresses leave room for the phones, so every phone is printed on one
// line; and every column shows at least its caption's first letter.
void ListPrintTest::sixContactsKeepPhonesAndCaptions() {
    TempDir dir;
    QStandardItemModel model;
    const QStringList captions = {Q("Имя"), Q("Телефон"), Q("Почта"), Q("Адрес"), Q("Группа"), Q("Должность")};
    model.setHorizontalHeaderLabels(captions);
    const char* people[][4] = {
        {"Александрова Екатерина Михайловна", "+7 (495) 123-45-67", "ekaterina.aleksandrova@example-corporation.ru",
         "Москва, ул. Большая Никитская, д. 12"},
        {"ООО \"Ромашка\"", "8 800 200-00-00", "info@romashka.example.ru", "Тверь, ул. Советская, д. 5"},
        {"Ahmed Kowalski", "+48 22 123 45 67", "ahmed.kowalski@example.pl", "Warszawa, ul. Prosta 20"},
        {"Петрова Анна", "+7 (916) 000-11-22", "a@b.ru", ""},
        {"\"Horns & Hoofs\" Ltd", "+7 (812) 555-01-02", "horns@example.org", "Черноморск, ул. Приморская, д. 1"},
        {"Сидоров Олег", "+7 (495) 987-65-43", "oleg.sidorov@example.ru", "Санкт-Петербург, Невский пр., д. 28"},
    };
    for (const auto& p : people)
        model.appendRow({new QStandardItem(Q(p[0])), new QStandardItem(Q(p[1])), new QStandardItem(Q(p[2])),
                         new QStandardItem(Q(p[3])), new QStandardItem(), new QStandardItem()});
    QPdfWriter writer(QString::fromStdString((dir / "six.pdf").string()));
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    TListViewPrint print(&model, QFont("DejaVu Sans", 9));
    PrepareStandardListPrint(print, W("Контакты"), 6);
    print.SetPrinter(&writer);
    const PrintLayout layout = print.Layout();
    QCOMPARE(layout.pages, 1);
    std::vector<const PrintCommand*> header;
    for (const PrintCommand& c : layout.commands) {
        if (c.op != PrintCommand::Op::Text) continue;
        if (c.font == PrintFont::Bold && c.text.find(W("Всего")) != 0) header.push_back(&c);
    }
    // The captions, left to right, each with at least its first letter.
    std::sort(header.begin(), header.end(), [](const PrintCommand* a, const PrintCommand* b) { return a->x < b->x; });
    QCOMPARE(int(header.size()), captions.size());
    for (int c = 0; c < captions.size(); ++c) {
        const std::string& shown = header[size_t(c)]->text;
        QVERIFY2(!shown.empty() && shown[0] == W(captions[c].left(1).toUtf8().constData())[0], qPrintable(captions[c]));
    }
    for (const auto& p : people) {
        const auto whole = std::count_if(layout.commands.begin(), layout.commands.end(),
                                         [&](const PrintCommand& c) { return c.text == W(p[1]); });
        QVERIFY2(whole == 1, p[1]);
    }
}

// A name of 10,000 characters is printed over as many pages as it needs,
// all of it, and nothing below the pages' bottom edge.
void ListPrintTest::aNameLongerThanAPageIsPrintedWhole() {
    TempDir dir;
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({Q("Имя"), Q("Телефон")});
    model.appendRow({new QStandardItem(Q("Иванов")), new QStandardItem("1")});
    model.appendRow({new QStandardItem(Q("Сидоров Ян ").repeated(1000)), new QStandardItem("+7 (495) 123-45-67")});
    model.appendRow({new QStandardItem(Q("Петрова")), new QStandardItem("2")});
    const QString file = QString::fromStdString((dir / "long.pdf").string());
    const int pages = PrintToPdf(model, file, 3);
    QVERIFY(pages > 2);
    QCOMPARE(PdfPages(file), pages);
    QString all;
    for (int p = 1; p <= pages; ++p) all += PdfPageText(file, p);
    QCOMPARE(all.count(Q("Сидоров")), 1000);
    QVERIFY(all.contains(Q("Петрова")) && all.contains(Q("Всего записей: 3")));
}

// What the printing measures, shaped afresh every time: the layout of a
// long list with many repeated and many unique texts must come out the same
// command for command, whatever the printing keeps of its measurements.
void ListPrintTest::layoutIsAsIfEveryTextWereMeasuredAnew() {
    class Fresh : public IPrintMetrics {
    public:
        Fresh(const QFont& text, const QFont& title, QPaintDevice* device)
            : text_(text, device), bold_(Bold(text), device), title_(title, device) {}
        int TextWidth(PrintFont font, std::string_view text) const override {
            return Of(font).horizontalAdvance(ToQ(text));
        }
        int TextHeight(PrintFont font, std::string_view) const override { return Of(font).height(); }

    private:
        static QFont Bold(QFont font) {
            font.setBold(true);
            return font;
        }
        const QFontMetrics& Of(PrintFont font) const {
            return font == PrintFont::Bold ? bold_ : font == PrintFont::Title ? title_ : text_;
        }
        QFontMetrics text_, bold_, title_;
    };
    TempDir dir;
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({Q("ФИО"), Q("Телефон"), Q("E-mail"), Q("Web"), Q("Адрес"), Q("Примечание")});
    const QStringList names = {Q("Иванов Иван Петрович"), Q("Петрова-Водкина Анна-Мария"), Q("Ким"),
                               Q("Константинопольский Константин Константинович")};
    const QStringList streets = {Q("ул. Большая Никитская"), Q("Невский пр."), Q("Приморский бульвар")};
    for (int r = 0; r < 400; ++r) {
        const QString login = QString("user%1.%2").arg(r).arg(r * 7919 % 1000);
        model.appendRow({new QStandardItem(names[r % names.size()]),
                         new QStandardItem(QString("+7 (%1) %2-%3").arg(r % 900 + 100).arg(r * 37 % 900 + 100).arg(r % 90 + 10)),
                         new QStandardItem(login + "@mail.example-corporation.ru"),
                         new QStandardItem(r % 3 ? QString() : "https://www.example-organisation.org/people/" + login + "/contacts.html"),
                         new QStandardItem(Q("Москва, ") + streets[r % streets.size()] + Q(", д. ") + QString::number(r % 50 + 1)),
                         new QStandardItem(r % 25 ? QString() : Q("позвонить после обеда, уточнить адрес ").repeated(r % 4 + 1))});
    }
    QPdfWriter writer(QString::fromStdString((dir / "list.pdf").string()));
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    const QFont font("DejaVu Sans", 9);
    TListViewPrint print(&model, font);
    PrepareStandardListPrint(print, W("Контакты"), model.rowCount());
    print.SetPrinter(&writer);
    const PrintLayout laid = print.Layout();

    PrintTable table;
    for (int c = 0; c < model.columnCount(); ++c) table.captions.push_back(FromQ(model.horizontalHeaderItem(c)->text()));
    for (int r = 0; r < model.rowCount(); ++r) {
        table.rows.emplace_back();
        for (int c = 0; c < model.columnCount(); ++c) table.rows.back().push_back(FromQ(model.item(r, c)->text()));
    }
    PrintTexts texts;
    texts.title = print.Title;
    texts.header = print.HeaderText;
    texts.summary = print.SummaryText;
    texts.footer = print.FooterText;
    const Fresh fresh(font, print.TitleFont(), &writer);
    const PrintLayout expected =
        LayOutListPrint(table, PageWithMargins(writer.width(), writer.height(), fresh), texts, fresh);

    QVERIFY(expected.pages > 3);
    QCOMPARE(laid.pages, expected.pages);
    QVERIFY(laid.column_widths == expected.column_widths);
    QCOMPARE(laid.commands.size(), expected.commands.size());
    for (std::size_t i = 0; i < expected.commands.size(); ++i) {
        const PrintCommand &a = laid.commands[i], &e = expected.commands[i];
        QVERIFY2(a.op == e.op && a.font == e.font && a.x == e.x && a.y == e.y && a.x2 == e.x2 && a.y2 == e.y2 &&
                     a.pen == e.pen && a.row == e.row && a.text == e.text,
                 qPrintable(QString("command %1: %2").arg(i).arg(ToQ(e.text))));
    }
}

// Printing into a file (the print dialog's "print to file") makes the file
// as every file of the program: a new one is the owner's only, a replaced
// one keeps its mode, and a file that cannot be made is reported.
void ListPrintTest::printedFileIsTheOwnersOnly() {
    namespace fs = std::filesystem;
    struct UmaskScope {
        mode_t old = ::umask(022);  // the usual one, that leaves new files readable by all
        ~UmaskScope() { ::umask(old); }
    } umaskScope;
    TempDir dir;
    QStandardItemModel model;
    Fill(model, 3);
    const auto printInto = [&](const fs::path& file) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file.string()));
        TListViewPrint print(&model, QFont("DejaVu Sans", 9));
        PrepareStandardListPrint(print, W("Контакты"), 3);
        print.SetPrinter(&printer);
        const int pages = print.Print();
        QCOMPARE(printer.outputFileName(), QString::fromStdString(file.string()));
        QCOMPARE(pages, 1);
    };
    const auto mode = [](const fs::path& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };

    const fs::path fresh = dir / "list.pdf";
    printInto(fresh);
    QCOMPARE(mode(fresh), 0600);
    QCOMPARE(PdfPages(QString::fromStdString(fresh.string())), 1);

    const fs::path shared = dir / "shared.pdf";
    std::ofstream(shared) << "old";
    fs::permissions(shared, fs::perms(0644));
    printInto(shared);
    QCOMPARE(mode(shared), 0644);
    QVERIFY(PdfPageText(QString::fromStdString(shared.string()), 1).contains(Q("Иванов 2")));

    // Nothing but the two files is left in the folder.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
    QCOMPARE(files, 2);

    QVERIFY_THROWS_EXCEPTION(kv::Exception, printInto(dir / "missing" / "list.pdf"));
}

// No name of the printing's output can be swapped for a link by another
// member of a group folder: the PDF lands at the chosen name, as a file of
// the user's, and the user's private file stays as it was.
void ListPrintTest::printedFileCannotBeRedirectedMeanwhile() {
    if (!CanChangeUser()) QSKIP("becoming another user needs root");
    const SharedFolder scene(ThisUser());
    const std::filesystem::path target = scene.shared / "list.pdf";
    QStandardItemModel model;
    Fill(model, 3);
    RacedPrinter printer(scene, QString::fromStdString(target.string()));
    TListViewPrint print(&model, QFont("DejaVu Sans", 9));
    PrepareStandardListPrint(print, W("Контакты"), 3);
    print.SetPrinter(&printer);
    try {
        print.Print();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QVERIFY2(!printer.swapped.isEmpty(), "the printing opened no output");
    QVERIFY2(scene.Kept(), qPrintable(printer.swapped));
    QVERIFY2(!std::filesystem::is_symlink(target), qPrintable(printer.swapped));
    QVERIFY(PdfPageText(QString::fromStdString(target.string()), 1).contains(Q("Иванов 2")));
    QCOMPARE(printer.outputFileName(), QString::fromStdString(target.string()));
}

namespace {

// Prints the list of `model` into a PDF file: 0 when printed, 1 when the
// print failed.
int PrintListInto(QStandardItemModel& model, const std::filesystem::path& target) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(target.string()));
    TListViewPrint print(&model, QFont("DejaVu Sans", 9));
    PrepareStandardListPrint(print, W("Контакты"), 3);
    print.SetPrinter(&printer);
    try {
        print.Print();
    } catch (const std::exception&) {
        return 1;
    }
    return 0;
}

}  // namespace

// Some containers and sandboxes have no /proc: the printing then keeps its
// pages in a folder of the user's alone, and leaves nothing behind.
void ListPrintTest::printsIntoAFileWithoutProc() {
    TempDir dir;
    const std::filesystem::path target = dir / "list.pdf";
    const QString tempFolder = QDir::tempPath();
    const auto leftovers = [&] {
        return QDir(tempFolder).entryList({"kvarnel-print-*"}, QDir::AllEntries | QDir::Hidden).size();
    };
    const qsizetype before = leftovers();
    QStandardItemModel model;
    Fill(model, 3);
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            ::_exit(77);
        if (::access("/proc/self/fd", F_OK) == 0) ::_exit(78);
        ::_exit(PrintListInto(model, target));
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) QSKIP("no mount namespace here (needs root)");
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(PdfPageText(QString::fromStdString(target.string()), 1).contains(Q("Иванов 2")));
    QCOMPARE(leftovers(), before);
}

namespace {

// Starts `fn` in a child process without /proc whose folder for temporary
// files is `temp`; it ends with what `fn` returns, or 77 where no mount
// namespace can be had.
pid_t StartWithoutProc(const QString& temp, const std::function<int()>& fn) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0 || ::access("/proc/self/fd", F_OK) == 0)
        ::_exit(77);
    ::setenv("TMPDIR", temp.toLocal8Bit().constData(), 1);
    ::_exit(fn());
}

// A printing into a file, begun and held by TPrintFile until `held` returns.
int HoldPrinting(const std::filesystem::path& target, const std::function<void()>& held) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(target.string()));
    try {
        TPrintFile file(&printer);
        held();
    } catch (const std::exception&) {
        return 1;
    }
    return 0;
}

}  // namespace

// Without /proc the pages are kept in a folder for temporary files: one a
// killed printing left is removed by the next printing, while one whose
// printing still runs is left to it.
void ListPrintTest::killedPrintingsPagesAreSweptLiveOnesKept() {
    TempDir dir;
    const QString temp = QString::fromStdString((dir / "tmp").string());
    std::filesystem::create_directories(dir / "tmp");
    const auto folders = [&] { return QDir(temp).entryList({"kvarnel-print-*"}, QDir::AllEntries | QDir::Hidden); };

    int ready[2], go[2];
    QVERIFY(::pipe(ready) == 0 && ::pipe(go) == 0);
    const pid_t live = StartWithoutProc(temp, [&] {
        ::close(ready[0]);
        ::close(go[1]);
        return HoldPrinting(dir / "live.pdf", [&] {
            (void)!::write(ready[1], "r", 1);
            char byte;
            (void)!::read(go[0], &byte, 1);  // until the test lets it go
        });
    });
    ::close(ready[1]);
    ::close(go[0]);
    char byte = 0;
    if (::read(ready[0], &byte, 1) != 1) {
        int status = 0;
        ::waitpid(live, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) QSKIP("no mount namespace here (needs root)");
        QFAIL("the printing did not begin");
    }
    const QStringList held = folders();
    QCOMPARE(held.size(), 1);

    const pid_t killed = StartWithoutProc(temp, [&] { return HoldPrinting(dir / "killed.pdf", [] { ::raise(SIGKILL); }); });
    int status = 0;
    QCOMPARE(::waitpid(killed, &status, 0), killed);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(folders().size(), 2);

    QStandardItemModel model;
    Fill(model, 3);
    const pid_t next = StartWithoutProc(temp, [&] { return PrintListInto(model, dir / "list.pdf"); });
    QCOMPARE(::waitpid(next, &status, 0), next);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(folders(), held);
    QVERIFY(std::filesystem::exists(dir / "tmp" / held[0].toStdString() / "print.pdf"));

    ::close(go[1]);
    ::close(ready[0]);
    QCOMPARE(::waitpid(live, &status, 0), live);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(folders(), QStringList());
}

QTEST_MAIN(ListPrintTest)
#include "test_list_print.moc"
