#include "platform/sound_player.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <cmath>
#include <numbers>

namespace kv {

std::vector<qint16> ToneSamples(int frequency_hz, int duration_ms, int sample_rate, int channels) {
    const int frames = std::max(0, static_cast<int>(static_cast<long long>(sample_rate) * duration_ms / 1000));
    channels = std::max(1, channels);
    std::vector<qint16> out(static_cast<std::size_t>(frames) * channels);
    // Below full scale, so the tone does not clip after resampling.
    constexpr double kAmplitude = 0.6 * 32767;
    const double step = 2 * std::numbers::pi * frequency_hz / sample_rate;
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<qint16>(std::lround(kAmplitude * std::sin(step * i)));
        for (int c = 0; c < channels; ++c) out[static_cast<std::size_t>(i) * channels + c] = v;
    }
    return out;
}

QtSoundPlayer::QtSoundPlayer(QObject* parent) : QObject(parent) {}

QtSoundPlayer::~QtSoundPlayer() { Stop(); }

bool QtSoundPlayer::HasAudioOutput() { return !QMediaDevices::defaultAudioOutput().isNull(); }

void QtSoundPlayer::PlayFile(const QString& path) {
    if (!HasAudioOutput()) {
        DefaultBeep();
        return;
    }
    StopTone();
    if (!effect_) effect_ = new QSoundEffect(this);
    effect_->stop();
    effect_->setSource(QUrl::fromLocalFile(path));
    // Plays as soon as the file has loaded; this call does not wait for it.
    effect_->play();
}

void QtSoundPlayer::PlayTone(int frequency_hz, int duration_ms) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        DefaultBeep();
        return;
    }
    Stop();
    QAudioFormat format = device.preferredFormat();
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        format.setSampleRate(44100);
        format.setChannelCount(1);
        if (!device.isFormatSupported(format)) {
            DefaultBeep();
            return;
        }
    }
    std::vector<qint16> samples = ToneSamples(frequency_hz, duration_ms, format.sampleRate(), format.channelCount());
    // The sink is stopped once it has taken the whole buffer, and stopping
    // drops what the audio server still holds: a tail of silence is what
    // gets dropped then, not the end of the tone.
    samples.resize(samples.size() + static_cast<std::size_t>(format.sampleRate() / 4 * format.channelCount()), 0);
    tone_ = new QBuffer(this);
    tone_->setData(reinterpret_cast<const char*>(samples.data()),
                   static_cast<qsizetype>(samples.size() * sizeof(qint16)));
    tone_->open(QIODevice::ReadOnly);
    sink_ = new QAudioSink(device, format, this);
    connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        // Idle also when the audio server ran dry because this process was
        // late to feed it: the tone is over only once its buffer is all read.
        if (state == QAudio::IdleState && tone_->atEnd()) StopTone();
    });
    sink_->start(tone_);
    if (sink_->error() != QAudio::NoError) {
        StopTone();
        DefaultBeep();
    }
}

void QtSoundPlayer::StopTone() {
    if (sink_) {
        sink_->disconnect(this);
        sink_->stop();
        sink_->deleteLater();
        sink_ = nullptr;
    }
    if (tone_) {
        tone_->deleteLater();
        tone_ = nullptr;
    }
}

void QtSoundPlayer::Stop() {
    if (effect_) effect_->stop();
    StopTone();
}

void QtSoundPlayer::DefaultBeep() { QApplication::beep(); }

bool QtSoundPlayer::IsPlaying() const { return (effect_ && effect_->isPlaying()) || sink_; }

void FakeSoundPlayer::PlayFile(const QString& path) { calls.push_back("file " + path.toStdString()); }

void FakeSoundPlayer::PlayTone(int frequency_hz, int duration_ms) {
    calls.push_back("tone " + std::to_string(frequency_hz) + " " + std::to_string(duration_ms));
}

void FakeSoundPlayer::Stop() { calls.push_back("stop"); }

void FakeSoundPlayer::DefaultBeep() { calls.push_back("beep"); }

}  // namespace kv
