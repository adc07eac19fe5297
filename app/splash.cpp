/*
 * Builds the fixed-size frameless splash window. It paints the product's name over the LOGO
 * picture or, without the picture, on a gradient, and shows the version in a label along the
 * bottom edge. The label's text and the window's position are set each time it is shown, and
 * closing it only hides it.
 */
#include "app/splash.h"

#include "ui/program_resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "core/format.h"
#include "core/text1251.h"
#include "core/version_info.h"
#include "kv_strings.h"
#include "ui/image_strips.h"
#include "ui/qstr.h"

namespace kv {

std::string VersionText() {
    return Format("%d.%d.%d.%d", {kVersionMajor, kVersionMinor, kVersionRelease, kVersionBuild});
}

TSplashFormDialog::TSplashFormDialog()
    : TZTForm(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("TSplashFormDialog");
    setWindowTitle("ZT_SPLASH");
    InitProgramResources();
    setFixedSize(279, 141);
    VersionLabel = new QLabel(this);
    VersionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    VersionLabel->setAttribute(Qt::WA_TranslucentBackground);
    // The label is 20 pixels high with 8-pixel side margins: it spans x 8 to 271 at y 115, leaving
    // 6 pixels below it.
    VersionLabel->setGeometry(8, 141 - 26, 279 - 16, 20);
    Loaded();
}

// The texts are laid out when the splash is shown and painted.
void TSplashFormDialog::ApplyLanguage() {}

void TSplashFormDialog::showEvent(QShowEvent* e) {
    TZTForm::showEvent(e);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = screen->geometry();
        // Centres on the primary screen's size: on 1920x1080 the 279x141 window goes to (821,
        // 470).
        move(r.width() / 2 - width() / 2, r.height() / 2 - height() / 2);
    }
    VersionLabel->setText(ToQ(Format(LoadStr(Str::StartSplashVersion), {Trim(VersionText())})));
    QFont plain = VersionLabel->font();
    plain.setBold(false);
    plain.setItalic(false);
    VersionLabel->setFont(plain);
    VersionLabel->setStyleSheet("color: white");
}

void TSplashFormDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (HasBitmapResource("LOGO")) {
        p.drawPixmap(rect(), LoadBitmapResource("LOGO", size()));
        // The picture leaves the right part of its field to the name: the
        // field's own colours under it, the name over them.
        QLinearGradient field(0, 0, 0, height());
        field.setColorAt(0, QColor(0xe8, 0xf1, 0xfb));
        field.setColorAt(1, QColor(0x9c, 0xc3, 0xea));
        // At this size NameArea spans x 118 to 271 and y 24 to 94.
        const QRect nameArea(NameArea());
        p.fillRect(nameArea, field);
        p.setFont(NameFont());
        p.setPen(QColor(0x17, 0x3d, 0x6b));
        p.drawText(nameArea, Qt::AlignCenter, ToQ(LoadStr(Str::StartProductTitle)));
        return;
    }
    // Without the picture: the product's name on a dark blue field.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1f, 0x3f, 0x7f));
    g.setColorAt(1, QColor(0x0a, 0x1a, 0x3a));
    p.fillRect(rect(), g);
    p.setFont(NameFont());
    p.setPen(Qt::white);
    // The bottom 30 pixels are left out of the centring, so the name stands above the version
    // label.
    p.drawText(rect().adjusted(0, 0, 0, -30), Qt::AlignCenter, ToQ(LoadStr(Str::StartProductTitle)));
}

QRect TSplashFormDialog::NameArea() const { return QRect(118, 24, width() - 118 - 8, 70); }

QFont TSplashFormDialog::NameFont() const {
    QFont f = font();
    f.setPointSize(20);
    f.setBold(true);
    return f;
}

// Ignoring the event keeps the window from closing. It is only hidden and can be shown again.
void TSplashFormDialog::closeEvent(QCloseEvent* e) {
    hide();
    e->ignore();
}

}  // namespace kv
