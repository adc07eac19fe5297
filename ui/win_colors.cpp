#include "ui/win_colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace kv {

QColor SystemColor(int index, const QPalette& p) {
    using P = QPalette;
    switch (index) {
        case 0: return p.color(P::Button);                       // scroll bar
        case 1: return p.color(P::Window);                       // desktop
        case 2: return p.color(P::Active, P::Highlight);         // active caption
        case 3: return p.color(P::Inactive, P::Highlight);       // inactive caption
        case 4: return p.color(P::Window);                       // menu
        case 5: return p.color(P::Base);                         // window
        case 6: return p.color(P::Shadow);                       // window frame
        case 7: return p.color(P::WindowText);                   // menu text
        case 8: return p.color(P::Text);                         // window text
        case 9: return p.color(P::Active, P::HighlightedText);   // caption text
        case 10: return p.color(P::Window);                      // active border
        case 11: return p.color(P::Window);                      // inactive border
        case 12: return p.color(P::Mid);                         // application work space
        case 13: return p.color(P::Highlight);                   // highlight
        case 14: return p.color(P::HighlightedText);             // highlight text
        case 15: return p.color(P::Button);                      // button face
        case 16: return p.color(P::Dark);                        // button shadow
        case 17: return p.color(P::Disabled, P::Text);           // grey text
        case 18: return p.color(P::ButtonText);                  // button text
        case 19: return p.color(P::Inactive, P::HighlightedText);  // inactive caption text
        case 20: return p.color(P::Light);                       // button highlight
        case 21: return p.color(P::Shadow);                      // 3-D dark shadow
        case 22: return p.color(P::Midlight);                    // 3-D light
        case 23: return p.color(P::ToolTipText);                 // info text
        case 24: return p.color(P::ToolTipBase);                 // info background
        case 26: return p.color(P::Link);                        // hot light
        case 27: return p.color(P::Active, P::Highlight);        // active caption gradient
        case 28: return p.color(P::Inactive, P::Highlight);      // inactive caption gradient
        case 29: return p.color(P::Highlight);                   // menu highlight
        case 30: return p.color(P::Window);                      // menu bar
        default: return QColor(0, 0, 0);
    }
}

QColor WinColorToQColor(int value, const QPalette& palette) {
    if (IsSystemColor(value)) return SystemColor(value & 0xFF, palette);
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QColor WinColorToQColor(int value) { return WinColorToQColor(value, QGuiApplication::palette()); }

int QColorToWinColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

}  // namespace kv
