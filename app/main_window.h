#pragma once
// The main window: group tree | record lists over the detail pane, with its
// menu, tool bar and status bar; it owns the data set for the whole run.  It
// lays the window out, runs the settings cycle and dispatches the private
// messages; the commands live in the features (app/*_commands.cpp).
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/commands.h"
#include "app/detail_pane.h"
#include "app/main_data.h"
#include "app/private_messages.h"
#include "app/settings_io.h"
#include "app/tray_commands.h"
#include "app/window_feature.h"
#include "core/contact_fields.h"
#include "core/data_session.h"
#include "core/highlighter_rules.h"
#include "core/strlist.h"
#include "dialogs/password_prompt.h"
#include "ui/zt_form.h"

class QAbstractItemView;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;

namespace kv {

class GroupTree;
class RecordLists;
class TImageList;

// Whether a close really ends the program or only hides the window.
bool CloseAllowed(bool closeFromTrayOnly, bool forceExit, bool minimizeToTray);

// What the process hands its main window besides the data: the command line
// it was started with, the desktop its tray reaches and what opens links and
// files.  Tests give their own.
struct WindowEnvironment {
    CommandLine commandLine;
    TrayDesktop trayDesktop;
    // What opens links, documents and programs (not owned); null for the
    // window's own, the desktop's handlers.
    IShellOpen* opener = nullptr;
};

class TMainZtForm : public TZTMainWindow, private WindowShell, private DataAccess, private WindowSettingsHost {
    Q_OBJECT
public:
    // Asks the data password; true with the accepted text.  Replaced by tests.
    using PasswordAsker = std::function<bool(const PasswordCheck& check, QString& entered)>;

    TMainZtForm(std::filesystem::path dataFolder, std::unique_ptr<IMainData> data,
                WindowEnvironment environment = {}, QWidget* parent = nullptr);
    ~TMainZtForm() override;

    void SetPasswordAsker(PasswordAsker asker) { askPassword_ = std::move(asker); }
    // Whether the desktop has a tray to hide in; replaced by tests.
    void SetTrayHostCheck(std::function<bool()> check) { trayHost_ = std::move(check); }

    // Lock, load, password, settings.  False: the program is to end at once
    // (wrong password, backup copy put back); nothing was written then.
    bool FormCreate();
    // The end of the run: settings, the final save, then the lock released.
    // Runs once; later calls do nothing.
    void FormDestroy();
    // At the very end of the process the records go to its owner, which lets
    // the system take them back at once instead of freeing them one by one.
    // The window holds no data afterwards.
    std::unique_ptr<IMainData> TakeData() { return std::move(data_); }

    void ApplyLanguage() override;
    void PostMessage(MainMsg msg, int wParam = 0, const QString& text = {}) override;
    void SendMessage(MainMsg msg, int wParam = 0, const QString& text = {}) override;
    // Other parts of the window take over a message (tasks, tray, detail...).
    void SetMessageHandler(MainMsg msg, std::function<void(int wParam, const QString& text)> handler);

    void SaveSettings();
    // Moves the tree's selection round the three roots.
    void ShowHideTicker();
    // Throws what the data file throws; does nothing while saving is off.
    // Waits for a background save on its way first.
    void SaveDataFile() override;
    void QueryEndSession();
    void ExitActionExecute(bool ctrlDown);
    void ShowTodayInStatus() override;
    // Ctrl+Tab: tree -> the page's list -> the detail pane (or the tree).
    void FocusNextPane();
    void LoadToolbarSettings(const std::string& text);

    // The commands and the parts of the window.
    CommandSet& Commands() { return *commands_; }
    QAction* Command(Cmd id) const { return (*commands_)[id]; }
    QMenu* Menu(MenuId id) const override { return menus_[static_cast<size_t>(id)]; }
    kv::GroupTree& Tree() { return *groupTree_; }
    RecordLists& Lists() { return *lists_; }
    DetailPane& Detail() { return *detailEdit_; }
    QWidget& DetailPanel() { return *detailBGPanel_; }
    QWidget& QuickFilterPanel() { return *qFilterBGPanel_; }
    QToolBar& ToolBar() { return *toolBar_; }
    QStatusBar& StatusBar() { return *statusBar_; }
    QAbstractItemView* ContactsView() const;
    // Going to records and the navigation history (the moves feature).
    NavigationActions& Navigation() { return *navigation_; }
    bool GoToRecord(const TAbstractRecord& record) { return navigation_->GoToRecord(record); }

    // State other parts of the program read and set.
    const std::filesystem::path& DataFolder() const override { return dataFolder_; }
    MainSettings& Options() { return options_; }
    // The entry points of the record and task commands (the tray, the timer).
    RecordActions& Records() { return *records_; }
    TaskActions& Tasks() { return *tasks_; }
    TimerActions& Timers() { return *timers_; }
    // Whether an editor opened from the tray menu is open now.
    bool AddingFromTray() const { return trayAdditions_.Any(); }
    IMainData& Data() { return *data_; }
    // The lock, what the start made of the data file, the saves and the end.
    DataSession& Session() { return session_; }
    bool DataSaveAllowed() const { return session_.MayStore(); }
    bool DataModified() const override { return session_.Modified(); }
    // The first save of the run keeps the old file as "Zt.~zt".
    bool MakeBackupCopy() const { return session_.MakeBackupCopy(); }
    bool SettingsLoaded() const { return settingsLoaded_; }
    bool Terminating() const override { return terminating_; }
    bool LockHeld() const { return session_.LockHeld(); }
    // Asks the password that unlocks the idle lock; replaced by tests.
    void SetUnlockPasswordAsker(PasswordAsker asker) { hooks_.askUnlockPassword = std::move(asker); }
    TrayControl& Tray() { return *trayControl_; }
    TMailer& Mailer() override;
    ActionHistories& Histories() override;

signals:
    void exitRequested();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // WindowShell
    QWidget* Window() override { return this; }
    bool TreeBuilt() const override { return treeBuilt_; }
    void UpdateCommands() override;
    void CloseWindow(bool forceExit) override { ExitActionExecute(forceExit); }
    const TImageList* RecordImages(int page) const override;

    QList<QRect> ScreenAreas() const;
    void PlaceForStart();
    void ApplyPlacement(const QRect& r);
    void CreateMenus();
    void CreateAreas();
    void CreateStatusBar();
    void CreateFeatures();
    void DefaultToolbar();
    void SetupDropDownButtons();
    void ConnectWindow();
    bool InitDataDirectory();
    enum class PasswordResult { NotSet, Right, Wrong };
    PasswordResult CheckDataPassword();
    // True (the run then ends without saving) once an exit was asked.
    bool StartWithdrawn();
    void Terminate();
    bool SaveDataFileInBackground(std::function<void(const SaveResult&)> finished) override;
    // Waits for a save on its way, then puts the window's part of the data
    // file in place; false while saving is off.
    bool PrepareSave();
    // The last save of the run; on failure the user may try again or end
    // without it.
    void SaveAtExit();
    void LoadSettings();
    void ApplyLoadedSettings();
    void CollectWidgetSettings();
    void Dispatch(MainMsg msg, int wParam, const QString& text);
    void StatusBarResize();
    void LoadListColumns();
    void SaveListColumns() override;
    void SetListFont(const QFont& font) override;
    void LoadInterfaceTuneup();
    void BuildGroupTree();
    void ShowStartupFolder();
    void StoreDataFileKeys();
    std::string GetTreeState() const;
    void SetTreeState(const std::string& state);

    // What the views point at is declared first, so it outlives them.
    std::filesystem::path dataFolder_;
    std::unique_ptr<IMainData> data_;
    TContactFieldsSet contactFields_;
    TDetailSettings detailSettings_;
    TDetailHighlightersList highlighters_;
    StringList dataFileSettings_;
    MainSettings options_;
    std::unique_ptr<IniStore> ini_;
    DataSession session_;
    // The desktop opener, mailer, histories and background save the features
    // are given; after the session, which the background save reports to.
    struct Services;
    std::unique_ptr<Services> services_;
    IShellOpen& desktop_;  // the services' own opener, or the one a test gave
    const CommandLine commandLine_;
    // Given to the tray feature when it is made.
    TrayDesktop trayDesktop_;
    std::unique_ptr<TImageList> actionImages16_, actionImages24_, treeImages_, contactImages_, memoImages_,
        remindImages_;

    bool forceExit_ = false;
    bool firstActivation_ = true;
    bool treeBuilt_ = false;
    bool settingsLoaded_ = false;
    bool destroyed_ = false;
    bool terminating_ = false;
    // Whether the window was maximised when last shown: a desktop forgets
    // the state of a window it no longer shows (hidden in the tray).
    bool shownMaximized_ = false;
    class TimeChangeWatch* timeWatch_ = nullptr;
    PasswordAsker askPassword_;
    std::function<bool()> trayHost_ = [this] { return trayControl_->HostAvailable(); };
    std::map<int, std::function<void(int, const QString&)>> handlers_;

    std::unique_ptr<CommandSet> commands_;
    std::vector<QMenu*> menus_;
    // What the features share, and the small state some of them share,
    // made before the features and gone after them.
    std::unique_ptr<FeatureContext> context_;
    AppLock appLock_;
    TrayAdditions trayAdditions_;
    std::unique_ptr<RecordViewer> viewer_;
    // In the order they take messages and enable their commands; the typed
    // pointers below point into it and are set once, when they are made.
    std::vector<std::unique_ptr<WindowFeature>> features_;
    NavigationActions* navigation_ = nullptr;
    TimerActions* timers_ = nullptr;
    StartSteps* startSteps_ = nullptr;
    TaskActions* tasks_ = nullptr;
    RecordActions* records_ = nullptr;
    TrayControl* trayControl_ = nullptr;

    QToolBar* toolBar_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusHintPanel_ = nullptr;
    QLabel* statusFilterPanel_ = nullptr;
    QLabel* statusCountPanel_ = nullptr;
    QSplitter* mainPanel_ = nullptr;
    QSplitter* rightPanel_ = nullptr;
    QWidget* treeAndTickPanel_ = nullptr;
    kv::GroupTree* groupTree_ = nullptr;
    RecordLists* lists_ = nullptr;
    QStackedWidget* rightNoteBook_ = nullptr;
    QWidget* detailBGPanel_ = nullptr;
    DetailPane* detailEdit_ = nullptr;
    QWidget* qFilterBGPanel_ = nullptr;

    // Timers, the automatic save, backups and the start-up checks.
public:
    WindowHooks& Hooks() { return hooks_; }
    // True counts one more change; false takes the data as it stands for
    // saved.
    void SetDataModified(bool modified) override {
        if (modified) session_.MarkChanged();
        else session_.MarkUnchanged();
    }
    StringList& DataFileSettings() override { return dataFileSettings_; }
    bool ListsBusy() const { return context_->ListsBusy(); }
    // The window's first appearance after FormCreate (start switches, missed
    // tasks, event dates), in place of a plain show.
    void AfterStartCheck();

private:
    DataFileContents* Contents() override { return data_->Contents(); }
    IniStore& Ini() override { return *ini_; }
    WindowHooks hooks_;

    // The options window's driver (WindowSettingsHost).
    void ApplyDetailSettings() override;
    void SaveOptions() override { SaveSettings(); }
    TContactFieldsSet& ColumnSet() override { return contactFields_; }
    void CollectFeatureOptions() override {
        for (auto& f : features_) f->CollectSettings(options_);
    }
    void ApplyFeatureOptions() override;
    void ReloadToolbar(const std::string& layout) override { LoadToolbarSettings(layout); }
};

}  // namespace kv
