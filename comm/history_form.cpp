/*
 * Shows the call, mail, web or clipboard history in a sortable list dialog and hands back the
 * chosen entry. The Show functions build the form, apply colours and icons, fill the list, run it
 * modally and then read SelectedPositions. SelectedPositions maps each selected row back to its
 * index in the source list through kPositionRole, so sorting never loses that link. The "clear"
 * command closes the dialog with kHistoryClearResult, and for call, mail and web histories
 * ShowHistory then empties the caller's list. CommandStateFor decides which commands are enabled;
 * it is asked again on every selection change and just before the popup menu opens.
 */
#include "comm/history_form.h"

#include <QApplication>
#include <QCollator>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "comm/beep.h"
#include "core/durable_file.h"
#include "core/settings_pool.h"
#include "core/text1251.h"
#include "dialogs/list_window_commands.h"
#include "kv_strings.h"
#include "ui/list_print.h"
#include "ui/file_dialog.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"

namespace kv {

namespace {

enum Column { kDateColumn = 0, kValueColumn = 1, kNoteColumn = 2 };
// Holds an entry's index in its source list on column 0. The role lies above Qt::UserRole, so it
// cannot collide with the item's text or icon.
constexpr int kPositionRole = Qt::UserRole + 1;

// The date column sorts by the entry's place in its list, the others by the
// locale's comparison of their texts.
class HistoryItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        // Compares by the tree's current sort column. An item not yet in a tree falls back to the
        // date column.
        const int column = treeWidget() ? treeWidget()->sortColumn() : kDateColumn;
        // The date column sorts by list position, not by date text. Entries 0, 1 and 2 come back
        // in list order however their dates are written.
        if (column == kDateColumn) return data(0, kPositionRole).toInt() < other.data(0, kPositionRole).toInt();
        // Created once on first use with the default locale, then shared by every comparison.
        static const QCollator collator;
        return collator.compare(text(column), other.text(column)) < 0;
    }
};

bool ChoosePrinterInDialog(QPrinter& printer, QWidget* owner) {
    // The copy count is reset to 1 before the dialog opens. The function returns true only when
    // the dialog is accepted.
    printer.setCopyCount(1);
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

void THistoryForm::ApplyLook(const HistoryLook& look) {
    QPalette palette = HistoryListView->palette();
    // An invalid colour in the look leaves the palette's current colour in place.
    if (look.listColor.isValid()) palette.setColor(QPalette::Base, look.listColor);
    if (look.listTextColor.isValid()) palette.setColor(QPalette::Text, look.listTextColor);
    HistoryListView->setPalette(palette);
    const std::pair<QAction*, const QIcon*> pictures[] = {{OkItem, &look.okIcon},
                                                          {ClearHistoryItem, &look.clearIcon},
                                                          {SaveToFileItem, &look.saveIcon},
                                                          {PrintListItem, &look.printIcon},
                                                          {SendToExcelItem, &look.excelIcon}};
    // Each menu action takes its icon from the look. A null icon leaves the action with none.
    for (const auto& [item, icon] : pictures) item->setIcon(*icon);
}

THistoryForm::THistoryForm(IShellOpen& desktop, HistoryMode mode, QWidget* parent)
    : TZTDialog(parent), HistoryImageList(16, 16, "HISTORYIMAGELIST"), desktop_(desktop), mode_(mode) {
    setObjectName("THistoryForm");
    HistoryListView = new QTreeWidget(this);
    HistoryListView->setObjectName("HistoryListView");
    HistoryListView->setRootIsDecorated(false);
    HistoryListView->setAllColumnsShowFocus(true);
    // The web and clipboard histories have no notes: their lists have no
    // note column.
    HistoryListView->setColumnCount(mode == HistoryMode::Webs || mode == HistoryMode::Clipboard ? 2 : 3);
    // Only the clipboard list allows several rows to be selected, which its Save command uses. The
    // other lists select one row.
    HistoryListView->setSelectionMode(mode == HistoryMode::Clipboard ? QAbstractItemView::ExtendedSelection
                                                                     : QAbstractItemView::SingleSelection);
    HistoryListView->header()->setSectionsClickable(true);
    // Sorting is not enabled on the tree. Rows keep the order they were filled in until a header
    // click calls SortByColumn.
    HistoryListView->header()->setSortIndicatorShown(false);
    HistoryListView->setContextMenuPolicy(Qt::CustomContextMenu);

    OKBtn = new QPushButton(this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName("CancelBtn");

    HistoryPopupMenu = new QMenu(this);
    OkItem = HistoryPopupMenu->addAction(QString());
    HistoryPopupMenu->addSeparator();
    ClearHistoryItem = HistoryPopupMenu->addAction(QString());
    SaveToFileItem = HistoryPopupMenu->addAction(QString());
    PrintListItem = HistoryPopupMenu->addAction(QString());
    HistoryPopupMenu->addSeparator();
    SendToExcelItem = HistoryPopupMenu->addAction(QString());
    const bool clipboard = mode == HistoryMode::Clipboard;
    // The clipboard history shows only Save. The other histories show Print and Excel instead.
    SaveToFileItem->setVisible(clipboard);
    PrintListItem->setVisible(!clipboard);
    SendToExcelItem->setVisible(!clipboard);
    SendToExcelItem->setEnabled(!clipboard);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(HistoryListView);
    layout->addLayout(buttons);
    resize(560, 360);

    // The user's image strip comes from the "History Images" key. An empty value leaves the choice
    // to LoadImageStripFromFileOrResource.
    const QString userStrip = ToQ(IniReadString(GetIniFileName(), kTuneupSection, "History Images", ""));
    LoadImageStripFromFileOrResource(HistoryImageList, "HISTORYIMAGELIST", userStrip);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The menu's OK clicks the button, so both end in the same accept.
    connect(OkItem, &QAction::triggered, OKBtn, &QPushButton::click);
    connect(ClearHistoryItem, &QAction::triggered, this, &THistoryForm::ClearHistoryItemClick);
    connect(SaveToFileItem, &QAction::triggered, this, &THistoryForm::SaveToFileItemClick);
    connect(PrintListItem, &QAction::triggered, this, &THistoryForm::PrintListItemClick);
    connect(SendToExcelItem, &QAction::triggered, this,
            [this] { SendListWindowToExcel(desktop_, this, *HistoryListView, windowTitle()); });
    connect(HistoryListView, &QTreeWidget::itemSelectionChanged, this, &THistoryForm::UpdateCommands);
    // A double-click accepts only while OK is enabled, so it keeps the same rules as
    // CommandStateFor.
    connect(HistoryListView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (OKBtn->isEnabled()) OKBtn->click();
    });
    connect(HistoryListView->header(), &QHeaderView::sectionClicked, this, &THistoryForm::SortByColumn);
    connect(HistoryListView, &QWidget::customContextMenuRequested, this, &THistoryForm::ShowPopup);
    Loaded();
}

void THistoryForm::ApplyLanguage() {
    const HistoryModeTexts& t = TextsOf(mode_);
    setWindowTitle(ToQ(LoadStr(t.caption)));
    OKBtn->setText(ToQ(LoadStr(t.ok)));
    OKBtn->setToolTip(ToQ(LoadStr(t.okHint)));
    OkItem->setText(ToQ(LoadStr(t.okItem)));
    CancelBtn->setText(ToQ(LoadStr(Str::HistCancelBtn)));
    QStringList labels = {ToQ(LoadStr(Str::HistColDate)), ToQ(LoadStr(t.valueColumn)), ToQ(LoadStr(Str::HistColNote))};
    // The labels are cut to the column count, so two-column lists lose the note header.
    HistoryListView->setHeaderLabels(labels.mid(0, HistoryListView->columnCount()));
    ClearHistoryItem->setText(ToQ(LoadStr(Str::HistClearHistoryItem)));
    SaveToFileItem->setText(ToQ(LoadStr(Str::HistSaveToFileItem)));
    PrintListItem->setText(ToQ(LoadStr(Str::HistPrintListItem)));
    SendToExcelItem->setText(ToQ(LoadStr(Str::HistSendToExcelItem)));
}

void THistoryForm::FillHistory(const StringList& entries) {
    HistoryListView->clear();
    // The icon index is the mode's enum value.
    const QIcon icon = HistoryImageList.Icon(static_cast<int>(mode_));
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const HistoryEntryParts parts = SplitHistoryEntry(entries[i]);
        auto* item = new HistoryItem(HistoryListView);
        item->setText(kDateColumn, ToQ(" " + parts.date));
        item->setText(kValueColumn, ToQ(parts.value));
        if (HistoryListView->columnCount() > kNoteColumn) item->setText(kNoteColumn, ToQ(parts.note));
        item->setIcon(kDateColumn, icon);
        // Set in fill order, before any sort, so row i initially maps to entries[i].
        item->setData(0, kPositionRole, i);
        const QString tip = PlainToolTip(ToQ(HistoryEntryTip(parts)));
        for (int c = 0; c < HistoryListView->columnCount(); ++c) item->setToolTip(c, tip);
    }
    // Selecting the first row lets OK work at once. An empty list leaves nothing selected.
    if (QTreeWidgetItem* first = HistoryListView->topLevelItem(0)) first->setSelected(true);
    UpdateCommands();
}

void THistoryForm::FillClipboard(const std::vector<ClipboardEntry>& items) {
    // Kept so that Save can write the full texts by position after any sorting.
    clipboard_ = items;
    HistoryListView->clear();
    const QIcon icon = HistoryImageList.Icon(static_cast<int>(HistoryMode::Clipboard));
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        auto* item = new HistoryItem(HistoryListView);
        item->setText(kDateColumn, ToQ(DateTimeToStr(items[i].stamp)));
        // The list shows ClipboardListLine's form of the text; the tooltip carries the whole text.
        item->setText(kValueColumn, ToQ(ClipboardListLine(items[i].text)));
        item->setIcon(kDateColumn, icon);
        item->setData(0, kPositionRole, i);
        const QString tip = PlainToolTip(ToQ(items[i].text));
        // The clipboard list always has two columns.
        for (int c = 0; c < 2; ++c) item->setToolTip(c, tip);
    }
    if (QTreeWidgetItem* first = HistoryListView->topLevelItem(0)) first->setSelected(true);
    UpdateCommands();
}

std::vector<int> THistoryForm::SelectedPositions() const {
    std::vector<int> positions;
    // Positions come in the current display order, so saved lines follow the on-screen sort rather
    // than list order.
    for (int i = 0; i < HistoryListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = HistoryListView->topLevelItem(i);
        if (item->isSelected()) positions.push_back(item->data(0, kPositionRole).toInt());
    }
    return positions;
}

void THistoryForm::UpdateCommands() {
    const int selected = static_cast<int>(HistoryListView->selectedItems().size());
    const HistoryCommandState state = CommandStateFor(mode_, selected);
    OKBtn->setEnabled(state.ok);
    OkItem->setEnabled(state.ok);
    SaveToFileItem->setEnabled(state.save);
    // The default action, shown in bold, is OK only while OK is allowed.
    HistoryPopupMenu->setDefaultAction(state.ok ? OkItem : nullptr);
}

void THistoryForm::SortByColumn(int column) {
    // Several selected rows are cleared before sorting. A single selected row is kept and scrolled
    // into view.
    if (HistoryListView->selectedItems().size() > 1) HistoryListView->clearSelection();
    HistoryListView->sortItems(column, Qt::AscendingOrder);
    const auto selected = HistoryListView->selectedItems();
    if (!selected.isEmpty()) HistoryListView->scrollToItem(selected.front());
}

void THistoryForm::ClearHistoryItemClick() {
    // A distinct dialog result lets ShowHistory tell "clear" from OK and Cancel, and empty the
    // list after the dialog closes.
    if (ConfirmYesNo(this, LoadStr(TextsOf(mode_).clearQuestion))) done(kHistoryClearResult);
}

void THistoryForm::SaveToFileItemClick() {
    // Only the clipboard history saves; for the others the menu item is hidden, and this path just
    // beeps.
    if (mode_ != HistoryMode::Clipboard) {
        DesktopBeep();
        return;
    }
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::SaveFile;
    request.title = ToQ(LoadStr(Str::HistSaveTitle));
    request.filters = FileDialogFilters(ToQ(LoadStr(Str::HistSaveFilter)));
    const QString fileName = ChooseFileName(this, request);
    if (fileName.isEmpty()) return;
    // Linux text files are UTF-8; the lines keep the CR LF ends of the
    // program's other text files.
    std::string bytes;
    // Each selected text becomes one UTF-8 line ending in CR LF: three selected rows give three
    // lines.
    for (int position : SelectedPositions()) bytes += Cp1251ToUtf8(clipboard_.at(position).text) + "\r\n";
    try {
        // encodeName gives the chosen name in the local 8-bit file-name encoding for the path.
        WriteUserFile(std::filesystem::path(QFile::encodeName(fileName).toStdString()), bytes);
    } catch (const std::exception& e) {
        ShowError(this, std::string(e.what()));
    }
}

void THistoryForm::PrintListItemClick() {
    QPrinter printer;
    // A set choosePrinter hook replaces the dialog. A cancel returns without printing.
    if (!(choosePrinter ? choosePrinter(printer, this) : ChoosePrinterInDialog(printer, this))) return;
    try {
        // Prints from the list's model in the list's font. Errors are shown in a box rather than
        // raised.
        TListViewPrint print(HistoryListView->model(), HistoryListView->font());
        PrepareStandardListPrint(print, FromQ(windowTitle()), HistoryListView->topLevelItemCount());
        print.SetPrinter(&printer);
        print.Print();
    } catch (const std::exception& e) {
        ShowError(this, std::string(e.what()));
    }
}

void THistoryForm::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    // Done on show, because the viewport's width is known only then.
    FitColumns();
    HistoryListView->setFocus();
}

void THistoryForm::FitColumns() {
    const int client = HistoryListView->viewport()->width();
    if (mode_ == HistoryMode::Clipboard) {
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // 150 pixels, or what the dates need in this font: a date is never cut.
        HistoryListView->resizeColumnToContents(kDateColumn);
        const int date = std::max(150, HistoryListView->columnWidth(kDateColumn));
        HistoryListView->setColumnWidth(kDateColumn, date);
        // Worked example: a client width of 540, date 150 and scroll bar 16 give a value column of
        // 540 - 150 - 16 - 4 = 370. The width never falls below 40.
        HistoryListView->setColumnWidth(kValueColumn, std::max(40, client - date - scrollBar - 4));
    } else {
        // Call, mail and web lists size each column to its contents.
        for (int c = 0; c < HistoryListView->columnCount(); ++c) HistoryListView->resizeColumnToContents(c);
    }
}

void THistoryForm::ShowPopup(const QPoint& at) {
    // Run again so the menu's enabled states match the selection at the moment of the right-click.
    UpdateCommands();
    // The request's point is in viewport coordinates, so it is mapped from the viewport to the
    // screen.
    HistoryPopupMenu->popup(HistoryListView->viewport()->mapToGlobal(at));
}

namespace {

// Shows a history of modes 0-2; on OK the selected entry's parts.
bool ShowHistory(IShellOpen& desktop, QWidget* owner, const HistoryLook& look, HistoryMode mode, StringList& list,
                 HistoryEntryParts& chosen) {
    // The unique_ptr deletes the form on return even though it has a parent.
    std::unique_ptr<THistoryForm> form(new THistoryForm(desktop, mode, owner));
    form->ApplyLook(look);
    form->FillHistory(list);
    const int result = form->exec();
    if (result == kHistoryClearResult) {
        // "Clear" empties the caller's list through the reference and reports nothing chosen.
        list.clear();
        return false;
    }
    if (result != QDialog::Accepted) return false;
    const std::vector<int> selected = form->SelectedPositions();
    // Exactly one row must be selected, with a position inside the list; otherwise nothing is
    // chosen.
    if (selected.size() != 1 || selected.front() >= static_cast<int>(list.size())) return false;
    chosen = SplitHistoryEntry(list[selected.front()]);
    return true;
}

}  // namespace

bool ShowCallHistory(IShellOpen& desktop, QWidget* owner, const HistoryLook& look, ActionHistories& histories,
                     std::string& number, std::string& contactName) {
    HistoryEntryParts parts;
    if (!ShowHistory(desktop, owner, look, HistoryMode::Calls, histories.calls, parts)) return false;
    // The entry's value is the number and its note is the contact's name.
    number = parts.value;
    contactName = parts.note;
    return true;
}

bool ShowMailHistory(IShellOpen& desktop, QWidget* owner, const HistoryLook& look, ActionHistories& histories,
                     std::string& address, std::string& name) {
    HistoryEntryParts parts;
    if (!ShowHistory(desktop, owner, look, HistoryMode::Mails, histories.mails, parts)) return false;
    // The value is the address and the note is the name.
    address = parts.value;
    name = parts.note;
    return true;
}

bool ShowWebHistory(IShellOpen& desktop, QWidget* owner, const HistoryLook& look, ActionHistories& histories,
                    std::string& link) {
    HistoryEntryParts parts;
    if (!ShowHistory(desktop, owner, look, HistoryMode::Webs, histories.webs, parts)) return false;
    // Web entries have no note; only the value is returned.
    link = parts.value;
    return true;
}

int ShowClipboardHistory(IShellOpen& desktop, QWidget* owner, const HistoryLook& look,
                         const std::vector<ClipboardEntry>& items) {
    std::unique_ptr<THistoryForm> form(new THistoryForm(desktop, HistoryMode::Clipboard, owner));
    form->ApplyLook(look);
    form->FillClipboard(items);
    const int result = form->exec();
    if (result == QDialog::Accepted) {
        const std::vector<int> selected = form->SelectedPositions();
        // Only a single selected entry goes to the clipboard. An OK with several rows selected
        // copies nothing.
        if (selected.size() == 1) SetClipboardText(items.at(selected.front()).text);
    }
    // The raw dialog result is returned, kHistoryClearResult included, so clearing the clipboard
    // history is left to the caller.
    return result;
}

}  // namespace kv
