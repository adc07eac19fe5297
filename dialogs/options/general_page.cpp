/*
 * The general options page: a font and colour group with a still sample list, plus a check list of
 * visual options. Load and Store move most check items through the kVisual table of setting
 * members, and handle the tab-pictures and clear-histories items and the colours on their own.
 * Describe reports every check state to the shared options rules, and Follow enables the dependent
 * items and the second-colour button from ComputeEnables, then repaints the sample. Changing the
 * colour or font emits lookChanged, and Look reports the sample's colour and font.
 */
#include "dialogs/options/general_page.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/options/option_controls.h"
#include "ui/win_colors.h"

namespace kv {

namespace {
// Items of the check list that are options of their own (the others are
// indexes of core/options_rules.h).
constexpr int kVoMenuPictures = 0, kVoTabPictures = 1, kVoSnap = 2, kVoClipboard = 9, kVoDragRecords = 11,
              kVoDragGroups = 12, kVoSubgroups = 13, kVoGrowWindow = 14, kVoBigButtons = 15, kVoClearHistories = 16;
// The constructor creates this many rows, and ApplyLanguage and RepaintSample loop over them.
constexpr int kSampleRows = 8;
}  // namespace

TGeneralOptionsPage::TGeneralOptionsPage(const TOptionsAsk& ask, QWidget* parent)
    : TOptionsPage(Str::PropPage0, parent), ask_(ask) {
    setObjectName("GeneralPage");
    FontColorGB = new QGroupBox(this);
    FontColorGB->setObjectName("FontColorGB");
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
    // The loops below write exactly three columns per row, to match this count.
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
    // Rows start empty; ApplyLanguage fills in their texts.
    for (int i = 0; i < kSampleRows; ++i) new QTreeWidgetItem(SampleListView);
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

    OthersGroupBox = new QGroupBox(this);
    OthersGroupBox->setObjectName("OthersGroupBox");
    VOprionCheckList = new TCheckListBox(OthersGroupBox);
    VOprionCheckList->setObjectName("VOprionCheckList");
    (new QVBoxLayout(OthersGroupBox))->addWidget(VOprionCheckList);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FontColorGB);
    layout->addWidget(OthersGroupBox, 1);

    // The sample starts with the palette's base colour for both colours until Load sets the stored
    // ones.
    sampleColor_ = SampleListView->palette().color(QPalette::Base);
    secondColor_ = sampleColor_;
    connect(Button1, &QPushButton::clicked, this, &TGeneralOptionsPage::FontButtonClick);
    // When the colour dialog returns nothing, the colour stays as it was.
    connect(Color1Button, &QPushButton::clicked, this, [this] {
        if (auto c = ask_.chooseColor(this, sampleColor_)) SetSampleColor(*c);
    });
    connect(Color2Button, &QPushButton::clicked, this, [this] {
        if (auto c = ask_.chooseColor(this, secondColor_)) SetSecondColor(*c);
    });
    // Any toggle in the check list is passed on as the page's changed signal.
    connect(VOprionCheckList, &TCheckListBox::Toggled, this, &TOptionsPage::changed);
}

void TGeneralOptionsPage::ApplyLanguage() {
    FontColorGB->setTitle(OptionText(Str::PropFontColorGB));
    Button1->setText(OptionText(Str::PropFontButton));
    Color1Button->setText(OptionText(Str::PropColor1Button));
    Color2Button->setText(OptionText(Str::PropColor2Button));
    SampleListView->setToolTip(OptionText(Str::PropSampleHint));
    OthersGroupBox->setTitle(OptionText(Str::PropOthersGroup));
    VOprionCheckList->setToolTip(OptionText(Str::PropVOptionsHint));
    // Every cell and header shows the same sample text, and the columns are fitted afterwards,
    // since their widths depend on that text.
    for (int row = 0; row < kSampleRows; ++row)
        for (int col = 0; col < 3; ++col) SampleListView->topLevelItem(row)->setText(col, OptionText(Str::PropSampleText));
    const QString sample = OptionText(Str::PropSampleText);
    SampleListView->setHeaderLabels({sample, sample, sample});
    FitSampleColumns();
    // Seventeen texts, one for each item index from 0 to 16; the kVo constants and the kVisual
    // table rely on this order, with kVoClearHistories as the last item.
    VOprionCheckList->SetItems(OptionTexts(
        {Str::PropVOpt0, Str::PropVOpt1, Str::PropVOpt2, Str::PropVOpt3, Str::PropVOpt4, Str::PropVOpt5, Str::PropVOpt6,
         Str::PropVOpt7, Str::PropVOpt8, Str::PropVOpt9, Str::PropVOpt10, Str::PropVOpt11, Str::PropVOpt12,
         Str::PropVOpt13, Str::PropVOpt14, Str::PropVOpt15, Str::PropVOpt16}));
}

namespace {
// Each item of the check list that is a plain setting, with its member.
struct VisualBinding {
    // The item is the check list index, and option points to the bool member of MainSettings it
    // mirrors, so Load and Store walk one table.
    int item;
    bool MainSettings::*option;
};
const VisualBinding kVisual[] = {
    {kVoMenuPictures, &MainSettings::PicturesInMenu},
    {kVoSnap, &MainSettings::SnapToScreenEdges},
    {kVoMinimizeToTray, &MainSettings::MinimizeToTray},
    {kVoRestoreByOneClick, &MainSettings::RestoreByOneClick},
    {kVoCloseFromTrayOnly, &MainSettings::CloseFromTrayOnly},
    {kVoShowAlphabet, &MainSettings::ShowAlphabet},
    {kVoAllLetters, &MainSettings::AllLettersInAlphabet},
    {kVoTwoColor, &MainSettings::TwoColorMode},
    {kVoClipboard, &MainSettings::MonitorClipboardChanges},
    {kVoHistoryInTray, &MainSettings::ShowHistoryInTray},
    {kVoDragRecords, &MainSettings::EnableDragNDrop},
    {kVoDragGroups, &MainSettings::EnableGroupsDragNDrop},
    {kVoSubgroups, &MainSettings::ShowSubgroups},
    {kVoGrowWindow, &MainSettings::GrowWindow},
    {kVoBigButtons, &MainSettings::BigButtons},
};
}  // namespace

// The clear-histories item always starts unchecked, so Store reports it only when ticked in this
// session. The raw colour values are kept apart from their QColors so an unchanged value is stored
// back as it was. gridLines_ is only passed through and no control here edits it. SetSampleFont
// runs last, so its lookChanged already carries the loaded colour.
void TGeneralOptionsPage::Load(const OptionValues& v) {
    for (const auto& b : kVisual) VOprionCheckList->SetChecked(b.item, v.settings.*b.option);
    VOprionCheckList->SetChecked(kVoTabPictures, v.showPicturesInTabs);
    VOprionCheckList->SetChecked(kVoClearHistories, false);
    listColorValue_ = v.settings.ListColor;
    secondColorValue_ = v.settings.Color1;
    sampleColor_ = WinColorToQColor(listColorValue_);
    secondColor_ = WinColorToQColor(secondColorValue_);
    gridLines_ = v.settings.GridLines;
    SetSampleFont(v.listFont);
}

void TGeneralOptionsPage::Store(OptionValues& v) const {
    for (const auto& b : kVisual) v.settings.*b.option = VOprionCheckList->Checked(b.item);
    v.showPicturesInTabs = VOprionCheckList->Checked(kVoTabPictures);
    v.clearHistories = VOprionCheckList->Checked(kVoClearHistories);
    v.settings.ListColor = listColorValue_;
    v.settings.Color1 = secondColorValue_;
    v.settings.GridLines = gridLines_;
    v.listFont = SampleListView->font();
}

// Writes the first kVoCount items, so state.visual must have at least that many entries.
void TGeneralOptionsPage::Describe(OptionsState& state) const {
    for (int i = 0; i < kVoCount; ++i) state.visual[static_cast<size_t>(i)] = VOprionCheckList->Checked(i);
}

// Enables are computed from the whole state, not from this page alone; the repaint follows because
// the two-colour item may have changed.
void TGeneralOptionsPage::Follow(const OptionsState& state) {
    const OptionsEnables e = ComputeEnables(state);
    VOprionCheckList->SetItemEnabled(kVoRestoreByOneClick, e.restoreByOneClick);
    VOprionCheckList->SetItemEnabled(kVoCloseFromTrayOnly, e.closeFromTrayOnly);
    VOprionCheckList->SetItemEnabled(kVoHistoryInTray, e.historyInTray);
    VOprionCheckList->SetItemEnabled(kVoAllLetters, e.allLetters);
    Color2Button->setEnabled(e.color2Button);
    RepaintSample();
}

// The row backgrounds are painted again after the view takes the look's colour.
void TGeneralOptionsPage::ApplyLook(const OptionsLook& look) {
    PaintWithLook(SampleListView, look.color, true);
    VOprionCheckList->TakeLook(look.color);
    RepaintSample();
}

void TGeneralOptionsPage::Showing() { VOprionCheckList->setCurrentRow(0); }

OptionsLook TGeneralOptionsPage::Look() const { return {sampleColor_, SampleListView->font()}; }

// A colour kept as a system colour follows the desktop's theme; it becomes a
// fixed one only when the user picks a colour other than the one shown.
void TGeneralOptionsPage::SetSampleColor(const QColor& c) {
    // Example: when the dialog returns the colour already shown, listColorValue_ keeps its old
    // value, such as a system colour, and only sampleColor_ is assigned again.
    if (c.rgb() != sampleColor_.rgb()) listColorValue_ = QColorToWinColor(c);
    sampleColor_ = c;
    emit lookChanged();
}

void TGeneralOptionsPage::SetSecondColor(const QColor& c) {
    // The same rule applies to the second colour, but it is not part of Look, so only the sample
    // is repainted and no lookChanged is emitted.
    if (c.rgb() != secondColor_.rgb()) secondColorValue_ = QColorToWinColor(c);
    secondColor_ = c;
    RepaintSample();
}

void TGeneralOptionsPage::SetSampleFont(const QFont& f) {
    SampleListView->setFont(f);
    FitSampleColumns();
    emit lookChanged();
}

// When the dialog is cancelled, nothing changes. A point size of 0 or less, as with a font sized
// in pixels, is left as is. Example: 40 becomes 32 and 4 becomes 6.
void TGeneralOptionsPage::FontButtonClick() {
    auto f = ask_.chooseFont(this, SampleListView->font());
    if (!f) return;
    // The dialog of this desktop knows no size limit.
    if (f->pointSize() > 0) f->setPointSize(std::clamp(f->pointSize(), 6, 32));
    SetSampleFont(*f);
}

// The sample's columns follow its font, so the sample text is never cut.
void TGeneralOptionsPage::FitSampleColumns() {
    // Each column is sized to its contents in the current font; the last column still stretches to
    // the edge.
    for (int col = 0; col < SampleListView->columnCount(); ++col) SampleListView->resizeColumnToContents(col);
}

// With the two-colour mode the even rows (0, 2, ...) take the second colour.
void TGeneralOptionsPage::RepaintSample() {
    // Example with two-colour mode on: rows 0, 2, 4 and 6 take secondColor_, while rows 1, 3, 5
    // and 7 take sampleColor_. With the mode off, all eight rows take sampleColor_.
    const bool twoColor = VOprionCheckList->Checked(kVoTwoColor);
    for (int row = 0; row < SampleListView->topLevelItemCount(); ++row) {
        const QColor c = twoColor && row % 2 == 0 ? secondColor_ : sampleColor_;
        for (int col = 0; col < 3; ++col) SampleListView->topLevelItem(row)->setBackground(col, c);
    }
    SampleListView->viewport()->update();
}

}  // namespace kv
