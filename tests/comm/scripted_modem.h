#pragma once
// A modem on the far side of a pseudo-terminal: the program opens the slave
// as its serial device; this end reads the master, records every byte and
// answers each command line (up to CR) from the test's script, in one or
// several writes.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace kvtest {

class ScriptedModem : public QObject {
public:
    // The answer to one command line (without its CR); each element is
    // written on its own, a few milliseconds apart.
    using Script = std::function<QList<QByteArray>(const QByteArray& command)>;

    explicit ScriptedModem(Script script) : script_(std::move(script)) {
        char name[128] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        slavePath_ = QString::fromLocal8Bit(name);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        termios t {};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
        notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadMaster(); });
    }
    ~ScriptedModem() override {
        delete notifier_;
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }

    bool ok() const { return master_ >= 0; }
    const QString& SlavePath() const { return slavePath_; }
    const QByteArray& Received() const { return received_; }
    QList<QByteArray> Commands() const {
        QList<QByteArray> lines = received_.split('\r');
        lines.removeLast();  // what follows the last CR
        for (QByteArray& l : lines)
            if (l.startsWith('\n')) l.remove(0, 1);
        return lines;
    }
    int Count(const QByteArray& command) const { return static_cast<int>(Commands().count(command)); }
    void SetScript(Script script) { script_ = std::move(script); }

private:
    void ReadMaster() {
        char buffer[512];
        for (;;) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            received_.append(buffer, static_cast<int>(n));
            line_.append(buffer, static_cast<int>(n));
        }
        int cr;
        while ((cr = line_.indexOf('\r')) >= 0) {
            QByteArray command = line_.left(cr);
            line_.remove(0, cr + 1);
            if (command.startsWith('\n')) command.remove(0, 1);
            int delay = 0;
            for (const QByteArray& chunk : script_ ? script_(command) : QList<QByteArray>{}) {
                QTimer::singleShot(delay, this, [this, chunk] { (void)::write(master_, chunk.constData(), chunk.size()); });
                delay += 5;
            }
        }
    }

    Script script_;
    int master_ = -1, slave_ = -1;
    QString slavePath_;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray received_, line_;
};

// The usual modem: OK to the init string and to ATH, `dialReply` to a dial.
inline ScriptedModem::Script ModemAnswering(QList<QByteArray> dialReply) {
    return [dialReply](const QByteArray& command) -> QList<QByteArray> {
        if (command.startsWith("ATX4D")) return dialReply;
        if (command.startsWith("AT")) return {"\r\nOK\r\n"};
        return {};
    };
}

}  // namespace kvtest
