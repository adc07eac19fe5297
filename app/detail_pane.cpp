/*
 * Shows the selected record of the current list page as formatted text in a read-only browser, and
 * prints one or several selected records. List selection changes restart a 100 ms single-shot
 * timer that calls Refresh; Refresh skips the work when the page, first record and count are
 * unchanged, and otherwise builds the contact, memo or task view. The contact and memo views share
 * the ShowRecordDetail frame and write through the Writer class, which the print path also uses on
 * a separate document with the print section settings. Link spans gathered while writing are kept
 * in links_; a click or the pop-up menu looks up the links at a position into current_, which the
 * open, mail, dial and folder actions then use.
 */
#include "app/detail_pane.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <filesystem>

#include "app/record_lists.h"
#include "comm/dial_and_mail.h"
#include "core/datetime.h"
#include "core/errors.h"
#include "core/event_date.h"
#include "core/format.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/text1251.h"
#include "core/utils.h"
#include "kv_strings.h"
#include "platform/shell_open.h"
#include "ui/ask.h"
#include "ui/mail_report.h"
#include "ui/msgbox.h"
#include "ui/print_file.h"
#include "ui/qstr.h"

namespace kv {

namespace {
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kGray(128, 128, 128);

// The list font's size in points (a font given in pixels has none).
int BaseSize(const TDetailSettings& s) { return s.ListFont.pointSize() > 0 ? s.ListFont.pointSize() : 9; }
}  // namespace

// --- links -----------------------------------------------------------------------

std::string FindLinkAt(const StringList& spans, int position, bool mustExist, int* start, int* end) {
    // Returns the text of the first span whose range holds the position, end excluded; spans that
    // do not parse are skipped. For example, a span from 10 to 15 matches position 14 but not 15.
    for (const std::string& span : spans) {
        int s = 0, e = 0;
        std::string text;
        if (!ParseLinkSpan(span, s, e, text) || s > position || e <= position) continue;
        // A file link must exist to count, so a path that is gone is not taken as a link under the
        // mouse.
        if (mustExist && !LinkTargetExists(text)) continue;
        if (start) *start = s;
        if (end) *end = e;
        return text;
    }
    return {};
}

QUrl WebLinkUrl(const std::string& link) {
    QString text = ToQ(Trim(link));
    if (text.startsWith("www.", Qt::CaseInsensitive)) text.prepend("http://");
    // A "mailto:" link of record text keeps only its address.
    return RecordTextLink(QUrl(text, QUrl::TolerantMode));
}

// --- writing the text --------------------------------------------------------------
//
// Every line is appended with its own character format; "\r\n" inside a text
// becomes a block break, which the document counts as one position, so link
// spans and the painter's positions agree.
class DetailPane::Writer {
public:
    // With clear false and a document that already has text, writing continues in the block format
    // at the end of the document; this is how printed records follow one another in one document.
    Writer(QTextDocument& doc, const QFont& font, int size, int indent, bool clear)
        : doc_(doc), cursor_(&doc), size_(size) {
        if (clear) doc.clear();
        cursor_.movePosition(QTextCursor::End);
        // Font, indent and tabs are set only on an empty document, so a continued print keeps the
        // first record's layout.
        if (doc.isEmpty()) {
            QFont f = font;
            f.setPointSize(std::max(size, 1));
            doc.setDefaultFont(f);
            block_.setLeftMargin(indent);
            // The left margin is set before Tabs runs, because Tabs adds it to every tab position.
            block_.setTabPositions(Tabs(kDescriptionTab));
            cursor_.setBlockFormat(block_);
        } else {
            block_ = cursor_.blockFormat();
        }
    }

    // The lines that follow put a value after the first tab and its
    // description after the second: that one moves right of the widest
    // value, so a long web address never runs into its description.
    void AlignDescriptions(const StringList& items) {
        QFont f = doc_.defaultFont();
        f.setPointSize(std::max(size_, 1));
        const QFontMetrics metrics(f);
        int widest = 0;
        for (std::string_view item : items) widest = std::max(widest, metrics.horizontalAdvance(ToQ(ItemValue(item))));
        // The description tab is the larger of 200 and the value tab plus the widest value plus
        // the width of "WW". For example, a widest value of 250 px and "WW" of 20 px give 10 + 250
        // + 20 = 280.
        block_.setTabPositions(Tabs(std::max(kDescriptionTab, kValueTab + widest + metrics.horizontalAdvance("WW"))));
    }
    void ResetDescriptions() { block_.setTabPositions(Tabs(kDescriptionTab)); }

    int Position() const { return cursor_.position(); }

    void Text(const std::string& text, int sizeDelta = 0, const QColor& color = kBlack, bool bold = false,
              bool underline = false) {
        QTextCharFormat fmt;
        // A size delta that would bring the size to zero or below still gives a 1-point font.
        fmt.setFontPointSize(std::max(size_ + sizeDelta, 1));
        fmt.setForeground(color);
        fmt.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        fmt.setFontUnderline(underline);
        // Each line break in the text starts a new block with the current block format, so the
        // tabs set for a section apply to every one of its lines.
        const QStringList parts = ToQ(text).replace("\r\n", "\n").split('\n');
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0) cursor_.insertBlock(block_, fmt);
            cursor_.insertText(parts[i], fmt);
        }
    }
    void Line(const std::string& text, int sizeDelta = 0, const QColor& color = kBlack, bool bold = false,
              bool underline = false) {
        Text(text, sizeDelta, color, bold, underline);
        QTextCharFormat fmt;
        fmt.setFontPointSize(std::max(size_ + sizeDelta, 1));
        // The closing block break carries the line's size, so an empty Line with a delta makes a
        // gap of that height. For example, a size of 11 with a delta of 4 - 11 gives a 4-point
        // gap.
        cursor_.insertBlock(block_, fmt);
    }

private:
    static constexpr int kValueTab = 10;
    static constexpr int kDescriptionTab = 200;
    QList<QTextOption::Tab> Tabs(int description) const {
        QList<QTextOption::Tab> tabs;
        // Positions are measured from the block's left margin, so the tabs stay right of the
        // indent.
        const int indent = static_cast<int>(block_.leftMargin());
        for (int t : {kValueTab, description, description + 20, description + 40})
            tabs.append(QTextOption::Tab(indent + t, QTextOption::LeftTab));
        return tabs;
    }

    QTextDocument& doc_;
    QTextCursor cursor_;
    QTextBlockFormat block_;
    int size_;
};

// --- the pane ------------------------------------------------------------------------

DetailPane::DetailPane(IShellOpen& desktop, QWidget* parent)
    : QTextBrowser(parent), desktop_(desktop), menu_(new QMenu(this)) {
    menu_->setObjectName("DetailPopUpMenu");
    setReadOnly(true);
    // The browser does not follow links itself; a left click goes through ClickAt and the
    // settings.
    setOpenLinks(false);
    setUndoRedoEnabled(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    viewport()->setCursor(Qt::ArrowCursor);
    setToolTip(ToQ(LoadStr(Str::MenuDetailEditHint)));
    // The pane is read like a page: no text caret, even with the focus.
    setCursorWidth(0);
    // ChoosePrinter is a member that can be replaced; by default it shows the print dialog for one
    // copy and reports whether it was accepted.
    ChoosePrinter = [](QPrinter& printer, QWidget* owner) {
        printer.setCopyCount(1);
        QPrintDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    };
    // Selection changes only restart this timer, so a burst of them leads to one Refresh, 100 ms
    // after the last.
    timer_.setSingleShot(true);
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &DetailPane::Refresh);

    const auto action = [this](Str caption, auto slot) {
        QAction* a = menu_->addAction(ToQ(LoadStr(caption)));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    CopyAction = action(Str::MenuCopyDetailItemCap, [this] { copy(); });
    SelectAllAction = action(Str::MenuSelectAllDetailItemCap, [this] { selectAll(); });
    menu_->addSeparator();
    const Str sizes[4] = {Str::MenuSetBigFontDetailItemCap, Str::MenuSetMiddleFontDetailItemCap,
                          Str::MenuSetSmallFontDetailItemCap, Str::MenuSetVerySmallFontDetailItemCap};
    for (int i = 0; i < 4; ++i) {
        // The four items, in order, choose styles 1, 0, -1 and -2; UpdatePopupMenu maps the
        // current style back to an item.
        FontActions[i] = action(sizes[i], [this, i] { emit fontStyleChosen(1 - i); });
        FontActions[i]->setCheckable(true);
    }
    menu_->addSeparator();
    // The link actions act on current_, which FindLinksAt fills for the position under the
    // pointer.
    OpenLinkAction = action(Str::MenuOpenDetailLinkActionCap, &DetailPane::OpenDetailLink);
    MailAction = action(Str::MenuMailDetailActionCap, &DetailPane::MailDetail);
    OpenFileAction = action(Str::MenuOpenDetailFileActionCap, &DetailPane::OpenDetailFile);
    OpenFolderAction = action(Str::MenuOpenDetailFileFolderActionCap, &DetailPane::OpenDetailFileFolder);
    DialAction = action(Str::MenuDialDetailNumberActionCap, &DetailPane::DialDetailNumber);
    menu_->addSeparator();
    PrintAction = action(Str::MenuPrintDetailActionCap, [this] { PrintDetailActionExecute(); });
}

const TDetailSettings& DetailPane::Settings() const {
    static const TDetailSettings defaults;
    // Without settings_, a static default TDetailSettings is returned, so the reference stays
    // valid.
    return settings_ ? *settings_ : defaults;
}

void DetailPane::SetRecordLists(RecordLists* lists) {
    lists_ = lists;
    connect(lists, &RecordLists::listSelectionChanged, this, &DetailPane::ScheduleRefresh);
    // A new node's list: show its selection now, whatever was shown before.
    connect(lists, &RecordLists::nodeShown, this, [this] {
        Invalidate();
        Refresh();
    });
}

void DetailPane::ClearLinks() {
    for (auto& l : links_) l.clear();
    for (auto& c : current_) c.clear();
}

void DetailPane::ScheduleRefresh() {
    // Nothing is scheduled once the application is closing down.
    if (QCoreApplication::closingDown()) return;
    timer_.start();
}

void DetailPane::Refresh() {
    // While held_ is set, nothing is cleared or rebuilt, links included.
    if (held_) return;
    timer_.stop();
    // The links are cleared before the early returns, so a hidden pane or absent lists leaves no
    // old link to act on.
    ClearLinks();
    if (!lists_ || !panelShown_) return;
    const int page = lists_->CurrentPage();
    const std::vector<TAbstractRecord*> selected = lists_->SelectedRecords(page);
    // Keyed on the record itself: another record at the same row (a group
    // refilled, a page switched) must not keep the old text.
    const Key key{page, selected.empty() ? nullptr : selected.front(), static_cast<int>(selected.size())};
    // The same page, the same first record and the same count keep the text already shown.
    if (key == shownKey_) return;
    shownKey_ = key;
    const int count = key.count;
    // Pages other than contacts, memos and tasks leave the text as it was, with no links.
    switch (page) {
        case lpContacts: ShowContactDetail(static_cast<const TAddressRecord*>(key.record), count); break;
        case lpMemos: ShowMemoDetail(static_cast<const TMemosRecord*>(key.record), count); break;
        case lpTasks: BuildTaskDetail(static_cast<const TReminderRecord*>(key.record), count); break;
        default: break;
    }
}

namespace {

// A list section: heading, then "\t" + each item; the phones' values become
// phone links.
void ListSection(auto& w, Str heading, const StringList& items, StringList* valueSpans, const QColor& headColor) {
    if (items.empty()) return;
    // The tabs are aligned for this section's values and reset after it, so each section has its
    // own description column.
    w.AlignDescriptions(items);
    w.Line(LoadStr(heading), 0, headColor, true);
    for (const std::string& item : items) {
        w.Text("\t");
        // The span starts after the tab and covers only the value part of the item. For example, a
        // start of 40 and a value of 9 characters give a span from 40 to 49.
        const int start = w.Position();
        w.Line(item);
        if (valueSpans) {
            const std::string value = ItemValue(item);
            valueSpans->push_back(MakeLinkSpan(start, start + static_cast<int>(value.size()), value));
        }
    }
    w.ResetDescriptions();
    w.Line("");
}

void TextSection(auto& w, Str heading, const std::string& text, const QColor& headColor) {
    // A text of only blanks gives no section at all.
    if (Trim(text).empty()) return;
    w.Line(LoadStr(heading), 0, headColor, true);
    w.Line(text);
    w.Line("");
}

}  // namespace

// The frame shared by the contact and memo views: the printed heading, the
// notes for several or no selected records, the printed footer and, in the
// pane, the link pass and the scroll back to the top.
void DetailPane::ShowRecordDetail(bool hasRecord, int selectedCount, QTextDocument* target, bool printing,
                                  bool continued, QTextEdit::LineWrapMode wrap, int highlightTarget,
                                  const DetailBody& body) {
    const TDetailSettings& s = Settings();
    // Without a target, the pane's own document is written.
    QTextDocument& doc = target ? *target : *document();
    // pane holds only when writing the pane's document and not printing. It chooses the font style
    // offset, the 8 px indent (45 when printing), the selection notes, the link pass and the
    // scroll to the top.
    const bool pane = &doc == document() && !printing;
    const TDetailSections& o = printing ? s.Print : s.Details;
    try {
        if (pane) {
            ClearLinks();
            setLineWrapMode(wrap);
        }
        // Only the pane adds the user's font style to the base size. For example, a base of 9 with
        // style -1 gives 8 in the pane, while a print stays at 9.
        const int size = BaseSize(s) + (pane ? s.DetailFontStyle : 0);
        Writer w(doc, s.ListFont, size, pane ? 8 : 45, !(printing && continued));
        // The heading and its 4-point gap come only with a print that is not continued, that is, a
        // single printed record.
        if (printing && !continued) {
            w.Line(s.MainCaption, -2);
            w.Line("", 4 - size);
        }
        // In the pane, several selected records show only their count; the print path always
        // passes a count of 1.
        if (pane && selectedCount > 1) {
            w.Line(Format(LoadStr(Str::DetSelectedMany), {selectedCount}), 0, kGray);
        } else if (!hasRecord) {
            w.Line(LoadStr(Str::DetNoSelection));
        } else {
            body(w, pane, o);
        }
        // A single printed record ends with the print date. Each of several ends with a line of 59
        // "=", and PrintSelectedTo adds the date once after the last.
        if (printing && !continued)
            w.Line("\r\n" + LoadStr(Str::DetPrintDate) + DateTimeToStr(Now()) + "\r\n", -2);
        else if (printing)
            w.Line(std::string(59, '='), -2);
        // Link and user highlighting run only when one record's text was written to the pane.
        if (pane && hasRecord && selectedCount <= 1) FinishPane(highlightTarget);
    } catch (const std::exception&) {
        QApplication::beep();
    }
    if (pane) {
        moveCursor(QTextCursor::Start);
        verticalScrollBar()->setValue(0);
    }
}

void DetailPane::ShowContactDetail(const TAddressRecord* record, int selectedCount, QTextDocument* target,
                                   bool printing, bool continued) {
    const TDetailSettings& s = Settings();
    // The body runs only when record is not null, because ShowRecordDetail calls it only with
    // hasRecord.
    const auto body = [&](Writer& w, bool pane, const TDetailSections& o) {
        const TAddressRecord& r = *record;
        if (s.RecordID) w.Line(Format(LoadStr(Str::DetRecordId), {r.GetId()}), 0, kRed, true);
        // The pane shows the name 2 points larger in navy; a print shows it 4 points larger in
        // black, followed by an empty line.
        if (pane)
            w.Line(r.fio, 2, kNavy, true, true);
        else
            w.Line(r.fio + "\r\n", 4, kBlack, true, true);
        const QColor head = pane ? kNavy : kBlack;
        if (o.PrintContactGroup) w.Line(Format(LoadStr(Str::DetGroup), {r.group}), 0, head, true);
        // Phone links are gathered only in the pane, and only while web or local-file link
        // identification is on.
        const bool phoneLinks = pane && (s.Links.UseWWWLinksIdentification || s.Links.UseLocalFilesIdentification);
        if (o.PrintAddress) ListSection(w, Str::DetAddresses, SetCommaText(r.address), nullptr, kBlack);
        if (o.PrintPhones) ListSection(w, Str::DetPhones, r.phones, phoneLinks ? &links_[dlPhone] : nullptr, kBlack);
        if (o.PrintEmails) ListSection(w, Str::DetEmails, r.emails, nullptr, kBlack);
        if (o.PrintWebs) ListSection(w, Str::DetWebs, r.webs, nullptr, kBlack);
        if (o.PrintDates && !r.dates.empty()) {
            w.Line(LoadStr(Str::DetDates), 0, kBlack, true);
            for (std::string_view stored : r.dates) {
                TEventDate ev;
                try {
                    ev.LoadFromString(stored);
                } catch (const Exception&) {
                    continue;  // an unreadable date is passed over
                }
                w.Line(Format("\t%s\t%s", {DateToStr(ev.date), ev.description}));
            }
            w.Line("");
        }
        if (o.PrintAdditions) {
            StringList filled;
            // Only additions with text after their first tab are listed; an item without a tab, or
            // with only blanks after it, is left out.
            for (std::string_view item : r.additions) {
                const size_t tab = item.find('\t');
                if (tab != std::string::npos && !Trim(item.substr(tab + 1)).empty()) filled.emplace_back(item);
            }
            ListSection(w, Str::DetAdditions, filled, nullptr, kBlack);
        }
        if (o.PrintComments) {
            // A print lists the comment as the tabbed lines SetText gives; the pane shows it as
            // one text block under its heading.
            if (printing)
                ListSection(w, Str::DetComments, SetText(r.comment), nullptr, kBlack);
            else
                TextSection(w, Str::DetComments, r.comment, kBlack);
        }
    };
    ShowRecordDetail(record != nullptr, selectedCount, target, printing, continued, QTextEdit::NoWrap, htContacts,
                     body);
}

void DetailPane::ShowMemoDetail(const TMemosRecord* record, int selectedCount, QTextDocument* target,
                                bool printing, bool continued) {
    const TDetailSettings& s = Settings();
    const auto body = [&](Writer& w, bool pane, const TDetailSections& o) {
        const TMemosRecord& m = *record;
        // The record number is red in the pane and black in print.
        if (s.RecordID) w.Line(Format(LoadStr(Str::DetRecordId), {m.GetId()}), 0, printing ? kBlack : kRed, true);
        if (o.MemoCaption) w.Line(m.name, 2, pane ? kNavy : kBlack, true, true);
        if (o.MemoGroup) w.Line(Format(LoadStr(Str::DetGroup), {m.group}), 0, pane ? kNavy : kBlack, true);
        if (o.MemoLastModify)
            w.Line(Format(LoadStr(Str::DetLastModify),
                          {FormatDateTime("dd mmm yyyy (dddd), hh:mm:ss", m.modification)}));
        // An empty line separates the memo's heading lines from its text.
        w.Line("");
        w.Line(m.text);
    };
    // Memo text is wrapped to the pane's width; contacts keep their
    // tab-aligned lines.
    ShowRecordDetail(record != nullptr, selectedCount, target, printing, continued, QTextEdit::WidgetWidth,
                     htMemos, body);
}

// The task view is written only to the pane, never printed, and always starts from an empty
// document.
void DetailPane::BuildTaskDetail(const TReminderRecord* record, int selectedCount) {
    const TDetailSettings& s = Settings();
    try {
        ClearLinks();
        setLineWrapMode(QTextEdit::NoWrap);
        Writer w(*document(), s.ListFont, BaseSize(s) + s.DetailFontStyle, 8, true);
        const QColor c = s.TaskFontColor;
        if (selectedCount > 1) {
            w.Line(Format(LoadStr(Str::DetSelectedMany), {selectedCount}), 0, kGray);
        } else if (!record) {
            w.Line(LoadStr(Str::DetNoSelection));
        } else {
            const TReminderRecord& t = *record;
            if (s.RecordID) w.Line(Format(LoadStr(Str::DetRecordId), {t.GetId()}), 0, kRed, true);
            w.Line(LoadStr(Str::DetTaskHeading), 0, kNavy, true, true);
            w.Line(LoadStr(t.paused ? Str::DetTaskPaused : Str::DetTaskRunning), 0, c);
            w.Line(t.RecurrenceText(), 0, c);
            // The remind-again time is shown only for a message task with a snooze time set;
            // otherwise an empty line takes its place.
            if (t.action == kShowMessage && t.snooze_time != 0)
                w.Line(FormatDateTime(LoadStr(Str::DetRemindAgain), t.snooze_time), 0, kRed);
            else
                w.Line("");
            w.Line(LoadStr(Str::DetActionHeading), 0, c, true);
            w.Line(t.ActionDescription(), 0, c);
            if (t.action == kShowMessage && (t.autodelete || !t.association.empty())) {
                w.Line(LoadStr(Str::DetExtraHeading), 0, c, true);
                if (t.autodelete) w.Line(LoadStr(Str::DetAutoDelete), 0, c);
                // When AssociationName is set, it names the associated item; otherwise the stored
                // association text is shown.
                if (!t.association.empty())
                    w.Line(Format(LoadStr(Str::DetAssociation),
                                  {AssociationName ? AssociationName(t) : t.association}),
                           0, c);
            }
            if (t.playsound && !Trim(t.soundfile).empty()) {
                w.Line(LoadStr(Str::DetSoundHeading), 0, c, true);
                w.Line(t.GetSoundFileText(), 0, c);
            }
            w.Line(LoadStr(Str::DetNextRunHeading), 0, c, true);
            const TDateTime next = t.NextOccurrence();
            // kNoDate means there is no next run: a paused task is reported inactive, any other as
            // never running.
            if (next != kNoDate)
                w.Line(FormatDateTime("dd-mm-yyyy (dddd), hh:mm", next), 0, c);
            else
                w.Line(LoadStr(t.paused ? Str::DetTaskInactive : Str::DetTaskNever), 0, c);
            // Tasks get link highlighting only, with no user highlighters, and only when one task
            // is shown.
            ApplyLinkHighlighting(*document(), s.Links, links_[dlWeb], links_[dlMail], links_[dlFile]);
        }
    } catch (const std::exception&) {
        QApplication::beep();
    }
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
}

void DetailPane::FinishPane(int target) {
    const TDetailSettings& s = Settings();
    ApplyLinkHighlighting(*document(), s.Links, links_[dlWeb], links_[dlMail], links_[dlFile]);
    // User highlighters run only when rules_ is set, with the page kind (htContacts or htMemos) as
    // their target.
    if (rules_) ApplyUserHighlighters(*document(), *rules_, target);
}

// --- links under the mouse and the link actions -------------------------------------------

void DetailPane::FindLinksAt(int position) {
    // Searches all four link lists. Each kind keeps its own current_ text, so one position can
    // hold more than one kind; when any kind is found, the span of the last kind found is
    // selected, and Copy then takes it.
    int start = -1, end = -1;
    for (int k = 0; k < 4; ++k) {
        int s = -1, e = -1;
        // Only file links must exist to count.
        current_[k] = FindLinkAt(links_[k], position, k == dlFile, &s, &e);
        if (!current_[k].empty()) start = s, end = e;
    }
    if (start >= 0) {
        QTextCursor c = textCursor();
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
}

void DetailPane::ClickAt(int position) {
    FindLinksAt(position);
    if (!Settings().OpenLinksFromDetail) return;
    // A click opens only one kind of link: web first, then mail, then file. Phone links are never
    // dialled by a click.
    if (!current_[dlWeb].empty())
        OpenDetailLink();
    else if (!current_[dlMail].empty())
        MailDetail();
    else if (!current_[dlFile].empty())
        OpenDetailFile();
}

void DetailPane::OpenDetailLink() {
    const std::string link = Trim(current_[dlWeb]);
    if (link.empty()) {
        QApplication::beep();
        return;
    }
    // A WebHandler set by the window takes the link instead of the desktop.
    if (WebHandler) {
        WebHandler(link);
        return;
    }
    const QUrl url = WebLinkUrl(link);
    if (!url.isValid()) {
        QApplication::beep();
        return;
    }
    // The desktop may turn the link down later, once it has answered.
    const auto noProgram = [pane = QPointer<DetailPane>(this), url] {
        if (pane) ShowNoWebProgram(pane, url);
    };
    if (!desktop_.OpenUrl(url, noProgram)) noProgram();
}

void DetailPane::MailDetail() {
    const std::string address = Trim(current_[dlMail]);
    if (address.empty()) {
        QApplication::beep();
        return;
    }
    if (MailHandler) {
        MailHandler(address);
        return;
    }
    QUrl url;
    // The address becomes the path of a mailto URL.
    url.setScheme("mailto");
    url.setPath(ToQ(address));
    const auto noProgram = [pane = QPointer<DetailPane>(this)] {
        if (pane) ReportMailOutcome(pane, {MailOutcome::NoProgram, {}});
    };
    if (!desktop_.OpenUrl(url, noProgram)) noProgram();
}

namespace {
QString LocalPath(const std::string& link) { return LinkLocalPath(Trim(link)); }

// The error box keeps the codes it has always shown: 2 for a file that is
// not there or would not start, 31 for one no program opens.
void ReportOpenFailure(const QPointer<DetailPane>& pane, int code) {
    if (!pane) return;
    // The code is given to the message format twice.
    PromptsFor(pane)->Error(pane, ToQ(LoadStr(Str::TreeCaptionMain)),
                            ToQ(Format(LoadStr(Str::DetShellOpenError), {code, code})));
}

// Something that starts a program when opened, rather than a document.
bool IsRunnable(const QFileInfo& fi) {
    const QString suffix = fi.suffix().toLower();
    // Executables, .desktop launchers and .lnk shortcuts count as runnable; a folder never does,
    // because isFile is required.
    return fi.isFile() && (fi.isExecutable() || suffix == "desktop" || suffix == "lnk");
}
}  // namespace

void DetailPane::OpenDetailFile() { OpenFileLink(current_[dlFile]); }

void DetailPane::OpenFileLink(const std::string& link) {
    const QString path = LocalPath(link);
    const QFileInfo fi(path);
    // An empty path only beeps; a path to nothing reports code 2.
    if (path.isEmpty()) {
        QApplication::beep();
        return;
    }
    const auto failed = [pane = QPointer<DetailPane>(this)](int code) { ReportOpenFailure(pane, code); };
    // No program of the desktop takes the file: the desktop may say so later.
    const auto noProgram = [failed] { failed(31); };
    if (!fi.exists()) {
        failed(2);
        return;
    }
    bool opened = false;
    // The code stays 31 for documents and .desktop launchers; a program that is started directly
    // reports 2 when it fails.
    int code = 31;
    if (IsRunnable(fi)) {
        // The path comes from record text, perhaps from an imported file: it
        // runs only when the user says so.
        const QString question = ToQ(Format(LoadStr(Str::DetRunProgramQuestion), {FromQ(fi.absoluteFilePath())}));
        if (!PromptsFor(this)->AskYesNo(this, ToQ(LoadStr(Str::TreeCaptionMain)), question)) return;
        // A .desktop file is handed to the desktop to open; any other runnable is started
        // directly, with no arguments, in its own folder.
        const bool launcher = fi.suffix().toLower() == "desktop";
        opened = launcher ? desktop_.OpenFile(fi.absoluteFilePath(), noProgram)
                          : desktop_.StartProgram(fi.absoluteFilePath(), {}, fi.absolutePath());
        if (!launcher) code = 2;
    } else {
        opened = desktop_.OpenFile(fi.absoluteFilePath(), noProgram);
    }
    if (!opened) failed(code);
}

void DetailPane::OpenDetailFileFolder() {
    const QString path = LocalPath(current_[dlFile]);
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists()) {
        QApplication::beep();
        return;
    }
    // A folder link opens the folder itself; a file link opens the folder that holds it.
    const QString folder = fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath();
    const auto noProgram = [pane = QPointer<DetailPane>(this)] { ReportOpenFailure(pane, 31); };
    if (!desktop_.OpenFile(folder, noProgram)) noProgram();
}

std::string DetailPane::SelectedContactName() const {
    if (lists_) {
        const auto selected = lists_->SelectedRecords(lpContacts);
        // The first selected record of the contacts page is used, whatever page is current.
        if (!selected.empty()) return static_cast<const TAddressRecord*>(selected.front())->fio;
    }
    return LoadStr(Str::DetNoneName);
}

void DetailPane::DialDetailNumber() {
    // With no phone under the pointer, or no DialHandler, there is nothing to dial.
    if (current_[dlPhone].empty() || !DialHandler) {
        QApplication::beep();
        return;
    }
    DialHandler(current_[dlPhone], SelectedContactName());
}

void DetailPane::UpdatePopupMenu(int position) {
    const int style = Settings().DetailFontStyle;
    // The style maps to an item as follows: 1 or more gives big (0), 0 gives middle (1), -1 gives
    // small (2), and below -1 gives very small (3). For example, style -2 checks item 3.
    const int checked = style >= 1 ? 0 : style == 0 ? 1 : style == -1 ? 2 : 3;
    for (int i = 0; i < 4; ++i) FontActions[i]->setChecked(i == checked);
    // Pane text that starts with '-' disables printing and clears every current link, so no link
    // action shows.
    const bool placeholder = toPlainText().trimmed().startsWith('-');
    PrintAction->setEnabled(!placeholder);
    if (placeholder)
        for (auto& c : current_) c.clear();
    else
        FindLinksAt(position);
    // After the link under the pointer was selected: it is what Copy takes.
    CopyAction->setEnabled(textCursor().hasSelection());
    MailAction->setVisible(!current_[dlMail].empty());
    OpenLinkAction->setVisible(!current_[dlWeb].empty());
    OpenFolderAction->setVisible(!current_[dlFile].empty());
    DialAction->setVisible(!current_[dlPhone].empty() && DialHandler != nullptr);
    OpenFileAction->setVisible(!current_[dlFile].empty());
    // Open File shows for any file link, but is enabled only when the path is an existing regular
    // file.
    OpenFileAction->setEnabled(QFileInfo(LocalPath(current_[dlFile])).isFile());
}

// --- showing, hiding and printing --------------------------------------------------------

void DetailPane::SetPanelShown(bool shown) {
    panelShown_ = shown;
    // The list hints are off while the pane is shown and back on while it is hidden.
    if (lists_) lists_->SetHintsEnabled(!shown);
    if (!shown) return;
    // Showing the pane scrolls the current list row into view and forces a fresh text through the
    // timer.
    if (lists_) {
        if (RecordListView* view = lists_->View(lists_->CurrentPage()))
            if (view->currentIndex().isValid()) view->scrollTo(view->currentIndex());
    }
    Invalidate();
    ScheduleRefresh();
}

namespace {

// Raises, with the reason, when the printing failed or its file could not
// be put in place.
void PrintDocument(const QTextDocument& doc, QPrinter& printer) {
    // TPrintFile wraps the printer's output. Commit is reached only after a print without error,
    // because a failed print throws first.
    TPrintFile file(&printer);
    doc.print(&printer);
    if (printer.printerState() == QPrinter::Error) throw Exception(LoadStr(Str::DetPrintError));
    file.Commit();
}

// As the list print tells it: the reason, a file that could not be written
// named with its path.
void ReportPrintFailure(QWidget* window, const std::exception& e) {
    QApplication::beep();
    ShowError(window, std::string(e.what()));
}

}  // namespace

void DetailPane::PrintDetailTo(QPrinter& printer) {
    printer.setDocName(ToQ(Settings().MainCaption));
    PrintDocument(*document(), printer);
}

bool DetailPane::PrintSelectedTo(QPrinter& printer) {
    if (!lists_) return false;
    const int page = lists_->CurrentPage();
    const std::vector<TAbstractRecord*> selected = lists_->SelectedRecords(page);
    // Off the contacts and memos pages, or with no selection, nothing is printed and false is
    // returned.
    if ((page != lpContacts && page != lpMemos) || selected.empty()) return false;
    QTextDocument doc;
    const bool several = selected.size() > 1;
    // Each record is written with a count of 1 into one document. With several, each is continued,
    // so none clears the document or gets the heading.
    for (TAbstractRecord* r : selected) {
        if (page == lpContacts)
            ShowContactDetail(static_cast<TAddressRecord*>(r), 1, &doc, true, several);
        else
            ShowMemoDetail(static_cast<TMemosRecord*>(r), 1, &doc, true, several);
    }
    const TDetailSettings& s = Settings();
    // Several records end with one print date line, written after the last separator without
    // clearing the document.
    if (several) {
        Writer w(doc, s.ListFont, BaseSize(s), 45, false);
        w.Line(LoadStr(Str::DetPrintDate) + DateTimeToStr(Now()), -2);
    }
    printer.setDocName(ToQ(LoadStr(Str::TreeCaptionMain)));
    PrintDocument(doc, printer);
    return true;
}

void DetailPane::PrintDetailActionExecute() {
    QPrinter printer;
    if (!ChoosePrinter(printer, window())) return;
    try {
        PrintDetailTo(printer);
    } catch (const std::exception& e) {
        ReportPrintFailure(window(), e);
    }
}

void DetailPane::PrintActionExecute() {
    // The selection is checked before a printer is asked for, so no dialog opens when there is
    // nothing to print.
    if (!lists_ || lists_->SelectedRecords(lists_->CurrentPage()).empty()) return;
    QPrinter printer;
    if (!ChoosePrinter(printer, window())) return;
    try {
        PrintSelectedTo(printer);
    } catch (const std::exception& e) {
        ReportPrintFailure(window(), e);
    }
}

// --- input -------------------------------------------------------------------------------

namespace {
// The copy key copies the text selected in the pane; the window's copy
// command, which copies the whole record, would otherwise take the key first.
bool CopiesSelection(const QKeyEvent* event, const QTextEdit& pane) {
    return event->matches(QKeySequence::Copy) && pane.textCursor().hasSelection();
}
}  // namespace

bool DetailPane::event(QEvent* event) {
    // Accepting the ShortcutOverride lets the copy key reach keyPressEvent before the window's
    // copy shortcut.
    if (event->type() == QEvent::ShortcutOverride && CopiesSelection(static_cast<QKeyEvent*>(event), *this)) {
        event->accept();
        return true;
    }
    return QTextBrowser::event(event);
}

void DetailPane::keyPressEvent(QKeyEvent* event) {
    if (CopiesSelection(event, *this)) {
        copy();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // Navigation keys scroll the view instead of moving a caret: Return, Enter and Space page
    // down, and Backspace pages up.
    switch (event->key()) {
        case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
        case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return;
        case Qt::Key_Backspace: bar->triggerAction(QAbstractSlider::SliderPageStepSub); return;
        case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); return;
        case Qt::Key_End: bar->triggerAction(QAbstractSlider::SliderToMaximum); return;
        default: break;
    }
    // Typed characters go nowhere; keys with Ctrl go to the text browser.
    if (!event->text().isEmpty() && !(event->modifiers() & Qt::ControlModifier)) return;
    QTextBrowser::keyPressEvent(event);
}

void DetailPane::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // The press position is kept so that mouseReleaseEvent can tell a click from a drag.
    pressPos_ = event->pos();
    // Ctrl with a left press copies an existing selection and does not start a new one.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) &&
        textCursor().hasSelection()) {
        copy();
        return;
    }
    QTextBrowser::mousePressEvent(event);
}

void DetailPane::mouseReleaseEvent(QMouseEvent* event) {
    QTextBrowser::mouseReleaseEvent(event);
    // A move shorter than the drag distance counts as a click. For example, with a distance of 10,
    // a 3 px move opens a link, while a 12 px move is only a selection.
    const bool click = (event->pos() - pressPos_).manhattanLength() < QApplication::startDragDistance();
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && click)
        ClickAt(cursorForPosition(event->pos()).position());
}

void DetailPane::contextMenuEvent(QContextMenuEvent* event) {
    // The items are updated for the position under the pointer before the menu opens.
    UpdatePopupMenu(cursorForPosition(event->pos()).position());
    menu_->exec(event->globalPos());
}

}  // namespace kv
