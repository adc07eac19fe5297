/*
 * Tests the helpers that ask the user things, change the cursor, use the clipboard, flush the
 * settings pool and size or fill widgets. Questions and notices either reach a ScriptedPrompts
 * attached to the owner's window, which records them and replays queued answers, or, when none is
 * attached, open real Qt dialogs. A real dialog blocks inside the helper, so a
 * QTimer::singleShot(0) callback is queued before each call; it runs once the dialog's own event
 * loop starts and finds the dialog as the active modal widget. Several tests need no prompts to be
 * attached anywhere, so each ScriptedPrompts must be destroyed, which detaches it, before those
 * tests run.
 */
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeView>

#include "core/settings_pool.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"
#include "ui/ask.h"
#include "ui/ini_flush_timer.h"
#include "ui/ui_utils.h"
#include "ui/msgbox.h"
#include "ui/wait_cursor.h"

using namespace kv;

namespace {

// Presses `button` in the next message box that opens, and keeps what it showed.
struct BoxPresser {
    // Filled from the box just before the press; `buttons` is appended to, so a presser reused for
    // several boxes has to be reset first.
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;

    // Call before the blocking helper: the zero-delay timer fires only once the box's modal loop
    // is running. The callback captures `this`, so the presser must outlive the box.
    void PressNext(QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // Collects the box's standard buttons in the order the box lists them, so the test can
            // count or compare them.
            for (QAbstractButton* b : box->buttons()) buttons << box->standardButton(b);
            // Clicking ends the box's exec with that button, which is the answer the helper under
            // test receives.
            box->button(button)->click();
        });
    }
};

// Counts what reaches it.
class EventCounter : public QWidget {
public:
    // `mouse` counts press, release and double-click events; `other` counts only QEvent::User; any
    // other event is counted by neither.
    int mouse = 0, other = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
            e->type() == QEvent::MouseButtonDblClick)
            ++mouse;
        else if (e->type() == QEvent::User)
            ++other;
        // Passing every event on keeps normal widget handling, so the counter only observes.
        return QWidget::event(e);
    }
};

}  // namespace

// The slots run in declared order in one application, so global state (attached prompts, override
// cursor, IniPool) is put back by each test that changes it.
class TestUiHelpers : public QObject {
    Q_OBJECT

private slots:
    void messageBoxesGoThroughThePrompts() {
        // Whatever the owner within the window (the window, a widget of it, a
        // dialog it parents, none at all), the window's prompts answer.
        QWidget window;
        auto* field = new QWidget(&window);
        QDialog dialog(&window);
        // While `prompts` lives it answers for `window` and everything that resolves to it.
        ScriptedPrompts prompts(window);
        // The dialog counts as part of the window because it is parented to it; the null owner
        // also resolves to these prompts here.
        for (const QWidget* owner : {field, static_cast<QWidget*>(&dialog), &window, static_cast<QWidget*>(nullptr)})
            QCOMPARE(AttachedPrompts(owner), static_cast<IUserPrompts*>(&prompts));
        // Three answers for four questions: they go in order to the two YesNo questions and the
        // first OkCancel; the last OkCancel finds the queue empty and returns false.
        prompts.QueueAnswer(true);
        prompts.QueueAnswer(false);
        prompts.QueueAnswer(true);

        // Notices take code-page std::string or QString; the caption is chosen by the helper from
        // the kind, as the table below expects.
        ShowError(field, kvtest::W("Файл не найден"));
        ShowInfo(&dialog, QStringLiteral("Готово"));
        ShowWarning(nullptr, std::string("plain"));
        QVERIFY(ConfirmYesNo(&window, QStringLiteral("Удалить?")));
        QVERIFY(!ConfirmYesNo(&dialog, QStringLiteral("Точно?")));
        QVERIFY(ConfirmOkCancel(field, QStringLiteral("Продолжить?")));
        QVERIFY(!ConfirmOkCancel(nullptr, QStringLiteral("Без ответа")));

        struct Expected {
            PromptKind kind;
            const char* caption;
            const char* text;
            QWidget* owner;
        } expected[] = {
            {PromptKind::Error, "Ошибка!", "Файл не найден", field},
            {PromptKind::Info, "Информация", "Готово", &dialog},
            {PromptKind::Warning, "Предупреждение", "plain", nullptr},
            {PromptKind::YesNo, "Подтверждение", "Удалить?", &window},
            {PromptKind::YesNo, "Подтверждение", "Точно?", &dialog},
            {PromptKind::OkCancel, "Подтверждение", "Продолжить?", field},
            {PromptKind::OkCancel, "Подтверждение", "Без ответа", nullptr},
        };
        // Every prompt is recorded in call order, notices included; since Unanswered is 1 and
        // PendingAnswers 0, the three notices consumed no queued answer.
        QCOMPARE(prompts.asked().size(), std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i) {
            QCOMPARE(prompts.asked()[i].kind, expected[i].kind);
            QCOMPARE(prompts.asked()[i].caption, QString::fromUtf8(expected[i].caption));
            QCOMPARE(prompts.asked()[i].text, QString::fromUtf8(expected[i].text));
            // The recorded owner is the widget passed in (possibly null), not the window it
            // resolved to.
            QCOMPARE(prompts.asked()[i].owner, expected[i].owner);
        }
        QCOMPARE(prompts.Unanswered(), 1);
        QCOMPARE(prompts.PendingAnswers(), 0);
    }

    // Two windows, each with its own prompts, checked for cross-talk.
    void promptsAnswerForTheirOwnWindowOnly() {
        QWidget first, second;
        auto* firstField = new QWidget(&first);
        QDialog secondDialog(&second);
        ScriptedPrompts a(first), b(second);
        QCOMPARE(AttachedPrompts(firstField), static_cast<IUserPrompts*>(&a));
        QCOMPARE(AttachedPrompts(&secondDialog), static_cast<IUserPrompts*>(&b));
        ShowInfo(firstField, QStringLiteral("1"));
        ShowInfo(&secondDialog, QStringLiteral("2"));
        QCOMPARE(a.asked().size(), size_t(1));
        QCOMPARE(a.asked()[0].text, QStringLiteral("1"));
        QCOMPARE(b.asked().size(), size_t(1));
        QCOMPARE(b.asked()[0].text, QStringLiteral("2"));
        // A question with no owner goes to the window in use.
        second.show();
        second.activateWindow();
        // Resolving a null owner depends on which window is active, so the test waits until
        // `second` really is active.
        QVERIFY(QTest::qWaitForWindowActive(&second));
        ShowInfo(nullptr, QStringLiteral("3"));
        QCOMPARE(a.asked().size(), size_t(1));
        QCOMPARE(b.asked().size(), size_t(2));
        // A window of its own with none attached is not answered by another's.
        QWidget unrelated;
        // Even with `second` active and attached, a non-null owner resolves only through its own
        // window.
        QCOMPARE(AttachedPrompts(&unrelated), nullptr);
    }

    // Attachments stack: a newer ScriptedPrompts on the same window hides the older one until it
    // is destroyed.
    void scriptedPromptsRestoreThePreviousOnes() {
        QWidget window;
        QCOMPARE(AttachedPrompts(&window), nullptr);
        {
            ScriptedPrompts outer(window);
            QCOMPARE(AttachedPrompts(&window), static_cast<IUserPrompts*>(&outer));
            {
                ScriptedPrompts inner(window);
                ShowInfo(&window, QStringLiteral("x"));
                // Only `inner` sees the question; `outer` is checked below to have recorded
                // nothing.
                QCOMPARE(inner.asked().size(), size_t(1));
            }
            QCOMPARE(AttachedPrompts(&window), static_cast<IUserPrompts*>(&outer));
            QVERIFY(outer.asked().empty());
        }
        QCOMPARE(AttachedPrompts(&window), nullptr);
        // A window that goes first takes its attachment with it.
        auto* brief = new QWidget;
        // `left` is destroyed at the end of the test, after its window was deleted; meanwhile no
        // attachment remains.
        ScriptedPrompts left(*brief);
        delete brief;
        QCOMPARE(AttachedPrompts(nullptr), nullptr);
    }

    // A question whose "No" acts tells a box closed without an answer
    // (Escape, its close button) from one answered; for the others closing
    // stays "No".
    void closingAQuestionIsNoAnswer() {
        // Precondition: with prompts attached anywhere, AnswerYesNo would not open a real box and
        // the timer callback's QVERIFY would fail.
        QCOMPARE(AttachedPrompts(nullptr), nullptr);
        const struct {
            const char* what;
            std::function<void(QMessageBox&)> act;
            YesNoAnswer expected;
        } cases[] = {
            {"Escape", [](QMessageBox& box) { QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Escape); },
             YesNoAnswer::Unanswered},
            {"close button", [](QMessageBox& box) { box.close(); }, YesNoAnswer::Unanswered},
            {"Да", [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, YesNoAnswer::Yes},
            {"Нет", [](QMessageBox& box) { box.button(QMessageBox::No)->click(); }, YesNoAnswer::No},
            {"Space on Нет", [](QMessageBox& box) { QTest::keyClick(box.button(QMessageBox::No), Qt::Key_Space); },
             YesNoAnswer::No},
        };
        for (const auto& c : cases) {
            // Capturing `c` by reference is fine: the callback runs inside AnswerYesNo during the
            // same iteration.
            QTimer::singleShot(0, [&c] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                c.act(*box);
            });
            // AnswerYesNo keeps three outcomes; the last case below shows ConfirmYesNo turns
            // Unanswered into false.
            const YesNoAnswer answer = AnswerYesNo(nullptr, std::string("?"));
            QVERIFY2(answer == c.expected, c.what);
        }
        // Same Escape as the first case, this time through ConfirmYesNo.
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        });
        QVERIFY(!ConfirmYesNo(nullptr, QStringLiteral("Удалить запись?")));
    }

    // Checks caption, text, icon and buttons of the real boxes the helpers build.
    void qtPromptsShowRealMessageBoxes() {
        // No window has prompts attached: the questions are Qt's boxes.
        QCOMPARE(AttachedPrompts(nullptr), nullptr);
        BoxPresser p;

        p.PressNext(QMessageBox::Yes);
        QVERIFY(ConfirmYesNo(nullptr, QStringLiteral("Удалить запись?")));
        QCOMPARE(p.caption, QStringLiteral("Подтверждение"));
        QCOMPARE(p.text, QStringLiteral("Удалить запись?"));
        QCOMPARE(p.icon, QMessageBox::Question);
        // A yes/no question offers exactly two buttons.
        QCOMPARE(p.buttons.size(), 2);

        p.PressNext(QMessageBox::No);
        QVERIFY(!ConfirmYesNo(nullptr, QStringLiteral("Удалить запись?")));

        // Cancel, like No, gives false; Ok gives true.
        p.PressNext(QMessageBox::Cancel);
        QVERIFY(!ConfirmOkCancel(nullptr, QStringLiteral("Продолжить?")));
        p.PressNext(QMessageBox::Ok);
        QVERIFY(ConfirmOkCancel(nullptr, QStringLiteral("Продолжить?")));

        struct Notice {
            void (*show)(QWidget*, const QString&);
            const char* caption;
            QMessageBox::Icon icon;
        } notices[] = {
            {&ShowError, "Ошибка!", QMessageBox::Critical},
            {&ShowInfo, "Информация", QMessageBox::Information},
            {&ShowWarning, "Предупреждение", QMessageBox::Warning},
        };
        for (const auto& n : notices) {
            // A fresh presser per notice, since `buttons` would otherwise accumulate across boxes.
            p = BoxPresser{};
            p.PressNext(QMessageBox::Ok);
            n.show(nullptr, QStringLiteral("Текст"));
            QCOMPARE(p.caption, QString::fromUtf8(n.caption));
            QCOMPARE(p.icon, n.icon);
            // Each notice shows a single Ok button.
            QCOMPARE(p.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        }
    }

    // WaitCursor hands back a shared, copyable handle; the cursor it set stays until the last copy
    // is released, then the one it found returns.
    void waitCursorNestsAndRestores() {
        QCOMPARE(ScreenCursor(), Qt::ArrowCursor);
        {
            auto outer = WaitCursor();
            QCOMPARE(ScreenCursor(), Qt::WaitCursor);
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                auto inner = WaitCursor(Qt::BusyCursor);
                QCOMPARE(ScreenCursor(), Qt::BusyCursor);
                // `copy` holds the busy cursor after `inner` is reset; it goes at the end of this
                // block, bringing back the wait cursor.
                auto copy = inner;  // a second reference keeps it alive
                inner.reset();
                QCOMPARE(ScreenCursor(), Qt::BusyCursor);
            }
            QCOMPARE(ScreenCursor(), Qt::WaitCursor);
        }
        QCOMPARE(ScreenCursor(), Qt::ArrowCursor);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // Each handle restores the cursor it found when created, not the one below it in a stack.
    void waitCursorsReleasedOutOfOrderLeaveNoStaleCursor() {
        auto a = WaitCursor();
        auto b = WaitCursor(Qt::BusyCursor);
        // `a` found the arrow, so releasing it first shows the arrow while `b` still lives.
        a.reset();  // puts back the arrow it found
        QCOMPARE(ScreenCursor(), Qt::ArrowCursor);
        // `b` then restores the wait cursor it found, leaving a stale override.
        b.reset();  // puts back the wait cursor it found
        QCOMPARE(ScreenCursor(), Qt::WaitCursor);
        // Setting the arrow explicitly removes the override altogether.
        SetScreenCursor(Qt::ArrowCursor);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // Showing a message box, even a scripted one, puts the arrow back; the wait handle released
    // afterwards then leaves no override behind.
    void messageBoxDropsTheWaitCursor() {
        QWidget window;
        ScriptedPrompts prompts(window);
        auto wait = WaitCursor();
        ShowError(&window, std::string("x"));
        QCOMPARE(ScreenCursor(), Qt::ArrowCursor);
        wait.reset();
        QCOMPARE(ScreenCursor(), Qt::ArrowCursor);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // SetClipboardText takes code-page bytes and stores Unicode; GetClipboardText converts back to
    // the code page.
    void clipboardTextRoundTrip() {
        SetClipboardText(kvtest::W("Иванов Иван, тел. 123"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Иванов Иван, тел. 123"));
        QCOMPARE(GetClipboardText(), kvtest::W("Иванов Иван, тел. 123"));
        // What the code page cannot hold arrives as '?'.
        QGuiApplication::clipboard()->setText(QStringLiteral("日本 ok"));
        // Each of the two characters outside the code page becomes one '?'; the rest is kept.
        QCOMPARE(GetClipboardText(), std::string("?? ok"));
        QGuiApplication::clipboard()->clear();
        // An empty clipboard reads as an empty string.
        QCOMPARE(GetClipboardText(), std::string());
    }

    // The injected clock lets the test decide when the pool considers a write due; clearing the
    // pool first drops anything left from earlier tests.
    void flushTimerFollowsThePool() {
        kvtest::TempDir dir;
        const auto ini = dir / "kvarnel.ini";
        qint64 now = 0;
        IniPool().Clear();
        IniPool().SetClock([&now] { return now; });
        {
            IniFlushTimer timer;
            QVERIFY(!timer.IsActive());
            IniWriteInteger(ini, "S", "k", 1);
            QVERIFY(timer.IsActive());
            // The flush timer's only QTimer child; the test emits its timeout directly instead of
            // waiting 5000 ms.
            auto* qtimer = timer.findChild<QTimer*>();
            QVERIFY(qtimer);
            QCOMPARE(qtimer->interval(), 5000);
            // Woken before the pool's clock says so: nothing is written, the timer re-arms.
            now = 4000;
            // The write happened at time 0 and 4000 < 5000, so nothing is flushed and the timer
            // stays active.
            QMetaObject::invokeMethod(qtimer, "timeout");
            QVERIFY(!std::filesystem::exists(ini));
            QVERIFY(timer.IsActive());
            now = 5000;
            QMetaObject::invokeMethod(qtimer, "timeout");
            // Sections and keys are written with CRLF line ends and a blank line after the
            // section.
            QCOMPARE(kvtest::ReadFileBytes(ini), std::string("[S]\r\nk=1\r\n\r\n"));
            QVERIFY(!timer.IsActive());

            // Quitting writes what is pending at once.
            IniWriteInteger(ini, "S", "k", 2);
            QVERIFY(timer.IsActive());
            // Emitting aboutToQuit directly stands in for the application quitting.
            QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
            QCOMPARE(kvtest::ReadFileBytes(ini), std::string("[S]\r\nk=2\r\n\r\n"));
            QVERIFY(!timer.IsActive());
        }
        // Once the timer is gone the pool no longer calls it.
        IniWriteInteger(ini, "S", "k", 3);
        IniPool().Clear();
        IniPool().SetClock(nullptr);
    }

    // FlushMouseMessages removes mouse events still queued for delivery; other posted events stay
    // queued.
    void pendingMouseEventsAreDroppedOthersDelivered() {
        EventCounter target;
        const QPointF at(5, 5);
        for (QEvent::Type type : {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(&target, new QMouseEvent(type, at, at, Qt::LeftButton, Qt::LeftButton,
                                                                 Qt::NoModifier));
        // Posted after the mouse events, to show that an event behind them survives the flush.
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        FlushMouseMessages();
        // Delivers what is left after the flush: only the user event.
        QCoreApplication::processEvents();
        QCOMPARE(target.mouse, 0);
        QCOMPARE(target.other, 1);

        // Afterwards mouse events reach their windows again.
        QCoreApplication::postEvent(&target, new QMouseEvent(QEvent::MouseButtonRelease, at, at, Qt::LeftButton,
                                                             Qt::NoButton, Qt::NoModifier));
        QCoreApplication::processEvents();
        QCOMPARE(target.mouse, 1);
    }

    // BrowseForFolder opens the dialog at the folder given, writes the choice back into the same
    // string on accept and returns true.
    void browseForFolderReturnsTheChoice() {
        kvtest::TempDir dir;
        std::filesystem::create_directory(dir / "Архив");
        std::string folder = dir.path().string();
        QTimer::singleShot(0, [&dir] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->directory().absolutePath(), QString::fromStdString(dir.path().string()));
            dialog->selectFile(QString::fromStdString((dir / "Архив").string()));
            static_cast<QDialog*>(dialog)->accept();
        });
        QVERIFY(BrowseForFolder(nullptr, QStringLiteral("Папка"), folder, true));
        // The chosen path comes back in the code page, so it is converted with kvtest::U before
        // comparing.
        QCOMPARE(kvtest::U(folder), (dir / "Архив").string());

        std::string unchanged = dir.path().string();
        // Closing without accepting: the result is false and the string is left as it was.
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        QVERIFY(!BrowseForFolder(nullptr, QStringLiteral("Папка"), unchanged, true));
        QCOMPARE(unchanged, dir.path().string());
    }

    void fontsConvert() {
        FontSpec spec;
        spec.name = "DejaVu Sans";
        spec.size = 11;
        spec.italic = spec.underline = true;
        const QFont font = ToQFont(spec);
        QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(font.pointSize(), 11);
        QVERIFY(font.italic() && font.underline() && !font.bold());
        FontSpec back = FromQFont(font);
        QCOMPARE(FontToString(back), std::string("DejaVu Sans,11,IU,204"));
    }

    void listColumnsStoreAndFit() {
        QStandardItemModel model(0, 3);
        QTreeView view;
        view.setModel(&model);
        view.header()->setStretchLastSection(false);
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // The non-numeric entry and the missing third column are both given 110.
        StringToListViewColumns("50|x|", &view);
        QCOMPARE(ListViewColumnsToString(&view), std::string("50|110|110|"));

        // Each column gets its share of the room with integer division; with a room of 380, column
        // 0 would get 380 * 50 / 271 = 70.
        FitListViewColumns(&view);
        // The room deducts both frame edges and the scroll bar's width.
        const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
        const int room = view.width() - 2 * view.frameWidth() - scrollBar;
        QCOMPARE(view.header()->sectionSize(0), room * 50 / 271);
        QCOMPARE(view.header()->sectionSize(2), room * 110 / 271);
        view.header()->hide();
        // Resetting the header images also shows the header again.
        ResetListViewHeaderImages(&view);
        QVERIFY(view.header()->isVisible());

        view.hide();
        StringToListViewColumns("60|60|60|", &view);
        FitListViewColumns(&view);  // a hidden list is left alone
        QCOMPARE(ListViewColumnsToString(&view), std::string("60|60|60|"));
    }

    // WrapText breaks at spaces so each line fits the widget, and keeps the source's own CRLF
    // breaks; an empty font name and size 0 use the widget's font.
    void wrapTextBreaksAtWordsWithinTheWidth() {
        QWidget form;
        form.resize(200, 100);
        const std::string source = kvtest::W("Съешь же ещё этих мягких французских булок, да выпей чаю\r\nвторая");
        const std::string wrapped = WrapText(&form, QString(), 0, source);
        const QStringList lines = QString::fromStdString(kvtest::U(wrapped)).split("\r\n");
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines.last(), QStringLiteral("вторая"));
        const int scrollBar = form.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &form);
        const QFontMetrics metrics(form.font());
        // Every line fits the widget width less twice the scroll bar extent: 200 - 2 * scrollBar.
        for (const QString& line : lines) QVERIFY2(metrics.horizontalAdvance(line) <= 200 - 2 * scrollBar, qPrintable(line));
        // Only the breaks differ from the source.
        QCOMPARE(QString::fromStdString(kvtest::U(wrapped)).replace("\r\n", " "),
                 QString::fromStdString(kvtest::U(source)).replace("\r\n", " "));
        // A larger font wraps into more lines.
        const std::string big = WrapText(&form, QString(), 30, source);
        // Size 30 measures with a larger font, so fewer words fit on each line.
        QVERIFY(QString::fromStdString(kvtest::U(big)).split("\r\n").size() > lines.size());
    }

    // Each RichEditAddLine appends its own paragraph with its own format and leaves the editor's
    // current format unchanged.
    void richEditLinesKeepTheirOwnFormat() {
        QTextEdit editor;
        const QTextCharFormat before = editor.currentCharFormat();
        RichEditAddLine(&editor, kvtest::W("Заголовок"), 16, Qt::red, kStyleBold, QStringLiteral("DejaVu Serif"));
        // No font name here, so the line keeps the editor's family while taking italic and blue.
        RichEditAddLine(&editor, "plain", 0, Qt::blue, kStyleItalic);
        QCOMPARE(editor.toPlainText(), QStringLiteral("Заголовок\nplain"));
        const QTextBlock first = editor.document()->firstBlock();
        const QTextCharFormat f1 = first.begin().fragment().charFormat();
        QVERIFY(f1.font().bold());
        QCOMPARE(f1.font().pointSize(), 16);
        QCOMPARE(f1.font().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(f1.foreground().color(), QColor(Qt::red));
        const QTextCharFormat f2 = first.next().begin().fragment().charFormat();
        QVERIFY(f2.font().italic() && !f2.font().bold());
        QCOMPARE(f2.foreground().color(), QColor(Qt::blue));
        QCOMPARE(editor.currentCharFormat().font().bold(), before.font().bold());

        // Tab stops are set on the block under the cursor, in the order given.
        SetRichEditTabs(&editor, {40, 120});
        const auto tabs = editor.textCursor().blockFormat().tabPositions();
        QCOMPARE(tabs.size(), 2);
        QCOMPARE(tabs[1].position, 120.0);
    }
};

// QTEST_MAIN creates the QApplication that the widgets, clipboard, cursor and dialogs need.
QTEST_MAIN(TestUiHelpers)
#include "test_ui_helpers.moc"
