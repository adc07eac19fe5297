// Task sounds handed to a real audio server: a PulseAudio server of the
// test's own with a null sink.  What this process writes into its streams
// on the server is taken at the client library's write call, so the samples
// are checked whole however late a busy machine lets the server play them.
// The sink's monitor only shows that sound came out of the server at all.
#include <dlfcn.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <mutex>

#include "platform/sound_player.h"
#include "support/temp_dir.h"

using namespace kv;
using namespace kvtest;

// The client library's types, as far as they are used here.
struct pa_stream;
struct pa_sample_spec {
    int format;
    std::uint32_t rate;
    std::uint8_t channels;
};
using pa_free_cb_t = void (*)(void*);
constexpr int kPaSampleS16le = 3;
constexpr int kPaSeekRelative = 0;

namespace {

// One stream of this process on the server, as written to it.
struct Stream {
    const pa_stream* id = nullptr;
    pa_sample_spec spec{};
    QByteArray bytes;
    bool appended = true;  // every write went right after the one before
};

struct ServerWrites {
    std::mutex lock;
    std::vector<Stream> streams;
};

ServerWrites& Written() {
    static ServerWrites writes;
    return writes;
}

bool AnyWritten() {
    std::lock_guard guard(Written().lock);
    return !Written().streams.empty();
}

std::vector<Stream> TakeWritten() {
    std::lock_guard guard(Written().lock);
    return std::exchange(Written().streams, {});
}

}  // namespace

// Defined in the test program, this is the write call the audio output of
// Qt reaches; it keeps a copy and passes the write on to the library.
extern "C" int pa_stream_write(pa_stream* s, const void* data, std::size_t nbytes, pa_free_cb_t free_cb,
                               std::int64_t offset, int seek) {
    using Write = int (*)(pa_stream*, const void*, std::size_t, pa_free_cb_t, std::int64_t, int);
    using SpecOf = const pa_sample_spec* (*)(pa_stream*);
    static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "pa_stream_write"));
    static const auto specOf = reinterpret_cast<SpecOf>(dlsym(RTLD_DEFAULT, "pa_stream_get_sample_spec"));
    {
        std::lock_guard guard(Written().lock);
        auto& streams = Written().streams;
        auto it = std::find_if(streams.begin(), streams.end(), [s](const Stream& w) { return w.id == s; });
        if (it == streams.end()) {
            it = streams.insert(streams.end(), Stream{s, *specOf(s), {}, true});
        }
        it->bytes.append(static_cast<const char*>(data), qsizetype(nbytes));
        it->appended = it->appended && offset == 0 && seek == kPaSeekRelative;
    }
    return real(s, data, nbytes, free_cb, offset, seek);
}

namespace {

// A tone as written: its loud stretch and the silence after it.
struct Tone {
    double seconds = 0;      // from the first to the last loud frame
    double hertz = 0;        // periods per second in between
    double silentAfter = 0;  // seconds of zero frames that end the stream
    bool channelsEqual = true;
};

Tone Analyse(const Stream& stream) {
    const int channels = stream.spec.channels;
    const double rate = stream.spec.rate;
    const auto* s = reinterpret_cast<const qint16*>(stream.bytes.constData());
    const qsizetype frames = stream.bytes.size() / 2 / channels;
    auto at = [&](qsizetype frame) { return s[frame * channels]; };
    Tone t;
    for (qsizetype i = 0; i < frames * channels; ++i) t.channelsEqual = t.channelsEqual && s[i] == s[i - i % channels];
    constexpr int kLoud = 3000;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < frames; ++i)
        if (std::abs(int(at(i))) > kLoud) {
            if (first < 0) first = i;
            last = i;
        }
    if (first < 0 || last <= first) return t;
    // Whole periods from the first rising zero crossing to the last.
    qsizetype firstRise = -1, lastRise = -1;
    int periods = -1;
    for (qsizetype i = first + 1; i <= last; ++i)
        if (at(i - 1) < 0 && at(i) >= 0) {
            if (firstRise < 0) firstRise = i;
            lastRise = i;
            ++periods;
        }
    t.seconds = (last - first) / rate;
    if (periods > 0) t.hertz = periods * rate / (lastRise - firstRise);
    qsizetype quiet = 0;
    while (quiet < frames - last - 1 && at(frames - 1 - quiet) == 0) ++quiet;
    t.silentAfter = quiet / rate;
    return t;
}

// Stops this whole process for `ms`, as a busy machine may leave a program
// without time; returns once it runs again.
void HeldUp(int ms) {
    QProcess stopper;
    stopper.start("sh", {"-c", QString("kill -STOP %1; sleep %2; kill -CONT %1").arg(getpid()).arg(ms / 1000.0)});
    stopper.waitForFinished(60000);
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
    void toneWithoutAFileIs2000HzFor777ms_data();
    void toneWithoutAFileIs2000HzFor777ms();
    void soundFilePlaysWithoutWaiting();

private:
    // Plays what `play` starts until the player is silent again, and takes
    // the one stream it wrote.  Fails unless the sink's monitor heard sound.
    void Play(const std::function<void()>& play, QtSoundPlayer& player, Stream& written);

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
    // The server ends with the test, also with one that is killed.
    pulse_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    pulse_.start(daemon, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-L",
                          "module-null-sink sink_name=kvsink rate=48000", "-L",
                          "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
    QVERIFY(pulse_.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 30000);
    // Qt's audio backend finds the server through the environment.
    qputenv("PULSE_SERVER", server_.toUtf8());
}

void SoundOutputTest::cleanupTestCase() {
    if (pulse_.state() == QProcess::NotRunning) return;
    pulse_.terminate();
    if (pulse_.waitForFinished(30000)) return;
    pulse_.kill();
    pulse_.waitForFinished(30000);
}

void SoundOutputTest::Play(const std::function<void()>& play, QtSoundPlayer& player, Stream& written) {
    QProcess parec;
    parec.start("parec", {"-s", server_, "-d", "kvsink.monitor", "--format=s16le", "--rate=48000", "--channels=1",
                          "--raw", "--latency-msec=100"});
    QVERIFY(parec.waitForStarted());
    // The recording stream is up once the first (silent) samples arrive.
    QByteArray heard;
    QTRY_VERIFY_WITH_TIMEOUT((heard += parec.readAllStandardOutput()).size() > 0, 30000);
    TakeWritten();
    play();
    // Over once something was written and the player is silent again.
    QTRY_VERIFY2_WITH_TIMEOUT(AnyWritten() && !player.IsPlaying(),
                              "nothing written to the audio server, or the sound did not end", 30000);
    std::vector<Stream> streams = TakeWritten();
    QCOMPARE(streams.size(), std::size_t(1));
    written = std::move(streams.front());
    QVERIFY(written.appended);
    QCOMPARE(written.spec.format, kPaSampleS16le);

    // Sound came out of the server, however late and with whatever gaps.
    auto loud = [&heard] {
        const auto* s = reinterpret_cast<const qint16*>(heard.constData());
        return std::any_of(s, s + heard.size() / 2, [](qint16 v) { return std::abs(int(v)) > 3000; });
    };
    QTRY_VERIFY_WITH_TIMEOUT((heard += parec.readAllStandardOutput(), loud()), 30000);
    parec.terminate();
    parec.waitForFinished(5000);
}

void SoundOutputTest::toneWithoutAFileIs2000HzFor777ms_data() {
    QTest::addColumn<int>("stallMs");
    QTest::newRow("fed in time") << 0;
    // The program does not feed the server for longer than the server
    // holds: the server runs dry and the output reports itself idle while
    // most of the tone is still to come.
    QTest::newRow("program held up") << 500;
}

void SoundOutputTest::toneWithoutAFileIs2000HzFor777ms() {
    QFETCH(int, stallMs);
    QtSoundPlayer player;
    Stream written;
    Play(
        [&] {
            player.PlayTone(2000, 777);
            if (stallMs == 0) return;
            // Once the tone is on its way.
            QTRY_VERIFY_WITH_TIMEOUT(AnyWritten(), 30000);
            HeldUp(stallMs);
        },
        player, written);
    if (QTest::currentTestFailed()) return;
    const Tone t = Analyse(written);
    QVERIFY(t.channelsEqual);
    QVERIFY2(std::abs(t.seconds - 0.777) < 0.002, qPrintable(QString::number(t.seconds)));
    QVERIFY2(std::abs(t.hertz - 2000) < 0.5, qPrintable(QString::number(t.hertz)));
    // Stopping the stream drops what the server still holds (about a
    // tenth of a second): silence, so the tone is heard to its end.
    QVERIFY2(t.silentAfter > 0.2, qPrintable(QString::number(t.silentAfter)));
}

void SoundOutputTest::soundFilePlaysWithoutWaiting() {
    const auto wav = dir_.path() / "bell.wav";
    WriteWav(wav, 440, 400);
    QtSoundPlayer player;
    Stream written;
    qsizetype writtenOnReturn = -1;
    Play(
        [&] {
            player.PlayFile(QString::fromStdString(wav.string()));
            std::lock_guard guard(Written().lock);
            writtenOnReturn = 0;
            for (const Stream& s : Written().streams) writtenOnReturn += s.bytes.size();
        },
        player, written);
    if (QTest::currentTestFailed()) return;
    // The call came back before the file was handed over.
    QVERIFY2(writtenOnReturn < 44100 * 2 * 4 / 10, qPrintable(QString::number(writtenOnReturn)));
    const Tone t = Analyse(written);
    QVERIFY(t.channelsEqual);
    QVERIFY2(std::abs(t.seconds - 0.4) < 0.003, qPrintable(QString::number(t.seconds)));
    QVERIFY2(std::abs(t.hertz - 440) < 0.5, qPrintable(QString::number(t.hertz)));
}

QTEST_MAIN(SoundOutputTest)
#include "test_sound_output.moc"
