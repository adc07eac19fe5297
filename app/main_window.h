#pragma once
// The main window: group tree | record lists over the detail pane, with its
// menu, tool bar and status bar; it owns the data set for the whole run.
#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/detail_pane.h"
#include "app/main_data.h"
#include "core/contact_fields.h"
#include "core/highlighter_rules.h"
#include "app/private_messages.h"
#include "app/settings_io.h"
#include "core/datetime.h"
#include "core/lock_file.h"
#include "core/strlist.h"
#include "dialogs/password_prompt.h"
#include "ui/zt_form.h"

class QAbstractItemView;
class QHeaderView;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTableWidget;
class QToolBar;

namespace kv {

class GroupTree;
class RecordLists;
class TImageList;

// Whether a close really ends the program or only hides the window.
bool CloseAllowed(bool closeFromTrayOnly, bool forceExit, bool minimizeToTray);

class TMainZtForm : public TZTMainWindow {
    Q_OBJECT
public:
    // Asks the data password; true with the accepted text.  Replaced by tests.
    using PasswordAsker = std::function<bool(const PasswordCheck& check, QString& entered)>;

    TMainZtForm(std::filesystem::path dataFolder, std::unique_ptr<IMainData> data, QWidget* parent = nullptr);
    ~TMainZtForm() override;

    void SetPasswordAsker(PasswordAsker asker) { askPassword_ = std::move(asker); }

    // Lock, load, password, settings.  False: the program is to end at once
    // (wrong password, backup copy put back); nothing was written then.
    bool FormCreate();
    // The end of the run: settings, the final save, then the lock released.
    // Runs once; later calls do nothing.
    void FormDestroy();

    void ApplyLanguage() override;
    void PostMessage(MainMsg msg, int wParam = 0, const QString& text = {});
    void SendMessage(MainMsg msg, int wParam = 0, const QString& text = {});
    // Other parts of the window take over a message (tasks, tray, detail...).
    void SetMessageHandler(MainMsg msg, std::function<void(int wParam, const QString& text)> handler);
    // How 0x90D finds a record by identifier; false when none has it.
    void SetGoToRecordById(std::function<bool(const std::string& id)> f) { goToRecordById_ = std::move(f); }

    void SaveSettings();
    // Moves the tree's selection round the three roots.
    void ShowHideTicker() { ShowHideTickerExecute(); }
    // Throws what the data file throws; does nothing while saving is off.
    void SaveDataFile();
    void QueryEndSession();
    void ExitActionExecute(bool ctrlDown);
    void ShowTodayInStatus();
    // Ctrl+Tab: tree -> the page's list -> the detail pane (or the tree).
    void FocusNextPane();
    void LoadToolbarSettings(const std::string& text);
    QAction* Action(const QString& name) const;
    QMenu* Menu(const QString& name) const;

    // State other parts of the program read and set.
    std::filesystem::path DataFolder;
    TDateTime StartTime = 0;
    TDateTime TaskRefreshTime = 0;
    bool ListsBusy = false;
    bool DataSaveAllowed = false;
    bool DataModified = false;
    bool AppLocked = false;
    bool ForceExit = false;
    bool FirstActivation = true;
    bool MakeBackupCopy = true;  // the first save of the run keeps the old file as "Zt.~zt"
    int AutoSaveTicks = 6;
    int LastDetailIndex[2] = {-1, -1};
    StringList DataFileSettings;
    MainSettings Options;
    IMainData& Data() { return *data_; }
    IniStore* Settings() { return ini_.get(); }
    bool SettingsLoaded() const { return settingsLoaded_; }
    bool Terminating() const { return terminating_; }
    bool LockHeld() const { return lock_.IsLocked(); }

    QTimer timerCheckReminderRecord;
    QToolBar* ToolBar = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusHintPanel = nullptr;
    QLabel* StatusFilterPanel = nullptr;
    QLabel* StatusCountPanel = nullptr;
    QSplitter* MainPanel = nullptr;
    QWidget* TreeAndTickPanel = nullptr;
    kv::GroupTree* GroupTree = nullptr;
    RecordLists* Lists = nullptr;
    TContactFieldsSet ContactFields;
    QStackedWidget* RightNoteBook = nullptr;
    QAbstractItemView* RecordsListView = nullptr;
    QAbstractItemView* MemosListView = nullptr;
    QAbstractItemView* RemindListView = nullptr;
    QWidget* DetailBGPanel = nullptr;
    DetailPane* DetailEdit = nullptr;
    TDetailSettings DetailSettings;
    TDetailHighlightersList Highlighters;
    QWidget* QFilterBGPanel = nullptr;

signals:
    void exitRequested();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateAreas();
    void CreateStatusBar();
    void DefaultToolbar();
    void FillMenu(QMenu* menu, const std::vector<const char*>& items);
    void SetupDropDownButtons();
    void ConnectCommands();
    void UpdateCommands();
    void TreePopupMenuPopup();
    bool InitDataDirectory();
    enum class PasswordResult { NotSet, Right, Wrong };
    PasswordResult CheckDataPassword();
    bool AnswerFailedLoad();
    void Terminate();
    void LoadSettings();
    void ApplyLoadedSettings();
    void ApplyDetailSettings();
    void CollectWidgetSettings();
    void LoadActionShortcuts();
    void Dispatch(MainMsg msg, int wParam, const QString& text);
    void StatusBarResize();
    void SetGridLines(bool on);
    bool GridLines() const;
    void LoadListColumns();
    void SaveListColumns();
    void ApplyListFont(const QFont& font);
    void LoadInterfaceTuneup();
    void BuildGroupTree();
    void ShowStartupFolder();
    void StoreDataFileKeys();
    void SetListsDragMode(bool on);
    void SetGroupsDragMode(bool on);
    void HelpActionUpdate();
    void ShowHideTickerExecute();
    std::string GetTreeState() const;
    void SetTreeState(const std::string& state);
    std::unique_ptr<TImageList> actionImages16_, actionImages24_, treeImages_, contactImages_, memoImages_,
        remindImages_;
    bool treeBuilt_ = false;
    class TimeChangeWatch* timeWatch_ = nullptr;
    bool gridLines_ = true;

    std::unique_ptr<IMainData> data_;
    std::unique_ptr<IniStore> ini_;
    DataDirectoryLock lock_;
    bool lockFailed_ = false;
    bool settingsLoaded_ = false;
    bool destroyed_ = false;
    bool terminating_ = false;
    PasswordAsker askPassword_;
    std::function<bool(const std::string&)> goToRecordById_;
    std::map<int, std::function<void(int, const QString&)>> handlers_;
    std::map<QString, QAction*> actions_;
    std::map<QString, QMenu*> menus_;
};

}  // namespace kv
