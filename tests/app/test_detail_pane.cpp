/*
 * Tests the pane that shows the selected contact, memo or task as text, the four kinds of link
 * spans it keeps, how it opens them and how it prints. Most tests build a Fixture, which wires
 * three record lists, contact columns, settings and highlight rules into a DetailPane on a
 * FakeShellOpen. Each open the pane makes then appears in `shell.calls`, and `shell.result`
 * decides whether it succeeds. ScriptedPrompts records every box the pane would show and hands out
 * queued answers. Tests that go through the main window's commands save a data folder with
 * SaveIvanov and build a full TMainZtForm on it. Printing is checked by printing a PDF and reading
 * it back with pdftotext.
 */
#include <QClipboard>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "app/commands.h"
#include "app/detail_pane.h"
#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "core/action_history.h"
#include "core/datafile.h"
#include "core/settings_pool.h"
#include "core/contact_fields.h"
#include "core/records.h"
#include "core/reminder.h"
#include "platform/shell_open.h"
#include "support/cp1251.h"
#include "support/link_spans.h"
#include "support/temp_dir.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::Span;
using kvtest::Spans;
using kvtest::W;

namespace {

// A main window's worth of state: lists, columns, settings, the pane and the
// fake shell.
struct Fixture {
    TAddressList contacts;
    TMemosList memos;
    TReminderList tasks;
    TContactFieldsSet fields;
    TDetailSettings settings;
    TDetailHighlightersList rules;
    // This is the parent widget for both the lists and the pane.
    QWidget host;
    RecordLists lists{&host};
    FakeShellOpen shell;
    // The pane is declared after `shell` and `lists`, so both exist before it is built and outlive
    // it.
    DetailPane pane{shell, &host};

    // Settings and rules are handed over as pointers to this Fixture's own members. A change to
    // `f.settings` therefore takes effect at the pane's next build, as the tests rely on.
    Fixture() {
        ResetContactColumns(fields);
        lists.SetLists({&contacts, &memos, &tasks});
        lists.SetFieldSet(&fields);
        pane.SetSettings(&settings);
        pane.SetRules(&rules);
        pane.SetRecordLists(&lists);
    }

    // The contact has two phones (one without a description), one mail address and one web
    // address. Its comment holds a drive path and a URL with a query. It has one filled extra
    // field and one blank extra field. The returned record is owned by `contacts`.
    TAddressRecord* Ivanov() {
        auto r = std::make_unique<TAddressRecord>();
        r->fio = W("Иванов Иван");
        r->group = W("Друзья");
        r->AddPhone("+7 495 123-45-67", W("рабочий"));
        r->AddPhone("8 900 000", "");
        r->AddEmail("ivan@mail.ru", "");
        r->AddWeb("www.ivanov.ru", W("сайт"));
        r->comment = W("Документы: C:\\Док\\план.doc и http://example.com/a?x=1&y=2");
        r->AddAdditionalField(W("Должность"), W("инженер"));
        r->AddAdditionalField(W("Пустое"), "  ");
        return contacts.Add(std::move(r));
    }
    QString Text() const { return pane.toPlainText(); }
    // This stays `unknown` until a print succeeds.
    std::filesystem::perms printedMode = std::filesystem::perms::unknown;

    // The selected records printed into a PDF, read back as laid-out text;
    // empty when printing failed.
    QString PrintedSelection() {
        // The folder is removed when this returns, so the PDF is read back before then.
        kvtest::TempDir dir;
        const QString pdf = QString::fromStdString((dir / "out.pdf").string());
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // On failure the result is empty and `printedMode` keeps its previous value.
        if (!pane.PrintSelectedTo(printer)) return {};
        printedMode = std::filesystem::status(dir / "out.pdf").permissions();
        QProcess text;
        // `-layout` keeps the printed columns, and "-" sends the text to stdout. If pdftotext is
        // missing or fails, the result is empty and the callers' checks fail.
        text.start("pdftotext", {"-layout", pdf, "-"});
        text.waitForFinished(30000);
        return QString::fromUtf8(text.readAllStandardOutput());
    }
};

// A data folder holding one contact, "Иванов Иван", with what `fill` gives him.
void SaveIvanov(const std::filesystem::path& folder, const std::function<void(TAddressRecord&)>& fill) {
    DataFileContents c;
    auto contact = std::make_unique<TAddressRecord>();
    contact->fio = W("Иванов Иван");
    // `fill` runs after the name is set, so it can add to the contact but the name stays "Иванов
    // Иван".
    fill(*contact);
    c.contacts.Add(std::move(contact));
    bool backup = false;
    // The folder is saved with the default key.
    SaveDataFile(folder, kDefaultDataFileKey, c, backup);
}

}  // namespace

class TestDetailPane : public QObject {
    Q_OBJECT

private slots:
    void contactTextAndLinks() {
        Fixture f;
        auto* rec = f.Ivanov();
        // The count argument 1 means one record is selected; the placeholder tests pass a null
        // record with other counts.
        f.pane.ShowContactDetail(rec, 1);
        const QString text = f.Text();
        for (const char* part : {"Иванов Иван", "Группа: \"Друзья\"", "Телефоны:", "\t+7 495 123-45-67\tрабочий",
                                 "Адреса электронной почты:", "Адреса Web:", "Дополнительная информация:",
                                 "\tДолжность\tинженер", "Примечания:"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // The extra field whose value is only spaces must leave no line at all.
        QVERIFY(!text.contains(QString::fromUtf8("Пустое")));  // blank values are left out
        QVERIFY(!text.contains(QString::fromUtf8("Адреса:")));  // no addresses: no section

        // Every span names the text at its place in the pane.
        QList<Span> all;
        // The four link kinds are 0 to 3. Each span's `start` and `end` are plain-text offsets
        // with `end` exclusive, so `mid` must give back exactly the span's text.
        for (int k = 0; k < 4; ++k) all += Spans(f.pane.Links(TDetailLinkKind(k)));
        for (const Span& s : all) QCOMPARE(text.mid(s.start, s.end - s.start), s.text);
        QStringList web;
        for (const Span& s : Spans(f.pane.Links(dlWeb))) web << s.text;
        // The bare www address and the URL with a query both count as web links, and the `&` stays
        // inside the link.
        QCOMPARE(web, (QStringList{"www.ivanov.ru", "http://example.com/a?x=1&y=2"}));
        QCOMPARE(Spans(f.pane.Links(dlMail)).size(), 1);
        // The drive path is picked out of the comment whole, backslashes and Cyrillic included.
        QCOMPARE(Spans(f.pane.Links(dlFile))[0].text, QString::fromUtf8("C:\\Док\\план.doc"));
        QStringList phones;
        for (const Span& s : Spans(f.pane.Links(dlPhone))) phones << s.text;
        QCOMPARE(phones, (QStringList{"+7 495 123-45-67", "8 900 000"}));

        // Sections switched off disappear, and without link marking no
        // phone links are kept.
        f.settings.Details.PrintPhones = false;
        f.settings.Details.PrintContactGroup = false;
        f.settings.Links.UseWWWLinksIdentification = false;
        f.settings.Links.UseLocalFilesIdentification = false;
        f.settings.RecordID = true;
        // The same record is rebuilt after the settings change. With record IDs on, the text now
        // opens with "ID: [...]".
        f.pane.ShowContactDetail(rec, 1);
        QVERIFY(!f.Text().contains(QString::fromUtf8("Телефоны:")));
        QVERIFY(!f.Text().contains(QString::fromUtf8("Группа:")));
        QVERIFY(f.Text().startsWith(ToQ("ID: [" + rec->GetId() + "]")));
        for (int k = 0; k < 4; ++k) QVERIFY(f.pane.Links(TDetailLinkKind(k)).empty());
    }

    void placeholders() {
        Fixture f;
        // A null record with count 0 and a null memo with count 3 each give a one-line placeholder
        // in place of a record.
        f.pane.ShowContactDetail(nullptr, 0);
        QCOMPARE(f.Text().trimmed(), QString::fromUtf8("- (нет выделенного пункта) -"));
        f.pane.ShowMemoDetail(nullptr, 3);
        QCOMPARE(f.Text().trimmed(), QString::fromUtf8("- (выделено 3 записей) -"));
        f.pane.UpdatePopupMenu(0);
        QVERIFY(!f.pane.PrintAction->isEnabled());
    }

    // The right click selects the link under the pointer, and Copy takes
    // it: on at once, not only at the next right click.
    void copyIsOnForTheLinkUnderTheFirstRightClick() {
        Fixture f;
        f.pane.ShowContactDetail(f.Ivanov(), 1);
        const Span mail = Spans(f.pane.Links(dlMail)).at(0);
        QVERIFY(!f.pane.textCursor().hasSelection());
        // Position `mail.start + 1` is one character inside the mail link. This single call
        // selects the whole link and turns on Copy and the mail item straight away.
        f.pane.UpdatePopupMenu(mail.start + 1);
        QCOMPARE(f.pane.textCursor().selectedText(), mail.text);
        QVERIFY(f.pane.CopyAction->isEnabled());
        QVERIFY(f.pane.MailAction->isVisible());
        // Over plain text with nothing selected there is nothing to copy.
        QTextCursor none = f.pane.textCursor();
        none.clearSelection();
        f.pane.setTextCursor(none);
        // Position 0 is plain text, and the selection was just cleared.
        f.pane.UpdatePopupMenu(0);
        QVERIFY(!f.pane.CopyAction->isEnabled());
        QVERIFY(!f.pane.MailAction->isVisible());
    }

    void clickOpensLinksThroughTheShell() {
        Fixture f;
        auto* rec = f.Ivanov();
        f.pane.ShowContactDetail(rec, 1);
        const Span web = Spans(f.pane.Links(dlWeb))[0];
        const Span mail = Spans(f.pane.Links(dlMail))[0];
        const Span file = Spans(f.pane.Links(dlFile))[0];

        f.pane.ClickAt(web.start + 2);
        f.pane.ClickAt(mail.end - 1);
        f.pane.ClickAt(mail.end);  // one past the link: nothing
        f.pane.ClickAt(file.start + 1);  // a drive path that does not exist here: nothing
        QCOMPARE(int(f.shell.calls.size()), 2);
        QCOMPARE(f.shell.calls[0].kind, FakeShellOpen::Call::Url);
        QCOMPARE(f.shell.calls[0].target, QString("http://www.ivanov.ru"));
        QCOMPARE(f.shell.calls[1].target, QString("mailto:ivan@mail.ru"));
        QCOMPARE(f.pane.textCursor().selectedText(), QString("ivan@mail.ru"));

        // With opening from the pane switched off, a click opens nothing. The link is still found
        // at the click, so the menu can offer it.
        f.settings.OpenLinksFromDetail = false;
        f.pane.ClickAt(web.start);
        QCOMPARE(int(f.shell.calls.size()), 2);
        QCOMPARE(f.pane.CurrentLink(dlWeb), std::string("www.ivanov.ru"));  // still found for the menu

        // A real click on the viewport goes the same way.
        f.settings.OpenLinksFromDetail = true;
        // The pane must be sized and shown before `cursorRect` gives a real position. The centre
        // of the character at `web.start + 3` is then clicked through the viewport.
        f.pane.resize(600, 400);
        f.pane.show();
        QTextCursor c(f.pane.document());
        c.setPosition(web.start + 3);
        const QPoint at = f.pane.cursorRect(c).center();
        QTest::mouseClick(f.pane.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(int(f.shell.calls.size()), 3);
        QCOMPARE(f.shell.calls[2].target, QString("http://www.ivanov.ru"));
    }

    void onlyAllowedSchemesOpen() {
        QCOMPARE(WebLinkUrl("WWW.a.ru").toString(), QString("http://www.a.ru"));
        QVERIFY(WebLinkUrl("ftp://a.b/c").isValid());
        QVERIFY(!WebLinkUrl("file:///etc/passwd").isValid());
        QVERIFY(!WebLinkUrl("javascript:alert(1)").isValid());
        // A mailto link from record text cannot attach, send or copy anything.
        for (const char* link : {"mailto:a@b.ru?attach=/etc/passwd", "mailto:a@b.ru?body=x&cc=c@d.ru",
                                 "MAILTO:a@b.ru#x"})
            QCOMPARE(WebLinkUrl(link).toString(QUrl::FullyEncoded), QString("mailto:a@b.ru"));
        QVERIFY(!WebLinkUrl("mailto:?attach=/etc/passwd").isValid());
        QtShellOpen qt;
        QVERIFY(!qt.OpenUrl(QUrl("file:///bin/sh")));  // refused before the desktop is asked
    }

    void filesAndProgramsFromRecordText() {
        kvtest::TempDir dir;
        const auto doc = dir / "notes.txt";
        const auto prog = dir / "tool.sh";
        kvtest::WriteCp1251File(doc, "x");
        kvtest::WriteCp1251File(prog, "#!/bin/sh\n");
        std::filesystem::permissions(prog, std::filesystem::perms::owner_all);
        // The path is wrapped in double quotes, so OpenFileLink is fed the quoted form of a path.
        const auto link = [](const std::filesystem::path& p) { return "\"" + FromQ(QString::fromStdString(p.string())) + "\""; };

        Fixture f;
        ScriptedPrompts prompts(f.host);
        // `prog` is executable (0700), so it counts as a program; `doc` is a plain file.
        f.pane.OpenFileLink(link(doc));  // a document: its handler, no question
        QCOMPARE(int(prompts.asked().size()), 0);
        QCOMPARE(int(f.shell.calls.size()), 1);
        QCOMPARE(f.shell.calls[0].kind, FakeShellOpen::Call::File);

        prompts.QueueAnswer(false);
        f.pane.OpenFileLink(link(prog));  // a program: asked, refused, nothing runs
        QCOMPARE(int(prompts.asked().size()), 1);
        QVERIFY(prompts.asked()[0].text.contains("tool.sh"));
        QCOMPARE(int(f.shell.calls.size()), 1);

        prompts.QueueAnswer(true);
        f.pane.OpenFileLink(link(prog));
        QCOMPARE(int(f.shell.calls.size()), 2);
        QCOMPARE(f.shell.calls[1].kind, FakeShellOpen::Call::Program);
        // An accepted program is started with no arguments.
        QVERIFY(f.shell.calls[1].arguments.isEmpty());

        // What did not open is told in the error box with its code.
        f.pane.OpenFileLink(link(dir / "missing.txt"));
        QCOMPARE(int(f.shell.calls.size()), 2);
        QCOMPARE(prompts.asked().back().kind, PromptKind::Error);
        // The error code is shown in decimal and again as four hex digits. For example 31 shows as
        // "31 (001F)".
        QVERIFY(prompts.asked().back().text.endsWith(QString::fromUtf8("Код ошибки: 2 (0002).")));
        f.shell.result = false;
        // `shell.result` is false here, so the request reaches the shell and its failure is
        // reported.
        f.pane.OpenFileLink(link(doc));
        QCOMPARE(int(f.shell.calls.size()), 3);
        QCOMPARE(prompts.asked().back().kind, PromptKind::Error);
        QCOMPARE(prompts.asked().back().text,
                 QString::fromUtf8("При запуске программы произошла ошибка.\r\nКод ошибки: 31 (001F)."));
        // Every queued answer must have been used by some question.
        QCOMPARE(prompts.Unanswered(), 0);
    }

    void systemPathLinksOpenThroughTheDesktop() {
        kvtest::TempDir dir;
        kvtest::WriteCp1251File(dir / "план.txt", "x");
        kvtest::WriteCp1251File(dir / "run.sh", "#!/bin/sh\n");
        std::filesystem::permissions(dir / "run.sh", std::filesystem::perms::owner_all);
        const auto q = [](const std::filesystem::path& p) { return QString::fromStdString(p.string()); };

        Fixture f;
        ScriptedPrompts prompts(f.host);
        auto* rec = f.Ivanov();
        // These are bare absolute paths with no quotes, separated by ", ". The first span's text
        // must equal the path exactly, so the comma is not taken into the link.
        rec->comment = FromQ("Файлы: " + q(dir / "план.txt") + ", " + q(dir / "run.sh"));
        f.pane.ShowContactDetail(rec, 1);
        const QList<Span> files = Spans(f.pane.Links(dlFile));
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].text, q(dir / "план.txt"));

        f.pane.ClickAt(files[0].start + 1);  // a document: its handler, no question
        QCOMPARE(int(f.shell.calls.size()), 1);
        QCOMPARE(f.shell.calls[0].kind, FakeShellOpen::Call::File);
        QCOMPARE(f.shell.calls[0].target, q(dir / "план.txt"));
        QCOMPARE(int(prompts.asked().size()), 0);

        prompts.QueueAnswer(false);
        f.pane.ClickAt(files[1].start + 1);  // a program: a plain click only asks
        QCOMPARE(int(prompts.asked().size()), 1);
        QCOMPARE(int(f.shell.calls.size()), 1);
        QCOMPARE(prompts.Unanswered(), 0);
    }

    // Links no program takes are told, not only beeped at: a mail link as
    // the mail command tells it, a web link as the web command, the folder
    // of a file link as a document no program opens.
    void linksNoProgramTakesAreTold() {
        kvtest::TempDir dir;
        kvtest::WriteCp1251File(dir / "plan.txt", "x");
        Fixture f;
        auto* rec = f.Ivanov();
        rec->comment = FromQ(QString::fromStdString((dir / "plan.txt").string()));
        f.pane.ShowContactDetail(rec, 1);
        f.shell.result = false;
        ScriptedPrompts prompts(f.host);
        f.pane.ClickAt(Spans(f.pane.Links(dlMail))[0].start + 1);
        f.pane.ClickAt(Spans(f.pane.Links(dlWeb))[0].start + 1);
        // A file link is not clicked. Instead it is made current at that position, and then its
        // folder is opened.
        f.pane.FindLinksAt(Spans(f.pane.Links(dlFile))[0].start + 1);
        f.pane.OpenDetailFileFolder();
        // All three requests reach the shell and each fails. Each gets its own error box, and the
        // folder failure uses the same launch-error text and code as the direct file open.
        QCOMPARE(int(f.shell.calls.size()), 3);
        QCOMPARE(int(prompts.asked().size()), 3);
        for (const auto& asked : prompts.asked()) QCOMPARE(asked.kind, PromptKind::Error);
        QVERIFY2(prompts.asked()[0].text.startsWith(QString::fromUtf8("Почтовая программа не найдена")),
                 qPrintable(prompts.asked()[0].text));
        QCOMPARE(prompts.asked()[1].text,
                 QString::fromUtf8("Не найдена программа, которая открыла бы ссылку:\r\nhttp://www.ivanov.ru"));
        QCOMPARE(prompts.asked()[2].text,
                 QString::fromUtf8("При запуске программы произошла ошибка.\r\nКод ошибки: 31 (001F)."));
    }

    // In the main window a click on a web link no program takes says what
    // the web command (Ctrl+W) says for it, and both enter it in the link
    // history.
    void webLinkClickSaysWhatTheWebCommandSays() {
        kvtest::TempDir dir;
        SaveIvanov(dir.path(), [](TAddressRecord& ivanov) {
            ivanov.AddWeb("www.ivanov.ru", W("сайт"));
            ivanov.default_web = "www.ivanov.ru";
        });
        // The data folder's ini turns on opening links from the pane.
        kvtest::WriteCp1251File(dir / "kvarnel.ini", "[Details]\r\nOpenLinksFromDetail=1\r\n");
        FakeShellOpen shell;
        shell.result = false;
        // The fake shell is passed as the window's third environment member, and `shell.result` is
        // false, so every open fails.
        TMainZtForm w(dir.path(), CreateMainData(), WindowEnvironment{{}, {}, &shell});
        QVERIFY(w.FormCreate());
        w.show();
        w.Tree().SelectNode(w.Tree().ContactsRoot());
        w.Lists().SelectRecord(lpContacts, w.Data().Contents()->contacts[0]);
        DetailPane& pane = w.Detail();
        // The pane and the command enable only after the selection has settled, hence the waits.
        QTRY_VERIFY(!pane.Links(dlWeb).empty());
        QTRY_VERIFY(w.Command(Cmd::GoToWebAction)->isEnabled());

        ScriptedPrompts prompts(w);
        w.Command(Cmd::GoToWebAction)->trigger();
        pane.ClickAt(Spans(pane.Links(dlWeb))[0].start + 1);
        QCOMPARE(int(shell.calls.size()), 2);
        QCOMPARE(int(prompts.asked().size()), 2);
        QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
        QVERIFY2(prompts.asked()[0].text.endsWith("http://www.ivanov.ru"), qPrintable(prompts.asked()[0].text));
        QCOMPARE(prompts.asked()[1].kind, prompts.asked()[0].kind);
        QCOMPARE(prompts.asked()[1].text, prompts.asked()[0].text);
        // Both the command and the click add to the web link history, giving two entries.
        QCOMPARE(int(w.Histories().webs.size()), 2);
        w.FormDestroy();
        IniPool().Clear();
    }

    // A print into a file that cannot be written names the file and why, as
    // the list print does, rather than a bare "an error happened".
    void printIntoAnUnwritableFileTellsWhy() {
        Fixture f;
        auto* rec = f.Ivanov();
        f.lists.ShowNode(tiContactsRoot, "");
        f.lists.SelectRecord(lpContacts, rec);
        f.pane.ShowContactDetail(rec, 1);
        kvtest::TempDir dir;
        // The folder `gone` is never created, so the file cannot be written.
        const std::filesystem::path pdf = dir / "gone" / "out.pdf";  // its folder is not there
        // This replaces the printer dialog. It sets a PDF target and returns true so printing goes
        // ahead.
        f.pane.ChoosePrinter = [&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            return true;
        };
        ScriptedPrompts prompts(f.host);
        // The pane's detail print and the list print must both give an Error box that names the
        // path and the reason.
        f.pane.PrintDetailActionExecute();
        f.pane.PrintActionExecute();
        QCOMPARE(int(prompts.asked().size()), 2);
        for (const auto& asked : prompts.asked()) {
            QCOMPARE(asked.kind, PromptKind::Error);
            QVERIFY2(asked.text.contains(QString::fromStdString(pdf.string())), qPrintable(asked.text));
            QVERIFY2(asked.text.contains(QString::fromUtf8("не существует")),
                     qPrintable(asked.text));
        }
        QVERIFY(!std::filesystem::exists(pdf));
    }

    void rebuildAfterTheSelectionSettles() {
        Fixture f;
        auto* a = f.Ivanov();
        auto* b = f.contacts.Add(std::make_unique<TAddressRecord>());
        b->fio = "Zed";
        // With nothing selected, the placeholder shows at once and does not wait.
        f.lists.ShowNode(tiContactsRoot, "");  // shows the empty selection at once
        QVERIFY(f.Text().contains(QString::fromUtf8("нет выделенного")));

        f.lists.SelectRecord(lpContacts, a);
        // A selection only starts a wait: the old text stays until the wait ends, and a second
        // selection restarts it. The text that finally appears is Zed's, and Иванов is never
        // built.
        QVERIFY(f.pane.RefreshPending());
        QVERIFY(f.Text().contains(QString::fromUtf8("нет выделенного")));  // not yet
        f.lists.SelectRecord(lpContacts, b);  // restarts the wait
        QTRY_VERIFY(f.Text().contains("Zed"));
        QVERIFY(!f.Text().contains(QString::fromUtf8("Иванов")));

        // Another record at the same row after a re-sort is rebuilt too.
        f.lists.ContactModel()->ColumnClick(0);  // reverse: b moves to row 0
        // After the re-sort, `a` stands at the row `b` had. The rebuild must follow the record,
        // not the row.
        f.lists.SelectRecord(lpContacts, a);
        QTRY_VERIFY(f.Text().contains(QString::fromUtf8("Иванов")));

        // While refresh is held, neither a new selection nor an explicit Refresh rebuilds the
        // pane.
        f.pane.SetRefreshHeld(true);
        f.lists.SelectRecord(lpContacts, b);
        f.pane.Refresh();
        QVERIFY(f.Text().contains(QString::fromUtf8("Иванов")));
    }

    void memoAndTask() {
        Fixture f;
        auto m = std::make_unique<TMemosRecord>();
        m->name = W("Список");
        m->group = "G";
        // The memo text has CRLF line ends.
        m->text = W("пункт один\r\nсм. www.site.org");
        m->modification = 46000.5;
        auto* memo = f.memos.Add(std::move(m));
        TDetailHighlighter rule("r", W("пункт"));
        rule.Bold = hsOn;
        // This bit mask limits the rule to memos.
        rule.Targets = 1 << htMemos;
        f.rules.Add(rule);
        f.pane.ShowMemoDetail(memo, 1);
        const QString text = f.Text();
        QVERIFY(text.contains(QString::fromUtf8("Группа: \"G\"")));
        QVERIFY(text.contains(QString::fromUtf8("Последнее изменение: ")));
        QCOMPARE(Spans(f.pane.Links(dlWeb)).size(), 1);
        QTextCursor c(f.pane.document());
        // One character into the highlighted word, the format must be bold.
        c.setPosition(text.indexOf(QString::fromUtf8("пункт")) + 1);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));

        auto t = std::make_unique<TReminderRecord>();
        t->recurring = kDaily;
        t->actiontext = "see http://x.org/";
        t->paused = true;
        auto* task = f.tasks.Add(std::move(t));
        // The task is paused and daily, and its action text holds one web link.
        f.pane.BuildTaskDetail(task, 1);
        for (const char* part : {"Задание", "Выполняется (неактивно)", "Дейcтвие", "Следующий запуск",
                                 "(задание неактивно)"})
            QVERIFY2(f.Text().contains(QString::fromUtf8(part)), part);
        QCOMPARE(Spans(f.pane.Links(dlWeb)).size(), 1);
    }

    void printedContacts() {
        Fixture f;
        auto* rec = f.Ivanov();
        f.settings.MainCaption = W("Кварнель");
        f.settings.Print.PrintComments = true;
        QTextDocument doc;
        // Two builds into the same document, the second with the last flag set, leave the name in
        // it twice. The document opens with the main caption and holds the print date and a line
        // of 59 "=".
        f.pane.ShowContactDetail(rec, 1, &doc, true, false);
        f.pane.ShowContactDetail(rec, 1, &doc, true, true);
        const QString text = doc.toPlainText();
        QVERIFY(text.startsWith(QString::fromUtf8("Кварнель")));
        QVERIFY(text.contains(QString::fromUtf8("Дата печати:\t")));
        QVERIFY(text.contains(QString(59, '=')));
        QCOMPARE(text.count(QString::fromUtf8("Иванов Иван")), 2);
        // Building for print leaves the pane's link lists empty.
        QVERIFY(f.pane.Links(dlWeb).empty());  // printing marks no links
    }

    void printSelectionToPdf() {
        Fixture f;
        auto* a = f.Ivanov();
        auto* b = f.contacts.Add(std::make_unique<TAddressRecord>());
        b->fio = "Zorro Second";
        f.lists.ShowNode(tiContactsRoot, "");
        QPrinter nothing(QPrinter::ScreenResolution);
        // Only the node is shown and nothing is selected, so there is nothing to print.
        QVERIFY(!f.pane.PrintSelectedTo(nothing));  // nothing selected

        f.lists.SelectRecord(lpContacts, a);
        // `b`'s row is added to the selection, so `a` and `b` are both selected.
        f.lists.ContactsView()->selectionModel()->select(f.lists.ContactModel()->index(f.lists.ContactModel()->RowOf(b), 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // `umask` returns the old mask, which is restored right after printing. Under 022 a new
        // file would normally be 0644, yet the printed file must be exactly 0600.
        const mode_t umaskBefore = ::umask(022);
        const QString out = f.PrintedSelection();
        ::umask(umaskBefore);
        QVERIFY2(out.contains(QString::fromUtf8("Иванов Иван")), qPrintable(out));
        // A new file is the owner's only, whatever the umask leaves to others.
        QCOMPARE(f.printedMode, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        QVERIFY(out.contains("Zorro Second"));
        QVERIFY(out.contains(QString::fromUtf8("Дата печати:")));
        QVERIFY(out.contains("====="));
    }

    // Descriptions line up right of the widest value in the printed detail,
    // so a long web address never runs into its description.
    void printedDescriptionsClearTheirValues() {
        Fixture f;
        auto* rec = f.Ivanov();
        rec->AddWeb("http://www.example.com/a/rather/long/path/to/the/page.html", W("страница"));
        f.lists.ShowNode(tiContactsRoot, "");
        f.lists.SelectRecord(lpContacts, rec);
        const QStringList lines = f.PrintedSelection().split('\n');
        const auto line = [&](const QString& part) {
            for (const QString& l : lines)
                if (l.contains(part)) return l;
            return QString();
        };
        const QString longLine = line("page.html"), shortLine = line("www.ivanov.ru");
        QVERIFY2(!longLine.isEmpty() && !shortLine.isEmpty(), qPrintable(lines.join('\n')));
        const int longDescription = longLine.indexOf(QString::fromUtf8("страница"));
        const int shortDescription = shortLine.indexOf(QString::fromUtf8("сайт"));
        // The description must start after the end of "page.html", which is nine characters long.
        // It must also start in the same column as the short address's description.
        QVERIFY2(longDescription > longLine.indexOf("page.html") + 9, qPrintable(longLine));
        QCOMPARE(longDescription, shortDescription);
    }

    void hiddenPaneBuildsNothingAndListsShowHints() {
        Fixture f;
        auto* a = f.Ivanov();
        f.lists.ShowNode(tiContactsRoot, "");
        // With the pane hidden, the contact list turns its hints on. A Refresh then builds
        // nothing.
        f.pane.SetPanelShown(false);
        QVERIFY(f.lists.ContactModel()->HintsEnabled());
        f.lists.SelectRecord(lpContacts, a);
        f.pane.Refresh();
        QVERIFY(!f.Text().contains(QString::fromUtf8("Иванов")));
        f.pane.SetPanelShown(true);
        // Showing the pane again turns hints off, and the pane builds the current selection after
        // the wait.
        QVERIFY(!f.lists.ContactModel()->HintsEnabled());
        QTRY_VERIFY(f.Text().contains(QString::fromUtf8("Иванов")));
    }

    // Ctrl+C in the main window's pane, the key matched against the
    // window's commands: with text selected in the pane that text is
    // copied, without a selection the window's copy takes the whole card.
    void copyKeyCopiesTheTextSelectedInThePane() {
        kvtest::TempDir dir;
        SaveIvanov(dir.path(), [](TAddressRecord& ivanov) { ivanov.AddPhone("+7 495 123-45-67", W("рабочий")); });
        TMainZtForm w(dir.path(), CreateMainData());
        QVERIFY(w.FormCreate());
        w.show();
        w.activateWindow();
        // The window must be active so the keys reach it.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.Tree().SelectNode(w.Tree().ContactsRoot());
        w.Lists().SelectRecord(lpContacts, w.Data().Contents()->contacts[0]);
        DetailPane& pane = w.Detail();
        // The test waits for the phone text, which appears only once the selection has settled.
        QTRY_VERIFY(pane.toPlainText().contains(QString::fromUtf8("+7 495 123-45-67")));

        // Only "123-45-67" is selected, so the clipboard must hold that part alone.
        QTextCursor phone = pane.document()->find("123-45-67");
        QVERIFY(!phone.isNull());
        pane.setTextCursor(phone);
        pane.setFocus();
        QTRY_VERIFY(pane.hasFocus());
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("123-45-67"));

        QTextCursor none = pane.textCursor();
        none.clearSelection();
        pane.setTextCursor(none);
        // With no selection, the same key copies the whole card, name and phone included.
        QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
        const QString card = QGuiApplication::clipboard()->text();
        QVERIFY2(card.contains(QString::fromUtf8("Иванов Иван")) && card.contains("+7 495 123-45-67"), qPrintable(card));
        w.FormDestroy();
        IniPool().Clear();
    }

    void keysScrollAndTypingChangesNothing() {
        Fixture f;
        auto* rec = f.Ivanov();
        // At 200×60 the card overflows, so Down can scroll it and End must reach the maximum.
        f.pane.resize(200, 60);
        f.pane.show();
        f.pane.ShowContactDetail(rec, 1);
        const QString before = f.Text();
        QTest::keyClick(&f.pane, Qt::Key_Down);
        QVERIFY(f.pane.verticalScrollBar()->value() > 0);
        QTest::keyClick(&f.pane, Qt::Key_End);
        QCOMPARE(f.pane.verticalScrollBar()->value(), f.pane.verticalScrollBar()->maximum());
        QTest::keyClick(&f.pane, Qt::Key_Home);
        QCOMPARE(f.pane.verticalScrollBar()->value(), 0);
        // Typed letters must leave the text exactly as it was before.
        QTest::keyClicks(&f.pane, "abc");
        QCOMPARE(f.Text(), before);
    }
};

// This gives a full GUI application, which the widgets, printer and clipboard here need.
QTEST_MAIN(TestDetailPane)
#include "test_detail_pane.moc"
