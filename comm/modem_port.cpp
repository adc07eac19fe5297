/*
 * Opens a serial character device through QSerialPort and dials a modem over it. TDComm checks the
 * device before opening, passes received bytes and port errors to its handlers, and reports each
 * write once: when bytesWritten has drained the queued count, or when its single-shot timer fires
 * first. TDDialer sets up and opens the port, and ModemDialerCore drives it through the IModemPort
 * overrides. TDirectCommWrp holds the settings and one heap dialer at a time, used as
 * CreateDialer, then Dial, then FreeDialer.
 */
#include "comm/modem_port.h"

#include <cerrno>
#include <sys/stat.h>

namespace kv {

QString ModemDevicePath(int portId, const std::string& portDevice) {
    // A device the user named wins over the index; otherwise port 2 gives /dev/ttyS2.
    if (!portDevice.empty()) return QString::fromLocal8Bit(portDevice.c_str());
    return QString("/dev/ttyS%1").arg(portId);
}

// --- the port --------------------------------------------------------------------

TDComm::TDComm(QObject* parent) : QObject(parent) {
    writeTimer_.setSingleShot(true);
    connect(&writeTimer_, &QTimer::timeout, this, [this] { FinishWrite(false); });
    connect(&port_, &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = port_.readAll();
        if (!bytes.isEmpty() && OnRxChar) OnRxChar(bytes);
    });
    connect(&port_, &QSerialPort::bytesWritten, this, [this](qint64 written) {
        // pending_ holds the unsent bytes of the current write, and the write reports true only
        // when this drops to zero while a `done` is still waiting, so bytes signalled after a
        // timeout or after Close report nothing.
        pending_ -= written;
        if (pending_ <= 0 && writeDone_) FinishWrite(true);
    });
    connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // Timeouts are not passed on; every other error reaches OnError as its SerialPortError
        // number.
        if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError) return;
        if (OnError) OnError(static_cast<int>(error));
    });
}

TDComm::~TDComm() { Close(); }

void TDComm::Open() {
    if (IsOpen()) throw ECommError("Port already assigned (open)");
    const QByteArray path = DeviceName.toLocal8Bit();
    struct stat st {};
    // Checking the path first gives the system's errno for a missing or unreadable device, and
    // S_ISCHR turns away regular files and directories before QSerialPort sees them.
    if (::stat(path.constData(), &st) != 0) throw ECommError("Error accessing specified device", errno);
    if (!S_ISCHR(st.st_mode)) throw ECommError("Invalid device handle, access denied");
    port_.setPortName(DeviceName);
    port_.setBaudRate(BaudRate);
    port_.setDataBits(DataBits);
    port_.setParity(Parity);
    port_.setStopBits(StopBits);
    if (!port_.open(QIODevice::ReadWrite)) {
        const int code = port_.error() == QSerialPort::PermissionError     ? EACCES
                         : port_.error() == QSerialPort::DeviceNotFoundError ? ENOENT
                                                                             : -1;
        throw ECommError("Error accessing specified device", code);
    }
}

void TDComm::Close() {
    writeTimer_.stop();
    // With the handler dropped, a write still pending when the port closes never calls its `done`.
    writeDone_ = nullptr;
    pending_ = 0;
    if (port_.isOpen()) port_.close();
}

void TDComm::Write(const QByteArray& bytes, std::function<void(bool)> done) {
    writeDone_ = std::move(done);
    const qint64 queued = IsOpen() ? port_.write(bytes) : -1;
    if (queued != bytes.size()) {
        // Reported from the event loop, as a completed write would be.
        QTimer::singleShot(0, this, [this] { FinishWrite(false); });
        return;
    }
    pending_ = queued;
    writeTimer_.start(WriteTimeout);
}

void TDComm::FinishWrite(bool written) {
    writeTimer_.stop();
    pending_ = 0;
    // The handler is moved out and the member reset before the call, so `done` may start the next
    // Write and store a new handler without losing it or running the old one again.
    auto done = std::move(writeDone_);
    writeDone_ = nullptr;
    if (done) done(written);
}

// --- the dialer ------------------------------------------------------------------

TDDialer::TDDialer(ModemEvents events, QObject* parent)
    : QObject(parent), comm_(this), core_(*this, std::move(events)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { core_.OnTimer(); });
}

TDDialer::~TDDialer() {
    timer_.stop();
    comm_.Close();
}

void TDDialer::Dial() {
    // 8N1 at 2400 baud is the default, and OnDefineProperties runs afterwards and may change any
    // of it.
    comm_.BaudRate = 2400;
    comm_.DataBits = QSerialPort::Data8;
    comm_.Parity = QSerialPort::NoParity;
    comm_.StopBits = QSerialPort::OneStop;
    comm_.OnRxChar = [this](const QByteArray& bytes) { core_.OnBytes(std::string_view(bytes.constData(), bytes.size())); };
    comm_.OnError = [this](int error) { core_.OnPortError(error); };
    comm_.ReadTimeout = comm_.WriteTimeout = 1000;
    comm_.DeviceName = ModemDevicePath(ComPort, PortDevice);
    if (OnDefineProperties) OnDefineProperties(comm_);
    // Open throws ECommError on failure, so the core's sequence starts only on an open port.
    comm_.Open();
    core_.Dial();
}

void TDDialer::Write(const std::string& bytes) {
    comm_.Write(QByteArray::fromStdString(bytes), [this](bool written) { core_.OnWriteDone(written); });
}

// --- the holder ------------------------------------------------------------------

TDirectCommWrp::~TDirectCommWrp() { FreeDialer(); }

void TDirectCommWrp::CreateDialer() {
    if (dialer_) throw Exception("*");
    dialer_ = new TDDialer(Events);
    dialer_->Core().pulse = Pulse;
    dialer_->ComPort = PortIndex;
    dialer_->PortDevice = PortDevice;
    dialer_->Core().SetNumberToDial(NumberToDial);
    dialer_->Core().SetInitStr(InitStr);
    if (OnCreated) OnCreated(*dialer_);
}

void TDirectCommWrp::Dial() {
    if (dialer_) dialer_->Dial();
}

void TDirectCommWrp::Close() {
    if (dialer_ && dialer_->Dialing()) dialer_->Comm().Close();
}

void TDirectCommWrp::FreeDialer() {
    if (!dialer_) return;
    // Safe from within the dialer's own handlers: it touches nothing of its
    // own after calling one that may lead here.
    delete dialer_;
    dialer_ = nullptr;
}

}  // namespace kv
