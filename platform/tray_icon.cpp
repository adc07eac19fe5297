#include "platform/tray_icon.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>
#include <QSystemTrayIcon>
#include <QWindow>

namespace kv {

namespace {

// An icon embedded in an X11 tray is a window of the program, and a modal
// dialog blocks the input of every other window: the icon would not answer
// while an editor waits, though it is the one way back to a window hidden in
// the tray.  A window whose transient parent is the dialog is not blocked by
// it, so the icon's window takes the blocking dialog as its parent.
class ModalPassThrough : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::WindowBlocked || !watched->isWidgetType() ||
            qstrcmp(watched->metaObject()->className(), "QSystemTrayIconSys") != 0)
            return false;
        QWindow* icon = static_cast<QWidget*>(watched)->windowHandle();
        QWidget* modal = QApplication::activeModalWidget();
        if (icon && modal && modal->windowHandle() && icon->transientParent() != modal->windowHandle())
            icon->setTransientParent(modal->windowHandle());
        return false;
    }
};

class SystemTrayBackend : public ITrayBackend {
public:
    SystemTrayBackend() {
        QObject::connect(&icon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
            if (why == QSystemTrayIcon::Trigger && onClick) onClick();
            if (why == QSystemTrayIcon::DoubleClick && onDoubleClick) onDoubleClick();
        });
        if (qApp) qApp->installEventFilter(&passThrough_);
    }
    ~SystemTrayBackend() override {
        if (qApp) qApp->removeEventFilter(&passThrough_);
    }
    bool Available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    // An icon embedded in an X11 tray is a window of its own and gets every
    // button event; a host reached over the session bus reports one kind of
    // click only.
    bool ReportsDoubleClicks() const override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") == 0) return true;
        return false;
    }
    void Show() override { icon_.show(); }
    void Hide() override { icon_.hide(); }
    void SetIcon(const QIcon& icon) override { icon_.setIcon(icon); }
    void SetToolTip(const QString& tip) override { icon_.setToolTip(tip); }
    void SetMenu(QMenu* menu) override { icon_.setContextMenu(menu); }
    void ShowMessage(const QString& title, const QString& text, int kind, int ms) override {
        static const QSystemTrayIcon::MessageIcon kinds[] = {QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information,
                                                             QSystemTrayIcon::Warning, QSystemTrayIcon::Critical};
        icon_.showMessage(title, text, kinds[kind >= 0 && kind <= 3 ? kind : 0], ms);
    }

private:
    ModalPassThrough passThrough_;
    QSystemTrayIcon icon_;
};

}  // namespace

std::unique_ptr<ITrayBackend> CreateSystemTrayBackend() { return std::make_unique<SystemTrayBackend>(); }

TTrayIcon::TTrayIcon(std::unique_ptr<ITrayBackend> backend, QObject* parent)
    : QObject(parent), backend_(std::move(backend)) {
    backend_->onClick = [this] {
        if (OnClick) OnClick();
    };
    backend_->onDoubleClick = [this] {
        if (OnDblClick) OnDblClick();
    };
}

TTrayIcon::~TTrayIcon() {
    if (active_) backend_->Hide();
}

void TTrayIcon::SetActive(bool on) {
    if (on == active_) return;
    active_ = on;
    if (on) {
        Refresh();
        backend_->Show();
    } else {
        backend_->Hide();
    }
}

bool TTrayIcon::SetIcon(const QIcon& icon) {
    icon_ = icon;
    if (active_) backend_->SetIcon(icon_);
    return true;
}

bool TTrayIcon::SetToolTip(const QString& tip) {
    tip_ = tip.left(kMaxToolTip);
    if (active_) {
        backend_->SetIcon(icon_);
        backend_->SetToolTip(tip_);
    }
    return true;
}

void TTrayIcon::SetPopupMenu(QMenu* menu) { backend_->SetMenu(menu); }

bool TTrayIcon::Refresh() {
    if (!active_) return true;
    backend_->SetIcon(icon_);
    backend_->SetToolTip(tip_);
    return true;
}

bool TTrayIcon::ShowBalloonHint(const QString& title, const QString& text, int timeoutSeconds, BalloonIcon kind) {
    if (!active_) return true;
    backend_->ShowMessage(title, text, static_cast<int>(kind), timeoutSeconds * 1000);
    return true;
}

}  // namespace kv
