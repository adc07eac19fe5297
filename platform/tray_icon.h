#pragma once
// The program's icon in the desktop's tray: its picture, tip, menu, balloon
// messages and clicks.  Changes reach the desktop only while the icon is
// active; before that they are kept and shown on activation.
#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace kv {

// The desktop's side of the icon.
class ITrayBackend {
public:
    virtual ~ITrayBackend() = default;
    // Whether the desktop has a tray host now.
    virtual bool Available() const = 0;
    // Whether the host tells a double click apart (some report one click only).
    virtual bool ReportsDoubleClicks() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual void SetToolTip(const QString& tip) = 0;
    virtual void SetMenu(QMenu* menu) = 0;
    virtual void ShowMessage(const QString& title, const QString& text, int iconKind, int timeoutMs) = 0;
    // The clicks on the icon.
    std::function<void()> onClick, onDoubleClick;
};

// QSystemTrayIcon.
std::unique_ptr<ITrayBackend> CreateSystemTrayBackend();

enum class BalloonIcon : int { None = 0, Info = 1, Warning = 2, Error = 3 };

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxToolTip = 62;

    explicit TTrayIcon(std::unique_ptr<ITrayBackend> backend, QObject* parent = nullptr);
    ~TTrayIcon() override;

    bool Active() const { return active_; }
    void SetActive(bool on);
    const QIcon& Icon() const { return icon_; }
    bool SetIcon(const QIcon& icon);
    const QString& ToolTip() const { return tip_; }
    bool SetToolTip(const QString& tip);
    void SetPopupMenu(QMenu* menu);
    // Gives the desktop the icon and tip again.
    bool Refresh();
    // True without showing anything while the icon is inactive.
    bool ShowBalloonHint(const QString& title, const QString& text, int timeoutSeconds, BalloonIcon kind);

    bool HostAvailable() const { return backend_->Available(); }
    bool HostReportsDoubleClicks() const { return backend_->ReportsDoubleClicks(); }

    std::function<void()> OnClick, OnDblClick;

private:
    std::unique_ptr<ITrayBackend> backend_;
    bool active_ = false;
    QIcon icon_;
    QString tip_;
};

// Records every call that reaches the desktop, one line each ("show",
// "hide", "icon", "tip TEXT", "menu", "message TITLE|TEXT|KIND|MS"); for tests.
class FakeTrayBackend : public ITrayBackend {
public:
    bool Available() const override { return available; }
    bool ReportsDoubleClicks() const override { return doubleClicks; }
    void Show() override { calls.push_back("show"); }
    void Hide() override { calls.push_back("hide"); }
    void SetIcon(const QIcon& icon) override {
        calls.push_back("icon");
        lastIcon = icon;
    }
    void SetToolTip(const QString& tip) override { calls.push_back("tip " + tip); }
    void SetMenu(QMenu*) override { calls.push_back("menu"); }
    void ShowMessage(const QString& title, const QString& text, int kind, int ms) override {
        calls.push_back(QString("message %1|%2|%3|%4").arg(title, text).arg(kind).arg(ms));
    }
    bool available = true;
    bool doubleClicks = true;
    QIcon lastIcon;
    QStringList calls;
};

}  // namespace kv
