/*
 * Checks the program's flat style as it draws: menu colours, sizes and smoothed text, bold default
 * items, flat panel bevels and list frames lit by focus. Each test grabs a widget to an image and
 * compares chosen pixels with colours from the style's Palette, or with Lighten and Darken of the
 * window colour. A widget tagged with kKeepBaseStyleTag must draw as the base style would. main
 * installs the style before the QApplication is built, and every test relies on that.
 */
#include "ui/flat_style.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace kv;

namespace {

// Turns the style's Rgb triple into a QColor, so grabbed pixels can be compared with QCOMPARE.
QColor Q(Rgb c) { return QColor(c.r, c.g, c.b); }

// Counts only exact colour matches, so smoothed edges in between are not counted. The area is not
// clipped, so it must lie inside the image.
int CountPixels(const QImage& img, const QRect& area, const QColor& colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y).rgb() == colour.rgb()) ++n;
    return n;
}

// Starts at 255 (white) and keeps the lowest gray level found. For smoothed text, that darkest
// pixel is the text colour itself.
int DarkestGray(const QImage& img, const QRect& area) {
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) darkest = std::min(darkest, qGray(img.pixel(x, y)));
    return darkest;
}

// A drop-down with every kind of item the look distinguishes.
struct SampleMenu {
    QMenu menu;
    QAction* open;
    QAction* separator;
    QAction* gone;
    QAction* marked;
    QAction* plain;
    // One of each kind: an item with a shortcut, a separator, a disabled item, a checked item, a
    // plain item and a submenu.
    SampleMenu() {
        open = menu.addAction(QStringLiteral("Открыть запись"));
        open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
        separator = menu.addSeparator();
        gone = menu.addAction(QStringLiteral("HHHH MMMM"));
        gone->setEnabled(false);
        marked = menu.addAction(QStringLiteral("Отмечено"));
        marked->setCheckable(true);
        marked->setChecked(true);
        plain = menu.addAction(QStringLiteral("Просто"));
        menu.addMenu(QStringLiteral("Ещё"))->addAction(QStringLiteral("x"));
    }
    // The menu must be popped up and exposed before it has a layout worth grabbing. Setting the
    // active action afterwards makes "open" draw in the selection colours. A null image means the
    // menu never showed, and callers check for it.
    QImage Grab() {
        menu.popup(QPoint(10, 10));
        if (!QTest::qWaitForWindowExposed(&menu)) return {};
        menu.setActiveAction(open);
        return menu.grab().toImage();
    }
};

}  // namespace

class TestFlatStyle : public QObject {
    Q_OBJECT
private slots:
    // A message box made after startup must also carry the flat style, not just the application
    // object.
    void InstalledForEveryWindow() {
        QVERIFY(qobject_cast<FlatStyle*>(QApplication::style()));
        QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("text"));
        QVERIFY(qobject_cast<FlatStyle*>(box.style()));
    }

    void MenuColoursAndMeasures() {
        auto* style = qobject_cast<FlatStyle*>(QApplication::style());
        SampleMenu m;
        const QImage img = m.Grab();
        QVERIFY(!img.isNull());
        const FlatPalette fp = style->Palette(m.menu.palette());

        // "open" is the active item: 4 pixels in from its right edge is the selection fill, and
        // the last column is the selection border.
        const QRect open = m.menu.actionGeometry(m.open);
        QCOMPARE(img.pixelColor(open.right() - 4, open.center().y()), Q(fp.selectFill));
        QCOMPARE(img.pixelColor(open.right(), open.center().y()), Q(fp.selectBorder));

        const QRect plain = m.menu.actionGeometry(m.plain);
        QCOMPARE(img.pixelColor(plain.right() - 4, plain.center().y()), Q(fp.menuBackground));
        // One pixel in from the left of an unselected row falls inside the icon column, which has
        // its own colour.
        QCOMPARE(img.pixelColor(plain.left() + 1, plain.center().y()), Q(fp.iconColumn));

        const QRect sep = m.menu.actionGeometry(m.separator);
        // A separator row is 4 pixels tall, with its line at top + 2.
        QCOMPARE(sep.height(), 4);
        QCOMPARE(img.pixelColor(sep.right() - 4, sep.top() + 2), Q(fp.separator));

        const QFontMetrics fm(m.menu.font());
        for (QAction* a : m.menu.actions()) {
            if (a->isSeparator()) continue;
            // Room for the whole caption between the icon column's gap and
            // the item's right margin: nothing is cut off.
            QString caption = a->text();
            caption.remove(QLatin1Char('&'));
            // Width needed is icon column + 9 gap + caption + 10 margin. A caption 80 pixels wide
            // needs at least kFlatIconWidth + 99. '&' is removed because it only marks the
            // mnemonic and takes no room.
            QVERIFY2(m.menu.actionGeometry(a).width() >= kFlatIconWidth + 9 + fm.horizontalAdvance(caption) + 10,
                     qPrintable(a->text()));
        }
        // A menu without shortcuts has no shortcut column to lend its room.
        QMenu help;
        // Neither item has a shortcut, so the caption alone must fit the same sum.
        QAction* what = help.addAction(QStringLiteral("Что это такое?"));
        help.addAction(QStringLiteral("О программе..."));
        help.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QVERIFY2(help.actionGeometry(what).width() >= kFlatIconWidth + 9 + fm.horizontalAdvance(what->text()) + 10,
                 qPrintable(QString::number(help.actionGeometry(what).width())));

        // Text is smoothed: its darkest pixel is the text colour.
        const QRect gone = m.menu.actionGeometry(m.gone).adjusted(kFlatIconWidth, 0, 0, 0);
        // The disabled item's darkest pixel must be within 3 gray levels of disabledText. Plain
        // text must be more than 40 levels darker than that, so the two can be told apart.
        QVERIFY(std::abs(DarkestGray(img, gone) - qGray(Q(fp.disabledText).rgb())) <= 3);
        QVERIFY(DarkestGray(img, plain.adjusted(kFlatIconWidth, 0, 0, 0)) < qGray(Q(fp.disabledText).rgb()) - 40);

        const QRect marked = m.menu.actionGeometry(m.marked);
        const QRect markColumn(marked.left(), marked.top(), kFlatIconWidth, marked.height());
        // The checked item's mark column has over 20 pixels of checkedFill, while the plain item's
        // has none.
        QVERIFY(CountPixels(img, markColumn, Q(fp.checkedFill)) > 20);
        QCOMPARE(CountPixels(img, QRect(plain.left(), plain.top(), kFlatIconWidth, plain.height()), Q(fp.checkedFill)),
                 0);
    }

    // A menu's default item is drawn bold (more ink than the same caption
    // drawn plain) and measured bold, so its caption is never cut.
    void DefaultItemIsBold() {
        QMenu menu;
        const QString caption = QStringLiteral("Набрать номер");
        QAction* plain = menu.addAction(caption);
        QAction* chosen = menu.addAction(caption);
        menu.setDefaultAction(chosen);
        menu.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QImage img = menu.grab().toImage();
        // Ink is the number of pixels darker than mid-gray (128) to the right of the icon column.
        auto ink = [&](QAction* a) {
            const QRect r = menu.actionGeometry(a).adjusted(kFlatIconWidth, 0, 0, 0);
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) n += qGray(img.pixel(x, y)) < 128;
            return n;
        };
        QVERIFY2(ink(plain) > 50, qPrintable(QString::number(ink(plain))));
        // Whole numbers stand for "over 20% more ink": if plain has 100, the default item needs at
        // least 121.
        QVERIFY2(ink(chosen) * 10 > ink(plain) * 12,
                 qPrintable(QStringLiteral("%1 %2").arg(ink(chosen)).arg(ink(plain))));
        QFont bold = menu.font();
        bold.setBold(true);
        QVERIFY(menu.actionGeometry(chosen).width() >=
                kFlatIconWidth + 9 + QFontMetrics(bold).horizontalAdvance(caption) + 10);
    }

    // The tagged menu must match a Fusion menu pixel for pixel and differ from the flat one.
    void ExemptMenuKeepsBaseLook() {
        SampleMenu flat, tagged, fusion;
        tagged.menu.setProperty("Tag", kKeepBaseStyleTag);
        std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
        fusion.menu.setStyle(base.get());
        const QImage a = tagged.Grab(), b = fusion.Grab(), c = flat.Grab();
        QVERIFY(!a.isNull());
        QCOMPARE(a, b);
        QVERIFY(a != c);
        // base is destroyed before fusion, so the menu drops the style pointer first and never
        // refers to a deleted style.
        fusion.menu.hide();
        fusion.menu.setStyle(nullptr);
    }

    void PanelBevelsAreFlat() {
        QFrame panel;
        panel.resize(40, 20);
        panel.setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel.setLineWidth(1);
        const QColor back = panel.palette().color(QPalette::Window);
        const Rgb face{back.red(), back.green(), back.blue()};
        QImage img = panel.grab().toImage();
        // Raised: the left edge is the face lightened by 60 and the right edge darkened by 60.
        // Sunken swaps them.
        QCOMPARE(img.pixelColor(0, 10), Q(Lighten(face, 60)));
        QCOMPARE(img.pixelColor(39, 10), Q(Darken(face, 60)));
        panel.setFrameShadow(QFrame::Sunken);
        img = panel.grab().toImage();
        QCOMPARE(img.pixelColor(0, 10), Q(Darken(face, 60)));
        QCOMPARE(img.pixelColor(20, 19), Q(Lighten(face, 60)));
        panel.setProperty("Tag", kKeepBaseStyleTag);
        // Once tagged, the panel no longer draws the flat dark edge.
        QVERIFY(panel.grab().toImage().pixelColor(0, 10) != Q(Darken(face, 60)));
    }

    void ListFrameLitByFocus() {
        auto* style = qobject_cast<FlatStyle*>(QApplication::style());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* list = new QListWidget;
        auto* other = new QListWidget;
        layout->addWidget(list);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus goes to the other list first, so the checked list shows its resting frame.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        const FlatPalette fp = style->Palette(list->palette());
        // The resting frame is the window colour darkened by 60. With focus, it becomes
        // selectBorder lightened by 60.
        const QColor resting = Q(Darken({window.palette().color(QPalette::Window).red(),
                                         window.palette().color(QPalette::Window).green(),
                                         window.palette().color(QPalette::Window).blue()},
                                        60));
        QCOMPARE(list->grab().toImage().pixelColor(0, list->height() / 2), resting);
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(list->grab().toImage().pixelColor(0, list->height() / 2), Q(Lighten(fp.selectBorder, 60)));

        list->setProperty("Tag", kKeepBaseStyleTag);
        // Setting the tag property alone is enough for KeepsBaseStyle, and the focus colour then
        // goes away.
        QVERIFY(KeepsBaseStyle(list));
        QVERIFY(list->grab().toImage().pixelColor(0, list->height() / 2) != Q(Lighten(fp.selectBorder, 60)));
    }
};

int main(int argc, char* argv[]) {
    // Installed before QApplication exists, so the application and every window use the flat
    // style.
    InstallFlatStyle();
    QApplication app(argc, argv);
    TestFlatStyle test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_flat_style.moc"
