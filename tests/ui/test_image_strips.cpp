/*
 * Tests that picture strips are loaded into TImageList and that single bitmaps, glyphs, labels and
 * the application icon load. A user bitmap is cut into whole frames, each keyed by its own
 * bottom-left pixel. An unusable user file falls back to the built-in strip that the list names.
 * Each built-in strip must give non-empty, pairwise distinct frames. Unknown resource names must
 * throw kv::Exception, and PlainToolTip must show record text as typed. Each test builds its own
 * list and temporary folder, so the only state shared between tests is the resource bundle
 * registered in initTestCase.
 */
#include "ui/image_strips.h"

#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <QSet>
#include <QTextDocument>
#include <QtTest>

#include "core/errors.h"
#include "support/temp_dir.h"

using namespace kv;

namespace {

// Background of the user strip; a frame's bottom-left pixel has this colour, so the test expects
// it to turn transparent.
const QColor kKey(255, 0, 255);
const QColor kBelow(0, 200, 0);

// Hues step by 50, so frames 0 to 5 get hues 0, 50, …, 250, all distinct, and each frame can be
// told apart by its centre pixel.
QColor FrameColour(int i) { return QColor::fromHsv(i * 50, 220, 200); }

// A user strip of 5.5 frames of 16x16, 20 rows tall: each frame a coloured
// square on the key colour, and rows 16..19 (below the frames) in green.
QImage UserStrip() {
    // Width 88 is 5 × 16 + 8, which gives five and a half frames; RGB888 has no alpha, so any
    // transparency must come from the loader's keying.
    QImage strip(88, 20, QImage::Format_RGB888);  // saved as a 24-bit bitmap
    strip.fill(kKey);
    // The sixth square is clipped by x < 88 to columns 84–87, so the half frame also holds colour;
    // the loader must still drop it.
    for (int i = 0; i < 6; ++i)
        for (int y = 4; y < 12; ++y)
            for (int x = i * 16 + 4; x < i * 16 + 12 && x < 88; ++x)
                strip.setPixelColor(x, y, FrameColour(i));
    // If the loader took the key from the strip's own bottom-left pixel (0,19), it would get
    // green, and the frame corners would stay opaque.
    for (int y = 16; y < 20; ++y)
        for (int x = 0; x < 88; ++x) strip.setPixelColor(x, y, kBelow);
    return strip;
}

QString FileName(const kvtest::TempDir& dir, const char* name) {
    return QString::fromStdString((dir / name).string());
}

// Images without an alpha channel report alpha 255 everywhere, so they count as visible unless
// they have no pixels at all.
bool HasVisiblePixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

}  // namespace

class TestImageStrips : public QObject {
    Q_OBJECT
private slots:
    // Registers the compiled resource bundle once, before any test looks up a built-in strip or
    // bitmap.
    void initTestCase() { Q_INIT_RESOURCE(resources); }

    void userBitmapIsCutIntoWholeFramesAndKeyed() {
        kvtest::TempDir dir;
        const QString file = FileName(dir, "buttons.bmp");
        QVERIFY(UserStrip().save(file, "BMP"));

        TImageList list(16, 16);
        LoadImageStripFromFileOrResource(list, "TREEIMAGELIST", file);
        QCOMPARE(list.Count(), 5);  // the half frame at the end is dropped
        for (int i = 0; i < 5; ++i) {
            QImage frame = list.Pixmap(i).toImage();
            QCOMPARE(frame.size(), QSize(16, 16));
            // The centre pixel matching frame i shows that the frames are in strip order and are
            // not shifted.
            QCOMPARE(frame.pixel(8, 8), FrameColour(i).rgb());
            // The key colour is the frame's own bottom-left pixel (row 15),
            // not the strip's, whose rows below the frames are green.
            QCOMPARE(qAlpha(frame.pixel(0, 0)), 0);
            // Row 15 lies below the coloured square (rows 4–11), so on the strip it holds the key
            // colour.
            QCOMPARE(qAlpha(frame.pixel(8, 15)), 0);
        }
        // Indexes outside 0..Count()−1 give a null pixmap instead of throwing.
        QVERIFY(list.Pixmap(5).isNull());
        QVERIFY(list.Pixmap(-1).isNull());
    }

    // Only a file ending in .bmp, in either case, that holds a real BMP wide enough for a frame is
    // used; width 10 gives zero whole frames, so it falls back.
    void unusableUserFileFallsBackToTheBuiltInStrip_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");  // empty: write garbage, "-": no file
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("userStripUsed");
        QTest::newRow("lower-case bmp") << "a.bmp" << QByteArray("BMP") << 88 << true;
        QTest::newRow("upper-case BMP") << "a.BMP" << QByteArray("BMP") << 88 << true;
        QTest::newRow("png extension") << "a.png" << QByteArray("PNG") << 88 << false;
        QTest::newRow("bmp named .txt") << "a.txt" << QByteArray("BMP") << 88 << false;
        QTest::newRow("missing file") << "none.bmp" << QByteArray("-") << 88 << false;
        QTest::newRow("not a bitmap") << "bad.bmp" << QByteArray() << 88 << false;
        QTest::newRow("narrower than a frame") << "n.bmp" << QByteArray("BMP") << 10 << false;
    }
    void unusableUserFileFallsBackToTheBuiltInStrip() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(int, width);
        QFETCH(bool, userStripUsed);
        kvtest::TempDir dir;
        const QString file = FileName(dir, name.toUtf8().constData());
        // An empty format writes a file that is not a valid bitmap, "-" writes no file at all, and
        // any other format saves the strip cut to the given width.
        if (format.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("BM this is not a bitmap at all");
        } else if (format != "-") {
            QVERIFY(UserStrip().copy(0, 0, width, 20).save(file, format.constData()));
        }
        TImageList list(16, 16);
        LoadImageStripFromFileOrResource(list, "TREEIMAGELIST", file);
        // The user case expects width / 16 frames, for example 88 / 16 = 5; the fallback expects
        // the built-in tree strip's count, which is checked separately below.
        QCOMPARE(list.Count(), userStripUsed ? width / 16 : kTreeForbidden + 1);
    }

    void builtInStripsHaveADistinctPictureForEveryIndex_data() {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("count");
        QTest::newRow("actions 16") << "ACTIONIMAGELIST" << 16 << int(kActCount);
        QTest::newRow("actions 24") << "ACTIONIMAGELIST24" << 24 << int(kActCount);
        QTest::newRow("pop-up menus") << "POPUPMENUIMAGELIST" << 16 << int(kActCount);
        QTest::newRow("tree") << "TREEIMAGELIST" << 16 << int(kTreeForbidden) + 1;
        QTest::newRow("contacts") << "RECORDSIMAGELISTSMALL" << 16 << 16;
        QTest::newRow("memos") << "MEMOIMAGELIST" << 16 << 2;
        QTest::newRow("tasks") << "REMINDIMAGELIST" << 16 << int(kRemindExecPaused) + 1;
        QTest::newRow("history") << "HISTORYIMAGELIST" << 16 << 4;
        QTest::newRow("rules") << "HLRULESIMAGELIST" << 16 << 1;
        QTest::newRow("categories") << "CATEGORYIMGLIST" << 16 << 2;
        QTest::newRow("fields") << "FIELDSIMAGELIST" << 16 << 2;
        QTest::newRow("contact tabs") << "TABSIMAGELIST" << 16 << 8;
        QTest::newRow("entries") << "ENTRYIMAGELIST" << 16 << 2;
        // The count is one past the sum of the two constants, so index kOptRadioOn + kOptDisabled
        // must have a frame of its own.
        QTest::newRow("option lists") << "OPTCHECKLIST" << 16 << int(kOptRadioOn + kOptDisabled) + 1;
    }
    void builtInStripsHaveADistinctPictureForEveryIndex() {
        QFETCH(QString, resource);
        QFETCH(int, side);
        QFETCH(int, count);
        TImageList list(side, side, resource);
        LoadImageStripFromFileOrResource(list, {}, {});  // empty name: the list's own
        QCOMPARE(list.Count(), count);
        QSet<QByteArray> seen;
        for (int i = 0; i < count; ++i) {
            // Converting to ARGB32 gives every frame the same byte layout, so raw bytes match only
            // when the pixels match.
            QImage frame = list.Pixmap(i).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(frame.size(), QSize(side, side));
            QVERIFY2(HasVisiblePixel(frame), qPrintable(QString("frame %1 is empty").arg(i)));
            // The raw pixel bytes serve as the set key; two identical frames would produce the
            // same key.
            QByteArray bits(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes());
            QVERIFY2(!seen.contains(bits), qPrintable(QString("frame %1 repeats another").arg(i)));
            seen.insert(bits);
        }
    }

    void singlePicturesAndTheApplicationIcon() {
        for (const char* name : {"BUTTON_RIGHTARROU_GLYPH", "BUTTON_LEFTARROU_GLYPH", "BUTTON_OPEN_GLYPH",
                                 "BUTTON_UPARROU_GLYPH", "BUTTON_DOWNARROU_GLYPH", "BUTTON_RUN_GLYPH",
                                 "BUTTON_PLAY_GLYPH", "BUTTON_VIEW_DAY", "BUTTON_VIEW_WEEK",
                                 "BUTTON_VIEW_MONTH", "REMIND_LOGO", "LOGO"}) {
            QPixmap p = LoadBitmapResource(name);
            QVERIFY2(!p.isNull() && HasVisiblePixel(p.toImage()), name);
        }
        // With no size given, a bitmap keeps its own dimensions; passing a size, as on the
        // BUTTON_OPEN_GLYPH line, scales it.
        QCOMPARE(LoadBitmapResource("LOGO").size(), QSize(279, 141));
        QCOMPARE(LoadBitmapResource("REMIND_LOGO").size(), QSize(32, 32));
        QCOMPARE(LoadBitmapResource("BUTTON_OPEN_GLYPH", QSize(24, 24)).size(), QSize(24, 24));
        QToolButton button;
        button.setIconSize(QSize(20, 20));
        // The glyph is sized to the button's icon size, the 20×20 set just above.
        LoadGlyphFromResource(&button, "BUTTON_VIEW_WEEK");
        QCOMPARE(button.icon().availableSizes().value(0), QSize(20, 20));
        QLabel logo;
        logo.setObjectName("REMIND_LOGO");
        LoadImageFromResource(&logo);  // empty name: the label's own
        QCOMPARE(logo.pixmap().size(), QSize(32, 32));

        QIcon icon = ApplicationIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(HasVisiblePixel(icon.pixmap(48, 48).toImage()));
    }

    // Looking up an unknown name throws from both LoadImageStrip and LoadBitmapResource, while
    // HasBitmapResource only answers true or false.
    void unknownResourceRaises() {
        TImageList list(16, 16, "NOSUCHLIST");
        QVERIFY_THROWS_EXCEPTION(kv::Exception, LoadImageStrip(list));
        QVERIFY_THROWS_EXCEPTION(kv::Exception, LoadBitmapResource("NOSUCHGLYPH"));
        QVERIFY(!HasBitmapResource("NOSUCHGLYPH"));
        QVERIFY(HasBitmapResource("LOGO"));
    }

    void toolTipsShowRecordTextAsTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << QString::fromUtf8("<b>Иванов</b> & Co");
        QTest::newRow("two lines") << QString::fromUtf8("<i>первая</i>\nвторая");
        QTest::newRow("plain") << QString::fromUtf8("Петров, 3 < 5");
    }
    void toolTipsShowRecordTextAsTyped() {
        QFETCH(QString, text);
        const QString tip = PlainToolTip(text);
        // If the tip does not look like rich text it must equal the text unchanged; otherwise its
        // HTML rendering must give back the exact text, with the markup, "&", "<" and the newline
        // all kept.
        if (!Qt::mightBeRichText(tip)) {
            QCOMPARE(tip, text);
            return;
        }
        QTextDocument doc;
        doc.setHtml(tip);
        QCOMPARE(doc.toPlainText(), text);
    }
};

QTEST_MAIN(TestImageStrips)
#include "test_image_strips.moc"
