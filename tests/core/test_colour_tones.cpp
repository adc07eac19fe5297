/*
 * Checks the colour helpers: Lighten and Darken by a percentage, and Gray. Also checks how
 * MakeFlatPalette derives menu colours from three system colours, computed tints in one branch and
 * plain colours in the other.
 */
#include "core/colour_tones.h"

#include <gtest/gtest.h>

using namespace kv;

// Each case holds the computed and the expected colour. Darken by 30 takes 100 to 70 but leaves
// green at 72. Gray of 10, 20 and 31 has a whole-number mean of 20, plus 10 gives 30, and the
// result never goes over 240.
TEST(ColourTones, LightenDarkenGray) {
    struct Case {
        const char* what;
        Rgb got, want;
    } cases[] = {
        {"half way, halves to even", Lighten({0, 128, 255}, 50), {128, 192, 255}},
        {"odd half rounds up to even", Lighten({225, 225, 225}, 5), {227, 227, 227}},
        {"even half stays", Lighten({250, 250, 250}, 10), {250, 250, 250}},
        {"over 100 counts as 100", Lighten({10, 20, 30}, 150), {255, 255, 255}},
        {"zero changes nothing", Lighten({10, 20, 30}, 0), {10, 20, 30}},
        {"darken clamps at 0", Darken({10, 0, 200}, 20), {0, 0, 180}},
        {"green gets two back", Darken({100, 100, 100}, 30), {70, 72, 70}},
        {"green clamps at 255", Darken({100, 255, 100}, 1), {99, 255, 99}},
        {"gray is the mean plus a", Gray({10, 20, 31}, 10), {30, 30, 30}},
        {"gray capped at 240", Gray({240, 240, 240}, 10), {240, 240, 240}},
    };
    // The case label names a failing row.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// The true branch computes tints and fixed colours. The false branch uses white and the source
// colours unchanged.
TEST(ColourTones, PaletteBranchesByDepth) {
    const FlatSource classic{{212, 208, 200}, {10, 36, 106}, {128, 128, 128}};

    const FlatPalette hi = MakeFlatPalette(classic, true);
    EXPECT_EQ(hi.menuBackground, (Rgb{249, 248, 247}));
    EXPECT_EQ(hi.iconColumn, Lighten(classic.buttonFace, 16));
    EXPECT_EQ(hi.selectFill, (Rgb{177, 185, 207}));
    EXPECT_EQ(hi.selectBorder, classic.highlight);
    EXPECT_EQ(hi.menuBar, classic.buttonFace);
    EXPECT_EQ(hi.disabledText, (Rgb{141, 141, 141}));
    EXPECT_EQ(hi.separator, Lighten(classic.buttonShadow, 25));
    EXPECT_EQ(hi.checkedFill, Lighten(classic.highlight, 80));
    EXPECT_EQ(hi.checkedFillSelected, Lighten(classic.highlight, 50));
    EXPECT_EQ(hi.bevelDark1, (Rgb{122, 120, 110}));
    EXPECT_EQ(hi.bevelDark2, (Rgb{136, 134, 124}));

    const FlatPalette lo = MakeFlatPalette(classic, false);
    const Rgb white{255, 255, 255};
    EXPECT_EQ(lo.menuBackground, white);
    EXPECT_EQ(lo.selectFill, white);
    EXPECT_EQ(lo.checkedFill, white);
    EXPECT_EQ(lo.checkedFillSelected, white);
    EXPECT_EQ(lo.iconColumn, classic.buttonFace);
    EXPECT_EQ(lo.menuBar, classic.buttonFace);
    EXPECT_EQ(lo.selectBorder, classic.highlight);
    EXPECT_EQ(lo.checked, classic.highlight);
    EXPECT_EQ(lo.disabledText, classic.buttonShadow);
    EXPECT_EQ(lo.separator, classic.buttonShadow);
    EXPECT_EQ(lo.bevelDark1, classic.buttonShadow);
    EXPECT_EQ(lo.gripFill, classic.buttonFace);
}
