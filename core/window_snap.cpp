/*
 * Moves a window flush against each work-area edge it comes within `distance` of; the right and
 * bottom checks run last, so they win.
 */
#include "core/window_snap.h"

namespace kv {

SnapRect SnapToEdges(const SnapRect& window, const SnapRect& work, int distance) {
    SnapRect r = window;
    if (r.left < work.left + distance) r.left = work.left;
    if (r.top < work.top + distance) r.top = work.top;
    if (r.Right() > work.Right() - distance) r.left = work.Right() - r.width;
    if (r.Bottom() > work.Bottom() - distance) r.top = work.Bottom() - r.height;
    return r;
}

}  // namespace kv
