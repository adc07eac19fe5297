/*
 * Edits plain text inside a QPlainTextEdit while keeping the stored size of the text, in
 * Windows-1251 bytes with two bytes for each line break, within kMaxMemoText. Every route into the
 * document passes this size check: typed keys, pastes and drops, and the menu commands. Text is
 * converted into document form on the way in and back to Windows-1251 on the way out. A popup menu
 * and its widget-level shortcuts drive the commands, and UpdateActions enables each one from the
 * selection, read-only state and clipboard. Find and find next work on a byte copy of the document
 * whose positions match the document's characters.
 */
#include "dialogs/memo_text_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QHash>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>

#include "core/cescapes.h"
#include "core/datetime.h"
#include "core/entry_codec.h"
#include "core/memo_text.h"
#include "core/settings_pool.h"
#include "core/text1251.h"
#include "dialogs/input_value_dialog.h"
#include "kv_strings.h"
#include "ui/file_dialog.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"

namespace kv {

namespace {

// Used when the settings file holds no date pattern under the editor's key.
constexpr const char* kDefaultDateFormat = "dd mmm yyyy (dddd), hh:mm:ss";

QString Tr(Str id) { return ToQ(LoadStr(id)); }

// One Windows-1251 byte per character of the document, so that positions
// in the two agree ('?' for what the code page lacks, '\n' for a break).
std::string DocumentBytes(const QString& text) {
    // Built once: it maps the Unicode value of each high code-page byte back to that byte, so the
    // search text and the document translate the same way. Only values that fit in 16 bits are
    // kept.
    static const QHash<char16_t, char> upper = [] {
        QHash<char16_t, char> map;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char32_t u = CharToUnicode(static_cast<unsigned char>(b));
            if (u <= 0xFFFF) map.insert(static_cast<char16_t>(u), static_cast<char>(b));
        }
        return map;
    }();
    // Same length as the text, so byte i stands for character i and a byte offset can be used
    // directly as a cursor position.
    std::string out(static_cast<std::size_t>(text.size()), '?');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            out[static_cast<std::size_t>(i)] = static_cast<char>(c);
        else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            out[static_cast<std::size_t>(i)] = '\n';
        else
            out[static_cast<std::size_t>(i)] = upper.value(c, '?');
    }
    return out;
}

// Line breaks as the document holds them: one '\n' each.
QString ToDocumentText(QString text) {
    // The CR LF pair must be replaced before a lone CR; otherwise "\r\n" would turn into two
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.remove(QChar(0));
    return text;
}

// Bytes a document text takes in the stored form (a break is CR LF).
int StoredBytes(const QString& documentText) {
    // Each '\n' becomes CR LF when stored, so it adds one byte: "a\nb" is 3 characters and 4
    // bytes.
    return static_cast<int>(documentText.size() + documentText.count(QLatin1Char('\n')));
}


}  // namespace

// The memo editor enables select all only when there is text and offers word wrap. The remarks
// editor does neither.
TMemoTextEdit::Config TMemoTextEdit::MemoConfig() { return {"Memo.FileName", "MemoDateFmt", true, true}; }
TMemoTextEdit::Config TMemoTextEdit::RemarksConfig() {
    return {"Contact.FileName", "ContactCommentsDateFmt", false, false};
}

TMemoTextEdit::TMemoTextEdit(Config config, QWidget* parent) : QPlainTextEdit(parent), config_(config) {
    setObjectName("ValueMemo");
    // Starts without wrapping, with a horizontal scroll bar as needed.
    SetWordWrap(false);
    CreateActions();
    // Keeps the commands' enabled state in step with every selection or text change.
    connect(this, &QPlainTextEdit::selectionChanged, this, &TMemoTextEdit::UpdateActions);
    connect(this, &QPlainTextEdit::textChanged, this, &TMemoTextEdit::UpdateActions);
    UpdateActions();
}

void TMemoTextEdit::CreateActions() {
    PopupMenu = new QMenu(this);
    // Actions with a key are also added to the widget itself with a widget shortcut context, so
    // their keys work while the editor has focus even with no menu open. Actions given a null slot
    // are wired to a lambda by the caller.
    const auto add = [this](QMenu* menu, Str text, QKeySequence keys, void (TMemoTextEdit::*slot)()) {
        auto* a = new QAction(Tr(text), this);
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetShortcut);
            addAction(a);
        }
        if (slot) connect(a, &QAction::triggered, this, slot);
        menu->addAction(a);
        return a;
    };
    FindMenuItem = add(PopupMenu, Str::EdFindItem, Qt::CTRL | Qt::Key_F, &TMemoTextEdit::FindText);
    FindNextMenuItem = add(PopupMenu, Str::EdFindNextItem, Qt::Key_F3, &TMemoTextEdit::FindNextText);
    PopupMenu->addSeparator();
    CutItem = add(PopupMenu, Str::EdCutItem, Qt::SHIFT | Qt::Key_Delete, &QPlainTextEdit::cut);
    CopyItem = add(PopupMenu, Str::EdCopyItem, Qt::CTRL | Qt::Key_Insert, &QPlainTextEdit::copy);
    PasteItem = add(PopupMenu, Str::EdPasteItem, Qt::SHIFT | Qt::Key_Insert, &QPlainTextEdit::paste);
    PasteUnicodeItem = add(PopupMenu, Str::EdPasteUnicodeItem, Qt::ALT | Qt::Key_Insert, nullptr);
    // Takes the clipboard text through GetClipboardText and sends it through InsertPlain, so it is
    // cut to the room left like any other insert.
    connect(PasteUnicodeItem, &QAction::triggered, this, [this] { InsertPlain(ToQ(GetClipboardText())); });
    DeleteItem = add(PopupMenu, Str::EdDeleteItem, {}, nullptr);
    connect(DeleteItem, &QAction::triggered, this, [this] { textCursor().removeSelectedText(); });
    QMenu* special = PopupMenu->addMenu(Tr(Str::EdSpecialMenu));
    DeleteLinebreaksItem = add(special, Str::EdDeleteLinebreaksItem, Qt::CTRL | Qt::Key_R, &TMemoTextEdit::DeleteLineBreaks);
    AddLineBreaksItem = add(special, Str::EdAddLineBreaksItem, Qt::ALT | Qt::Key_L, nullptr);
    connect(AddLineBreaksItem, &QAction::triggered, this, [this] { AddLineBreaks(kWrapWidth); });
    IndentItem = add(special, Str::EdIndentItem, Qt::CTRL | Qt::Key_I, nullptr);
    connect(IndentItem, &QAction::triggered, this, [this] { IndentLines(1); });
    UnindentItem = add(special, Str::EdUnindentItem, Qt::CTRL | Qt::Key_U, nullptr);
    connect(UnindentItem, &QAction::triggered, this, [this] { UnindentLines(1); });
    PopupMenu->addSeparator();
    InsertFromFileItem = add(PopupMenu, Str::EdInsertFromFileItem, Qt::CTRL | Qt::Key_P, &TMemoTextEdit::ChooseFileToInsert);
    InsertFileNameItem = add(PopupMenu, Str::EdInsertFileNameItem, Qt::CTRL | Qt::Key_N, &TMemoTextEdit::ChooseFileName);
    // The config's word-wrap flag also picks the caption: the memo editor gets the date item and
    // the remarks editor the date-and-time item.
    InsertDateItem = add(PopupMenu, config_.wordWrapItem ? Str::EdInsertDateItem : Str::EdInsertDateTimeItem,
                         Qt::CTRL | Qt::Key_D, &TMemoTextEdit::InsertDate);
    PopupMenu->addSeparator();
    SelectAllItem = add(PopupMenu, Str::EdSelectAllItem, Qt::CTRL | Qt::Key_A, &QPlainTextEdit::selectAll);
    WordWrapItem = add(PopupMenu, Str::EdWordWrapItem, {}, nullptr);
    WordWrapItem->setCheckable(true);
    WordWrapItem->setVisible(config_.wordWrapItem);
    connect(WordWrapItem, &QAction::triggered, this, [this] { SetWordWrap(!WordWrap()); });
    FontItem = add(PopupMenu, Str::EdFontItem, {}, &TMemoTextEdit::ChooseFont);
    // Focus first, as the commands work on this text.
    for (QAction* a : {FindMenuItem, FindNextMenuItem})
        connect(a, &QAction::triggered, this, [this] { setFocus(); }, Qt::DirectConnection);
}

// Cut, delete and the line commands need a selection and an editable text. Copy needs only a
// selection. Paste also needs text on the clipboard.
void TMemoTextEdit::UpdateActions() {
    const bool selection = textCursor().hasSelection();
    const bool editable = !isReadOnly();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    CutItem->setEnabled(selection && editable);
    CopyItem->setEnabled(selection);
    PasteItem->setEnabled(editable && clip && clip->hasText());
    PasteUnicodeItem->setEnabled(editable);
    DeleteItem->setEnabled(selection && editable);
    for (QAction* a : {DeleteLinebreaksItem, AddLineBreaksItem, IndentItem, UnindentItem})
        a->setEnabled(selection && editable);
    for (QAction* a : {InsertFromFileItem, InsertFileNameItem, InsertDateItem}) a->setEnabled(editable);
    // The remarks config leaves select all always enabled.
    SelectAllItem->setEnabled(!config_.selectAllNeedsText || !document()->isEmpty());
    WordWrapItem->setChecked(WordWrap());
}

void TMemoTextEdit::contextMenuEvent(QContextMenuEvent* e) {
    // Refreshed here because the clipboard can change without either signal that normally triggers
    // UpdateActions.
    UpdateActions();
    PopupMenu->exec(e->globalPos());
}

void TMemoTextEdit::SetText(const std::string& cp1251) { setPlainText(ToDocumentText(ToQ(cp1251))); }

// Comes out in Windows-1251 via FromQ, with the line ends NormalizeLineBreaks gives it.
std::string TMemoTextEdit::Text() const { return NormalizeLineBreaks(FromQ(ToDocumentText(toPlainText()))); }

int TMemoTextEdit::ByteCount() const { return StoredBytes(ToDocumentText(toPlainText())); }

void TMemoTextEdit::SetViewOnly(bool on) {
    setReadOnly(on);
    // Still selectable and copyable.
    if (on) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Read-only turns off every command that edits.
    UpdateActions();
}

void TMemoTextEdit::SetWordWrap(bool on) {
    setLineWrapMode(on ? WidgetWidth : NoWrap);
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

std::string TMemoTextEdit::SelectedCp1251() const {
    return NormalizeLineBreaks(FromQ(ToDocumentText(textCursor().selectedText())));
}

// Room is the limit minus the bytes outside the selection, because the selection is replaced. With
// a limit of 100, a 90-byte text and 10 bytes selected: 100 - (90 - 10) = 20.
int TMemoTextEdit::RoomFor() const {
    const int selected = StoredBytes(ToDocumentText(textCursor().selectedText()));
    return static_cast<int>(kMaxMemoText) - (ByteCount() - selected);
}

void TMemoTextEdit::InsertPlain(const QString& text) {
    if (isReadOnly()) return;
    QString doc = ToDocumentText(text);
    const int room = RoomFor();
    // When the text does not fit, it is shortened rather than refused, and a beep signals the cut.
    if (StoredBytes(doc) > room) {
        // Cut to what fits, a break counting two.
        int bytes = 0;
        qsizetype keep = 0;
        while (keep < doc.size()) {
            // With room 5 and "ab\ncd": a=1, b=2, break=4, c=5, and d would make 6, so "ab\nc" is
            // kept.
            const int add = doc[keep] == QLatin1Char('\n') ? 2 : 1;
            if (bytes + add > room) break;
            bytes += add;
            ++keep;
        }
        doc.truncate(keep);
        QApplication::beep();
    }
    // Replaces any selection, as insertText does.
    textCursor().insertText(doc);
}

void TMemoTextEdit::ReplaceSelection(const std::string& cp1251, bool selectResult) {
    const QString doc = ToDocumentText(ToQ(cp1251));
    // Unlike InsertPlain, a command result that does not fit is refused whole with a beep, and the
    // text stays as it was.
    if (StoredBytes(doc) > RoomFor()) {
        QApplication::beep();
        return;
    }
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    // The edit block makes the replacement a single undo step.
    cursor.beginEditBlock();
    cursor.insertText(doc);
    cursor.endEditBlock();
    // Indent and unindent reselect their result so they can be repeated. The line-break commands
    // leave the caret after it.
    if (selectResult) {
        cursor.setPosition(start);
        cursor.setPosition(start + static_cast<int>(doc.size()), QTextCursor::KeepAnchor);
    }
    setTextCursor(cursor);
}

void TMemoTextEdit::keyPressEvent(QKeyEvent* e) {
    if (!isReadOnly()) {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // Enter counts as a break of two bytes. Other printable text and tab count by their own
        // size.
        const QString text = enter ? QStringLiteral("\n") : e->text();
        // Keys with no printable text, such as arrows, Backspace and shortcuts, skip the size
        // check and go straight to the base class.
        const bool typed = enter || (!text.isEmpty() && text[0].isPrint()) || text == QStringLiteral("\t");
        if (typed && StoredBytes(text) > RoomFor()) {
            QApplication::beep();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TMemoTextEdit::insertFromMimeData(const QMimeData* source) {
    // Pastes and drops pass through the size limit. Data with no text is ignored.
    if (source && source->hasText()) InsertPlain(source->text());
}

void TMemoTextEdit::IndentLines(int count) { ReplaceSelection(IndentText(SelectedCp1251(), count), true); }

void TMemoTextEdit::UnindentLines(int count) { ReplaceSelection(UnindentText(SelectedCp1251(), count), true); }

void TMemoTextEdit::AddLineBreaks(int width) { ReplaceSelection(AddLineBreaksText(SelectedCp1251(), width), false); }

// The joined line ends with a break, so the text after it stays on its own line.
void TMemoTextEdit::DeleteLineBreaks() { ReplaceSelection(MakeSingleLine(SelectedCp1251()) + "\r\n", false); }

void TMemoTextEdit::FindText() {
    std::string text = SearchText();
    // Cancelling leaves the search text and caret unchanged.
    if (!InputValueDialog(this, Tr(Str::EdFindCaption), Tr(Str::EdFindPrompt), nullptr, text)) return;
    SearchText() = text;
    QTextCursor cursor = textCursor();
    // The caret goes to the start so the following search begins at the top of the text.
    cursor.setPosition(0);
    setTextCursor(cursor);
    FindNextText();
}

void TMemoTextEdit::FindNextText() {
    // An empty search text opens the prompt. If the prompt returns empty text, this opens the
    // prompt again.
    if (SearchText().empty()) {
        FindText();
        return;
    }
    const std::string text = DocumentBytes(toPlainText());
    // Searching from the selection's end steps past the current match, so repeated presses find
    // successive matches.
    const std::size_t from = static_cast<std::size_t>(textCursor().selectionEnd());
    const std::size_t at = kv::FindNextText(text, from, DocumentBytes(ToQ(SearchText())));
    if (at == std::string::npos) {
        QApplication::beep();
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.setPosition(static_cast<int>(at));
    // The match is selected using the search text's byte count, which is also its character count,
    // because each character is one byte.
    cursor.setPosition(static_cast<int>(at + SearchText().size()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool TMemoTextEdit::InsertFromFile(const QString& path) {
    if (isReadOnly()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(this, LoadStr(Str::EdCannotReadFile));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ShowError(this, LoadStr(Str::EdCannotReadFile));
        return false;
    }
    // A stateless strict decoder reports any bytes that are not valid UTF-8. In that case the raw
    // bytes are taken through ToQ, as SetText does.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = ToQ(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    text = ToDocumentText(text);
    // Read as lines: every line, the last one too, ends with a break.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    InsertPlain(text);
    return true;
}

void TMemoTextEdit::ChooseFileToInsert() {
    FileDialogRequest request;
    request.title = Tr(Str::EdInsertFromFileTitle);
    request.filters = FileDialogFilters(Tr(Str::EdTextFilter));
    const QString path = kv::ChooseFileName(this, request);
    if (!path.isEmpty()) InsertFromFile(path);
}

void TMemoTextEdit::InsertFileName(const std::string& name) {
    if (isReadOnly()) return;
    // The name is stored even when it is then cut short or not inserted for lack of room.
    IniWriteString(GetIniFileName(), "History", config_.fileNameKey, name);
    InsertPlain(ToQ(name.find(' ') != std::string::npos ? "\"" + name + "\"" : name));
}

void TMemoTextEdit::ChooseFileName() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::FileOrFolder;
    request.title = Tr(Str::EdInsertFileNameTitle);
    // The last name inserted: its folder, or the folder holding the file.
    const QFileInfo last(ToQ(IniReadString(GetIniFileName(), "History", config_.fileNameKey, "")));
    // With no stored name, or one that no longer exists, the dialog keeps its default start
    // folder.
    if (last.isDir()) request.start = last.absoluteFilePath();
    else if (last.isFile()) request.start = last.absolutePath();
    const QString chosen = kv::ChooseFileName(this, request);
    if (!chosen.isEmpty()) InsertFileName(FromQ(chosen));
}

void TMemoTextEdit::InsertDate() {
    if (isReadOnly()) return;
    // The stored pattern may contain C-style escapes, which are decoded before formatting.
    const std::string pattern =
        DecodeCEscapesStr(IniReadString(GetIniFileName(), "Formats", config_.dateFmtKey, kDefaultDateFormat));
    QTextCursor cursor = textCursor();
    // Clearing the selection makes the date go in at the caret instead of replacing the selected
    // text.
    cursor.clearSelection();
    setTextCursor(cursor);
    InsertPlain(ToQ(FormatDateTime(pattern, Now())));
}

void TMemoTextEdit::ChooseFont() {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font(), this);
    // The font changes only when the dialog is confirmed.
    if (ok) setFont(chosen);
}

}  // namespace kv
