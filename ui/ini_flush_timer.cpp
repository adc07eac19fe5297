#include "ui/ini_flush_timer.h"

#include <QCoreApplication>
#include <algorithm>

#include "core/settings_pool.h"

namespace kv {

IniFlushTimer::IniFlushTimer(TINIFilesPool* pool, QObject* parent)
    : QObject(parent), pool_(pool ? pool : &IniPool()), timer_(this) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &IniFlushTimer::OnTimeout);
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &IniFlushTimer::OnAboutToQuit);
    pool_->SetTimerListener([this](int64_t delayMs) { Arm(delayMs); });
    // A write made before the timer existed is still pending.
    if (pool_->DueAt() >= 0) Arm(std::max<int64_t>(0, pool_->DueAt() - pool_->ClockNow()));
}

IniFlushTimer::~IniFlushTimer() {
    pool_->SetTimerListener(nullptr);
    timer_.stop();
}

void IniFlushTimer::Arm(qint64 delayMs) {
    if (delayMs < 0) timer_.stop();
    else timer_.start(static_cast<int>(delayMs));
}

void IniFlushTimer::OnTimeout() {
    // The event loop may wake a little early against the pool's clock.
    if (!pool_->Tick(pool_->ClockNow()) && pool_->DueAt() >= 0)
        Arm(std::max<int64_t>(1, pool_->DueAt() - pool_->ClockNow()));
}

void IniFlushTimer::OnAboutToQuit() { pool_->UpdateAllFiles(); }

}  // namespace kv
