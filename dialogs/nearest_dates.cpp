/*
 * Shows a list of contacts' upcoming dates around a base date, in a day, week or month view, and
 * lets the user jump to the chosen contact. FillEvents rebuilds the list from CollectNearestDates
 * into rows_. Each list item keeps its index in rows_, so CompareRows and SelectedContactKey can
 * reach the row behind an item whatever the sort order. The view buttons, the arrows and the date
 * field all end in SetBaseDate or SetViewMode, and both refresh the captions and then refill the
 * list. ShowNearestDates allows only one such window, runs it modally, and opens the chosen
 * contact only after the form has been destroyed.
 */
#include "dialogs/nearest_dates.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCollator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/records.h"
#include "core/settings_pool.h"
#include "kv_strings.h"
#include "ui/image_strips.h"
#include "ui/column_fit.h"
#include "ui/date_field.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"

namespace kv {

namespace {

// Matches the order of the captions set in UpdateInfo and of the cells given to AddRow.
enum Column { kDateColumn = 0, kContactColumn = 1, kEventColumn = 2, kDaysColumn = 3 };
// The row's index in rows_, stored on column 0 of each item.
constexpr int kRowRole = Qt::UserRole + 1;
// Settings section and key for the view mode, read only for a window opened by hand.
constexpr const char* kSection = "NearestDates";
constexpr const char* kModeKey = "Mode";


// A glyph the program does not have falls back to the style's arrow, or to
// a short text for the views.
QToolButton* SpeedButton(QWidget* parent, const char* name, const char* glyph, const char* fallback,
                         QStyle::StandardPixmap arrow = QStyle::SP_CustomBase) {
    // SP_CustomBase works as "no arrow": such a button shows the fallback text when it has no
    // glyph.
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    if (HasBitmapResource(glyph)) LoadGlyphFromResource(button, glyph);
    else if (arrow != QStyle::SP_CustomBase) button->setIcon(button->style()->standardIcon(arrow));
    else button->setText(fallback);
    return button;
}

}  // namespace

TNearestDatesForm::TNearestDatesForm(IListWindowHost& host, QWidget* owner, bool interactive)
    : TZTDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), host_(host) {
    setObjectName("TNearestDatesForm");
    BaseDate = Date();

    ChangeDatePanel = new QWidget(this);
    ChangeDatePanel->setObjectName("ChangeDatePanel");
    Day_SpeedButton = SpeedButton(ChangeDatePanel, "Day_SpeedButton", "BUTTON_VIEW_DAY", "1");
    Week_SpeedButton = SpeedButton(ChangeDatePanel, "Week_SpeedButton", "BUTTON_VIEW_WEEK", "7");
    Month_SpeedButton = SpeedButton(ChangeDatePanel, "Month_SpeedButton", "BUTTON_VIEW_MONTH", "31");
    PSpeedButton = SpeedButton(ChangeDatePanel, "PSpeedButton", "BUTTON_LEFTARROU_GLYPH", "<", QStyle::SP_ArrowLeft);
    NSpeedButton = SpeedButton(ChangeDatePanel, "NSpeedButton", "BUTTON_RIGHTARROU_GLYPH", ">", QStyle::SP_ArrowRight);
    // The ids 0, 1 and 2 are cast to DatesView when a button is clicked, and SetViewMode finds the
    // button by the same cast, so they must follow DatesView's order.
    viewButtons_ = new QButtonGroup(this);
    viewButtons_->setExclusive(true);
    for (QAbstractButton* b : {Day_SpeedButton, Week_SpeedButton, Month_SpeedButton}) b->setCheckable(true);
    viewButtons_->addButton(Day_SpeedButton, 0);
    viewButtons_->addButton(Week_SpeedButton, 1);
    viewButtons_->addButton(Month_SpeedButton, 2);
    Day_SpeedButton->setChecked(true);
    DtPickerLabel = new QLabel(ChangeDatePanel);
    DateTimePicker = new DateField(ChangeDatePanel);
    DateTimePicker->setObjectName("DateTimePicker");
    DtPickerLabel->setBuddy(DateTimePicker->Edit());
    InfoLabel = new QLabel(ChangeDatePanel);
    InfoLabel->setObjectName("InfoLabel");
    InfoLabel->setAlignment(Qt::AlignCenter);
    InfoLabel->setTextFormat(Qt::PlainText);
    // Hidden in the day view, it keeps its place, so the date box stays by
    // its caption instead of moving to the window's edge.
    QSizePolicy infoPolicy = InfoLabel->sizePolicy();
    infoPolicy.setRetainSizeWhenHidden(true);
    InfoLabel->setSizePolicy(infoPolicy);
    InfoLabel->hide();
    // The row of the date's edit is the top of the panel: the field's red
    // line below it has the room under the buttons.
    const int height = DateTimePicker->Edit()->sizeHint().height();
    for (QWidget* w : {static_cast<QWidget*>(Day_SpeedButton), static_cast<QWidget*>(Week_SpeedButton),
                       static_cast<QWidget*>(Month_SpeedButton), static_cast<QWidget*>(PSpeedButton),
                       static_cast<QWidget*>(NSpeedButton), static_cast<QWidget*>(DtPickerLabel),
                       static_cast<QWidget*>(InfoLabel)})
        w->setFixedHeight(height);
    auto* panel = new QHBoxLayout(ChangeDatePanel);
    panel->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(Day_SpeedButton), static_cast<QWidget*>(Week_SpeedButton),
                       static_cast<QWidget*>(Month_SpeedButton), static_cast<QWidget*>(PSpeedButton),
                       static_cast<QWidget*>(NSpeedButton), static_cast<QWidget*>(DtPickerLabel),
                       static_cast<QWidget*>(DateTimePicker)})
        panel->addWidget(w, 0, Qt::AlignTop);
    // The info label's stretch takes the spare width, keeping the other controls packed at the
    // left.
    panel->addWidget(InfoLabel, 1, Qt::AlignTop);
    // A window opened automatically has no date controls and shows only the list.
    ChangeDatePanel->setVisible(interactive);

    NoDataLabel = new QLabel(this);
    NoDataLabel->setObjectName("NoDataLabel");
    NoDataLabel->setEnabled(false);
    NoDataLabel->hide();

    EventsListView = new TRecordsListView(this);
    EventsListView->setObjectName("EventsListView");
    EventsListView->setColumnCount(4);
    // Single selection: SelectedContactKey reads the first selected item.
    EventsListView->setSelectionMode(QAbstractItemView::SingleSelection);
    EventsListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The columns follow the captions and the rows of each view.
    columnFitter_ = new ColumnFitter(EventsListView);
    // Every sort the view performs goes through CompareRows.
    EventsListView->SetCompare([this](const QTreeWidgetItem& a, const QTreeWidgetItem& b, int column) {
        return CompareRows(a, b, column);
    });

    CloseBtn = new QPushButton(this);
    CloseBtn->setObjectName("CloseBtn");
    CloseBtn->setDefault(true);

    ListPopupMenu = new QMenu(this);
    GotoRecItem = ListPopupMenu->addAction(QString());
    ListPopupMenu->addSeparator();
    PrintListItem = ListPopupMenu->addAction(QString());
    SendToExcelItem = ListPopupMenu->addAction(QString());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ChangeDatePanel);
    // With no events it takes the list's room, so the date stays at the top.
    layout->addWidget(NoDataLabel, 1);
    layout->addWidget(EventsListView, 1);
    layout->addLayout(buttons);
    resize(560, 320);

    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Accepting the dialog makes ShowNearestDates read the selected contact and go to it.
    connect(GotoRecItem, &QAction::triggered, this, &QDialog::accept);
    connect(PrintListItem, &QAction::triggered, this, &TNearestDatesForm::PrintListItemClick);
    connect(SendToExcelItem, &QAction::triggered, this, &TNearestDatesForm::SendToExcelItemClick);
    connect(EventsListView, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(EventsListView, &QTreeWidget::itemSelectionChanged, this, &TNearestDatesForm::UpdateCommands);
    connect(EventsListView, &QWidget::customContextMenuRequested, this, &TNearestDatesForm::ShowPopup);
    connect(EventsListView->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Ctrl held while clicking a column header sets full-date order for the date column.
        SortByColumn(column, QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    });
    connect(viewButtons_, &QButtonGroup::idClicked, this,
            [this](int id) { SetViewMode(static_cast<DatesView>(id)); });
    connect(PSpeedButton, &QAbstractButton::clicked, this, [this] { StepInterval(-1); });
    connect(NSpeedButton, &QAbstractButton::clicked, this, [this] { StepInterval(1); });
    // A date typed whole moves the lists; a day not in the calendar is said
    // under the field and moves nothing.
    connect(DateTimePicker, &DateField::dateEdited, this, &TNearestDatesForm::SetBaseDate);

    Loaded();
}

TNearestDatesForm::~TNearestDatesForm() {
    // The host is notified when the window is destroyed, and so after every way of closing it.
    host_.Post(ListWindowMsg::SyncTrayState);
}

void TNearestDatesForm::ApplyLanguage() {
    setWindowTitle(ToQ(LoadStr(Str::NdCaption)));
    CloseBtn->setText(ToQ(LoadStr(Str::NdCloseBtn)));
    NoDataLabel->setText(ToQ(LoadStr(Str::NdNoData)));
    GotoRecItem->setText(ToQ(LoadStr(Str::NdGotoRecItem)));
    GotoRecItem->setStatusTip(ToQ(LoadStr(Str::NdGotoRecItemHint)));
    PrintListItem->setText(ToQ(LoadStr(Str::NdPrintListItem)));
    PrintListItem->setStatusTip(ToQ(LoadStr(Str::NdPrintListItemHint)));
    SendToExcelItem->setText(ToQ(LoadStr(Str::NdSendToExcelItem)));
    Day_SpeedButton->setToolTip(ToQ(LoadStr(Str::NdDayBtnHint)));
    Week_SpeedButton->setToolTip(ToQ(LoadStr(Str::NdWeekBtnHint)));
    Month_SpeedButton->setToolTip(ToQ(LoadStr(Str::NdMonthBtnHint)));
    PSpeedButton->setToolTip(ToQ(LoadStr(Str::NdPrevBtnHint)));
    NSpeedButton->setToolTip(ToQ(LoadStr(Str::NdNextBtnHint)));
    DtPickerLabel->setText(ToQ(LoadStr(Str::NdDateLabel)));
    // Also resets the column captions and the info text in the current language.
    UpdateInfo();
}

void TNearestDatesForm::ApplyLook(const ListLook& look) { EventsListView->ApplyLook(look); }

void TNearestDatesForm::FillEvents() {
    // Sorting is off during the refill so rows are not re-sorted on each insert. With no contact
    // list, the list is empty.
    EventsListView->setSortingEnabled(false);
    EventsListView->clear();
    rows_ = ContactsList ? CollectNearestDates(*ContactsList, ViewMode, BaseDate) : std::vector<NearestDateRow>{};
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const NearestDateRow& row = rows_[i];
        QTreeWidgetItem* item = EventsListView->AddRow(
            {ToQ(DateToStr(row.date)), ToQ(row.contact->fio), ToQ(row.description), QString::number(row.days)},
            row.contact->GetHintText());
        // The index is stored so the row survives any later reordering of the items.
        item->setData(0, kRowRole, i);
        if (ContactImages) item->setIcon(0, ContactImages->Icon(row.contact->icon));
    }
    // A refill shows the list's own order until a column is chosen again.
    columnSort_ = false;
    // With columnSort_ false, CompareRows ignores the column and uses the view's default order.
    EventsListView->sortItems(kDateColumn, Qt::AscendingOrder);
    const bool empty = rows_.empty();
    NoDataLabel->setVisible(empty);
    EventsListView->setVisible(!empty);
    // Before it is shown the window grows to show every row whole, within
    // the screen; once shown, the columns share the width the user gave it.
    if (!isVisible() && !empty) WidenToColumns(columnFitter_->ContentsWidth());
    UpdateCommands();
}

// The window width needed is the columns' width plus twice the frame, one scroll bar's width and
// the layout's side margins. It is capped at 90% of the screen's available width, and the window
// never shrinks. Example: 500 + 19 + 22 = 541 on a 1280-wide screen (cap 1152) widens a 520-wide
// window to 541, while a 560-wide one stays 560.
void TNearestDatesForm::WidenToColumns(int columns) {
    const int frame = 2 * EventsListView->frameWidth() +
                      EventsListView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, EventsListView);
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    int want = columns + frame + margins.left() + margins.right();
    if (const QScreen* screen = this->screen()) want = std::min(want, screen->availableGeometry().width() * 9 / 10);
    resize(std::max(width(), want), height());
}

int TNearestDatesForm::GetEventsCount() const { return static_cast<int>(rows_.size()); }

void TNearestDatesForm::LoadViewMode() {
    // Defaults to stored value 0 when the setting is absent. DatesViewFromSetting turns the number
    // into a view.
    SetViewMode(DatesViewFromSetting(IniReadInteger(GetIniFileName(), kSection, kModeKey, 0)));
}

void TNearestDatesForm::SaveViewMode() const {
    IniWriteInteger(GetIniFileName(), kSection, kModeKey, static_cast<int>(ViewMode));
}

std::string TNearestDatesForm::SelectedContactKey() const {
    const auto selected = EventsListView->selectedItems();
    if (selected.isEmpty()) return {};
    const int row = selected.front()->data(0, kRowRole).toInt();
    // An index outside rows_ gives an empty key, the same as having no selection.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    return rows_[row].contact->RecordKey();
}

void TNearestDatesForm::SetViewMode(DatesView view) {
    ViewMode = view;
    if (QAbstractButton* b = viewButtons_->button(static_cast<int>(view))) b->setChecked(true);
    // The info label is made bold every time the view changes.
    QFont bold = InfoLabel->font();
    bold.setBold(true);
    InfoLabel->setFont(bold);
    // The captions change before the refill, so the column widths fitted in FillEvents use the
    // captions of the new view.
    UpdateInfo();
    FillEvents();
}

// The direction is -1 for the back arrow and 1 for the forward arrow. StepBaseDate gives the new
// date for the current view.
void TNearestDatesForm::StepInterval(int direction) { SetBaseDate(StepBaseDate(ViewMode, BaseDate, direction)); }

void TNearestDatesForm::SetBaseDate(TDateTime date) {
    // Removes the time of day, so the base date is a whole day.
    date = DateOf(date);
    // Not while the user is typing that very date: the text stays as typed.
    if (DateTimePicker->Date() != date) DateTimePicker->SetDate(date);
    BaseDate = date;
    UpdateInfo();
    FillEvents();
}

void TNearestDatesForm::UpdateInfo() {
    // The info text is shown in the week and month views only.
    InfoLabel->setVisible(ViewMode != DatesView::Day);
    InfoLabel->setText(ToQ(DatesInfoText(ViewMode, BaseDate)));
    // Sets the four captions and returns the sum of their size hints.
    const auto setCaptions = [this](Str fourth) {
        EventsListView->setHeaderLabels({ToQ(LoadStr(Str::NdColDate)), ToQ(LoadStr(Str::NdColContact)),
                                         ToQ(LoadStr(Str::NdColEvent)), ToQ(LoadStr(fourth))});
        int total = 0;
        for (int c = 0; c < EventsListView->header()->count(); ++c)
            total += EventsListView->header()->sectionSizeHint(c);
        return total;
    };
    // The captions differ by view and language: the window opens wide
    // enough for the captions of every view.
    if (!isVisible()) WidenToColumns(std::max(setCaptions(Str::NdColDaysLeft), setCaptions(Str::NdColDaysBefore)));
    setCaptions(ViewMode == DatesView::Day ? Str::NdColDaysLeft : Str::NdColDaysBefore);
}

void TNearestDatesForm::UpdateCommands() { GotoRecItem->setEnabled(!EventsListView->selectedItems().isEmpty()); }

// Always ascending. The view then scrolls so the selected row stays in sight.
void TNearestDatesForm::SortByColumn(int column, bool full_dates) {
    fullDateSort_ = full_dates;
    columnSort_ = true;
    EventsListView->sortItems(column, Qt::AscendingOrder);
    const auto selected = EventsListView->selectedItems();
    if (!selected.isEmpty()) EventsListView->scrollToItem(selected.front());
}

int TNearestDatesForm::CompareRows(const QTreeWidgetItem& a, const QTreeWidgetItem& b, int column) const {
    const int ia = a.data(0, kRowRole).toInt(), ib = b.data(0, kRowRole).toInt();
    const NearestDateRow& ra = rows_.at(ia);
    const NearestDateRow& rb = rows_.at(ib);
    // Equal keys keep the fill order, so every order is stable.
    auto tie = [&](int order) { return order != 0 ? order : ia - ib; };
    // Before any column is chosen, rows compare by their default order key for the view and base
    // date.
    if (!columnSort_)
        return tie(DefaultOrderKey(ra.date, ViewMode, BaseDate) - DefaultOrderKey(rb.date, ViewMode, BaseDate));
    switch (column) {
        case kDateColumn: return tie(CompareEventDates(ra.date, rb.date, fullDateSort_, Now()));
        case kDaysColumn: return tie(ra.days - rb.days);
        default: {
            // Contact and event texts are compared with a Russian-locale collator, ignoring case.
            // It is created once and shared by every sort.
            static const QCollator collator = [] {
                QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
                c.setCaseSensitivity(Qt::CaseInsensitive);
                return c;
            }();
            return tie(collator.compare(a.text(column), b.text(column)));
        }
    }
}

void TNearestDatesForm::ShowPopup(const QPoint& at) {
    UpdateCommands();
    // The point arrives in viewport coordinates and is mapped to the screen. popup does not block.
    ListPopupMenu->popup(EventsListView->viewport()->mapToGlobal(at));
}

void TNearestDatesForm::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    // Raised and activated so it comes to the front when it opens.
    raise();
    activateWindow();
    if (DateTimePicker->Date() != BaseDate) DateTimePicker->SetDate(BaseDate);
    // The first row is selected before sorting, so Go to record works at once and the sort scrolls
    // it into view.
    if (QTreeWidgetItem* first = EventsListView->topLevelItem(0)) first->setSelected(true);
    // When the window opens, the list is sorted by the days column, replacing the default order
    // used while filling.
    SortByColumn(kDaysColumn, false);
    UpdateCommands();
}

void TNearestDatesForm::done(int result) {
    // The icon flash stops however the dialog closes, whether by Close, accept or reject.
    host_.Post(ListWindowMsg::StopIconFlash);
    TZTDialog::done(result);
}

void TNearestDatesForm::PrintListItemClick() {
    // The print title is made from the view and base date, and the summary from the number of
    // rows.
    PrintListWindow(host_, this, *EventsListView, DatesPrintTitle(ViewMode, BaseDate), RecordCountSummary(GetEventsCount()));
}

void TNearestDatesForm::SendToExcelItemClick() { SendListWindowToExcel(host_.Desktop(), this, *EventsListView, windowTitle()); }

// Looked up among the windows rather than remembered: it is one of them from
// its making to its end.
TNearestDatesForm* NearestDatesWindow() {
    // Returns the first top-level widget that is a nearest-dates form, or null when there is none.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TNearestDatesForm*>(w)) return form;
    return nullptr;
}

// Returns false only when such a window already exists. Otherwise it returns true, even when
// nothing was shown: an automatic call with no events shows no window.
bool ShowNearestDates(QWidget* owner, IListWindowHost& host, const TAddressList& contacts, bool manual,
                      const ListLook& look, const TImageList* contactImages) {
    if (NearestDatesWindow()) return false;
    std::unique_ptr<TNearestDatesForm> form(new TNearestDatesForm(host, owner, manual));
    form->ContactsList = &contacts;
    form->ContactImages = contactImages;
    form->BaseDate = Date();
    form->ApplyLook(look);
    // Only a window opened by hand restores the saved view, and only it saves the view on closing.
    if (manual) form->LoadViewMode();
    form->FillEvents();
    if (form->GetEventsCount() > 0 || manual) {
        // An automatic opening beeps to draw attention.
        if (!manual) host.DefaultBeep();
        const int result = form->exec();
        // The key is read while the form still exists. The form is then destroyed, which posts
        // SyncTrayState, before the host goes to the contact.
        const std::string key = result == QDialog::Accepted ? form->SelectedContactKey() : std::string();
        if (manual) form->SaveViewMode();
        form.reset();
        if (!key.empty()) host.GoToContact(key);
    }
    return true;
}

}  // namespace kv
