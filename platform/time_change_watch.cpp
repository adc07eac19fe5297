/*
 * Watches for steps of the system clock through a timerfd: the constructor creates and arms it, a
 * socket notifier calls OnReadable once it turns readable, and a cancelled read re-arms it and
 * emits timeChanged.
 */
#include "platform/time_change_watch.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>

namespace kv {

TimeChangeWatch::TimeChangeWatch(QObject* parent) : QObject(parent) {
    fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) return;
    if (!Arm()) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TimeChangeWatch::OnReadable);
}

TimeChangeWatch::~TimeChangeWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool TimeChangeWatch::Arm() {
    itimerspec spec{};
    spec.it_value.tv_sec = INT32_MAX;  // never reached; only the cancellation matters
    return ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void TimeChangeWatch::OnReadable() {
    uint64_t expirations = 0;
    // Only ECANCELED means the clock was set; re-arming comes first so that a later step is caught
    // again.
    if (::read(fd_, &expirations, sizeof expirations) < 0 && errno == ECANCELED) {
        Arm();
        emit timeChanged();
    }
}

}  // namespace kv
