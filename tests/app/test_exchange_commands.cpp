// Export, import, printing and sending to the spreadsheet from the main
// window's commands, with the choosers and dialogs answered as a user would
// and the files read back by other programs.
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QLineEdit>
#include <QPrinter>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/command_line.h"
#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/progress.h"
#include "app/record_lists.h"
#include "app/settings_io.h"
#include "core/durable_file.h"
#include "core/group_path.h"
#include "core/reminder.h"
#include "core/settings_pool.h"
#include "dialogs/export_tuneup.h"
#include "dialogs/input_value_dialog.h"
#include "exchange/export_framework.h"
#include "main_fixture.h"
#include "platform/shell_open.h"
#include "support/clock_at.h"
#include "support/temp_dir.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// Converts a path through its narrow string, read as UTF-8, so Cyrillic file names reach Python
// and pdftotext intact.
QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// Runs the script with the file as sys.argv[1]. Stderr is appended to stdout, so a Python
// traceback shows up in the compared text and the failure message. After 30 seconds it returns
// whatever was written so far.
QString RunPython(const QString& script, const QString& file) {
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, file});
    python.waitForFinished(30000);
    return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
}

TAddressRecord* AddContact(TAddressList& list, const char* fio, const char* group, const char* phone = nullptr,
                           const char* mail = nullptr) {
    auto r = std::make_unique<TAddressRecord>();
    r->fio = W(fio);
    r->group = W(group);
    // Every phone gets the same description; an address gets an empty one.
    if (phone) r->AddPhone(phone, W("рабочий"));
    if (mail) r->AddEmail(mail, "");
    r->GetId();
    return list.Add(std::move(r));
}

// Contacts in a group with a subgroup and in another group, a memo and a
// task; `more` contacts more in the subgroup.
void Fixture(DataFileContents& c, int more) {
    // The extra contacts are added before the named four and all share one phone and one address.
    // With more = 0, the four named contacts sit at indices 0 to 3.
    for (int i = 0; i < more; ++i)
        AddContact(c.contacts, ("Контакт " + std::to_string(i)).c_str(), "Друзья\\Школа", "+7 495 000-00-00",
                   "contact@example.ru");
    AddContact(c.contacts, "Иванов Иван", "Друзья", "+7 495 123-45-67", "ivan@example.ru");
    AddContact(c.contacts, "Петрова Анна", "Друзья\\Школа", "8 916 000-11-22");
    AddContact(c.contacts, "Сидоров Олег", "Работа");
    AddContact(c.contacts, "Алексеев Борис", "Друзья\\Школа", nullptr, "boris@example.ru");
    auto memo = std::make_unique<TMemosRecord>();
    memo->name = W("Список покупок");
    memo->group = W("Дела");
    memo->text = W("хлеб");
    c.memos.Add(std::move(memo));
    auto task = std::make_unique<TReminderRecord>();
    task->actiontext = W("Позвонить");
    task->group = W("Дом");
    c.tasks.Add(std::move(task));
}

// A window started on the fixture, its file and print dialogs answered by
// the test, and the modal windows it opens answered as they show.
class Run {
public:
    explicit Run(int more = 0) {
        // Points the window's cache under the test's temporary folder. The destructor removes the
        // variable again.
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((dir / "cache").string()));
        DataFileContents c;
        Fixture(c, more);
        bool backup = false;
        SaveDataFile(dir.path(), kDefaultDataFileKey, c, backup);
        w = std::make_unique<TMainZtForm>(dir.path(), CreateMainData(), WindowEnvironment{{}, {}, &shell});
        // Records every file dialog the window would show, then hands out the queued names in
        // order. An empty queue returns an empty string, which the window takes as a cancelled
        // dialog.
        w->Hooks().chooseExchangeFile = [this](bool save, const QString& title, const QStringList& filters,
                                               const QString& suffix) {
            asked.push_back({save, title, filters, suffix});
            if (chosen.empty()) return QString();
            const QString file = chosen.front();
            chosen.erase(chosen.begin());
            return file;
        };
        // false if the window failed to start; each test checks it before using the window.
        ok = w->FormCreate();
    }
    // Pending answers go first, so no poll timer fires against a window being destroyed. The
    // settings pool is cleared after the window so the next Run reads its own ini.
    ~Run() {
        answers.clear();
        w.reset();
        IniPool().Clear();
        qunsetenv("XDG_CACHE_HOME");
    }
    DataFileContents& Data() { return *w->Data().Contents(); }
    GroupTree& Tree() { return w->Tree(); }
    RecordLists& Lists() { return w->Lists(); }
    void SelectGroup(TGroupKind kind, const char* path) {
        const QModelIndex node = Tree().FindGroupNode(kind, W(path));
        // A QVERIFY failure here returns only from this helper; the test goes on with the old node
        // selected.
        QVERIFY(node.isValid());
        Tree().SelectNode(node);
    }
    // The print dialog chooses a PDF file.
    void PrintInto(const fs::path& pdf) {
        w->Hooks().choosePrinter = [pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(Q(pdf));
            return true;
        };
    }
    // trigger() returns only after every modal window it opened has closed. Clearing the answers
    // afterwards keeps an unused answer from catching a window in a later step.
    void Trigger(Cmd cmd) {
        QVERIFY(w->Command(cmd)->isEnabled());
        w->Command(cmd)->trigger();
        answers.clear();
    }
    // Runs `act` on the window of that name once it shows.
    void Answer(const QString& name, std::function<void(QWidget*)> act) {
        // A zero-interval timer polls the top-level widgets by object name until the window is
        // visible. It then stops before acting, so act runs once. The timer lives in answers until
        // the next Trigger.
        auto poll = std::make_unique<QTimer>();
        poll->setInterval(0);
        QTimer* timer = poll.get();
        QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == name && top->isVisible()) {
                    timer->stop();
                    act(top);
                    return;
                }
        });
        timer->start();
        answers.push_back(std::move(poll));
    }
    // The export chooser: scope and format checked, then OK (or Cancel with
    // a negative format); what it offered is kept.
    void AnswerExportChooser(int scope, int format) {
        // The enabled rows are recorded before anything is checked. A negative format clicks
        // Cancel, so only the offer is seen.
        Answer("TExportTuneupForm", [this, scope, format](QWidget* top) {
            auto* form = static_cast<TExportTuneupForm*>(top);
            offeredScopes = Enabled(form->FilterCheckListBox);
            offeredFormats = Enabled(form->FormatCheckListBox);
            if (format < 0) return form->CancelButton->click();
            Check(form->FilterCheckListBox, scope);
            Check(form->FormatCheckListBox, format);
            form->OKButton->click();
        });
    }
    // Indexes of the rows the user could tick, in row order.
    static std::vector<int> Enabled(QListWidget* list) {
        std::vector<int> out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->flags() & Qt::ItemIsEnabled) out.push_back(i);
        return out;
    }
    static void Check(QListWidget* list, int row) {
        // Leaves an already checked row untouched rather than setting the same state again.
        if (list->item(row)->checkState() != Qt::Checked) list->item(row)->setCheckState(Qt::Checked);
    }
    // Clicks the named button of the named window once it shows; "OKBtn" unless told otherwise.
    void ClickOk(const QString& name, const char* button = "OKBtn") {
        Answer(name, [button](QWidget* top) { top->findChild<QPushButton*>(button)->click(); });
    }

    struct Asked {
        bool save;
        QString title;
        QStringList filters;
        QString suffix;
    };
    TempDir dir;
    std::unique_ptr<TMainZtForm> w;
    std::vector<QString> chosen;
    std::vector<Asked> asked;
    std::vector<int> offeredScopes, offeredFormats;
    std::vector<std::unique_ptr<QTimer>> answers;
    FakeShellOpen shell;
    bool ok = false;
};

std::vector<std::string> Names(const TAddressList& list) {
    std::vector<std::string> out;
    // Every record in a contact list is an address record; the names come out in stored order.
    for (const auto& r : list) out.push_back(static_cast<const TAddressRecord&>(*r).fio);
    return out;
}

}  // namespace

class ExchangeCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void chooserOffersScopesAndFormatsOfTheNode();
    void exportWritesTheScopeToTheChosenFile();
    void replacingAFileIsConfirmed();
    void failedExportIsReported_data();
    void failedExportIsReported();
    void spreadsheetExportsAskNoFile();
    void importRoundTripOfOurOwnExports();
    void importReportsAndGuardsTheLists();
    void printsTheCurrentListToPdf();
    void printingALongListShowsProgress();
};

void ExchangeCommandsTest::chooserOffersScopesAndFormatsOfTheNode() {
    Run run;
    QVERIFY(run.ok);
    using V = std::vector<int>;
    // Contacts group with a subgroup, nothing selected.
    run.SelectGroup(TGroupKind::Contacts, "Друзья");
    // Friends has a subgroup and no record is selected: the selection scope, 0, is not offered.
    run.AnswerExportChooser(0, -1);
    run.Trigger(Cmd::ExportDataAction);
    QCOMPARE(run.offeredScopes, (V{1, 2}));
    QCOMPARE(run.offeredFormats, (V{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    QVERIFY(run.asked.empty());  // cancelled: no file asked

    // A selected record adds the selection; shown subgroups take scope 2 away.
    run.Lists().SelectFirstItemIfNone(lpContacts);
    // Selecting a record adds scope 0. With subgroups shown in the list, the subgroup scope, 2, is
    // withdrawn.
    run.Lists().ShowSubgroups = true;
    run.AnswerExportChooser(0, -1);
    run.Trigger(Cmd::ExportDataAction);
    QCOMPARE(run.offeredScopes, (V{0, 1}));
    run.Lists().ShowSubgroups = false;

    run.SelectGroup(TGroupKind::Memos, "Дела");
    run.AnswerExportChooser(0, -1);
    run.Trigger(Cmd::ExportDataAction);
    // A memo group without subgroups offers only scope 1, with its own narrower set of formats.
    QCOMPARE(run.offeredScopes, (V{1}));
    QCOMPARE(run.offeredFormats, (V{0, 2, 3, 9, 10, 11}));

    run.SelectGroup(TGroupKind::Tasks, "Дом");
    run.AnswerExportChooser(0, -1);
    run.Trigger(Cmd::ExportDataAction);
    QCOMPARE(run.offeredFormats, (V{0, 9, 11}));
}

void ExchangeCommandsTest::exportWritesTheScopeToTheChosenFile() {
    Run run;
    QVERIFY(run.ok);
    run.SelectGroup(TGroupKind::Contacts, "Друзья");
    const std::vector<std::string> stored = Names(run.Data().contacts);
    const std::vector<TAbstractRecord*> shown = run.Lists().ContactModel()->Records();
    // The script prints the second column of each CSV row, decoded as cp1251.
    const QString script = R"(
import sys, csv
print([row[1] for row in csv.reader(open(sys.argv[1], encoding='cp1251', newline=''))])
)";
    // The name without a suffix gets the format's.
    run.chosen = {Q(run.dir / "friends")};
    run.AnswerExportChooser(kScopeSubgroups, kExportCsv);
    run.Trigger(Cmd::ExportDataAction);
    QCOMPARE(run.asked.size(), size_t(1));
    QVERIFY(run.asked[0].save);
    QCOMPARE(run.asked[0].title, QString("Экспорт в CSV"));
    QCOMPARE(run.asked[0].filters, QStringList{"Текст разделитель запятая (*.csv *.txt)"});
    QCOMPARE(run.asked[0].suffix, QString("csv"));
    // The subgroups scope takes the three contacts under Friends, from the group and its subgroup,
    // sorted by name. Sidorov, in Work, is left out.
    QCOMPARE(RunPython(script, Q(run.dir / "friends.csv")),
             QString("['Алексеев Борис', 'Иванов Иван', 'Петрова Анна']\n"));
    // Sorted for the export only: the list and the view keep their order.
    QCOMPARE(Names(run.Data().contacts), stored);
    QCOMPARE(run.Lists().ContactModel()->Records(), shown);

    run.chosen = {Q(run.dir / "group.csv")};
    run.AnswerExportChooser(kScopeGroup, kExportCsv);
    run.Trigger(Cmd::ExportDataAction);
    // The group scope takes only the contact directly in Friends.
    QCOMPARE(RunPython(script, Q(run.dir / "group.csv")), QString("['Иванов Иван']\n"));

    // Filters whose descriptions name their patterns keep them once.
    run.asked.clear();
    // The queue is empty, so the file dialog is cancelled; only its title and filters are checked.
    run.AnswerExportChooser(kScopeGroup, kExportBackup);
    run.Trigger(Cmd::ExportDataAction);
    QCOMPARE(run.asked[0].filters, QStringList{"Файлы резервных копий (*.ztb)"});
    QCOMPARE(run.asked[0].title, QString("Экспорт в транспортный формат"));
}

void ExchangeCommandsTest::replacingAFileIsConfirmed() {
    Run run;
    QVERIFY(run.ok);
    run.SelectGroup(TGroupKind::Contacts, "Работа");
    const fs::path file = run.dir / "out.txt";
    // The target exists before the export, so the overwrite question is asked.
    WriteBytes(file, "old");
    ScriptedPrompts prompts(*run.w);
    // No: the dialog comes again; cancelled there, the file stays.
    prompts.QueueAnswer(false);
    run.chosen = {Q(file)};
    run.AnswerExportChooser(kScopeGroup, kExportTextList);
    run.Trigger(Cmd::ExportDataAction);
    QCOMPARE(run.asked.size(), size_t(2));
    QCOMPARE(prompts.asked().size(), size_t(1));
    QCOMPARE(prompts.asked()[0].kind, PromptKind::YesNo);
    QVERIFY(prompts.asked()[0].text.startsWith(Q(file) + " уже существует."));
    QCOMPARE(ReadBytes(file), std::string("old"));

    prompts.QueueAnswer(true);
    run.chosen = {Q(file)};
    run.AnswerExportChooser(kScopeGroup, kExportTextList);
    run.Trigger(Cmd::ExportDataAction);
    // Yes replaces the file with the exported list.
    QVERIFY(ReadBytes(file).find(W("Сидоров Олег")) != std::string::npos);
}

void ExchangeCommandsTest::failedExportIsReported_data() {
    // Each row names the format, the file step at which the fault is injected, the errno set
    // there, and the Russian reason the message must end with.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder the user may not write to")
        << int(kExportLdif) << int(FileStep::Open) << EACCES << "нет прав доступа";
    QTest::newRow("disk full") << int(kExportLdif) << int(FileStep::Write) << ENOSPC << "на диске нет свободного места";
    QTest::newRow("disk full, backup file")
        << int(kExportBackup) << int(FileStep::Write) << ENOSPC << "на диске нет свободного места";
    QTest::newRow("quota") << int(kExportTextList) << int(FileStep::Sync) << EDQUOT
                           << "превышена дисковая квота пользователя";
}

// What the user meets is said in Russian under the export's heading, as a
// failed save of the data file is, never in the system's English.
void ExchangeCommandsTest::failedExportIsReported() {
    QFETCH(int, format);
    QFETCH(int, step);
    QFETCH(int, error);
    QFETCH(QString, reason);
    Run run;
    QVERIFY(run.ok);
    run.SelectGroup(TGroupKind::Contacts, "Работа");
    ScriptedPrompts prompts(*run.w);
    const fs::path file = run.dir / "out.file";
    // The fault holds only while this object lives, that is, for the rest of this row.
    const ScopedFileFaults fault({{FileStep(step), error, "out", 10}});
    run.chosen = {Q(file)};
    run.AnswerExportChooser(kScopeGroup, format);
    run.Trigger(Cmd::ExportDataAction);
    QCOMPARE(prompts.asked().size(), size_t(1));
    QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
    QCOMPARE(prompts.asked()[0].text, "В процессе экспорта данных произошла ошибка.\r\n\r\nФайл \"" + Q(file) +
                                          "\" не записан: " + reason + ".");
    // Nothing named like the target remains in the folder, so the failed export leaves neither the
    // file nor a partial or temporary copy of it.
    for (const auto& entry : fs::directory_iterator(run.dir.path()))
        QVERIFY2(entry.path().filename().string().find("out") == std::string::npos, entry.path().c_str());
    // The progress window has closed even though the export failed.
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TztProgressfrm*>(top) || !top->isVisible());
}

void ExchangeCommandsTest::spreadsheetExportsAskNoFile() {
    Run run;
    QVERIFY(run.ok);
    run.SelectGroup(TGroupKind::Contacts, "Друзья\\Школа");
    // The script prints the active sheet's title and the first two cells of each row.
    const QString script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.title, [r[:2] for r in ws.iter_rows(values_only=True)])
)";
    // The wizard's three pages with their defaults.
    run.AnswerExportChooser(kScopeGroup, kExportExcel);
    run.Answer("TExportWizardForm", [](QWidget* top) {
        // Clicks Next three times to accept the wizard's defaults. The workbook is then handed to
        // the shell, not saved through a file dialog.
        for (int i = 0; i < 3; ++i) top->findChild<QPushButton*>("NextBtn")->click();
    });
    run.Trigger(Cmd::ExportDataAction);
    QVERIFY(run.asked.empty());
    QCOMPARE(run.shell.calls.size(), size_t(1));
    QVERIFY(run.shell.calls[0].target.endsWith(".xlsx"));
    QVERIFY2(RunPython(script, run.shell.calls[0].target).contains("'Алексеев Борис'"),
             qPrintable(RunPython(script, run.shell.calls[0].target)));

    // The list as shown, under the node's text.
    run.Trigger(Cmd::SendCurrentGroupToExcelAction);
    QCOMPARE(run.shell.calls.size(), size_t(2));
    const QString sheet = RunPython(script, run.shell.calls[1].target);
    QVERIFY2(sheet.startsWith("Школа [") && sheet.contains("('Алексеев Борис', ") &&
                 sheet.contains("('Петрова Анна', "),
             qPrintable(sheet));

    // No spreadsheet program takes the workbook: both ways say so and name
    // the file, which stays.  Nothing failed: a notice, not an error box.
    ScriptedPrompts prompts(*run.w);
    // From here the shell reports that nothing opened the workbook. The next two opens are shell
    // calls 2 and 3, each answered by one Info prompt naming its file.
    run.shell.result = false;
    run.Trigger(Cmd::SendCurrentGroupToExcelAction);
    run.AnswerExportChooser(kScopeGroup, kExportExcel);
    run.Answer("TExportWizardForm", [](QWidget* top) {
        for (int i = 0; i < 3; ++i) top->findChild<QPushButton*>("NextBtn")->click();
    });
    run.Trigger(Cmd::ExportDataAction);
    QCOMPARE(prompts.asked().size(), size_t(2));
    QCOMPARE(run.shell.calls.size(), size_t(4));
    for (int i = 0; i < 2; ++i) {
        const QString text = prompts.asked()[i].text;
        const QString file = run.shell.calls[2 + i].target;
        QCOMPARE(prompts.asked()[i].kind, PromptKind::Info);
        QVERIFY2(text.startsWith("Ни одна программа не открыла рабочую книгу") && text.endsWith(file), qPrintable(text));
        QVERIFY(QFile::exists(file));
    }
}

void ExchangeCommandsTest::importRoundTripOfOurOwnExports() {
    Run run;
    QVERIFY(run.ok);
    // A fixed clock makes the name of the group that imports create predictable; it must match the
    // string below.
    const ClockAt clock(EncodeDate(2026, 12, 5) + EncodeTime(9, 7, 0, 0));
    run.SelectGroup(TGroupKind::Contacts, "Друзья");
    const fs::path ldif = run.dir / "friends.ldif", vcf = run.dir / "friends.vcf";
    run.chosen = {Q(ldif)};
    run.AnswerExportChooser(kScopeSubgroups, kExportLdif);
    run.Trigger(Cmd::ExportDataAction);
    run.chosen = {Q(vcf)};
    run.AnswerExportChooser(kScopeSubgroups, kExportVCard);
    // vCard export opens its own options dialog before writing, which is confirmed with its
    // defaults.
    run.ClickOk("TOptionsTreeDialogForm");  // the format's own options
    run.Trigger(Cmd::ExportDataAction);
    QVERIFY(fs::exists(ldif) && fs::exists(vcf));

    const std::string group = W("Импортированные (05-12-2026, 09:07)");
    const struct {
        int format;
        fs::path file;
        const char* title;
        const char* filter;
    } cases[] = {
        {kImportLdif, ldif, "Импорт из LDIF", "LDIF файлы (*.ldif)"},
        {kImportVCard, vcf, "Импорт из vCard", "vCard файлы (*.vcf)"},
    };
    for (const auto& c : cases) {
        ScriptedPrompts prompts(*run.w);
        // Cleared before each import, so the DataModified check below shows that this import
        // changed the data.
        run.w->SetDataModified(false);
        run.Tree().SelectNode(run.Tree().ContactsRoot());
        // The imported records are appended after the existing ones, at indices before to before +
        // 2.
        const size_t before = run.Data().contacts.Count();
        run.asked.clear();
        run.chosen = {Q(c.file)};
        run.Answer("TImportTumeupForm", [&c](QWidget* top) {
            auto* form = static_cast<TImportTumeupForm*>(top);
            Run::Check(form->FormatCheckListBox, c.format);
            form->OKButton->click();
        });
        run.Trigger(Cmd::ImportDataAction);
        QCOMPARE(run.asked.size(), size_t(1));
        QVERIFY(!run.asked[0].save);
        QCOMPARE(run.asked[0].title, QString(c.title));
        QCOMPARE(run.asked[0].filters, QStringList{c.filter});
        QCOMPARE(prompts.asked().size(), size_t(1));
        // Three contacts were exported from Friends and its subgroup, and all three come back.
        QCOMPARE(prompts.asked()[0].text, QString("Импорт данных завершен.\r\nИмпортировано 3 записей."));
        QVERIFY(run.w->DataModified());
        QCOMPARE(run.Data().contacts.Count(), before + 3);
        QVERIFY(run.Tree().FindGroupNode(TGroupKind::Contacts, group).isValid());
        // Each contact back with what both formats carry.
        for (size_t i = 0; i < 3; ++i) {
            const TAddressRecord& back = *run.Data().contacts[before + i];
            // Our LDIF names each entry's group: it comes back below the new one.
            QVERIFY2(IsSubPath(back.group, group, true), back.group.c_str());
            const TAddressRecord* original = nullptr;
            // With no extra contacts, the four originals are the first four records, and each
            // imported record is matched to one by name.
            for (size_t j = 0; j < 4; ++j)
                if (run.Data().contacts[j]->fio == back.fio) original = run.Data().contacts[j];
            QVERIFY2(original, back.fio.c_str());
            QCOMPARE(back.phones.size(), original->phones.size());
            for (size_t k = 0; k < back.phones.size(); ++k)
                QVERIFY(back.phones[k].rfind(original->phones[k].substr(0, original->phones[k].find('\t')), 0) == 0);
            QCOMPARE(back.emails.size(), original->emails.size());
        }
    }
}

void ExchangeCommandsTest::importReportsAndGuardsTheLists() {
    Run run;
    QVERIFY(run.ok);
    // Queues the file, ticks the format in the import form once it shows, and runs the command.
    const auto import = [&run](int format, const fs::path& file) {
        run.chosen = {Q(file)};
        run.Answer("TImportTumeupForm", [format](QWidget* top) {
            auto* form = static_cast<TImportTumeupForm*>(top);
            Run::Check(form->FormatCheckListBox, format);
            form->OKButton->click();
        });
        run.Trigger(Cmd::ImportDataAction);
    };
    run.Tree().SelectNode(run.Tree().ContactsRoot());
    // Count and groups are taken before the imports, so the failed and empty imports can be shown
    // to change neither.
    const size_t count = run.Data().contacts.Count();
    const int groups = run.Tree().GetContactGroupPaths().size();

    {
        // No card in the file: said so, nothing changed.  A file with
        // entries that are no persons still reports its 0 records.
        ScriptedPrompts prompts(*run.w);
        WriteBytes(run.dir / "empty.vcf", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
        import(kImportVCard, run.dir / "empty.vcf");
        // The length is given explicitly because the bytes contain NUL characters, which would
        // otherwise end the string early.
        WriteBytes(run.dir / "picture.ldif", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\r\n", 13));
        import(kImportLdif, run.dir / "picture.ldif");
        // An entry that is not a person: the file is recognised as LDIF, but reports 0 records
        // imported.
        WriteBytes(run.dir / "units.ldif", "dn: ou=a\r\nobjectclass: organizationalUnit\r\n\r\n");
        import(kImportLdif, run.dir / "units.ldif");
        QCOMPARE(prompts.asked().size(), size_t(3));
        QCOMPARE(prompts.asked()[0].text, QString("В файле нет ни одной карточки vCard (BEGIN:VCARD ... END:VCARD). "
                                                  "Возможно, это файл другого вида."));
        QCOMPARE(prompts.asked()[1].text, QString("В файле нет ни одной записи LDIF (objectclass: ...). "
                                                  "Возможно, это файл другого вида."));
        QCOMPARE(prompts.asked()[2].text, QString("Импорт данных завершен.\r\nИмпортировано 0 записей."));
        QVERIFY(!run.w->DataModified());
        QCOMPARE(run.Data().contacts.Count(), count);
        QCOMPARE(int(run.Tree().GetContactGroupPaths().size()), groups);
    }
    {
        // A device is no file: refused by name before anything is read.
        ScriptedPrompts prompts(*run.w);
        import(kImportVCard, "/dev/zero");
        QCOMPARE(prompts.asked().size(), size_t(1));
        QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
        QVERIFY2(prompts.asked()[0].text.contains("\"/dev/zero\" не обычный файл"), qPrintable(prompts.asked()[0].text));
        QVERIFY(!run.w->DataModified());
    }
    {
        // A file that cannot be read: the import's own error.
        ScriptedPrompts prompts(*run.w);
        import(kImportLdif, run.dir / "missing.ldif");
        QCOMPARE(prompts.asked().size(), size_t(1));
        QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
        QVERIFY(prompts.asked()[0].text.startsWith("В процессе импорта данных произошла ошибка.\r\n\r\n"));
        QVERIFY(!run.w->DataModified());
    }
    {
        // Delimited text: the window confirmed with its defaults (names in
        // the first column).
        ScriptedPrompts prompts(*run.w);
        // Two lines, each taken as a name in the first column, give two records in one new group.
        WriteBytes(run.dir / "people.csv", W("Орлова Вера\r\nЗайцев Пётр\r\n"));
        // The text-import settings window appears after the file is chosen; answering it is queued
        // before the trigger.
        run.ClickOk("TImportTextFrm");
        run.asked.clear();
        import(kImportText, run.dir / "people.csv");
        // Plain text first; a .csv file, or any other, can be picked too.
        QCOMPARE(run.asked.size(), size_t(1));
        QCOMPARE(run.asked[0].filters, (QStringList{"Текстовые файлы (*.txt)", "Текст разделитель запятая (*.csv)",
                                                     "Все файлы (*)"}));
        QCOMPARE(prompts.asked().size(), size_t(1));
        QCOMPARE(prompts.asked()[0].text, QString("Импорт данных завершен.\r\nИмпортировано 2 записей."));
        QVERIFY(run.w->DataModified());
        QCOMPARE(run.Data().contacts[count]->fio, W("Орлова Вера"));
        QCOMPARE(int(run.Tree().GetContactGroupPaths().size()), groups + 1);
    }

    // Contacts only.
    run.SelectGroup(TGroupKind::Memos, "Дела");
    QVERIFY(!run.w->Command(Cmd::ImportDataAction)->isEnabled());
    QVERIFY(run.w->Command(Cmd::ExportDataAction)->isEnabled());
}

void ExchangeCommandsTest::printsTheCurrentListToPdf() {
    Run run;
    QVERIFY(run.ok);
    const fs::path pdf = run.dir / "list.pdf";
    // The print dialog is replaced by a hook that directs the output to this PDF file and accepts.
    run.PrintInto(pdf);
    run.SelectGroup(TGroupKind::Contacts, "Друзья\\Школа");
    run.Trigger(Cmd::PrintCurrentGroupAction);
    QProcess text;
    // The PDF is read back as text; the School group holds two contacts in the base fixture.
    text.start("pdftotext", {Q(pdf), "-"});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains("Всего записей: 2") && printed.contains("Петрова Анна") &&
                 printed.contains("Дата печати:"),
             qPrintable(printed));

}

// A long list is laid out and painted under the progress window, while the
// window's timers run; the window goes when the file is printed.
void ExchangeCommandsTest::printingALongListShowsProgress() {
    // 3000 extra contacts in School, plus the two named ones, give the 3002 records counted in the
    // printout.
    Run run(3000);
    QVERIFY(run.ok);
    const fs::path pdf = run.dir / "list.pdf";
    run.PrintInto(pdf);
    run.SelectGroup(TGroupKind::Contacts, "Друзья\\Школа");
    QString shown;
    QTimer watch;
    // Checks every millisecond, from within the progress window's modal loop, and records the
    // message of a visible modal progress window.
    QObject::connect(&watch, &QTimer::timeout, [&shown] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TztProgressfrm*>(top); window && window->isVisible() && window->isModal())
                shown = window->MessageLabel->text();
    });
    watch.start(1);
    run.Trigger(Cmd::PrintCurrentGroupAction);
    watch.stop();
    QCOMPARE(shown, QString("Печать списка"));
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TztProgressfrm*>(top) || !top->isVisible());
    QProcess text;
    text.start("pdftotext", {Q(pdf), "-"});
    // A longer timeout than for the short list, since this file has thousands of lines.
    QVERIFY(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains("Всего записей: 3002") && printed.contains("Контакт 2999"), qPrintable(printed.right(500)));
}

QTEST_MAIN(ExchangeCommandsTest)
#include "test_exchange_commands.moc"
