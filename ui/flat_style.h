#pragma once
// The program's flat look over Fusion: light menus with an icon column and a
// boxed selection, the tool-bar grip, flat panel bevels and list frames lit
// by the mouse and the focus.  A widget whose property "Tag" is 999 (for a
// list or panel: or whose parent's is) keeps the plain Fusion look.
#include <QProxyStyle>

#include "core/colour_tones.h"

class QStyleOptionMenuItem;

namespace kv {

inline constexpr int kKeepBaseStyleTag = 999;
// Whether `w` is exempt from the flat look.
bool KeepsBaseStyle(const QWidget* w);

class FlatStyle : public QProxyStyle {
    Q_OBJECT
public:
    FlatStyle();

    // The working colours for a palette and the primary screen's depth.
    FlatPalette Palette(const QPalette& pal) const;

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                       const QWidget* w = nullptr) const override;
    void drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p,
                     const QWidget* w = nullptr) const override;
    QSize sizeFromContents(ContentsType ct, const QStyleOption* opt, const QSize& size,
                           const QWidget* w = nullptr) const override;
    int pixelMetric(PixelMetric pm, const QStyleOption* opt = nullptr, const QWidget* w = nullptr) const override;
    void polish(QWidget* w) override;
    using QProxyStyle::polish;

private:
    bool HighColour() const;
    void DrawMenuItem(const QStyleOptionMenuItem* mi, QPainter* p, const QWidget* w) const;
    void DrawMenuBarItem(const QStyleOptionMenuItem* mi, QPainter* p, const QWidget* w) const;
    void DrawListFrame(const QStyleOption* opt, QPainter* p, const QWidget* w) const;
    bool DrawPanelBevel(const QStyleOption* opt, QPainter* p, const QWidget* w) const;
};

// Makes the flat look the application's style; call before the
// application object is made, so every window starts with it.
void InstallFlatStyle();

}  // namespace kv
