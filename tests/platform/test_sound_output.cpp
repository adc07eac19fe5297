// Task sounds as they come out of a real audio server: a PulseAudio server
// of the test's own with a null sink, recorded from the sink's monitor.
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <cmath>
#include <fstream>

#include "platform/sound_player.h"
#include "support/temp_dir.h"

using namespace kv;
using namespace kvtest;

namespace {

constexpr int kRate = 48000;

struct Heard {
    double seconds = 0;  // from the first to the last loud sample
    double hertz = 0;    // rising zero crossings per second in between
};

Heard Analyse(const QByteArray& raw) {
    const auto* s = reinterpret_cast<const qint16*>(raw.constData());
    const qsizetype n = raw.size() / 2;
    constexpr int kLoud = 3000;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < n; ++i)
        if (std::abs(int(s[i])) > kLoud) {
            if (first < 0) first = i;
            last = i;
        }
    Heard h;
    if (first < 0 || last <= first) return h;
    int rising = 0;
    for (qsizetype i = first + 1; i <= last; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++rising;
    h.seconds = double(last - first) / kRate;
    h.hertz = rising / h.seconds;
    return h;
}

void WriteWav(const std::filesystem::path& path, int hz, int ms) {
    const std::vector<qint16> samples = ToneSamples(hz, ms, 44100, 1);
    const quint32 data = quint32(samples.size() * 2);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](quint32 v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(44100);
    u32(44100 * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(data);
    f.write(reinterpret_cast<const char*>(samples.data()), data);
}

}  // namespace

class SoundOutputTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void toneWithoutAFileIs2000HzFor777ms();
    void soundFilePlaysWithoutWaiting();

private:
    // Records the null sink while `play` starts a sound, until it ends.
    void Record(const std::function<void()>& play, QtSoundPlayer& player, QByteArray& raw);

    TempDir dir_;
    QString server_;
    QProcess pulse_;
};

void SoundOutputTest::initTestCase() {
    const QString daemon = QStandardPaths::findExecutable("pulseaudio");
    if (daemon.isEmpty() || QStandardPaths::findExecutable("parec").isEmpty())
        QSKIP("PulseAudio is not installed (the set-up script installs it)");
    const QString home = QString::fromStdString(dir_.path().string());
    QDir().mkpath(home + "/run");
    QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + "/run").toUtf8());
    const QString socket = home + "/pulse.sock";
    server_ = "unix:" + socket;
    pulse_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pulse_.start(daemon, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                          "-L", "module-null-sink sink_name=kvsink rate=48000",
                          "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
    QVERIFY(pulse_.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
    // Qt's audio backend finds the server through the environment.
    qputenv("PULSE_SERVER", server_.toUtf8());
}

void SoundOutputTest::cleanupTestCase() {
    if (pulse_.state() == QProcess::NotRunning) return;
    pulse_.terminate();
    if (!pulse_.waitForFinished(5000)) pulse_.kill();
}

void SoundOutputTest::Record(const std::function<void()>& play, QtSoundPlayer& player, QByteArray& raw) {
    QProcess parec;
    parec.start("parec", {"-s", server_, "-d", "kvsink.monitor", "--format=s16le", "--rate=48000",
                          "--channels=1", "--raw", "--latency-msec=20"});
    QVERIFY(parec.waitForStarted());
    // The recording stream is up once the first (silent) samples arrive.
    QTRY_VERIFY_WITH_TIMEOUT((raw += parec.readAllStandardOutput()).size() > 0, 10000);
    play();
    // play() returned before the sound did.
    QTRY_VERIFY_WITH_TIMEOUT(player.IsPlaying(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!player.IsPlaying(), 10000);
    // What was still in the server's buffers.
    QTest::qWait(500);
    raw += parec.readAllStandardOutput();
    parec.terminate();
    parec.waitForFinished(5000);
    raw += parec.readAllStandardOutput();
}

void SoundOutputTest::toneWithoutAFileIs2000HzFor777ms() {
    QtSoundPlayer player;
    QByteArray raw;
    Record([&] { player.PlayTone(2000, 777); }, player, raw);
    const Heard h = Analyse(raw);
    QVERIFY2(std::abs(h.seconds - 0.777) < 0.05, qPrintable(QString::number(h.seconds)));
    QVERIFY2(std::abs(h.hertz - 2000) < 20, qPrintable(QString::number(h.hertz)));
}

void SoundOutputTest::soundFilePlaysWithoutWaiting() {
    const auto wav = dir_.path() / "bell.wav";
    WriteWav(wav, 440, 400);
    QtSoundPlayer player;
    QByteArray raw;
    Record([&] { player.PlayFile(QString::fromStdString(wav.string())); }, player, raw);
    const Heard h = Analyse(raw);
    // The sound effect of this Qt version stops its stream as soon as it has
    // handed over the last samples, so the server drops the final ~120 ms.
    QVERIFY2(h.seconds > 0.25 && h.seconds < 0.45, qPrintable(QString::number(h.seconds)));
    QVERIFY2(std::abs(h.hertz - 440) < 10, qPrintable(QString::number(h.hertz)));
}

QTEST_MAIN(SoundOutputTest)
#include "test_sound_output.moc"
