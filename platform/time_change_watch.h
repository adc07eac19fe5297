#pragma once
// Tells when the system clock is set (by hand, by a time service, at a time
// zone change the kernel sees): a realtime timer armed far in the future with
// TFD_TIMER_CANCEL_ON_SET is cancelled by every such step.
#include <QObject>

class QSocketNotifier;

namespace kv {

class TimeChangeWatch : public QObject {
    Q_OBJECT
public:
    explicit TimeChangeWatch(QObject* parent = nullptr);
    ~TimeChangeWatch() override;
    bool IsWatching() const { return fd_ >= 0; }

signals:
    void timeChanged();

private:
    bool Arm();
    void OnReadable();
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kv
