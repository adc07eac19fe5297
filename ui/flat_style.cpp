/*
 * Draws the program's flat look as a proxy over Fusion. Menus, menu bars, the tool-bar grip,
 * list-view frames and panel bevels are painted here, and everything else passes to Fusion. Each
 * drawing and sizing override first asks KeepsBaseStyle, so a widget tagged kKeepBaseStyleTag (or
 * a list or panel directly inside one) falls straight through to Fusion. Colours are rebuilt by
 * Palette on every call from three system colours of the option's palette and the primary screen's
 * depth, so nothing is cached between paints. sizeFromContents and DrawMenuItem share the item
 * geometry, so the icon column, the text margins and a bar item's 8 extra pixels must change
 * together in both.
 */
#include "ui/flat_style.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <functional>

#include "ui/win_colors.h"

namespace kv {

namespace {

// Drops the alpha, because Rgb holds only the three colour channels.
Rgb ToRgb(const QColor& c) { return {c.red(), c.green(), c.blue()}; }
QColor ToQ(Rgb c) { return QColor(c.r, c.g, c.b); }

// Any QListView or subclass of it counts as a list box here.
bool IsListBox(const QWidget* w) { return qobject_cast<const QListView*>(w) != nullptr; }

// A plain panel: a frame that is not the border of a scrolling view.
bool IsPanel(const QWidget* w) {
    return qobject_cast<const QFrame*>(w) && !qobject_cast<const QAbstractScrollArea*>(w);
}

// A drop-down list draws its pop-up rows as menu items of the combo box, but
// combo boxes keep the system look: the flat metrics of a menu would give a
// row the height of the whole list.
bool IsComboPopup(const QWidget* w) { return qobject_cast<const QComboBox*>(w) != nullptr; }

// A menu's default item (what a double click would do) is drawn bold.
QFont ItemFont(const QStyleOptionMenuItem* mi) {
    QFont font = mi->font;
    if (mi->menuItemType == QStyleOptionMenuItem::DefaultItem) font.setBold(true);
    return font;
}

// True only when the widget exists and its "Tag" property converts to an int equal to
// kKeepBaseStyleTag. A missing or non-numeric property leaves ok false, so it never exempts.
bool TagIsExempt(const QWidget* w) {
    bool ok = false;
    return w && w->property("Tag").toInt(&ok) == kKeepBaseStyleTag && ok;
}

// Every opaque pixel recoloured by f.
QImage MapPixels(const QPixmap& pix, const std::function<Rgb(Rgb)>& f) {
    // Converting to straight ARGB32 gives unpremultiplied channels, so f sees the real colour. The
    // conversion works on a copy, and the pixmap stays as it was.
    QImage img = pix.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = line[x];
            // Fully transparent pixels are left alone. Partly transparent ones are recoloured and
            // keep their alpha.
            if (qAlpha(px) == 0) continue;
            const Rgb c = f({qRed(px), qGreen(px), qBlue(px)});
            line[x] = qRgba(c.r, c.g, c.b, qAlpha(px));
        }
    }
    return img;
}

// Menu text keeps the palette's colour unless it would vanish on the light
// menu background (a dark desktop theme).
QColor ReadableOn(const QColor& text, Rgb background) {
    // Both must be light for the swap. Against a background of grey level 240, a text of grey
    // level 200 becomes black. Dark text, or a dark background, keeps the palette's colour.
    if (qGray(background.r, background.g, background.b) > 140 && qGray(text.rgb()) > 140) return Qt::black;
    return text;
}

}  // namespace

// A null widget is never exempt. A widget tagged itself is exempt. A list view or plain panel is
// also exempt when its direct parent carries the tag; only that one level up is checked.
bool KeepsBaseStyle(const QWidget* w) {
    if (!w) return false;
    if (TagIsExempt(w)) return true;
    return (IsListBox(w) || IsPanel(w)) && TagIsExempt(w->parentWidget());
}

// Fusion is created here and handed to QProxyStyle as the base that every unhandled element and
// metric falls through to.
FlatStyle::FlatStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

// With no primary screen the full-colour drawing is assumed.
bool FlatStyle::HighColour() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return !screen || screen->depth() >= 16;
}

FlatPalette FlatStyle::Palette(const QPalette& given) const {
    // A disabled item keeps the menu's colours; only its text is dimmed.
    QPalette pal = given;
    // The caller's palette is copied, so switching its current group here never changes the option
    // being drawn.
    pal.setCurrentColorGroup(QPalette::Active);
    const FlatSource s{ToRgb(SystemColor(15, pal)), ToRgb(SystemColor(13, pal)), ToRgb(SystemColor(16, pal))};
    return MakeFlatPalette(s, HighColour());
}

void FlatStyle::polish(QWidget* w) {
    QProxyStyle::polish(w);
    // Without hover events a list view would never receive State_MouseOver, and DrawListFrame
    // could not light its frame under the mouse.
    if (IsListBox(w)) w->setAttribute(Qt::WA_Hover);
}

int FlatStyle::pixelMetric(PixelMetric pm, const QStyleOption* opt, const QWidget* w) const {
    // Menus get a one-pixel panel and margins, and list views a one-pixel frame. Exempt widgets
    // and every other metric take Fusion's values.
    if (!KeepsBaseStyle(w)) {
        switch (pm) {
            case PM_MenuPanelWidth:
            case PM_MenuHMargin:
            case PM_MenuVMargin:
                if (qobject_cast<const QMenu*>(w)) return 1;
                break;
            case PM_DefaultFrameWidth:
                if (IsListBox(w)) return 1;
                break;
            default:
                break;
        }
    }
    return QProxyStyle::pixelMetric(pm, opt, w);
}

QSize FlatStyle::sizeFromContents(ContentsType ct, const QStyleOption* opt, const QSize& size,
                                  const QWidget* w) const {
    const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
    // Only menu-item options are resized. Exempt widgets and combo-box pop-ups keep Fusion's
    // sizes.
    if (!mi || KeepsBaseStyle(w) || IsComboPopup(w)) return QProxyStyle::sizeFromContents(ct, opt, size, w);
    // The 8 extra pixels are the strip DrawMenuBarItem leaves right of its box for the shadow of
    // an open menu.
    if (ct == CT_MenuBarItem) return QProxyStyle::sizeFromContents(ct, opt, size, w) + QSize(8, 0);
    if (ct != CT_MenuItem) return QProxyStyle::sizeFromContents(ct, opt, size, w);

    // The icon column is at least kFlatIconWidth wide, or wider when the menu holds a larger icon.
    // DrawMenuItem uses the same rule, so sizes and drawing agree.
    const int iconColumn = std::max(kFlatIconWidth, mi->maxIconWidth);
    // A separator is 4 pixels tall, so it stays thin however tall the text rows are.
    if (mi->menuItemType == QStyleOptionMenuItem::Separator) return {iconColumn + 10, 4};
    const QFontMetrics fm(ItemFont(mi));
    QString caption = mi->text;
    const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
    // Only the caption before the tab is measured here.
    if (tab >= 0) caption.truncate(tab);
    // The caption is drawn 9 pixels past the icon column and keeps 10 free
    // before the item's end (DrawMenuItem); the shortcut column itself is
    // added by the menu, and "WWW" is its gap.
    int width = fm.horizontalAdvance(caption) + 11;
    // The mnemonic marker is not drawn, so the width of one '&' is taken back.
    if (caption.contains(QLatin1Char('&'))) width -= fm.horizontalAdvance(QLatin1Char('&'));
    if (tab >= 0) width += fm.horizontalAdvance(QStringLiteral("WWW"));
    // A submenu item makes room for the arrow that DrawMenuItem places 11 pixels from the right
    // edge.
    if (mi->menuItemType == QStyleOptionMenuItem::SubMenu) width += 6 + 12;
    width += iconColumn + 8;
    const int textHeight = fm.height();
    const int iconHeight = mi->icon.isNull() ? 0 : proxy()->pixelMetric(PM_SmallIconSize, opt, w);
    // The row is the text height plus three quarters of it, or the icon size plus 6 if that is
    // taller. With a 16-pixel font and a 16-pixel icon metric, 16 + 12 = 28 beats 22, so the row
    // is 28 pixels.
    const int height =
        std::max(textHeight + static_cast<int>(std::lround(0.75 * textHeight)), iconHeight + 6);
    // The result is never smaller than the size the menu proposed.
    return {std::max(width, size.width()), std::max(height, size.height())};
}

void FlatStyle::drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const {
    if (KeepsBaseStyle(w)) return QProxyStyle::drawPrimitive(pe, opt, p, w);
    switch (pe) {
        case PE_PanelMenu:
            p->fillRect(opt->rect, ToQ(Palette(opt->palette).menuBackground));
            return;
        case PE_FrameMenu:
            p->save();
            p->setPen(SystemColor(16, opt->palette));
            p->setBrush(Qt::NoBrush);
            // A one-pixel pen's rectangle covers one pixel past its width and height, so the rect
            // is shrunk by one to keep the border inside opt->rect.
            p->drawRect(opt->rect.adjusted(0, 0, -1, -1));
            p->restore();
            return;
        case PE_PanelMenuBar:
            p->fillRect(opt->rect, ToQ(Palette(opt->palette).menuBar));
            return;
        case PE_IndicatorToolBarHandle: {
            const FlatPalette fp = Palette(opt->palette);
            const QRect r = opt->rect;
            p->save();
            p->fillRect(r, ToQ(fp.gripFill));
            // The lines start from the menu-bar colour darkened by 30, and each is 7 darker than
            // the one before. In a horizontal grip with top 0 and bottom 19 they fall on rows 5,
            // 7, 9, 11 and 13, from x + 3 to x + 6.
            Rgb c = Darken(fp.menuBar, 30);
            // State_Horizontal stacks short horizontal lines downward. Otherwise short vertical
            // lines run across.
            if (opt->state & State_Horizontal) {
                for (int y = r.top() + 5; y <= r.bottom() - 5; y += 2, c = Darken(c, 7)) {
                    p->setPen(ToQ(c));
                    p->drawLine(r.left() + 3, y, r.left() + 6, y);
                }
            } else {
                for (int x = r.left() + 5; x <= r.right() - 5; x += 2, c = Darken(c, 7)) {
                    p->setPen(ToQ(c));
                    p->drawLine(x, r.top() + 3, x, r.top() + 6);
                }
            }
            p->restore();
            return;
        }
        default:
            return QProxyStyle::drawPrimitive(pe, opt, p, w);
    }
}

void FlatStyle::drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p, const QWidget* w) const {
    // Qt 6.4 hands a header's label a copy of the section's options that has
    // lost the header's eliding: a caption wider than its column is
    // shortened here, as its header asks.
    if (ce == CE_HeaderLabel) {
        // This shortening runs before the exemption check, so tagged headers are shortened too.
        const auto* header = qobject_cast<const QHeaderView*>(w);
        const auto* label = qstyleoption_cast<const QStyleOptionHeader*>(opt);
        if (header && label && header->textElideMode() != Qt::ElideNone) {
            QStyleOptionHeader shortened(*label);
            // Room is the section's width less the icon and its margin. An 80-pixel section with a
            // 16-pixel icon metric and a 4-pixel margin leaves 60 pixels for the text. A negative
            // room is clamped to 0.
            int room = label->rect.width();
            if (!label->icon.isNull())
                room -= pixelMetric(PM_SmallIconSize, opt, w) + pixelMetric(PM_HeaderMargin, opt, w);
            shortened.text = label->fontMetrics.elidedText(label->text, header->textElideMode(), std::max(room, 0));
            return QProxyStyle::drawControl(ce, &shortened, p, w);
        }
    }
    // Combo-box pop-ups would otherwise get the flat menu rows, which their sizes are not computed
    // for.
    if (KeepsBaseStyle(w) || IsComboPopup(w)) return QProxyStyle::drawControl(ce, opt, p, w);
    switch (ce) {
        case CE_MenuItem:
            // An option of the wrong type falls through to Fusion.
            if (const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(opt)) return DrawMenuItem(mi, p, w);
            break;
        case CE_MenuBarItem:
            if (const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(opt))
                return DrawMenuBarItem(mi, p, w);
            break;
        case CE_MenuEmptyArea:
            p->fillRect(opt->rect, ToQ(Palette(opt->palette).menuBackground));
            return;
        case CE_MenuBarEmptyArea:
            p->fillRect(opt->rect, ToQ(Palette(opt->palette).menuBar));
            return;
        case CE_ShapedFrame:
            // List views get the flat frame whatever their shape, unless it is NoFrame.
            if (IsListBox(w)) return DrawListFrame(opt, p, w);
            // A panel whose frame DrawPanelBevel declines (flat, or not a panel shape) falls to
            // Fusion.
            if (IsPanel(w) && DrawPanelBevel(opt, p, w)) return;
            break;
        default:
            break;
    }
    QProxyStyle::drawControl(ce, opt, p, w);
}

void FlatStyle::DrawMenuItem(const QStyleOptionMenuItem* mi, QPainter* p, const QWidget* w) const {
    const FlatPalette fp = Palette(mi->palette);
    const QRect r = mi->rect;
    // Right-to-left menus mirror the layout. The icon column moves to the right edge, the caption
    // aligns right and the arrow points left.
    const bool rtl = mi->direction == Qt::RightToLeft;
    const bool enabled = mi->state & State_Enabled;
    // A disabled item is never drawn selected, even under the mouse.
    const bool selected = enabled && (mi->state & State_Selected);
    const bool checked = mi->checkType != QStyleOptionMenuItem::NotCheckable && mi->checked;
    const int iconWidth = std::max(kFlatIconWidth, mi->maxIconWidth);
    // Right-to-left example: a 200-pixel item (right edge 199) with a 24-pixel column puts the
    // column at x 176 to 199.
    const QRect column(rtl ? r.right() - iconWidth + 1 : r.left(), r.top(), iconWidth, r.height());

    p->save();
    p->fillRect(r, ToQ(fp.menuBackground));
    // The column is painted on every row, separators included, so it reads as one band down the
    // menu.
    p->fillRect(column, ToQ(fp.iconColumn));

    if (mi->menuItemType == QStyleOptionMenuItem::Separator) {
        // The separator sits on the item's middle row and starts 7 pixels past the column, which
        // stays unbroken.
        const int y = r.top() + r.height() / 2;
        p->setPen(ToQ(fp.separator));
        if (rtl)
            p->drawLine(r.left(), y, column.left() - 7, y);
        else
            p->drawLine(column.right() + 7, y, r.right(), y);
        p->restore();
        return;
    }

    if (selected) {
        p->setPen(ToQ(fp.selectBorder));
        p->setBrush(ToQ(fp.selectFill));
        // The selection box is shrunk by one pixel for the pen, as with the menu frame.
        p->drawRect(r.adjusted(0, 0, -1, -1));
    }

    const int iconSize = proxy()->pixelMetric(PM_SmallIconSize, mi, w);
    const bool hasIcon = !mi->icon.isNull();
    // The icon place is centred in the column. It is aligned left-to-right because the column
    // itself is already mirrored.
    const QRect iconPlace = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(iconSize, iconSize), column);

    if (checked) {
        QColor pen = ToQ(fp.selectBorder);
        // A tick box without an icon uses fp.checked for its border. A disabled item's mark always
        // uses the disabled text colour.
        if (!hasIcon && mi->checkType == QStyleOptionMenuItem::NonExclusive) pen = ToQ(fp.checked);
        if (!enabled) pen = ToQ(fp.disabledText);
        const QColor fill = ToQ(selected ? fp.checkedFillSelected : fp.checkedFill);
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(pen);
        p->setBrush(fill);
        // The mark is 2 pixels larger than the icon place on the left and top and 1 larger on the
        // right and bottom.
        const QRect mark = iconPlace.adjusted(-2, -2, 1, 1);
        // Exclusive items get a rounded box around their icon, or a ring with a dot when they have
        // none. Other checkable items get a square box, plus a tick when they have no icon.
        if (mi->checkType == QStyleOptionMenuItem::Exclusive) {
            if (hasIcon) {
                p->drawRoundedRect(mark, 3, 3);
            } else {
                const QRect circle = iconPlace.adjusted(2, 2, -3, -3);
                p->setRenderHint(QPainter::Antialiasing, true);
                p->drawEllipse(circle);
                p->setBrush(pen);
                p->drawEllipse(circle.adjusted(2, 2, -2, -2));
                p->setRenderHint(QPainter::Antialiasing, false);
            }
        } else {
            p->drawRect(mark);
            if (!hasIcon) {
                p->setPen(enabled ? QColor(Qt::black) : ToQ(fp.disabledText));
                const QPoint c = iconPlace.center();
                // The tick is three polylines stacked one pixel apart, which makes it three pixels
                // thick.
                for (int i = 0; i < 3; ++i)
                    p->drawPolyline(QPolygon({QPoint(c.x() - 3, c.y() - 1 + i), QPoint(c.x() - 1, c.y() + 1 + i),
                                              QPoint(c.x() + 3, c.y() - 3 + i)}));
            }
        }
    }

    if (hasIcon) {
        // Qt's own disabled pixmap is asked for only on a low-colour screen. Otherwise the normal
        // pixmap is taken and greyed or dimmed below.
        const QPixmap pix = mi->icon.pixmap(QSize(iconSize, iconSize), p->device() ? p->device()->devicePixelRatioF() : 1.0,
                                            enabled || HighColour() ? QIcon::Normal : QIcon::Disabled);
        // On a low-colour screen the icon is drawn as given. Otherwise a disabled icon is greyed
        // and lightened by 40, and a checked one is shown plain. A selected icon is lifted up-left
        // over a one-colour shadow offset down-right. Any other icon is dimmed by kFlatDimLevel.
        if (!HighColour()) {
            p->drawPixmap(iconPlace.topLeft(), pix);
        } else if (!enabled) {
            p->drawImage(iconPlace.topLeft(),
                         MapPixels(pix, [](Rgb c) { return Lighten(Gray(c, kFlatGrayLevel), 40); }));
        } else if (checked) {
            p->drawPixmap(iconPlace.topLeft(), pix);
        } else if (selected) {
            const Rgb shadow = Darken(fp.selectFill, 50);
            p->drawImage(iconPlace.topLeft() + QPoint(1, 1), MapPixels(pix, [shadow](Rgb) { return shadow; }));
            p->drawPixmap(iconPlace.topLeft() - QPoint(1, 1), pix);
        } else {
            p->drawImage(iconPlace.topLeft(), MapPixels(pix, [](Rgb c) { return Lighten(c, kFlatDimLevel); }));
        }
    }

    QString caption = mi->text;
    QString shortcut;
    if (const qsizetype tab = caption.indexOf(QLatin1Char('\t')); tab >= 0) {
        // The shortcut gets a trailing space, so it ends one space short of the text area's right
        // edge.
        shortcut = caption.mid(tab + 1) + QLatin1Char(' ');
        caption.truncate(tab);
    }
    // Enabled text goes through ReadableOn against the menu background. Disabled text always uses
    // fp.disabledText.
    const QColor text = enabled ? ReadableOn(mi->palette.color(QPalette::WindowText), fp.menuBackground)
                                : ToQ(fp.disabledText);
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    flags |= proxy()->styleHint(SH_UnderlineShortcut, mi, w) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    // Left-to-right example: an item from 0 to 199 whose column ends at 23 gets text from x 31,
    // 158 pixels wide, stopping 10 short of the right edge. Caption and shortcut share this rect,
    // aligned to opposite sides.
    const QRect textRect = rtl ? QRect(r.left() + 10, r.top(), column.left() - 8 - r.left() - 10, r.height())
                               : QRect(column.right() + 8, r.top(), r.right() - 10 - column.right() - 8, r.height());
    p->setFont(ItemFont(mi));
    p->setPen(text);
    p->drawText(textRect, flags | (rtl ? Qt::AlignRight : Qt::AlignLeft), caption);
    if (!shortcut.isEmpty()) p->drawText(textRect, flags | (rtl ? Qt::AlignLeft : Qt::AlignRight), shortcut);

    if (mi->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The arrow's option is copied from the item's, so it keeps the item's state and
        // direction. Both text roles take the item's text colour, so the arrow matches the
        // caption.
        QStyleOption arrow = *mi;
        arrow.rect = rtl ? QRect(r.left() + 2, r.top(), 10, r.height()) : QRect(r.right() - 11, r.top(), 10, r.height());
        arrow.palette.setColor(QPalette::ButtonText, text);
        arrow.palette.setColor(QPalette::WindowText, text);
        proxy()->drawPrimitive(rtl ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight, &arrow, p, w);
    }
    p->restore();
}

void FlatStyle::DrawMenuBarItem(const QStyleOptionMenuItem* mi, QPainter* p, const QWidget* w) const {
    const FlatPalette fp = Palette(mi->palette);
    const QRect r = mi->rect;
    const bool enabled = mi->state & State_Enabled;
    // State_Sunken marks the bar item whose menu is open. It is drawn as an open tab, and the
    // hover box is never drawn together with it.
    const bool open = enabled && (mi->state & State_Sunken);
    const bool hot = enabled && (mi->state & State_Selected) && !open;
    const bool rtl = mi->direction == Qt::RightToLeft;
    p->save();
    p->fillRect(r, ToQ(fp.menuBar));
    if (open) {
        // The box leaves the item's last 8 pixels, the width sizeFromContents added, for the
        // shadow. It has no bottom line, so it joins the menu below.
        const QRect box(r.left(), r.top(), r.width() - 8, r.height());
        p->fillRect(box, ToQ(fp.selectFill));
        p->setPen(ToQ(fp.selectBorder));
        p->drawLine(box.topLeft(), box.bottomLeft());
        p->drawLine(box.topLeft(), box.topRight());
        p->drawLine(box.topRight(), box.bottomRight());
        if (HighColour() && !rtl) {
            // A soft shadow to the right of the open item.
            const int top[] = {0, 3, 5, 6};
            // The four strips all start one pixel past the box and narrow from 4 to 1 pixel as
            // they darken, each painted over the last. The column next to the box ends up tone 100
            // from 6 pixels down, and the fourth column out only tone 10 from the top.
            const int tone[] = {10, 30, 60, 100};
            for (int i = 0; i < 4; ++i)
                p->fillRect(QRect(box.right() + 1, r.top() + top[i], 4 - i, r.height() - top[i]),
                            ToQ(Darken(fp.menuBar, tone[i])));
        }
    } else if (hot) {
        p->setPen(ToQ(fp.selectBorder));
        p->setBrush(ToQ(fp.selectFill));
        // The hover box is one pixel shorter than the item, so its bottom border stays inside.
        p->drawRect(QRect(r.left(), r.top(), r.width() - 8, r.height() - 1));
    }
    const QColor text =
        enabled ? ReadableOn(mi->palette.color(QPalette::WindowText), fp.menuBar) : ToQ(fp.disabledText);
    int flags = Qt::AlignCenter | Qt::TextSingleLine;
    flags |= proxy()->styleHint(SH_UnderlineShortcut, mi, w) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    p->setFont(mi->font);
    p->setPen(text);
    // Text is centred in the item less the 8-pixel shadow strip, so it lines up with the box.
    p->drawText(r.adjusted(0, 0, -8, 0), flags, mi->text);
    p->restore();
}

void FlatStyle::DrawListFrame(const QStyleOption* opt, QPainter* p, const QWidget* w) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(opt);
    // A NoFrame list draws no frame at all.
    if (frame && frame->frameShape == QFrame::NoFrame) return;
    const FlatPalette fp = Palette(opt->palette);
    QColor c;
    // Focus or hover lights the frame with a lightened selection border. Otherwise the frame is
    // the parent's background darkened by 60, so it follows whatever surrounds the list; with no
    // parent, the option's window colour is used instead.
    if (opt->state & (State_HasFocus | State_MouseOver)) {
        c = ToQ(Lighten(fp.selectBorder, 60));
    } else {
        const QWidget* parent = w ? w->parentWidget() : nullptr;
        const QColor back = parent ? parent->palette().color(parent->backgroundRole()) : opt->palette.color(QPalette::Window);
        c = ToQ(Darken(ToRgb(back), 60));
    }
    p->save();
    p->setPen(c);
    p->setBrush(Qt::NoBrush);
    p->drawRect(opt->rect.adjusted(0, 0, -1, -1));
    p->restore();
}

bool FlatStyle::DrawPanelBevel(const QStyleOption* opt, QPainter* p, const QWidget*) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(opt);
    // Returns false, leaving the frame to Fusion, for anything but a raised or sunken Panel,
    // StyledPanel or WinPanel frame.
    if (!frame) return false;
    const bool raised = frame->state & State_Raised;
    const bool sunken = frame->state & State_Sunken;
    if (!raised && !sunken) return false;
    switch (frame->frameShape) {
        case QFrame::Panel:
        case QFrame::StyledPanel:
        case QFrame::WinPanel:
            break;
        default:
            return false;
    }
    const Rgb back = ToRgb(opt->palette.color(QPalette::Window));
    // Light and dark are the window colour lightened and darkened by 60. A raised frame puts light
    // on the top and left; a sunken one swaps them.
    const QColor light = ToQ(Lighten(back, 60)), dark = ToQ(Darken(back, 60));
    const QColor& topLeft = raised ? light : dark;
    const QColor& bottomRight = raised ? dark : light;
    const QRect r = opt->rect;
    const int width = std::max(1, frame->lineWidth);
    // Rings nest one pixel inward per line, so lineWidth 2 draws the outer ring and one inset by
    // 1. Bottom and right edges are filled last, so the top-right and bottom-left corner pixels
    // take the bottom-right colour.
    for (int i = 0; i < width; ++i) {
        const QRect b = r.adjusted(i, i, -i, -i);
        p->fillRect(QRect(b.left(), b.top(), b.width(), 1), topLeft);
        p->fillRect(QRect(b.left(), b.top(), 1, b.height()), topLeft);
        p->fillRect(QRect(b.left(), b.bottom(), b.width(), 1), bottomRight);
        p->fillRect(QRect(b.right(), b.top(), 1, b.height()), bottomRight);
    }
    return true;
}

// QApplication takes ownership of the style object.
void InstallFlatStyle() { QApplication::setStyle(new FlatStyle); }

}  // namespace kv
