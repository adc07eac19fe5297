// Detail pane commands: showing and hiding the pane, printing the selected
// records, the pane's own pop-up items, and restarting its refresh timer.
#include <QAction>
#include <QMenu>

#include "app/detail_pane.h"
#include "app/record_lists.h"
#include "app/settings_io.h"
#include "app/window_feature.h"

namespace kv {

namespace {

// Binds the detail commands, and puts the matching commands in the pane's pop-up menu in place of
// the pane's own items, with each command's state following its item.
class DetailCommands : public QObject, public WindowFeature {
public:
    DetailCommands(FeatureContext& context, WindowSettingsHost& settings) : WindowFeature(context), settings_(settings) {
        DetailPane& pane = w_.Detail();
        // The toggle starts checked and enabled; ApplySettings then sets the real visibility
        // through ShowPanel.
        QAction* toggle = (*this)[Cmd::ShowHideDetailWindow];
        toggle->setCheckable(true);
        toggle->setChecked(true);
        toggle->setEnabled(true);
        Commands().Bind(Feature::Detail, Cmd::ShowHideDetailWindow, [this] { ShowPanel(!PanelVisible()); });
        // This prints the selected records of the list, unlike the pane's own print item, which
        // prints the pane's text.
        Commands().Bind(Feature::Detail, Cmd::PrintAction, [&pane] { pane.PrintActionExecute(); });

        // The pane's pop-up items run as the commands of the same names.
        const std::pair<Cmd, QAction*> popup[] = {
            {Cmd::CopyDetailItem, pane.CopyAction},
            {Cmd::SelectAllDetailItem, pane.SelectAllAction},
            {Cmd::SetBigFontDetailItem, pane.FontActions[0]},
            {Cmd::SetMiddleFontDetailItem, pane.FontActions[1]},
            {Cmd::SetSmallFontDetailItem, pane.FontActions[2]},
            {Cmd::SetVerySmallFontDetailItem, pane.FontActions[3]},
            {Cmd::OpenDetailLinkAction, pane.OpenLinkAction},
            {Cmd::MailDetailAction, pane.MailAction},
            {Cmd::OpenDetailFileAction, pane.OpenFileAction},
            {Cmd::OpenDetailFileFolderAction, pane.OpenFolderAction},
            {Cmd::DialDetailNumberAction, pane.DialAction},
            {Cmd::PrintDetailAction, pane.PrintAction},
        };
        // The menu shows the commands in their place, so what the user
        // picks there is the command (with its shortcut and picture).
        QMenu* menu = pane.PopupMenu();
        for (const auto& [cmd, item] : popup) {
            QAction* command = (*this)[cmd];
            // Copies the item's state to the command. An item that the pane's pop-up update hides
            // is also disabled here, so its shortcut cannot act while it is hidden.
            const auto follow = [command, item = item] {
                command->setEnabled(item->isEnabled() && item->isVisible());
                command->setVisible(item->isVisible());
                command->setChecked(item->isChecked());
            };
            // Triggering the item runs the pane's slot; follow then picks up any state the slot
            // changed.
            Commands().Bind(Feature::Detail, cmd, [item = item, follow] {
                item->trigger();
                follow();
            });
            command->setCheckable(item->isCheckable());
            // The item's changed signal keeps the command in step whenever the pane shows, hides,
            // enables or checks the item.
            QObject::connect(item, &QAction::changed, this, follow);
            follow();
            // The command takes the item's place in the menu and the item leaves it, so the menu
            // holds only the commands, in the same order.
            menu->insertAction(item, command);
            menu->removeAction(item);
        }
        // The style chosen in the pane becomes the window option, and the settings host applies
        // it.
        QObject::connect(&pane, &DetailPane::fontStyleChosen, this, [this](int style) {
            w_.Options().DetailFontStyle = style;
            settings_.ApplyDetailSettings();
        });
    }

    // Printing is allowed only on the contacts and memos pages with at least one record selected,
    // the same cases PrintSelectedTo accepts.
    void Update() override {
        RecordLists& lists = w_.Lists();
        const int page = lists.CurrentPage();
        (*this)[Cmd::PrintAction]->setEnabled((page == lpContacts || page == lpMemos) &&
                                              !lists.SelectedRecords(page).empty());
    }

    // Only RestartDetailTimer, posted by ShowPanel, is taken here; every other message is left for
    // other features.
    bool Handle(MainMsg msg, int, const QString&) override {
        if (msg != MainMsg::RestartDetailTimer) return false;
        w_.Detail().ScheduleRefresh();
        return true;
    }

    void ApplySettings(const MainSettings& o) override { ShowPanel(o.DetailPanelVisible); }
    void CollectSettings(MainSettings& o) override { o.DetailPanelVisible = PanelVisible(); }

private:
    bool PanelVisible() { return !w_.DetailPanel().isHidden(); }

    void ShowPanel(bool shown) {
        w_.DetailPanel().setVisible(shown);
        (*this)[Cmd::ShowHideDetailWindow]->setChecked(shown);
        w_.Detail().SetPanelShown(shown);
        // Showing the pane restarts its refresh through a posted message, which Handle receives.
        if (shown) w_.PostMessage(MainMsg::RestartDetailTimer);
    }

    WindowSettingsHost& settings_;
};

}  // namespace

std::unique_ptr<WindowFeature> NewDetailCommands(FeatureContext& context, WindowSettingsHost& settings) {
    return std::make_unique<DetailCommands>(context, settings);
}

}  // namespace kv
