// The tray: the icon and its menu, minimising into it and every way back,
// the idle lock, the activation hot key, the flashing icon of the start-up
// notice and sticking the window to the screen edges.
#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "app/data_password.h"
#include "app/detail_pane.h"
#include "app/group_tree.h"
#include "app/settings_io.h"
#include "app/start_up.h"
#include "app/tray_commands.h"
#include "app/window_feature.h"
#include "core/datafile.h"
#include "core/format.h"
#include "core/tray_rules.h"
#include "core/utils.h"
#include "core/window_snap.h"
#include "dialogs/password_prompt.h"
#include "dialogs/reminder_popup.h"
#include "platform/window_press.h"
#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

namespace {

constexpr int kFlashMs = 500;
// The lock's count is looked at this often while the window is away.
constexpr int kLockPollMs = 250;

class TrayCommands : public QObject, public FeatureWith<TrayControl> {
public:
    TrayCommands(FeatureContext& context, WindowSettingsHost& settings, RecordActions& records, TaskActions& tasks,
                 TimerActions& timers, AppLock& lock, const TrayAdditions& trayAdditions, TrayDesktop desktop)
        : FeatureWith(context),
          settings_(settings),
          records_(records),
          tasks_(tasks),
          timers_(timers),
          lock_(lock),
          trayAdditions_(trayAdditions),
          desktop_(std::move(desktop)),
          window_(context.Window()) {
        steady_.start();
        if (!desktop_.clockMs) desktop_.clockMs = [this] { return static_cast<int64_t>(steady_.elapsed()); };
        CreateTrayIcon();
        CreateHotKey();
        WatchClicksOnTheWindow();
        const QMenuBar* menuBar = window_->findChild<QMenuBar*>();
        snapDistance_ = SnapDistance(window_->style()->pixelMetric(QStyle::PM_TitleBarHeight),
                                     menuBar ? menuBar->sizeHint().height() : window_->fontMetrics().height());

        Commands().Bind(Feature::Tray, Cmd::ShowMainWndFromTray, [this] { ShowMainWndFromTrayClick(); });
        (*this)[Cmd::ShowMainWndFromTray]->setEnabled(true);
        Commands().Bind(Feature::Tray, Cmd::AddContactRecFromTrayItem, [this] {
            records_.NewContactFromTray();
        });
        Commands().Bind(Feature::Tray, Cmd::AddMemoFromTrayItem, [this] {
            records_.NewMemoFromTray();
        });
        Commands().Bind(Feature::Tray, Cmd::AddRemindFromTrayItem, [this] {
            tasks_.NewTaskFromTray();
        });

        lockTimer_.setSingleShot(true);
        QObject::connect(&lockTimer_, &QTimer::timeout, this, [this] { ApplicationLockTimerTimer(); });
        flashTimer_.setInterval(kFlashMs);
        QObject::connect(&flashTimer_, &QTimer::timeout, this, [this] { IconFlashTimerTimer(); });
        window_->installEventFilter(this);
    }

    ~TrayCommands() override {
        window_->removeEventFilter(this);
        hotKey_->SetEnabled(false);
    }

    // ---------------------------------------------------------------- feature

    void Update() override {
        const bool data = w_.Contents() != nullptr;
        for (Cmd c : {Cmd::AddContactRecFromTrayItem, Cmd::AddMemoFromTrayItem})
            (*this)[c]->setEnabled(data);
        (*this)[Cmd::AddRemindFromTrayItem]->setEnabled(data);
    }

    bool Handle(MainMsg msg, int, const QString&) override {
        switch (msg) {
        case MainMsg::Unlock: ShowMainWndFromTrayClick(); return true;
        case MainMsg::SyncTrayState: SyncTrayState(); return true;
        case MainMsg::StopIconFlash: SetIconFlashing(false); return true;
        default: return false;
        }
    }

    void ApplySettings(const MainSettings& s) override {
        snap_ = s.SnapToScreenEdges;
        hotKey_->SetKey(s.HotKey);
        if (s.HotKey != 0) hotKey_->SetEnabled(true);
        UpdateTrayIconState();
    }

    void CollectSettings(MainSettings& s) override {
        s.SnapToScreenEdges = snap_;
        s.HotKey = hotKey_->Key();
    }

    // ---------------------------------------------------------------- TrayControl

    bool HostAvailable() const override { return tray_->HostAvailable(); }
    bool HidesInTray() const override { return w_.Options().MinimizeToTray && tray_->HostAvailable(); }

    void MinimiseApplication() override {
        if (!window_->isVisible()) {
            // Not shown yet (a start with "min") or already in the tray.
            if (away_) return;
            if (HidesInTray()) {
                window_->setWindowState(window_->windowState() | Qt::WindowMinimized);
                AppMinimize();
            } else {
                window_->showMinimized();
            }
            return;
        }
        if (!window_->isMinimized()) window_->setWindowState(window_->windowState() | Qt::WindowMinimized);
        // The state change reaches the filter below; a desktop that sends
        // none still gets the window away.
        if (!away_) AppMinimize();
    }

    void StartMinimised(int lostTasks, int dueDates, bool flash) override {
        MinimiseApplication();
        if (!HidesInTray() || (lostTasks == 0 && dueDates == 0)) return;
        tray_->ShowBalloonHint(ToQ(LoadStr(Str::TrayStartBalloonTitle)),
                               ToQ(Format(LoadStr(Str::TrayStartBalloonText), {lostTasks, dueDates})), 59,
                               BalloonIcon::Warning);
        if (flash) SetIconFlashing(true);
    }

    void SetIconFlashing(bool on) override {
        if (on) {
            flashTimer_.start();
            return;
        }
        flashTimer_.stop();
        flashPhase_ = true;
        tray_->SetIcon(AppIcon());
        tray_->Refresh();
    }

    bool AppLocked() const override { return lock_.Locked(); }

    void SetAppLocked(bool locked) override {
        lock_.Set(locked);
        for (QWidget* part : {static_cast<QWidget*>(&w_.Tree()), &w_.ListsPanel(), static_cast<QWidget*>(&w_.Detail())})
            part->setVisible(!locked);
    }

    void SetHotKeyEnabled(bool on) override {
        if (!on) hotKey_->SetEnabled(false);
        else if (hotKey_->Key() != 0) hotKey_->SetEnabled(true);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != window_) return false;
        switch (e->type()) {
        case QEvent::WindowStateChange:
            if (window_->isMinimized() && !away_) {
                AppMinimize();
            } else if (!window_->isMinimized() && away_ && window_->isVisible()) {
                PostRestore();
            }
            break;
        case QEvent::Show:
            if (away_ && !window_->isMinimized()) PostRestore();
            break;
        case QEvent::Move: SnapToScreenEdges(); break;
        default: break;
        }
        return false;
    }

private:
    // ---------------------------------------------------------------- the icon

    void CreateTrayIcon() {
        tray_ = std::make_unique<TTrayIcon>(desktop_.trayBackend(), this);
        tray_->OnClick = [this] { TrayIconClick(); };
        tray_->OnDblClick = [this] { ToggleMainWindow(TrayClick::Double); };
        trayMenu_ = new QMenu(window_);
        trayMenu_->setObjectName("TrayMenu");
        versionItem_ = trayMenu_->addAction(QString());
        versionItem_->setObjectName("VersionInfoItem");
        versionItem_->setEnabled(false);
        trayMenu_->addSeparator();
        trayMenu_->addAction((*this)[Cmd::ShowMainWndFromTray]);
        // What a double click on the icon does, drawn bold.
        trayMenu_->setDefaultAction((*this)[Cmd::ShowMainWndFromTray]);
        appendDelimiter_ = trayMenu_->addSeparator();
        for (Cmd c : {Cmd::AddContactRecFromTrayItem, Cmd::AddMemoFromTrayItem, Cmd::AddRemindFromTrayItem})
            trayMenu_->addAction((*this)[c]);
        historyDelimiter_ = trayMenu_->addSeparator();
        trayMenu_->addAction((*this)[Cmd::HistoryClpItem]);
        trayMenu_->addSeparator();
        trayMenu_->addAction((*this)[Cmd::CloseAppFromTrayItem]);
        QObject::connect(trayMenu_, &QMenu::aboutToShow, this, [this] { TrayMenuPopup(); });
        tray_->SetPopupMenu(trayMenu_);
        tray_->SetToolTip(ToQ(LoadStr(Str::TrayToolTip)));
        tray_->SetIcon(AppIcon());
    }

    QIcon AppIcon() const { return window_->windowIcon(); }

    void UpdateTrayIconState() {
        if (!w_.Options().MinimizeToTray) {
            tray_->SetActive(false);
        } else if (!w_.Terminating()) {
            tray_->SetIcon(AppIcon());
            tray_->SetActive(true);
            tray_->Refresh();
        }
    }

    void TrayIconClick() { ToggleMainWindow(TrayClick::Single); }

    void ToggleMainWindow(TrayClick click) {
        if (!ClickToggles(click, w_.Options().RestoreByOneClick, tray_->HostReportsDoubleClicks())) return;
        switch (DecideToggle(State())) {
        case ToggleAction::ShowFromTray: ShowMainWndFromTrayClick(); break;
        case ToggleAction::Minimise: MinimiseApplication(); break;
        case ToggleAction::BringToFront: BringToFront(); break;
        }
    }

    void TrayMenuPopup() {
        w_.UpdateCommands();
        versionItem_->setText(ToQ(Format(LoadStr(Str::TrayVersionCaption), {GetVersionString()})));
        const TrayMenuState m =
            TrayMenuRules(State(), w_.Options().ShowHistoryInTray, w_.Options().MonitorClipboardChanges);
        appendDelimiter_->setVisible(m.addItemsVisible);
        for (Cmd c : {Cmd::AddContactRecFromTrayItem, Cmd::AddMemoFromTrayItem, Cmd::AddRemindFromTrayItem}) {
            (*this)[c]->setVisible(m.addItemsVisible);
            // Update enabled what the data allows; one editor from the tray at a time.
            if (!m.addItemsEnabled) (*this)[c]->setEnabled(false);
        }
        (*this)[Cmd::ShowMainWndFromTray]->setEnabled(m.showEnabled);
        (*this)[Cmd::HistoryClpItem]->setVisible(m.historyVisible);
        historyDelimiter_->setVisible(m.historyVisible);
    }

    void IconFlashTimerTimer() {
        flashPhase_ = !flashPhase_;
        if (!w_.Options().MinimizeToTray) return;
        // An icon with no picture at all may leave the tray; a clear one keeps its place.
        if (flashPhase_) {
            tray_->SetIcon(AppIcon());
        } else {
            QPixmap clear(32, 32);
            clear.fill(Qt::transparent);
            tray_->SetIcon(QIcon(clear));
        }
    }

    // ---------------------------------------------------------------- the hot key

    void CreateHotKey() {
        hotKey_ = std::make_unique<TfisHotKey>(desktop_.hotKeyBackend(), this);
        hotKey_->OnHotKey = [this] { ActivationHotKey(); };
    }

    void ActivationHotKey() {
        if (IsIconic()) {
            ShowMainWndFromTrayClick();
        } else if (window_->isActiveWindow()) {
            MinimiseApplication();
        } else if (!QApplication::activeWindow() || ModalOutOfSight()) {
            // The window is shown behind another program's, or a dialog
            // holding it went out of sight: the user wants it in front.
            BringToFront();
        }
    }

    // A click on the window a dialog holds while that dialog is out of
    // sight brings the dialog back: else the window would take no click at
    // all.  A dialog on screen is left as it is.
    void WatchClicksOnTheWindow() {
        presses_ = WatchWindowPresses([this](QWindow* pressed) {
            if (pressed != window_->windowHandle() || !ModalOutOfSight()) return;
            QTimer::singleShot(0, this, [] {
                if (ModalOutOfSight()) BringModalBack();
            });
        });
    }

    // ---------------------------------------------------------------- away and back

    bool IsIconic() const { return !window_->isVisible() || window_->isMinimized(); }

    TrayWindowState State() const {
        TrayWindowState s;
        s.iconic = IsIconic();
        s.active = window_->isActiveWindow();
        s.reminderShowing = timers_.ReminderShowing();
        s.addingFromTray = trayAdditions_.Any();
        s.locked = lock_.Locked();
        s.modalOpen = QApplication::activeModalWidget() != nullptr;
        return s;
    }

    void AppMinimize() {
        away_ = true;
        if (HidesInTray()) {
            // Hidden, the window leaves the taskbar; the desktop must finish
            // minimising before it is withdrawn.
            QTimer::singleShot(0, this, [this] {
                if (away_ && window_->isMinimized()) window_->hide();
            });
            UpdateTrayIconState();
        }
        if (!GetValue(w_.DataFileSettings(), dfkey::AutoLock).empty()) {
            idle_.Minimised(desktop_.clockMs(), true, w_.Options().MinimizationLockTimeOut);
            lockTimer_.start(std::clamp(idle_.RemainingMs(desktop_.clockMs()), 0, kLockPollMs));
        }
        // A window put away may stay away for long: what was changed goes
        // to disk now.  A failure is reported, and the window still goes.
        try {
            timers_.AutoSave();
        } catch (const std::exception& e) {
            AppException(e, __builtin_return_address(0));
        }
        settings_.SaveListColumns();
    }

    void ApplicationLockTimerTimer() {
        if (!away_) return;
        if (idle_.Tick(desktop_.clockMs())) {
            SetAppLocked(true);
            return;
        }
        if (idle_.Counting()) lockTimer_.start(std::clamp(idle_.RemainingMs(desktop_.clockMs()), 0, kLockPollMs));
    }

    void PostRestore() {
        if (restorePosted_) return;
        restorePosted_ = true;
        QTimer::singleShot(0, this, [this] {
            restorePosted_ = false;
            if (away_ && !IsIconic()) AppRestore();
        });
    }

    // The window came back: from the tray, the taskbar or a second start.
    void AppRestore() {
        if (unlocking_) return;
        away_ = false;
        lockTimer_.stop();
        idle_.Restored();
        SetIconFlashing(false);
        switch (DecideRestore(State())) {
        case RestoreStep::StayMinimised:
            QApplication::beep();
            MinimiseApplication();
            return;
        case RestoreStep::Unlock:
            // The password is asked once: only the right one lets the window stay.
            if (!Unlock()) {
                QApplication::beep();
                MinimiseApplication();
                return;
            }
            break;
        case RestoreStep::Show: break;
        }
        UpdateTrayIconState();
        BringToFront();
        w_.PostMessage(MainMsg::RefreshTasks);
        w_.PostMessage(MainMsg::ResetHeaders);
    }

    // The tray menu's item, message 0x904 and the hot key.
    void ShowMainWndFromTrayClick() {
        if (unlocking_) return;
        switch (DecideShowFromTray(State())) {
        case ShowFromTray::Minimise: MinimiseApplication(); return;
        case ShowFromTray::BringToFront:
            // An editor opened from the tray comes forward; the window stays away.
            if (IsIconic() && State().addingFromTray) QApplication::beep();
            BringToFront();
            return;
        case ShowFromTray::Unlock:
            if (!Unlock()) {
                QApplication::beep();
                return;
            }
            break;
        case ShowFromTray::Restore: break;
        }
        RestoreApplication();
    }

    // While the password is asked, neither the icon nor the hot key may
    // start a second prompt.
    bool Unlock() {
        unlocking_ = true;
        const bool trayWasActive = tray_->Active();
        const bool hotKeyWasEnabled = hotKey_->Enabled();
        tray_->SetActive(false);
        hotKey_->SetEnabled(false);
        const bool right = AskUnlockPassword();
        if (right) SetAppLocked(false);
        tray_->SetActive(trayWasActive);
        hotKey_->SetEnabled(hotKeyWasEnabled);
        unlocking_ = false;
        return right;
    }

    // The data password; a program without one has nothing to ask.
    bool AskUnlockPassword() {
        const std::string stored = GetValue(w_.DataFileSettings(), dfkey::Pwd);
        if (stored.empty()) return true;
        if (const auto& ask = w_.Hooks().askUnlockPassword) return !AskDataPassword(stored, ask).empty();
        return !AskDataPassword(stored, [](const PasswordCheck& check, QString& entered) {
                    return AskPassword(check, true, {}, entered);
                }).empty();
    }

    void RestoreApplication() {
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        window_->show();
        if (away_) AppRestore();
        else BringToFront();
    }

    // The window and, over it, a dialog of the program still waiting for
    // the user: the dialog holds the input, so it must not stay behind.
    void BringToFront() {
        if (window_->isVisible()) {
            window_->raise();
            window_->activateWindow();
        }
        BringModalBack();
    }

    // A dialog went away with the window (the desktop minimises a window's
    // dialogs with it) or by itself (its own minimise).  It is shown again,
    // never hidden: hiding would end it and drop what the user typed there.
    // A dialog that opened it comes back too, under it.
    static void BringModalBack() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != modal && w->isModal() && w->isVisible() && w->isMinimized())
                w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        if (modal->isMinimized()) modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
        if (!modal->isVisible()) modal->show();
        modal->raise();
        modal->activateWindow();
    }

    // A dialog holding the program waits where the user cannot see it.
    static bool ModalOutOfSight() {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && (!modal->isVisible() || modal->isMinimized());
    }

    // 0x909: the window and the icon in line with the options again.
    void SyncTrayState() {
        if (IsIconic()) MinimiseApplication();
        else RestoreApplication();
        UpdateTrayIconState();
    }

    // ---------------------------------------------------------------- snapping

    void SnapToScreenEdges() {
        if (!snap_ || snapping_ || w_.Terminating() || !window_->isVisible()) return;
        // Wayland tells a window neither where it is nor lets it move itself.
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
        QScreen* screen = window_->screen();
        if (!screen) return;
        const QRect frame = window_->frameGeometry();
        const QRect area = screen->availableGeometry();
        const SnapRect snapped = SnapToEdges({frame.x(), frame.y(), frame.width(), frame.height()},
                                             {area.x(), area.y(), area.width(), area.height()}, snapDistance_);
        if (snapped.left == frame.x() && snapped.top == frame.y()) return;
        snapping_ = true;
        window_->move(snapped.left, snapped.top);
        snapping_ = false;
    }

    WindowSettingsHost& settings_;
    RecordActions& records_;
    TaskActions& tasks_;
    TimerActions& timers_;
    AppLock& lock_;
    // Editors opened from the tray menu: while one is open the tray offers
    // no second one and the window stays away.
    const TrayAdditions& trayAdditions_;
    TrayDesktop desktop_;
    // The desktop's clock unless a test gives its own.
    QElapsedTimer steady_;
    QWidget* window_;
    std::unique_ptr<TTrayIcon> tray_;
    std::unique_ptr<TfisHotKey> hotKey_;
    std::unique_ptr<WindowPressWatch> presses_;
    QMenu* trayMenu_ = nullptr;
    QAction* versionItem_ = nullptr;
    QAction* appendDelimiter_ = nullptr;
    QAction* historyDelimiter_ = nullptr;
    QTimer lockTimer_, flashTimer_;
    IdleLock idle_;
    bool flashPhase_ = true;
    bool away_ = false;
    bool restorePosted_ = false;
    bool unlocking_ = false;
    bool snap_ = false;
    bool snapping_ = false;
    int snapDistance_ = 0;
};

}  // namespace

std::unique_ptr<FeatureWith<TrayControl>> NewTrayCommands(FeatureContext& context, WindowSettingsHost& settings,
                                                          RecordActions& records, TaskActions& tasks,
                                                          TimerActions& timers, AppLock& lock,
                                                          const TrayAdditions& trayAdditions, TrayDesktop desktop) {
    return std::make_unique<TrayCommands>(context, settings, records, tasks, timers, lock, trayAdditions,
                                          std::move(desktop));
}

}  // namespace kv
