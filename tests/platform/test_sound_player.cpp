// The tone a task without a sound file plays.
#include <QtTest>
#include <cmath>

#include "platform/sound_player.h"

using namespace kv;

class SoundPlayerTest : public QObject {
    Q_OBJECT
private slots:
    void toneHasItsPitchAndLength();
    void toneIsTheSameOnEveryChannel();
};

// At 48000 Hz, 777 ms is 48000*777/1000 = 37296 samples. 2000 Hz over 0.777 s is 1554 periods,
// counted by rising zero crossings; one off is allowed for where the wave starts.
void SoundPlayerTest::toneHasItsPitchAndLength() {
    const int rate = 48000;
    const std::vector<qint16> s = ToneSamples(2000, 777, rate, 1);
    QCOMPARE(int(s.size()), rate * 777 / 1000);
    // Rising zero crossings count the periods.
    int periods = 0, peak = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) ++periods;
        peak = std::max(peak, std::abs(int(s[i])));
    }
    QVERIFY2(std::abs(periods - 1554) <= 1, qPrintable(QString::number(periods)));  // 2000 Hz x 0.777 s
    // Loud, yet below the 16-bit maximum, so nothing is clipped.
    QVERIFY(peak > 16000 && peak < 32767);
    QVERIFY(ToneSamples(2000, 0, rate, 1).empty());
}

void SoundPlayerTest::toneIsTheSameOnEveryChannel() {
    const std::vector<qint16> s = ToneSamples(440, 10, 44100, 2);
    // 10 ms at 44100 Hz is 441 frames, and two interleaved channels make 882 samples.
    QCOMPARE(int(s.size()), 441 * 2);
    bool moving = false;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        QCOMPARE(s[i], s[i + 1]);
        moving = moving || s[i] != 0;
    }
    // Rules out a silent buffer, whose channels would be equal trivially.
    QVERIFY(moving);
}

QTEST_MAIN(SoundPlayerTest)
#include "test_sound_player.moc"
