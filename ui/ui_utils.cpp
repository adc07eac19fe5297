/*
 * Joins the core's std::string texts and settings to Qt widgets: clipboard, folder choice,
 * modifier keys, fonts, list columns, word wrapping, rich text, button rows and row grids. The
 * column helpers read each header section's size into a vector, let the core functions of
 * core/utils.h convert or fit it, and write the result back section by section. FlushMouseMessages
 * installs an application-wide event filter only while it runs the event queue once. WrapText lays
 * out each paragraph with QTextLayout at a width derived from the form.
 */
#include "ui/ui_utils.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeView>

#include "ui/file_dialog.h"
#include "ui/qstr.h"

namespace kv {

// With no application object there is no clipboard, and the text is empty.
std::string GetClipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? FromQ(clipboard->text()) : std::string();
}

void SetClipboardText(const std::string& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(ToQ(text));
}

// The dialog starts at `folder` only when that path exists as a folder, or as a file when files
// may be chosen; an empty result is a cancel and leaves `folder` untouched.
bool BrowseForFolder(QWidget* owner, const QString& title, std::string& folder, bool foldersOnly) {
    FileDialogRequest request;
    request.mode = foldersOnly ? FileDialogRequest::Mode::Folder : FileDialogRequest::Mode::FileOrFolder;
    request.title = title;
    const QFileInfo start(ToQ(folder));
    if (start.isDir() || (!foldersOnly && start.isFile())) request.start = start.absoluteFilePath();
    const QString chosen = ChooseFileName(owner, request);
    if (chosen.isEmpty()) return false;
    folder = FromQ(chosen);
    return true;
}

// Asks for the keys' state now, not as the last input event left it.
bool IsAltDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }
bool IsCtrlDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }

namespace {
// Returns true, which ends delivery, for presses, releases, double clicks, moves and wheel turns;
// every other event passes on.
class MouseEventSink : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
                return true;
            default:
                return false;
        }
    }
};
}  // namespace

void FlushMouseMessages() {
    // Qt offers no way to take events out of its queue by kind; instead the
    // queue is run once with a filter that swallows the mouse events.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    MouseEventSink sink;
    app->installEventFilter(&sink);
    // Posted events go out first, then the platform's queue; mouse events among either are
    // swallowed by the filter on the application.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The filter lives on this stack frame, so it must be removed before the function returns.
    app->removeEventFilter(&sink);
}

QFont ToQFont(const FontSpec& spec) {
    QFont font(ToQ(spec.name));
    // A size of 0 or less keeps the QFont's default size.
    if (spec.size > 0) font.setPointSize(spec.size);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    return font;
}

FontSpec FromQFont(const QFont& font) {
    FontSpec spec;
    spec.name = FromQ(font.family());
    // pointSize() is -1 for a font sized in pixels; such a font is stored as 8 points.
    spec.size = font.pointSize() > 0 ? font.pointSize() : 8;
    spec.bold = font.bold();
    spec.italic = font.italic();
    spec.underline = font.underline();
    spec.strikeOut = font.strikeOut();
    // The character set means nothing to the toolkit; 204 (Cyrillic) keeps
    // stored fonts as the Windows program wrote them.
    spec.charset = 204;
    return spec;
}

namespace {
std::vector<int> ColumnWidths(const QTreeView* view) {
    std::vector<int> widths;
    const QHeaderView* header = view->header();
    // Hidden sections are counted too, so the vector has one entry per section.
    for (int i = 0; i < header->count(); ++i) widths.push_back(header->sectionSize(i));
    return widths;
}
}  // namespace

std::string ListViewColumnsToString(const QTreeView* view) { return ListViewColumnsToString(ColumnWidths(view)); }

void StringToListViewColumns(const std::string& s, QTreeView* view) {
    QHeaderView* header = view->header();
    // The loop reads one width per section, so the parser is given the section count.
    const std::vector<int> widths = StringToListViewColumns(s, header->count());
    for (int i = 0; i < header->count(); ++i) header->resizeSection(i, widths[static_cast<size_t>(i)]);
}

void FitListViewColumns(QTreeView* view, bool lastLoses4) {
    // A hidden view's width is not settled, so nothing is fitted.
    if (!view->isVisible()) return;
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    // The frame is taken off both sides: a 400-pixel view with a 1-pixel frame gives 398.
    const int client = view->width() - 2 * view->frameWidth();
    const std::vector<int> widths = FitColumnWidths(ColumnWidths(view), client, scrollBar, lastLoses4);
    for (size_t i = 0; i < widths.size(); ++i) view->header()->resizeSection(static_cast<int>(i), widths[i]);
    view->viewport()->update();
}

// Columns are only ever widened, never narrowed; hidden ones are neither resized nor added to the
// total.
int WidenColumnsToHeaders(QTreeView* view) {
    QHeaderView* header = view->header();
    int total = 0;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i)) continue;
        const int need = header->sectionSizeHint(i);
        if (header->sectionSize(i) < need) header->resizeSection(i, need);
        total += header->sectionSize(i);
    }
    return total;
}

void ResetListViewHeaderImages(QTreeView* view) {
    QHeaderView* header = view->header();
    header->setVisible(true);
    header->viewport()->repaint();
    // Runs the pending events so the header's new look is handled before the caller continues.
    QCoreApplication::processEvents();
}

namespace {
void ApplyStyle(QFont& font, int styleFlags) {
    font.setBold(styleFlags & kStyleBold);
    font.setItalic(styleFlags & kStyleItalic);
    font.setUnderline(styleFlags & kStyleUnderline);
    font.setStrikeOut(styleFlags & kStyleStrikeOut);
}
}  // namespace

std::string WrapText(const QWidget* form, const QString& fontName, int fontSize, const std::string& source,
                     int styleFlags) {
    QFont font = form->font();
    if (!fontName.isEmpty()) font.setFamily(fontName);
    if (fontSize > 0) font.setPointSize(fontSize);
    // A negative styleFlags keeps the form font's own bold, italic, underline and strike-out.
    if (styleFlags >= 0) ApplyStyle(font, styleFlags);
    const int scrollBar = form->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form);
    // Contents 300 wide with 16-pixel scroll bars gives 268; the width never falls below 1.
    const qreal width = std::max(1, form->contentsRect().width() - 2 * scrollBar);

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    // CR LF is tried first, so it counts as one break rather than two.
    const QStringList paragraphs = ToQ(source).split(QRegularExpression("\r\n|\r|\n"));
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // A line's trailing blank is where it was broken, not part of it.
            QString text = paragraph.mid(line.textStart(), line.textLength());
            while (text.endsWith(' ')) text.chop(1);
            lines << text;
            any = true;
        }
        layout.endLayout();
        // A paragraph that yields no line still gives an empty line, so blank lines survive the
        // wrapping.
        if (!any) lines << QString();
    }
    // The wrapped lines of all paragraphs are joined with CR LF.
    return FromQ(lines.join("\r\n"));
}

void RichEditAddLine(QTextEdit* editor, const std::string& line, int size, const QColor& color, int styleFlags,
                     const QString& fontName) {
    const QTextCharFormat saved = editor->currentCharFormat();
    QTextCharFormat format = saved;
    QFont font = format.font();
    if (!fontName.isEmpty()) font.setFamily(fontName);
    if (size > 0) font.setPointSize(size);
    ApplyStyle(font, styleFlags);
    format.setFont(font);
    format.setForeground(color);

    // A cursor of its own appends at the end without moving the user's cursor or selection.
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    // The first line of an empty document goes into the existing block, so no blank paragraph
    // comes before it.
    if (!editor->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(ToQ(line), format);
    editor->setCurrentCharFormat(saved);
}

void SetRichEditTabs(QTextEdit* editor, const std::vector<int>& stops) {
    QList<QTextOption::Tab> tabs;
    for (int stop : stops) tabs << QTextOption::Tab(stop, QTextOption::LeftTab);
    QTextCursor cursor = editor->textCursor();
    // The stops replace the tabs of the block under the editor's cursor only.
    QTextBlockFormat format = cursor.blockFormat();
    format.setTabPositions(tabs);
    cursor.setBlockFormat(format);
    editor->setTextCursor(cursor);
}

QHBoxLayout* NewOkCancelRow(QWidget* owner, QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton(owner);
    ok->setObjectName("OKBtn");
    ok->setDefault(true);
    cancel = new QPushButton(owner);
    cancel->setObjectName("CancelBtn");
    // The row has no parent; it belongs to whatever layout the caller adds it to, while the
    // buttons belong to `owner`.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void DrawRowGrid(QPainter& painter, const QStyleOptionViewItem& option, const QTreeView& view) {
    // The style answers -1 when it names no grid colour; the palette's Mid colour is drawn then.
    const int hint = view.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &view);
    const QColor color = hint != -1 ? QColor::fromRgba(static_cast<QRgb>(hint)) : option.palette.color(QPalette::Mid);
    const QHeaderView* header = view.header();
    painter.save();
    painter.setPen(color);
    const QRect r = option.rect;
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c)) continue;
        // Section positions are in viewport coordinates, so the lines follow columns scrolled
        // sideways.
        const int x = header->sectionViewportPosition(c) + header->sectionSize(c) - 1;
        painter.drawLine(x, r.top(), x, r.bottom());
    }
    // save and restore give the caller's pen back unchanged.
    painter.restore();
}

}  // namespace kv
