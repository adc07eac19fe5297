/*
 * Main window of the program: it builds the splitters, record lists, detail pane, menus from
 * tables, status bar and tool bar, then creates the window features that own most commands and
 * messages. FormCreate runs the start: it locks the data folder, loads the data file, checks its
 * password, then reads the settings and builds the group tree, ending the run wherever an exit
 * request overtook a question. Settings flow through options_: read from ini_, handed to each
 * feature's ApplySettings, gathered back through CollectSettings and saved. Messages go to a
 * registered handler, else to the features in order, else to the exit request case. The run ends
 * through closeEvent, an exit request or the end of the session, and FormDestroy saves once.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "app/background_save.h"
#include "app/captions.h"
#include "app/command_line.h"
#include "app/data_password.h"
#include "app/exit_save.h"
#include "app/group_tree.h"
#include "app/record_lists.h"
#include "app/record_viewer.h"
#include "app/startup_recovery.h"
#include "app/toolbar_layout.h"
#include "app/window_placement.h"
#include "core/action_history.h"
#include "core/base64.h"
#include "core/data_recovery.h"
#include "core/datafile.h"
#include "core/debug_log.h"
#include "core/format.h"
#include "core/records.h"
#include "core/regexpr.h"
#include "core/settings_pool.h"
#include "core/task_log.h"
#include "core/text1251.h"
#include "core/utils.h"
#include "kv_strings.h"
#include "platform/mail.h"
#include "platform/mail_composer.h"
#include "platform/shell_open.h"
#include "platform/time_change_watch.h"
#include "ui/image_strips.h"
#include "ui/link_painter.h"
#include "ui/mail_report.h"
#include "ui/msgbox.h"
#include "ui/program_resources.h"
#include "ui/qstr.h"
#include "ui/wait_cursor.h"

namespace kv {

namespace fs = std::filesystem;

// Closing is refused only when close-from-tray-only is set, no forced exit is asked and hiding in
// the tray is possible. Example: (true, false, true) gives false, and closeEvent then minimises
// the window instead.
bool CloseAllowed(bool closeFromTrayOnly, bool forceExit, bool minimizeToTray) {
    return !closeFromTrayOnly || forceExit || !minimizeToTray;
}

namespace {

// A menu's items: a command, a separator, or a sub-menu whose items follow up
// to its end.
struct MenuItem {
    // Cmd::Count_ and MenuId::Count_ stand for no command and no sub-menu in items that carry
    // neither.
    enum Kind { Command, Separator, SubMenu, EndSubMenu } kind;
    Cmd cmd = Cmd::Count_;
    MenuId sub = MenuId::Count_;
};
// C makes a command item; Sub opens a sub-menu that takes every following item up to kEndSub.
// Sub-menus do not nest: kEndSub always goes back to the top menu.
constexpr MenuItem C(Cmd cmd) { return {MenuItem::Command, cmd}; }
constexpr MenuItem kSep{MenuItem::Separator};
constexpr MenuItem Sub(MenuId id) { return {MenuItem::SubMenu, Cmd::Count_, id}; }
constexpr MenuItem kEndSub{MenuItem::EndSubMenu};

struct MenuDef {
    MenuId id;
    std::vector<MenuItem> items;
};
// Each entry becomes one menu of the menu bar, in this order, and is also stored in menus_ under
// its id.
const MenuDef kMenuBar[] = {
    {MenuId::FileMenu,
     {C(Cmd::ExportDataAction), C(Cmd::ImportDataAction), kSep, Sub(MenuId::BackupMenu),
      C(Cmd::CreateBakcupAction), C(Cmd::RestoreBakcupAction), C(Cmd::SynchronizeBackupAction), kEndSub, kSep,
      C(Cmd::PrintAction), C(Cmd::PrintCurrentGroupAction), C(Cmd::SendCurrentGroupToExcelAction), kSep,
      C(Cmd::ExitAction)}},
    {MenuId::EditMenu,
     {C(Cmd::AddNewRecAction), C(Cmd::EditRecAction), C(Cmd::DeleteRecAction), C(Cmd::DuplicateRecordAction),
      C(Cmd::CopyToClipboardAction), C(Cmd::MoveRecordAction), C(Cmd::GotoGurrentRecGroupAction), kSep,
      C(Cmd::AddGroupAction), C(Cmd::RenameGroupAction), C(Cmd::DeleteGroupAction), C(Cmd::MoveGroupAction), kSep,
      Sub(MenuId::StyleMenu), C(Cmd::stDefaultAction), C(Cmd::stRedAction), C(Cmd::stGreenAction),
      C(Cmd::stBlueAction), C(Cmd::stUnderlineAction), C(Cmd::stStrikeoutAction), kEndSub,
      C(Cmd::ChangePictureAction)}},
    {MenuId::ViewMenu,
     {C(Cmd::ToolBarItem), C(Cmd::StatusLineItem), C(Cmd::DisplayGridItem), C(Cmd::ShowHideDetailWindow), kSep,
      C(Cmd::QuickFilterAction), C(Cmd::UpdateTreeAction)}},
    {MenuId::ServiceMenu,
     {C(Cmd::FilterAction), C(Cmd::GlobalFilterAction), kSep, C(Cmd::DialAction), C(Cmd::ManualDial),
      C(Cmd::MailAction), C(Cmd::GoToWebAction), kSep, C(Cmd::CheckDatesAction), C(Cmd::CreateReminderForCMAction),
      kSep, C(Cmd::ParametersAction)}},
    {MenuId::HistoryMenu,
     {C(Cmd::DialHistoryAction), C(Cmd::MailHistoryAction), C(Cmd::WebHistoryAction), C(Cmd::TasksHistoryAction),
      C(Cmd::ClipboardHistoryAction)}},
    {MenuId::HelpMenu, {C(Cmd::HelpAction), C(Cmd::HelpTipAction), kSep, C(Cmd::AboutAction)}},
};

// The group tree's pop-up menu, in the order users know it.
const MenuDef kTreePopup = {
    MenuId::TreePopupMenu,
    {C(Cmd::AddGroupAction), C(Cmd::DeleteGroupAction), C(Cmd::EmptyGroupItem), kSep, C(Cmd::MoveGroupAction),
     C(Cmd::RenameGroupAction), kSep, Sub(MenuId::ListGroupItem), C(Cmd::PrintCurrentGroupAction),
     C(Cmd::SendCurrentGroupToExcelAction), kEndSub, kSep, C(Cmd::UpdateTreeAction), kSep, C(Cmd::HelpTipAction)}};

// These three get no items in CreateMenus; SetupDropDownButtons hangs them on the dial, web and
// mail buttons.
const MenuId kDropDownMenus[] = {MenuId::PhonesPopupMenu, MenuId::EmailPopUpMenu, MenuId::WebPopUpMenu};

// The tool bar of a first start; none marks a separator.
const std::optional<Cmd> kDefaultToolbar[] = {
    Cmd::AddNewRecAction, Cmd::EditRecAction, Cmd::DeleteRecAction, std::nullopt,
    Cmd::DialAction,      Cmd::MailAction,    Cmd::GoToWebAction,   std::nullopt,
    Cmd::FilterAction,    Cmd::QuickFilterAction, Cmd::PrintAction, std::nullopt,
    Cmd::ParametersAction, Cmd::ExitAction};

// Used by the constructor and PlaceForStart, and passed to PlaceWindow with every placement.
constexpr QSize kDefaultSize(800, 600);

// The table is part of the program: a fault in it stops the start.  The
// pictures are held against the strip the program brings by its tests; a
// user's own strip may have fewer, which only leaves buttons blank.
void CheckCommandsOrStop() {
    // Every fault returned is written to standard error before the process aborts, so one run
    // shows them all.
    const auto faults = CheckCommandTable(AllCommands(), 1 << 16);
    if (faults.empty()) return;
    for (const auto& f : faults) std::fprintf(stderr, "command table: %s\n", f.c_str());
    std::abort();
}

}  // namespace

// What the window owns for talking to the desktop: the opener, mail, action histories and the
// background saver bound to the window's data session.
struct TMainZtForm::Services {
    // A caller's opener is used when given; otherwise desktop refers to the built-in ownDesktop
    // member.
    Services(IShellOpen* opener, DataSession& session) : desktop(opener ? *opener : ownDesktop), backgroundSave(session) {}
    QtShellOpen ownDesktop;
    IShellOpen& desktop;
    XdgMailComposer mailComposer;
    ActionHistories histories;
    // Members are built in declaration order, so mailComposer, desktop and histories exist before
    // mailer takes them.
    TMailer mailer{mailComposer, desktop, histories};
    BackgroundSave backgroundSave;
};

TMainZtForm::TMainZtForm(fs::path dataFolder, std::unique_ptr<IMainData> data, WindowEnvironment environment,
                         QWidget* parent)
    : TZTMainWindow(parent),
      dataFolder_(std::move(dataFolder)),
      data_(std::move(data)),
      services_(std::make_unique<Services>(environment.opener, session_)),
      desktop_(services_->desktop),
      commandLine_(std::move(environment.commandLine)),
      trayDesktop_(std::move(environment.trayDesktop)) {
    setObjectName("TMainZtForm");
    // Told over the window the mail was sent from, which may be a dialog.
    services_->mailer.SetLateRefusal([this] {
        QWidget* dialog = QApplication::activeModalWidget();
        ReportMailOutcome(dialog ? dialog : this, {MailOutcome::NoProgram, {}});
    });
    CheckCommandsOrStop();
    InitProgramResources();
    // Every setting, the window font included, lives in the data folder.
    SetIniFolder(dataFolder_);
    // The check is answered with the command line's password text passed along, and the text
    // entered comes back through `entered`.
    askPassword_ = [this](const PasswordCheck& check, QString& entered) {
        return AskPassword(check, false, QString::fromStdString(commandLine_.Password()), entered);
    };
    // commands_ must exist before CreateAreas, which has it refresh the detail pane's pop-up menu,
    // and before CreateMenus.
    commands_ = std::make_unique<CommandSet>(this);
    // Any refresh the command set asks for re-runs every feature's Update.
    commands_->SetRefresh([this] { UpdateCommands(); });
    // The areas first: the tree's pop-up menu belongs to the tree.
    CreateAreas();
    // The status bar and tool bar come before CreateFeatures, whose WindowAreas holds references
    // to them; ConnectWindow's UpdateCommands needs the features.
    CreateMenus();
    CreateStatusBar();
    DefaultToolbar();
    CreateFeatures();
    ConnectWindow();
    resize(kDefaultSize);
    Loaded();
}

TMailer& TMainZtForm::Mailer() { return services_->mailer; }
ActionHistories& TMainZtForm::Histories() { return services_->histories; }

TMainZtForm::~TMainZtForm() {
    // FormDestroy saves settings and data unless destroyed_ is already set, as it is after
    // Terminate.
    FormDestroy();
    // The views point at the window's data: they go before it does.
    delete takeCentralWidget();
    // Bindings whose lambdas call into the features are dropped before the features themselves are
    // freed.
    commands_->UnbindAll();
    features_.clear();
}

// ------------------------------------------------------------ building

void TMainZtForm::CreateMenus() {
    // menus_ is indexed by MenuId; an id no table names stays null.
    menus_.assign(static_cast<size_t>(MenuId::Count_), nullptr);
    // target is where items go: the menu itself, or the last sub-menu opened. In the Edit menu the
    // six style commands land in StyleMenu, and ChangePictureAction, after kEndSub, goes back into
    // Edit.
    auto fill = [this](QMenu* menu, const std::vector<MenuItem>& items) {
        QMenu* target = menu;
        for (const MenuItem& item : items) {
            switch (item.kind) {
            case MenuItem::Command: target->addAction(Command(item.cmd)); break;
            case MenuItem::Separator: target->addSeparator(); break;
            case MenuItem::EndSubMenu: target = menu; break;
            case MenuItem::SubMenu:
                target = commands_->NewMenu(menu);
                target->setObjectName(MenuName(item.sub));
                menu->addMenu(target);
                menus_[static_cast<size_t>(item.sub)] = target;
                break;
            }
        }
    };
    for (const auto& def : kMenuBar) {
        QMenu* menu = commands_->NewMenu(this);
        menu->setObjectName(MenuName(def.id));
        menuBar()->addMenu(menu);
        menus_[static_cast<size_t>(def.id)] = menu;
        fill(menu, def.items);
    }
    // The tree's own, so that its commands describe it ("Что это такое?").
    QMenu* tree = commands_->NewMenu(groupTree_);
    tree->setObjectName(MenuName(kTreePopup.id));
    menus_[static_cast<size_t>(kTreePopup.id)] = tree;
    fill(tree, kTreePopup.items);
    // The drop-down menus of the dial, mail and web buttons.
    for (MenuId id : kDropDownMenus) {
        QMenu* m = commands_->NewMenu(this);
        m->setObjectName(MenuName(id));
        menus_[static_cast<size_t>(id)] = m;
    }
    // Commands reached by their keys only.
    for (const CommandDef& def : AllCommands())
        if (def.reach == Reach::KeysOnly) addAction(Command(def.id));
}

void TMainZtForm::CreateAreas() {
    // Layout: a horizontal splitter with the tree panel on the left and a vertical splitter on the
    // right, holding the filter panel and stacked lists above the detail pane.
    mainPanel_ = new QSplitter(Qt::Horizontal, this);
    mainPanel_->setObjectName("MainPanel");
    treeAndTickPanel_ = new QWidget(mainPanel_);
    treeAndTickPanel_->setObjectName("TreeAndTickPanel");
    auto* treeLayout = new QVBoxLayout(treeAndTickPanel_);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    groupTree_ = new kv::GroupTree(treeAndTickPanel_);
    groupTree_->setObjectName("GroupTree");
    treeLayout->addWidget(groupTree_);

    rightPanel_ = new QSplitter(Qt::Vertical, mainPanel_);
    rightPanel_->setObjectName("RightPanel");
    auto* notebookPanel = new QWidget(rightPanel_);
    notebookPanel->setObjectName("NotebookBGPanel");
    auto* notebookLayout = new QVBoxLayout(notebookPanel);
    notebookLayout->setContentsMargins(0, 0, 0, 0);
    qFilterBGPanel_ = new QWidget(notebookPanel);
    qFilterBGPanel_->setObjectName("QFilterBGPanel");
    auto* filterLayout = new QHBoxLayout(qFilterBGPanel_);
    filterLayout->setContentsMargins(2, 2, 2, 2);
    auto* filterLabel = new QLabel(qFilterBGPanel_);
    filterLabel->setObjectName("QFilterLabel");
    filterLayout->addWidget(filterLabel);
    filterLayout->addStretch();
    qFilterBGPanel_->hide();
    notebookLayout->addWidget(qFilterBGPanel_);
    rightNoteBook_ = new QStackedWidget(notebookPanel);
    rightNoteBook_->setObjectName("RightNoteBook");
    notebookLayout->addWidget(rightNoteBook_);
    lists_ = new RecordLists(rightNoteBook_);
    // Indexed by page, so lpContacts through lpTasks are taken as 0, 1 and 2; the tag is page + 1,
    // the numbering ListEntered expects.
    const char* names[] = {"RecordsListView", "MemosListView", "RemindListView"};
    for (int page = lpContacts; page <= lpTasks; ++page) {
        QAbstractItemView* view = lists_->View(page);
        view->setObjectName(names[page]);
        view->setProperty("tag", page + 1);
        rightNoteBook_->addWidget(view);
    }

    detailBGPanel_ = new QWidget(rightPanel_);
    detailBGPanel_->setObjectName("DetailBGPanel");
    auto* detailLayout = new QVBoxLayout(detailBGPanel_);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailEdit_ = new DetailPane(desktop_, detailBGPanel_);
    detailEdit_->setObjectName("DetailEdit");
    // The detail pane's pop-up menu has its commands refreshed before it opens.
    commands_->RefreshBeforeOpening(detailEdit_->PopupMenu());
    detailEdit_->SetSettings(&detailSettings_);
    // The pane keeps pointers to detailSettings_ and highlighters_, which ApplyDetailSettings
    // fills later.
    detailEdit_->SetRules(&highlighters_);
    detailLayout->addWidget(detailEdit_);
    // The detail pane keeps the height the user gave it; a change of the
    // window's size goes to the lists.
    rightPanel_->setStretchFactor(0, 1);
    rightPanel_->setStretchFactor(1, 0);
    mainPanel_->setStretchFactor(1, 1);
    setCentralWidget(mainPanel_);

    // A bad expression in the quick filter is reported once, before any record
    // is tried; it must not travel on through Qt's event loop.
    connect(groupTree_, &GroupTree::nodeSelected, this, [this](int image, const std::string& path) {
        try {
            lists_->ShowNode(image, path);
        } catch (const ERegExpr& e) {
            ShowError(this, std::string(e.what()));
        }
    });
    connect(groupTree_, &GroupTree::captionChanged, this,
            [this](const QString& caption) { setWindowTitle(MainWindowCaption(caption, session_)); });
    connect(groupTree_, &GroupTree::dataModified, this, [this] { SetDataModified(true); });
    connect(lists_, &RecordLists::dataModified, this, [this] { SetDataModified(true); });
    // A Ctrl or Alt click on a header fits the columns and keeps the widths.
    connect(lists_, &RecordLists::columnWidthsChanged, this, [this](int page) {
        SaveListColumns();
        static const char* const keys[] = {"ContactList", "MemosList", "RemindList"};
        const std::string* texts[] = {&options_.ContactList, &options_.MemosList, &options_.RemindList};
        if (ini_ && page >= lpContacts && page <= lpTasks) ini_->WriteString("MainWindow", keys[page], *texts[page]);
    });
    // A page switch in the lists shows that page's view in the stacked widget.
    connect(lists_, &RecordLists::pageChanged, rightNoteBook_, &QStackedWidget::setCurrentIndex);
    connect(lists_, &RecordLists::statusChanged, this, [this](const QString& filter, const QString& counts) {
        statusFilterPanel_->setText(filter);
        statusCountPanel_->setText(counts);
    });
    detailEdit_->SetRecordLists(lists_);

    // The tool bar is made empty here; DefaultToolbar and later LoadToolbarSettings fill it.
    toolBar_ = addToolBar(QString());
    toolBar_->setObjectName("ToolBar");
    toolBar_->setMovable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TMainZtForm::CreateStatusBar() {
    statusBar_ = statusBar();
    statusBar_->setObjectName("StatusBar");
    // The hint panel stretches over the free width while the filter and count panels stay at the
    // right; it starts as one space, the text event() also gives it for an empty tip.
    statusHintPanel_ = new QLabel(" ", statusBar_);
    statusFilterPanel_ = new QLabel(statusBar_);
    statusCountPanel_ = new QLabel(statusBar_);
    statusBar_->addWidget(statusHintPanel_, 1);
    statusBar_->addPermanentWidget(statusFilterPanel_);
    statusBar_->addPermanentWidget(statusCountPanel_);
    StatusBarResize();
}

void TMainZtForm::CreateFeatures() {
    // References to the fixed areas, handed to every feature through the context.
    const WindowAreas areas{*toolBar_,        *statusBar_,     *statusHintPanel_, *detailBGPanel_,
                            *mainPanel_,      *rightNoteBook_, *qFilterBGPanel_};
    WindowShell& shell = *this;
    DataAccess& data = *this;
    context_ = std::make_unique<FeatureContext>(shell, data, *commands_, *groupTree_, *lists_, *detailEdit_, options_,
                                                hooks_, desktop_, areas, commandLine_);
    FeatureContext& c = *context_;
    WindowSettingsHost& settings = *this;

    // Made in the order of what each calls of the others.
    auto dialing = NewDialingCommands(c);
    viewer_ = std::make_unique<RecordViewer>(c, *dialing);
    auto moves = NewMovesCommands(c);
    auto search = NewSearchCommands(c, *moves, appLock_, *viewer_);
    auto timers = NewTimerCommands(c, *moves, trayAdditions_);
    auto backup = NewBackupCommands(c, *timers);
    auto tasks = NewTaskCommands(c, *moves, *timers, *viewer_, trayAdditions_, appLock_);
    auto records = NewRecordCommands(c, *moves, *search, *tasks, *viewer_, trayAdditions_);
    auto tray = NewTrayCommands(c, settings, *records, *tasks, *timers, appLock_, trayAdditions_,
                                std::move(trayDesktop_));
    auto options = NewOptionsCommands(c, settings, *tray);
    // Plain pointers are taken before the unique_ptrs move into features_; the objects themselves
    // do not move, so the pointers stay good while features_ holds them.
    navigation_ = moves.get();
    timers_ = timers.get();
    startSteps_ = timers.get();
    tasks_ = tasks.get();
    records_ = records.get();
    trayControl_ = tray.get();

    // Kept in the order they take messages and enable their commands.
    features_.push_back(NewSessionCommands(c));
    features_.push_back(NewGroupCommands(c));
    features_.push_back(NewListCommands(c));
    features_.push_back(NewDetailCommands(c, settings));
    features_.push_back(std::move(timers));
    features_.push_back(std::move(backup));
    features_.push_back(std::move(records));
    features_.push_back(std::move(tasks));
    features_.push_back(std::move(moves));
    features_.push_back(std::move(tray));
    features_.push_back(NewClipboardCommands(c));
    features_.push_back(NewExchangeCommands(c));
    features_.push_back(std::move(search));
    features_.push_back(std::move(options));
    features_.push_back(std::move(dialing));
}

void TMainZtForm::DefaultToolbar() {
    for (const auto& cmd : kDefaultToolbar) {
        if (cmd) toolBar_->addAction(Command(*cmd));
        else toolBar_->addSeparator();
    }
    SetupDropDownButtons();
}

void TMainZtForm::SetupDropDownButtons() {
    const std::pair<Cmd, MenuId> dropDowns[] = {{Cmd::DialAction, MenuId::PhonesPopupMenu},
                                                {Cmd::GoToWebAction, MenuId::WebPopUpMenu},
                                                {Cmd::MailAction, MenuId::EmailPopUpMenu}};
    for (const auto& [cmd, menu] : dropDowns) {
        // widgetForAction gives no button for a command absent from the tool bar, so such a layout
        // just gets no drop-down. With MenuButtonPopup a click runs the command and the arrow
        // opens the menu.
        if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(Command(cmd)))) {
            button->setMenu(Menu(menu));
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

void TMainZtForm::ConnectWindow() {
    // Commands are re-enabled whenever the tree selection, the groups, the list selection or the
    // shown node change.
    connect(groupTree_, &GroupTree::nodeSelected, this, &TMainZtForm::UpdateCommands);
    connect(groupTree_, &GroupTree::groupsChanged, this, &TMainZtForm::UpdateCommands);
    connect(lists_, &RecordLists::listSelectionChanged, this, &TMainZtForm::UpdateCommands);
    connect(lists_, &RecordLists::nodeShown, this, &TMainZtForm::UpdateCommands);

    // The form previews Ctrl+Tab before any control can take it.
    auto* focusWalk = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    focusWalk->setObjectName("FocusWalkShortcut");
    connect(focusWalk, &QShortcut::activated, this, &TMainZtForm::FocusNextPane);
    UpdateCommands();
}

void TMainZtForm::UpdateCommands() {
    for (auto& f : features_) f->Update();
}

void TMainZtForm::ShowHideTicker() { Command(Cmd::ShowHideTicker)->trigger(); }

QAbstractItemView* TMainZtForm::ContactsView() const { return lists_->ContactsView(); }

void TMainZtForm::FocusNextPane() {
    // The panes take turns: tree, then the current list, then the detail pane when shown, then the
    // tree again. Focus in a list with the detail pane hidden, or anywhere else, goes to the tree;
    // a null current page leaves the focus where it is.
    QWidget* focus = QApplication::focusWidget();
    auto inside = [focus](QWidget* w) { return focus && (focus == w || w->isAncestorOf(focus)); };
    QWidget* target = groupTree_;
    if (inside(groupTree_)) {
        target = rightNoteBook_->currentWidget();
    } else if (inside(lists_->ContactsView()) || inside(lists_->MemosView()) || inside(lists_->TasksView())) {
        if (detailBGPanel_->isVisible()) target = detailEdit_;
    }
    if (target) target->setFocus(Qt::ShortcutFocusReason);
}

void TMainZtForm::ApplyLanguage() {
    // Captions of the window, commands and every menu are reloaded in the current language.
    setWindowTitle(MainWindowCaption(ToQ(LoadStr(Str::StartProductTitle)), session_));
    commands_->ApplyCaptions();
    for (size_t i = 0; i < menus_.size(); ++i) ApplyMenuCaption(menus_[i], static_cast<MenuId>(i));
    if (auto* label = findChild<QLabel*>("QFilterLabel")) label->setText(ToQ(LoadStr(Str::MenuQFilterLabelCap)));
    // One hint text is split into the detail pane's tool tip and its status text.
    const auto [tip, status] = SplitHint(ToQ(LoadStr(Str::MenuDetailEditHint)));
    detailEdit_->setToolTip(tip);
    detailEdit_->setStatusTip(status);
    // Shortcuts are read again only once the settings store exists, that is after FormCreate has
    // made it.
    if (ini_) commands_->LoadShortcuts(*ini_);
}

void TMainZtForm::StatusBarResize() {
    const QFontMetrics fm(statusBar_->font());
    // Each side panel is as wide as its sample text plus twice the status bar's height, the count
    // sample being formatted with 65535 for both numbers.
    const int pad = 2 * statusBar_->sizeHint().height();
    statusFilterPanel_->setMinimumWidth(fm.horizontalAdvance(ToQ(LoadStr(Str::MainStatusFilterSample))) + pad);
    statusCountPanel_->setMinimumWidth(
        fm.horizontalAdvance(ToQ(Format(LoadStr(Str::MainStatusCountSample), {65535, 65535}))) + pad);
    ShowTodayInStatus();
}

void TMainZtForm::ShowTodayInStatus() {
    // The date and time at the moment of the call; changeEvent calls this on every activation to
    // keep it current.
    statusBar_->setToolTip(
        ToQ(Format(LoadStr(Str::MainTodayInStatus), {FormatDateTime("dd-mmm-yyyy (dddd), hh:mm", Now())})));
}

// ------------------------------------------------------------ start

bool TMainZtForm::InitDataDirectory() {
    // Open takes the data folder's lock; true means this run may write there.
    if (session_.Open(dataFolder_)) return true;
    // Without the lock nothing of the data folder is written in this run.
    IniPool().SetWritesAllowed(false);
    SetTaskLogFolder({});
    // Three beeps 100 ms apart come before the warning; FormCreate goes on after a failure.
    for (int i = 0; i < 3; ++i) {
        QApplication::beep();
        QThread::msleep(100);
    }
    ShowWarning(this, session_.LockFailureText());
    return false;
}

bool TMainZtForm::FormCreate() {
    // StartWithdrawn is asked after each step that may show a question, so an exit request that
    // came meanwhile ends the start at once.
    if (StartWithdrawn()) return false;
    SetIniFolder(dataFolder_);
    // Reads stay in memory: nothing reaches the disk before the password passed.
    ini_ = std::make_unique<IniStore>(GetIniFileName());
    // The questions of the start stand over the place the window will take.
    PlaceForStart();
    InitDataDirectory();
    if (StartWithdrawn()) return false;
    LoadInterfaceTuneup();

    // Stays NotSet when loading throws before the check runs.
    PasswordResult password = PasswordResult::NotSet;
    bool loaded = true;
    // Loading and the password check share one try: a throw from either is logged and counts as a
    // failed load.
    try {
        // A first start has nothing to load: it begins with an empty data set.
        if (!session_.NothingToLoad()) {
            const auto wait = WaitCursor();
            data_->Load(dataFolder_, dataFileSettings_);
        }
        password = CheckDataPassword();
    } catch (const std::exception& e) {
        LogDebugFmt("LOAD: %s", {e.what()});
        loaded = false;
    }
    if (StartWithdrawn()) return false;
    // After a failed load the user either ends the run or starts with no records, default contact
    // fields and an empty session.
    if (!loaded) {
        if (AnswerFailedLoad(this, dataFolder_, [this] { return terminating_; }) == FailedLoadChoice::End) {
            Terminate();
            return false;
        }
        data_->Clear();
        dataFileSettings_.clear();
        contactFields_.SetDefault();
        session_.StartEmpty();
    }
    // A refused password ends the run through Terminate, which clears what was loaded.
    if (password == PasswordResult::Wrong) {
        Terminate();
        return false;
    }
    // Histories come from the data file's settings, which are empty after a failed load.
    services_->histories.Load(ReadHistories(dataFileSettings_));
    if (loaded) {
        // Only a loaded file can be newer; the session takes that over and the warning is shown
        // once.
        session_.Accept(data_->NewerVersion());
        if (session_.NewerFormat()) ShowWarning(this, LoadStr(Str::StartNewerVersion));
    }
    if (StartWithdrawn()) return false;
    // What the start changed in memory, such as a password replaced by its hash, is not counted as
    // unsaved.
    session_.MarkUnchanged();

    // Order matters: the tree is built with the loaded options, and the start folder needs the
    // tree.
    LoadSettings();
    BuildGroupTree();
    ShowStartupFolder();
    // startSteps_ points at the timer feature.
    startSteps_->Started();
    // Posted, so the find runs from the event loop once the start is done.
    if (commandLine_.HasSwitchFind()) PostMessage(MainMsg::FindRequest);
    return true;
}

QList<QRect> TMainZtForm::ScreenAreas() const {
    QList<QRect> areas;
    // Primary screen first, the others after; PlaceForStart centres on the first.
    if (QScreen* primary = QGuiApplication::primaryScreen()) areas << primary->availableGeometry();
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen()) areas << s->availableGeometry();
    return areas;
}

void TMainZtForm::PlaceForStart() {
    const QList<QRect> areas = ScreenAreas();
    // With no screen known the window goes to the origin with the default size.
    const QRect first = areas.isEmpty() ? QRect(QPoint(0, 0), kDefaultSize) : CentredIn(areas.front(), kDefaultSize);
    const std::string section = "MainWindow";
    // Each stored value replaces only its own default: a file with just Left keeps the centred top
    // and the default size.
    const QRect stored(ini_->ReadInteger(section, "Left", first.x()), ini_->ReadInteger(section, "Top", first.y()),
                       ini_->ReadInteger(section, "Width", first.width()),
                       ini_->ReadInteger(section, "Height", first.height()));
    ApplyPlacement(PlaceWindow(stored, areas, kDefaultSize));
}

void TMainZtForm::ApplyPlacement(const QRect& r) {
    // The same two pairs x(), y(), width() and height() give back: the
    // frame's corner and the inside's size.
    resize(r.size());
    move(r.topLeft());
}

void TMainZtForm::LoadInterfaceTuneup() {
    const std::string section = kTuneupSection;
    const QString iconFile = ToQ(ini_->ReadString(section, "Application Icon", ""));
    // A tuneup icon file is used only when named and present, else the program's own icon; a null
    // icon changes nothing.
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
    // A strip that fails to load is logged and left as constructed, and the start goes on.
    for (const auto& [list, key] : strips) {
        try {
            LoadImageStripFromFileOrResource(*list, list->Name(), ToQ(ini_->ReadString(section, key, "")));
        } catch (const std::exception& e) {
            LogDebugFmt("TUNEUP: %s", {e.what()});
        }
    }
    // The 16-pixel pictures go in first; ApplyFeatureOptions may switch to the 24-pixel strip.
    commands_->SetPictures(*actionImages16_, true);
    // Each provider keeps a plain pointer to a strip the window owns.
    auto provider = [](const TImageList* images) { return [images](int index) { return images->Icon(index); }; };
    groupTree_->SetIconProvider(provider(treeImages_.get()));
    lists_->ContactModel()->SetIconProvider(provider(contactImages_.get()));
    lists_->MemoModel()->SetIconProvider(provider(memoImages_.get()));
    lists_->TaskModel()->SetIconProvider(provider(remindImages_.get()));
}

void TMainZtForm::BuildGroupTree() {
    // A data object with no contents gives no tree: treeBuilt_ stays false, so StoreDataFileKeys
    // and ShowStartupFolder do nothing.
    DataFileContents* contents = data_->Contents();
    if (!contents) return;
    const TGroupTreeLists lists{&contents->contacts, &contents->memos, &contents->tasks};
    groupTree_->SetLists(lists);
    lists_->SetLists(lists);
    contactFields_.LoadFromString(GetValue(dataFileSettings_, dfkey::AdditionFields));
    lists_->SetFieldSet(&contactFields_);
    lists_->ShowSubgroups = options_.ShowSubgroups;
    lists_->SearchInAllFields = options_.SearchInAllFields;
    lists_->MCtrlDblAction = options_.MCtrlDblAction;
    lists_->SetTwoColorMode(options_.TwoColorMode, WinColorToQColor(options_.Color1));
    lists_->AllLettersInAlphabet = options_.AllLettersInAlphabet;
    groupTree_->SetAllLettersInAlphabet(options_.AllLettersInAlphabet);
    groupTree_->SetShowAlphabet(options_.ShowAlphabet);
    // The stored group settings are set before the tree is built.
    groupTree_->Groups_stg = GetValue(dataFileSettings_, dfkey::GroupsStg);
    groupTree_->BuildGroupTree();
    // Set before UpdateCommands, which enables the style commands only for a built tree.
    treeBuilt_ = true;
    UpdateCommands();
    // The contact columns exist only now.
    LoadListColumns();
}

void TMainZtForm::ShowStartupFolder() {
    if (!treeBuilt_) return;
    groupTree_->SelectNode(groupTree_->ContactsRoot());
    QModelIndex node;
    // FolderOpt picks the start node: 1 memos, 2 tasks, 3 the stored folder, anything else
    // contacts.
    switch (options_.FolderOpt) {
    case 1: node = groupTree_->MemosRoot(); break;
    case 2: node = groupTree_->TasksRoot(); break;
    case 3: {
        const std::string path = Base64DecodeStr(options_.StartupFolder);
        const TGroupKind kinds[] = {TGroupKind::Contacts, TGroupKind::Memos, TGroupKind::Tasks};
        // The stored path is tried as a contacts, then memos, then tasks group; the first match
        // wins, and an empty path matches none.
        for (TGroupKind kind : kinds)
            if (!path.empty() && (node = groupTree_->FindGroupNode(kind, path)).isValid()) break;
        // A found folder brings back the stored expansion of the whole tree instead of being
        // expanded alone.
        if (node.isValid()) {
            groupTree_->SelectNode(node);
            SetTreeState(GetValue(dataFileSettings_, dfkey::TreeSettings));
            groupTree_->scrollTo(node);
            PostMessage(MainMsg::ResetHeaders);
            return;
        }
        // A stored folder that is no longer there falls back to the contacts root.
        node = groupTree_->ContactsRoot();
        break;
    }
    default: node = groupTree_->ContactsRoot(); break;
    }
    groupTree_->SelectNode(node);
    groupTree_->expand(node);
    groupTree_->scrollTo(node);
    PostMessage(MainMsg::ResetHeaders);
}

namespace {
// Every node of the tree in display order (depth first).
void CollectNodes(const QAbstractItemModel* model, const QModelIndex& parent, std::vector<QModelIndex>& out) {
    // Pre-order over every row, expanded or not, so the list depends only on the tree's shape.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        QModelIndex child = model->index(row, 0, parent);
        out.push_back(child);
        CollectNodes(model, child, out);
    }
}
}  // namespace

std::string TMainZtForm::GetTreeState() const {
    std::vector<QModelIndex> nodes;
    CollectNodes(groupTree_->model(), {}, nodes);
    std::string state;
    // One character per node in that order: a tree of three nodes with only the first expanded
    // gives "100".
    for (const auto& n : nodes) state += groupTree_->isExpanded(n) ? '1' : '0';
    return state;
}

void TMainZtForm::SetTreeState(const std::string& state) {
    std::vector<QModelIndex> nodes;
    CollectNodes(groupTree_->model(), {}, nodes);
    // A state of another length belongs to a differently shaped tree and is ignored as a whole.
    if (state.size() != nodes.size()) return;
    for (size_t i = 0; i < nodes.size(); ++i) groupTree_->setExpanded(nodes[i], state[i] == '1');
}

void TMainZtForm::StoreDataFileKeys() {
    if (!treeBuilt_) return;  // nothing of the tree to keep yet: the loaded values stay
    SetValue(dataFileSettings_, dfkey::TreeSettings, GetTreeState());
    SetValue(dataFileSettings_, dfkey::GroupsStg, groupTree_->GetGroupsText());
    SetValue(dataFileSettings_, dfkey::AdditionFields, contactFields_.SaveToString());
}

TMainZtForm::PasswordResult TMainZtForm::CheckDataPassword() {
    const std::string guard = GetValue(dataFileSettings_, "onGuard");
    const std::string stored = GetValue(dataFileSettings_, "PWD");
    // Protection counts only when both the guard flag and the stored password are present.
    if (guard.empty() || stored.empty()) return PasswordResult::NotSet;
    const std::string accepted = AskDataPassword(stored, askPassword_);
    // An empty answer means the password was not accepted.
    if (accepted.empty()) return PasswordResult::Wrong;
    // A password still kept in the clear is replaced by its hash; the next
    // save writes only the hash.
    if (!IsPasswordHash(stored)) SetValue(dataFileSettings_, "PWD", HashDataPassword(accepted));
    return PasswordResult::Right;
}

bool TMainZtForm::StartWithdrawn() {
    // Another copy's exit request, carried out while a question of the start
    // was open, closed that question unanswered: the start ends where it
    // stands, having accepted nothing that could be saved.
    if (!terminating_) return false;
    Terminate();
    return true;
}

void TMainZtForm::Terminate() {
    // terminating_ makes every later StartWithdrawn true; destroyed_ makes FormDestroy return at
    // once.
    terminating_ = true;
    data_->Clear();
    // What was read so far (the cipher key, the window font) stays unwritten.
    IniPool().Clear();
    session_.Abandon();
    destroyed_ = true;  // nothing is saved at the end of such a run
}

// ------------------------------------------------------------ settings

void TMainZtForm::LoadSettings() {
    // Sizes of a window not yet laid out mean nothing: the defaults stand then.
    if (isVisible()) {
        options_.TreePanelWidth = treeAndTickPanel_->width();
        options_.DetailPanelHeigth = detailBGPanel_->height();
    }
    // The window's present geometry and the list font go into options_ before LoadMainSettings
    // reads the stored settings into it.
    options_.Width = width();
    options_.Height = height();
    options_.Top = y();
    options_.Left = x();
    options_.Font = FontToString(FontSpecFromQFont(ContactsView()->font(), FormCharset()));
    LoadMainSettings(*ini_, options_);
    // From here on SaveSettings, FormDestroy and hideEvent may write or keep settings.
    settingsLoaded_ = true;
    SetLogTasksExecution(options_.LogTasksExecution);
    ApplyLoadedSettings();
    commands_->LoadShortcuts(*ini_);
    LoadToolbarSettings(options_.ToolBarSettings);
}

void TMainZtForm::ApplyLoadedSettings() {
    // Placed again, now from the stored geometry, fitted to the screens.
    ApplyPlacement(PlaceWindow(QRect(options_.Left, options_.Top, options_.Width, options_.Height), ScreenAreas(),
                               kDefaultSize));
    // Made once; a change of the system clock posts RefreshTasks.
    if (timeWatch_ == nullptr) {
        timeWatch_ = new TimeChangeWatch(this);
        connect(timeWatch_, &TimeChangeWatch::timeChanged, this, [this] { PostMessage(MainMsg::RefreshTasks); });
    }
    if (options_.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
    // shownMaximized_ holds the state to restore when the window is shown again.
    shownMaximized_ = options_.Maximized;
    // spec starts from the list's present font before StringToFont reads the stored text into it.
    FontSpec spec = FontSpecFromQFont(ContactsView()->font(), FormCharset());
    StringToFont(options_.Font, spec);
    QFont font = ContactsView()->font();
    ApplyFontSpec(spec, font);
    SetListFont(font);
    LoadListColumns();
    // The tree gets its stored width and the rest at least 100: width 800 with tree 200 gives
    // {200, 600}, tree 750 gives {750, 100}.
    mainPanel_->setSizes({options_.TreePanelWidth, std::max(100, options_.Width - options_.TreePanelWidth)});
    // Only the pane's own height counts: the lists take whatever the
    // splitter has beside it, now and whenever the window changes size.
    rightPanel_->setSizes({std::max(100, rightPanel_->height() - options_.DetailPanelHeigth), options_.DetailPanelHeigth});
    // The filter panel goes to the top of the notebook panel or, after its removal, to the last
    // place below the lists.
    if (auto* box = qobject_cast<QVBoxLayout*>(qFilterBGPanel_->parentWidget()->layout())) {
        box->removeWidget(qFilterBGPanel_);
        box->insertWidget(options_.QFilterPanelPos ? 0 : box->count(), qFilterBGPanel_);
    }
    qFilterBGPanel_->setVisible(options_.QFilterVisible);
    ApplyFeatureOptions();
    ApplyDetailSettings();
}

void TMainZtForm::ApplyFeatureOptions() {
    for (auto& f : features_) f->ApplySettings(options_);
    // BigButtons picks both the tool bar's icon size and the picture strip; PicturesInMenu decides
    // whether menus show them.
    toolBar_->setIconSize(options_.BigButtons ? QSize(24, 24) : QSize(16, 16));
    commands_->SetPictures(options_.BigButtons ? *actionImages24_ : *actionImages16_, options_.PicturesInMenu);
}

void TMainZtForm::ApplyDetailSettings() {
    // The same eleven flags copy into both the detail view and the print sections; RecordID is
    // taken for printing only.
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
    copy(options_.Details, detailSettings_.Details);
    copy(options_.Print, detailSettings_.Print);
    detailSettings_.RecordID = options_.Print.RecordID;
    detailSettings_.OpenLinksFromDetail = options_.OpenLinksFromDetail;
    detailSettings_.Links.UseWWWLinksIdentification = options_.UseWWWLinksIdentification;
    detailSettings_.Links.UseLocalFilesIdentification = options_.UseLocalFilesIdentification;
    detailSettings_.Links.UseUNCFilesIdentification = options_.UseUNCFilesIdentification;
    detailSettings_.Links.CheckExistanceOnIdentification = options_.CheckExistanceOnIdentification;
    detailSettings_.Links.WebColor = options_.HLWeb;
    detailSettings_.Links.EMailColor = options_.HLEMail;
    detailSettings_.Links.FileColor = options_.HLFile;
    detailSettings_.DetailFontStyle = options_.DetailFontStyle;
    detailSettings_.ListFont = ContactsView()->font();
    detailSettings_.MainCaption = FromQ(windowTitle());
    highlighters_.LoadFromString(options_.Highlighters);
    detailEdit_->Invalidate();
    detailEdit_->ScheduleRefresh();
}

void TMainZtForm::CollectWidgetSettings() {
    // Geometry is taken only from a visible window in the normal state; maximised, minimised or
    // hidden, the last normal values stay, and hideEvent keeps those current.
    if (windowState() == Qt::WindowNoState && isVisible()) {
        options_.Top = y();
        options_.Left = x();
        options_.Width = width();
        options_.Height = height();
    }
    // Hidden or minimised, the window keeps the state it will come back in.
    options_.Maximized = isVisible() && !isMinimized() ? bool(windowState() & Qt::WindowMaximized) : shownMaximized_;
    for (auto& f : features_) f->CollectSettings(options_);
    // Panel sizes of zero or of a hidden window are ignored.
    if (treeAndTickPanel_->width() > 0 && isVisible()) options_.TreePanelWidth = treeAndTickPanel_->width();
    if (detailBGPanel_->height() > 0 && isVisible()) options_.DetailPanelHeigth = detailBGPanel_->height();
    options_.QFilterVisible = !qFilterBGPanel_->isHidden();
    options_.Highlighters = highlighters_.SaveToString();
    if (treeBuilt_) {
        // The alphabet is rebuilt at every start; it is stored collapsed and
        // never as the start folder.
        const QModelIndex alphabet = groupTree_->AlphabetRoot();
        if (alphabet.isValid()) {
            groupTree_->collapse(alphabet);
            if (groupTree_->SelectedImage() == tiAlphabetRoot || groupTree_->SelectedImage() == tiLetter)
                groupTree_->SelectNode(groupTree_->ContactsRoot());
        }
        // The start folder is the selected node's path, in Base64 as ShowStartupFolder decodes it.
        options_.StartupFolder = Base64EncodeStr(groupTree_->NodePath(groupTree_->SelectedNode()));
    }
    options_.ToolBarSettings = SaveToolbarLayout(toolBar_);
    options_.Font = FontToString(FontSpecFromQFont(ContactsView()->font(), FormCharset()));
    SaveListColumns();
    commands_->CollectShortcuts(options_.ShortCuts);
}

void TMainZtForm::SaveSettings() {
    // A run that never read the settings must not write its defaults over them.
    if (!settingsLoaded_) return;
    CollectWidgetSettings();
    SaveMainSettings(*ini_, options_);
    // The collected settings reach the file here rather than staying in the store's memory.
    ini_->Flush();
}

void TMainZtForm::LoadToolbarSettings(const std::string& text) {
    // An empty text falls back to the ToolBar section of the settings file; with neither, the
    // default bar stays.
    std::string layout = text.empty() && ini_ ? ini_->ReadString("ToolBar", "ToolBarSettings", "") : text;
    if (layout.empty()) return;
    // Hidden while rebuilt; shown again only with at least one action and the tool bar command
    // checked.
    toolBar_->hide();
    auto setup = [this](const std::string& name) { return commands_->Find(name); };
    auto check = [this](const std::string& name) {
        QAction* a = commands_->Find(name);
        // Only commands with a positive tag are accepted on the bar.
        return a && a->property("tag").toInt() > 0;
    };
    // The drop-down menus are attached again only when the layout loaded.
    if (LoadToolbarLayout(toolBar_, layout, setup, check)) SetupDropDownButtons();
    if (!toolBar_->actions().isEmpty() && Command(Cmd::ToolBarItem)->isChecked()) toolBar_->show();
}

void TMainZtForm::SetListFont(const QFont& font) {
    for (QWidget* w : {static_cast<QWidget*>(groupTree_), static_cast<QWidget*>(lists_->MemosView()),
                       static_cast<QWidget*>(lists_->TasksView()), static_cast<QWidget*>(lists_->ContactsView()),
                       static_cast<QWidget*>(detailEdit_)})
        w->setFont(font);
    // ResetHeaders is taken by the list feature, which hides the sort indicators of all three
    // lists.
    PostMessage(MainMsg::ResetHeaders);
}

void TMainZtForm::LoadListColumns() {
    const std::string* texts[] = {&options_.ContactList, &options_.MemosList, &options_.RemindList};
    // An empty stored text leaves that list's widths alone.
    for (int page = lpContacts; page <= lpTasks; ++page)
        if (!texts[page]->empty()) lists_->View(page)->SetColumnWidthsText(*texts[page]);
}

void TMainZtForm::SaveListColumns() {
    std::string* texts[] = {&options_.ContactList, &options_.MemosList, &options_.RemindList};
    for (int page = lpContacts; page <= lpTasks; ++page) *texts[page] = lists_->View(page)->ColumnWidthsText();
}

// ------------------------------------------------------------ saving and the end

bool TMainZtForm::PrepareSave() {
    // backgroundSave.Collect runs before every save, and MayStore false stops the save before
    // anything is stored.
    services_->backgroundSave.Collect();
    if (!session_.MayStore()) return false;
    StoreDataFileKeys();
    // Tree state, groups, extra fields and histories go into the settings list that
    // data_->PrepareSave then stamps.
    services_->histories.StoreInto(dataFileSettings_);
    return true;
}

void TMainZtForm::SaveDataFile() {
    if (!PrepareSave()) return;
    const auto wait = WaitCursor();
    // Runs on the window's thread; exceptions reach the caller, as QueryEndSession expects.
    session_.Save(data_->PrepareSave(dataFileSettings_), data_->KeyText());
}

bool TMainZtForm::SaveDataFileInBackground(std::function<void(const SaveResult&)> finished) {
    if (!PrepareSave()) return false;
    // The copy is the only part the window waits for; serialising,
    // enciphering and writing happen on the worker.
    return services_->backgroundSave.Start(CopyForSave(data_->PrepareSave(dataFileSettings_)), data_->KeyText(),
                                 std::move(finished));
}

void TMainZtForm::SaveAtExit() { kv::SaveAtExit(this, session_, [this] { SaveDataFile(); }); }

void TMainZtForm::FormDestroy() {
    // Runs once, whether reached from the destructor or after Terminate has set destroyed_.
    if (destroyed_) return;
    destroyed_ = true;
    // The hot key's value is stored only here, at the end of the run.
    if (settingsLoaded_) ini_->WriteInteger("MainWindow", "HotKey", options_.HotKey);
    SaveSettings();
    services_->backgroundSave.Collect();
    // The exit request saved already; unless something changed since, a
    // second save would write the same data.
    if (session_.FinalSaveNeeded()) SaveAtExit();
    // Only now may another copy take the folder.
    session_.End();
}

void TMainZtForm::QueryEndSession() {
    SaveSettings();
    // A failed save only beeps here: the session is ending either way.
    try {
        SaveDataFile();
    } catch (const std::exception&) {
        QApplication::beep();
    }
    // forceExit_ lets the coming close through even with close-from-tray-only set.
    forceExit_ = true;
}

void TMainZtForm::ExitActionExecute(bool ctrlDown) {
    // Exit with Ctrl held forces the end past the tray rule.
    if (ctrlDown) forceExit_ = true;
    close();
}

void TMainZtForm::closeEvent(QCloseEvent* e) {
    // Without a tray to hide in, closing cannot mean hiding there.
    const bool toTray = options_.MinimizeToTray && trayHost_();
    // With close-from-tray-only, a tray present and no forced exit, the close becomes a minimise.
    if (!CloseAllowed(options_.CloseFromTrayOnly, forceExit_, toTray)) {
        e->ignore();
        showMinimized();
        return;
    }
    // The user may still refuse to end with unsaved data, and the window stays.
    if (!MayEndUnsaved(this, session_)) {
        e->ignore();
        return;
    }
    e->accept();
    // Saved while the window can still ask: once the program is ending, a
    // question about a failed save would close by itself unanswered.
    if (session_.FinalSaveNeeded()) SaveAtExit();
    // terminating_ makes any start step still waiting end itself.
    terminating_ = true;
    emit exitRequested();
}

void TMainZtForm::hideEvent(QHideEvent* e) {
    // The normal geometry is kept as the window hides, so a hide to the tray does not lose it.
    if (settingsLoaded_ && windowState() == Qt::WindowNoState) {
        options_.Top = y();
        options_.Left = x();
        options_.Width = width();
        options_.Height = height();
    }
    QMainWindow::hideEvent(e);
}

void TMainZtForm::showEvent(QShowEvent* e) {
    // Shown again after the tray or the hot key hid it: as it was.
    if (shownMaximized_ && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    TZTMainWindow::showEvent(e);
}

void TMainZtForm::changeEvent(QEvent* e) {
    // Maximisation is tracked only while shown and not minimised, so minimising keeps the state to
    // restore.
    if (e->type() == QEvent::WindowStateChange && isVisible() && !isMinimized())
        shownMaximized_ = windowState() & Qt::WindowMaximized;
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        // StartupChecks is posted on the first activation only.
        if (firstActivation_) {
            firstActivation_ = false;
            PostMessage(MainMsg::StartupChecks);
        }
        ShowTodayInStatus();
    }
    QMainWindow::changeEvent(e);
}

bool TMainZtForm::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        // An empty tip shows one space; any other is shown after a leading space. Returning true
        // keeps QMainWindow from also putting it in the status bar's message area.
        statusHintPanel_->setText(tip.trimmed().isEmpty() ? QStringLiteral(" ") : " " + tip);
        lists_->UpdateStatusCounts();
        return true;
    }
    return TZTMainWindow::event(e);
}

// ------------------------------------------------------------ messages

void TMainZtForm::SetMessageHandler(MainMsg msg, std::function<void(int, const QString&)> handler) {
    // One handler per message, replacing any earlier one; an empty function lets the message go on
    // to the features.
    handlers_[static_cast<int>(msg)] = std::move(handler);
}

void TMainZtForm::PostMessage(MainMsg msg, int wParam, const QString& text) {
    // Queued: the message is handled from the event loop after the caller returns, while
    // SendMessage below handles it at once.
    QMetaObject::invokeMethod(this, [this, msg, wParam, text] { Dispatch(msg, wParam, text); },
                              Qt::QueuedConnection);
}

void TMainZtForm::SendMessage(MainMsg msg, int wParam, const QString& text) { Dispatch(msg, wParam, text); }

void TMainZtForm::Dispatch(MainMsg msg, int wParam, const QString& text) {
    // A registered handler wins over the features, and the features, in features_ order, over the
    // built-in case.
    if (auto it = handlers_.find(static_cast<int>(msg)); it != handlers_.end() && it->second) {
        it->second(wParam, text);
        return;
    }
    for (auto& f : features_)
        if (f->Handle(msg, wParam, text)) return;
    switch (msg) {
    case MainMsg::ExitRequest:
        // An exit request from another copy: settings and data are saved, and the close that
        // follows is forced.
        SaveSettings();
        SaveForExitRequest(session_, [this] { SaveDataFile(); });
        forceExit_ = true;
        terminating_ = true;
        // Unless the save failed and the user here is to be asked, the window ends right away.
        if (ExitRequestOutcome(session_) != InstanceChannel::ExitOutcome::NotSavedUserAsked) {
            emit exitRequested();
            break;
        }
        // The copy that asked is answered first (it reports the failure);
        // the user here then decides, before the end, whether to try again.
        QMetaObject::invokeMethod(
            this,
            [this] {
                SaveAtExit();
                emit exitRequested();
            },
            Qt::QueuedConnection);
        break;
    default:
        // Only the parts that own the other messages act on them.
        break;
    }
}

// ------------------------------------------------------------ the first show

void TMainZtForm::AfterStartCheck() {
    // trayControl_ and startSteps_ are set in CreateFeatures, so this needs a fully built window.
    startSteps_->AfterStartCheck(*trayControl_);
}

const TImageList* TMainZtForm::RecordImages(int page) const {
    const TImageList* images[] = {contactImages_.get(), memoImages_.get(), remindImages_.get()};
    // Pages outside lpContacts to lpTasks give nullptr.
    return page >= lpContacts && page <= lpTasks ? images[page] : nullptr;
}

}  // namespace kv
