// The splash picture: the product's name where the picture leaves room for
// it, and no placeholder marks.
#include <QtTest>

#include "app/splash.h"

using namespace kv;

class SplashTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheNameAndNoPlaceholder();
};

void SplashTest::showsTheNameAndNoPlaceholder() {
    TSplashFormDialog splash;
    splash.show();
    const QImage image = splash.grab().toImage();
    if (qEnvironmentVariableIsSet("KV_SAVE_SPLASH")) image.save(qEnvironmentVariable("KV_SAVE_SPLASH"));
    // The start of the first placeholder bar: the field's colour now.
    const QColor bar = image.pixelColor(131, 40);
    const QColor field = image.pixelColor(124, 40);
    QVERIFY2(qAbs(bar.blue() - field.blue()) < 8 && qAbs(bar.red() - field.red()) < 8,
             qPrintable(bar.name() + " " + field.name()));
    // The name in dark blue: many dark pixels in the name's area.
    int dark = 0;
    for (int y = 24; y < 94; ++y)
        for (int x = 118; x < 271; ++x)
            if (image.pixelColor(x, y).lightness() < 90) ++dark;
    QVERIFY2(dark > 150, qPrintable(QString::number(dark)));
    QCOMPARE(splash.windowTitle(), QString("ZT_SPLASH"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
}

QTEST_MAIN(SplashTest)
#include "test_splash.moc"
