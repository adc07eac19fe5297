/*
 * Qt Test cases for the modem dialer, run against ScriptedModem, a pseudo-terminal that records
 * the commands it gets and answers them by a script. Rig turns every dialer event into a named log
 * entry and every failure into text. It also shortens the pauses and the init timeout so cases
 * finish quickly, and the QTRY macros wait for the asynchronous events. The cases follow a call in
 * order, init string, dial, modem reply and hang-up. Further cases cover opening bad paths or one
 * port twice, and the holder that keeps at most one dialer.
 */
#include "comm/modem_port.h"

#include <QFile>
#include <QtTest>

#include "core/modem.h"
#include "core/text1251.h"
#include "scripted_modem.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::ModemAnswering;
using kvtest::ScriptedModem;

namespace {

// A dialer on the modem's pseudo-terminal, waits shortened, events logged.
struct Rig {
    explicit Rig(ScriptedModem& modem, bool pulse = false) {
        ModemEvents e;
        // Each handler appends the event's name to log. The handlers capture this, so Rig must
        // stay in place while its dialer lives.
        const auto note = [this](const char* what) { return [this, what] { log << what; }; };
        e.NoDialTone = note("nodialtone");
        e.Busy = note("busy");
        e.Dial = note("dial");
        e.HangUp = note("hangup");
        e.HangUpDone = note("hangupdone");
        e.NoCarrierReceived = note("nocarrier");
        e.OkReceived = note("ok");
        e.ErrorReceived = note("error");
        // The failure text is converted from CP1251 so it can be compared with a Qt string.
        e.Failure = [this](const ECommError& error) { failures << QString::fromStdString(Cp1251ToUtf8(error.what())); };
        dialer = std::make_unique<TDDialer>(e);
        // The dialer opens the slave side of the modem's pseudo-terminal.
        dialer->PortDevice = modem.SlavePath().toStdString();
        dialer->Core().pulse = pulse;
        dialer->Core().SetInitStr("ATX2X4");
        dialer->Core().SetNumberToDial("5551234");
        // Waits in milliseconds, shortened for the test; 300 ms of silence after init counts as no
        // answer.
        dialer->Core().openPauseMs = 10;
        dialer->Core().initTimeoutMs = 300;
        dialer->Core().hangUpPauseMs = 20;
    }
    std::unique_ptr<TDDialer> dialer;
    QStringList log, failures;
};

}  // namespace

class TestModemPort : public QObject {
    Q_OBJECT
private slots:
    void dialsAfterInitToneAndPulse_data() {
        QTest::addColumn<bool>("pulse");
        QTest::addColumn<QByteArray>("command");
        // The init string goes out as set, then X4 and DT or DP with the number, for tone or
        // pulse.
        QTest::newRow("tone") << false << QByteArray("ATX4DT5551234");
        QTest::newRow("pulse") << true << QByteArray("ATX4DP5551234");
    }
    void dialsAfterInitToneAndPulse() {
        QFETCH(bool, pulse);
        QFETCH(QByteArray, command);
        ScriptedModem modem(ModemAnswering({}));
        QVERIFY(modem.ok());
        Rig rig(modem, pulse);
        rig.dialer->Dial();
        QTRY_VERIFY(rig.log.contains("dial"));
        // Each command is ended by CR LF.
        QCOMPARE(modem.Received(), "ATX2X4\r\n" + command + "\r\n");
        // The OK to init came before the dial.
        QCOMPARE(rig.log, (QStringList{"ok", "dial"}));
        QVERIFY(rig.dialer->Dialing());
    }

    void errorToInitStillDials() {
        // Answers ERROR to the init string only.
        ScriptedModem modem([](const QByteArray& c) -> QList<QByteArray> {
            return c == "ATX2X4" ? QList<QByteArray>{"\r\nERROR\r\n"} : QList<QByteArray>{};
        });
        Rig rig(modem);
        rig.dialer->Dial();
        QTRY_VERIFY(rig.log.contains("dial"));
        // An ERROR reply to init does not stop the dial command.
        QCOMPARE(modem.Commands(), (QList<QByteArray>{"ATX2X4", "ATX4DT5551234"}));
    }

    void silenceToInitFailsAndClosesThePort() {
        ScriptedModem modem({});
        Rig rig(modem);
        rig.dialer->Dial();
        // Silence lasts past the 300 ms init timeout, so one failure is reported.
        QTRY_COMPARE(rig.failures.size(), 1);
        QCOMPARE(rig.failures[0],
                 QString("Ошибка инициализации модема.\r\nУбедитесь что модем включен и подсоединен правильно."));
        // The port is closed after the failure, and nothing is sent after the init string.
        QVERIFY(!rig.dialer->Comm().IsOpen());
        QCOMPARE(modem.Commands(), QList<QByteArray>{"ATX2X4"});
    }

    void repliesAfterTheDial_data() {
        QTest::addColumn<QList<QByteArray>>("reply");
        QTest::addColumn<QString>("event");
        QTest::newRow("busy") << QList<QByteArray>{"\r\nBUSY\r\n"} << "busy";
        QTest::newRow("no dialtone") << QList<QByteArray>{"\r\nNO DIALTONE\r\n"} << "nodialtone";
        QTest::newRow("no dial tone") << QList<QByteArray>{"\r\nNO DIAL TONE\r\n"} << "nodialtone";
        QTest::newRow("no carrier") << QList<QByteArray>{"\r\nNO CARRIER\r\n"} << "nocarrier";
        // The reply arrives in two pieces and is still read as BUSY.
        QTest::newRow("split busy") << QList<QByteArray>{"\r\nBU", "SY\r\n"} << "busy";
    }
    void repliesAfterTheDial() {
        QFETCH(QList<QByteArray>, reply);
        QFETCH(QString, event);
        ScriptedModem modem(ModemAnswering(reply));
        Rig rig(modem);
        rig.dialer->Dial();
        // Waits for the third event, the reply after ok and dial.
        QTRY_COMPARE(rig.log.size(), 3);
        QCOMPARE(rig.log, (QStringList{"ok", "dial", event}));
    }

    void silentModemEndsHangUpAfterFiveCommands() {
        ScriptedModem modem(ModemAnswering({}));
        Rig rig(modem);
        rig.dialer->Dial();
        QTRY_VERIFY(rig.log.contains("dial"));
        // After the dial the script is emptied, so no hang-up command is answered.
        modem.SetScript({});
        rig.dialer->HangUp(true);
        QTRY_VERIFY(rig.log.contains("hangupdone"));
        // Five unanswered ATH are sent before the hang-up ends and the port closes.
        QCOMPARE(modem.Count("ATH"), 5);
        QVERIFY(modem.Received().endsWith("ATH\r\nATH\r\n"));
        QVERIFY(!rig.dialer->Comm().IsOpen());
        QVERIFY(!rig.dialer->Dialing());
    }

    void answeredHangUpStopsAtTheFirstCommand() {
        ScriptedModem modem(ModemAnswering({}));
        Rig rig(modem);
        rig.dialer->Dial();
        QTRY_VERIFY(rig.log.contains("dial"));
        // The answering script still runs, so the first ATH gets a reply and no more are sent.
        rig.dialer->HangUp(true);
        QTRY_VERIFY(rig.log.contains("hangupdone"));
        QCOMPARE(modem.Count("ATH"), 1);
    }

    void portPathsThatAreNoDevice() {
        kvtest::TempDir dir;
        TDComm comm;
        comm.DeviceName = QString::fromStdString((dir / "missing").string());
        try {
            comm.Open();
            QFAIL("opened a missing path");
        } catch (const ECommError& e) {
            // The missing path fails with error 2.
            QCOMPARE(QString(e.what()), QString("Error accessing specified device (Error: 2) "));
        }
        const QString file = QString::fromStdString((dir / "plain").string());
        QFile(file).open(QIODevice::WriteOnly);
        comm.DeviceName = file;
        try {
            comm.Open();
            QFAIL("opened a regular file");
        } catch (const ECommError& e) {
            // A regular file is refused as a device.
            QCOMPARE(QString(e.what()), QString("Invalid device handle, access denied (Error: -1) "));
        }
        QVERIFY(!comm.IsOpen());
    }

    void portOpenTwiceAndPortIds() {
        ScriptedModem modem({});
        TDComm comm;
        comm.DeviceName = modem.SlavePath();
        comm.Open();
        // Opening an already open port throws.
        QVERIFY_THROWS_EXCEPTION(ECommError, comm.Open());
        // Port number 3 maps to /dev/ttyS3 when no path is given; a given path is used as is.
        QCOMPARE(ModemDevicePath(3, ""), QString("/dev/ttyS3"));
        QCOMPARE(ModemDevicePath(3, "/dev/ttyUSB0"), QString("/dev/ttyUSB0"));
    }

    void holderMakesOneDialerAtATime() {
        TDirectCommWrp holder;
        holder.CreateDialer();
        QVERIFY(holder.Dialer());
        // A second dialer is refused while one exists; after FreeDialer one can be made again.
        QVERIFY_THROWS_EXCEPTION(Exception, holder.CreateDialer());
        holder.FreeDialer();
        QVERIFY(!holder.Dialer());
        holder.CreateDialer();
    }
};

QTEST_MAIN(TestModemPort)
#include "test_modem_port.moc"
