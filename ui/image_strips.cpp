/*
 * Turns the built-in vector pictures and the user's bitmap strips into image lists, button glyphs
 * and label pictures. Each built-in picture is rendered from its SVG onto a transparent image at
 * the size asked for. FillImageListFromStrip then cuts a strip into frames of the list's size,
 * keying out a background colour only when the whole picture is opaque.
 * LoadImageStripFromFileOrResource tries the user's .bmp first and falls back to the built-in
 * strip. A missing built-in picture raises kv::Exception.
 */
#include "ui/image_strips.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextDocument>

#include "core/errors.h"
#include "ui/program_resources.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// The pictures are compiled into this library; registering them on first use
// lets any window load them without the program having done it first.
QString ResourcePath(const QString& name) {
    InitProgramResources();
    return QStringLiteral(":/pictures/%1.svg").arg(name);
}

QImage RenderSvg(QSvgRenderer& renderer, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps uncovered pixels transparent. A drawn strip that does not cover
    // every pixel is therefore never colour-keyed later.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// An empty image counts as opaque. A single pixel with alpha below 255 makes it not opaque.
bool IsOpaque(const QImage& argb) {
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

[[noreturn]] void ResourceNotFound(const QString& name) {
    throw Exception(FromQ(QStringLiteral("Resource %1 not found").arg(name)));
}

}  // namespace

// An index out of range, including any index on an empty list, gives a null pixmap.
QPixmap TImageList::Pixmap(int index) const {
    if (index < 0 || index >= Count()) return {};
    return frames_[static_cast<size_t>(index)];
}

QIcon TImageList::Icon(int index) const {
    QPixmap p = Pixmap(index);
    return p.isNull() ? QIcon() : QIcon(p);
}

void TImageList::Add(const QImage& frame, QColor maskColor) {
    if (!maskColor.isValid()) {
        frames_.push_back(QPixmap::fromImage(frame));
        return;
    }
    QImage keyed = frame.convertToFormat(QImage::Format_ARGB32);
    // Only the colour channels are compared, so the key matches whatever the pixel's alpha. Every
    // matching pixel becomes fully transparent.
    const QRgb key = maskColor.rgb() & RGB_MASK;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((line[x] & RGB_MASK) == key) line[x] = 0;
    }
    frames_.push_back(QPixmap::fromImage(keyed));
}

int FillImageListFromStrip(TImageList& list, const QImage& strip) {
    const int w = list.Width(), h = list.Height();
    // A zero or negative frame width gives no frames. A 100-pixel strip with 16-pixel frames gives
    // 6 frames and drops the last 4 columns.
    const int count = w > 0 ? strip.width() / w : 0;
    const QImage source = strip.convertToFormat(QImage::Format_ARGB32);
    // Pictures without transparency of their own (plain bitmaps, whatever
    // their pixel format) are keyed on each frame's bottom-left pixel, as
    // icon strips have always been.
    const bool keyed = IsOpaque(source);
    // The key pixel is read from the last row the strip really has, not from padding. A
    // 12-pixel-tall strip for 16-pixel frames reads row 11, and an empty strip gives no mask.
    const int bottom = std::min(h, source.height()) - 1;
    // The list is cleared even when no frame fits.
    list.Clear();
    for (int i = 0; i < count; ++i) {
        // copy() fills what lies below a short strip with transparent pixels.
        QImage frame = source.copy(i * w, 0, w, h);
        QColor mask = keyed && bottom >= 0 ? QColor(frame.pixel(0, bottom)) : QColor();
        list.Add(frame, mask);
    }
    return count;
}

bool LoadImageStripFromFile(TImageList& list, const QString& fileName) {
    QImage strip(fileName);
    // These checks run before filling, so a failed load leaves the list as it was.
    if (strip.isNull() || list.Width() <= 0 || strip.width() < list.Width()) return false;
    FillImageListFromStrip(list, strip);
    return true;
}

void LoadImageStrip(TImageList& list, const QString& resourceName) {
    const QString name = resourceName.isEmpty() ? list.Name() : resourceName;
    QSvgRenderer renderer(ResourcePath(name));
    if (!renderer.isValid()) ResourceNotFound(name);
    // Built-in strips have square frames; draw them at the list's frame size.
    const QRectF box = renderer.viewBoxF();
    // The frame count is the view box's width over its height, rounded. A 160 by 16 view box gives
    // 10 frames, rendered 10 list widths wide and one list height tall.
    const int frames = box.height() > 0 ? qRound(box.width() / box.height()) : 0;
    FillImageListFromStrip(list, RenderSvg(renderer, QSize(frames * list.Width(), list.Height())));
}

void LoadImageStripFromFileOrResource(TImageList& list, const QString& resourceName,
                                      const QString& fileName) {
    if (!fileName.isEmpty()) {
        QFileInfo info(fileName);
        // Only an existing file with a .bmp suffix is tried. Anything else, or a file that fails
        // to load, falls through to the built-in strip.
        if (info.isFile() && info.suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0 &&
            LoadImageStripFromFile(list, fileName))
            return;
    }
    LoadImageStrip(list, resourceName);
}

QPixmap LoadBitmapResource(const QString& resourceName, QSize size) {
    QSvgRenderer renderer(ResourcePath(resourceName));
    if (!renderer.isValid()) ResourceNotFound(resourceName);
    // An empty size means the drawing's own default size.
    return QPixmap::fromImage(RenderSvg(renderer, size.isEmpty() ? renderer.defaultSize() : size));
}

void LoadGlyphFromResource(QAbstractButton* button, const QString& resourceName) {
    button->setIcon(LoadBitmapResource(resourceName, button->iconSize()));
}

void LoadImageFromResource(QLabel* image, const QString& resourceName) {
    image->setPixmap(LoadBitmapResource(resourceName.isEmpty() ? image->objectName() : resourceName));
}

// The look-up goes through ResourcePath, so the resources are registered before the file check.
bool HasBitmapResource(const QString& resourceName) {
    return QFile::exists(ResourcePath(resourceName));
}

QIcon ApplicationIcon() {
    // Eight sizes from 16 to 256 pixels are each rendered from the same SVG, so every size is
    // drawn sharp.
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(LoadBitmapResource(QStringLiteral("APPLICATION_ICON"), QSize(side, side)));
    return icon;
}

QString PlainToolTip(const QString& text) {
    // Text Qt would not treat as rich passes through unchanged. Otherwise it is escaped and
    // wrapped in a paragraph with white-space:pre, so "<b>Ann</b>" shows as typed, with its spaces
    // and line breaks kept.
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace kv
