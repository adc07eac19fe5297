#pragma once
// The serial port and the modem dialer over it.  QSerialPort signals arrive
// on the GUI thread, so no thread or lock of our own is needed; only the
// received bytes and the port's errors are used (a pseudo-terminal has no
// modem lines, and nothing here sets DTR or RTS).
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "core/modem.h"

namespace kv {

// /dev/ttyS<portId> for 0-7, unless the user named another device.
QString ModemDevicePath(int portId, const std::string& portDevice);

class TDComm : public QObject {
    Q_OBJECT
public:
    explicit TDComm(QObject* parent = nullptr);
    ~TDComm() override;

    QString DeviceName;
    int ReadTimeout = 1000;
    int WriteTimeout = 1000;
    qint32 BaudRate = 9600;
    QSerialPort::DataBits DataBits = QSerialPort::Data8;
    QSerialPort::Parity Parity = QSerialPort::NoParity;
    QSerialPort::StopBits StopBits = QSerialPort::OneStop;

    // Raises ECommError: "Port already assigned (open)", "Error accessing
    // specified device" with the system's error, "Invalid device handle,
    // access denied" for a path that is no character device.
    void Open();
    void Close();
    bool IsOpen() const { return port_.isOpen(); }
    // Queues the bytes; `done` runs once they are written, or with false
    // when the port refused them or WriteTimeout passed first.
    void Write(const QByteArray& bytes, std::function<void(bool)> done);

    std::function<void(const QByteArray&)> OnRxChar;
    std::function<void(int error)> OnError;

private:
    void FinishWrite(bool written);

    QSerialPort port_;
    QTimer writeTimer_;
    qint64 pending_ = 0;
    std::function<void(bool)> writeDone_;
};

// The modem dialer: a TDComm driven by ModemDialerCore.
class TDDialer : public QObject, private IModemPort {
    Q_OBJECT
public:
    explicit TDDialer(ModemEvents events, QObject* parent = nullptr);
    ~TDDialer() override;

    int ComPort = 0;
    std::string PortDevice;
    // Called with the port before it opens, to change its settings.
    std::function<void(TDComm&)> OnDefineProperties;

    ModemDialerCore& Core() { return core_; }
    TDComm& Comm() { return comm_; }
    bool Dialing() const { return core_.Dialing(); }

    // Opens the port (raising ECommError) and starts the sequence.
    void Dial();
    void HangUp(bool sendCommand) { core_.HangUp(sendCommand); }

private:
    void Write(const std::string& bytes) override;
    bool IsOpen() const override { return comm_.IsOpen(); }
    void Close() override { comm_.Close(); }
    void StartTimer(int ms) override { timer_.start(ms); }
    void StopTimer() override { timer_.stop(); }

    TDComm comm_;
    QTimer timer_;
    ModemDialerCore core_;
};

// What the progress window keeps for its modem: the settings and handlers,
// and a dialer made for each attempt.
class TDirectCommWrp {
public:
    ~TDirectCommWrp();

    ModemEvents Events;
    bool Pulse = false;
    int PortIndex = 0;
    std::string PortDevice;
    std::string NumberToDial;
    std::string InitStr;
    // Changes a new dialer before it dials (tests shorten the waits).
    std::function<void(TDDialer&)> OnCreated;

    // Raises kv::Exception "*" when a dialer exists.
    void CreateDialer();
    void Dial();
    // Closes the port of a dialer that is dialing, without a command.
    void Close();
    void FreeDialer();
    TDDialer* Dialer() const { return dialer_; }

private:
    TDDialer* dialer_ = nullptr;
};

}  // namespace kv
