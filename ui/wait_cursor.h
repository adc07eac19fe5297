#pragma once
// The screen cursor: one application-wide cursor over every window (Qt's
// override cursor), or the windows' own cursors when none is set.
#include <Qt>
#include <memory>

namespace kv {

// Qt::ArrowCursor stands for "no screen cursor": the windows' own cursors show.
Qt::CursorShape ScreenCursor();
void SetScreenCursor(Qt::CursorShape shape);

// Sets a screen cursor for as long as a handle to it lives, then puts back the
// cursor that was current when it was made.
class TWaitCursor {
public:
    explicit TWaitCursor(Qt::CursorShape shape);
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    Qt::CursorShape saved_;
};

using WaitCursorHandle = std::shared_ptr<TWaitCursor>;

// Usage: `auto wait = WaitCursor();` for the scope of a long operation.
[[nodiscard]] WaitCursorHandle WaitCursor(Qt::CursorShape shape = Qt::WaitCursor);

}  // namespace kv
