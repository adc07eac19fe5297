#include "dialogs/options_dialog.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/format.h"
#include "core/records.h"
#include "core/settings_pool.h"
#include "core/text1251.h"
#include "dialogs/highlighter_rule_dialogs.h"
#include "dialogs/input_value_dialog.h"
#include "dialogs/select_strings_dialog.h"
#include "kv_strings.h"
#include "ui/file_dialog.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"
#include "ui/win_colors.h"

namespace kv {

namespace {

QString S(Str id) { return ToQ(LoadStr(id)); }

QStringList Texts(std::initializer_list<Str> ids) {
    QStringList out;
    for (Str id : ids) out << S(id);
    return out;
}

constexpr const char* kMainSection = "MainWindow";
constexpr const char* kPhoneSection = "PhoheSettings";
constexpr const char* kHistorySection = "History";
constexpr int kPortCount = 8;
// Labels whose colour and font follow the sample (the link colour samples).
constexpr int kSampleTag = 55;
constexpr int kFieldRole = Qt::UserRole;
constexpr int kFieldNameRole = Qt::UserRole + 1;
constexpr int kActionRole = Qt::UserRole;
const QColor kSeparatorColor(0x80, 0x80, 0x80);

// The colour dialog's sixteen custom colours, stored as $00BBGGRR.
constexpr int kCustomColors[16] = {0xEBEBEB, 0xBFBFBF, 0x8F8F8F, 0xF98A93, 0xEC0D1E, 0x8CF2A0, 0x78EDE8, 0x2D3FE1,
                                   0xD4D4D4, 0xA6A6A6, 0x727272, 0xF32E3D, 0x9F0914, 0x108D29, 0x25E2D9, 0x111C77};

std::optional<QColor> DefaultChooseColor(QWidget* owner, const QColor& initial) {
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, WinColorToQColor(kCustomColors[i]));
    const QColor c = QColorDialog::getColor(initial, owner);
    if (!c.isValid()) return std::nullopt;
    return c;
}

std::optional<QFont> DefaultChooseFont(QWidget* owner, const QFont& initial) {
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, initial, owner);
    if (!ok) return std::nullopt;
    return f;
}

QString DefaultChooseProgram(QWidget* owner, const QString& title, const QString& filter) {
    FileDialogRequest request;
    request.title = title;
    request.filters = FileDialogFilters(filter);
    return ChooseFileName(owner, request);
}

bool DefaultEditHighlighters(QWidget* owner, std::string& text) {
    THightlightersListForm dlg(owner);
    dlg.LoadHighlighters(text);
    if (dlg.exec() != QDialog::Accepted) return false;
    dlg.SaveHighlighters(text);
    return true;
}

StringList Concat(const StringList& a, const StringList& b) {
    StringList out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

QString WithoutAmpersands(QString text) { return text.remove(QLatin1Char('&')); }

TContactField FieldOfItem(const QListWidgetItem* item) {
    return TContactField(static_cast<uint8_t>(item->data(kFieldRole).toInt()),
                         FromQ(item->data(kFieldNameRole).toString()));
}

std::vector<TContactField> FieldsOf(const QListWidget* list) {
    std::vector<TContactField> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(FieldOfItem(list->item(i)));
    return out;
}

StringList NamesOf(const QListWidget* list) {
    StringList out;
    for (int i = 0; i < list->count(); ++i) out.push_back(FromQ(list->item(i)->data(kActionRole).toString()));
    return out;
}

// Items with a picture: as tall as the larger of a line and the picture, plus 4.
int PictureItemHeight(const QWidget* list, int imageHeight) {
    return std::max(QFontMetrics(list->font()).boundingRect(QStringLiteral("Xy")).height(), imageHeight) + 4;
}

// A row of the window's own height that keeps the width its text and
// picture need: with no width the list would not know an item is wider than
// itself, cut the text short and offer no scroll bar.
void SetItemHeight(QListWidgetItem* item, int height) {
    QListWidget* list = item->listWidget();
    item->setSizeHint(QSize());
    const int width = list->sizeHintForIndex(list->model()->index(list->row(item), 0)).width();
    item->setSizeHint(QSize(width, height));
}

QToolButton* NewArrowButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

// --- small controls ---------------------------------------------------------

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { emit Toggled(row(item)); });
}

void TCheckListBox::SetItems(const QStringList& items) {
    const QSignalBlocker quiet(this);
    clear();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, this);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

bool TCheckListBox::Checked(int row) const {
    const QListWidgetItem* it = item(row);
    return it && it->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int row, bool on) {
    QListWidgetItem* it = item(row);
    if (!it) return;
    const QSignalBlocker quiet(this);
    it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool TCheckListBox::ItemEnabled(int row) const {
    const QListWidgetItem* it = item(row);
    return it && (it->flags() & Qt::ItemIsEnabled);
}

void TCheckListBox::SetItemEnabled(int row, bool on) {
    QListWidgetItem* it = item(row);
    if (!it) return;
    const QSignalBlocker quiet(this);
    it->setFlags(on ? it->flags() | Qt::ItemIsEnabled : it->flags() & ~Qt::ItemIsEnabled);
}

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
    new QVBoxLayout(this);
}

void TRadioGroup::SetItems(const QStringList& items) {
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    int id = 0;
    // Tab reaches the items where the group stands, not after every other
    // control of the window: they follow the control before the group.
    QWidget* previous = previousInFocusChain();
    while (previous != window() && previous->focusPolicy() == Qt::NoFocus) previous = previous->previousInFocusChain();
    for (const QString& text : items) {
        auto* b = new QRadioButton(text, this);
        group_->addButton(b, id++);
        layout()->addWidget(b);
        if (previous != window()) setTabOrder(previous, b);
        previous = b;
    }
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = group_->button(index)) b->setChecked(true);
}

int TRadioGroup::Count() const { return static_cast<int>(group_->buttons().size()); }

QRadioButton* TRadioGroup::Button(int index) const { return qobject_cast<QRadioButton*>(group_->button(index)); }

// --- the hot key ------------------------------------------------------------

int HotKeyCodeOfQtKey(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
    static const std::pair<int, int> kNamed[] = {
        {Qt::Key_Space, 0x20}, {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},
        {Qt::Key_Home, 0x24},  {Qt::Key_Left, 0x25},   {Qt::Key_Up, 0x26},       {Qt::Key_Right, 0x27},
        {Qt::Key_Down, 0x28},  {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E},   {Qt::Key_Pause, 0x13},
        {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},      {Qt::Key_Backspace, 0x08}};
    for (auto [qt, code] : kNamed)
        if (qt == qtKey) return code;
    return 0;
}

QString HotKeyText(int hotKey) {
    const int code = hotKey & 0xFF;
    if (code == 0) return QString();
    QString key;
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) key = QChar(code);
    else if (code >= 0x70 && code <= 0x87) key = QStringLiteral("F%1").arg(code - 0x6F);
    else {
        static const std::pair<int, const char*> kNames[] = {
            {0x20, "Space"}, {0x21, "PgUp"}, {0x22, "PgDn"}, {0x23, "End"}, {0x24, "Home"}, {0x25, "Left"},
            {0x26, "Up"}, {0x27, "Right"}, {0x28, "Down"}, {0x2D, "Ins"}, {0x2E, "Del"}, {0x13, "Pause"},
            {0x0D, "Enter"}, {0x08, "BkSp"}};
        for (auto [c, name] : kNames)
            if (c == code) key = QString::fromLatin1(name);
    }
    QString text;
    if (hotKey & kHotKeyShift) text += QStringLiteral("Shift+");
    if (hotKey & kHotKeyCtrl) text += QStringLiteral("Ctrl+");
    if (hotKey & kHotKeyAlt) text += QStringLiteral("Alt+");
    return text + key;
}

THotKeyEdit::THotKeyEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    SetHotKey(kHotKeyCtrl | kHotKeyAlt | 'A');
}

void THotKeyEdit::SetHotKey(int hotKey) {
    hotKey_ = HotKeyWithRequiredModifiers(hotKey);
    setText(HotKeyText(hotKey_));
}

void THotKeyEdit::keyPressEvent(QKeyEvent* e) {
    const int code = HotKeyCodeOfQtKey(e->key());
    if (code == 0) {
        // Tab and Escape keep moving focus and closing the window.
        if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Backtab) QLineEdit::keyPressEvent(e);
        else e->accept();
        return;
    }
    int mods = 0;
    if (e->modifiers() & Qt::ShiftModifier) mods |= kHotKeyShift;
    if (e->modifiers() & Qt::ControlModifier) mods |= kHotKeyCtrl;
    if (e->modifiers() & Qt::AltModifier) mods |= kHotKeyAlt;
    SetHotKey(code | mods);
    e->accept();
}

// --- the window ---------------------------------------------------------------

TApplicationPropertiesDialog::TApplicationPropertiesDialog(QWidget* parent)
    : TZTDialog(parent), categoryImages_(16, 16, "CATEGORYIMGLIST"), fieldImages_(16, 16, "FIELDSIMAGELIST") {
    setObjectName("TApplicationPropertiesDialog");
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    chooseColor = DefaultChooseColor;
    chooseFont = DefaultChooseFont;
    chooseProgram = DefaultChooseProgram;
    chooseFolder = [](QWidget* owner, const QString& title, std::string& folder) {
        return BrowseForFolder(owner, title, folder, true);
    };
    editHighlighters = DefaultEditHighlighters;
    selectStrings = [](QWidget* owner, const QString& caption, StringList& names) {
        return SelectMultipleStrings(owner, caption, names, false);
    };
    inputValue = [](QWidget* owner, const QString& caption, const QString& prompt, const StringList& excluded,
                    std::string& value) { return InputValueDialog(owner, caption, prompt, &excluded, value); };

    BuildPages();
    Loaded();  // texts and item lists
    FillFromSettings();
}

TApplicationPropertiesDialog::~TApplicationPropertiesDialog() = default;

void TApplicationPropertiesDialog::BuildPages() {
    const QString tuneup = ToQ(IniReadString(GetIniFileName(), kTuneupSection, "Settings Window", ""));
    LoadImageStripFromFileOrResource(categoryImages_, categoryImages_.Name(), tuneup);
    LoadImageStripFromFileOrResource(fieldImages_, fieldImages_.Name(),
                                     ToQ(IniReadString(GetIniFileName(), kTuneupSection, "Fields Images", "")));

    CategoryListView = new QTreeWidget(this);
    CategoryListView->setObjectName("CategoryListView");
    CategoryListView->setColumnCount(1);
    CategoryListView->setRootIsDecorated(false);
    CategoryListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    CategoryListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CategoryListView->setFixedWidth(170);
    CategoryLabel = new QLabel(this);
    CategoryLabel->setObjectName("CategoryLabel");
    QFont bold = CategoryLabel->font();
    bold.setBold(true);
    bold.setUnderline(true);
    CategoryLabel->setFont(bold);
    CategoryNotebook = new QStackedWidget(this);
    CategoryNotebook->setObjectName("CategoryNotebook");
    CategoryNotebook->addWidget(BuildGeneralPage());
    CategoryNotebook->addWidget(BuildPhonePage());
    CategoryNotebook->addWidget(BuildMailPage());
    CategoryNotebook->addWidget(BuildFieldsPage());
    CategoryNotebook->addWidget(BuildListPage());
    CategoryNotebook->addWidget(BuildDetailsPage(false));
    CategoryNotebook->addWidget(BuildDetailsPage(true));
    CategoryNotebook->addWidget(BuildLinksPage());
    CategoryNotebook->addWidget(BuildTasksPage());
    CategoryNotebook->addWidget(BuildFilterPage());
    CategoryNotebook->addWidget(BuildGuardPage());
    CategoryNotebook->addWidget(BuildHotKeysPage());
    CategoryNotebook->addWidget(BuildStartupPage());
    CategoryNotebook->addWidget(BuildToolbarPage());
    for (int i = 0; i < kPageCount; ++i) {
        auto* item = new QTreeWidgetItem(CategoryListView);
        item->setIcon(0, categoryImages_.Icon(0));
    }

    auto* buttons = NewOkCancelRow(this, OKBtn, CancelBtn);
    auto* right = new QVBoxLayout;
    right->addWidget(CategoryLabel);
    right->addWidget(CategoryNotebook, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(CategoryListView);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(700, 570);

    connect(CategoryListView, &QTreeWidget::currentItemChanged, this, [this] {
        const int page = CategoryListView->indexOfTopLevelItem(CategoryListView->currentItem());
        if (page >= 0) ShowPage(page);
    });
    connect(OKBtn, &QPushButton::clicked, this, &TApplicationPropertiesDialog::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TApplicationPropertiesDialog::BuildGeneralPage() {
    auto* page = new QWidget;
    FontColorGB = new QGroupBox(page);
    Button1 = new QPushButton(FontColorGB);
    Button1->setObjectName("Button1");
    Color1Button = new QPushButton(FontColorGB);
    Color1Button->setObjectName("Color1Button");
    Color2Button = new QPushButton(FontColorGB);
    Color2Button->setObjectName("Color2Button");
    SampleBGPanel = new QFrame(FontColorGB);
    SampleBGPanel->setObjectName("SampleBGPanel");
    SampleListView = new QTreeWidget(SampleBGPanel);
    SampleListView->setObjectName("SampleListView");
    SampleListView->setColumnCount(3);
    SampleListView->setRootIsDecorated(false);
    SampleListView->setFocusPolicy(Qt::NoFocus);
    // A still picture of a list: no scroll bars, the last column ends at
    // its edge.
    SampleListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SampleListView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SampleListView->header()->setStretchLastSection(true);
    // A few rows show the font well enough; the page's height goes to the
    // option list below, which then shows every option.
    SampleListView->setMaximumHeight(7 * SampleListView->fontMetrics().lineSpacing());
    for (int i = 0; i < 8; ++i) new QTreeWidgetItem(SampleListView);
    auto* samplePanel = new QVBoxLayout(SampleBGPanel);
    samplePanel->setContentsMargins(0, 0, 0, 0);
    samplePanel->addWidget(SampleListView);
    auto* fontButtons = new QVBoxLayout;
    fontButtons->addWidget(Button1);
    fontButtons->addWidget(Color1Button);
    fontButtons->addWidget(Color2Button);
    fontButtons->addStretch();
    auto* fontBox = new QHBoxLayout(FontColorGB);
    fontBox->addLayout(fontButtons);
    fontBox->addWidget(SampleBGPanel, 1);

    OthersGroupBox = new QGroupBox(page);
    VOprionCheckList = new TCheckListBox(OthersGroupBox);
    VOprionCheckList->setObjectName("VOprionCheckList");
    (new QVBoxLayout(OthersGroupBox))->addWidget(VOprionCheckList);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(FontColorGB);
    layout->addWidget(OthersGroupBox, 1);

    connect(Button1, &QPushButton::clicked, this, &TApplicationPropertiesDialog::FontButtonClick);
    connect(Color1Button, &QPushButton::clicked, this, &TApplicationPropertiesDialog::Color1ButtonClick);
    connect(Color2Button, &QPushButton::clicked, this, &TApplicationPropertiesDialog::Color2ButtonClick);
    connect(VOprionCheckList, &TCheckListBox::Toggled, this, &TApplicationPropertiesDialog::VOptionsRule);
    return page;
}

QWidget* TApplicationPropertiesDialog::BuildPhonePage() {
    auto* page = new QWidget;
    DialMethodGroupBox = new QGroupBox(page);
    DialMethodCombo = new QComboBox(DialMethodGroupBox);
    DialMethodCombo->setObjectName("DialMethodCombo");
    (new QVBoxLayout(DialMethodGroupBox))->addWidget(DialMethodCombo);

    DialPropertiesGroup = new QGroupBox(page);
    DialPropNotebook = new QStackedWidget(DialPropertiesGroup);
    (new QVBoxLayout(DialPropertiesGroup))->addWidget(DialPropNotebook);

    auto* internal = new QWidget;
    Label1 = new QLabel(internal);
    DialModeCB = new QComboBox(internal);
    DialModeCB->setObjectName("DialModeCB");
    Label1->setBuddy(DialModeCB);
    Label2 = new QLabel(internal);
    PrefixEdit = new QComboBox(internal);
    PrefixEdit->setObjectName("PrefixEdit");
    PrefixEdit->setEditable(true);
    PrefixEdit->setInsertPolicy(QComboBox::NoInsert);
    PrefixEdit->lineEdit()->setMaxLength(60);
    Label2->setBuddy(PrefixEdit);
    Label12 = new QLabel(internal);
    SuffixEdit = new QComboBox(internal);
    SuffixEdit->setObjectName("SuffixEdit");
    SuffixEdit->setEditable(true);
    SuffixEdit->setInsertPolicy(QComboBox::NoInsert);
    SuffixEdit->lineEdit()->setMaxLength(60);
    Label12->setBuddy(SuffixEdit);
    WaitDialTone = new QCheckBox(internal);
    WaitDialTone->setObjectName("WaitDialTone");
    RedialOnBusyCB = new QCheckBox(internal);
    RedialOnBusyCB->setObjectName("RedialOnBusyCB");
    RedialPauseEnableCB = new QCheckBox(internal);
    RedialPauseEnableCB->setObjectName("RedialPauseEnableCB");
    PauseValueUpDown = new QSpinBox(internal);
    PauseValueUpDown->setObjectName("PauseValueUpDown");
    PauseValueUpDown->setRange(1, 99);
    PauseValueUpDown->setValue(1);
    cbHideMainWindowWhenDial = new QCheckBox(internal);
    cbHideMainWindowWhenDial->setObjectName("cbHideMainWindowWhenDial");
    Label9 = new QLabel(internal);
    ComPortNumberCB = new QComboBox(internal);
    ComPortNumberCB->setObjectName("ComPortNumberCB");
    Label9->setBuddy(ComPortNumberCB);
    Label10 = new QLabel(internal);
    ModemInitString = new QLineEdit(internal);
    ModemInitString->setObjectName("ModemInitString");
    Label10->setBuddy(ModemInitString);
    PhoneMacroButton = new QPushButton(internal);
    PhoneMacroButton->setObjectName("PhoneMacroButton");
    PhoneMacroButton->setEnabled(false);
    auto* grid = new QGridLayout(internal);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DialModeCB, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(PrefixEdit, 1, 1);
    grid->addWidget(Label12, 1, 2);
    grid->addWidget(SuffixEdit, 1, 3);
    grid->addWidget(WaitDialTone, 2, 0, 1, 4);
    grid->addWidget(RedialOnBusyCB, 3, 0, 1, 4);
    grid->addWidget(RedialPauseEnableCB, 4, 0, 1, 2);
    grid->addWidget(PauseValueUpDown, 4, 2);
    grid->addWidget(cbHideMainWindowWhenDial, 5, 0, 1, 4);
    grid->addWidget(Label9, 6, 0);
    grid->addWidget(ComPortNumberCB, 6, 1);
    grid->addWidget(Label10, 7, 0);
    grid->addWidget(ModemInitString, 7, 1, 1, 2);
    grid->addWidget(PhoneMacroButton, 7, 3);
    grid->setRowStretch(8, 1);

    auto* external = new QWidget;
    LaunchAppLabel = new QLabel(external);
    DialLaunchAppEdit = new QLineEdit(external);
    DialLaunchAppEdit->setObjectName("DialLaunchAppEdit");
    DialLaunchAppSpeedButton = NewArrowButton(external, "DialLaunchAppSpeedButton");
    LaunchParamLabel = new QLabel(external);
    DialLaunchParamEdit = new QLineEdit(external);
    DialLaunchParamEdit->setObjectName("DialLaunchParamEdit");
    auto* ext = new QGridLayout(external);
    ext->addWidget(LaunchAppLabel, 0, 0, 1, 2);
    ext->addWidget(DialLaunchAppEdit, 1, 0);
    ext->addWidget(DialLaunchAppSpeedButton, 1, 1);
    ext->addWidget(LaunchParamLabel, 2, 0, 1, 2);
    ext->addWidget(DialLaunchParamEdit, 3, 0, 1, 2);
    ext->setRowStretch(4, 1);
    DialPropNotebook->addWidget(internal);
    DialPropNotebook->addWidget(external);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(DialMethodGroupBox);
    layout->addWidget(DialPropertiesGroup, 1);
    layout->addStretch();

    connect(DialMethodCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TApplicationPropertiesDialog::DialMethodRule);
    connect(RedialOnBusyCB, &QCheckBox::clicked, this, &TApplicationPropertiesDialog::DialMethodRule);
    connect(RedialPauseEnableCB, &QCheckBox::clicked, this, &TApplicationPropertiesDialog::DialMethodRule);
    connect(DialLaunchAppSpeedButton, &QToolButton::clicked, this, &TApplicationPropertiesDialog::DialLaunchAppClick);
    return page;
}

QWidget* TApplicationPropertiesDialog::BuildMailPage() {
    auto* page = new QWidget;
    GroupBox9 = new QGroupBox(page);
    cbUseAdresatName = new QCheckBox(GroupBox9);
    cbUseAdresatName->setObjectName("cbUseAdresatName");
    UseMAPIInterfaceCB = new QCheckBox(GroupBox9);
    UseMAPIInterfaceCB->setObjectName("UseMAPIInterfaceCB");
    MapiToFieldLabel = new QLabel(GroupBox9);
    MAPIToFieldComboBox = new QComboBox(GroupBox9);
    MAPIToFieldComboBox->setObjectName("MAPIToFieldComboBox");
    MapiToFieldLabel->setBuddy(MAPIToFieldComboBox);
    auto* box = new QVBoxLayout(GroupBox9);
    box->addWidget(cbUseAdresatName);
    box->addWidget(UseMAPIInterfaceCB);
    box->addWidget(MapiToFieldLabel);
    box->addWidget(MAPIToFieldComboBox);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(GroupBox9);
    layout->addStretch();
    connect(UseMAPIInterfaceCB, &QCheckBox::clicked, this, &TApplicationPropertiesDialog::MapiRule);
    return page;
}

QWidget* TApplicationPropertiesDialog::BuildFieldsPage() {
    auto* page = new QWidget;
    GroupBox2 = new QGroupBox(page);
    AdditionFieldsList = new QListWidget(GroupBox2);
    AdditionFieldsList->setObjectName("AdditionFieldsList");
    AddNewAddField = new QAction(this);
    EditSelectedField = new QAction(this);
    DeleteSelectedField = new QAction(this);
    AddFieldButton = new QPushButton(GroupBox2);
    EditFieldButton = new QPushButton(GroupBox2);
    DeleteFieldButton = new QPushButton(GroupBox2);
    ImportFieldsButton = new QPushButton(GroupBox2);
    ImportFieldsButton->setObjectName("ImportFieldsButton");
    AutoinsertFieldsCB = new QCheckBox(page);
    AutoinsertFieldsCB->setObjectName("AutoinsertFieldsCB");
    auto* side = new QVBoxLayout;
    side->addWidget(AddFieldButton);
    side->addWidget(EditFieldButton);
    side->addWidget(DeleteFieldButton);
    side->addWidget(ImportFieldsButton);
    side->addStretch();
    auto* box = new QHBoxLayout(GroupBox2);
    box->addWidget(AdditionFieldsList, 1);
    box->addLayout(side);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(GroupBox2, 1);
    layout->addWidget(AutoinsertFieldsCB);

    connect(AddNewAddField, &QAction::triggered, this, &TApplicationPropertiesDialog::AddNewAddFieldExecute);
    connect(EditSelectedField, &QAction::triggered, this, &TApplicationPropertiesDialog::EditSelectedFieldExecute);
    connect(DeleteSelectedField, &QAction::triggered, this,
            &TApplicationPropertiesDialog::DeleteSelectedFieldExecute);
    connect(AddFieldButton, &QPushButton::clicked, AddNewAddField, &QAction::trigger);
    connect(EditFieldButton, &QPushButton::clicked, EditSelectedField, &QAction::trigger);
    connect(DeleteFieldButton, &QPushButton::clicked, DeleteSelectedField, &QAction::trigger);
    connect(ImportFieldsButton, &QPushButton::clicked, this, &TApplicationPropertiesDialog::ImportFieldsExecute);
    connect(AdditionFieldsList, &QListWidget::itemSelectionChanged, this,
            &TApplicationPropertiesDialog::UpdateFieldActions);
    connect(AdditionFieldsList, &QListWidget::itemDoubleClicked, EditSelectedField, &QAction::trigger);
    return page;
}

QWidget* TApplicationPropertiesDialog::BuildListPage() {
    auto* page = new QWidget;
    ListSetupCB = new QGroupBox(page);
    AvailFieldsLabel = new QLabel(ListSetupCB);
    AvailFListBoxListBox = new QListWidget(ListSetupCB);
    AvailFListBoxListBox->setObjectName("AvailFListBoxListBox");
    AvailFieldsLabel->setBuddy(AvailFListBoxListBox);
    VisibleFieldsLabel = new QLabel(ListSetupCB);
    VisibleFListBoxListBox = new QListWidget(ListSetupCB);
    VisibleFListBoxListBox->setObjectName("VisibleFListBoxListBox");
    VisibleFListBoxListBox->setDragDropMode(QAbstractItemView::InternalMove);
    VisibleFieldsLabel->setBuddy(VisibleFListBoxListBox);
    AddFieldSpeedButton = NewArrowButton(ListSetupCB, "AddFieldSpeedButton");
    RemoveFieldSpeedButton = NewArrowButton(ListSetupCB, "RemoveFieldSpeedButton");
    for (QListWidget* l : {AvailFListBoxListBox, VisibleFListBoxListBox})
        l->setIconSize(QSize(fieldImages_.Width(), fieldImages_.Height()));
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(AddFieldSpeedButton);
    arrows->addWidget(RemoveFieldSpeedButton);
    arrows->addStretch();
    auto* grid = new QGridLayout(ListSetupCB);
    grid->addWidget(AvailFieldsLabel, 0, 0);
    grid->addWidget(VisibleFieldsLabel, 0, 2);
    grid->addWidget(AvailFListBoxListBox, 1, 0);
    grid->addLayout(arrows, 1, 1);
    grid->addWidget(VisibleFListBoxListBox, 1, 2);
    (new QVBoxLayout(page))->addWidget(ListSetupCB);

    connect(AddFieldSpeedButton, &QToolButton::clicked, this, &TApplicationPropertiesDialog::AddFieldClick);
    connect(RemoveFieldSpeedButton, &QToolButton::clicked, this, &TApplicationPropertiesDialog::RemoveFieldClick);
    connect(AvailFListBoxListBox, &QListWidget::itemDoubleClicked, this, &TApplicationPropertiesDialog::AddFieldClick);
    connect(VisibleFListBoxListBox, &QListWidget::itemDoubleClicked, this,
            &TApplicationPropertiesDialog::RemoveFieldClick);
    return page;
}

QWidget* TApplicationPropertiesDialog::BuildDetailsPage(bool print) {
    auto* page = new QWidget;
    QGroupBox*& contacts = print ? GroupBox14 : GroupBox10;
    QGroupBox*& memos = print ? GroupBox15 : GroupBox16;
    TCheckListBox*& contactList = print ? PrintContactFieldsCLB : ShowDetContactFieldsCLB;
    TCheckListBox*& memoList = print ? PrintMemoFieldsCLB : ShowDetMemoFieldsCLB;
    contacts = new QGroupBox(page);
    contactList = new TCheckListBox(contacts);
    contactList->setObjectName(print ? "PrintContactFieldsCLB" : "ShowDetContactFieldsCLB");
    (new QVBoxLayout(contacts))->addWidget(contactList);
    memos = new QGroupBox(page);
    memoList = new TCheckListBox(memos);
    memoList->setObjectName(print ? "PrintMemoFieldsCLB" : "ShowDetMemoFieldsCLB");
    (new QVBoxLayout(memos))->addWidget(memoList);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(contacts, 2);
    layout->addWidget(memos, 1);
    return page;
}

QWidget* TApplicationPropertiesDialog::BuildLinksPage() {
    auto* page = new QWidget;
    GroupBox11 = new QGroupBox(page);
    HLCheckListBox = new TCheckListBox(GroupBox11);
    HLCheckListBox->setObjectName("HLCheckListBox");
    (new QVBoxLayout(GroupBox11))->addWidget(HLCheckListBox);
    GroupBox12 = new QGroupBox(page);
    WWWAdressColorSample = new QLabel(GroupBox12);
    EMAILAdressColorSample = new QLabel(GroupBox12);
    FileNamesColorSample = new QLabel(GroupBox12);
    auto* samples = new QVBoxLayout(GroupBox12);
    for (QLabel* l : {WWWAdressColorSample, EMAILAdressColorSample, FileNamesColorSample}) {
        l->setProperty("tag", kSampleTag);
        l->setAutoFillBackground(true);
        l->installEventFilter(this);
        // Its own buddy, so the caption's "&" underlines a letter instead of
        // showing, and Alt with that letter acts as a click.
        l->setBuddy(l);
        samples->addWidget(l);
    }
    WWWAdressColorSample->setObjectName("WWWAdressColorSample");
    EMAILAdressColorSample->setObjectName("EMAILAdressColorSample");
    FileNamesColorSample->setObjectName("FileNamesColorSample");
    HighlihgtersButton = new QPushButton(page);
    HighlihgtersButton->setObjectName("HighlihgtersButton");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(GroupBox11, 1);
    layout->addWidget(GroupBox12);
    layout->addWidget(HighlihgtersButton, 0, Qt::AlignRight);
    connect(HLCheckListBox, &TCheckListBox::Toggled, this, &TApplicationPropertiesDialog::LinksRule);
    connect(HighlihgtersButton, &QPushButton::clicked, this, &TApplicationPropertiesDialog::HighlihgtersButtonClick);
    return page;
}

QWidget* TApplicationPropertiesDialog::BuildTasksPage() {
    auto* page = new QWidget;
    GroupBox4 = new QGroupBox(page);
    Label13 = new QLabel(GroupBox4);
    AutohideRemindComboBox = new QComboBox(GroupBox4);
    AutohideRemindComboBox->setObjectName("AutohideRemindComboBox");
    Label13->setBuddy(AutohideRemindComboBox);
    TaskCheckListBox = new TCheckListBox(GroupBox4);
    TaskCheckListBox->setObjectName("TaskCheckListBox");
    auto* box = new QVBoxLayout(GroupBox4);
    box->addWidget(Label13);
    box->addWidget(AutohideRemindComboBox);
    box->addWidget(TaskCheckListBox);
    (new QVBoxLayout(page))->addWidget(GroupBox4);
    connect(AutohideRemindComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TApplicationPropertiesDialog::AutohideRule);
    return page;
}

QWidget* TApplicationPropertiesDialog::BuildFilterPage() {
    auto* page = new QWidget;
    GroupBox5 = new QGroupBox(page);
    FilterOptionsCLB = new TCheckListBox(GroupBox5);
    FilterOptionsCLB->setObjectName("FilterOptionsCLB");
    (new QVBoxLayout(GroupBox5))->addWidget(FilterOptionsCLB);
    (new QVBoxLayout(page))->addWidget(GroupBox5);
    return page;
}

QWidget* TApplicationPropertiesDialog::BuildGuardPage() {
    auto* page = new QWidget;
    GroupBox6 = new QGroupBox(page);
    UseGuardian = new QCheckBox(GroupBox6);
    UseGuardian->setObjectName("UseGuardian");
    Label4 = new QLabel(GroupBox6);
    PasswordEdit1 = new QLineEdit(GroupBox6);
    Label5 = new QLabel(GroupBox6);
    PasswordEdit2 = new QLineEdit(GroupBox6);
    for (QLineEdit* e : {PasswordEdit1, PasswordEdit2}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(32);
    }
    PasswordEdit1->setObjectName("PasswordEdit1");
    PasswordEdit2->setObjectName("PasswordEdit2");
    Label4->setBuddy(PasswordEdit1);
    Label5->setBuddy(PasswordEdit2);
    AutoLockProgramCB = new QCheckBox(GroupBox6);
    AutoLockProgramCB->setObjectName("AutoLockProgramCB");
    LockIntervalLabel = new QLabel(GroupBox6);
    LockIntervalUpDown = new QSpinBox(GroupBox6);
    LockIntervalUpDown->setObjectName("LockIntervalUpDown");
    LockIntervalUpDown->setRange(0, 120);
    LockIntervalUpDown->setValue(1);
    LockIntervalLabel->setBuddy(LockIntervalUpDown);
    auto* grid = new QGridLayout(GroupBox6);
    grid->addWidget(UseGuardian, 0, 0, 1, 2);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(PasswordEdit1, 1, 1);
    grid->addWidget(Label5, 2, 0);
    grid->addWidget(PasswordEdit2, 2, 1);
    grid->addWidget(AutoLockProgramCB, 3, 0, 1, 2);
    grid->addWidget(LockIntervalLabel, 4, 0);
    grid->addWidget(LockIntervalUpDown, 4, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(GroupBox6);
    layout->addStretch();
    connect(UseGuardian, &QCheckBox::clicked, this, &TApplicationPropertiesDialog::GuardianRule);
    connect(AutoLockProgramCB, &QCheckBox::clicked, this, &TApplicationPropertiesDialog::AutoLockRule);
    return page;
}

QWidget* TApplicationPropertiesDialog::BuildHotKeysPage() {
    auto* page = new QWidget;
    GroupBox8 = new QGroupBox(page);
    Label8 = new QLabel(GroupBox8);
    AppHotKey = new THotKeyEdit(GroupBox8);
    AppHotKey->setObjectName("AppHotKey");
    Label8->setBuddy(AppHotKey);
    auto* hot = new QVBoxLayout(GroupBox8);
    hot->addWidget(Label8);
    hot->addWidget(AppHotKey);
    GroupBox3 = new QGroupBox(page);
    Label6 = new QLabel(GroupBox3);
    CtrlDblClickRG = new TRadioGroup(GroupBox3);
    CtrlDblClickRG->setObjectName("CtrlDblClickRG");
    Label7 = new QLabel(GroupBox3);
    MemosCtrlDblClickRG = new TRadioGroup(GroupBox3);
    MemosCtrlDblClickRG->setObjectName("MemosCtrlDblClickRG");
    Label11 = new QLabel(GroupBox3);
    TasksCtrlDblClickRG = new TRadioGroup(GroupBox3);
    TasksCtrlDblClickRG->setObjectName("TasksCtrlDblClickRG");
    Label6->setBuddy(CtrlDblClickRG);
    Label7->setBuddy(MemosCtrlDblClickRG);
    Label11->setBuddy(TasksCtrlDblClickRG);
    auto* grid = new QGridLayout(GroupBox3);
    grid->addWidget(Label6, 0, 0, Qt::AlignTop);
    grid->addWidget(CtrlDblClickRG, 0, 1);
    grid->addWidget(Label7, 1, 0, Qt::AlignTop);
    grid->addWidget(MemosCtrlDblClickRG, 1, 1);
    grid->addWidget(Label11, 2, 0, Qt::AlignTop);
    grid->addWidget(TasksCtrlDblClickRG, 2, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(GroupBox8);
    layout->addWidget(GroupBox3);
    layout->addStretch();
    return page;
}

QWidget* TApplicationPropertiesDialog::BuildStartupPage() {
    auto* page = new QWidget;
    StartUpFolderAction = new TRadioGroup(page);
    StartUpFolderAction->setObjectName("StartUpFolderAction");
    GroupBox1 = new QGroupBox(page);
    StartupOptionsCLB = new TCheckListBox(GroupBox1);
    StartupOptionsCLB->setObjectName("StartupOptionsCLB");
    BackupFolderLabel = new QLabel(GroupBox1);
    SelectBkpfolderEdit = new QLineEdit(GroupBox1);
    SelectBkpfolderEdit->setObjectName("SelectBkpfolderEdit");
    BackupFolderLabel->setBuddy(SelectBkpfolderEdit);
    SelectBkpfolderSpeedButton = NewArrowButton(GroupBox1, "SelectBkpfolderSpeedButton");
    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(StartupOptionsCLB, 0, 0, 1, 2);
    grid->addWidget(BackupFolderLabel, 1, 0, 1, 2);
    grid->addWidget(SelectBkpfolderEdit, 2, 0);
    grid->addWidget(SelectBkpfolderSpeedButton, 2, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(StartUpFolderAction);
    layout->addWidget(GroupBox1, 1);
    connect(StartupOptionsCLB, &TCheckListBox::Toggled, this, &TApplicationPropertiesDialog::StartupRule);
    connect(SelectBkpfolderSpeedButton, &QToolButton::clicked, this,
            &TApplicationPropertiesDialog::SelectBkpfolderClick);
    return page;
}

QWidget* TApplicationPropertiesDialog::BuildToolbarPage() {
    auto* page = new QWidget;
    GroupBox13 = new QGroupBox(page);
    AvailBtnsLabel = new QLabel(GroupBox13);
    AvailBntsListBox = new QListWidget(GroupBox13);
    AvailBntsListBox->setObjectName("AvailBntsListBox");
    AvailBtnsLabel->setBuddy(AvailBntsListBox);
    VisibleBtnsLabel = new QLabel(GroupBox13);
    VisibleBtnsListBox = new QListWidget(GroupBox13);
    VisibleBtnsListBox->setObjectName("VisibleBtnsListBox");
    VisibleBtnsListBox->setDragDropMode(QAbstractItemView::InternalMove);
    VisibleBtnsLabel->setBuddy(VisibleBtnsListBox);
    AddTBButton = NewArrowButton(GroupBox13, "AddTBButton");
    RemoveTBButton = NewArrowButton(GroupBox13, "RemoveTBButton");
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(AddTBButton);
    arrows->addWidget(RemoveTBButton);
    arrows->addStretch();
    auto* grid = new QGridLayout(GroupBox13);
    grid->addWidget(AvailBtnsLabel, 0, 0);
    grid->addWidget(VisibleBtnsLabel, 0, 2);
    grid->addWidget(AvailBntsListBox, 1, 0);
    grid->addLayout(arrows, 1, 1);
    grid->addWidget(VisibleBtnsListBox, 1, 2);
    (new QVBoxLayout(page))->addWidget(GroupBox13);

    connect(AddTBButton, &QToolButton::clicked, this, &TApplicationPropertiesDialog::AddTBButtonClick);
    connect(RemoveTBButton, &QToolButton::clicked, this, &TApplicationPropertiesDialog::RemoveTBButtonClick);
    connect(AvailBntsListBox, &QListWidget::itemDoubleClicked, this, &TApplicationPropertiesDialog::AddTBButtonClick);
    connect(VisibleBtnsListBox, &QListWidget::itemDoubleClicked, this,
            &TApplicationPropertiesDialog::RemoveTBButtonClick);
    return page;
}

void TApplicationPropertiesDialog::ApplyLanguage() {
    setWindowTitle(S(Str::PropCaption));
    OKBtn->setText(S(Str::PropOk));
    CancelBtn->setText(S(Str::PropCancel));
    CategoryListView->setHeaderLabels({S(Str::PropCategoryColumn)});
    CategoryListView->setToolTip(S(Str::PropCategoryHint));
    for (int i = 0; i < kPageCount; ++i)
        CategoryListView->topLevelItem(i)->setText(0, S(static_cast<Str>(static_cast<int>(Str::PropPage0) + i)));

    FontColorGB->setTitle(S(Str::PropFontColorGB));
    Button1->setText(S(Str::PropFontButton));
    Color1Button->setText(S(Str::PropColor1Button));
    Color2Button->setText(S(Str::PropColor2Button));
    SampleListView->setToolTip(S(Str::PropSampleHint));
    OthersGroupBox->setTitle(S(Str::PropOthersGroup));
    VOprionCheckList->setToolTip(S(Str::PropVOptionsHint));

    DialMethodGroupBox->setTitle(S(Str::PropDialMethodGroup));
    DialMethodCombo->setToolTip(S(Str::PropDialMethodHint));
    DialPropertiesGroup->setTitle(S(Str::PropDialProperties));
    Label1->setText(S(Str::PropDialModeLabel));
    Label2->setText(S(Str::PropPrefixLabel));
    Label12->setText(S(Str::PropSuffixLabel));
    WaitDialTone->setText(S(Str::PropWaitDialTone));
    RedialOnBusyCB->setText(S(Str::PropRedialOnBusy));
    RedialPauseEnableCB->setText(S(Str::PropRedialPause));
    cbHideMainWindowWhenDial->setText(S(Str::PropHideWhenDial));
    Label9->setText(S(Str::PropPortLabel));
    Label10->setText(S(Str::PropInitLabel));
    PhoneMacroButton->setText(S(Str::PropMacroButton));
    LaunchAppLabel->setText(S(Str::PropLaunchAppLabel));
    LaunchParamLabel->setText(S(Str::PropLaunchParamLabel));

    GroupBox9->setTitle(S(Str::PropMailGroup));
    cbUseAdresatName->setText(S(Str::PropUseAdresatName));
    UseMAPIInterfaceCB->setText(S(Str::PropUseMapi));
    MapiToFieldLabel->setText(S(Str::PropMapiToLabel));

    GroupBox2->setTitle(S(Str::PropFieldsGroup));
    AddNewAddField->setText(S(Str::PropFieldAdd));
    EditSelectedField->setText(S(Str::PropFieldEdit));
    DeleteSelectedField->setText(S(Str::PropFieldDelete));
    AddFieldButton->setText(AddNewAddField->text());
    EditFieldButton->setText(EditSelectedField->text());
    DeleteFieldButton->setText(DeleteSelectedField->text());
    ImportFieldsButton->setText(S(Str::PropFieldImport));
    ImportFieldsButton->setToolTip(S(Str::PropFieldImportHint));
    AutoinsertFieldsCB->setText(S(Str::PropAutoinsertFields));

    ListSetupCB->setTitle(S(Str::PropListSetup));
    AvailFieldsLabel->setText(S(Str::PropAvailFields));
    VisibleFieldsLabel->setText(S(Str::PropVisibleFields));
    GroupBox10->setTitle(S(Str::PropDetContactsGroup));
    GroupBox16->setTitle(S(Str::PropDetMemosGroup));
    GroupBox14->setTitle(S(Str::PropPrintContactsGroup));
    GroupBox15->setTitle(S(Str::PropPrintMemosGroup));

    GroupBox11->setTitle(S(Str::PropLinksGroup));
    GroupBox12->setTitle(S(Str::PropLinkColorsGroup));
    WWWAdressColorSample->setText(S(Str::PropWwwColor));
    EMAILAdressColorSample->setText(S(Str::PropEmailColor));
    FileNamesColorSample->setText(S(Str::PropFileColor));
    HighlihgtersButton->setText(S(Str::PropHighlightersButton));
    HighlihgtersButton->setToolTip(S(Str::PropHighlightersHint));

    GroupBox4->setTitle(S(Str::PropRemindGroup));
    Label13->setText(S(Str::PropAutohideLabel));
    GroupBox5->setTitle(S(Str::PropFilterGroup));
    GroupBox6->setTitle(S(Str::PropGuardGroup));
    UseGuardian->setText(S(Str::PropUseGuardian));
    Label4->setText(S(Str::PropPassword1));
    Label5->setText(S(Str::PropPassword2));
    AutoLockProgramCB->setText(S(Str::PropAutoLock));
    LockIntervalLabel->setText(S(Str::PropLockInterval));
    GroupBox8->setTitle(S(Str::PropHotKeysGroup));
    Label8->setText(S(Str::PropHotKeyLabel));
    GroupBox3->setTitle(S(Str::PropDblClickGroup));
    Label6->setText(S(Str::PropDblContacts));
    Label7->setText(S(Str::PropDblMemos));
    Label11->setText(S(Str::PropDblTasks));
    StartUpFolderAction->setTitle(S(Str::PropStartFolder));
    GroupBox1->setTitle(S(Str::PropStartupGroup));
    BackupFolderLabel->setText(S(Str::PropBackupFolderLabel));
    GroupBox13->setTitle(S(Str::PropToolbarGroup));
    AvailBtnsLabel->setText(S(Str::PropAvailButtons));
    VisibleBtnsLabel->setText(S(Str::PropVisibleButtons));
    FillItemLists();
}

void TApplicationPropertiesDialog::FillItemLists() {
    VOprionCheckList->SetItems(Texts({Str::PropVOpt0, Str::PropVOpt1, Str::PropVOpt2, Str::PropVOpt3, Str::PropVOpt4,
                                      Str::PropVOpt5, Str::PropVOpt6, Str::PropVOpt7, Str::PropVOpt8, Str::PropVOpt9,
                                      Str::PropVOpt10, Str::PropVOpt11, Str::PropVOpt12, Str::PropVOpt13,
                                      Str::PropVOpt14, Str::PropVOpt15, Str::PropVOpt16}));
    {
        const QSignalBlocker quiet(DialMethodCombo);
        DialMethodCombo->clear();
        const Str names[] = {Str::PropDialMethod0, Str::PropDialMethod1, Str::PropDialMethod2, Str::PropDialMethod5,
                             Str::PropDialMethod4, Str::PropDialMethod3};
        for (size_t i = 0; i < kDialMethodOrder.size(); ++i) DialMethodCombo->addItem(S(names[i]), kDialMethodOrder[i]);
    }
    DialModeCB->clear();
    DialModeCB->addItems(Texts({Str::PropDialModePulse, Str::PropDialModeTone}));
    MAPIToFieldComboBox->clear();
    MAPIToFieldComboBox->addItems(Texts({Str::PropMapiTo0, Str::PropMapiTo1, Str::PropMapiTo2}));
    const QStringList contactParts =
        Texts({Str::PropContactPart0, Str::PropContactPart1, Str::PropContactPart2, Str::PropContactPart3,
               Str::PropContactPart4, Str::PropContactPart5, Str::PropContactPart6, Str::PropContactPart7});
    const QStringList memoParts = Texts({Str::PropMemoPart0, Str::PropMemoPart1, Str::PropMemoPart2});
    ShowDetContactFieldsCLB->SetItems(contactParts);
    PrintContactFieldsCLB->SetItems(contactParts);
    ShowDetMemoFieldsCLB->SetItems(memoParts);
    PrintMemoFieldsCLB->SetItems(memoParts);
    HLCheckListBox->SetItems(Texts({Str::PropLinkOpt0, Str::PropLinkOpt1, Str::PropLinkOpt2, Str::PropLinkOpt3,
                                    Str::PropLinkOpt4}));
    {
        const QSignalBlocker quiet(AutohideRemindComboBox);
        AutohideRemindComboBox->clear();
        AutohideRemindComboBox->addItems(Texts({Str::PropAutohide0, Str::PropAutohide1, Str::PropAutohide2,
                                                Str::PropAutohide3, Str::PropAutohide4, Str::PropAutohide5}));
    }
    TaskCheckListBox->SetItems(Texts({Str::PropTaskOpt0, Str::PropTaskOpt1}));
    FilterOptionsCLB->SetItems(Texts({Str::PropFilterOpt0, Str::PropFilterOpt1, Str::PropFilterOpt2}));
    CtrlDblClickRG->SetItems(
        Texts({Str::PropDblNothing, Str::PropDblContact1, Str::PropDblContact2, Str::PropDblContact3}));
    MemosCtrlDblClickRG->SetItems(Texts({Str::PropDblNothing, Str::PropDblMemo1, Str::PropDblMemo2}));
    TasksCtrlDblClickRG->SetItems(Texts({Str::PropDblNothing, Str::PropDblTask1}));
    StartUpFolderAction->SetItems(
        Texts({Str::PropStartFolder0, Str::PropStartFolder1, Str::PropStartFolder2, Str::PropStartFolder3}));
    StartupOptionsCLB->SetItems(Texts({Str::PropStartupOpt0, Str::PropStartupOpt1, Str::PropStartupOpt2,
                                       Str::PropStartupOpt3, Str::PropStartupOpt4, Str::PropStartupOpt5}));
}

void TApplicationPropertiesDialog::FillFromSettings() {
    LoadGlyphFromResource(AddTBButton, "BUTTON_RIGHTARROU_GLYPH");
    LoadGlyphFromResource(AddFieldSpeedButton, "BUTTON_RIGHTARROU_GLYPH");
    LoadGlyphFromResource(RemoveTBButton, "BUTTON_LEFTARROU_GLYPH");
    LoadGlyphFromResource(RemoveFieldSpeedButton, "BUTTON_LEFTARROU_GLYPH");
    LoadGlyphFromResource(DialLaunchAppSpeedButton, "BUTTON_OPEN_GLYPH");
    LoadGlyphFromResource(SelectBkpfolderSpeedButton, "BUTTON_OPEN_GLYPH");

    const auto ini = GetIniFileName();
    for (int i = 0; i < kPortCount; ++i)
        ComPortNumberCB->addItem(ToQ(Format(LoadStr(Str::PropPortPattern), {i + 1})));
    const std::string device = IniReadString(ini, kPhoneSection, "PortDevice", "");
    StringList devices = SerialDeviceNames("/dev");
    if (!device.empty() && std::find(devices.begin(), devices.end(), device) == devices.end())
        devices.push_back(device);
    for (const auto& d : devices) ComPortNumberCB->addItem(ToQ(d));
    const int portId = IniReadInteger(ini, kPhoneSection, "PortID", 0);
    if (!device.empty()) ComPortNumberCB->setCurrentIndex(ComPortNumberCB->findText(ToQ(device)));
    else ComPortNumberCB->setCurrentIndex(portId >= 0 && portId < kPortCount ? portId : 0);
    ModemInitString->setText(ToQ(IniReadString(ini, kPhoneSection, "ModemInitString", "ATX2X4")));
    RedialPauseEnableCB->setChecked(IniReadBool(ini, kMainSection, "RedialPause", false));
    PauseValueUpDown->setValue(IniReadInteger(ini, kMainSection, "RedialPauseV", 0));

    for (const auto& s : IniReadStrings(ini, kHistorySection, "DialPrefixHistory")) PrefixEdit->addItem(ToQ(s));
    for (const auto& s : IniReadStrings(ini, kHistorySection, "DialSuffixHistory")) SuffixEdit->addItem(ToQ(s));
    PrefixEdit->setEditText(QString());
    SuffixEdit->setEditText(QString());

    CtrlDblClickRG->SetItemIndex(0);
    MemosCtrlDblClickRG->SetItemIndex(0);
    TasksCtrlDblClickRG->SetItemIndex(0);
    AutohideRemindComboBox->setCurrentIndex(0);
    StartUpFolderAction->SetItemIndex(0);
    DialMethodCombo->setCurrentIndex(0);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 3; ++col) SampleListView->topLevelItem(row)->setText(col, S(Str::PropSampleText));
    SampleListView->setHeaderLabels({S(Str::PropSampleText), S(Str::PropSampleText), S(Str::PropSampleText)});
    FitSampleColumns();
    sampleColor_ = SampleListView->palette().color(QPalette::Base);
    secondColor_ = sampleColor_;
}

// --- accessors ----------------------------------------------------------------

bool TApplicationPropertiesDialog::GetVOption(int i) const { return VOprionCheckList->Checked(i); }
void TApplicationPropertiesDialog::SetVOption(int i, bool on) { VOprionCheckList->SetChecked(i, on); }
bool TApplicationPropertiesDialog::GetHLOption(int i) const { return HLCheckListBox->Checked(i); }
void TApplicationPropertiesDialog::SetHLOption(int i, bool on) { HLCheckListBox->SetChecked(i, on); }
bool TApplicationPropertiesDialog::GetShowDetContactField(int i) const { return ShowDetContactFieldsCLB->Checked(i); }
void TApplicationPropertiesDialog::SetShowDetContactField(int i, bool on) { ShowDetContactFieldsCLB->SetChecked(i, on); }
bool TApplicationPropertiesDialog::GetShowDetMemoField(int i) const { return ShowDetMemoFieldsCLB->Checked(i); }
void TApplicationPropertiesDialog::SetShowDetMemoField(int i, bool on) { ShowDetMemoFieldsCLB->SetChecked(i, on); }
bool TApplicationPropertiesDialog::GetPrintContactField(int i) const { return PrintContactFieldsCLB->Checked(i); }
void TApplicationPropertiesDialog::SetPrintContactField(int i, bool on) { PrintContactFieldsCLB->SetChecked(i, on); }
bool TApplicationPropertiesDialog::GetPrintMemoField(int i) const { return PrintMemoFieldsCLB->Checked(i); }
void TApplicationPropertiesDialog::SetPrintMemoField(int i, bool on) { PrintMemoFieldsCLB->SetChecked(i, on); }
bool TApplicationPropertiesDialog::GetStartupOption(int i) const { return StartupOptionsCLB->Checked(i); }
void TApplicationPropertiesDialog::SetStartupOption(int i, bool on) {
    if (StartupOptionsCLB->Checked(i) == on) return;
    StartupOptionsCLB->SetChecked(i, on);
    StartupRule();
}
bool TApplicationPropertiesDialog::GetFilterOption(int i) const { return FilterOptionsCLB->Checked(i); }
void TApplicationPropertiesDialog::SetFilterOption(int i, bool on) { FilterOptionsCLB->SetChecked(i, on); }
bool TApplicationPropertiesDialog::GetTaskOption(int i) const { return TaskCheckListBox->Checked(i); }
void TApplicationPropertiesDialog::SetTaskOption(int i, bool on) { TaskCheckListBox->SetChecked(i, on); }

int TApplicationPropertiesDialog::GetDialMethod() const {
    const int index = DialMethodCombo->currentIndex();
    return index < 0 ? kDialCodeAssisted : DialMethodCombo->itemData(index).toInt();
}

void TApplicationPropertiesDialog::SetDialMethod(int code) {
    const int index = DialMethodCombo->findData(code);
    DialMethodCombo->setCurrentIndex(index < 0 ? 0 : index);
    DialMethodRule();
}

void TApplicationPropertiesDialog::SetSampleColor(const QColor& c) {
    sampleColor_ = c;
    ApplyLook();
}

void TApplicationPropertiesDialog::SetSecondColor(const QColor& c) {
    secondColor_ = c;
    RepaintSample();
}

QFont TApplicationPropertiesDialog::SampleFont() const { return SampleListView->font(); }

void TApplicationPropertiesDialog::SetSampleFont(const QFont& f) {
    SampleListView->setFont(f);
    ApplyLook();
    FitSampleColumns();
}

// The sample's columns follow its font, so the sample text is never cut.
void TApplicationPropertiesDialog::FitSampleColumns() {
    for (int col = 0; col < SampleListView->columnCount(); ++col) SampleListView->resizeColumnToContents(col);
}

QColor TApplicationPropertiesDialog::SampleLabelColor(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

void TApplicationPropertiesDialog::SetSampleLabelColor(QLabel* label, const QColor& c) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

StringList TApplicationPropertiesDialog::AdditionFields() const {
    StringList out;
    for (int i = 0; i < AdditionFieldsList->count(); ++i) out.push_back(FromQ(AdditionFieldsList->item(i)->text()));
    return out;
}

void TApplicationPropertiesDialog::SetAdditionFields(const StringList& names) {
    StringList sorted;
    for (const auto& n : names) InsertSorted(sorted, n);
    AdditionFieldsList->clear();
    for (const auto& n : sorted) {
        auto* item = new QListWidgetItem(fieldImages_.Icon(1), ToQ(n), AdditionFieldsList);
        SetItemHeight(item, PictureItemHeight(AdditionFieldsList, fieldImages_.Height()));
    }
    UpdateFieldActions();
}

// --- rules --------------------------------------------------------------------

OptionsState TApplicationPropertiesDialog::CurrentState() const {
    OptionsState s;
    for (int i = 0; i < kVoCount; ++i) s.visual[static_cast<size_t>(i)] = GetVOption(i);
    s.useGuardian = UseGuardian->isChecked();
    s.autoLock = AutoLockProgramCB->isChecked();
    s.useMapi = UseMAPIInterfaceCB->isChecked();
    for (int i = 0; i < 5; ++i) s.links[static_cast<size_t>(i)] = GetHLOption(i);
    s.autohideIndex = AutohideRemindComboBox->currentIndex();
    for (int i = 0; i < 6; ++i) s.startup[static_cast<size_t>(i)] = GetStartupOption(i);
    s.dialCode = GetDialMethod();
    s.redialOnBusy = RedialOnBusyCB->isChecked();
    s.redialPause = RedialPauseEnableCB->isChecked();
    return s;
}

void TApplicationPropertiesDialog::VOptionsRule() {
    const OptionsEnables e = ComputeEnables(CurrentState());
    VOprionCheckList->SetItemEnabled(kVoRestoreByOneClick, e.restoreByOneClick);
    VOprionCheckList->SetItemEnabled(kVoCloseFromTrayOnly, e.closeFromTrayOnly);
    VOprionCheckList->SetItemEnabled(kVoHistoryInTray, e.historyInTray);
    VOprionCheckList->SetItemEnabled(kVoAllLetters, e.allLetters);
    Color2Button->setEnabled(e.color2Button);
    AutoLockProgramCB->setEnabled(e.autoLock);
    RepaintSample();
}

void TApplicationPropertiesDialog::GuardianRule() {
    const OptionsEnables e = ComputeEnables(CurrentState());
    for (QWidget* w : std::initializer_list<QWidget*>{Label4, PasswordEdit1, Label5, PasswordEdit2})
        w->setEnabled(e.passwordEdits);
    AutoLockProgramCB->setEnabled(e.autoLock);
}

void TApplicationPropertiesDialog::AutoLockRule() {
    const OptionsEnables e = ComputeEnables(CurrentState());
    LockIntervalLabel->setEnabled(e.lockInterval);
    LockIntervalUpDown->setEnabled(e.lockInterval);
}

void TApplicationPropertiesDialog::MapiRule() {
    const OptionsEnables e = ComputeEnables(CurrentState());
    MAPIToFieldComboBox->setEnabled(e.mapiField);
    MapiToFieldLabel->setEnabled(e.mapiField);
}

void TApplicationPropertiesDialog::LinksRule() {
    const OptionsEnables e = ComputeEnables(CurrentState());
    WWWAdressColorSample->setEnabled(e.webMailSamples);
    EMAILAdressColorSample->setEnabled(e.webMailSamples);
    FileNamesColorSample->setEnabled(e.fileSample);
    HLCheckListBox->SetItemEnabled(2, e.uncNames);
    HLCheckListBox->SetItemEnabled(3, e.checkExistence);
}

void TApplicationPropertiesDialog::AutohideRule() {
    TaskCheckListBox->SetItemEnabled(0, ComputeEnables(CurrentState()).remindAgain);
}

void TApplicationPropertiesDialog::StartupRule() {
    const OptionsEnables e = ComputeEnables(CurrentState());
    StartupOptionsCLB->SetItemEnabled(2, e.datesOncePerDay);
    StartupOptionsCLB->SetItemEnabled(3, e.restoreOnRemind);
    BackupFolderLabel->setEnabled(e.backupFolder);
    SelectBkpfolderEdit->setEnabled(e.backupFolder);
    SelectBkpfolderSpeedButton->setEnabled(e.backupFolder);
}

void TApplicationPropertiesDialog::DialMethodRule() {
    if (DialMethodCombo->currentIndex() < 0) {
        const QSignalBlocker quiet(DialMethodCombo);
        DialMethodCombo->setCurrentIndex(DialMethodCombo->findData(int(kDialCodeAssisted)));
    }
    const DialEnables d =
        ComputeDialEnables(GetDialMethod(), RedialOnBusyCB->isChecked(), RedialPauseEnableCB->isChecked());
    DialPropNotebook->setCurrentIndex(d.page);
    DialPropertiesGroup->setVisible(d.settingsVisible);
    if (!d.applyOthers) return;
    RedialPauseEnableCB->setEnabled(d.redialPause);
    PauseValueUpDown->setEnabled(d.pauseValue);
    for (QWidget* w : std::initializer_list<QWidget*>{ComPortNumberCB, Label9, Label10, ModemInitString})
        w->setEnabled(d.portControls);
}

void TApplicationPropertiesDialog::RunAllRules() {
    VOptionsRule();
    GuardianRule();
    AutoLockRule();
    MapiRule();
    LinksRule();
    AutohideRule();
    StartupRule();
    DialMethodRule();
}

// --- showing and pages --------------------------------------------------------

void TApplicationPropertiesDialog::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    for (QLabel* l : {WWWAdressColorSample, EMAILAdressColorSample, FileNamesColorSample}) {
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
    }
    StartupOptionsCLB->SetChecked(5, false);
    StartupOptionsCLB->SetItemEnabled(5, false);
    RunAllRules();
    ApplyLook();
    FillToolbarLists();
    CategoryListView->setCurrentItem(CategoryListView->topLevelItem(0));
    CategoryListView->setFocus();
    ShowPage(kPageGeneral);
    VOprionCheckList->setCurrentRow(0);
    DialLaunchAppSpeedButton->setFixedHeight(DialLaunchAppEdit->sizeHint().height());
    SelectBkpfolderSpeedButton->setFixedHeight(SelectBkpfolderEdit->sizeHint().height());
    if (MAPIToFieldComboBox->currentIndex() < 0) MAPIToFieldComboBox->setCurrentIndex(0);
}

int TApplicationPropertiesDialog::CurrentPage() const { return CategoryNotebook->currentIndex(); }

void TApplicationPropertiesDialog::ShowPage(int page) {
    if (page < 0 || page >= kPageCount) return;
    if (CategoryListView->currentItem() != CategoryListView->topLevelItem(page)) {
        const QSignalBlocker quiet(CategoryListView);
        CategoryListView->setCurrentItem(CategoryListView->topLevelItem(page));
    }
    CategoryNotebook->setCurrentIndex(page);
    CategoryLabel->setText(
        ToQ(Format(LoadStr(Str::PropCategoryLabel), {LoadStr(static_cast<Str>(static_cast<int>(Str::PropPage0) + page))})));
    if (page == kPageToolbar) {
        AvailBntsListBox->viewport()->update();
        VisibleBtnsListBox->viewport()->update();
    }
    if (page == kPageList) {
        // Additional fields added on the fields page show up here.
        std::string stored;
        GetVisibleFields(stored);
        SetVisibleFields(stored);
    }
}

// --- the look sample ------------------------------------------------------------

void TApplicationPropertiesDialog::RepaintSample() {
    const bool twoColor = GetVOption(kVoTwoColor);
    for (int row = 0; row < SampleListView->topLevelItemCount(); ++row) {
        const QColor c = twoColor && row % 2 == 0 ? secondColor_ : sampleColor_;
        for (int col = 0; col < 3; ++col) SampleListView->topLevelItem(row)->setBackground(col, c);
    }
    SampleListView->viewport()->update();
}

void TApplicationPropertiesDialog::ApplyLook() {
    const QColor btnText = QApplication::palette().color(QPalette::ButtonText);
    auto paint = [&](QWidget* w, bool withText) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, sampleColor_);
        if (withText) p.setColor(QPalette::Text, btnText);
        w->setPalette(p);
    };
    paint(SampleListView, true);
    QFont categoryFont = SampleListView->font();
    categoryFont.setPointSizeF(CategoryListView->font().pointSizeF());
    CategoryListView->setFont(categoryFont);
    paint(CategoryListView, false);
    for (QWidget* w : std::initializer_list<QWidget*>{AvailBntsListBox, VisibleBtnsListBox, AvailFListBoxListBox,
                                                      VisibleFListBoxListBox, AdditionFieldsList, SelectBkpfolderEdit})
        paint(w, false);
    for (TCheckListBox* l : {VOprionCheckList, HLCheckListBox, ShowDetContactFieldsCLB, ShowDetMemoFieldsCLB,
                             PrintContactFieldsCLB, PrintMemoFieldsCLB, TaskCheckListBox, FilterOptionsCLB,
                             StartupOptionsCLB}) {
        paint(l, false);
        const QSignalBlocker quiet(l);
        const int height = QFontMetrics(l->font()).boundingRect(QStringLiteral("Xy")).height() + 2;
        for (int i = 0; i < l->count(); ++i) SetItemHeight(l->item(i), height);
    }
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->property("tag").toInt() != kSampleTag) continue;
        QPalette p = l->palette();
        p.setColor(QPalette::Window, sampleColor_);
        l->setPalette(p);
        QFont f = l->font();
        f.setFamily(SampleListView->font().family());
        l->setFont(f);
        l->setCursor(Qt::PointingHandCursor);
    }
    CategoryListView->header()->hide();
    CategoryListView->header()->show();
    RepaintSample();
}

void TApplicationPropertiesDialog::FontButtonClick() {
    auto f = chooseFont(this, SampleListView->font());
    if (!f) return;
    // The dialog of this desktop knows no size limit.
    if (f->pointSize() > 0) f->setPointSize(std::clamp(f->pointSize(), 6, 32));
    SampleListView->setFont(*f);
    ApplyLook();
}

void TApplicationPropertiesDialog::Color1ButtonClick() {
    if (auto c = chooseColor(this, sampleColor_)) SetSampleColor(*c);
}

void TApplicationPropertiesDialog::Color2ButtonClick() {
    if (auto c = chooseColor(this, secondColor_)) SetSecondColor(*c);
}

void TApplicationPropertiesDialog::ColorSampleClick(QLabel* sample) {
    if (auto c = chooseColor(this, SampleLabelColor(sample))) SetSampleLabelColor(sample, *c);
}

bool TApplicationPropertiesDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Shortcut) {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label && label->property("tag").toInt() == kSampleTag && label->isEnabled()) {
            ColorSampleClick(label);
            return true;
        }
    }
    return TZTDialog::eventFilter(watched, event);
}

void TApplicationPropertiesDialog::HighlihgtersButtonClick() {
    std::string text = HighlightersText;
    if (editHighlighters(this, text)) HighlightersText = text;
}

void TApplicationPropertiesDialog::DialLaunchAppClick() {
    const QString file = chooseProgram(this, S(Str::PropExtDialerTitle), S(Str::PropExtDialerFilter));
    if (!file.isEmpty()) DialLaunchAppEdit->setText(file);
}

void TApplicationPropertiesDialog::SelectBkpfolderClick() {
    std::string folder = FromQ(SelectBkpfolderEdit->text());
    if (chooseFolder(this, S(Str::PropBackupFolderTitle), folder)) SelectBkpfolderEdit->setText(ToQ(folder));
}

// --- OK ---------------------------------------------------------------------------

void TApplicationPropertiesDialog::OKBtnClick() {
    if (!GetVOption(kVoMinimizeToTray)) AutoLockProgramCB->setChecked(false);
    if (UseGuardian->isChecked()) {
        const PasswordVerdict verdict = CheckNewPassword(true, PasswordStored, FromQ(PasswordEdit1->text()),
                                                         FromQ(PasswordEdit2->text()));
        if (verdict == PasswordVerdict::Differ || verdict == PasswordVerdict::Empty) {
            ShowPage(kPageGuard);
            PasswordEdit1->clear();
            PasswordEdit2->clear();
            PasswordEdit1->setFocus();
            ShowError(this, LoadStr(verdict == PasswordVerdict::Differ ? Str::PropPasswordsDiffer
                                                                         : Str::PropPasswordsEmpty));
            return;
        }
    } else {
        PasswordEdit1->clear();
        PasswordEdit2->clear();
        AutoLockProgramCB->setChecked(false);
    }
    // The port settings too are kept only when the window is confirmed.
    const auto ini = GetIniFileName();
    IniWriteBool(ini, kMainSection, "RedialPause", RedialPauseEnableCB->isChecked());
    IniWriteInteger(ini, kMainSection, "RedialPauseV", PauseValueUpDown->value());
    const int port = ComPortNumberCB->currentIndex();
    if (port >= kPortCount) {
        IniWriteString(ini, kPhoneSection, "PortDevice", FromQ(ComPortNumberCB->currentText()));
    } else {
        IniWriteInteger(ini, kPhoneSection, "PortID", std::max(port, 0));
        IniWriteString(ini, kPhoneSection, "PortDevice", "");
    }
    IniWriteString(ini, kPhoneSection, "ModemInitString", FromQ(ModemInitString->text()));
    SaveDialHistories();
    ToolbarLayout = EncodeToolbarButtons(NamesOf(VisibleBtnsListBox));
    setResult(QDialog::Accepted);
    accept();
}

void TApplicationPropertiesDialog::SaveDialHistories() {
    const auto ini = GetIniFileName();
    for (auto [edit, key] : {std::pair{PrefixEdit, "DialPrefixHistory"}, std::pair{SuffixEdit, "DialSuffixHistory"}}) {
        StringList items;
        for (int i = 0; i < edit->count(); ++i) items.push_back(FromQ(edit->itemText(i)));
        PushDialHistory(items, FromQ(edit->currentText()));
        IniWriteStrings(ini, kHistorySection, key, kDialHistoryMax, &items);
    }
}

// --- additional fields --------------------------------------------------------

void TApplicationPropertiesDialog::UpdateFieldActions() {
    const bool selected = !AdditionFieldsList->selectedItems().isEmpty();
    EditSelectedField->setEnabled(selected);
    DeleteSelectedField->setEnabled(selected);
    EditFieldButton->setEnabled(selected);
    DeleteFieldButton->setEnabled(selected);
}

void TApplicationPropertiesDialog::AddNewAddFieldExecute() {
    const StringList existing = AdditionFields();
    std::string name;
    if (!inputValue(this, S(Str::PropNewFieldCaption), S(Str::PropNewFieldPrompt),
                    Concat(ReservedFieldNames(), existing), name))
        return;
    StringList names = existing;
    const int at = InsertSorted(names, name);
    SetAdditionFields(names);
    AdditionFieldsList->setCurrentRow(at);
}

void TApplicationPropertiesDialog::EditSelectedFieldExecute() {
    const int row = AdditionFieldsList->currentRow();
    if (row < 0 || AdditionFieldsList->selectedItems().isEmpty()) return;
    StringList others = AdditionFields();
    std::string name = others[static_cast<size_t>(row)];
    others.erase(others.begin() + row);
    // Another field's name would merge two fields into one.
    if (!inputValue(this, S(Str::PropEditFieldCaption), S(Str::PropEditFieldPrompt),
                    Concat(ReservedFieldNames(), others), name))
        return;
    const int at = InsertSorted(others, name);
    SetAdditionFields(others);
    AdditionFieldsList->setCurrentRow(at);
}

void TApplicationPropertiesDialog::DeleteSelectedFieldExecute() {
    const int row = AdditionFieldsList->currentRow();
    if (row < 0 || AdditionFieldsList->selectedItems().isEmpty()) return;
    const std::string name = FromQ(AdditionFieldsList->item(row)->text());
    if (!ConfirmOkCancel(this, Format(LoadStr(Str::PropDeleteFieldAsk), {name}))) return;
    delete AdditionFieldsList->takeItem(row);
    UpdateFieldActions();
}

void TApplicationPropertiesDialog::ImportFieldsExecute() {
    if (!ContactsList) return;
    StringList names = ImportableFieldNames(*ContactsList, AdditionFields());
    if (names.empty() || !selectStrings(this, S(Str::PropImportFieldsCaption), names)) return;
    StringList all = AdditionFields();
    for (const auto& n : names) InsertSorted(all, n);
    SetAdditionFields(all);
}

// --- visible columns ------------------------------------------------------------

void TApplicationPropertiesDialog::SetVisibleFields(const std::string& stored) {
    WorkFieldSet.LoadFromString(stored);
    columns_ = BuildColumnLists(WorkFieldSet, AdditionFields());
    ShowColumnLists();
}

void TApplicationPropertiesDialog::GetVisibleFields(std::string& stored) {
    WorkFieldSet.Clear();
    for (const auto& f : FieldsOf(VisibleFListBoxListBox)) WorkFieldSet.Add(f);
    stored = WorkFieldSet.SaveToString();
}

void TApplicationPropertiesDialog::ShowColumnLists() {
    auto fill = [this](QListWidget* list, const std::vector<TContactField>& fields) {
        list->clear();
        for (const auto& f : fields) {
            auto* item = new QListWidgetItem(fieldImages_.Icon(f.IsBuiltIn() ? 0 : 1), ToQ(f.GetCaption()), list);
            item->setData(kFieldRole, int(f.Kind()));
            item->setData(kFieldNameRole, ToQ(f.Name()));
            SetItemHeight(item, PictureItemHeight(list, fieldImages_.Height()));
        }
    };
    fill(VisibleFListBoxListBox, columns_.visible);
    fill(AvailFListBoxListBox, columns_.available);
}

void TApplicationPropertiesDialog::AddFieldClick() {
    const int from = AvailFListBoxListBox->currentRow();
    if (from < 0) return;
    columns_.visible = FieldsOf(VisibleFListBoxListBox);
    columns_.available = FieldsOf(AvailFListBoxListBox);
    const int at = TransferItem(columns_.available, from, columns_.visible, VisibleFListBoxListBox->currentRow());
    ShowColumnLists();
    VisibleFListBoxListBox->setCurrentRow(at);
}

void TApplicationPropertiesDialog::RemoveFieldClick() {
    const int from = VisibleFListBoxListBox->currentRow();
    if (from < 0) return;
    columns_.visible = FieldsOf(VisibleFListBoxListBox);
    columns_.available = FieldsOf(AvailFListBoxListBox);
    const int at = TransferItem(columns_.visible, from, columns_.available, AvailFListBoxListBox->currentRow());
    ShowColumnLists();
    AvailFListBoxListBox->setCurrentRow(at);
}

void TApplicationPropertiesDialog::MoveVisibleField(int from, int to) {
    columns_.visible = FieldsOf(VisibleFListBoxListBox);
    columns_.available = FieldsOf(AvailFListBoxListBox);
    MoveItemTo(columns_.visible, from, to);
    ShowColumnLists();
    VisibleFListBoxListBox->setCurrentRow(to);
}

// --- tool-bar buttons -------------------------------------------------------------

std::vector<ToolbarAction> TApplicationPropertiesDialog::ToolbarActionNames() const {
    std::vector<ToolbarAction> out;
    for (QAction* a : ToolbarActions)
        out.push_back({a->objectName().toStdString(), a->property("tag").toInt() != 0});
    return out;
}

QAction* TApplicationPropertiesDialog::FindToolbarAction(const std::string& name) const {
    for (QAction* a : ToolbarActions)
        if (a->objectName().toStdString() == name) return a;
    return nullptr;
}

void TApplicationPropertiesDialog::FillToolbarLists() {
    buttons_ = BuildToolbarButtonLists(ToolbarLayout, ToolbarActionNames());
    ShowToolbarLists();
}

void TApplicationPropertiesDialog::ShowToolbarLists() {
    const int itemHeight = PictureItemHeight(VisibleBtnsListBox, 16);
    auto fill = [&](QListWidget* list, const StringList& names) {
        list->clear();
        for (const auto& name : names) {
            auto* item = new QListWidgetItem(list);
            item->setData(kActionRole, QString::fromStdString(name));
            if (name == kToolbarSeparator) {
                item->setText(S(Str::PropSeparator));
                item->setForeground(kSeparatorColor);
            } else if (QAction* a = FindToolbarAction(name)) {
                item->setText(WithoutAmpersands(a->text()));
                item->setIcon(a->icon());
            }
            SetItemHeight(item, itemHeight);
        }
    };
    fill(VisibleBtnsListBox, buttons_.visible);
    fill(AvailBntsListBox, buttons_.available);
}

void TApplicationPropertiesDialog::AddTBButtonClick() {
    buttons_ = {NamesOf(VisibleBtnsListBox), NamesOf(AvailBntsListBox)};
    const int availRow = AvailBntsListBox->currentRow();
    const int at = ShowToolbarButton(buttons_, availRow, VisibleBtnsListBox->currentRow());
    if (at < 0) return;
    ShowToolbarLists();
    VisibleBtnsListBox->setCurrentRow(at);
    if (buttons_.available.size() > static_cast<size_t>(availRow) && availRow == 0)
        AvailBntsListBox->setCurrentRow(0);
}

void TApplicationPropertiesDialog::RemoveTBButtonClick() {
    buttons_ = {NamesOf(VisibleBtnsListBox), NamesOf(AvailBntsListBox)};
    const int from = VisibleBtnsListBox->currentRow();
    if (from < 0) return;
    const int at = HideToolbarButton(buttons_, from, AvailBntsListBox->currentRow());
    ShowToolbarLists();
    if (at >= 0) AvailBntsListBox->setCurrentRow(at);
    else VisibleBtnsListBox->setCurrentRow(std::min(from, VisibleBtnsListBox->count() - 1));
}

void TApplicationPropertiesDialog::MoveVisibleButton(int from, int to) {
    buttons_ = {NamesOf(VisibleBtnsListBox), NamesOf(AvailBntsListBox)};
    MoveItemTo(buttons_.visible, from, to);
    ShowToolbarLists();
    VisibleBtnsListBox->setCurrentRow(to);
}

}  // namespace kv
