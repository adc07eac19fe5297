#pragma once
// Where the main window goes at start.
#include <QList>
#include <QRect>
#include <QSize>

namespace kv {

// The window's rectangle: position of its frame, size of its inside.
// `stored` stays when its title bar is on one of the screens' available
// areas (and is cut to that area's size); else, as on a first start, the
// default size is centred on the first area.
QRect PlaceWindow(const QRect& stored, const QList<QRect>& available, const QSize& defaultSize);

// The default size centred on the area, never larger than it.
QRect CentredIn(const QRect& area, const QSize& size);

}  // namespace kv
