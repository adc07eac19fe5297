/*
 * Gives a history window the main window's look: the contacts list's base and text colours, and
 * pictures for its pop-up buttons taken from the main commands, each blank when that command is
 * missing or its picture is hidden in menus.
 */
#include "app/history_look.h"

#include <QAction>
#include <QPalette>

#include "app/record_lists.h"
#include "app/window_feature.h"

namespace kv {

HistoryLook HistoryWindowLook(FeatureContext& w, HistoryMode mode) {
    HistoryLook look;
    const QPalette list = w.Lists().ContactsView()->palette();
    look.listColor = list.color(QPalette::Base);
    look.listTextColor = list.color(QPalette::Text);
    const CommandSet& commands = w.Commands();
    // With the menus' pictures switched off the pop-up has none either.
    auto picture = [&commands](Cmd cmd) {
        const QAction* a = commands[cmd];
        return a && a->isIconVisibleInMenu() ? a->icon() : QIcon();
    };
    // The mode's value indexes this array to pick the OK button's picture: 0 dial, 1 mail, 2 web,
    // 3 copy to clipboard.
    static constexpr Cmd kUse[] = {Cmd::DialAction, Cmd::MailAction, Cmd::GoToWebAction, Cmd::CopyToClipboardAction};
    look.okIcon = picture(kUse[static_cast<int>(mode)]);
    look.clearIcon = picture(Cmd::DeleteRecAction);
    look.saveIcon = picture(Cmd::ExportDataAction);
    look.printIcon = picture(Cmd::PrintAction);
    look.excelIcon = picture(Cmd::SendCurrentGroupToExcelAction);
    return look;
}

}  // namespace kv
