#pragma once
// The progress window of long operations.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

#include "ui/zt_form.h"

class QLabel;
class QProgressBar;

namespace kv {

class TztProgressfrm : public TZTDialog {
    Q_OBJECT
public:
    explicit TztProgressfrm(QWidget* owner);
    void ApplyLanguage() override;
    QLabel* MessageLabel;
    QProgressBar* ProgressBar;

    // Escape and the window's close button do nothing: the window goes when
    // the work it shows is done.
    void reject() override {}

protected:
    void showEvent(QShowEvent* e) override;
};

// The progress window of one owner's long operations: made when first shown
// (over the window active then) and deleted when hidden, so no window is
// left over between two operations.
class ProgressHost {
public:
    ProgressHost() = default;
    ~ProgressHost() { Hide(); }
    ProgressHost(const ProgressHost&) = delete;
    ProgressHost& operator=(const ProgressHost&) = delete;

    void Show(const QString& caption);
    // With both values non-zero the bar shows position * 100 div total
    // percent; otherwise it is hidden.  Without a window nothing happens.
    void Set(int position, int total);
    void Hide();
    // The window while it is shown.
    TztProgressfrm* Window() const { return window_.data(); }

    // How far work on another thread has come, and of how much (0: not known).
    using Where = std::function<std::pair<std::uint64_t, std::uint64_t>()>;
    // Runs `work` on a thread of its own under the window, which is modal
    // meanwhile: the program's windows repaint and their timers run, but
    // they take no input, so no command changes the data under the work.
    // `where` is asked a few times a second for the bar.  What `work` throws
    // is raised again here.  The window stays shown for what follows on
    // this thread; Hide closes it.
    void RunAside(const QString& caption, const std::function<void()>& work, const Where& where);

private:
    QPointer<TztProgressfrm> window_;
};

// Hides and deletes every progress window: after a fault escaped the work
// that showed one.
void CloseProgressWindows();

}  // namespace kv
