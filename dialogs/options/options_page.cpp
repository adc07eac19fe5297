/*
 * Shared helpers for the options pages: texts loaded by string id, row heights for lists with
 * pictures, painting a control in the sample's colour, and turning line breaks into blanks in
 * one-line fields. The page base class only keeps the string id of its name.
 */
#include "dialogs/options/options_page.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <algorithm>

#include "ui/qstr.h"

namespace kv {

TOptionsPage::TOptionsPage(Str name, QWidget* parent) : QWidget(parent), name_(name) {}

QString OptionText(Str id) { return ToQ(LoadStr(id)); }

QStringList OptionTexts(std::initializer_list<Str> ids) {
    QStringList out;
    for (Str id : ids) out << OptionText(id);
    return out;
}

int PictureItemHeight(const QWidget* list, int imageHeight) {
    // The line height is taken from the bounding box of "Xy" in the list's own font. For example,
    // a 15-pixel line and a 16-pixel picture give 16 + 4 = 20.
    return std::max(QFontMetrics(list->font()).boundingRect(QStringLiteral("Xy")).height(), imageHeight) + 4;
}

// With no width the list would not know an item is wider than itself, cut
// the text short and offer no scroll bar.
void SetItemHeight(QListWidgetItem* item, int height) {
    QListWidget* list = item->listWidget();
    // An old hint is cleared first, so that the measure below comes from the item's text and
    // picture and not from the earlier fixed size.
    item->setSizeHint(QSize());
    const int width = list->sizeHintForIndex(list->model()->index(list->row(item), 0)).width();
    item->setSizeHint(QSize(width, height));
}

void PaintWithLook(QWidget* w, const QColor& color, bool buttonText) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    if (buttonText) p.setColor(QPalette::Text, QPalette().color(QPalette::ButtonText));
    w->setPalette(p);
}

void KeepOneLine(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        // Runs of breaks become one blank, so "ab\r\ncd" turns into "ab cd". setText below fires
        // this slot again, and the new text stops here because it has no breaks.
        if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) return;
        QString flat;
        bool inBreak = false;
        for (const QChar c : text) {
            const bool lineBreak = c == QLatin1Char('\r') || c == QLatin1Char('\n');
            if (lineBreak && !inBreak) flat += QLatin1Char(' ');
            else if (!lineBreak) flat += c;
            inBreak = lineBreak;
        }
        // The cursor moves back by the number of removed characters, as if they all stood before
        // it. In the example it moves from 6 to 5. The result is kept at 0 or more.
        const int cursor = edit->cursorPosition() - static_cast<int>(text.size() - flat.size());
        edit->setText(flat);
        edit->setCursorPosition(std::max(0, cursor));
    });
}

}  // namespace kv
