#pragma once
// Helpers over Qt widgets shared by the windows: clipboard text, folder
// choice, modifier keys, fonts, list columns, word wrapping, rich text.
// Texts crossing into the core are Windows-1251 std::string.
#include <QColor>
#include <QFont>
#include <QString>
#include <string>
#include <vector>

#include "core/utils.h"

class QHBoxLayout;
class QPainter;
class QStyleOptionViewItem;
class QPushButton;
class QTreeView;
class QTextEdit;
class QWidget;

namespace kv {

// The clipboard's text in Windows-1251 ('?' for what it cannot hold); empty
// when the clipboard holds no text.
std::string GetClipboardText();
void SetClipboardText(const std::string& text);

// The OK and Cancel buttons of a dialog, OK the default, named after the
// variables that hold them, right-aligned in the row returned.
QHBoxLayout* NewOkCancelRow(QWidget* owner, QPushButton*& ok, QPushButton*& cancel);

// Grid lines over a report list's row, drawn after the style's own painting
// so a selected row keeps its highlight and text: the row's bottom and the
// right edge of each shown column, in the style's grid colour.
void DrawRowGrid(QPainter& painter, const QStyleOptionViewItem& option, const QTreeView& view);

// The folder picker: true when the user chose; folder then holds the choice.
// It opens at `folder` when that is an existing folder.  With foldersOnly
// false a file may be chosen as well.
bool BrowseForFolder(QWidget* owner, const QString& title, std::string& folder, bool foldersOnly);

// The modifier keys as they are now.
bool IsAltDown();
bool IsCtrlDown();

// Drops every mouse event still waiting to be delivered, so the click that
// closed a window does not reach the window beneath it.  Other pending events
// are delivered on the way.
void FlushMouseMessages();

QFont ToQFont(const FontSpec& spec);
FontSpec FromQFont(const QFont& font);

// Column widths of a list in the "120|80|" form.
std::string ListViewColumnsToString(const QTreeView* view);
void StringToListViewColumns(const std::string& s, QTreeView* view);
// Spreads the columns over the visible width in their current proportions.
void FitListViewColumns(QTreeView* view, bool lastLoses4 = false);
// Widens every shown column that is narrower than its header's caption;
// the columns' total width.
int WidenColumnsToHeaders(QTreeView* view);
// Shows the column headers and repaints them at once, so no header keeps a
// picture of what the list showed before.
void ResetListViewHeaderImages(QTreeView* view);

// Word-wraps `source` as a multi-line box of the form's font (name and size
// replaced when given) and the width of its client area less two scroll bars
// would; the lines joined by CR LF.
std::string WrapText(const QWidget* form, const QString& fontName, int fontSize, const std::string& source,
                     int styleFlags = -1);
// Style flags for WrapText and RichEditAddLine.
enum : int { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4, kStyleStrikeOut = 8 };

// Appends a paragraph with its own colour, style and, when given (size > 0,
// a name), size and font; the editor's typing format stays as it was.
void RichEditAddLine(QTextEdit* editor, const std::string& line, int size, const QColor& color, int styleFlags,
                     const QString& fontName = QString());
// Tab stops of the current paragraph, in pixels.
void SetRichEditTabs(QTextEdit* editor, const std::vector<int>& stops);

}  // namespace kv
