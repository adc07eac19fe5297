#pragma once
// The detail pane below the record lists: the selected contact, memo or task
// as formatted read-only text in which web addresses, e-mail addresses, file
// paths and phone numbers are links.  It is rebuilt 100 ms after the
// selection settles, and only when the selection really changed.
#include <QAction>
#include <QMenu>
#include <QTextBrowser>
#include <QTimer>

class QPrinter;
#include <functional>
#include <string>

#include "core/highlighter_rules.h"
#include "core/strlist.h"
#include "ui/link_painter.h"

namespace kv {

class TAbstractRecord;
class TAddressRecord;
class TMemosRecord;
class TReminderRecord;
class RecordLists;
class IShellOpen;

// Which sections a contact or memo shows ("Details" for the pane, "Print" for
// printing).
struct TDetailSections {
    bool PrintAddress = true;
    bool PrintPhones = true;
    bool PrintEmails = true;
    bool PrintWebs = true;
    bool PrintDates = true;
    bool PrintAdditions = true;
    bool PrintComments = true;
    bool PrintContactGroup = true;
    bool MemoCaption = true;
    bool MemoGroup = true;
    bool MemoLastModify = true;
};

struct TDetailSettings {
    TDetailSections Details;
    TDetailSections Print;
    bool RecordID = false;  // "Print"/"RecordID": the ID line in both
    bool OpenLinksFromDetail = true;
    TLinkPainterOptions Links;  // also UseWWWLinksIdentification and friends
    int DetailFontStyle = 0;    // added to the list font's size
    QFont ListFont;             // the contact list's font
    QColor TaskFontColor = QColor(0, 0, 0);
    std::string MainCaption;    // the first line of a printout
};

// The four link kinds, in the order of the pane's link lists.
enum TDetailLinkKind : int { dlWeb = 0, dlMail = 1, dlFile = 2, dlPhone = 3 };

// The link whose span holds `position` (start <= position < end); with
// mustExist the unquoted target must be an existing file or folder.  Empty
// when there is none.
std::string FindLinkAt(const StringList& spans, int position, bool mustExist, int* start = nullptr,
                       int* end = nullptr);

// The address a web link opens: "www." links get "http://"; a link whose
// scheme is not one the shell may open gives an invalid URL.
QUrl WebLinkUrl(const std::string& link);

class DetailPane : public QTextBrowser {
    Q_OBJECT

public:
    // Links, documents and programs of the record open through `desktop`.
    explicit DetailPane(IShellOpen& desktop, QWidget* parent = nullptr);

    // What the pane reads; owned by the main window.
    void SetSettings(const TDetailSettings* settings) { settings_ = settings; }
    void SetRules(const TDetailHighlightersList* rules) { rules_ = rules; }
    // Connects to the lists' selection signals and reads their selection.
    void SetRecordLists(RecordLists* lists);

    // Building (ShowContactDetail, ShowMemoDetail, BuildTaskDetail).  A null
    // record with selectedCount 0 shows the no-selection line; a count above
    // 1 shows the selection count instead of a record.  `target` is the pane
    // itself unless printing into another document.
    void ShowContactDetail(const TAddressRecord* record, int selectedCount, QTextDocument* target = nullptr,
                           bool printing = false, bool continued = false);
    void ShowMemoDetail(const TMemosRecord* record, int selectedCount, QTextDocument* target = nullptr,
                        bool printing = false, bool continued = false);
    void BuildTaskDetail(const TReminderRecord* record, int selectedCount);

    // The link lists of the shown text ("%d\t%d\t%s").
    const StringList& Links(TDetailLinkKind kind) const { return links_[kind]; }
    // The links under a document position (FindLinksAtCaret); the current
    // link of each kind is kept for the actions.
    void FindLinksAt(int position);
    const std::string& CurrentLink(TDetailLinkKind kind) const { return current_[kind]; }

    // The selection-change path: restart the 100 ms timer.  Refresh builds
    // at once when the selection differs from the shown one.
    void ScheduleRefresh();
    void Refresh();
    // The next Refresh rebuilds even for an unchanged selection.
    void Invalidate() { shownKey_ = {}; }
    // Rebuilds now for the current selection (after a font size change).
    void Rebuild() {
        Invalidate();
        Refresh();
    }
    // ShowDetailPanel / HideDetailPanel: while the pane is hidden the lists
    // show hints and nothing is built; showing it brings the selected item
    // into view and refreshes.
    void SetPanelShown(bool shown);
    bool PanelShown() const { return panelShown_; }
    // GoToRecord changes several selections: hold the timer meanwhile.
    void SetRefreshHeld(bool held) { held_ = held; }
    bool RefreshPending() const { return timer_.isActive(); }

    // Link actions.  A plain click opens web and mail links and documents;
    // a program named in the text runs only after the user confirms it.
    void OpenDetailLink();
    void MailDetail();
    void OpenDetailFile();
    // Opens a file link's target (quotes removed): a document or folder with
    // the desktop's handler; a program, or a launcher file, only after the
    // user confirmed it by name.
    void OpenFileLink(const std::string& link);
    void OpenDetailFileFolder();
    void DialDetailNumber();
    // Left click release at a document position without keys held.
    void ClickAt(int position);

    // The handlers for web links, mail and dialling (the parts of the
    // program that open links, write mail and dial); without one, a web or
    // mail link goes to the desktop and the dial action is hidden.
    std::function<void(const std::string& link)> WebHandler;
    std::function<void(const std::string& address)> MailHandler;
    std::function<void(const std::string& number, const std::string& name)> DialHandler;
    // GetAssociationName of the record commands; without it the key is shown.
    std::function<std::string(const TReminderRecord& task)> AssociationName;

    QMenu* PopupMenu() const { return menu_; }
    // DetailPopUpMenuPopup: enables and shows the items for `position`.
    void UpdatePopupMenu(int position);

    QAction* CopyAction;
    QAction* SelectAllAction;
    QAction* FontActions[4];  // big, middle, small, very small (1, 0, -1, -2)
    QAction* OpenLinkAction;
    QAction* MailAction;
    QAction* OpenFileAction;
    QAction* OpenFolderAction;
    QAction* DialAction;
    QAction* PrintAction;

    // Printing.  The Execute forms ask with a print dialog first; the To
    // forms print to a prepared printer.  PrintSelected covers the contacts
    // and memos pages: one record alone, or every selected one after another.
    // How the printer is chosen: the print dialog with one copy; true when
    // the user confirmed it.
    std::function<bool(QPrinter& printer, QWidget* owner)> ChoosePrinter;
    void PrintDetailActionExecute();
    void PrintActionExecute();
    // Both raise, with the reason, when the printing fails; PrintSelectedTo
    // is false when there is nothing to print.
    void PrintDetailTo(QPrinter& printer);
    bool PrintSelectedTo(QPrinter& printer);

signals:
    // A size item was chosen: the new DetailFontStyle (the main window
    // stores it and rebuilds).
    void fontStyleChosen(int style);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Key {
        int page = -1;
        const void* record = nullptr;
        int count = -1;
        bool operator==(const Key&) const = default;
    };
    class Writer;
    // Writes one record's own lines: (writer, in the pane, sections shown).
    using DetailBody = std::function<void(Writer&, bool, const TDetailSections&)>;
    void ShowRecordDetail(bool hasRecord, int selectedCount, QTextDocument* target, bool printing, bool continued,
                          QTextEdit::LineWrapMode wrap, int highlightTarget, const DetailBody& body);
    const TDetailSettings& Settings() const;
    void ClearLinks();
    void FinishPane(int target);
    std::string SelectedContactName() const;

    const TDetailSettings* settings_ = nullptr;
    const TDetailHighlightersList* rules_ = nullptr;
    RecordLists* lists_ = nullptr;
    StringList links_[4];
    std::string current_[4];
    QTimer timer_;
    Key shownKey_;
    bool held_ = false;
    bool panelShown_ = true;
    QPoint pressPos_;
    IShellOpen& desktop_;
    QMenu* menu_;
};

}  // namespace kv
