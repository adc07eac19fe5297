/*
 * Builds the small always-on-top progress window and drives it through ProgressHost, which creates
 * it on first use over the active window and deletes it on Hide. RunAside runs a job on a worker
 * thread while a local event loop keeps the GUI responsive. It polls the progress callback every
 * 100 ms to move the bar and rethrows the job's exception on the caller's thread.
 */
#include "app/progress.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <thread>

#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

// A fixed 280 by 95 window, centred on the primary screen's available area; with no primary screen
// reported, Qt decides where it goes.
TztProgressfrm::TztProgressfrm(QWidget* owner)
    : TZTDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint) {
    setObjectName("TztProgressfrm");
    MessageLabel = new QLabel(this);
    MessageLabel->setAlignment(Qt::AlignCenter);
    MessageLabel->setWordWrap(true);
    MessageLabel->setFixedSize(280, 61);
    QFont bold = MessageLabel->font();
    bold.setBold(true);
    MessageLabel->setFont(bold);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setFixedWidth(265);
    ProgressBar->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MessageLabel);
    layout->addWidget(ProgressBar, 0, Qt::AlignHCenter);
    setFixedSize(280, 95);
    Loaded();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = screen->availableGeometry();
        move(r.center() - rect().center());
    }
}

void TztProgressfrm::ApplyLanguage() { setWindowTitle(ToQ(LoadStr(Str::MainProgressCaption))); }

void TztProgressfrm::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    // The bar starts hidden on every show; Set shows it again only when both position and total
    // are non-zero.
    ProgressBar->hide();
}

void ProgressHost::Show(const QString& caption) {
    if (!window_) window_ = new TztProgressfrm(QApplication::activeWindow());
    window_->show();
    if (window_->MessageLabel->text() != caption) window_->MessageLabel->setText(caption);
    window_->repaint();
    Set(0, 0);
}

void ProgressHost::Set(int position, int total) {
    if (!window_) return;
    if (position != 0 && total != 0) {
        // The product is taken in long long so it cannot overflow int: 30000000 of 60000000 gives
        // 3000000000 / 60000000 = 50.
        window_->ProgressBar->setValue(static_cast<int>(static_cast<long long>(position) * 100 / total));
        window_->ProgressBar->show();
    } else {
        window_->ProgressBar->hide();
    }
    window_->ProgressBar->repaint();
}

void ProgressHost::Hide() {
    if (!window_) return;
    window_->hide();
    // QPointer nulls window_ once the widget is destroyed, so the next Show or RunAside makes a
    // fresh window.
    delete window_.data();
}

void ProgressHost::RunAside(const QString& caption, const std::function<void()>& work, const Where& where) {
    // A window takes its modality when it is shown.
    if (window_ && !window_->isModal()) Hide();
    if (!window_) {
        window_ = new TztProgressfrm(QApplication::activeWindow());
        window_->setWindowModality(Qt::ApplicationModal);
    }
    Show(caption);
    const auto showWhere = [this, &where] {
        const auto [done, total] = where();
        // done is clamped to total and turned into a percent of 100: 750 of 1000 gives 75. An
        // unknown total (0) passes 0, which hides the bar.
        Set(total ? static_cast<int>(std::min<std::uint64_t>(done, total) * 100 / total) : 0, 100);
    };
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &loop, showWhere);
    std::exception_ptr failure;
    std::thread worker([&work, &failure, &loop] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, so quit runs on the GUI thread that owns the loop, after work has returned or
        // thrown.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    poll.start();
    loop.exec();
    // The loop also ends when the program is told to quit; the work still
    // has to be done before anything it touches goes.
    worker.join();
    poll.stop();
    // One last reading, so the bar shows the final count before control returns.
    showWhere();
    if (failure) std::rethrow_exception(failure);
}

void CloseProgressWindows() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TztProgressfrm*>(top)) {
            window->hide();
            delete window;
        }
}

}  // namespace kv
