#pragma once
// Drives the settings pool's delayed flush from the event loop, and writes
// the pooled settings files when the application quits.
#include <QObject>
#include <QTimer>

namespace kv {

class TINIFilesPool;

class IniFlushTimer : public QObject {
    Q_OBJECT
public:
    // Attaches to `pool` (the process's pool when null) for its lifetime.
    explicit IniFlushTimer(TINIFilesPool* pool = nullptr, QObject* parent = nullptr);
    ~IniFlushTimer() override;

    bool IsActive() const { return timer_.isActive(); }

private slots:
    void OnTimeout();
    void OnAboutToQuit();

private:
    void Arm(qint64 delayMs);

    TINIFilesPool* pool_;
    QTimer timer_;
};

}  // namespace kv
