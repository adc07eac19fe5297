#include "app/captions.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>
#include <cstring>
#include <optional>

#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

namespace {
struct CaptionEntry {
    const char* name;
    std::optional<Str> caption;
    std::optional<Str> hint;
};
constexpr std::nullopt_t kNoStr = std::nullopt;

const CaptionEntry kCaptions[] = {
    {"DetailEdit", kNoStr, Str::MenuDetailEditHint},
    {"FileMenu", Str::MenuFileMenuCap, Str::MenuFileMenuHint},
    {"BackupMenu", Str::MenuBackupMenuCap, Str::MenuBackupMenuHint},
    {"EditMenu", Str::MenuEditMenuCap, Str::MenuEditMenuHint},
    {"StyleMenu", Str::MenuStyleMenuCap, Str::MenuStyleMenuHint},
    {"stDefaultAction", Str::MenustDefaultActionCap, Str::MenustDefaultActionHint},
    {"stRedAction", Str::MenustRedActionCap, kNoStr},
    {"stGreenAction", Str::MenustGreenActionCap, kNoStr},
    {"stBlueAction", Str::MenustBlueActionCap, kNoStr},
    {"stUnderlineAction", Str::MenustUnderlineActionCap, kNoStr},
    {"stStrikeoutAction", Str::MenustStrikeoutActionCap, kNoStr},
    {"ViewMenu", Str::MenuViewMenuCap, Str::MenuViewMenuHint},
    {"ToolBarItem", Str::MenuToolBarItemCap, kNoStr},
    {"StatusLineItem", Str::MenuStatusLineItemCap, kNoStr},
    {"DisplayGridItem", Str::MenuDisplayGridItemCap, kNoStr},
    {"ShowHideDetailWindow", Str::MenuShowHideDetailWindowCap, kNoStr},
    {"ServiceMenu", Str::MenuServiceMenuCap, Str::MenuServiceMenuHint},
    {"HistoryMenu", Str::MenuHistoryMenuCap, Str::MenuHistoryMenuHint},
    {"HelpMenu", Str::MenuHelpMenuCap, Str::MenuHelpMenuHint},
    {"ListGroupItem", Str::MenuListGroupItemCap, kNoStr},
    {"AddNewRecAction", Str::MenuAddNewRecActionCap, Str::MenuAddNewRecActionHint},
    {"EditRecAction", Str::MenuEditRecActionCap, Str::MenuEditRecActionHint},
    {"DeleteRecAction", Str::MenuDeleteRecActionCap, Str::MenuDeleteRecActionHint},
    {"AddGroupAction", Str::MenuAddGroupActionCap, Str::MenuAddGroupActionHint},
    {"DeleteGroupAction", Str::MenuDeleteGroupActionCap, Str::MenuDeleteGroupActionHint},
    {"MoveRecordAction", Str::MenuMoveRecordActionCap, Str::MenuMoveRecordActionHint},
    {"MoveGroupAction", Str::MenuMoveGroupActionCap, Str::MenuMoveGroupActionHint},
    {"DialAction", Str::MenuDialActionCap, Str::MenuDialActionHint},
    {"MailAction", Str::MenuMailActionCap, Str::MenuMailActionHint},
    {"GoToWebAction", Str::MenuGoToWebActionCap, Str::MenuGoToWebActionHint},
    {"FilterAction", Str::MenuFilterActionCap, Str::MenuFilterActionHint},
    {"GlobalFilterAction", Str::MenuGlobalFilterActionCap, Str::MenuGlobalFilterActionHint},
    {"ManualDial", Str::MenuManualDialCap, Str::MenuManualDialHint},
    {"CheckDatesAction", Str::MenuCheckDatesActionCap, Str::MenuCheckDatesActionHint},
    {"PrintAction", Str::MenuPrintActionCap, Str::MenuPrintActionHint},
    {"CopyToClipboardAction", Str::MenuCopyToClipboardActionCap, Str::MenuCopyToClipboardActionHint},
    {"DuplicateRecordAction", Str::MenuDuplicateRecordActionCap, Str::MenuDuplicateRecordActionHint},
    {"ParametersAction", Str::MenuParametersActionCap, Str::MenuParametersActionHint},
    {"CreateBakcupAction", Str::MenuCreateBakcupActionCap, Str::MenuCreateBakcupActionHint},
    {"RestoreBakcupAction", Str::MenuRestoreBakcupActionCap, Str::MenuRestoreBakcupActionHint},
    {"SynchronizeBackupAction", Str::MenuSynchronizeBackupActionCap, Str::MenuSynchronizeBackupActionHint},
    {"ExportDataAction", Str::MenuExportDataActionCap, Str::MenuExportDataActionHint},
    {"ImportDataAction", Str::MenuImportDataActionCap, Str::MenuImportDataActionHint},
    {"DialHistoryAction", Str::MenuDialHistoryActionCap, Str::MenuDialHistoryActionHint},
    {"MailHistoryAction", Str::MenuMailHistoryActionCap, Str::MenuMailHistoryActionHint},
    {"WebHistoryAction", Str::MenuWebHistoryActionCap, Str::MenuWebHistoryActionHint},
    {"TasksHistoryAction", Str::MenuTasksHistoryActionCap, Str::MenuTasksHistoryActionHint},
    {"ClipboardHistoryAction", Str::MenuClipboardHistoryActionCap, Str::MenuClipboardHistoryActionHint},
    {"HelpAction", Str::MenuHelpActionCap, Str::MenuHelpActionHint},
    {"AboutAction", Str::MenuAboutActionCap, Str::MenuAboutActionHint},
    {"ExitAction", Str::MenuExitActionCap, Str::MenuExitActionHint},
    {"UpdateTreeAction", Str::MenuUpdateTreeActionCap, Str::MenuUpdateTreeActionHint},
    {"HelpTipAction", Str::MenuHelpTipActionCap, Str::MenuHelpTipActionHint},
    {"RenameGroupAction", Str::MenuRenameGroupActionCap, Str::MenuRenameGroupActionHint},
    {"PrintDetailAction", Str::MenuPrintDetailActionCap, Str::MenuPrintDetailActionHint},
    {"GotoGurrentRecGroupAction", Str::MenuGotoGurrentRecGroupActionCap, Str::MenuGotoGurrentRecGroupActionHint},
    {"OpenDetailLinkAction", Str::MenuOpenDetailLinkActionCap, Str::MenuOpenDetailLinkActionHint},
    {"MailDetailAction", Str::MenuMailDetailActionCap, Str::MenuMailDetailActionHint},
    {"OpenDetailFileAction", Str::MenuOpenDetailFileActionCap, Str::MenuOpenDetailFileActionHint},
    {"OpenDetailFileFolderAction", Str::MenuOpenDetailFileFolderActionCap, Str::MenuOpenDetailFileFolderActionHint},
    {"DialDetailNumberAction", Str::MenuDialDetailNumberActionCap, Str::MenuDialDetailNumberActionHint},
    {"PrintCurrentGroupAction", Str::MenuPrintCurrentGroupActionCap, Str::MenuPrintCurrentGroupActionHint},
    {"ChangePictureAction", Str::MenuChangePictureActionCap, Str::MenuChangePictureActionHint},
    {"SendCurrentGroupToExcelAction", Str::MenuSendCurrentGroupToExcelActionCap, Str::MenuSendCurrentGroupToExcelActionHint},
    {"CreateReminderForCMAction", Str::MenuCreateReminderForCMActionCap, Str::MenuCreateReminderForCMActionHint},
    {"GotoToReminderAssotiationAction", Str::MenuGotoToReminderAssotiationActionCap, Str::MenuGotoToReminderAssotiationActionHint},
    {"MailSelectedItemAction", Str::MenuMailSelectedItemActionCap, Str::MenuMailSelectedItemActionHint},
    {"QuickFilterAction", Str::MenuQuickFilterActionCap, Str::MenuQuickFilterActionHint},
    {"ShowMainWndFromTray", Str::MenuShowMainWndFromTrayCap, kNoStr},
    {"AddContactRecFromTrayItem", Str::MenuAddContactRecFromTrayItemCap, kNoStr},
    {"AddMemoFromTrayItem", Str::MenuAddMemoFromTrayItemCap, kNoStr},
    {"AddRemindFromTrayItem", Str::MenuAddRemindFromTrayItemCap, kNoStr},
    {"HistoryClpItem", Str::MenuHistoryClpItemCap, kNoStr},
    {"CloseAppFromTrayItem", Str::MenuCloseAppFromTrayItemCap, kNoStr},
    {"EmptyGroupItem", Str::MenuEmptyGroupItemCap, Str::MenuEmptyGroupItemHint},
    {"CopyDetailItem", Str::MenuCopyDetailItemCap, Str::MenuCopyDetailItemHint},
    {"SelectAllDetailItem", Str::MenuSelectAllDetailItemCap, Str::MenuSelectAllDetailItemHint},
    {"FontGroupItem", Str::MenuFontGroupItemCap, Str::MenuFontGroupItemHint},
    {"SetBigFontDetailItem", Str::MenuSetBigFontDetailItemCap, Str::MenuSetBigFontDetailItemHint},
    {"SetMiddleFontDetailItem", Str::MenuSetMiddleFontDetailItemCap, Str::MenuSetMiddleFontDetailItemHint},
    {"SetSmallFontDetailItem", Str::MenuSetSmallFontDetailItemCap, Str::MenuSetSmallFontDetailItemHint},
    {"SetVerySmallFontDetailItem", Str::MenuSetVerySmallFontDetailItemCap, Str::MenuSetVerySmallFontDetailItemHint},
    {"ActiveSelectedTaskItem", Str::MenuActiveSelectedTaskItemCap, Str::MenuActiveSelectedTaskItemHint},
    {"CheckTaskItem", Str::MenuCheckTaskItemCap, Str::MenuCheckTaskItemHint},
    {"DeleteOldTasksItem", Str::MenuDeleteOldTasksItemCap, Str::MenuDeleteOldTasksItemHint},
    {"QFilterLabel", Str::MenuQFilterLabelCap, kNoStr},
};

const CaptionEntry* Find(const char* name) {
    for (const auto& e : kCaptions)
        if (std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
}

void Apply(QObject* obj, const CaptionEntry& e) {
    const QString caption = e.caption ? ToQ(LoadStr(*e.caption)) : QString();
    const auto [tip, status] = e.hint ? SplitHint(ToQ(LoadStr(*e.hint))) : std::pair<QString, QString>();
    if (auto* action = qobject_cast<QAction*>(obj)) {
        if (e.caption) action->setText(caption);
        if (e.hint) {
            action->setToolTip(tip);
            action->setStatusTip(status);
        }
    } else if (auto* menu = qobject_cast<QMenu*>(obj)) {
        if (e.caption) menu->setTitle(caption);
        if (e.hint) {
            menu->menuAction()->setStatusTip(status);
            menu->setToolTip(tip);
        }
    } else if (auto* widget = qobject_cast<QWidget*>(obj)) {
        if (auto* label = qobject_cast<QLabel*>(widget); label && e.caption) label->setText(caption);
        if (e.hint) {
            widget->setToolTip(tip);
            widget->setStatusTip(status);
        }
    }
}
}  // namespace

std::pair<QString, QString> SplitHint(const QString& hint) {
    const int bar = hint.indexOf('|');
    if (bar < 0) return {hint, hint};
    return {hint.left(bar), hint.mid(bar + 1)};
}

bool HasMainCaption(const char* objectName) { return Find(objectName) != nullptr; }

void ApplyMainCaptions(QObject* root) {
    for (const auto& e : kCaptions) {
        if (root->objectName() == QLatin1String(e.name)) Apply(root, e);
        for (QObject* obj : root->findChildren<QObject*>(QLatin1String(e.name))) Apply(obj, e);
    }
}

}  // namespace kv
