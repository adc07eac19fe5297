/*
 * Decides where the main window opens. A stored rectangle is kept, its size cut to that area's
 * size, when one available area holds its top edge and a title-bar strip of full height and at
 * least kGrip wide. Otherwise the default size is centred on the first area.
 */
#include "app/window_placement.h"

#include <algorithm>

namespace kv {

namespace {
// Enough of the title bar to take hold of it with the mouse.
constexpr int kTitleBarHeight = 24;
constexpr int kGrip = 60;
}  // namespace

QRect CentredIn(const QRect& area, const QSize& size) {
    const QSize s = size.boundedTo(area.size());
    return QRect(area.x() + (area.width() - s.width()) / 2, area.y() + (area.height() - s.height()) / 2,
                 s.width(), s.height());
}

QRect PlaceWindow(const QRect& stored, const QList<QRect>& available, const QSize& defaultSize) {
    if (available.isEmpty()) return stored.isValid() ? stored : QRect(QPoint(0, 0), defaultSize);
    if (stored.width() > 0 && stored.height() > 0) {
        const QRect titleBar(stored.x(), stored.y(), stored.width(), kTitleBarHeight);
        for (const QRect& area : available) {
            const QRect seen = titleBar.intersected(area);
            // A window only 40 wide needs all 40 pixels of its bar visible.
            if (stored.y() >= area.y() && seen.height() == kTitleBarHeight &&
                seen.width() >= std::min(kGrip, stored.width()))
                return QRect(stored.topLeft(), stored.size().boundedTo(area.size()));
        }
    }
    return CentredIn(available.front(), defaultSize);
}

}  // namespace kv
