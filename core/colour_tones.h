#pragma once
// Colour arithmetic of the flat menu look and the palette it works from.
// Colours are plain red, green and blue channels; the caller resolves
// desktop colours before they come here.
#include <cstdint>

namespace kv {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Each channel moves p percent of the way to white; p above 100 counts as
// 100.  Halves go to the even neighbour.
Rgb Lighten(Rgb c, int p);
// Red and blue lose d, green d - 2; every channel stays in 0..255.
Rgb Darken(Rgb c, int d);
// The channels' mean plus a, at most 240, as a grey.
Rgb Gray(Rgb c, int a);

// The desktop colours the look is drawn from.
struct FlatSource {
    Rgb buttonFace, highlight, buttonShadow;
};

struct FlatPalette {
    Rgb menuBackground, iconColumn, selectFill, selectBorder, menuBar, disabledText, separator, checked,
        checkedFill, checkedFillSelected, bevelDark1, bevelDark2;
    // The fill behind a tool-bar grip.
    Rgb gripFill;
};

// highColour: the screen shows at least 16 bits per pixel; below that only
// the desktop colours themselves and white are used.
FlatPalette MakeFlatPalette(const FlatSource& s, bool highColour);

// Tone steps of the look.
inline constexpr int kFlatIconWidth = 24;
inline constexpr int kFlatDimLevel = 30;
inline constexpr int kFlatGrayLevel = 10;

}  // namespace kv
