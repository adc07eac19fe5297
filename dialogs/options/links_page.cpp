/*
 * The links page holds a check list of five link-detection options, three clickable samples for
 * the web, mail and file link colours, and a button that edits the highlighter rules. Each chosen
 * colour lives only in its sample label's WindowText palette entry, and Store reads it back from
 * there. The highlighter text is kept in a string between Load and Store. Describe and Follow
 * share the check states through OptionsState, and Follow enables rows and samples from
 * ComputeEnables.
 */
#include "dialogs/options/links_page.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/options/option_controls.h"
#include "ui/win_colors.h"

namespace kv {

namespace {
// Row i of the check list maps to the i-th flag below. The order must match the five texts set in
// ApplyLanguage, and rows 2 and 3 are the ones Follow enables on their own.
constexpr int kLinkOptions = 5;
bool MainSettings::*const kLinkOption[kLinkOptions] = {
    &MainSettings::UseWWWLinksIdentification, &MainSettings::UseLocalFilesIdentification,
    &MainSettings::UseUNCFilesIdentification, &MainSettings::CheckExistanceOnIdentification,
    &MainSettings::OpenLinksFromDetail};
}  // namespace

TLinksOptionsPage::TLinksOptionsPage(const TOptionsAsk& ask, QWidget* parent)
    : TOptionsPage(Str::PropPage7, parent), ask_(ask) {
    setObjectName("LinksPage");
    GroupBox11 = new QGroupBox(this);
    GroupBox11->setObjectName("GroupBox11");
    HLCheckListBox = new TCheckListBox(GroupBox11);
    HLCheckListBox->setObjectName("HLCheckListBox");
    (new QVBoxLayout(GroupBox11))->addWidget(HLCheckListBox);
    GroupBox12 = new QGroupBox(this);
    GroupBox12->setObjectName("GroupBox12");
    WWWAdressColorSample = new QLabel(GroupBox12);
    WWWAdressColorSample->setObjectName("WWWAdressColorSample");
    EMAILAdressColorSample = new QLabel(GroupBox12);
    EMAILAdressColorSample->setObjectName("EMAILAdressColorSample");
    FileNamesColorSample = new QLabel(GroupBox12);
    FileNamesColorSample->setObjectName("FileNamesColorSample");
    auto* samples = new QVBoxLayout(GroupBox12);
    for (QLabel* l : {WWWAdressColorSample, EMAILAdressColorSample, FileNamesColorSample}) {
        l->setAutoFillBackground(true);
        // The page filters each sample's events, so a click reaches eventFilter instead of the
        // label.
        l->installEventFilter(this);
        // Its own buddy, so the caption's "&" underlines a letter instead of
        // showing, and Alt with that letter acts as a click.
        l->setBuddy(l);
        samples->addWidget(l);
    }
    HighlihgtersButton = new QPushButton(this);
    HighlihgtersButton->setObjectName("HighlihgtersButton");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox11, 1);
    layout->addWidget(GroupBox12);
    layout->addWidget(HighlihgtersButton, 0, Qt::AlignRight);
    connect(HLCheckListBox, &TCheckListBox::Toggled, this, &TOptionsPage::changed);
    // The dialog edits a copy, and the copy replaces the kept text only when editHighlighters
    // returns true, so a cancel changes nothing.
    connect(HighlihgtersButton, &QPushButton::clicked, this, [this] {
        std::string text = highlightersText_;
        if (ask_.editHighlighters(this, text)) highlightersText_ = text;
    });
}

void TLinksOptionsPage::ApplyLanguage() {
    GroupBox11->setTitle(OptionText(Str::PropLinksGroup));
    GroupBox12->setTitle(OptionText(Str::PropLinkColorsGroup));
    WWWAdressColorSample->setText(OptionText(Str::PropWwwColor));
    EMAILAdressColorSample->setText(OptionText(Str::PropEmailColor));
    FileNamesColorSample->setText(OptionText(Str::PropFileColor));
    HighlihgtersButton->setText(OptionText(Str::PropHighlightersButton));
    HighlihgtersButton->setToolTip(OptionText(Str::PropHighlightersHint));
    // SetItems rebuilds the rows unchecked, so the stored choices appear only if Load runs after
    // this.
    HLCheckListBox->SetItems(OptionTexts(
        {Str::PropLinkOpt0, Str::PropLinkOpt1, Str::PropLinkOpt2, Str::PropLinkOpt3, Str::PropLinkOpt4}));
}

void TLinksOptionsPage::Load(const OptionValues& v) {
    // Each row's check goes through the member-pointer table; SetChecked blocks signals, so
    // loading emits no changed.
    for (int i = 0; i < kLinkOptions; ++i) HLCheckListBox->SetChecked(i, v.settings.*kLinkOption[i]);
    SetSampleLabelColor(WWWAdressColorSample, WinColorToQColor(v.settings.HLWeb));
    SetSampleLabelColor(EMAILAdressColorSample, WinColorToQColor(v.settings.HLEMail));
    SetSampleLabelColor(FileNamesColorSample, WinColorToQColor(v.settings.HLFile));
    highlightersText_ = v.settings.Highlighters;
}

void TLinksOptionsPage::Store(OptionValues& v) const {
    for (int i = 0; i < kLinkOptions; ++i) v.settings.*kLinkOption[i] = HLCheckListBox->Checked(i);
    // The colours come from the labels' palettes, which are the only place a chosen colour is
    // kept.
    v.settings.HLWeb = QColorToWinColor(SampleLabelColor(WWWAdressColorSample));
    v.settings.HLEMail = QColorToWinColor(SampleLabelColor(EMAILAdressColorSample));
    v.settings.HLFile = QColorToWinColor(SampleLabelColor(FileNamesColorSample));
    v.settings.Highlighters = highlightersText_;
}

void TLinksOptionsPage::Describe(OptionsState& state) const {
    // The check states are copied by index into the shared state, in the same row order as the
    // table.
    for (int i = 0; i < kLinkOptions; ++i) state.links[static_cast<size_t>(i)] = HLCheckListBox->Checked(i);
}

void TLinksOptionsPage::Follow(const OptionsState& state) {
    const OptionsEnables e = ComputeEnables(state);
    WWWAdressColorSample->setEnabled(e.webMailSamples);
    EMAILAdressColorSample->setEnabled(e.webMailSamples);
    FileNamesColorSample->setEnabled(e.fileSample);
    // Only rows 2 and 3 depend on other options; the remaining rows are never disabled here.
    HLCheckListBox->SetItemEnabled(2, e.uncNames);
    HLCheckListBox->SetItemEnabled(3, e.checkExistence);
}

// The samples show their colour on the list's background, in its font.
void TLinksOptionsPage::ApplyLook(const OptionsLook& look) {
    // Only the Window role is set, to the list colour, so the link colour in WindowText survives a
    // change of look. Only the font family is taken, and each label keeps its own size.
    HLCheckListBox->TakeLook(look.color);
    for (QLabel* l : {WWWAdressColorSample, EMAILAdressColorSample, FileNamesColorSample}) {
        QPalette p = l->palette();
        p.setColor(QPalette::Window, look.color);
        l->setPalette(p);
        QFont f = l->font();
        f.setFamily(look.font.family());
        l->setFont(f);
        l->setCursor(Qt::PointingHandCursor);
    }
}

// The samples are underlined as links each time the page is shown.
void TLinksOptionsPage::Showing() {
    for (QLabel* l : {WWWAdressColorSample, EMAILAdressColorSample, FileNamesColorSample}) {
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
    }
}

// The link colour is the label's WindowText; the Window role carries the list background from
// ApplyLook.
QColor TLinksOptionsPage::SampleLabelColor(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// The palette is copied, changed and set back, so the other roles keep their values.
void TLinksOptionsPage::SetSampleLabelColor(QLabel* label, const QColor& c) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

// A click on a sample (or its Alt key) chooses its colour.
bool TLinksOptionsPage::eventFilter(QObject* watched, QEvent* event) {
    // A mouse release is a click, and Shortcut arrives through the label being its own buddy.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Shortcut) {
        auto* label = qobject_cast<QLabel*>(watched);
        // A disabled sample falls through to the base filter. An enabled one consumes the event
        // even when the colour dialog is cancelled, since chooseColor's empty result skips the
        // update.
        if (label && label->isEnabled()) {
            if (auto c = ask_.chooseColor(this, SampleLabelColor(label))) SetSampleLabelColor(label, *c);
            return true;
        }
    }
    return TOptionsPage::eventFilter(watched, event);
}

}  // namespace kv
