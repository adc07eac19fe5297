// The window's own commands: exit, the tray menu's close item and help.
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>
#include <system_error>

#include "app/window_feature.h"
#include "core/settings_pool.h"
#include "dialogs/about_box.h"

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
        Commands().Bind(Feature::Session, Cmd::HelpAction, [] {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(GetHelpFileName().string())));
        });
        (*this)[Cmd::AboutAction]->setEnabled(true);
        Commands().Bind(Feature::Session, Cmd::AboutAction, [this] {
            TAboutBox box(w_.Window());
            box.Loaded();
            box.exec();
        });
        QObject::connect(w_.Menu(MenuId::HelpMenu), &QMenu::aboutToShow, this, [this] { UpdateHelp(); });
        UpdateHelp();
    }

private:
    // Help only while the help file is there.
    void UpdateHelp() {
        std::error_code ec;
        (*this)[Cmd::HelpAction]->setEnabled(std::filesystem::exists(GetHelpFileName(), ec));
    }
};

}  // namespace

std::unique_ptr<WindowFeature> NewSessionCommands(FeatureContext& window) {
    return std::make_unique<SessionCommands>(window);
}

}  // namespace kv
