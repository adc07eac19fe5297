// The window's own commands: exit, the tray menu's close item and help.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <optional>

#include "app/help_tip.h"
#include "app/window_feature.h"
#include "core/format.h"
#include "core/help_file.h"
#include "core/settings_pool.h"
#include "dialogs/about_box.h"
#include "kv_strings.h"
#include "platform/shell_open.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

namespace {

class SessionCommands : public QObject, public WindowFeature {
public:
    explicit SessionCommands(FeatureContext& window) : WindowFeature(window) {
        (*this)[Cmd::ExitAction]->setEnabled(true);
        (*this)[Cmd::CloseAppFromTrayItem]->setEnabled(true);
        // Exit with Ctrl held is a real exit even when closing only hides.
        Commands().Bind(Feature::Session, Cmd::ExitAction, [this] {
            w_.CloseWindow(QApplication::queryKeyboardModifiers() & Qt::ControlModifier);
        });
        Commands().Bind(Feature::Session, Cmd::CloseAppFromTrayItem, [this] { w_.CloseWindow(true); });
        Commands().Bind(Feature::Session, Cmd::HelpAction, [this] { HelpActionExecute(); });
        (*this)[Cmd::HelpTipAction]->setEnabled(true);
        Commands().Bind(Feature::Session, Cmd::HelpTipAction,
                        [this] { ShowFocusedHint((*this)[Cmd::HelpTipAction]); });
        (*this)[Cmd::AboutAction]->setEnabled(true);
        Commands().Bind(Feature::Session, Cmd::AboutAction, [this] {
            TAboutBox box(w_.Desktop(), w_.Window());
            box.Loaded();
            box.SetDataFolder(QString::fromStdString(w_.DataFolder().string()));
            box.exec();
        });
        QObject::connect(w_.Menu(MenuId::HelpMenu), &QMenu::aboutToShow, this, [this] { UpdateHelp(); });
        UpdateHelp();
    }

private:
    // The page opens in the desktop's program for HTML; without one the
    // user learns where the page is, to open it some other way.
    void HelpActionExecute() {
        const auto help = HelpFile();
        if (!help) return QApplication::beep();
        const QString page = QString::fromStdString(help->string());
        // The desktop may answer only later that no program takes the page.
        const auto noProgram = [this, page] {
            ShowError(w_.Window(), Format(LoadStr(Str::HelpNoProgram), {FromQ(page)}));
        };
        if (!w_.Desktop().OpenFile(page, noProgram)) noProgram();
    }

    // Help only while the help file is there.
    void UpdateHelp() { (*this)[Cmd::HelpAction]->setEnabled(HelpFile().has_value()); }

    static std::optional<std::filesystem::path> HelpFile() {
        return FindHelpFile(GetHelpFileName().parent_path(), qEnvironmentVariable("XDG_DATA_DIRS").toStdString());
    }
};

}  // namespace

std::unique_ptr<WindowFeature> NewSessionCommands(FeatureContext& window) {
    return std::make_unique<SessionCommands>(window);
}

}  // namespace kv
