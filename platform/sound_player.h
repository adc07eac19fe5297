#pragma once
// Sounds of tasks: a sound file played without waiting for it, a tone of a
// given pitch and length, and the desktop's alert.  With no audio output
// every sound becomes the alert.
#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class QAudioSink;
class QBuffer;
class QSoundEffect;

namespace kv {

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Starts the file and returns at once; a sound still playing is replaced.
    virtual void PlayFile(const QString& path) = 0;
    // A sine tone, started like a file.
    virtual void PlayTone(int frequency_hz, int duration_ms) = 0;
    // Stops what PlayFile or PlayTone started; nothing when silent.
    virtual void Stop() = 0;
    virtual void DefaultBeep() = 0;
};

// 16-bit samples of a sine tone at the given rate, the same sample on every
// channel, interleaved.
std::vector<qint16> ToneSamples(int frequency_hz, int duration_ms, int sample_rate, int channels);

// QSoundEffect for files, QAudioSink for tones, QApplication::beep without
// an audio output.
class QtSoundPlayer : public QObject, public ISoundPlayer {
    Q_OBJECT
public:
    explicit QtSoundPlayer(QObject* parent = nullptr);
    ~QtSoundPlayer() override;

    void PlayFile(const QString& path) override;
    void PlayTone(int frequency_hz, int duration_ms) override;
    void Stop() override;
    void DefaultBeep() override;

    // Whether a tone or file is sounding now.
    bool IsPlaying() const;

private:
    static bool HasAudioOutput();
    void StopTone();

    QSoundEffect* effect_ = nullptr;
    QAudioSink* sink_ = nullptr;
    QBuffer* tone_ = nullptr;
};

// Records every request as a line ("file PATH", "tone HZ MS", "stop",
// "beep"); for tests.
class FakeSoundPlayer : public ISoundPlayer {
public:
    void PlayFile(const QString& path) override;
    void PlayTone(int frequency_hz, int duration_ms) override;
    void Stop() override;
    void DefaultBeep() override;

    std::vector<std::string> calls;
};

}  // namespace kv
