/*
 * Builds the flat-menu palette from three desktop colours. On high-colour screens most entries are
 * lightened or darkened tones of the button face, highlight and shadow. Otherwise only those
 * colours and white are used.
 */
#include "core/colour_tones.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
int Clamp(int x) { return std::clamp(x, 0, 255); }
int LightenChannel(int x, int p) {
    x = Clamp(x);
    // The distance to white is multiplied before dividing by 100.0, then rounded with nearbyint.
    // For example, x 100 and p 50 give 155*50/100 = 77.5, which rounds to 78, so the result is
    // 178.
    return x + static_cast<int>(std::nearbyint((255 - x) * std::min(p, 100) / 100.0));
}
}  // namespace

Rgb Lighten(Rgb c, int p) { return {LightenChannel(c.r, p), LightenChannel(c.g, p), LightenChannel(c.b, p)}; }

// Green loses 2 less than the other channels. For example, (200,200,200) darkened by 90 gives
// (110,112,110).
Rgb Darken(Rgb c, int d) { return {Clamp(c.r - d), Clamp(c.g - d + 2), Clamp(c.b - d)}; }

Rgb Gray(Rgb c, int a) {
    // The integer mean truncates, so (10,10,11) with a = 0 gives 10.
    const int g = std::min((c.r + c.g + c.b) / 3 + a, 240);
    return {g, g, g};
}

FlatPalette MakeFlatPalette(const FlatSource& s, bool highColour) {
    FlatPalette p;
    p.selectBorder = s.highlight;
    p.checked = s.highlight;
    p.menuBar = s.buttonFace;
    if (highColour) {
        p.menuBackground = Lighten(s.buttonFace, 86);
        p.iconColumn = Lighten(s.buttonFace, 16);
        p.selectFill = Lighten(s.highlight, 68);
        p.disabledText = Lighten(s.buttonShadow, 10);
        p.separator = Lighten(s.buttonShadow, 25);
        p.checkedFill = Lighten(s.highlight, 80);
        p.checkedFillSelected = Lighten(s.highlight, 50);
        p.bevelDark1 = Darken(s.buttonFace, 90);
        p.bevelDark2 = Darken(s.buttonFace, 76);
        p.gripFill = Lighten(s.buttonFace, 6);
    } else {
        const Rgb white{255, 255, 255};
        // Below high colour, every fill is plain white.
        p.menuBackground = p.selectFill = p.checkedFill = p.checkedFillSelected = white;
        p.iconColumn = s.buttonFace;
        p.disabledText = p.separator = s.buttonShadow;
        p.bevelDark1 = p.bevelDark2 = s.buttonShadow;
        p.gripFill = s.buttonFace;
    }
    return p;
}

}  // namespace kv
