/*
 * Edits one contact in a tabbed dialog: a main sheet (name, group, default phone, e-mail, web and
 * address, time stamps, picture), six list sheets and a remarks sheet. EditContactDialog builds
 * it, loads a ContactDraft with SetDraft, may append automatic fields or switch to view-only, runs
 * it, and on OK rebuilds the draft from the widgets with Draft(). The list commands (add, edit,
 * delete, move, dial, mail, web, copy) are window-wide actions that act on the list of the current
 * tab, found through ActiveTag, and each edit goes through TAddEditDialog or TAddEditDateDialog.
 * The first row of each list is its default and is mirrored into the main sheet by
 * UpdateDefaultEntries. Column widths and the remark font are read from the ini file on
 * construction and written back on destruction.
 */
#include "dialogs/contact_editor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/entry_codec.h"
#include "core/event_date.h"
#include "core/format.h"
#include "core/memo_text.h"
#include "core/settings_pool.h"
#include "core/text1251.h"
#include "core/utils.h"
#include "dialogs/add_edit_date_dialog.h"
#include "dialogs/add_edit_dialog.h"
#include "dialogs/memo_text_edit.h"
#include "dialogs/select_image.h"
#include "kv_strings.h"
#include "platform/mail.h"
#include "ui/image_strips.h"
#include "ui/mail_report.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"

namespace kv {

namespace {

// Ini section that holds this dialog's column widths, remark font and the AutoAddFields switch.
constexpr const char* kSection = "EditForm";
// Format of the creation and modification stamps shown on the main sheet.
constexpr const char* kTimeFormat = "dd mmm yyyy (dddd), hh:mm:ss";
constexpr int kStoredColumn = 2;  // of a dates item: the event's stored form
// Least width of any list column; FitColumns also refuses to fit a list narrower than twice this.
constexpr int kMinColumnWidth = 60;

// Loads a localized string and hands it to Qt.
QString Tr(Str id) { return ToQ(LoadStr(id)); }

// What differs between the six lists.
struct ListKind {
    // Index in PageControl of the sheet holding this list; ActiveTag maps the current tab back to
    // a tag through it, so it must follow the addTab order in the constructor.
    int tab;
    Str newCaption, editCaption, valueLabel, descLabel, deleteQuestion, column0, column1;
    // Description history inside the context, reached through a member pointer; null for additions
    // and dates, so AddEntry and EditEntry give those no history (dates use evtDescHistory
    // instead).
    StringList* ContactEditorContext::*history;
    const char* widthKey;  // "Phone_%d"...
};

// Returns entry tag-1, so the array order must follow the tag numbering; callers rule out the tag
// 0 that ActiveTag gives for a non-list tab before calling it.
const ListKind& KindOf(int tag) {
    using T = TRecordsPropertiesDialog;
    static const ListKind kinds[] = {
        {T::kPhoneTab, Str::CeNewPhone, Str::CeEditPhone, Str::CePhoneLabel, Str::CeDescLabel, Str::CeDeletePhone,
         Str::CeColPhone, Str::CeColDescription, &ContactEditorContext::phoneDescHistory, "Phone_%d"},
        {T::kEmailTab, Str::CeNewEmail, Str::CeEditEmail, Str::CeEmailLabel, Str::CeDescLabel, Str::CeDeleteEmail,
         Str::CeColEmail, Str::CeColDescription, &ContactEditorContext::mailDescHistory, "Email_%d"},
        {T::kWebTab, Str::CeNewWeb, Str::CeEditWeb, Str::CeWebLabel, Str::CeDescLabel, Str::CeDeleteWeb,
         Str::CeColWeb, Str::CeColDescription, &ContactEditorContext::webDescHistory, "Web_%d"},
        {T::kAddressTab, Str::CeNewAddress, Str::CeEditAddress, Str::CeAddressLabel, Str::CeDescLabel,
         Str::CeDeleteAddress, Str::CeColAddress, Str::CeColDescription, &ContactEditorContext::addrDescHistory,
         "Adr_%d"},
        {T::kAdditionTab, Str::CeNewField, Str::CeEditField, Str::CeFieldLabel, Str::CeFieldValueLabel,
         Str::CeDeleteField, Str::CeColField, Str::CeColValue, nullptr, "Add_%d"},
        {T::kDatesTab, Str::EdDateCaption, Str::EdDateCaption, Str::EdDateLabel, Str::EdDateDescLabel,
         Str::CeDeleteDate, Str::CeColDate, Str::CeColDescription, nullptr, "Dates_%d"},
    };
    return kinds[tag - 1];
}

// The Base role fills the background of edits, combos and lists; the dialog uses it to grey out
// controls that cannot be changed.
void SetBase(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, color);
    w->setPalette(pal);
}

// Making the item current, scrolling to it and focusing the list leaves it as the target of the
// keyboard commands.
void SelectItem(QTreeWidget* view, QTreeWidgetItem* item) {
    view->setCurrentItem(item);
    view->scrollToItem(item);
    view->setFocus();
}

}  // namespace

TRecordsPropertiesDialog::TRecordsPropertiesDialog(ContactEditorContext context, QWidget* parent)
    : TZTDialog(parent), context_(std::move(context)) {
    setObjectName("TRecordsPropertiesDialog");
    // Without a caller's picture list the dialog loads and owns one, so context_.pictures is set
    // before CreateMainSheet reads its Count() and stays set from here on.
    if (!context_.pictures) {
        ownPictures_ = std::make_unique<TImageList>(16, 16, "RECORDSIMAGELISTSMALL");
        LoadImageStrip(*ownPictures_);
        context_.pictures = ownPictures_.get();
    }
    // Icon 0 of this strip marks a list's default (first) row and icon 1 the others; see
    // UpdateDefaultEntries.
    entryImages_ = std::make_unique<TImageList>(16, 16, "ENTRYIMAGELIST");
    LoadImageStrip(*entryImages_);
    tabImages_ = std::make_unique<TImageList>(16, 16, "TABSIMAGELIST");
    // The tab icons come from the file named under "Contact Window Tabs" in the tune-up section,
    // or from the resource when that name is empty.
    LoadImageStripFromFileOrResource(
        *tabImages_, "TABSIMAGELIST",
        ToQ(IniReadString(GetIniFileName(), kTuneupSection, "Contact Window Tabs", "")));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    // Every tab in sight: the tab row sets the window's least width instead
    // of hiding tabs behind scroll arrows.
    PageControl->setUsesScrollButtons(false);
    PageControl->setElideMode(Qt::ElideNone);
    // Tab order: main, phones, e-mails, web, addresses, dates, additions, remarks; ApplyLanguage's
    // tab names and each ListKind.tab rely on this order.
    PageControl->addTab(CreateMainSheet(), {});
    PageControl->addTab(CreateListSheet(kPhones, PhoneView, "PhoneView"), {});
    PageControl->addTab(CreateListSheet(kEmails, EmailView, "EmailView"), {});
    PageControl->addTab(CreateListSheet(kWebs, WebView, "WebView"), {});
    PageControl->addTab(CreateListSheet(kAddresses, AddressView, "AddressView"), {});
    PageControl->addTab(CreateListSheet(kDates, DatesListView, "DatesListView"), {});
    PageControl->addTab(CreateListSheet(kAdditions, AdditionsView, "AdditionsView"), {});
    PageControl->addTab(CreateRemarksSheet(), {});
    if (IniReadBool(GetIniFileName(), "PropWindow", "ShowPicturesInTabs", true)) {
        // Strip image for each tab in the order above, so the dates tab takes image 7 and the
        // additions and remarks tabs take 5 and 6.
        static const int images[] = {0, 1, 2, 3, 4, 7, 5, 6};
        for (int i = 0; i < PageControl->count(); ++i) PageControl->setTabIcon(i, tabImages_->Icon(images[i]));
    }
    // The dates list gets a third, hidden column after CreateListSheet set two; it holds the
    // event's stored form for DatesListViewToStrings.
    DatesListView->setColumnCount(3);
    DatesListView->setColumnHidden(kStoredColumn, true);

    auto* buttons = NewOkCancelRow(this, OKBtn, CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    // Starting size; LoadLayout does not restore it.
    resize(520, 420);

    // Must follow the sheet creation: CreateActions finds each list's command buttons inside its
    // sheet.
    CreateActions();
    // The visible name is trimmed before accepting; Draft() trims it again on its own.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        FIOEdit->setText(FIOEdit->text().trimmed());
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The title follows the name through the CeCaption format, so a caption set by
    // EditContactDialog lasts only until the name is next edited.
    connect(FIOEdit, &QLineEdit::textChanged, this,
            [this](const QString& name) { setWindowTitle(ToQ(Format(LoadStr(Str::CeCaption), {FromQ(name)}))); });
    // GroupChanged disables OK while no group is chosen.
    connect(GroupComboBox, &QComboBox::currentIndexChanged, this, &TRecordsPropertiesDialog::GroupChanged);
    // A tab change refreshes the enabled commands and refits the lists that have just become
    // visible.
    connect(PageControl, &QTabWidget::currentChanged, this, &TRecordsPropertiesDialog::UpdateActions);
    connect(PageControl, &QTabWidget::currentChanged, this, &TRecordsPropertiesDialog::FitShownLists);
    connect(ImageTrackBar, &QSlider::valueChanged, this, &TRecordsPropertiesDialog::ShowPicture);
    LoadLayout();
    Loaded();
    // The dialog opens on the main sheet with the caret in the name.
    PageControl->setCurrentIndex(kMainTab);
    FIOEdit->setFocus();
    UpdateActions();
}

// Runs whether the dialog was accepted or not, so column widths and the remark font are always
// saved.
TRecordsPropertiesDialog::~TRecordsPropertiesDialog() { SaveLayout(); }

// Builds the main sheet; its form has eight rows in a fixed order, and ApplyLanguage labels them
// by row index.
QWidget* TRecordsPropertiesDialog::CreateMainSheet() {
    auto* sheet = new QWidget;
    FIOEdit = new QLineEdit(sheet);
    FIOEdit->setObjectName("FIOEdit");
    GroupComboBox = new QComboBox(sheet);
    GroupComboBox->setObjectName("GroupComboBox");
    GroupComboBox->setMaxVisibleItems(16);
    // Read-only edits for the four defaults and the two time stamps; UpdateDefaultEntries fills
    // the defaults.
    const auto readOnly = [sheet](const char* name) {
        auto* e = new QLineEdit(sheet);
        e->setObjectName(name);
        e->setReadOnly(true);
        return e;
    };
    DefaultPhone = readOnly("DefaultPhone");
    DefaultEmail = readOnly("DefaultEmail");
    DefaultWeb = readOnly("DefaultWeb");
    DefaultAddrEdit = readOnly("DefaultAddrEdit");
    CreationDate = readOnly("CreationDate");
    LastModificationDate = readOnly("LastModificationDate");
    // Underlined labels with a hand cursor; a click on one is caught in eventFilter and opens the
    // matching list's tab.
    const auto link = [this, sheet] {
        auto* l = new QLabel(sheet);
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        return l;
    };
    PLabel = link();
    MLabel = link();
    WebLabel = link();
    AddrLabel = link();
    RecImage = new QLabel(sheet);
    RecImage->setObjectName("RecImage");
    RecImage->setAlignment(Qt::AlignCenter);
    RecImage->setFixedSize(40, 40);
    // Auto-fill lets the panel colour set in showEvent show behind the picture.
    RecImage->setAutoFillBackground(true);
    RecImage->installEventFilter(this);
    ImageTrackBar = new QSlider(Qt::Horizontal, sheet);
    ImageTrackBar->setObjectName("ImageTrackBar");
    // One slider step per picture, 0 to Count()-1; an empty picture list gives the range 0 to 0.
    ImageTrackBar->setRange(0, std::max(0, context_.pictures->Count() - 1));
    ImageTrackBar->setPageStep(1);
    ImageTrackBar->setTickInterval(3);
    ImageTrackBar->setTickPosition(QSlider::TicksBelow);
    ImageTrackBar->installEventFilter(this);
    // Watched so that focusing one of these edits selects its whole text with the caret at the
    // start.
    for (QLineEdit* e : {DefaultPhone, DefaultEmail, DefaultWeb, DefaultAddrEdit, CreationDate, LastModificationDate})
        e->installEventFilter(this);

    auto* form = new QFormLayout(sheet);
    form->setObjectName("MainForm");
    // Each caption is the buddy of its field, so a mnemonic in the caption moves focus to the
    // field.
    const auto caption = [sheet](QWidget* buddy) {
        auto* l = new QLabel(sheet);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(caption(FIOEdit), FIOEdit);
    form->addRow(caption(GroupComboBox), GroupComboBox);
    form->addRow(PLabel, DefaultPhone);
    form->addRow(MLabel, DefaultEmail);
    form->addRow(WebLabel, DefaultWeb);
    form->addRow(AddrLabel, DefaultAddrEdit);
    auto* dates = new QHBoxLayout;
    dates->addWidget(CreationDate);
    dates->addWidget(LastModificationDate);
    // Dates and picture rows get blank labels here; ApplyLanguage writes their texts as rows 6 and
    // 7.
    form->addRow(new QLabel(sheet), dates);
    auto* picture = new QHBoxLayout;
    picture->addWidget(RecImage);
    picture->addWidget(ImageTrackBar, 1);
    form->addRow(new QLabel(sheet), picture);
    return sheet;
}

// Builds one list sheet and stores the new list through the `view` reference into the member
// pointer; the tag is kept as a "tag" property so the context menu and the arrow buttons know
// which list they serve.
QWidget* TRecordsPropertiesDialog::CreateListSheet(int tag, QTreeWidget*& view, const char* name) {
    auto* sheet = new QWidget;
    view = new QTreeWidget(sheet);
    view->setObjectName(name);
    view->setColumnCount(2);
    view->setRootIsDecorated(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // No in-place editing: every change goes through the add/edit dialogs.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setUniformRowHeights(true);
    // Matches kMinColumnWidth, the bound FitColumns clamps to.
    view->header()->setMinimumSectionSize(kMinColumnWidth);
    view->header()->setStretchLastSection(true);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setProperty("tag", tag);
    view->installEventFilter(this);
    // A double click reaches EditEntry, which acts on the list of the current tab, the one
    // clicked.
    connect(view, &QTreeWidget::itemDoubleClicked, this, [this] { EditEntry(); });
    connect(view, &QTreeWidget::itemSelectionChanged, this, &TRecordsPropertiesDialog::UpdateActions);
    // An entry added or edited may need a wider values column.
    connect(view->model(), &QAbstractItemModel::rowsInserted, this, [this, view] { QueueFit(view); });
    connect(view->model(), &QAbstractItemModel::dataChanged, this, [this, view] { QueueFit(view); });
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
        // Refreshed first so the shared actions in the menu show the enabled state for the row
        // just clicked.
        UpdateActions();
        QMenu menu;
        menu.addActions({AddAction, EditAction, DeleteAction});
        const int tag = view->property("tag").toInt();
        if (tag == kPhones) menu.addAction(DialPhoneAction);
        if (tag == kEmails) menu.addAction(SendMailAction);
        if (tag == kWebs) menu.addAction(GoToWebAction);
        // Copy is offered only where CopyAction can be enabled.
        if (tag == kEmails || tag == kWebs || tag == kAdditions) menu.addAction(CopyAction);
        menu.exec(view->viewport()->mapToGlobal(at));
    });

    auto* side = new QVBoxLayout;
    // Each arrow button carries its list's tag, and MoveEntry reads it back when clicked;
    // upButtons_ and downButtons_ are indexed by tag, so they need slots up to 6.
    const auto arrow = [&](const char* glyph, bool up) {
        auto* b = new QToolButton(sheet);
        b->setProperty("tag", tag);
        b->setObjectName(QString::fromLatin1(name) + (up ? "Up" : "Down"));
        LoadGlyphFromResource(b, QString::fromLatin1(glyph));
        connect(b, &QToolButton::clicked, this, [this, b, up] { MoveEntry(b->property("tag").toInt(), up); });
        side->addWidget(b);
        return b;
    };
    upButtons_[tag] = arrow("BUTTON_UPARROU_GLYPH", true);
    downButtons_[tag] = arrow("BUTTON_DOWNARROU_GLYPH", false);
    side->addStretch();
    auto* commands = new QHBoxLayout;
    // Three text buttons marked "command" 0, 1 and 2; CreateActions makes them show Add, Edit and
    // Delete, and they take their text from those actions.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton(sheet);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setProperty("command", i);
        commands->addWidget(b);
    }
    commands->addStretch();
    auto* grid = new QGridLayout(sheet);
    grid->addWidget(view, 0, 0);
    grid->addLayout(side, 0, 1);
    grid->addLayout(commands, 1, 0, 1, 2);
    return sheet;
}

QWidget* TRecordsPropertiesDialog::CreateRemarksSheet() {
    auto* sheet = new QWidget;
    RemarkMemo = new TMemoTextEdit(TMemoTextEdit::RemarksConfig(), sheet);
    RemarkMemo->setObjectName("RemarkMemo");
    // The remarks box shares the caller's search text when one is given.
    if (context_.searchText) RemarkMemo->ShareSearchText(*context_.searchText);
    // Long remark lines wrap at the edge: the box scrolls only down.
    RemarkMemo->SetWordWrap(true);
    RemarkMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(RemarkMemo);
    return sheet;
}

void TRecordsPropertiesDialog::CreateActions() {
    // Window shortcut context lets the keys work from any widget of the dialog; adding the action
    // to the dialog is what registers its shortcut.
    const auto make = [this](QKeySequence keys, void (TRecordsPropertiesDialog::*slot)()) {
        auto* a = new QAction(this);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        if (slot) connect(a, &QAction::triggered, this, slot);
        return a;
    };
    AddAction = make(Qt::CTRL | Qt::Key_N, &TRecordsPropertiesDialog::AddEntry);
    EditAction = make(Qt::CTRL | Qt::Key_Return, &TRecordsPropertiesDialog::EditEntry);
    DeleteAction = make(Qt::CTRL | Qt::Key_Delete, &TRecordsPropertiesDialog::DeleteEntry);
    DialPhoneAction = make(Qt::CTRL | Qt::Key_D, &TRecordsPropertiesDialog::DialPhone);
    SendMailAction = make(Qt::CTRL | Qt::Key_M, &TRecordsPropertiesDialog::SendMail);
    GoToWebAction = make(Qt::CTRL | Qt::Key_W, &TRecordsPropertiesDialog::GoToWeb);
    CopyAction = make(Qt::CTRL | Qt::Key_C, &TRecordsPropertiesDialog::CopyEntry);
    SelectAssotiatedPicture = make(Qt::CTRL | Qt::Key_P, &TRecordsPropertiesDialog::SelectPicture);
    // The arrow buttons live in the same sheets but have no "command" property, so only the three
    // command buttons get an action.
    for (int tag = kPhones; tag <= kDates; ++tag)
        for (QToolButton* b : ListOfTag(tag)->parentWidget()->findChildren<QToolButton*>()) {
            const QVariant command = b->property("command");
            if (command.isValid()) b->setDefaultAction(command.toInt() == 0   ? AddAction
                                                       : command.toInt() == 1 ? EditAction
                                                                              : DeleteAction);
        }
    // Ctrl with the key of "<" or ">" (also in a Cyrillic layout, where the
    // same keys give "Б" and "Ю") or PageUp/PageDown steps through the tabs.
    const struct {
        QKeyCombination keys;
        int step;
    } steps[] = {
        {Qt::CTRL | Qt::Key_Comma, -1},  {Qt::CTRL | Qt::Key_Less, -1},      {Qt::CTRL | Qt::Key_PageUp, -1},
        {Qt::CTRL | Qt::Key(0x0411), -1}, {Qt::CTRL | Qt::Key_Period, 1},   {Qt::CTRL | Qt::Key_Greater, 1},
        {Qt::CTRL | Qt::Key_PageDown, 1}, {Qt::CTRL | Qt::Key(0x042E), 1},
    };
    // Each shortcut calls StepTab, which wraps around at both ends.
    for (const auto& s : steps) {
        auto* shortcut = new QShortcut(QKeySequence(s.keys), this);
        const int step = s.step;
        connect(shortcut, &QShortcut::activated, this, [this, step] { StepTab(step); });
    }
}

void TRecordsPropertiesDialog::ApplyLanguage() {
    // Same order as the addTab calls in the constructor.
    const Str tabs[] = {Str::CeMainSheet,   Str::CePhoneSheet, Str::CeEmailPage,     Str::CeWebPage,
                        Str::CeAdressSheet, Str::CeDatesSheet, Str::CeAdditionSheet, Str::CeRemarksSheet};
    for (int i = 0; i < PageControl->count(); ++i) PageControl->setTabText(i, Tr(tabs[i]));
    auto* form = PageControl->widget(kMainTab)->findChild<QFormLayout*>("MainForm");
    const Str labels[] = {Str::CeFioLabel,        Str::CeGroupLabel,       Str::CeDefaultPhoneLabel,
                          Str::CeDefaultEmailLabel, Str::CeDefaultWebLabel, Str::CeDefaultAddrLabel,
                          Str::CeDatesLabel,      Str::CePictureLabel};
    // Rows are matched to the labels by index; at most eight rows are read, and a row without a
    // QLabel in its label role is passed over.
    for (int row = 0; row < form->rowCount() && row < 8; ++row)
        if (auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget()))
            label->setText(Tr(labels[row]));
    RecImage->setToolTip(Tr(Str::CePictureHint));
    ImageTrackBar->setToolTip(Tr(Str::CeTrackBarHint));
    // Column headers come from each list's ListKind.
    for (int tag = kPhones; tag <= kDates; ++tag) {
        const ListKind& kind = KindOf(tag);
        ListOfTag(tag)->setHeaderLabels({Tr(kind.column0), Tr(kind.column1)});
    }
    AddAction->setText(Tr(Str::CeAddItem));
    EditAction->setText(Tr(Str::CeEditItem));
    DeleteAction->setText(Tr(Str::CeDeleteItem));
    DialPhoneAction->setText(Tr(Str::CeDialItem));
    SendMailAction->setText(Tr(Str::CeSendMailItem));
    GoToWebAction->setText(Tr(Str::CeGoToWebItem));
    CopyAction->setText(Tr(Str::CeCopyItem));
    OKBtn->setText(Tr(Str::EdOk));
    // In view-only mode the cancel button reads Close.
    CancelBtn->setText(Tr(viewOnly_ ? Str::EdClose : Str::EdCancel));
}

// Null for tag 0 or any other value, which callers test before use.
QTreeWidget* TRecordsPropertiesDialog::ListOfTag(int tag) const {
    switch (tag) {
        case kPhones: return PhoneView;
        case kEmails: return EmailView;
        case kWebs: return WebView;
        case kAddresses: return AddressView;
        case kAdditions: return AdditionsView;
        case kDates: return DatesListView;
        default: return nullptr;
    }
}

// Arrow buttons exist only for tags 1 to 6; any other tag gives null.
QToolButton* TRecordsPropertiesDialog::UpButtonOfTag(int tag) const { return tag >= 1 && tag <= 6 ? upButtons_[tag] : nullptr; }
QToolButton* TRecordsPropertiesDialog::DownButtonOfTag(int tag) const {
    return tag >= 1 && tag <= 6 ? downButtons_[tag] : nullptr;
}

// Tag of the list on the current tab, or 0 on the main and remarks sheets, where Add is disabled
// and the list commands do nothing.
int TRecordsPropertiesDialog::ActiveTag() const {
    for (int tag = kPhones; tag <= kDates; ++tag)
        if (KindOf(tag).tab == PageControl->currentIndex()) return tag;
    return 0;
}

// Only four lists have a default shown on the main sheet; additions and dates give null.
QLineEdit* TRecordsPropertiesDialog::DefaultEditOfTag(int tag) const {
    switch (tag) {
        case kPhones: return DefaultPhone;
        case kEmails: return DefaultEmail;
        case kWebs: return DefaultWeb;
        case kAddresses: return DefaultAddrEdit;
        default: return nullptr;
    }
}

// --- the list routines -------------------------------------------------------

void TRecordsPropertiesDialog::FillEntryListView(QTreeWidget* view, const StringList& strings,
                                                 const std::string& defaultValue) {
    // One row per stored string, split by SplitEntry into value and description.
    view->clear();
    for (const auto& s : strings) {
        const EntryItem entry = SplitEntry(s);
        auto* item = new QTreeWidgetItem(view, {ToQ(entry.value), ToQ(entry.description)});
        // Marks the row whose value equals the given default; UpdateDefaultEntries replaces these
        // marks by position when the dialog is shown.
        item->setData(0, Qt::UserRole, entry.value == defaultValue ? 0 : 1);
    }
}

// Rows are joined back in display order, so the order set with the arrows is the order that is
// stored.
StringList TRecordsPropertiesDialog::EntryListViewToStrings(const QTreeWidget* view) {
    StringList out;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = view->topLevelItem(i);
        out.push_back(JoinEntry(FromQ(item->text(0)), FromQ(item->text(1))));
    }
    return out;
}

// Shows the date and description of a stored event and keeps its re-saved form in the hidden
// column.
void TRecordsPropertiesDialog::SetDateItem(QTreeWidgetItem* item, const std::string& stored) {
    TEventDate event;
    try {
        event.LoadFromString(stored);
        item->setText(0, ToQ(DateToStr(event.date)));
        item->setText(1, ToQ(event.description));
        item->setText(kStoredColumn, ToQ(event.SaveToString()));
    } catch (const EInvalidEventDate&) {
        // Shown blank but kept as it was, so that saving loses nothing.
        item->setText(0, {});
        item->setText(1, {});
        item->setText(kStoredColumn, ToQ(stored));
        // The raw bytes are kept too; DatesListViewToStrings prefers them, so an unreadable entry
        // is saved byte for byte instead of through the text conversion.
        item->setData(kStoredColumn, Qt::UserRole, QByteArray::fromStdString(stored));
    }
}

void TRecordsPropertiesDialog::FillDatesListView(QTreeWidget* view, const StringList& strings) {
    view->clear();
    for (const auto& s : strings) {
        auto* item = new QTreeWidgetItem(view);
        SetDateItem(item, s);
        // The row just added is the only one when the count is 1, so the first row alone is marked
        // 0.
        item->setData(0, Qt::UserRole, view->topLevelItemCount() == 1 ? 0 : 1);
    }
}

StringList TRecordsPropertiesDialog::DatesListViewToStrings(const QTreeWidget* view) {
    StringList out;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = view->topLevelItem(i);
        // The raw copy exists only for unreadable entries (EditDate clears it); otherwise the
        // hidden column's text is saved.
        const QVariant raw = item->data(kStoredColumn, Qt::UserRole);
        out.push_back(raw.isValid() ? raw.toByteArray().toStdString() : FromQ(item->text(kStoredColumn)));
    }
    return out;
}

// Makes the first row of each list its default: mark and icon 0 for row 0, 1 for the rest.
// Additions are left out, so they get no icons; dates get icons but have no default edit.
void TRecordsPropertiesDialog::UpdateDefaultEntries() {
    for (int tag : {kPhones, kEmails, kWebs, kAddresses, kDates}) {
        QTreeWidget* view = ListOfTag(tag);
        for (int i = 0; i < view->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = view->topLevelItem(i);
            item->setData(0, Qt::UserRole, i == 0 ? 0 : 1);
            item->setIcon(0, entryImages_->Icon(i == 0 ? 0 : 1));
        }
        if (QLineEdit* edit = DefaultEditOfTag(tag)) {
            // A long value shows its start, and the whole of it as a tip.
            edit->setText(view->topLevelItemCount() ? view->topLevelItem(0)->text(0) : QString());
            edit->setCursorPosition(0);
            edit->setToolTip(edit->text());
        }
    }
}

// --- draft in and out ----------------------------------------------------------

void TRecordsPropertiesDialog::SetDraft(const ContactDraft& draft, const StringList& groups, bool groupEditable) {
    FIOEdit->setText(ToQ(draft.fio));
    // Caret at the start so the beginning of a long name is in view.
    FIOEdit->setCursorPosition(0);
    groups_ = groups;
    // Combo index i stands for groups_[i]; Draft() relies on this match, so the list is sorted
    // before the combo is filled.
    std::sort(groups_.begin(), groups_.end(), [](const std::string& a, const std::string& b) {
        return AnsiCompareText(a, b) < 0;
    });
    // Signals blocked so GroupChanged does not run while the combo is rebuilt.
    GroupComboBox->blockSignals(true);
    GroupComboBox->clear();
    for (const auto& g : groups_) GroupComboBox->addItem(ToQ(g));
    const auto found = std::find(groups_.begin(), groups_.end(), draft.group);
    // A group missing from the list leaves the combo with no selection (-1), and Draft() then
    // leaves the group unset.
    GroupComboBox->setCurrentIndex(found == groups_.end() ? -1 : static_cast<int>(found - groups_.begin()));
    GroupComboBox->blockSignals(false);
    GroupComboBox->setEnabled(groupEditable);
    // A disabled group combo is given the window colour.
    if (!groupEditable) SetBase(GroupComboBox, palette().color(QPalette::Window));
    // Provisional: on showing, UpdateDefaultEntries overwrites the defaults with the first row of
    // each list, and fills the address default, which is not set here.
    DefaultPhone->setText(ToQ(draft.default_dial));
    DefaultEmail->setText(ToQ(draft.default_mail));
    DefaultWeb->setText(ToQ(draft.default_web));
    FillEntryListView(PhoneView, draft.phones, draft.default_dial);
    FillEntryListView(EmailView, draft.emails, draft.default_mail);
    FillEntryListView(WebView, draft.webs, draft.default_web);
    FillEntryListView(AdditionsView, draft.additions, {});
    FillEntryListView(AddressView, draft.addresses, {});
    FillDatesListView(DatesListView, draft.dates);
    RemarkMemo->SetText(draft.comment);
    CreationDate->setText(ToQ(FormatDateTime(kTimeFormat, draft.creation)));
    LastModificationDate->setText(ToQ(FormatDateTime(kTimeFormat, draft.modification)));
    ImageTrackBar->setValue(draft.icon);
    // Called directly because setValue emits valueChanged, and with it ShowPicture, only when the
    // value changes.
    ShowPicture();
}

ContactDraft TRecordsPropertiesDialog::Draft() const {
    ContactDraft d;
    // Rebuilds the contact from the widgets; creation and modification times are not read here.
    d.fio = Trim(FromQ(FIOEdit->text()));
    const int group = GroupComboBox->currentIndex();
    // The group is taken only for a valid index into groups_.
    if (group >= 0 && group < static_cast<int>(groups_.size())) d.group = groups_[static_cast<std::size_t>(group)];
    d.default_dial = FromQ(DefaultPhone->text());
    d.default_mail = FromQ(DefaultEmail->text());
    d.default_web = FromQ(DefaultWeb->text());
    d.phones = EntryListViewToStrings(PhoneView);
    d.emails = EntryListViewToStrings(EmailView);
    d.webs = EntryListViewToStrings(WebView);
    d.addresses = EntryListViewToStrings(AddressView);
    d.additions = EntryListViewToStrings(AdditionsView);
    d.dates = DatesListViewToStrings(DatesListView);
    d.comment = RemarkMemo->Text();
    d.icon = ImageTrackBar->value();
    return d;
}

void TRecordsPropertiesDialog::AddAutoFields() {
    // One row with an empty value for each configured field name, after any rows already there.
    for (const auto& name : context_.additionFieldNames) new QTreeWidgetItem(AdditionsView, {ToQ(name), QString()});
}

// Hides OK and takes away its default role so Enter cannot accept; the lists stay browsable, but
// viewOnly_ disables the editing commands in UpdateActions and makes each editing command return
// at once.
void TRecordsPropertiesDialog::SetContactViewOnly() {
    viewOnly_ = true;
    CancelBtn->setText(Tr(Str::EdClose));
    OKBtn->setDefault(false);
    OKBtn->hide();
    const QColor parentColor = palette().color(QPalette::Window);
    FIOEdit->setReadOnly(true);
    SetBase(FIOEdit, parentColor);
    GroupComboBox->setEnabled(false);
    SetBase(GroupComboBox, parentColor);
    RemarkMemo->SetViewOnly(true);
    SetBase(RemarkMemo, parentColor);
    ImageTrackBar->hide();
    for (int tag = kPhones; tag <= kDates; ++tag) SetBase(ListOfTag(tag), parentColor);
    UpdateActions();
}

// --- commands ----------------------------------------------------------------

void TRecordsPropertiesDialog::UpdateActions() {
    const int tag = ActiveTag();
    QTreeWidget* view = ListOfTag(tag);
    QTreeWidgetItem* current = view ? view->currentItem() : nullptr;
    // A list can have a current row that is not selected; the commands need both.
    const bool selected = current && current->isSelected();
    const bool editable = !viewOnly_;
    AddAction->setEnabled(editable && tag != 0);
    EditAction->setEnabled(editable && selected);
    DeleteAction->setEnabled(editable && selected);
    DialPhoneAction->setEnabled(tag == kPhones && selected && context_.dialer);
    // A command with nothing to carry it out is shown disabled, never one that beeps.
    SendMailAction->setEnabled(tag == kEmails && selected && context_.mailer);
    GoToWebAction->setEnabled(tag == kWebs && selected && context_.openWebLink);
    CopyAction->setEnabled(selected && (tag == kEmails || tag == kWebs || tag == kAdditions));
    SelectAssotiatedPicture->setEnabled(editable && PageControl->currentIndex() == kMainTab);
    // Arrows are enabled only for the active list and only where a move is possible. Example:
    // three rows with row 2 selected gives up enabled and down disabled; the arrows of every other
    // list are disabled.
    for (int t = kPhones; t <= kDates; ++t) {
        QTreeWidget* v = ListOfTag(t);
        const int index = t == tag && selected ? v->indexOfTopLevelItem(current) : -1;
        upButtons_[t]->setEnabled(editable && index > 0);
        downButtons_[t]->setEnabled(editable && index >= 0 && index < v->topLevelItemCount() - 1);
    }
}

void TRecordsPropertiesDialog::AddEntry() {
    const int tag = ActiveTag();
    if (viewOnly_ || tag == 0) return;
    // Dates are added through the date dialog.
    if (tag == kDates) {
        AddDate();
        return;
    }
    const ListKind& kind = KindOf(tag);
    TAddEditDialog dlg(this);
    dlg.setWindowTitle(Tr(kind.newCaption));
    dlg.Caption1->setText(Tr(kind.valueLabel));
    dlg.Caption2->setText(Tr(kind.descLabel));
    // Additional fields pick their name from the configured names; the other lists share the
    // caller's description history through the member pointer.
    if (tag == kAdditions)
        dlg.UseNameCombo(context_.additionFieldNames);
    else if (kind.history)
        dlg.SetHistory(context_.*kind.history);
    // A cancel or a value that is blank once trimmed adds nothing.
    if (dlg.exec() != QDialog::Accepted || Trim(dlg.Value()).empty()) return;
    // Web addresses go through NormalizeWebAddress; other values are only trimmed.
    const std::string value = tag == kWebs ? NormalizeWebAddress(dlg.Value()) : Trim(dlg.Value());
    QTreeWidget* view = ListOfTag(tag);
    // Appended at the end, so the new row becomes the default only if the list was empty, as
    // UpdateDefaultEntries then finds it first.
    auto* item = new QTreeWidgetItem(view, {ToQ(value), ToQ(Trim(dlg.Description()))});
    SelectItem(view, item);
    UpdateDefaultEntries();
    UpdateActions();
}

void TRecordsPropertiesDialog::EditEntry() {
    const int tag = ActiveTag();
    QTreeWidget* view = ListOfTag(tag);
    QTreeWidgetItem* item = view ? view->currentItem() : nullptr;
    if (viewOnly_ || !item) return;
    if (tag == kDates) {
        EditDate(item);
        return;
    }
    const ListKind& kind = KindOf(tag);
    TAddEditDialog dlg(this);
    dlg.setWindowTitle(Tr(kind.editCaption));
    dlg.Caption1->setText(Tr(kind.valueLabel));
    dlg.Caption2->setText(Tr(kind.descLabel));
    if (tag == kAdditions) {
        dlg.UseNameCombo(context_.additionFieldNames);
        // The name stays unless Ctrl is held as the dialog opens.
        dlg.ComboBox1->setEnabled(IsCtrlDown());
    } else if (kind.history) {
        dlg.SetHistory(context_.*kind.history);
    }
    // The dialog opens with the row's current texts.
    dlg.SetValue(FromQ(item->text(0)));
    dlg.SetDescription(FromQ(item->text(1)));
    // A cancel or a blank value leaves the row as it was.
    if (dlg.exec() != QDialog::Accepted || Trim(dlg.Value()).empty()) return;
    item->setText(0, ToQ(Trim(dlg.Value())));
    item->setText(1, ToQ(Trim(dlg.Description())));
    SelectItem(view, item);
    UpdateDefaultEntries();
    UpdateActions();
}

void TRecordsPropertiesDialog::DeleteEntry() {
    const int tag = ActiveTag();
    QTreeWidget* view = ListOfTag(tag);
    QTreeWidgetItem* item = view ? view->currentItem() : nullptr;
    if (viewOnly_ || !item) return;
    // The kind's delete question is formatted with the row's value and description.
    const std::string question =
        Format(LoadStr(KindOf(tag).deleteQuestion), {FromQ(item->text(0)), FromQ(item->text(1))});
    if (!ConfirmOkCancel(this, question)) return;
    // Deleting the item removes it from the list; if it was the first row, the next row becomes
    // the default in UpdateDefaultEntries.
    delete item;
    UpdateDefaultEntries();
    UpdateActions();
}

void TRecordsPropertiesDialog::MoveEntry(int tag, bool up) {
    QTreeWidget* view = ListOfTag(tag);
    QTreeWidgetItem* item = view ? view->currentItem() : nullptr;
    // A tag without a list beeps; a list without a current row, or view-only mode, just returns.
    if (!view) {
        QApplication::beep();
        return;
    }
    if (viewOnly_ || !item) return;
    const int index = view->indexOfTopLevelItem(item);
    const int other = up ? index - 1 : index + 1;
    // Moving the first row up or the last row down does nothing.
    if (other < 0 || other >= view->topLevelItemCount()) return;
    QTreeWidgetItem* neighbour = view->topLevelItem(other);
    // Texts and kept data swap; the items stay where they are.
    for (int column = 0; column < view->columnCount(); ++column) {
        const QString text = item->text(column);
        item->setText(column, neighbour->text(column));
        neighbour->setText(column, text);
        // The UserRole data moves with the texts, so a date's raw copy and its default mark stay
        // with their row.
        const QVariant data = item->data(column, Qt::UserRole);
        item->setData(column, Qt::UserRole, neighbour->data(column, Qt::UserRole));
        neighbour->setData(column, Qt::UserRole, data);
    }
    // The selection follows the moved entry; moving row 1 up makes it row 0 and so the default.
    SelectItem(view, neighbour);
    UpdateDefaultEntries();
    UpdateActions();
}

void TRecordsPropertiesDialog::AddDate() {
    // The date dialog shares the caller's event description history.
    TAddEditDateDialog dlg(context_.evtDescHistory, this);
    if (dlg.exec() != QDialog::Accepted) return;
    TEventDate event;
    event.date = dlg.Date();
    event.description = dlg.Description();
    event.SetRemindMode(dlg.GetRemindMode());
    event.SetDaysBefore(static_cast<std::uint8_t>(dlg.DaysBefore()));
    auto* item = new QTreeWidgetItem(DatesListView);
    // Saved and reparsed through SetDateItem, so the shown texts and the hidden stored form agree.
    SetDateItem(item, event.SaveToString());
    SelectItem(DatesListView, item);
    UpdateDefaultEntries();
    UpdateActions();
}

void TRecordsPropertiesDialog::EditDate(QTreeWidgetItem* item) {
    TEventDate event;
    try {
        // Reads the hidden column's text; for an unreadable entry that text is the raw string,
        // which throws again here.
        event.LoadFromString(FromQ(item->text(kStoredColumn)));
    } catch (const EInvalidEventDate&) {
        // An unreadable entry opens as a fresh event with kv::Date() as its date.
        event = TEventDate{};
        event.date = kv::Date();
    }
    TAddEditDateDialog dlg(context_.evtDescHistory, this);
    dlg.SetDate(event.date);
    dlg.SetDescription(event.description);
    dlg.SetRemindMode(event.RemindMode());
    dlg.SetDaysBefore(event.DaysBefore());
    // The dialog's title is the event's description.
    dlg.setWindowTitle(ToQ(event.description));
    if (dlg.exec() != QDialog::Accepted) return;
    event.date = dlg.Date();
    event.description = dlg.Description();
    event.SetRemindMode(dlg.GetRemindMode());
    event.SetDaysBefore(static_cast<std::uint8_t>(dlg.DaysBefore()));
    // Drops the raw copy so that saving uses the new stored form instead of the old unreadable
    // bytes.
    item->setData(kStoredColumn, Qt::UserRole, QVariant());
    SetDateItem(item, event.SaveToString());
    SelectItem(DatesListView, item);
    UpdateDefaultEntries();
    UpdateActions();
}

void TRecordsPropertiesDialog::GoToWeb() {
    QTreeWidgetItem* item = WebView->currentItem();
    // Does nothing off the web tab, without a current row or without a link opener.
    if (!item || ActiveTag() != kWebs || !context_.openWebLink) return;
    context_.openWebLink(this, FromQ(item->text(0)));
}

void TRecordsPropertiesDialog::DialPhone() {
    QTreeWidgetItem* item = PhoneView->currentItem();
    if (!item || ActiveTag() != kPhones || !context_.dialer) return;
    // The dialer gets the trimmed number, its description and the trimmed contact name.
    context_.dialer->DialFromEditor(this, Trim(FromQ(item->text(0))), FromQ(item->text(1)),
                                    Trim(FromQ(FIOEdit->text())));
}

void TRecordsPropertiesDialog::SendMail() {
    QTreeWidgetItem* item = EmailView->currentItem();
    if (!item || ActiveTag() != kEmails || !context_.mailer) return;
    // The contact's name goes with the address only when the mailer uses MAPI.
    const std::string name = context_.mailer->Options().UseMAPI ? Trim(FromQ(FIOEdit->text())) : std::string();
    ReportMailOutcome(this, context_.mailer->SendMailTo(FromQ(item->text(0)), name));
}

void TRecordsPropertiesDialog::CopyEntry() {
    const int tag = ActiveTag();
    QTreeWidget* view = ListOfTag(tag);
    QTreeWidgetItem* item = view ? view->currentItem() : nullptr;
    if (!item) return;
    // For an additional field column 0 is the name, so the value in column 1 is copied; other
    // lists copy column 0.
    SetClipboardText(FromQ(item->text(tag == kAdditions ? 1 : 0)));
}

void TRecordsPropertiesDialog::SelectPicture() {
    if (viewOnly_) return;
    int index = ImageTrackBar->value();
    // The chooser opens at the bottom-right corner of the picture box; on acceptance the slider
    // moves, and valueChanged redraws the picture.
    const QPoint corner = RecImage->mapToGlobal(QPoint(RecImage->width(), RecImage->height()));
    if (SelectImage(index, *context_.pictures, ImageTrackBar->maximum(), corner, context_.panelColor,
                    ImageTrackBar->minimum()))
        ImageTrackBar->setValue(index);
}

void TRecordsPropertiesDialog::ShowPicture() {
    RecImage->setPixmap(context_.pictures->Pixmap(ImageTrackBar->value()));
}

void TRecordsPropertiesDialog::GroupChanged() {
    const int index = GroupComboBox->currentIndex();
    // OK needs a chosen group whose text is not blank.
    OKBtn->setEnabled(index >= 0 && !GroupComboBox->currentText().trimmed().isEmpty());
}

void TRecordsPropertiesDialog::StepTab(int step) {
    const int count = PageControl->count();
    // Adding count keeps the sum from going negative: on tab 0 with step -1 and eight tabs, (0 - 1
    // + 8) % 8 = 7, the remarks tab.
    PageControl->setCurrentIndex((PageControl->currentIndex() + step + count) % count);
}

// --- window ------------------------------------------------------------------

void TRecordsPropertiesDialog::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    QPalette pal = RecImage->palette();
    // The panel colour fills the box behind the picture.
    pal.setColor(QPalette::Window, context_.panelColor);
    RecImage->setPalette(pal);
    ShowPicture();
    // Replaces the defaults set by SetDraft with the first row of each list.
    UpdateDefaultEntries();
    UpdateActions();
    FitShownLists();
}

// Measured once the window manager and the layouts have given the lists
// their sizes: a list measured before then has the room of a widget never
// laid out.
void TRecordsPropertiesDialog::FitShownLists() {
    QTimer::singleShot(0, this, [this] {
        // FitColumns skips hidden lists, so only the list on the current tab is fitted.
        for (int tag = kPhones; tag <= kDates; ++tag) FitColumns(ListOfTag(tag));
    });
}

// The values column as wide as its longest value, so numbers and addresses
// are not cut while the list has room; the description takes the rest.  The
// value gives way only when both cannot fit, and then keeps at least half.
// A stored width is kept unless it cuts values that would fit: it only grows.
void TRecordsPropertiesDialog::QueueFit(QTreeWidget* view) {
    // The view is the timer's context, so a pending fit is dropped if the list is destroyed first.
    QTimer::singleShot(0, view, [this, view] { FitColumns(view); });
}

void TRecordsPropertiesDialog::FitColumns(QTreeWidget* view) {
    const int room = view->viewport()->width();
    // An empty list has nothing to measure yet: its first entries size it.
    if (!view->isVisible() || room <= 2 * kMinColumnWidth || view->topLevelItemCount() == 0) return;
    // need is the widest value, rest the widest description, each at least kMinColumnWidth.
    const int need = std::max(kMinColumnWidth, static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(0));
    const int rest = std::max(kMinColumnWidth, static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(1));
    // Example: room 400, need 150, rest 200 fits, so 150; room 300, need 250, rest 200 does not,
    // so max(150, 100) = 150, half the room; room 300, need 250, rest 80 gives max(150, 220) =
    // 220.
    const int fit = need + rest <= room ? need : std::max(room / 2, room - rest);
    // A list with no stored width (see LoadLayout) takes the fitted width the first time and then
    // leaves unsized_; from then on its width only grows.
    const auto unsized = std::find(unsized_.begin(), unsized_.end(), view);
    int width = fit;
    if (unsized != unsized_.end()) unsized_.erase(unsized);
    else width = std::max(view->columnWidth(0), fit);
    // Leaves at least kMinColumnWidth for the description: with room 300 the values column gets at
    // most 240.
    width = std::clamp(width, kMinColumnWidth, std::max(kMinColumnWidth, room - kMinColumnWidth));
    // Set only when the width actually changes.
    if (width != view->columnWidth(0)) view->setColumnWidth(0, width);
}

bool TRecordsPropertiesDialog::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonRelease) {
        const std::pair<QLabel*, int> links[] = {
            {PLabel, kPhones}, {MLabel, kEmails}, {WebLabel, kWebs}, {AddrLabel, kAddresses}};
        // A click on a default's caption opens that list's tab and focuses the list; returning
        // true ends the click there.
        for (const auto& [label, tag] : links)
            if (watched == label) {
                PageControl->setCurrentIndex(KindOf(tag).tab);
                ListOfTag(tag)->setFocus();
                return true;
            }
        // A click on the picture opens the chooser, except in view-only mode.
        if (watched == RecImage && !viewOnly_) {
            SelectPicture();
            return true;
        }
    }
    if (type == QEvent::KeyPress && watched == ImageTrackBar) {
        // P in either case, Shift held or not.
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_P && (held == Qt::NoModifier || held == Qt::ShiftModifier)) {
            SelectPicture();
            return true;
        }
    }
    if (type == QEvent::Resize) {
        // A resized list is refitted once the layout settles; the event still goes on to its
        // widget.
        if (auto* view = qobject_cast<QTreeWidget*>(watched)) QueueFit(view);
    }
    if (type == QEvent::FocusIn) {
        // Focusing a list without a current row makes the first row current, so the keyboard
        // commands have a target.
        if (auto* view = qobject_cast<QTreeWidget*>(watched); view && !view->currentItem() &&
                                                              view->topLevelItemCount() > 0) {
            view->setCurrentItem(view->topLevelItem(0));
        } else if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            // All selected with the caret at the start, so the start stays in view.
            QMetaObject::invokeMethod(
                edit, [edit] { edit->setSelection(int(edit->text().size()), -int(edit->text().size())); },
                Qt::QueuedConnection);
        }
    }
    // Every event, handled here or not, is also passed to the base filter.
    return TZTDialog::eventFilter(watched, event);
}

void TRecordsPropertiesDialog::LoadLayout() {
    for (int tag = kPhones; tag <= kDates; ++tag) {
        QTreeWidget* view = ListOfTag(tag);
        for (int c = 0; c < 2; ++c) {
            // Keys come from widthKey and the column number, e.g. "Phone_0" and "Phone_1".
            const std::string key = Format(KindOf(tag).widthKey, {c});
            const int stored = IniReadInteger(GetIniFileName(), kSection, key, -1);
            // A missing values-column width marks the list as unsized, for FitColumns to size from
            // its contents.
            if (c == 0 && stored < 0) unsized_.push_back(view);
            // Defaults are 150 and 200 pixels, and no width below kMinColumnWidth is applied.
            view->setColumnWidth(c, std::max(kMinColumnWidth, stored < 0 ? (c == 0 ? 150 : 200) : stored));
        }
    }
    // The memo's current font is the fallback spec, replaced by the stored "RemarkMemoFont" string
    // when one is present.
    FontSpec spec = FontSpecFromQFont(RemarkMemo->font(), FormCharset());
    StringToFont(IniReadString(GetIniFileName(), kSection, "RemarkMemoFont", FontToString(spec)), spec);
    QFont font = RemarkMemo->font();
    ApplyFontSpec(spec, font);
    RemarkMemo->setFont(font);
}

void TRecordsPropertiesDialog::SaveLayout() {
    // Writes both widths of all six lists, under the same keys LoadLayout reads.
    for (int tag = kPhones; tag <= kDates; ++tag)
        for (int c = 0; c < 2; ++c)
            IniWriteInteger(GetIniFileName(), kSection, Format(KindOf(tag).widthKey, {c}),
                            ListOfTag(tag)->columnWidth(c));
    IniWriteString(GetIniFileName(), kSection, "RemarkMemoFont",
                   FontToString(FontSpecFromQFont(RemarkMemo->font(), FormCharset())));
}

bool EditContactDialog(QWidget* owner, const QString& caption, ContactDraft& draft,
                       const ContactEditorOptions& options, ContactEditorContext context) {
    TRecordsPropertiesDialog dlg(std::move(context), owner);
    dlg.SetDraft(draft, options.groups, options.groupEditable);
    // Automatic fields are added only to a new contact, and only when AutoAddFields is on in the
    // ini file.
    if (options.isNew && IniReadBool(GetIniFileName(), kSection, "AutoAddFields", false)) dlg.AddAutoFields();
    if (options.viewOnly) dlg.SetContactViewOnly();
    if (!caption.isEmpty()) dlg.setWindowTitle(caption);
    // View-only always returns false; a cancel leaves the caller's draft untouched.
    if (dlg.exec() != QDialog::Accepted || options.viewOnly) return false;
    const ContactDraft edited = dlg.Draft();
    // Draft() does not fill the time stamps, so the caller's creation and modification times are
    // copied back over the edited draft.
    const TDateTime creation = draft.creation, modification = draft.modification;
    draft = edited;
    draft.creation = creation;
    draft.modification = modification;
    return true;
}

}  // namespace kv
