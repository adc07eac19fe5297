#include "app/commands.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/captions.h"
#include "app/settings_io.h"
#include "ui/image_strips.h"
#include "ui/qstr.h"

namespace kv {

namespace {

constexpr std::nullopt_t kNoStr = std::nullopt;

constexpr CommandDef kCommands[] = {
    {Cmd::AddNewRecAction, "AddNewRecAction", 1, "Ctrl+N", 0, Str::MenuAddNewRecActionCap, Str::MenuAddNewRecActionHint, Feature::Records, Reach::Menu},
    {Cmd::EditRecAction, "EditRecAction", 1, "Ctrl+Enter", 1, Str::MenuEditRecActionCap, Str::MenuEditRecActionHint, Feature::Records, Reach::Menu},
    {Cmd::DeleteRecAction, "DeleteRecAction", 1, "Ctrl+Del", 2, Str::MenuDeleteRecActionCap, Str::MenuDeleteRecActionHint, Feature::Records, Reach::Menu},
    {Cmd::AddGroupAction, "AddGroupAction", 1, "Shift+Ctrl+G", 3, Str::MenuAddGroupActionCap, Str::MenuAddGroupActionHint, Feature::Groups, Reach::Menu},
    {Cmd::DeleteGroupAction, "DeleteGroupAction", 1, "", 4, Str::MenuDeleteGroupActionCap, Str::MenuDeleteGroupActionHint, Feature::Groups, Reach::Menu},
    {Cmd::MoveRecordAction, "MoveRecordAction", 1, "", 5, Str::MenuMoveRecordActionCap, Str::MenuMoveRecordActionHint, Feature::Moves, Reach::Menu},
    {Cmd::MoveGroupAction, "MoveGroupAction", 1, "", 6, Str::MenuMoveGroupActionCap, Str::MenuMoveGroupActionHint, Feature::Moves, Reach::Menu},
    {Cmd::DialAction, "DialAction", 1, "Ctrl+D", 7, Str::MenuDialActionCap, Str::MenuDialActionHint, Feature::Dialing, Reach::Menu},
    {Cmd::MailAction, "MailAction", 1, "Ctrl+M", 8, Str::MenuMailActionCap, Str::MenuMailActionHint, Feature::Dialing, Reach::Menu},
    {Cmd::GoToWebAction, "GoToWebAction", 1, "Ctrl+W", 9, Str::MenuGoToWebActionCap, Str::MenuGoToWebActionHint, Feature::Dialing, Reach::Menu},
    {Cmd::FilterAction, "FilterAction", 1, "Ctrl+F", 10, Str::MenuFilterActionCap, Str::MenuFilterActionHint, Feature::Search, Reach::Menu},
    {Cmd::GlobalFilterAction, "GlobalFilterAction", 1, "Shift+Ctrl+F", 11, Str::MenuGlobalFilterActionCap, Str::MenuGlobalFilterActionHint, Feature::Search, Reach::Menu},
    {Cmd::ManualDial, "ManualDial", 1, "Ctrl+H", 12, Str::MenuManualDialCap, Str::MenuManualDialHint, Feature::Dialing, Reach::Menu},
    {Cmd::CheckDatesAction, "CheckDatesAction", 1, "", 13, Str::MenuCheckDatesActionCap, Str::MenuCheckDatesActionHint, Feature::Tasks, Reach::Menu},
    {Cmd::PrintAction, "PrintAction", 1, "Ctrl+P", 14, Str::MenuPrintActionCap, Str::MenuPrintActionHint, Feature::Detail, Reach::Menu},
    {Cmd::CopyToClipboardAction, "CopyToClipboardAction", 1, "Ctrl+C", 15, Str::MenuCopyToClipboardActionCap, Str::MenuCopyToClipboardActionHint, Feature::Records, Reach::Menu},
    {Cmd::DuplicateRecordAction, "DuplicateRecordAction", 1, "", 16, Str::MenuDuplicateRecordActionCap, Str::MenuDuplicateRecordActionHint, Feature::Records, Reach::Menu},
    {Cmd::ParametersAction, "ParametersAction", 1, "", 17, Str::MenuParametersActionCap, Str::MenuParametersActionHint, Feature::Options, Reach::Menu},
    {Cmd::CreateBakcupAction, "CreateBakcupAction", 1, "", 18, Str::MenuCreateBakcupActionCap, Str::MenuCreateBakcupActionHint, Feature::Backup, Reach::Menu},
    {Cmd::RestoreBakcupAction, "RestoreBakcupAction", 1, "", 19, Str::MenuRestoreBakcupActionCap, Str::MenuRestoreBakcupActionHint, Feature::Backup, Reach::Menu},
    {Cmd::SynchronizeBackupAction, "SynchronizeBackupAction", 1, "", 20, Str::MenuSynchronizeBackupActionCap, Str::MenuSynchronizeBackupActionHint, Feature::Backup, Reach::Menu},
    {Cmd::ExportDataAction, "ExportDataAction", 1, "", 21, Str::MenuExportDataActionCap, Str::MenuExportDataActionHint, Feature::Exchange, Reach::Menu},
    {Cmd::ImportDataAction, "ImportDataAction", 1, "", 22, Str::MenuImportDataActionCap, Str::MenuImportDataActionHint, Feature::Exchange, Reach::Menu},
    {Cmd::DialHistoryAction, "DialHistoryAction", 1, "Shift+Ctrl+D", 23, Str::MenuDialHistoryActionCap, Str::MenuDialHistoryActionHint, Feature::Dialing, Reach::Menu},
    {Cmd::MailHistoryAction, "MailHistoryAction", 1, "Shift+Ctrl+M", 24, Str::MenuMailHistoryActionCap, Str::MenuMailHistoryActionHint, Feature::Dialing, Reach::Menu},
    {Cmd::WebHistoryAction, "WebHistoryAction", 1, "Shift+Ctrl+W", 25, Str::MenuWebHistoryActionCap, Str::MenuWebHistoryActionHint, Feature::Dialing, Reach::Menu},
    {Cmd::TasksHistoryAction, "TasksHistoryAction", 1, "", 26, Str::MenuTasksHistoryActionCap, Str::MenuTasksHistoryActionHint, Feature::Tasks, Reach::Menu},
    {Cmd::ClipboardHistoryAction, "ClipboardHistoryAction", 1, "", 27, Str::MenuClipboardHistoryActionCap, Str::MenuClipboardHistoryActionHint, Feature::Clipboard, Reach::Menu},
    {Cmd::HelpAction, "HelpAction", 1, "", 28, Str::MenuHelpActionCap, Str::MenuHelpActionHint, Feature::Session, Reach::Menu},
    {Cmd::AboutAction, "AboutAction", 1, "", 29, Str::MenuAboutActionCap, Str::MenuAboutActionHint, Feature::Session, Reach::Menu},
    {Cmd::ExitAction, "ExitAction", 1, "", 30, Str::MenuExitActionCap, Str::MenuExitActionHint, Feature::Session, Reach::Menu},
    {Cmd::UpdateTreeAction, "UpdateTreeAction", 0, "", 31, Str::MenuUpdateTreeActionCap, Str::MenuUpdateTreeActionHint, Feature::Groups, Reach::Menu},
    {Cmd::HelpTipAction, "HelpTipAction", 0, "", kNoPicture, Str::MenuHelpTipActionCap, Str::MenuHelpTipActionHint, Feature::Session, Reach::Menu},
    {Cmd::RenameGroupAction, "RenameGroupAction", 1, "", 32, Str::MenuRenameGroupActionCap, Str::MenuRenameGroupActionHint, Feature::Groups, Reach::Menu},
    {Cmd::PrintDetailAction, "PrintDetailAction", 0, "", kNoPicture, Str::MenuPrintDetailActionCap, Str::MenuPrintDetailActionHint, Feature::Detail, Reach::Menu},
    {Cmd::GotoGurrentRecGroupAction, "GotoGurrentRecGroupAction", 0, "Ctrl+O", kNoPicture, Str::MenuGotoGurrentRecGroupActionCap, Str::MenuGotoGurrentRecGroupActionHint, Feature::Moves, Reach::Menu},
    {Cmd::OpenDetailLinkAction, "OpenDetailLinkAction", 0, "", kNoPicture, Str::MenuOpenDetailLinkActionCap, Str::MenuOpenDetailLinkActionHint, Feature::Detail, Reach::Menu},
    {Cmd::MailDetailAction, "MailDetailAction", 0, "", kNoPicture, Str::MenuMailDetailActionCap, Str::MenuMailDetailActionHint, Feature::Detail, Reach::Menu},
    {Cmd::OpenDetailFileAction, "OpenDetailFileAction", 0, "", kNoPicture, Str::MenuOpenDetailFileActionCap, Str::MenuOpenDetailFileActionHint, Feature::Detail, Reach::Menu},
    {Cmd::OpenDetailFileFolderAction, "OpenDetailFileFolderAction", 0, "", kNoPicture, Str::MenuOpenDetailFileFolderActionCap, Str::MenuOpenDetailFileFolderActionHint, Feature::Detail, Reach::Menu},
    {Cmd::DialDetailNumberAction, "DialDetailNumberAction", 0, "", kNoPicture, Str::MenuDialDetailNumberActionCap, Str::MenuDialDetailNumberActionHint, Feature::Detail, Reach::Menu},
    {Cmd::PrintCurrentGroupAction, "PrintCurrentGroupAction", 0, "", kNoPicture, Str::MenuPrintCurrentGroupActionCap, Str::MenuPrintCurrentGroupActionHint, Feature::Exchange, Reach::Menu},
    {Cmd::ChangePictureAction, "ChangePictureAction", 0, "", 33, Str::MenuChangePictureActionCap, Str::MenuChangePictureActionHint, Feature::Records, Reach::Menu},
    {Cmd::SendCurrentGroupToExcelAction, "SendCurrentGroupToExcelAction", 1, "", 34, Str::MenuSendCurrentGroupToExcelActionCap, Str::MenuSendCurrentGroupToExcelActionHint, Feature::Exchange, Reach::Menu},
    {Cmd::CreateReminderForCMAction, "CreateReminderForCMAction", 0, "", 35, Str::MenuCreateReminderForCMActionCap, Str::MenuCreateReminderForCMActionHint, Feature::Records, Reach::Menu},
    {Cmd::GotoToReminderAssotiationAction, "GotoToReminderAssotiationAction", 0, "", 36, Str::MenuGotoToReminderAssotiationActionCap, Str::MenuGotoToReminderAssotiationActionHint, Feature::Records, Reach::Menu},
    {Cmd::MailSelectedItemAction, "MailSelectedItemAction", 0, "", kNoPicture, Str::MenuMailSelectedItemActionCap, Str::MenuMailSelectedItemActionHint, Feature::Dialing, Reach::Menu},
    {Cmd::QuickFilterAction, "QuickFilterAction", 1, "Ctrl+Q", 37, Str::MenuQuickFilterActionCap, Str::MenuQuickFilterActionHint, Feature::Search, Reach::Menu},
    {Cmd::stDefaultAction, "stDefaultAction", 0, "Ctrl+1", kNoPicture, Str::MenustDefaultActionCap, Str::MenustDefaultActionHint, Feature::Lists, Reach::Menu},
    {Cmd::stRedAction, "stRedAction", 0, "Ctrl+R", kNoPicture, Str::MenustRedActionCap, kNoStr, Feature::Lists, Reach::Menu},
    {Cmd::stGreenAction, "stGreenAction", 0, "Ctrl+G", kNoPicture, Str::MenustGreenActionCap, kNoStr, Feature::Lists, Reach::Menu},
    {Cmd::stBlueAction, "stBlueAction", 0, "Ctrl+B", kNoPicture, Str::MenustBlueActionCap, kNoStr, Feature::Lists, Reach::Menu},
    {Cmd::stUnderlineAction, "stUnderlineAction", 0, "Ctrl+U", kNoPicture, Str::MenustUnderlineActionCap, kNoStr, Feature::Lists, Reach::Menu},
    {Cmd::stStrikeoutAction, "stStrikeoutAction", 0, "Ctrl+S", kNoPicture, Str::MenustStrikeoutActionCap, kNoStr, Feature::Lists, Reach::Menu},
    {Cmd::ToolBarItem, "ToolBarItem", 0, "", kNoPicture, Str::MenuToolBarItemCap, kNoStr, Feature::Lists, Reach::Menu},
    {Cmd::StatusLineItem, "StatusLineItem", 0, "", kNoPicture, Str::MenuStatusLineItemCap, kNoStr, Feature::Lists, Reach::Menu},
    {Cmd::DisplayGridItem, "DisplayGridItem", 0, "", kNoPicture, Str::MenuDisplayGridItemCap, kNoStr, Feature::Lists, Reach::Menu},
    {Cmd::ShowHideDetailWindow, "ShowHideDetailWindow", 0, "", 38, Str::MenuShowHideDetailWindowCap, kNoStr, Feature::Detail, Reach::Menu},
    {Cmd::EmptyGroupItem, "EmptyGroupItem", 0, "", kNoPicture, Str::MenuEmptyGroupItemCap, Str::MenuEmptyGroupItemHint, Feature::Records, Reach::Menu},
    {Cmd::FontGroupItem, "FontGroupItem", 0, "", kNoPicture, Str::MenuFontGroupItemCap, Str::MenuFontGroupItemHint, Feature::Lists, Reach::Menu},
    {Cmd::ShowMainWndFromTray, "ShowMainWndFromTray", 0, "", kNoPicture, Str::MenuShowMainWndFromTrayCap, kNoStr, Feature::Tray, Reach::Menu},
    {Cmd::AddContactRecFromTrayItem, "AddContactRecFromTrayItem", 0, "", kNoPicture, Str::MenuAddContactRecFromTrayItemCap, kNoStr, Feature::Tray, Reach::Menu},
    {Cmd::AddMemoFromTrayItem, "AddMemoFromTrayItem", 0, "", kNoPicture, Str::MenuAddMemoFromTrayItemCap, kNoStr, Feature::Tray, Reach::Menu},
    {Cmd::AddRemindFromTrayItem, "AddRemindFromTrayItem", 0, "", kNoPicture, Str::MenuAddRemindFromTrayItemCap, kNoStr, Feature::Tray, Reach::Menu},
    {Cmd::HistoryClpItem, "HistoryClpItem", 0, "", kNoPicture, Str::MenuHistoryClpItemCap, kNoStr, Feature::Clipboard, Reach::Menu},
    {Cmd::CloseAppFromTrayItem, "CloseAppFromTrayItem", 0, "", kNoPicture, Str::MenuCloseAppFromTrayItemCap, kNoStr, Feature::Session, Reach::Menu},
    {Cmd::CopyDetailItem, "CopyDetailItem", 0, "", kNoPicture, Str::MenuCopyDetailItemCap, Str::MenuCopyDetailItemHint, Feature::Detail, Reach::Menu},
    {Cmd::SelectAllDetailItem, "SelectAllDetailItem", 0, "", kNoPicture, Str::MenuSelectAllDetailItemCap, Str::MenuSelectAllDetailItemHint, Feature::Detail, Reach::Menu},
    {Cmd::SetBigFontDetailItem, "SetBigFontDetailItem", 0, "", kNoPicture, Str::MenuSetBigFontDetailItemCap, Str::MenuSetBigFontDetailItemHint, Feature::Detail, Reach::Menu},
    {Cmd::SetMiddleFontDetailItem, "SetMiddleFontDetailItem", 0, "", kNoPicture, Str::MenuSetMiddleFontDetailItemCap, Str::MenuSetMiddleFontDetailItemHint, Feature::Detail, Reach::Menu},
    {Cmd::SetSmallFontDetailItem, "SetSmallFontDetailItem", 0, "", kNoPicture, Str::MenuSetSmallFontDetailItemCap, Str::MenuSetSmallFontDetailItemHint, Feature::Detail, Reach::Menu},
    {Cmd::SetVerySmallFontDetailItem, "SetVerySmallFontDetailItem", 0, "", kNoPicture, Str::MenuSetVerySmallFontDetailItemCap, Str::MenuSetVerySmallFontDetailItemHint, Feature::Detail, Reach::Menu},
    {Cmd::ActiveSelectedTaskItem, "ActiveSelectedTaskItem", 0, "", kNoPicture, Str::MenuActiveSelectedTaskItemCap, Str::MenuActiveSelectedTaskItemHint, Feature::Tasks, Reach::Menu},
    {Cmd::CheckTaskItem, "CheckTaskItem", 0, "", 39, Str::MenuCheckTaskItemCap, Str::MenuCheckTaskItemHint, Feature::Tasks, Reach::Menu},
    {Cmd::DeleteOldTasksItem, "DeleteOldTasksItem", 0, "", kNoPicture, Str::MenuDeleteOldTasksItemCap, Str::MenuDeleteOldTasksItemHint, Feature::Tasks, Reach::Menu},
    {Cmd::ShowHideTicker, "ShowHideTicker", 0, "", kNoPicture, kNoStr, kNoStr, Feature::Groups, Reach::KeysOnly},
    {Cmd::NavigationHistoryGotoPriorAction, "NavigationHistoryGotoPriorAction", 0, "Ctrl+Alt+Left", kNoPicture, kNoStr, kNoStr, Feature::Moves, Reach::KeysOnly},
    {Cmd::NavigationHistoryGotoNextAction, "NavigationHistoryGotoNextAction", 0, "Ctrl+Alt+Right", kNoPicture, kNoStr, kNoStr, Feature::Moves, Reach::KeysOnly},
    {Cmd::GoToAlphabetTreeItem, "GoToAlphabetTreeItem", 0, "Ctrl+A", kNoPicture, kNoStr, kNoStr, Feature::Groups, Reach::KeysOnly},
    {Cmd::PhonePopupAction, "PhonePopupAction", 0, "Alt+D", kNoPicture, kNoStr, kNoStr, Feature::Dialing, Reach::KeysOnly},
    {Cmd::MailPopupAction, "MailPopupAction", 0, "Alt+M", kNoPicture, kNoStr, kNoStr, Feature::Dialing, Reach::KeysOnly},
    {Cmd::WebPopupAction, "WebPopupAction", 0, "Alt+W", kNoPicture, kNoStr, kNoStr, Feature::Dialing, Reach::KeysOnly},
};
static_assert(std::size(kCommands) == static_cast<size_t>(kCommandCount), "one descriptor per command");

constexpr bool InOrderAndNamed() {
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        if (static_cast<size_t>(kCommands[i].id) != i) return false;
        if (kCommands[i].reach == Reach::Menu && !kCommands[i].caption) return false;
        if (kCommands[i].tag > 0 && kCommands[i].picture == kNoPicture) return false;
        for (size_t j = 0; j < i; ++j)
            if (std::string_view(kCommands[i].name) == kCommands[j].name) return false;
    }
    return true;
}
static_assert(InOrderAndNamed(), "each descriptor at its identifier's place, named once, captioned, pictured");

const char* const kMenuNames[] = {"FileMenu",      "BackupMenu",    "EditMenu",      "StyleMenu",
                                  "ViewMenu",      "ServiceMenu",   "HistoryMenu",   "HelpMenu",
                                  "TreePopupMenu", "ListGroupItem", "PhonesPopupMenu", "EmailPopUpMenu",
                                  "WebPopUpMenu"};
static_assert(std::size(kMenuNames) == static_cast<size_t>(MenuId::Count_));

}  // namespace

const CommandDef& CommandInfo(Cmd id) { return kCommands[static_cast<size_t>(id)]; }

std::span<const CommandDef> AllCommands() { return kCommands; }

std::optional<Cmd> FindCommand(std::string_view name) {
    for (const auto& c : kCommands)
        if (name == c.name) return c.id;
    return std::nullopt;
}

std::vector<std::string> CheckCommandTable(std::span<const CommandDef> table, int pictureCount) {
    std::vector<std::string> faults;
    for (size_t i = 0; i < table.size(); ++i) {
        const CommandDef& c = table[i];
        const std::string name = c.name;
        if (static_cast<size_t>(c.id) != i) faults.push_back(name + ": out of place");
        if (c.reach == Reach::Menu && !c.caption) faults.push_back(name + ": no caption");
        if (c.tag > 0 && c.picture == kNoPicture) faults.push_back(name + ": on the tool bar without a picture");
        if (c.picture != kNoPicture && (c.picture < 0 || c.picture >= pictureCount))
            faults.push_back(name + ": picture " + std::to_string(c.picture) + " outside the strip");
        for (size_t j = 0; j < i; ++j)
            if (name == table[j].name) faults.push_back(name + ": named twice");
        if (*c.shortcut && ShortCutToText(TextToShortCut(c.shortcut)) != c.shortcut)
            faults.push_back(name + ": shortcut \"" + c.shortcut + "\" is not in the stored form");
    }
    return faults;
}

const char* MenuName(MenuId id) { return kMenuNames[static_cast<size_t>(id)]; }

// --- menus ---------------------------------------------------------------------------

class CommandMenu : public QMenu {
public:
    using QMenu::QMenu;
    QString ItemText(QAction* action) const {
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        return option.text;
    }

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
        QMenu::initStyleOption(option, action);
        if (action->shortcut().isEmpty() || action->text().contains('\t')) return;
        const qsizetype tab = option->text.indexOf('\t');
        if (tab >= 0) option->text = option->text.left(tab + 1) + QString::fromStdString(ShortCutToText(action->shortcut()));
    }
};

QMenu* NewCommandMenu(QWidget* parent) { return new CommandMenu(parent); }

QString MenuItemText(const QMenu* menu, QAction* action) {
    if (auto* m = dynamic_cast<const CommandMenu*>(menu)) return m->ItemText(action);
    return action->text();
}

// --- the set of actions ----------------------------------------------------------------

CommandSet::CommandSet(QObject* owner) {
    actions_.reserve(std::size(kCommands));
    for (const auto& def : kCommands) {
        auto* a = new QAction(owner);
        a->setObjectName(def.name);
        a->setProperty("tag", def.tag);
        if (*def.shortcut) a->setShortcut(TextToShortCut(def.shortcut));
        a->setEnabled(false);
        actions_.push_back(a);
    }
}

QAction* CommandSet::Find(std::string_view name) const {
    const auto id = FindCommand(name);
    return id ? (*this)[*id] : nullptr;
}

void CommandSet::Bind(Feature by, Cmd id, std::function<void()> handler) {
    const CommandDef& def = CommandInfo(id);
    if (def.owner != by) {
        std::fprintf(stderr, "command %s bound by a feature that does not own it\n", def.name);
        std::abort();
    }
    QAction* a = (*this)[id];
    QObject::connect(a, &QAction::triggered, a, [a, handler = std::move(handler)] {
        // A disabled command does nothing, whichever way it was reached.
        if (a->isEnabled()) handler();
    });
}

void CommandSet::ApplyCaptions() {
    for (const auto& def : kCommands) {
        QAction* a = (*this)[def.id];
        if (def.caption) a->setText(ToQ(LoadStr(*def.caption)));
        if (def.hint) {
            const auto [tip, status] = SplitHint(ToQ(LoadStr(*def.hint)));
            a->setToolTip(tip);
            a->setStatusTip(status);
        }
    }
}

void CommandSet::LoadShortcuts(IniStore& ini) {
    for (const auto& def : kCommands) {
        if (!*def.shortcut) continue;  // only commands that have one may get one
        QAction* a = (*this)[def.id];
        // A text that names no key gives the command no shortcut.
        a->setShortcut(TextToShortCut(LoadActionShortcut(ini, def.name, ShortCutToText(a->shortcut()))));
    }
}

void CommandSet::CollectShortcuts(std::map<std::string, std::string>& out) const {
    for (const auto& def : kCommands) {
        QAction* a = (*this)[def.id];
        if (*def.shortcut || !a->shortcut().isEmpty()) out[def.name] = ShortCutToText(a->shortcut());
    }
}

void CommandSet::SetPictures(const TImageList& images, bool inMenus) {
    for (const auto& def : kCommands) {
        if (def.picture == kNoPicture) continue;
        QAction* a = (*this)[def.id];
        a->setIcon(images.Icon(def.picture));
        a->setIconVisibleInMenu(inMenus);
    }
}

}  // namespace kv
