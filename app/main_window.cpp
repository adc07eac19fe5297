#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QUrl>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTreeView>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <system_error>

#include "app/captions.h"
#include "app/command_line.h"
#include "app/data_password.h"
#include "app/group_tree.h"
#include "app/record_lists.h"
#include "app/toolbar_layout.h"
#include "core/base64.h"
#include "core/data_recovery.h"
#include "core/datafile.h"
#include "core/debug_log.h"
#include "core/format.h"
#include "core/regexpr.h"
#include "core/settings_pool.h"
#include "core/task_log.h"
#include "core/text1251.h"
#include "core/utils.h"
#include "kv_strings.h"
#include "platform/time_change_watch.h"
#include "ui/image_strips.h"
#include "ui/link_painter.h"
#include "ui/msgbox.h"
#include "ui/program_resources.h"
#include "ui/qstr.h"

namespace kv {

namespace fs = std::filesystem;

bool CloseAllowed(bool closeFromTrayOnly, bool forceExit, bool minimizeToTray) {
    return !closeFromTrayOnly || forceExit || !minimizeToTray;
}

namespace {

// Actions of the window.  tag > 0: may stand on the tool bar.  Actions whose
// commands are not part of this window yet stay disabled.
struct ActionDef {
    const char* name;
    int tag;
    const char* shortcut;
    int image = -1;  // frame of the button strip
};
const ActionDef kActions[] = {
    {"AddNewRecAction", 1, "Ctrl+N", 0},        {"EditRecAction", 1, "Ctrl+Return", 1},
    {"DeleteRecAction", 1, "Ctrl+Del", 2},        {"AddGroupAction", 1, "Ctrl+Shift+G", 3},
    {"DeleteGroupAction", 1, "", 4},         {"MoveRecordAction", 1, "", 5},
    {"MoveGroupAction", 1, "", 6},           {"DialAction", 1, "Ctrl+D", 7},
    {"MailAction", 1, "Ctrl+M", 8},                {"GoToWebAction", 1, "Ctrl+W", 9},
    {"FilterAction", 1, "Ctrl+F", 10},        {"GlobalFilterAction", 1, "Ctrl+Shift+F", 11},
    {"ManualDial", 1, "Ctrl+H", 12},                {"CheckDatesAction", 1, "", 13},
    {"PrintAction", 1, "Ctrl+P", 14},         {"CopyToClipboardAction", 1, "Ctrl+C", 15},
    {"DuplicateRecordAction", 1, "", 16},     {"ParametersAction", 1, "", 17},
    {"CreateBakcupAction", 1, "", 18},        {"RestoreBakcupAction", 1, "", 19},
    {"SynchronizeBackupAction", 1, "", 20},   {"ExportDataAction", 1, "", 21},
    {"ImportDataAction", 1, "", 22},          {"DialHistoryAction", 1, "Ctrl+Shift+D", 23},
    {"MailHistoryAction", 1, "Ctrl+Shift+M", 24},         {"WebHistoryAction", 1, "Ctrl+Shift+W", 25},
    {"TasksHistoryAction", 1, "", 26},        {"ClipboardHistoryAction", 1, "", 27},
    {"HelpAction", 1, "", 28},              {"AboutAction", 1, "", 29},
    {"ExitAction", 1, "", 30},           {"UpdateTreeAction", 0, "", 31},
    {"HelpTipAction", 0, ""},             {"RenameGroupAction", 1, "", 32},
    {"PrintDetailAction", 0, ""},         {"GotoGurrentRecGroupAction", 0, "Ctrl+O"},
    {"OpenDetailLinkAction", 0, ""},      {"MailDetailAction", 0, ""},
    {"OpenDetailFileAction", 0, ""},      {"OpenDetailFileFolderAction", 0, ""},
    {"DialDetailNumberAction", 0, ""},    {"PrintCurrentGroupAction", 0, ""},
    {"ChangePictureAction", 0, "", 33},       {"SendCurrentGroupToExcelAction", 1, "", 34},
    {"CreateReminderForCMAction", 0, "", 35}, {"GotoToReminderAssotiationAction", 0, "", 36},
    {"MailSelectedItemAction", 0, ""},    {"QuickFilterAction", 1, "Ctrl+Q", 37},
    {"stDefaultAction", 0, "Ctrl+1"},           {"stRedAction", 0, "Ctrl+R"},
    {"stGreenAction", 0, "Ctrl+G"},             {"stBlueAction", 0, "Ctrl+B"},
    {"stUnderlineAction", 0, "Ctrl+U"},         {"stStrikeoutAction", 0, "Ctrl+S"},
    // Menu items that are no actions in the form but behave alike here.
    {"ToolBarItem", 0, ""},               {"StatusLineItem", 0, ""},
    {"DisplayGridItem", 0, ""},           {"ShowHideDetailWindow", 0, "", 38},
    {"EmptyGroupItem", 0, ""},
    {"FontGroupItem", 0, ""},             {"ShowMainWndFromTray", 0, ""},
    {"AddContactRecFromTrayItem", 0, ""}, {"AddMemoFromTrayItem", 0, ""},
    {"AddRemindFromTrayItem", 0, ""},     {"HistoryClpItem", 0, ""},
    {"CloseAppFromTrayItem", 0, ""},      {"CopyDetailItem", 0, ""},
    {"SelectAllDetailItem", 0, ""},       {"SetBigFontDetailItem", 0, ""},
    {"SetMiddleFontDetailItem", 0, ""},   {"SetSmallFontDetailItem", 0, ""},
    {"SetVerySmallFontDetailItem", 0, ""}, {"ActiveSelectedTaskItem", 0, ""},
    {"CheckTaskItem", 0, "", 39},         {"DeleteOldTasksItem", 0, ""},
    {"ShowHideTicker", 0, ""},
    {"NavigationHistoryGotoPriorAction", 0, "Ctrl+Alt+Left"},
    {"NavigationHistoryGotoNextAction", 0, "Ctrl+Alt+Right"},
    {"GoToAlphabetTreeItem", 0, "Ctrl+A"},
    {"PhonePopupAction", 0, "Alt+D"},     {"MailPopupAction", 0, "Alt+M"},
    {"WebPopupAction", 0, "Alt+W"},
};

// The menu bar: a menu's items, "-" a separator, ">Name" a sub-menu whose
// items follow up to "<".
struct MenuDef {
    const char* name;
    std::vector<const char*> items;
};
const MenuDef kMenus[] = {
    {"FileMenu", {"ExportDataAction", "ImportDataAction", "-", ">BackupMenu", "CreateBakcupAction",
                  "RestoreBakcupAction", "SynchronizeBackupAction", "<", "-", "PrintAction",
                  "PrintCurrentGroupAction", "SendCurrentGroupToExcelAction", "-", "ExitAction"}},
    {"EditMenu", {"AddNewRecAction", "EditRecAction", "DeleteRecAction", "DuplicateRecordAction",
                  "CopyToClipboardAction", "MoveRecordAction", "GotoGurrentRecGroupAction", "-", "AddGroupAction", "RenameGroupAction",
                  "DeleteGroupAction", "MoveGroupAction", "-", ">StyleMenu",
                  "stDefaultAction", "stRedAction", "stGreenAction", "stBlueAction", "stUnderlineAction",
                  "stStrikeoutAction", "<", "ChangePictureAction"}},
    {"ViewMenu", {"ToolBarItem", "StatusLineItem", "DisplayGridItem", "ShowHideDetailWindow", "-",
                  "FontGroupItem", "QuickFilterAction", "UpdateTreeAction"}},
    {"ServiceMenu", {"FilterAction", "GlobalFilterAction", "-", "DialAction", "ManualDial", "MailAction",
                     "GoToWebAction", "-", "CheckDatesAction", "CreateReminderForCMAction", "-",
                     "ParametersAction"}},
    {"HistoryMenu", {"DialHistoryAction", "MailHistoryAction", "WebHistoryAction", "TasksHistoryAction",
                     "ClipboardHistoryAction"}},
    {"HelpMenu", {"HelpAction", "HelpTipAction", "-", "AboutAction"}},
};

// The group tree's pop-up menu, in the order users know it.
const std::vector<const char*> kTreePopupItems = {
    "AddGroupAction", "DeleteGroupAction", "EmptyGroupItem", "-", "MoveGroupAction", "RenameGroupAction", "-",
    ">ListGroupItem", "PrintCurrentGroupAction", "SendCurrentGroupToExcelAction", "<", "-", "UpdateTreeAction",
    "-", "HelpTipAction"};

// Actions reached by their shortcut only.
const char* const kWindowShortcutActions[] = {"ShowHideTicker", "NavigationHistoryGotoPriorAction",
                                              "NavigationHistoryGotoNextAction", "GoToAlphabetTreeItem",
                                              "PhonePopupAction", "MailPopupAction", "WebPopupAction"};

// The style commands and the tag each hands to the record lists.
const std::pair<const char*, int> kStyleActions[] = {{"stDefaultAction", 1}, {"stRedAction", 3},
                                                     {"stGreenAction", 4},   {"stBlueAction", 5},
                                                     {"stUnderlineAction", 7}, {"stStrikeoutAction", 8}};

const char* const kDefaultToolbar[] = {"AddNewRecAction", "EditRecAction", "DeleteRecAction", "-",
                                       "DialAction", "MailAction", "GoToWebAction", "-",
                                       "FilterAction", "QuickFilterAction", "PrintAction", "-",
                                       "ParametersAction", "ExitAction"};

QHeaderView* HeaderOf(QAbstractItemView* view) { return static_cast<QTreeView*>(view)->header(); }

}  // namespace

TMainZtForm::TMainZtForm(fs::path dataFolder, std::unique_ptr<IMainData> data, QWidget* parent)
    : TZTMainWindow(parent), DataFolder(std::move(dataFolder)), data_(std::move(data)) {
    setObjectName("TMainZtForm");
    InitProgramResources();
    // Every setting, the window font included, lives in the data folder.
    SetIniFolder(DataFolder);
    askPassword_ = [](const PasswordCheck& check, QString& entered) {
        return AskPassword(check, false, QString::fromStdString(GetCmdLinePassword()), entered);
    };
    CreateActions();
    CreateMenus();
    CreateAreas();
    CreateStatusBar();
    DefaultToolbar();
    ConnectCommands();
    timerCheckReminderRecord.setInterval(10000);
    resize(800, 600);
    Loaded();
}

TMainZtForm::~TMainZtForm() { FormDestroy(); }

// ------------------------------------------------------------ building

void TMainZtForm::CreateActions() {
    for (const auto& def : kActions) {
        auto* a = new QAction(this);
        a->setObjectName(def.name);
        a->setProperty("tag", def.tag);
        if (*def.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut)));
        a->setEnabled(false);
        actions_[def.name] = a;
    }
    QAction* exit = Action("ExitAction");
    exit->setEnabled(true);
    connect(exit, &QAction::triggered, this,
            [this] { ExitActionExecute(QApplication::queryKeyboardModifiers() & Qt::ControlModifier); });
    QAction* closeFromTray = Action("CloseAppFromTrayItem");
    closeFromTray->setEnabled(true);
    connect(closeFromTray, &QAction::triggered, this, [this] {
        ForceExit = true;
        close();
    });
    QAction* help = Action("HelpAction");
    connect(help, &QAction::triggered, this, [] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(GetHelpFileName().string())));
    });
    HelpActionUpdate();
    connect(Action("ShowHideTicker"), &QAction::triggered, this, &TMainZtForm::ShowHideTickerExecute);
    for (const char* name : {"ToolBarItem", "StatusLineItem", "DisplayGridItem"}) {
        Action(name)->setCheckable(true);
        Action(name)->setEnabled(true);
    }
    Action("ToolBarItem")->setChecked(true);
    Action("StatusLineItem")->setChecked(true);
    connect(Action("ToolBarItem"), &QAction::toggled, this, [this](bool on) { ToolBar->setVisible(on); });
    connect(Action("StatusLineItem"), &QAction::toggled, this, [this](bool on) { StatusBar->setVisible(on); });
    connect(Action("DisplayGridItem"), &QAction::triggered, this, [this] { SetGridLines(!GridLines()); });
}

void TMainZtForm::FillMenu(QMenu* menu, const std::vector<const char*>& items) {
    QMenu* target = menu;
    for (const char* item : items) {
        const QString name = QString::fromLatin1(item);
        if (name == "-") target->addSeparator();
        else if (name == "<") target = menu;
        else if (name.startsWith('>')) {
            target = menu->addMenu(QString());
            target->setObjectName(name.mid(1));
            menus_[name.mid(1)] = target;
        } else target->addAction(Action(name));
    }
}

void TMainZtForm::CreateMenus() {
    for (const auto& def : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString());
        menu->setObjectName(def.name);
        menus_[def.name] = menu;
        FillMenu(menu, def.items);
    }
    auto* tree = new QMenu(this);
    tree->setObjectName("TreePopupMenu");
    menus_["TreePopupMenu"] = tree;
    FillMenu(tree, kTreePopupItems);
    Action("EmptyGroupItem")->setVisible(false);
    // The drop-down menus of the dial, mail and web buttons.
    for (const char* name : {"PhonesPopupMenu", "EmailPopUpMenu", "WebPopUpMenu"}) {
        auto* m = new QMenu(this);
        m->setObjectName(name);
        menus_[name] = m;
    }
    for (const char* name : kWindowShortcutActions) addAction(Action(name));
    connect(Menu("ViewMenu"), &QMenu::aboutToShow, this,
            [this] { Action("DisplayGridItem")->setChecked(GridLines()); });
    connect(Menu("HelpMenu"), &QMenu::aboutToShow, this, &TMainZtForm::HelpActionUpdate);
}

void TMainZtForm::CreateAreas() {
    MainPanel = new QSplitter(Qt::Horizontal, this);
    MainPanel->setObjectName("MainPanel");
    TreeAndTickPanel = new QWidget(MainPanel);
    TreeAndTickPanel->setObjectName("TreeAndTickPanel");
    auto* treeLayout = new QVBoxLayout(TreeAndTickPanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    GroupTree = new kv::GroupTree(TreeAndTickPanel);
    GroupTree->setObjectName("GroupTree");
    treeLayout->addWidget(GroupTree);

    auto* right = new QSplitter(Qt::Vertical, MainPanel);
    right->setObjectName("RightPanel");
    auto* notebookPanel = new QWidget(right);
    notebookPanel->setObjectName("NotebookBGPanel");
    auto* notebookLayout = new QVBoxLayout(notebookPanel);
    notebookLayout->setContentsMargins(0, 0, 0, 0);
    QFilterBGPanel = new QWidget(notebookPanel);
    QFilterBGPanel->setObjectName("QFilterBGPanel");
    auto* filterLayout = new QHBoxLayout(QFilterBGPanel);
    filterLayout->setContentsMargins(2, 2, 2, 2);
    auto* filterLabel = new QLabel(QFilterBGPanel);
    filterLabel->setObjectName("QFilterLabel");
    filterLayout->addWidget(filterLabel);
    filterLayout->addStretch();
    QFilterBGPanel->hide();
    notebookLayout->addWidget(QFilterBGPanel);
    RightNoteBook = new QStackedWidget(notebookPanel);
    RightNoteBook->setObjectName("RightNoteBook");
    notebookLayout->addWidget(RightNoteBook);
    Lists = new RecordLists(RightNoteBook);
    RecordsListView = Lists->ContactsView();
    MemosListView = Lists->MemosView();
    RemindListView = Lists->TasksView();
    const char* names[] = {"RecordsListView", "MemosListView", "RemindListView"};
    QAbstractItemView* views[] = {RecordsListView, MemosListView, RemindListView};
    for (int i = 0; i < 3; ++i) {
        views[i]->setObjectName(names[i]);
        views[i]->setProperty("tag", i + 1);
    }
    RightNoteBook->addWidget(RecordsListView);
    RightNoteBook->addWidget(MemosListView);
    RightNoteBook->addWidget(RemindListView);

    DetailBGPanel = new QWidget(right);
    DetailBGPanel->setObjectName("DetailBGPanel");
    auto* detailLayout = new QVBoxLayout(DetailBGPanel);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    DetailEdit = new DetailPane(DetailBGPanel);
    DetailEdit->setObjectName("DetailEdit");
    DetailEdit->SetSettings(&DetailSettings);
    DetailEdit->SetRules(&Highlighters);
    detailLayout->addWidget(DetailEdit);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    MainPanel->setStretchFactor(1, 1);
    setCentralWidget(MainPanel);

    // A bad expression in the quick filter is reported once, before any record
    // is tried; it must not travel on through Qt's event loop.
    connect(GroupTree, &GroupTree::nodeSelected, this, [this](int image, const std::string& path) {
        try {
            Lists->ShowNode(image, path);
        } catch (const ERegExpr& e) {
            ShowError(this, std::string(e.what()));
        }
    });
    connect(GroupTree, &GroupTree::captionChanged, this, &QWidget::setWindowTitle);
    connect(GroupTree, &GroupTree::dataModified, this, [this] { DataModified = true; });
    connect(Lists, &RecordLists::dataModified, this, [this] { DataModified = true; });
    connect(Lists, &RecordLists::pageChanged, RightNoteBook, &QStackedWidget::setCurrentIndex);
    connect(Lists, &RecordLists::statusChanged, this, [this](const QString& filter, const QString& counts) {
        StatusFilterPanel->setText(filter);
        StatusCountPanel->setText(counts);
    });
    DetailEdit->SetRecordLists(Lists);
    connect(DetailEdit, &DetailPane::fontStyleChosen, this, [this](int style) {
        Options.DetailFontStyle = style;
        ApplyDetailSettings();
    });

    ToolBar = addToolBar(QString());
    ToolBar->setObjectName("ToolBar");
    ToolBar->setMovable(false);
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TMainZtForm::CreateStatusBar() {
    StatusBar = statusBar();
    StatusBar->setObjectName("StatusBar");
    StatusHintPanel = new QLabel(" ", StatusBar);
    StatusFilterPanel = new QLabel(StatusBar);
    StatusCountPanel = new QLabel(StatusBar);
    StatusBar->addWidget(StatusHintPanel, 1);
    StatusBar->addPermanentWidget(StatusFilterPanel);
    StatusBar->addPermanentWidget(StatusCountPanel);
    StatusBarResize();
}

void TMainZtForm::DefaultToolbar() {
    for (const char* name : kDefaultToolbar) {
        if (std::string(name) == "-") ToolBar->addSeparator();
        else ToolBar->addAction(Action(name));
    }
    SetupDropDownButtons();
}

void TMainZtForm::SetupDropDownButtons() {
    const std::pair<const char*, const char*> dropDowns[] = {
        {"DialAction", "PhonesPopupMenu"}, {"GoToWebAction", "WebPopUpMenu"}, {"MailAction", "EmailPopUpMenu"}};
    for (const auto& [action, menu] : dropDowns) {
        if (auto* button = qobject_cast<QToolButton*>(ToolBar->widgetForAction(Action(action)))) {
            button->setMenu(Menu(menu));
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

void TMainZtForm::ConnectCommands() {
    connect(Action("AddGroupAction"), &QAction::triggered, this, [this] { GroupTree->AddGroup(); });
    connect(Action("DeleteGroupAction"), &QAction::triggered, this, [this] { GroupTree->DeleteGroup(); });
    connect(Action("RenameGroupAction"), &QAction::triggered, this, [this] { GroupTree->RenameGroup(); });
    connect(Action("UpdateTreeAction"), &QAction::triggered, this, [this] {
        if (treeBuilt_) GroupTree->BuildGroupTree();
    });
    connect(Action("GoToAlphabetTreeItem"), &QAction::triggered, this, [this] { GroupTree->GoToAlphabetTreeItem(); });
    for (const auto& [name, tag] : kStyleActions)
        connect(Action(name), &QAction::triggered, this, [this, tag = tag] { Lists->ChangeDrawStyle(tag); });

    GroupTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GroupTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        TreePopupMenuPopup();
        Menu("TreePopupMenu")->popup(GroupTree->viewport()->mapToGlobal(pos));
    });
    connect(Menu("EditMenu"), &QMenu::aboutToShow, this, &TMainZtForm::UpdateCommands);
    connect(GroupTree, &GroupTree::nodeSelected, this, &TMainZtForm::UpdateCommands);
    connect(GroupTree, &GroupTree::groupsChanged, this, &TMainZtForm::UpdateCommands);
    connect(Lists, &RecordLists::listSelectionChanged, this, &TMainZtForm::UpdateCommands);

    // The form previews Ctrl+Tab before any control can take it.
    auto* focusWalk = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    focusWalk->setObjectName("FocusWalkShortcut");
    connect(focusWalk, &QShortcut::activated, this, &TMainZtForm::FocusNextPane);
    UpdateCommands();
}

void TMainZtForm::UpdateCommands() {
    const bool tree = treeBuilt_;
    Action("AddGroupAction")->setEnabled(tree && GroupTree->CanAddGroup());
    Action("DeleteGroupAction")->setEnabled(tree && GroupTree->CanDeleteGroup());
    Action("RenameGroupAction")->setEnabled(tree && GroupTree->CanRenameGroup());
    Action("UpdateTreeAction")->setEnabled(tree);
    Action("GoToAlphabetTreeItem")->setEnabled(tree);
    for (const auto& style : kStyleActions) Action(style.first)->setEnabled(tree);
    Menu("StyleMenu")->setEnabled(tree && !Lists->SelectedRecords(Lists->CurrentPage()).empty());
}

void TMainZtForm::TreePopupMenuPopup() {
    UpdateCommands();
    const bool ctrl = QApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    const QAbstractItemModel* contacts = RecordsListView->model();
    Action("EmptyGroupItem")->setVisible(
        treeBuilt_ && GroupTree->EmptyGroupItemVisible(ctrl, contacts ? contacts->rowCount() : 0));
}

void TMainZtForm::FocusNextPane() {
    QWidget* focus = QApplication::focusWidget();
    auto inside = [focus](QWidget* w) { return focus && (focus == w || w->isAncestorOf(focus)); };
    QWidget* target = GroupTree;
    if (inside(GroupTree)) {
        target = RightNoteBook->currentWidget();
    } else if (inside(RecordsListView) || inside(MemosListView) || inside(RemindListView)) {
        if (DetailBGPanel->isVisible()) target = DetailEdit;
    }
    if (target) target->setFocus(Qt::ShortcutFocusReason);
}

QAction* TMainZtForm::Action(const QString& name) const {
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* TMainZtForm::Menu(const QString& name) const {
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

void TMainZtForm::ApplyLanguage() {
    setWindowTitle(ToQ(LoadStr(Str::StartProductTitle)));
    ApplyMainCaptions(this);
    LoadActionShortcuts();
}

void TMainZtForm::StatusBarResize() {
    const QFontMetrics fm(StatusBar->font());
    const int pad = 2 * StatusBar->sizeHint().height();
    StatusFilterPanel->setMinimumWidth(fm.horizontalAdvance(ToQ(LoadStr(Str::MainStatusFilterSample))) + pad);
    StatusCountPanel->setMinimumWidth(
        fm.horizontalAdvance(ToQ(Format(LoadStr(Str::MainStatusCountSample), {65535, 65535}))) + pad);
    ShowTodayInStatus();
}

void TMainZtForm::ShowTodayInStatus() {
    StatusBar->setToolTip(
        ToQ(Format(LoadStr(Str::MainTodayInStatus), {FormatDateTime("dd-mmm-yyyy (dddd), hh:mm", Now())})));
}

bool TMainZtForm::GridLines() const { return gridLines_; }

void TMainZtForm::SetGridLines(bool on) {
    gridLines_ = on;
    // A report list has no grid of its own: the cells get thin borders.
    const QString grid = on ? QStringLiteral("QTreeView::item { border-right: 1px solid palette(midlight);"
                                             " border-bottom: 1px solid palette(midlight); }")
                            : QString();
    for (QAbstractItemView* v : {RecordsListView, MemosListView, RemindListView}) v->setStyleSheet(grid);
}

// ------------------------------------------------------------ start

bool TMainZtForm::InitDataDirectory() {
    if (lock_.LockDataDirectory(DataFolder)) return true;
    // Without the lock nothing of the data folder is written in this run.
    IniPool().SetWritesAllowed(false);
    SetTaskLogFolder({});
    for (int i = 0; i < 3; ++i) {
        QApplication::beep();
        QThread::msleep(100);
    }
    ShowWarning(this, lock_.FailureText(DataFolder));
    return false;
}

bool TMainZtForm::FormCreate() {
    StartTime = Now();
    SetIniFolder(DataFolder);
    lockFailed_ = !InitDataDirectory();
    // Reads stay in memory: nothing reaches the disk before the password passed.
    ini_ = std::make_unique<IniStore>(GetIniFileName());
    LoadInterfaceTuneup();
    AutoSaveTicks = GetAutoSaveInterval() / 10;
    AppLocked = false;
    DataModified = false;
    DataSaveAllowed = false;

    const bool fresh = !fs::exists(DataFolder / "Zt.zt") && !fs::exists(DataFolder / "Zt.~zt");
    PasswordResult password = PasswordResult::NotSet;
    bool loaded = true;
    try {
        // A first start has nothing to load: it begins with an empty data set.
        if (!fresh) data_->Load(DataFolder, DataFileSettings);
        password = CheckDataPassword();
    } catch (const std::exception& e) {
        LogDebugFmt("LOAD: %s", {e.what()});
        loaded = false;
    }
    if (!loaded && !AnswerFailedLoad()) {
        Terminate();
        return false;
    }
    if (password == PasswordResult::Wrong) {
        Terminate();
        return false;
    }
    if (loaded) {
        DataSaveAllowed = true;
        if (data_->NewerVersion()) {
            ShowWarning(this, LoadStr(Str::StartNewerVersion));
            DataSaveAllowed = false;
        }
    }
    if (lockFailed_) DataSaveAllowed = false;
    DataModified = false;
    timerCheckReminderRecord.start();

    LoadSettings();
    BuildGroupTree();
    ShowStartupFolder();
    if (HasSwitchFind()) PostMessage(MainMsg::FindRequest);
    return true;
}

void TMainZtForm::LoadInterfaceTuneup() {
    const std::string section = kTuneupSection;
    const QString iconFile = ToQ(ini_->ReadString(section, "Application Icon", ""));
    QIcon icon = !iconFile.isEmpty() && QFileInfo::exists(iconFile) ? QIcon(iconFile) : ApplicationIcon();
    if (!icon.isNull()) {
        QApplication::setWindowIcon(icon);
        setWindowIcon(icon);
    }
    actionImages16_ = std::make_unique<TImageList>(16, 16, "ACTIONIMAGELIST");
    actionImages24_ = std::make_unique<TImageList>(24, 24, "ACTIONIMAGELIST24");
    treeImages_ = std::make_unique<TImageList>(16, 16, "TREEIMAGELIST");
    contactImages_ = std::make_unique<TImageList>(16, 16, "RECORDSIMAGELISTSMALL");
    memoImages_ = std::make_unique<TImageList>(16, 16, "MEMOIMAGELIST");
    remindImages_ = std::make_unique<TImageList>(16, 16, "REMINDIMAGELIST");
    const std::pair<TImageList*, const char*> strips[] = {
        {actionImages16_.get(), "Buttons 16x16"}, {actionImages24_.get(), "Buttons 24x24"},
        {treeImages_.get(), "Tree Images"},       {contactImages_.get(), "Contact Records"},
        {memoImages_.get(), "Memo Records"},      {remindImages_.get(), "Remind Records"}};
    for (const auto& [list, key] : strips) {
        try {
            LoadImageStripFromFileOrResource(*list, list->Name(), ToQ(ini_->ReadString(section, key, "")));
        } catch (const std::exception& e) {
            LogDebugFmt("TUNEUP: %s", {e.what()});
        }
    }
    for (const auto& def : kActions)
        if (def.image >= 0) Action(def.name)->setIcon(actionImages16_->Icon(def.image));
    auto provider = [](const TImageList* images) { return [images](int index) { return images->Icon(index); }; };
    GroupTree->SetIconProvider(provider(treeImages_.get()));
    Lists->ContactModel()->SetIconProvider(provider(contactImages_.get()));
    Lists->MemoModel()->SetIconProvider(provider(memoImages_.get()));
    Lists->TaskModel()->SetIconProvider(provider(remindImages_.get()));
}

void TMainZtForm::BuildGroupTree() {
    DataFileContents* contents = data_->Contents();
    if (!contents) return;
    const TGroupTreeLists lists{&contents->contacts, &contents->memos, &contents->tasks};
    GroupTree->SetLists(lists);
    Lists->SetLists(lists);
    ContactFields.LoadFromString(GetValue(DataFileSettings, dfkey::AdditionFields));
    Lists->SetFieldSet(&ContactFields);
    Lists->ShowSubgroups = Options.ShowSubgroups;
    Lists->SearchInAllFields = Options.SearchInAllFields;
    Lists->MCtrlDblAction = Options.MCtrlDblAction;
    Lists->SetTwoColorMode(Options.TwoColorMode, WinColorToQColor(Options.Color1));
    SetAllLettersInAlphabet(Options.AllLettersInAlphabet);
    GroupTree->SetShowAlphabet(Options.ShowAlphabet);
    GroupTree->Groups_stg = GetValue(DataFileSettings, dfkey::GroupsStg);
    GroupTree->BuildGroupTree();
    treeBuilt_ = true;
    UpdateCommands();
    // The contact columns exist only now.
    LoadListColumns();
}

void TMainZtForm::HelpActionUpdate() {
    std::error_code ec;
    Action("HelpAction")->setEnabled(fs::exists(GetHelpFileName(), ec));
}

void TMainZtForm::ShowHideTickerExecute() {
    if (!treeBuilt_) return;
    const QModelIndex selected = GroupTree->SelectedNode();
    if (selected.isValid()) GroupTree->collapse(selected);
    QModelIndex next;
    bool expand = true;
    if (GroupTree->SelectedImage() == tiMemosRoot) {
        next = GroupTree->TasksRoot();
        expand = false;
    } else if (GroupTree->SelectedImage() == tiTasksRoot) {
        next = GroupTree->ContactsRoot();
    } else {
        next = GroupTree->MemosRoot();
    }
    GroupTree->SelectNode(next);
    if (expand) GroupTree->expand(next);
}

void TMainZtForm::SetListsDragMode(bool on) {
    for (QAbstractItemView* v : {RecordsListView, MemosListView, RemindListView}) v->setDragEnabled(on);
}

void TMainZtForm::SetGroupsDragMode(bool on) { GroupTree->setDragEnabled(on); }

void TMainZtForm::ShowStartupFolder() {
    if (!treeBuilt_) return;
    GroupTree->SelectNode(GroupTree->ContactsRoot());
    QModelIndex node;
    switch (Options.FolderOpt) {
    case 1: node = GroupTree->MemosRoot(); break;
    case 2: node = GroupTree->TasksRoot(); break;
    case 3: {
        const std::string path = Base64DecodeStr(Options.StartupFolder);
        const TGroupKind kinds[] = {TGroupKind::Contacts, TGroupKind::Memos, TGroupKind::Tasks};
        for (TGroupKind kind : kinds)
            if (!path.empty() && (node = GroupTree->FindGroupNode(kind, path)).isValid()) break;
        if (node.isValid()) {
            GroupTree->SelectNode(node);
            SetTreeState(GetValue(DataFileSettings, dfkey::TreeSettings));
            GroupTree->scrollTo(node);
            PostMessage(MainMsg::ResetHeaders);
            return;
        }
        node = GroupTree->ContactsRoot();
        break;
    }
    default: node = GroupTree->ContactsRoot(); break;
    }
    GroupTree->SelectNode(node);
    GroupTree->expand(node);
    GroupTree->scrollTo(node);
    PostMessage(MainMsg::ResetHeaders);
}

namespace {
// Every node of the tree in display order (depth first).
void CollectNodes(const QAbstractItemModel* model, const QModelIndex& parent, std::vector<QModelIndex>& out) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
        QModelIndex child = model->index(row, 0, parent);
        out.push_back(child);
        CollectNodes(model, child, out);
    }
}
}  // namespace

std::string TMainZtForm::GetTreeState() const {
    std::vector<QModelIndex> nodes;
    CollectNodes(GroupTree->model(), {}, nodes);
    std::string state;
    for (const auto& n : nodes) state += GroupTree->isExpanded(n) ? '1' : '0';
    return state;
}

void TMainZtForm::SetTreeState(const std::string& state) {
    std::vector<QModelIndex> nodes;
    CollectNodes(GroupTree->model(), {}, nodes);
    if (state.size() != nodes.size()) return;
    for (size_t i = 0; i < nodes.size(); ++i) GroupTree->setExpanded(nodes[i], state[i] == '1');
}

void TMainZtForm::StoreDataFileKeys() {
    if (!treeBuilt_) return;  // nothing of the tree to keep yet: the loaded values stay
    SetValue(DataFileSettings, dfkey::TreeSettings, GetTreeState());
    SetValue(DataFileSettings, dfkey::GroupsStg, GroupTree->GetGroupsText());
    SetValue(DataFileSettings, dfkey::AdditionFields, ContactFields.SaveToString());
}

TMainZtForm::PasswordResult TMainZtForm::CheckDataPassword() {
    const std::string guard = GetValue(DataFileSettings, "onGuard");
    const std::string stored = GetValue(DataFileSettings, "PWD");
    if (guard.empty() || stored.empty()) return PasswordResult::NotSet;
    std::string accepted;
    PasswordCheck check = [&](const QString& typed) {
        if (!DataPasswordMatches(stored, FromQ(typed))) return false;
        accepted = FromQ(typed);
        return true;
    };
    QString entered;
    if (!askPassword_(check, entered) || FromQ(entered) != accepted || accepted.empty())
        return PasswordResult::Wrong;
    // A password still kept in the clear is replaced by its hash; the next
    // save writes only the hash.
    if (!IsPasswordHash(stored)) SetValue(DataFileSettings, "PWD", HashDataPassword(accepted));
    return PasswordResult::Right;
}

bool TMainZtForm::AnswerFailedLoad() {
    const RecoveryPrompts prompts{[this](const std::string& q) { return ConfirmYesNo(this, q); },
                                  [this](const std::string& t) { ShowInfo(this, t); },
                                  [this](const std::string& t) { ShowError(this, t); }};
    if (RecoverFromFailedLoad(DataFolder, prompts) == RecoveryOutcome::Terminate) {
        DataSaveAllowed = false;
        return false;
    }
    data_->Clear();
    DataFileSettings.clear();
    ContactFields.SetDefault();
    DataSaveAllowed = true;
    // The unreadable file must not be rotated over the good backup copy.
    MakeBackupCopy = false;
    return true;
}

void TMainZtForm::Terminate() {
    DataSaveAllowed = false;
    terminating_ = true;
    timerCheckReminderRecord.stop();
    data_->Clear();
    // What was read so far (the cipher key, the window font) stays unwritten.
    IniPool().Clear();
    lock_.UnlockDataDirectory();
    destroyed_ = true;  // nothing is saved at the end of such a run
}

// ------------------------------------------------------------ settings

void TMainZtForm::LoadSettings() {
    // Sizes of a window not yet laid out mean nothing: the defaults stand then.
    if (isVisible()) {
        Options.TreePanelWidth = TreeAndTickPanel->width();
        Options.DetailPanelHeigth = DetailBGPanel->height();
    }
    Options.Width = width();
    Options.Height = height();
    Options.Top = y();
    Options.Left = x();
    Options.Font = FontToString(FontSpecFromQFont(RecordsListView->font(), FormCharset()));
    LoadMainSettings(*ini_, Options);
    settingsLoaded_ = true;
    SetLogTasksExecution(Options.LogTasksExecution);
    ApplyLoadedSettings();
    LoadActionShortcuts();
    LoadToolbarSettings(Options.ToolBarSettings);
}

void TMainZtForm::ApplyLoadedSettings() {
    setGeometry(Options.Left, Options.Top, Options.Width, Options.Height);
    if (timeWatch_ == nullptr) {
        timeWatch_ = new TimeChangeWatch(this);
        connect(timeWatch_, &TimeChangeWatch::timeChanged, this, [this] { PostMessage(MainMsg::RefreshTasks); });
    }
    if (Options.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
    ToolBar->setVisible(Options.ToolBar);
    Action("ToolBarItem")->setChecked(Options.ToolBar);
    StatusBar->setVisible(Options.StatusBar);
    Action("StatusLineItem")->setChecked(Options.StatusBar);
    SetGridLines(Options.GridLines);
    FontSpec spec = FontSpecFromQFont(RecordsListView->font(), FormCharset());
    StringToFont(Options.Font, spec);
    QFont font = RecordsListView->font();
    ApplyFontSpec(spec, font);
    ApplyListFont(font);
    LoadListColumns();
    MainPanel->setSizes({Options.TreePanelWidth, std::max(100, Options.Width - Options.TreePanelWidth)});
    DetailBGPanel->setVisible(Options.DetailPanelVisible);
    DetailEdit->SetPanelShown(Options.DetailPanelVisible);
    if (auto* right = qobject_cast<QSplitter*>(DetailBGPanel->parentWidget()))
        right->setSizes({std::max(100, Options.Height - Options.DetailPanelHeigth), Options.DetailPanelHeigth});
    if (auto* box = qobject_cast<QVBoxLayout*>(QFilterBGPanel->parentWidget()->layout())) {
        box->removeWidget(QFilterBGPanel);
        box->insertWidget(Options.QFilterPanelPos ? 0 : box->count(), QFilterBGPanel);
    }
    QFilterBGPanel->setVisible(Options.QFilterVisible);
    ApplyDetailSettings();
    SetListsDragMode(Options.EnableDragNDrop);
    SetGroupsDragMode(Options.EnableGroupsDragNDrop);
    const QColor listColor = WinColorToQColor(Options.ListColor);
    for (QWidget* w : {static_cast<QWidget*>(RecordsListView), static_cast<QWidget*>(GroupTree),
                       static_cast<QWidget*>(DetailEdit), static_cast<QWidget*>(MemosListView),
                       static_cast<QWidget*>(RemindListView)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, listColor);
        w->setPalette(pal);
    }
    ToolBar->setIconSize(Options.BigButtons ? QSize(24, 24) : QSize(16, 16));
    for (const auto& def : kActions) {
        if (def.image < 0) continue;
        QAction* a = Action(def.name);
        a->setIcon((Options.BigButtons ? actionImages24_ : actionImages16_)->Icon(def.image));
        a->setIconVisibleInMenu(Options.PicturesInMenu);
    }
    timerCheckReminderRecord.setInterval(10000);
}

void TMainZtForm::ApplyDetailSettings() {
    auto copy = [](const MainSettings::ShowFlags& from, TDetailSections& to) {
        to.PrintAddress = from.PrintAddress;
        to.PrintPhones = from.PrintPhones;
        to.PrintEmails = from.PrintEmails;
        to.PrintWebs = from.PrintWebs;
        to.PrintDates = from.PrintDates;
        to.PrintAdditions = from.PrintAdditions;
        to.PrintComments = from.PrintComments;
        to.PrintContactGroup = from.PrintContactGroup;
        to.MemoCaption = from.MemoCaption;
        to.MemoGroup = from.MemoGroup;
        to.MemoLastModify = from.MemoLastModify;
    };
    copy(Options.Details, DetailSettings.Details);
    copy(Options.Print, DetailSettings.Print);
    DetailSettings.RecordID = Options.Print.RecordID;
    DetailSettings.OpenLinksFromDetail = Options.OpenLinksFromDetail;
    DetailSettings.Links.UseWWWLinksIdentification = Options.UseWWWLinksIdentification;
    DetailSettings.Links.UseLocalFilesIdentification = Options.UseLocalFilesIdentification;
    DetailSettings.Links.UseUNCFilesIdentification = Options.UseUNCFilesIdentification;
    DetailSettings.Links.CheckExistanceOnIdentification = Options.CheckExistanceOnIdentification;
    DetailSettings.Links.WebColor = Options.HLWeb;
    DetailSettings.Links.EMailColor = Options.HLEMail;
    DetailSettings.Links.FileColor = Options.HLFile;
    DetailSettings.DetailFontStyle = Options.DetailFontStyle;
    DetailSettings.ListFont = RecordsListView->font();
    DetailSettings.MainCaption = FromQ(windowTitle());
    Highlighters.LoadFromString(Options.Highlighters);
    DetailEdit->Invalidate();
    DetailEdit->ScheduleRefresh();
}

void TMainZtForm::CollectWidgetSettings() {
    if (windowState() == Qt::WindowNoState && isVisible()) {
        Options.Top = y();
        Options.Left = x();
        Options.Width = width();
        Options.Height = height();
    }
    Options.Maximized = windowState() & Qt::WindowMaximized;
    Options.ToolBar = Action("ToolBarItem")->isChecked();
    Options.StatusBar = Action("StatusLineItem")->isChecked();
    Options.GridLines = GridLines();
    if (TreeAndTickPanel->width() > 0 && isVisible()) Options.TreePanelWidth = TreeAndTickPanel->width();
    if (DetailBGPanel->height() > 0 && isVisible()) Options.DetailPanelHeigth = DetailBGPanel->height();
    Options.DetailPanelVisible = !DetailBGPanel->isHidden();
    Options.QFilterVisible = !QFilterBGPanel->isHidden();
    Options.Highlighters = Highlighters.SaveToString();
    if (treeBuilt_) {
        // The alphabet is rebuilt at every start; it is stored collapsed and
        // never as the start folder.
        const QModelIndex alphabet = GroupTree->AlphabetRoot();
        if (alphabet.isValid()) {
            GroupTree->collapse(alphabet);
            if (GroupTree->SelectedImage() == tiAlphabetRoot || GroupTree->SelectedImage() == tiLetter)
                GroupTree->SelectNode(GroupTree->ContactsRoot());
        }
        Options.StartupFolder = Base64EncodeStr(GroupTree->NodePath(GroupTree->SelectedNode()));
    }
    Options.ToolBarSettings = SaveToolbarLayout(ToolBar);
    Options.Font = FontToString(FontSpecFromQFont(RecordsListView->font(), FormCharset()));
    SaveListColumns();
    for (const auto& def : kActions) {
        QAction* a = Action(def.name);
        if (*def.shortcut || !a->shortcut().isEmpty())
            Options.ShortCuts[def.name] = ShortCutToText(a->shortcut());
    }
}

void TMainZtForm::SaveSettings() {
    // A run that never read the settings must not write its defaults over them.
    if (!settingsLoaded_) return;
    CollectWidgetSettings();
    SaveMainSettings(*ini_, Options);
    ini_->Flush();
}

void TMainZtForm::LoadActionShortcuts() {
    if (!ini_) return;
    for (const auto& def : kActions) {
        if (!*def.shortcut) continue;  // only actions that have one may get one
        QAction* a = Action(def.name);
        // A text that names no key gives the action no shortcut.
        a->setShortcut(TextToShortCut(LoadActionShortcut(*ini_, def.name, ShortCutToText(a->shortcut()))));
    }
}

void TMainZtForm::LoadToolbarSettings(const std::string& text) {
    std::string layout = text.empty() && ini_ ? ini_->ReadString("ToolBar", "ToolBarSettings", "") : text;
    if (layout.empty()) return;
    ToolBar->hide();
    auto setup = [this](const std::string& name) { return Action(QString::fromStdString(name)); };
    auto check = [this](const std::string& name) {
        QAction* a = Action(QString::fromStdString(name));
        return a && a->property("tag").toInt() > 0;
    };
    if (LoadToolbarLayout(ToolBar, layout, setup, check)) SetupDropDownButtons();
    if (!ToolBar->actions().isEmpty() && Action("ToolBarItem")->isChecked()) ToolBar->show();
}

void TMainZtForm::ApplyListFont(const QFont& font) {
    for (QWidget* w : {static_cast<QWidget*>(GroupTree), static_cast<QWidget*>(MemosListView), static_cast<QWidget*>(RemindListView),
                       static_cast<QWidget*>(RecordsListView), static_cast<QWidget*>(DetailEdit)})
        w->setFont(font);
    PostMessage(MainMsg::ResetHeaders);
}

void TMainZtForm::LoadListColumns() {
    const std::pair<QAbstractItemView*, const std::string*> lists[] = {
        {RecordsListView, &Options.ContactList}, {MemosListView, &Options.MemosList},
        {RemindListView, &Options.RemindList}};
    for (const auto& [view, text] : lists) {
        if (text->empty()) continue;
        QHeaderView* header = HeaderOf(view);
        const auto widths = StringToListViewColumns(*text, header->count());
        for (int i = 0; i < header->count() && i < static_cast<int>(widths.size()); ++i)
            header->resizeSection(i, widths[i]);
    }
}

void TMainZtForm::SaveListColumns() {
    const std::pair<QAbstractItemView*, std::string*> lists[] = {
        {RecordsListView, &Options.ContactList}, {MemosListView, &Options.MemosList},
        {RemindListView, &Options.RemindList}};
    for (const auto& [view, text] : lists) {
        QHeaderView* header = HeaderOf(view);
        std::vector<int> widths;
        for (int i = 0; i < header->count(); ++i) widths.push_back(header->sectionSize(i));
        *text = ListViewColumnsToString(widths);
    }
}

// ------------------------------------------------------------ saving and the end

void TMainZtForm::SaveDataFile() {
    if (!DataSaveAllowed) return;
    StoreDataFileKeys();
    data_->Save(DataFolder, DataFileSettings, MakeBackupCopy);
}

void TMainZtForm::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    timerCheckReminderRecord.stop();
    // The hot key's value is stored only here, at the end of the run.
    if (settingsLoaded_) ini_->WriteInteger("MainWindow", "HotKey", Options.HotKey);
    SaveSettings();
    try {
        SaveDataFile();
    } catch (const std::exception& e) {
        LogDebugFmt("SAVE: %s", {e.what()});
        ShowError(this, LoadStr(Str::MainCantSaveDataFile));
    }
    // Only now may another copy take the folder.
    lock_.UnlockDataDirectory();
}

void TMainZtForm::QueryEndSession() {
    SaveSettings();
    try {
        SaveDataFile();
    } catch (const std::exception&) {
        QApplication::beep();
    }
    ForceExit = true;
}

void TMainZtForm::ExitActionExecute(bool ctrlDown) {
    if (ctrlDown) ForceExit = true;
    close();
}

void TMainZtForm::closeEvent(QCloseEvent* e) {
    if (!CloseAllowed(Options.CloseFromTrayOnly, ForceExit, Options.MinimizeToTray)) {
        e->ignore();
        showMinimized();
        return;
    }
    e->accept();
    terminating_ = true;
    emit exitRequested();
}

void TMainZtForm::hideEvent(QHideEvent* e) {
    if (settingsLoaded_ && windowState() == Qt::WindowNoState) {
        Options.Top = y();
        Options.Left = x();
        Options.Width = width();
        Options.Height = height();
    }
    QMainWindow::hideEvent(e);
}

void TMainZtForm::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (FirstActivation) {
            FirstActivation = false;
            PostMessage(MainMsg::StartupChecks);
        }
        ShowTodayInStatus();
    }
    QMainWindow::changeEvent(e);
}

bool TMainZtForm::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        StatusHintPanel->setText(tip.trimmed().isEmpty() ? QStringLiteral(" ") : " " + tip);
        Lists->UpdateStatusCounts();
        return true;
    }
    return TZTMainWindow::event(e);
}

// ------------------------------------------------------------ messages

void TMainZtForm::SetMessageHandler(MainMsg msg, std::function<void(int, const QString&)> handler) {
    handlers_[static_cast<int>(msg)] = std::move(handler);
}

void TMainZtForm::PostMessage(MainMsg msg, int wParam, const QString& text) {
    QMetaObject::invokeMethod(this, [this, msg, wParam, text] { Dispatch(msg, wParam, text); },
                              Qt::QueuedConnection);
}

void TMainZtForm::SendMessage(MainMsg msg, int wParam, const QString& text) { Dispatch(msg, wParam, text); }

void TMainZtForm::Dispatch(MainMsg msg, int wParam, const QString& text) {
    if (auto it = handlers_.find(static_cast<int>(msg)); it != handlers_.end() && it->second) {
        it->second(wParam, text);
        return;
    }
    switch (msg) {
    case MainMsg::FocusContacts:
        RecordsListView->setFocus();
        break;
    case MainMsg::ListEntered: {
        QAbstractItemView* views[] = {RecordsListView, MemosListView, RemindListView};
        if (wParam < 1 || wParam > 3) break;
        QAbstractItemView* v = views[wParam - 1];
        if (v->model() && v->model()->rowCount() > 0 && !v->selectionModel()->hasSelection()) {
            v->setCurrentIndex(v->model()->index(0, 0));
            v->setFocus();
        }
        break;
    }
    case MainMsg::RestartDetailTimer:
        DetailEdit->ScheduleRefresh();
        break;
    case MainMsg::ResetHeaders:
        for (QAbstractItemView* v : {RecordsListView, MemosListView, RemindListView})
            HeaderOf(v)->setSortIndicatorShown(false);
        break;
    case MainMsg::SyncTrayState:
        if (isMinimized()) showMinimized();
        else showNormal();
        break;
    case MainMsg::ExitRequest:
        SaveSettings();
        try {
            SaveDataFile();
        } catch (const std::exception&) {
            QApplication::beep();
        }
        ForceExit = true;
        terminating_ = true;
        emit exitRequested();
        break;
    case MainMsg::FindRequest: {
        // A locked window must be unlocked before the search may show records.
        if (AppLocked) SendMessage(MainMsg::Unlock);
        QAction* filter = Action("FilterAction");
        if (AppLocked || !filter->isEnabled()) QApplication::beep();
        else filter->trigger();
        break;
    }
    case MainMsg::GotoAssociation:
        if (!goToRecordById_ || !goToRecordById_(FromQ(text))) {
            QApplication::beep();
            ShowError(this, LoadStr(Str::MainAssociationNotFound));
        }
        break;
    case MainMsg::DayChanged:
    case MainMsg::StartupChecks:
    case MainMsg::Unlock:
    case MainMsg::RefreshTasks:
    case MainMsg::FreeReminderPopup:
    case MainMsg::StopIconFlash:
    case MainMsg::Unused90B:
        // Only the parts that own these act on them (through SetMessageHandler).
        break;
    }
}

}  // namespace kv
