#pragma once
// Sticking a dragged window to the edges of the area it may use.
namespace kv {

struct SnapRect {
    int left = 0, top = 0, width = 0, height = 0;
    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    bool operator==(const SnapRect&) const = default;
};

// Near enough to stick: three quarters of a caption and a menu bar.
inline int SnapDistance(int captionHeight, int menuBarHeight) { return (captionHeight + menuBarHeight) * 3 / 4; }

// The window moved to an edge of the work area it is closer to than the
// distance; the right and bottom edges win over the left and top ones when a
// window is wider or taller than the area.
SnapRect SnapToEdges(const SnapRect& window, const SnapRect& workArea, int distance);

}  // namespace kv
