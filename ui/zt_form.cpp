#include "ui/zt_form.h"

#include <QApplication>
#include <QPalette>
#include <QToolTip>

#include "core/format.h"
#include "core/settings_pool.h"
#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

// Counted from the widgets alive rather than kept: a window of this base is
// a widget for the whole of its life.
int OpenFormsCount() {
    int count = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (dynamic_cast<TZTFormCore*>(w)) ++count;
    return count;
}

int FormCharset() { return StrToIntDef(LoadStr(Str::LogFontCharset), 1); }

FontSpec FontSpecFromQFont(const QFont& font, int charset) {
    FontSpec spec;
    spec.name = FromQ(font.family());
    spec.size = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
    spec.bold = font.bold();
    spec.italic = font.italic();
    spec.underline = font.underline();
    spec.strikeOut = font.strikeOut();
    spec.charset = charset;
    return spec;
}

void ApplyFontSpec(const FontSpec& spec, QFont& font) {
    font.setFamily(ToQ(spec.name));
    // A size the toolkit cannot draw (0 or less) leaves the size as it was.
    if (spec.size > 0) font.setPointSize(spec.size);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
}

TZTFormCore::TZTFormCore() = default;
TZTFormCore::~TZTFormCore() = default;

void TZTFormCore::FinishWindow(QWidget* window) {
    if (loaded_) return;
    loaded_ = true;

    QPalette palette = window->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ButtonText));
    window->setPalette(palette);

    // The tool tip font is the default; whatever the settings hold replaces
    // it part by part, and the value read is written back, so the settings
    // file comes to name the font every window uses.
    QFont font = QToolTip::font();
    FontSpec spec = FontSpecFromQFont(font, FormCharset());
    const std::string stored =
        IniReadString(GetIniFileName(), "Global Settings", "Font", FontToString(spec));
    StringToFont(stored, spec);
    ApplyFontSpec(spec, font);
    window->setFont(font);

    ApplyLanguage();
}

}  // namespace kv
