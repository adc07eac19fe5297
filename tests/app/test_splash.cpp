// The splash picture: the product's name where the picture leaves room for
// it, and no placeholder marks; what it stores goes to the test's own folder.
#include <QtTest>
#include <cstddef>
#include <filesystem>

#include "app/splash.h"
#include "core/settings_pool.h"
#include "support/temp_dir.h"

using namespace kv;
namespace fs = std::filesystem;

class SplashTest : public QObject {
    Q_OBJECT
private slots:
    // The window font is read, and its default stored, in the settings
    // folder: here the test's own, never the folder of the test program.
    void initTestCase() { SetIniFolder(settings_.path()); }
    void cleanupTestCase() { SetIniFolder({}); }
    void showsTheNameAndNoPlaceholder();
    void storesOnlyIntoItsOwnFolder();

private:
    kvtest::TempDir settings_;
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

void SplashTest::storesOnlyIntoItsOwnFolder() {
    // What the process keeps to write, not the settings file beside the test
    // programs: tests running beside this one write that one too.
    IniPool().Clear();
    {
        TSplashFormDialog splash;
        splash.show();
    }
    QCOMPARE(IniPool().Count(), std::size_t(1));
    FlushIniFiles();
    QVERIFY(fs::exists(settings_ / "kvarnel.ini"));
}

QTEST_MAIN(SplashTest)
#include "test_splash.moc"
