/*
 * Checks the dial dispatcher's methods, web and file opening, and the manual dial dialog. Most
 * tests run against FakeShellOpen, which records each call and returns a set result, and
 * FakeStatusWindow, which stands in for the progress window. init builds a fresh settings folder,
 * empty histories and a dispatcher with no window factory that counts beeps. UseFactory replaces
 * the dispatcher with one whose windows come from the test's lambda. A few tests start real
 * programs through QtShellOpen, under the home that initTestCase sets.
 */
#include "comm/dial_and_mail.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <optional>

#include "comm/beep.h"
#include "comm/manual_dial.h"
#include "core/action_history.h"
#include "core/errors.h"
#include "core/settings_pool.h"
#include "phone_texts.h"
#include "platform/shell_open.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::W;

namespace {

// A progress window that records what the dispatcher gave it.
struct FakeStatusWindow : IDialStatusWindow {
    // Owned by the test rather than by the window, so what the window saw can still be read after
    // the dispatcher drops it. dialer is set by the test so that Busy() can be checked at show
    // time.
    struct Log {
        std::string dialString, contact, number, description;
        int shown = 0;
        bool busyWhileShown = false;
        const DialDispatcher* dialer = nullptr;
    };
    FakeStatusWindow(Log& log, std::function<void()> onShow) : log_(log), onShow_(std::move(onShow)) {}
    void SetLabels(const std::string& contact, const std::string& number, const std::string& description) override {
        log_.contact = contact;
        log_.number = number;
        log_.description = description;
    }
    // Records whether the dispatcher counted itself busy while the window was up, then runs the
    // test's action, which may dial again or throw.
    void ShowModal() override {
        ++log_.shown;
        log_.busyWhileShown = log_.dialer && log_.dialer->Busy();
        if (onShow_) onShow_();
    }
    Log& log_;
    std::function<void()> onShow_;
};

// The lines of a UTF-8 file, dropping only the empty piece after a final newline. A file that
// won't open gives an empty list.
QStringList ReadLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

// Tests that catch Exception convert its message from cp1251 to UTF-8 before comparing it.
class TestDialAndMail : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<kvtest::TempDir> dir_;
    ActionHistories histories_;
    FakeShellOpen shell_;
    std::unique_ptr<DialDispatcher> dialer_;
    int beeps_ = 0;

    void Dial(const DialOptions& options, std::string_view prefix, std::string_view number,
              std::string_view phoneLabel, QWidget* owner, std::string_view description,
              std::string_view contactName) {
        dialer_->Dial(options, prefix, number, phoneLabel, owner, description, contactName);
    }
    // A dispatcher whose progress windows come from `factory`.
    void UseFactory(DialStatusWindowFactory factory) {
        dialer_ = std::make_unique<DialDispatcher>(shell_, histories_, std::move(factory));
        // Every new dispatcher counts into the same beeps_, so a test that swaps factories keeps
        // one count.
        dialer_->SetBeep(CountBeep());
    }
    Beeper CountBeep() {
        return [this] { ++beeps_; };
    }

    DialOptions Options(int method) {
        DialOptions o;
        o.UseSystemDialer = method;
        return o;
    }

    // One home for the whole run, made with the test object; initTestCase points HOME and the XDG
    // folders into it.
    kvtest::TempDir home_;

private slots:
    void initTestCase() {
        // Programs started here get a home of their own.
        qputenv("HOME", QByteArray::fromStdString(home_.path().string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home_ / "config").string()));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home_ / "data").string()));
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((home_ / "cache").string()));
    }
    void init() {
        dir_ = std::make_unique<kvtest::TempDir>();
        SetIniFolder(dir_->path());
        histories_ = {};
        shell_ = FakeShellOpen();
        UseFactory({});
        beeps_ = 0;
    }
    void cleanup() {
        dialer_.reset();
        IniPool().Clear();
    }

    // With no dial method, the only effects are a history entry with the contact name as its note
    // and a beep. Nothing is opened and nothing is asked.
    void noneRecordsTheCallAndBeeps() {
        QWidget window;
        ScriptedPrompts prompts(window);
        Dial(Options(kDialNone), "9", "555", "", nullptr, "", W("Иванов"));
        QCOMPARE(beeps_, 1);
        QVERIFY(shell_.calls.empty());
        QCOMPARE(histories_.calls.size(), size_t(1));
        QCOMPARE(SplitHistoryEntry(histories_.calls[0]).note, W("Иванов"));
        QVERIFY(prompts.asked().empty());
    }

    // The link joins prefix and number and percent-encodes ? and #, so they stay in the number
    // instead of starting a query or fragment: 9 + 123?x#y -> callto:9123%3Fx%23y.
    void calltoKeepsQueryAndFragmentCharactersInTheNumber() {
        Dial(Options(kDialCallto), "9", "123?x#y", "", nullptr, "", "");
        QCOMPARE(shell_.calls.size(), size_t(1));
        QCOMPARE(shell_.calls[0].kind, FakeShellOpen::Call::DialLink);
        QCOMPARE(shell_.calls[0].target, QString("callto:9123%3Fx%23y"));
    }

    // Columns are the number, whether a tel: handler exists, whether opening succeeds, the link
    // expected (empty if none is opened) and the box text. Spaces drop out ("+7 495 1" ->
    // tel:+74951). With no handler or no digit, nothing is opened. A failed open still records its
    // link, then shows an error.
    void assistedDialingResults_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("handler");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("error");
        QTest::newRow("dialed") << "+7 495 1" << true << true << "tel:+74951" << "";
        QTest::newRow("no handler") << "555" << false << true << ""
                                    << "В системе не установлена стандартная программа набора номера.";
        QTest::newRow("no digit") << "abc" << true << true << "" << "Для набора указан некорректный номер.";
        QTest::newRow("start failed") << "555" << true << false << "tel:555"
                                      << "Запрос на набор номера был отклонен по неизвестной причине.";
    }
    void assistedDialingResults() {
        QFETCH(QString, number);
        QFETCH(bool, handler);
        QFETCH(bool, opens);
        QFETCH(QString, link);
        QFETCH(QString, error);
        QWidget window;
        ScriptedPrompts prompts(window);
        shell_.schemeHandler = handler;
        shell_.result = opens;
        Dial(Options(kDialAssisted), "", FromQ(number), "", nullptr, "", "");
        QCOMPARE(shell_.calls.empty() ? QString() : shell_.calls[0].target, link);
        QCOMPARE(prompts.asked().empty() ? QString() : prompts.asked()[0].text, error);
    }

    // The desktop's dialer and an external one get the number of each phone
    // text alone, as the modem dials it.
    void telLinkAndPhoneArgumentHoldTheNumberAlone_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("dialed");
        for (const kvtest::PhoneText& p : kvtest::kPhoneTexts)
            QTest::newRow(p.written) << QString::fromUtf8(p.written) << QString(p.dialed);
    }
    // "#" becomes %23 only in the link; the external argument keeps it, e.g. "*100#" ->
    // tel:*100%23 and the argument *100#.
    void telLinkAndPhoneArgumentHoldTheNumberAlone() {
        QFETCH(QString, written);
        QFETCH(QString, dialed);
        Dial(Options(kDialAssisted), "", FromQ(written), "", nullptr, "", "");
        QCOMPARE(shell_.calls.size(), size_t(1));
        QCOMPARE(shell_.calls[0].target, "tel:" + QString(dialed).replace("#", "%23"));
        QCOMPARE(ExternalDialerArguments("-n %PHONE%", written, "", ""), (QStringList{"-n", dialed}));
    }

    // An unknown code gives the fallback text, with the code shown after its sign padded to eight
    // digits.
    void unknownMessageCode() {
        QCOMPARE(AssistedDialMessage(-7), W("Неизвестрая ошибка (-00000007)."));
    }

    // The factory receives the options as given and the dial string "9,555#", built from "9,",
    // "555\r\nAT&F;1" and "\r#". The labels get the raw number. The Dial made inside ShowModal
    // finds the dispatcher busy and only beeps, yet both dials reach the history. After the window
    // returns, the busy flag is clear.
    void statusWindowGetsFilteredDialStringAndLabels() {
        FakeStatusWindow::Log log;
        DialOptions seen;
        UseFactory([&](const DialOptions& o, const std::string& dialString, QWidget*) {
            seen = o;
            log.dialString = dialString;
            return std::make_unique<FakeStatusWindow>(log, [&] {
                // A dial while the window is up only beeps.
                Dial(Options(kDialLine), "", "777", "", nullptr, "", "");
            });
        });
        log.dialer = dialer_.get();
        DialOptions o = Options(kDialModem);
        o.DialPrefix = "9,";
        o.DialSuffix = "\r#";
        Dial(o, "9,", "555\r\nAT&F;1", "", nullptr, "", W("Петров"));
        QCOMPARE(log.shown, 1);
        QVERIFY(log.busyWhileShown);
        QVERIFY(!dialer_->Busy());
        QCOMPARE(beeps_, 1);
        QCOMPARE(seen.UseSystemDialer, int(kDialModem));
        QCOMPARE(log.dialString, std::string("9,555#"));
        QCOMPARE(log.number, std::string("555\r\nAT&F;1"));
        QCOMPARE(log.contact, W("Петров"));
        QCOMPARE(log.description, W("(нет)"));
        QCOMPARE(histories_.calls.size(), size_t(2));
    }

    // Method 7 gets no window, so two boxes follow: the TAPI init error and an internal error. An
    // Exception thrown from ShowModal gives a dial error box and a second box. Either way the busy
    // flag ends clear.
    void failuresShowTheirBoxesAndClearTheBusyFlag() {
        QWidget window;
        ScriptedPrompts prompts(window);
        // No window for method 7.
        Dial(Options(7), "", "555", "", nullptr, "desc", "");
        QCOMPARE(prompts.asked().size(), size_t(2));
        QCOMPARE(prompts.asked()[0].text, QString("Ошибка инициализации TAPI соединения."));
        QVERIFY(prompts.asked()[1].text.startsWith("Внутренняя ошибка при наборе номера.\r\n"));
        QVERIFY(!dialer_->Busy());

        prompts.Clear();
        FakeStatusWindow::Log log;
        UseFactory([&](const DialOptions&, const std::string&, QWidget*) {
            return std::make_unique<FakeStatusWindow>(log, [] { throw Exception("port"); });
        });
        Dial(Options(kDialLine), "", "555", "", nullptr, "", "");
        QCOMPARE(prompts.asked().size(), size_t(2));
        QCOMPARE(prompts.asked()[0].text, QString("Ошибка при наборе номера."));
        QVERIFY(!dialer_->Busy());
    }

    // With HideWindow set, the window given to SetMainWindow is hidden while the status window is
    // up and shown again afterwards.
    void hideWindowHidesAndShowsTheMainWindow() {
        QWidget main;
        main.show();
        bool hiddenWhileShown = false;
        FakeStatusWindow::Log log;
        UseFactory([&](const DialOptions&, const std::string&, QWidget*) {
            return std::make_unique<FakeStatusWindow>(log, [&] { hiddenWhileShown = !main.isVisible(); });
        });
        dialer_->SetMainWindow(&main);
        DialOptions o = Options(kDialLine);
        o.HideWindow = true;
        Dial(o, "", "1", "", &main, "", "");
        QVERIFY(hiddenWhileShown);
        QVERIFY(main.isVisible());
    }

    // A real script as the dialer prints the arguments it was given.
    void externalDialerGetsEachArgumentWhole() {
        QtShellOpen real;  // the real program start
        DialDispatcher dialer(real, histories_);
        const QString out = QString::fromStdString((dir_->path() / "args.txt").string());
        const QString script = QString::fromStdString((dir_->path() / "dialer.sh").string());
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line to a temp file, then moves it into
        // place, so a check never reads a half-written file. The program runs apart from the test,
        // hence the QTRY waits.
        f.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + ".tmp' && mv '" + out + ".tmp' '" + out +
                        "'\n")
                    .toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        DialOptions o = Options(kDialExternal);
        o.ExternalDialerApp = FromQ(script);
        // %PHONE% appears twice and is filled both times. %CONTACT% sits inside quotes, yet the
        // contact, with its own quote, semicolon and spaces, arrives as one argument. The number
        // keeps only its digits: "555 12" -> 55512.
        o.ExternalDialerCMD = "-n %PHONE% --who=\"%CONTACT%\" %PHONE% %DESC%";
        dialer.Dial(o, "", "555 12", "", nullptr, "d", "a\" --x; rm -rf ~");
        QTRY_VERIFY(QFile::exists(out));
        // The number keeps only dial characters.
        QCOMPARE(ReadLines(out), (QStringList{"-n", "55512", "--who=a\" --x; rm -rf ~", "55512", "d"}));
        QFile::remove(out);

        // A number, name or description from a record never becomes an
        // option of the dialer: the number loses its "-", and a name or
        // description that would begin an argument with one is refused.
        dialer.Dial(o, "", "-12", "", nullptr, "d", "n");
        QTRY_VERIFY(QFile::exists(out));
        QCOMPARE(ReadLines(out), (QStringList{"-n", "12", "--who=n", "12", "d"}));
        QFile::remove(out);
        o.ExternalDialerCMD = "%CONTACT% %DESC%";
        // A name or a description that would open an argument with "-" makes Dial throw. After a
        // 300 ms wait, still no output file exists.
        for (const auto& [name, description] : {std::pair{"-oProxyCommand=x", "d"}, std::pair{"n", "--help"}}) {
            try {
                dialer.Dial(o, "", "555", "", nullptr, description, name);
                QFAIL("no exception");
            } catch (const Exception& e) {
                QVERIFY2(QString::fromStdString(Cp1251ToUtf8(e.what())).contains("начинается со знака «-»"),
                         e.what());
            }
        }
        QTest::qWait(300);
        QVERIFY(!QFile::exists(out));
    }

    // A missing program throws before anything is opened, and the message names its path in
    // quotes.
    void externalDialerMissingProgramRaises() {
        DialOptions o = Options(kDialExternal);
        o.ExternalDialerApp = (dir_->path() / "nothere").string();
        try {
            Dial(o, "", "1", "", nullptr, "", "");
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(QString::fromStdString(Cp1251ToUtf8(e.what())),
                     "Файл не найден: \"" + QString::fromStdString(o.ExternalDialerApp) + "\"");
        }
        QVERIFY(shell_.calls.empty());
    }

    void webLinksOpenOnlyForWebSchemes() {
        QWidget window;
        ScriptedPrompts prompts(window);
        QVERIFY(OpenWebLink(shell_, histories_, nullptr, "www.example.org/a", CountBeep()));
        QVERIFY(!OpenWebLink(shell_, histories_, nullptr, "file:///etc/passwd", CountBeep()));
        QVERIFY(!OpenWebLink(shell_, histories_, nullptr, "/usr/bin/xterm", CountBeep()));
        QVERIFY(!OpenWebLink(shell_, histories_, nullptr, "", CountBeep()));
        // A mail link of a web entry keeps only its address.
        QVERIFY(OpenWebLink(shell_, histories_, nullptr, "mailto:a@b.ru?attach=/etc/passwd&body=x", CountBeep()));
        QCOMPARE(shell_.calls.size(), size_t(2));
        QCOMPARE(shell_.calls[0].target, QString("http://www.example.org/a"));
        QCOMPARE(shell_.calls[1].target, QString("mailto:a@b.ru"));
        QCOMPARE(histories_.webs.size(), size_t(2));
        QCOMPARE(beeps_, 2);
        QVERIFY(prompts.asked().empty());

        // No program takes the link: the user is told, not left guessing.
        shell_.result = false;
        QVERIFY(!OpenWebLink(shell_, histories_, nullptr, "https://example.org/", CountBeep()));
        QCOMPARE(prompts.asked().size(), size_t(1));
        QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
        QVERIFY(prompts.asked()[0].text.contains("https://example.org/"));
    }

    // A missing file gives a box with code 2 only when asked to show one, and one beep across both
    // failures. Spaces around a path are trimmed, and a document opens as a File call. For an
    // executable, the test queues a no answer and nothing is opened. After a yes with the shell
    // failing, a Program call is recorded and code 2 is shown. OpenFolder is then checked with the
    // shell failing for a missing folder and succeeding for the temp folder.
    void shellOpenWithMessage() {
        QWidget window;
        ScriptedPrompts prompts(window);
        const std::string missing = (dir_->path() / "none.txt").string();
        QVERIFY(!ShellOpenWithMessage(shell_, nullptr, missing, true, CountBeep()));
        QCOMPARE(prompts.asked().at(0).text, QString("При запуске программы произошла ошибка.\r\nКод ошибки: 2 (0002)."));
        QVERIFY(!ShellOpenWithMessage(shell_, nullptr, missing, false, CountBeep()));
        QCOMPARE(beeps_, 1);

        const std::string doc = (dir_->path() / "a.txt").string();
        QFile(QString::fromStdString(doc)).open(QIODevice::WriteOnly);
        QVERIFY(ShellOpenWithMessage(shell_, nullptr, "  " + doc + " ", true, CountBeep()));
        QCOMPARE(shell_.calls.back().kind, FakeShellOpen::Call::File);

        const std::string program = (dir_->path() / "run.sh").string();
        QFile p(QString::fromStdString(program));
        p.open(QIODevice::WriteOnly);
        p.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        prompts.Clear();
        prompts.QueueAnswer(false);
        QVERIFY(!ShellOpenWithMessage(shell_, nullptr, program, true, CountBeep()));
        QCOMPARE(shell_.calls.size(), size_t(1));
        prompts.QueueAnswer(true);
        shell_.result = false;
        QVERIFY(!ShellOpenWithMessage(shell_, nullptr, program, true, CountBeep()));
        QCOMPARE(shell_.calls.back().kind, FakeShellOpen::Call::Program);
        QVERIFY(prompts.asked().back().text.contains("Код ошибки: 2"));

        QVERIFY(!OpenFolder(shell_, (dir_->path() / "nofolder").string(), nullptr));
        shell_.result = true;
        QVERIFY(OpenFolder(shell_, dir_->path().string(), nullptr));
    }

    // XDG_DATA_DIRS points at a folder that does not exist and the desktop name is cleared, so
    // only the test home's files decide. There is no tel: handler until mimeapps.list and the
    // desktop entry are written.
    void desktopTelHandlerIsAskedOfXdgMime() {
        const QString home = QString::fromStdString(home_.path().string());
        QDir().mkpath(home + "/config");
        qputenv("XDG_DATA_DIRS", (home + "/none").toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
        QtShellOpen real;
        // The desktop is asked aside; the answer comes back to this thread.
        const auto hasTelHandler = [&real] {
            std::optional<bool> answer;
            real.AskSchemeHandler("tel", [&answer](bool handled) { answer = handled; });
            // QTRY_VERIFY returns from the function it sits in on failure, so it gets a lambda of
            // its own and hasTelHandler can still return a value.
            [&] { QTRY_VERIFY(answer.has_value()); }();
            return answer.value_or(false);
        };
        QVERIFY(!hasTelHandler());
        QFile list(home + "/config/mimeapps.list");
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\nx-scheme-handler/tel=dialer.desktop\n");
        list.close();
        QDir().mkpath(home + "/data/applications");
        QFile entry(home + "/data/applications/dialer.desktop");
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Dialer\nExec=/bin/true %u\n");
        entry.close();
        QVERIFY(hasTelHandler());
        // OpenDialLink returns false for an https link.
        QVERIFY(!real.OpenDialLink(QUrl("https://example.org")));
    }

    // Of 33 remembered numbers, 32 are kept. In the dialog, Russian letters map to dial letters (з
    // -> P, Е -> T, ц -> W). The trailing space stays in the edit but not in the result, "12PTW5 "
    // -> "12PTW5", which goes first while the list stays at 32.
    void manualDialMapsRussianKeysAndKeepsRecentNumbers() {
        for (int i = 0; i < 33; ++i) RememberManualNumber(histories_.manualNumbers, std::to_string(100 + i));
        QCOMPARE(histories_.manualNumbers.size(), size_t(32));

        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TManualDialDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString("Ручной набор номера"));
            QCOMPARE(dialog->NumberComboBox->count(), 32);
            QLineEdit* edit = dialog->NumberComboBox->lineEdit();
            edit->clear();
            QVERIFY(!dialog->OKBtn->isEnabled());
            // Keys go where a user's keys go: to the widget with the focus.
            QTRY_VERIFY(dialog->isActiveWindow());
            QWidget* typing = QApplication::focusWidget();
            QVERIFY(typing && dialog->isAncestorOf(typing));
            QTest::keyClicks(typing, "12");
            for (const QString& letter : {QString("з"), QString("Е"), QString("ц")})
                QTest::sendKeyEvent(QTest::Press, typing, Qt::Key_unknown, letter, Qt::NoModifier);
            QTest::keyClicks(typing, "5 ");
            QCOMPARE(edit->text(), QString("12PTW5 "));
            QVERIFY(dialog->OKBtn->isEnabled());
            dialog->OKBtn->click();
        });
        std::string number = "ignored";
        QVERIFY(AskManualDialNumber(histories_.manualNumbers, number));
        QCOMPARE(number, std::string("12PTW5"));
        QCOMPARE(histories_.manualNumbers.size(), size_t(32));
        QCOMPARE(histories_.manualNumbers.front(), std::string("12PTW5"));

        // A number dialed again moves up once.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TManualDialDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->OKBtn->click();
        });
        // OK is clicked at once, so 120 comes from the number the dialog was opened with. It moves
        // to the front and appears in the list only once.
        number = "120";
        QVERIFY(AskManualDialNumber(histories_.manualNumbers, number));
        QCOMPARE(histories_.manualNumbers.front(), std::string("120"));
        QCOMPARE(histories_.manualNumbers[1], std::string("12PTW5"));
        QCOMPARE(std::count(histories_.manualNumbers.begin(), histories_.manualNumbers.end(), "120"), 1);
    }
};

QTEST_MAIN(TestDialAndMail)
#include "test_dial_and_mail.moc"
