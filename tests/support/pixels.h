#pragma once
// Looking at what was painted: colour counts over a rectangle of an image.
#include <QColor>
#include <QImage>
#include <QMap>
#include <QRect>
#include <cstdlib>

namespace kvtest {

inline bool Near(QColor a, QColor b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The colour most pixels of the rectangle have.
inline QColor DominantColor(const QImage& image, QRect area) {
    QMap<QRgb, int> counts;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), best = it.key();
    return QColor::fromRgb(best);
}

// Pixels of the rectangle that stand out from `background` (text, lines).
inline int PixelsUnlike(const QImage& image, QRect area, QColor background, int tolerance = 48) {
    int n = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!Near(QColor::fromRgb(image.pixel(x, y)), background, tolerance)) ++n;
    return n;
}

// Pixels of the rectangle close to `color`.
inline int PixelsNear(const QImage& image, QRect area, QColor color, int tolerance = 48) {
    int n = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Near(QColor::fromRgb(image.pixel(x, y)), color, tolerance)) ++n;
    return n;
}

}  // namespace kvtest
