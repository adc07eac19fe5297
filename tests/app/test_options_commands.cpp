// The options command on a started main window: what OK takes over acts at
// once and is saved, Cancel changes nothing, and the data password guard.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <sstream>

#include "app/command_line.h"
#include "app/data_password.h"
#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/quick_filter.h"
#include "app/record_lists.h"
#include "app/settings_io.h"
#include "app/toolbar_layout.h"
#include "core/search_matcher.h"
#include "core/task_log.h"
#include "core/settings_pool.h"
#include "dialogs/options_dialog.h"
#include "main_fixture.h"
#include "tray_fixture.h"
#include "support/options_access.h"
#include "support/temp_dir.h"
#include "ui/win_colors.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

using Answer = std::function<void(OptionsAccess&)>;

// Runs the options command; `answer` sets the window's controls while it is
// open, then OK (or Cancel) is pressed.
void RunOptions(TMainZtForm& w, const Answer& answer, bool ok = true) {
    // The queued callback fills seen and windowDisabled from inside the dialog's modal loop.
    // Checking them after trigger shows the dialog really opened, the main window was disabled
    // while it was open, and it was enabled again once it closed.
    bool seen = false, windowDisabled = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TApplicationPropertiesDialog*>(QApplication::activeModalWidget());
        // If the dialog is not the active modal widget, a visible top-level options dialog is used
        // instead.
        if (!d) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* c = qobject_cast<TApplicationPropertiesDialog*>(top); c && c->isVisible()) d = c;
        }
        QVERIFY(d);
        seen = true;
        windowDisabled = !w.isEnabled();
        if (answer) {
            OptionsAccess access(*d);
            answer(access);
        }
        if (ok)
            d->OKBtnClick();
        else
            d->reject();
        // If OK refused to close the dialog, it is rejected so the modal loop ends and trigger
        // returns.
        if (d->isVisible()) d->reject();  // a refused OK must not hang the test
    });
    QVERIFY(w.Command(Cmd::ParametersAction)->isEnabled());
    w.Command(Cmd::ParametersAction)->trigger();
    QVERIFY(seen);
    QVERIFY(windowDisabled);
    QVERIFY(w.isEnabled());
}

// A tray host that can be made to fail when its icon is to be shown.
class FailingTrayBackend : public FakeTrayBackend {
public:
    // When failShow is set, throws at the moment the tray icon is to be shown. Otherwise it acts
    // as the fake tray.
    void Show() override {
        if (failShow) throw std::runtime_error("the tray host is gone");
        FakeTrayBackend::Show();
    }
    bool failShow = false;
};

using TestDesktop = FakeDesktopOf<FailingTrayBackend>;

// Adds a task that runs `program` to the data file of `folder`.
void AddProgramTask(const fs::path& folder, const char* program) {
    // Reads the existing data file, appends a daily task whose action runs the given program, and
    // saves the file again under the default key.
    DataFileContents c;
    ReadDataFile(folder, c);
    auto t = std::make_unique<TReminderRecord>();
    t->action = kRunProgram;
    t->actiontext = program;
    t->recurring = kDaily;
    t->modification = EncodeTime(9, 0, 0, 0);
    c.tasks.Add(std::move(t));
    bool backup = false;
    SaveDataFile(folder, kDefaultDataFileKey, c, backup);
}

// One started window over a fresh data file written with the given settings. The password asker
// answers with the password member and returns the check's verdict, so a test sets password before
// Restart.
class Run {
public:
    explicit Run(const StringList& settings = {}, TrayDesktop desktop = {},
                 const std::function<void(const fs::path&)>& addToData = {})
        : desktop_(std::move(desktop)) {
        WriteDataFile(dir.path(), settings);
        if (addToData) addToData(dir.path());
        Start();
    }
    void Start() {
        w = std::make_unique<TMainZtForm>(dir.path(), CreateMainData(), WindowEnvironment{{}, desktop_});
        // Installed before FormCreate so that a guarded data file asks this lambda during
        // start-up.
        w->SetPasswordAsker([this](const PasswordCheck& check, QString& entered) {
            entered = password;
            return check(entered);
        });
        ok = w->FormCreate();
    }
    // Destroys the window, then clears the pool of settings files before starting again. The new
    // window therefore reads what was written to disk.
    void Restart() {
        w->FormDestroy();
        w.reset();
        IniPool().Clear();
        Start();
    }
    // The window is reset before the pool is cleared, so anything the window writes while closing
    // still goes into the pool first.
    ~Run() {
        w.reset();
        IniPool().Clear();
    }
    // Flushes pending settings writes so that the bytes read are what the file holds now.
    std::string Ini() {
        FlushIniFiles();
        return ReadBytes(GetIniFileName());
    }
    std::string Key(const char* section, const char* key) {
        return IniReadString(GetIniFileName(), section, key, "<none>");
    }
    TempDir dir;
    std::unique_ptr<TMainZtForm> w;
    QString password;
    bool ok = false;

private:
    TrayDesktop desktop_;
};

}  // namespace

class OptionsCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // Text typed into the quick filter is filtered before the options open,
    // not half a second later under them.
    void pendingQuickFilterIsAppliedFirst() {
        Run r;
        QVERIFY(r.ok);
        r.w->Tree().SelectNode(r.w->Tree().ContactsRoot());
        QCOMPARE(r.w->ContactsView()->model()->rowCount(), 2);
        auto* filter = r.w->findChild<QuickFilter*>();
        QVERIFY(filter);
        r.w->Command(Cmd::QuickFilterAction)->trigger();
        QVERIFY(filter->IsQuickFilterOn());
        // Typing only starts the filter's delay timer. The list still shows both contacts until
        // the timer fires.
        filter->QFilterComboBox->setEditText(QString::fromUtf8("Петрова"));
        QVERIFY(filter->QFilterTimer->isActive());
        int rowsUnderOptions = -1;
        // The row count is read from inside the open dialog. Only one row shows that the pending
        // filter ran before the dialog appeared, and the stopped timer shows it will not run again
        // under it.
        RunOptions(
            *r.w, [&](OptionsAccess&) { rowsUnderOptions = r.w->ContactsView()->model()->rowCount(); },
            false);
        QCOMPARE(rowsUnderOptions, 1);
        QVERIFY(!filter->QFilterTimer->isActive());
    }

    void cancelChangesNothing() {
        Run r;
        QVERIFY(r.ok);
        r.w->SaveSettings();
        auto cancelled = [&r] {
            RunOptions(
                *r.w,
                [](OptionsAccess& d) {
                    // No updater: its start-up item is off and cannot be set.
                    QVERIFY(!d.GetStartupOption(5));
                    QVERIFY(!d.StartupOptionsCLB->ItemEnabled(5));
                    // Each change here would alter the settings file, the data file, the
                    // highlighters or the toolbar if OK took it over, so Cancel is checked against
                    // all of them.
                    d.SetVOption(6, !d.GetVOption(6));
                    d.PrefixEdit->setCurrentText("8");
                    d.UseGuardian->setChecked(true);
                    d.PasswordEdit1->setText("x");
                    d.PasswordEdit2->setText("x");
                    d.SetHighlighters("changed");
                    d.ClearToolbar();
                },
                false);
        };
        // Every key read is listed in the file with its value, so the first
        // opening may add the keys of the window that were missing, with
        // their defaults; no line already there changes.
        const std::string first = r.Ini();
        cancelled();
        const std::string listed = r.Ini();
        std::istringstream lines(first);
        for (std::string line; std::getline(lines, line);)
            QVERIFY2(line.rfind("LastSaveDateTime", 0) == 0 || listed.find(line) != std::string::npos, line.c_str());

        // Snapshot of everything after one cancel. A second cancel must leave each part exactly as
        // it was.
        const std::string data = ReadBytes(r.dir.path() / kDataFileName);
        const std::string toolbar = SaveToolbarLayout(&r.w->ToolBar());
        const std::string rules = r.w->Options().Highlighters;
        const StringList dataSettings = r.w->DataFileSettings();
        cancelled();
        QCOMPARE(r.Ini(), listed);
        QCOMPARE(ReadBytes(r.dir.path() / kDataFileName), data);
        QCOMPARE(SaveToolbarLayout(&r.w->ToolBar()), toolbar);
        QCOMPARE(r.w->Options().Highlighters, rules);
        QCOMPARE(r.w->DataFileSettings(), dataSettings);
        QVERIFY(!r.w->DataModified());
    }

    void eachOptionActsAtOnceAndIsSaved() {
        // One option: the control change, the effect checked on the window at once, and the
        // section, key and text expected in the settings file. A null section skips the file
        // check.
        struct Case {
            const char* what;
            Answer change;
            std::function<bool(TMainZtForm&)> effect;
            const char* section;
            const char* key;
            const char* stored;
        };
        // The cases run in order on a single window, so each starts from what the previous OK
        // left. Showing and then hiding the alphabet checks both directions.
        const Case cases[] = {
            {"alphabet shown", [](auto& d) { d.SetVOption(6, true); },
             [](TMainZtForm& w) { return w.Tree().AlphabetRoot().isValid(); }, "MainWindow", "ShowAlphabet", "1"},
            {"alphabet hidden", [](auto& d) { d.SetVOption(6, false); },
             [](TMainZtForm& w) { return !w.Tree().AlphabetRoot().isValid(); }, "MainWindow", "ShowAlphabet", "0"},
            {"two-coloured rows", [](auto& d) { d.SetVOption(8, true); },
             [](TMainZtForm& w) {
                 auto* m = w.Lists().ContactModel();
                 // The row background role is only checked for being set, and needs at least two
                 // rows to mean anything.
                 return m->rowCount() > 1 && m->data(m->index(0, 0), Qt::BackgroundRole).isValid();
             },
             "MainWindow", "TwoColorMode", "1"},
            {"pane without e-mails", [](auto& d) { d.SetShowDetContactField(2, false); },
             [](TMainZtForm& w) { return !w.Options().Details.PrintEmails; }, "Details", "PrintEmails", "0"},
            {"dial prefix", [](auto& d) { d.PrefixEdit->setCurrentText("8,"); },
             [](TMainZtForm& w) { return w.Options().DialPrefix == "8,"; }, "PhoheSettings", "DialPrefix", "8,"},
            {"grid lines off", [](auto& d) { d.SetSampleGridLines(false); },
             [](TMainZtForm& w) { return !w.Lists().GridLines(); }, "MainWindow", "GridLines", "0"},
            {"no menu pictures", [](auto& d) { d.SetVOption(0, false); },
             [](TMainZtForm& w) { return !w.Command(Cmd::ParametersAction)->isIconVisibleInMenu(); }, "MainWindow",
             "PicturesInMenu", "0"},
            {"big buttons", [](auto& d) { d.SetVOption(15, true); },
             [](TMainZtForm& w) { return w.ToolBar().iconSize() == QSize(24, 24); }, "ToolBar", "BigButtons", "1"},
            {"expression search", [](auto& d) { d.SetFilterOption(1, true); },
             [](TMainZtForm& w) { return w.Lists().UseRegExpSearch; }, "MainWindow", "UseRegExpSearch", "1"},
            {"clipboard watched", [](auto& d) { d.SetVOption(9, true); },
             [](TMainZtForm& w) { return w.Options().MonitorClipboardChanges; }, "MainWindow",
             "MonitorClipboardChanges", "1"},
            {"tab pictures off", [](auto& d) { d.SetVOption(1, false); }, [](TMainZtForm&) { return true; },
             "PropWindow", "ShowPicturesInTabs", "0"},
            {"lock interval in seconds", [](auto& d) { d.LockIntervalUpDown->setValue(7); },
             [](TMainZtForm& w) { return w.Options().MinimizationLockTimeOut == 7000; }, "MainWindow",
             "MinimizationLockTimeOut", "7000"},
            {"list font", [](auto& d) { d.SetSampleFont(QFont("Sans", 17)); },
             [](TMainZtForm& w) {
                 return w.Lists().ContactsView()->font().pointSize() == 17 && w.Tree().font().pointSize() == 17;
             },
             nullptr, nullptr, nullptr},
            {"list colour", [](auto& d) { d.SetSampleColor(QColor(1, 2, 3)); },
             [](TMainZtForm& w) {
                 // QColor(1,2,3) is stored as the integer 0x030201 = 197121, with red in the
                 // lowest byte. In the same way, the link colour QColor(0,0,255) becomes 0xff0000
                 // = 16711680.
                 return w.Lists().ContactsView()->palette().color(QPalette::Base) == QColor(1, 2, 3);
             },
             "MainWindow", "ListColor", "197121"},
            {"web link colour", [](auto& d) { d.SetSampleLabelColor(d.WWWAdressColorSample, QColor(0, 0, 255)); },
             [](TMainZtForm& w) { return w.Options().HLWeb == 0xff0000; }, "HLColors", "Web", "16711680"},
            {"redial on busy", [](auto& d) { d.RedialOnBusyCB->setChecked(true); },
             [](TMainZtForm& w) { return w.Options().RedialOnBusy; }, "PhoheSettings", "RedialOnBusy", "1"},
            {"memo Ctrl action", [](auto& d) { d.MemosCtrlDblClickRG->SetItemIndex(1); },
             [](TMainZtForm& w) { return w.Lists().MCtrlDblAction == 1; }, "MainWindow", "MCtrlDblAction", "1"},
            {"records not dragged", [](auto& d) { d.SetVOption(11, false); },
             [](TMainZtForm& w) { return !w.Lists().ContactsView()->dragEnabled() && !w.Lists().TasksView()->dragEnabled(); },
             "MainWindow", "EnableDragNDrop", "0"},
            {"groups not dragged", [](auto& d) { d.SetVOption(12, false); },
             [](TMainZtForm& w) { return !w.Tree().dragEnabled(); }, "MainWindow", "EnableGroupsDragNDrop", "0"},
        };
        Run r;
        QVERIFY(r.ok);
        // Each case opens the options, changes one control and presses OK. The effect is checked
        // on the window before the file.
        for (const Case& c : cases) {
            RunOptions(*r.w, c.change);
            QVERIFY2(c.effect(*r.w), c.what);
            if (c.section) QCOMPARE(r.Key(c.section, c.key), std::string(c.stored));
        }
    }

    // The activation key is let go while the window is open (it must not
    // hide the window under its own options, nor stay taken while a new one
    // is chosen) and grabbed again however the window closes.
    void hotKeyIsOffWhileTheWindowIsOpen() {
        using Calls = std::vector<std::string>;
        // fromOpening lists the hot-key calls from the opening on. There is always an ungrab on
        // opening, then a grab after closing: the old key when cancelled, the new one when
        // changed, and none when the key is removed.
        struct Case {
            const char* what;
            bool ok;
            int key;       // typed into the window; -1 leaves it
            bool failing;  // the tray host fails while the values are taken back
            Calls fromOpening;
        };
        const Case cases[] = {
            {"cancelled", false, 0x6042, false, {"ungrab", "grab 97 12"}},
            {"new key", true, 0x6042, false, {"ungrab", "grab 98 5"}},
            {"key removed", true, 0, false, {"ungrab"}},
            {"failure while taking back", true, -1, true, {"ungrab", "grab 97 12"}},
        };
        for (const Case& c : cases) {
            // A fresh desktop and window for each case, so each list of calls starts with the
            // start-up grab.
            TestDesktop desk;
            Run r({}, desk.Desktop());
            QVERIFY(r.ok);
            // Calls made after this point are counted from opened.
            QVERIFY2(!desk.hotKey->calls.empty() && desk.hotKey->calls.back() == "grab 97 12", c.what);
            const size_t opened = desk.hotKey->calls.size();
            auto since = [&] { return Calls(desk.hotKey->calls.begin() + opened, desk.hotKey->calls.end()); };
            Calls whileOpen;
            bool thrown = false;
            try {
                RunOptions(
                    *r.w,
                    [&](OptionsAccess& d) {
                        // Taken while the dialog is open, so whileOpen holds exactly the calls
                        // made by opening it.
                        whileOpen = since();
                        if (c.key >= 0) d.AppHotKey->SetHotKey(c.key);
                        // The icon is switched on and the tray then fails to show it while OK
                        // takes the values over. The exception leaves RunOptions and is caught
                        // below. The key must still be grabbed again and the window enabled.
                        if (c.failing) {
                            d.SetVOption(3, true);  // the icon is to be shown
                            desk.tray->failShow = true;
                        }
                    },
                    c.ok);
            } catch (const std::runtime_error&) {
                thrown = true;
            }
            // Cleared before the checks so that closing the window cannot throw again.
            desk.tray->failShow = false;
            QVERIFY2(thrown == c.failing, c.what);
            QVERIFY2(whileOpen == Calls{"ungrab"}, c.what);
            QVERIFY2(since() == c.fromOpening, c.what);
            QVERIFY2(r.w->isEnabled(), c.what);
        }
    }

    // The list colours are kept as the desktop's colour until the user picks
    // another: OK alone must not freeze them to what this theme shows.
    void listColoursStayTheSystemColourUntilChosen() {
        // The system window colour's constant as the settings file writes it, expected while no
        // colour has been chosen.
        const std::string system = std::to_string(kSysColorWindow);
        struct Case {
            const char* what;
            Answer change;
            std::string listColor, color1;
        };
        // The cases run in order on one window. Re-picking the shown colours keeps the system
        // value, while each real choice is stored with red in the lowest byte. The last case shows
        // that an OK with no change keeps the chosen colours.
        const Case cases[] = {
            {"nothing changed", nullptr, system, system},
            {"the shown colours picked again",
             [](OptionsAccess& d) {
                 d.SetSampleColor(d.SampleColor());
                 d.SetSecondColor(d.SecondColor());
             },
             system, system},
            {"second colour chosen", [](OptionsAccess& d) { d.SetSecondColor(QColor(4, 5, 6)); }, system,
             std::to_string(0x060504)},
            {"list colour chosen", [](OptionsAccess& d) { d.SetSampleColor(QColor(1, 2, 3)); },
             std::to_string(0x030201), std::to_string(0x060504)},
            {"a chosen colour kept", nullptr, std::to_string(0x030201), std::to_string(0x060504)},
        };
        Run r;
        QVERIFY(r.ok);
        QCOMPARE(r.w->Options().ListColor, kSysColorWindow);
        for (const Case& c : cases) {
            RunOptions(*r.w, c.change);
            QVERIFY2(r.Key("MainWindow", "ListColor") == c.listColor, c.what);
            QVERIFY2(r.Key("MainWindow", "Color1") == c.color1, c.what);
        }
    }

    // The task log is written from the first task after the option is
    // switched on, and no more once it is off: no restart in between.
    void taskLogSwitchActsAtOnce() {
        // The data file gets a daily task that runs /bin/true, so running it by hand produces a
        // log line when logging is on.
        Run r({}, {}, [](const fs::path& folder) { AddProgramTask(folder, "/bin/true"); });
        QVERIFY(r.ok);
        // Points the task log at the test folder. It is set back to empty at the end.
        SetTaskLogFolder(r.dir.path());
        r.w->Tree().SelectNode(r.w->Tree().TasksRoot());
        RecordListView* tasks = r.w->Lists().TasksView();
        QCOMPARE(tasks->model()->rowCount(), 1);
        // The edit menu's aboutToShow brings the commands up to date. Check task is then enabled
        // for the selected task before it is triggered.
        auto runTask = [&] {
            tasks->selectionModel()->setCurrentIndex(tasks->model()->index(0, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            emit r.w->Menu(MenuId::EditMenu)->aboutToShow();
            QVERIFY(r.w->Command(Cmd::CheckTaskItem)->isEnabled());
            r.w->Command(Cmd::CheckTaskItem)->trigger();
        };
        const fs::path log = r.dir.path() / "kvarnel.tasklog.txt";
        auto lines = [&] {
            const std::string text = ReadBytes(log);
            return std::count(text.begin(), text.end(), '\n');
        };
        auto setLogging = [](bool on) {
            // Item 1 of the task check list switches the log on or off.
            return [on](OptionsAccess& d) { d.C<TCheckListBox>("TaskCheckListBox")->SetChecked(1, on); };
        };

        runTask();
        QCOMPARE(lines(), 0);
        RunOptions(*r.w, setLogging(true));
        runTask();
        QCOMPARE(lines(), 1);
        // A hand-run task is logged as EXEC (MAN), followed by a tab and the program.
        QVERIFY(ReadBytes(log).find("EXEC (MAN):\t/bin/true") != std::string::npos);
        RunOptions(*r.w, setLogging(false));
        runTask();
        QCOMPARE(lines(), 1);
        SetTaskLogFolder({});
    }

    // The toolbar is hidden and the grid toggled by commands after the last save. An unrelated OK
    // must keep both as they now are and write the toolbar as off.
    void stateChangedSinceTheLastSaveStays() {
        Run r;
        r.w->show();
        r.w->Command(Cmd::ToolBarItem)->trigger();
        r.w->Command(Cmd::DisplayGridItem)->trigger();
        const bool grid = r.w->Lists().GridLines();
        RunOptions(*r.w, [](OptionsAccess& d) { d.SetVOption(8, true); });
        QVERIFY(r.w->ToolBar().isHidden());
        QCOMPARE(r.w->Lists().GridLines(), grid);
        QCOMPARE(r.Key("MainWindow", "ToolBar"), std::string("0"));
    }

    void phoneKeysTheWindowWroteSurviveTheSave() {
        Run r;
        // The modem string set in the dialog reaches both the window's options and the settings
        // file.
        RunOptions(*r.w, [](OptionsAccess& d) { d.ModemInitString->setText("ATZ9"); });
        QCOMPARE(r.w->Options().ModemInitString, std::string("ATZ9"));
        QCOMPARE(r.Key("PhoheSettings", "ModemInitString"), std::string("ATZ9"));
    }

    void clearingHistoriesEmptiesTheInputLists() {
        Run r;
        r.w->Options().PhoneDescHistory = {"one"};
        r.w->Options().EvtDescHistory = {"two"};
        // Option 16 empties both input histories when OK is pressed.
        RunOptions(*r.w, [](OptionsAccess& d) { d.SetVOption(16, true); });
        QVERIFY(r.w->Options().PhoneDescHistory.empty());
        QVERIFY(r.w->Options().EvtDescHistory.empty());
    }

    void newPasswordIsHashedAndAcceptedAtNextStart() {
        Run r;
        RunOptions(*r.w, [](OptionsAccess& d) {
            d.UseGuardian->setChecked(true);
            d.SetVOption(3, true);  // the lock needs the tray
            d.AutoLockProgramCB->setChecked(true);
            d.PasswordEdit1->setText("tiger7");
            d.PasswordEdit2->setText("tiger7");
        });
        const StringList& s = r.w->DataFileSettings();
        // Guard and auto-lock are stored with the same marker value, and PWD holds a password
        // hash.
        QCOMPARE(GetValue(s, "onGuard"), std::string("FLPSPV"));
        QCOMPARE(GetValue(s, "AutoLock"), std::string("FLPSPV"));
        QVERIFY(IsPasswordHash(GetValue(s, "PWD")));
        QVERIFY(r.w->DataModified());

        // Restarting with the right password gets the window started.
        r.password = "tiger7";
        r.Restart();
        QVERIFY(r.ok);
        // Kept on with nothing typed: the stored hash stays.
        const std::string hash = GetValue(r.w->DataFileSettings(), "PWD");
        // With the guard kept on and no password typed, the stored hash stays. Turning auto-lock
        // off empties only its key.
        RunOptions(*r.w, [](OptionsAccess& d) { d.AutoLockProgramCB->setChecked(false); });
        QCOMPARE(GetValue(r.w->DataFileSettings(), "PWD"), hash);
        QCOMPARE(GetValue(r.w->DataFileSettings(), "AutoLock"), std::string());

        // With a wrong password, FormCreate fails.
        r.password = "wrong";
        r.Restart();
        QVERIFY(!r.ok);
    }

    void guardOffEmptiesTheThreeKeys() {
        Run r({"onGuard=FLPSPV", "AutoLock=FLPSPV", "PWD=" + HashDataPassword("pw")});
        r.password = "pw";
        // The constructor's start had no password set. This restart with pw is the one the test
        // uses.
        r.Restart();
        QVERIFY(r.ok);
        RunOptions(*r.w, [](OptionsAccess& d) { d.UseGuardian->setChecked(false); });
        // Turning the guard off empties all three keys and marks the data modified.
        for (const char* key : {"onGuard", "AutoLock", "PWD"})
            QCOMPARE(GetValue(r.w->DataFileSettings(), key), std::string());
        QVERIFY(r.w->DataModified());
    }

    // A new column set keeps which contacts are selected and which one is
    // current (here the current one is not among the selected).
    void columnChangeKeepsTheSelection() {
        Run r;
        QVERIFY(r.ok);
        r.w->Tree().SelectNode(r.w->Tree().ContactsRoot());
        RecordLists& lists = r.w->Lists();
        RecordListView* view = lists.ContactsView();
        QCOMPARE(view->model()->rowCount(), 2);
        QItemSelectionModel* selection = view->selectionModel();
        // Row 1 is selected and current. Moving the current index to row 0 with NoUpdate leaves
        // the selection alone.
        selection->setCurrentIndex(view->model()->index(1, 0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
        selection->setCurrentIndex(view->model()->index(0, 0), QItemSelectionModel::NoUpdate);
        const std::vector<TAbstractRecord*> selected = lists.SelectedRecords(lpContacts);
        const TAbstractRecord* current = lists.FocusedRecord(lpContacts);
        QCOMPARE(int(selected.size()), 1);
        QVERIFY(current && current != selected[0]);
        const int columns = view->model()->columnCount();

        // Moves the first available field into the visible columns, so the model gains one column.
        RunOptions(*r.w, [](OptionsAccess& d) {
            d.AvailFListBoxListBox->setCurrentRow(0);
            d.AddFieldSpeedButton->click();
        });
        QCOMPARE(view->model()->columnCount(), columns + 1);
        QCOMPARE(lists.SelectedRecords(lpContacts), selected);
        QCOMPARE(lists.FocusedRecord(lpContacts), current);
        // Whole rows, as a click selects them.
        QVERIFY(selection->isRowSelected(view->ListModel()->RowOf(selected[0]), QModelIndex()));
    }

    void removingEveryColumnGivesTheDefaultSet() {
        Run r;
        auto columns = [&r] { return GetValue(r.w->DataFileSettings(), "AdditionFields"); };
        // Saving first puts the default column set into the settings, as the baseline.
        r.w->SaveDataFile();
        const std::string defaults = columns();
        RunOptions(*r.w, [](OptionsAccess& d) {
            d.AvailFListBoxListBox->setCurrentRow(0);
            d.AddFieldSpeedButton->click();
        });
        r.w->SaveDataFile();
        QVERIFY(columns() != defaults);
        RunOptions(*r.w, [](OptionsAccess& d) {
            // Removes the first visible field until none is left, so OK is given an empty column
            // set.
            while (d.VisibleFListBoxListBox->count() > 0) {
                d.VisibleFListBoxListBox->setCurrentRow(0);
                d.RemoveFieldSpeedButton->click();
            }
        });
        r.w->SaveDataFile();
        // An empty set is saved as the defaults noted at the start.
        QCOMPARE(columns(), defaults);
    }
};

// The widgets need a QApplication. The test object runs under qExec with the command-line
// arguments.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    OptionsCommandsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_options_commands.moc"
