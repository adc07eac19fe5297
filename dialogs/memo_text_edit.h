#pragma once
// The multi-line text of a memo and of a contact's remarks, with the
// editing commands both share: find, indent, line breaks, inserting a file,
// a file name or the date.  The text goes in and out as Windows-1251 with
// CR LF line ends, and never grows beyond 32768 bytes of that form.
#include <QPlainTextEdit>
#include <QString>
#include <string>

class QAction;
class QMenu;

namespace kv {

class TMemoTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    // Where the two editors differ.
    struct Config {
        const char* fileNameKey;  // section "History": the last inserted file name
        const char* dateFmtKey;   // section "Formats": the pattern of the date insert
        bool selectAllNeedsText;  // select all only when there is text
        bool wordWrapItem;        // the menu offers word wrap
    };
    static Config MemoConfig();
    static Config RemarksConfig();

    explicit TMemoTextEdit(Config config, QWidget* parent = nullptr);

    void SetText(const std::string& cp1251);
    std::string Text() const;
    // Bytes of Text().
    int ByteCount() const;
    void SetViewOnly(bool on);
    bool ViewOnly() const { return isReadOnly(); }
    void SetWordWrap(bool on);
    bool WordWrap() const { return lineWrapMode() != NoWrap; }

    // The commands, on the selection or at the caret.
    void IndentLines(int count);
    void UnindentLines(int count);
    void AddLineBreaks(int width);
    void DeleteLineBreaks();
    // Prompts for the search text, then searches from the start.
    void FindText();
    // Searches after the selection; a beep when nothing is found.
    void FindNextText();
    // Replaces the selection with a file's text: UTF-8 when it is valid,
    // else Windows-1251.  False, with an error shown and nothing changed,
    // when the file cannot be read.
    bool InsertFromFile(const QString& path);
    // Stores the name as the last one and inserts it at the caret, quoted
    // when it holds a blank.
    void InsertFileName(const std::string& name);
    void InsertDate();
    // Replaces the selection with text, cut to the room left under the limit.
    void InsertPlain(const QString& text);

    // The search text of find and find next: the editor's own unless it
    // shares one with the other multi-line editors of the run.
    std::string& SearchText() { return *searchText_; }
    void ShareSearchText(std::string& shared) { searchText_ = &shared; }

    QMenu* PopupMenu;
    QAction *FindMenuItem, *FindNextMenuItem, *CutItem, *CopyItem, *PasteItem, *PasteUnicodeItem, *DeleteItem,
        *DeleteLinebreaksItem, *AddLineBreaksItem, *IndentItem, *UnindentItem, *InsertFromFileItem,
        *InsertFileNameItem, *InsertDateItem, *SelectAllItem, *WordWrapItem, *FontItem;
    // Refreshes which commands can run now.
    void UpdateActions();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void CreateActions();
    void ReplaceSelection(const std::string& cp1251, bool selectResult);
    std::string SelectedCp1251() const;
    // Bytes the text may still take in place of the selection.
    int RoomFor() const;
    void ChooseFileToInsert();
    void ChooseFileName();
    void ChooseFont();

    Config config_;
    std::string ownSearchText_;
    std::string* searchText_ = &ownSearchText_;
};

}  // namespace kv
