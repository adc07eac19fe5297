/*
 * Builds the two modal choosers that come before an export or an import. Each window holds check
 * lists whose marks, enabled state and focus come from a TRadioCheckList, so the lists only
 * display the state and pass clicks on. Each constructor fills the lists from the offered sets and
 * wires them through WireCheckList. After that, every click, box change or keyboard move goes to
 * the logic's Click, and ShowCheckList shows the result again. The Execute functions create a
 * form, run it with exec, and on acceptance copy the chosen indexes out of the form's choice; the
 * unique_ptr deletes the form when the function returns.
 */
#include "dialogs/export_tuneup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "exchange/export_framework.h"
#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// The list is parented to parent, and only its palette's Base role takes the given colour, so text
// and highlight colours stay the style's own.
QListWidget* NewCheckList(QWidget* parent, const char* name, const QColor& color) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, color);
    list->setPalette(palette);
    return list;
}

// The items of a list with their texts; disabled ones stay visible, greyed.
void FillCheckList(QListWidget* list, const TRadioCheckList& logic, Str (*text)(int)) {
    // Makes one row per logic entry in index order, so row i of the list is entry i of the logic;
    // ShowCheckList and WireCheckList rely on this match. text(i) gives the string id for entry i.
    // An entry that isn't enabled still gets an item, but without ItemIsEnabled, so the user can
    // neither click nor check it.
    for (std::size_t i = 0; i < logic.Count(); ++i) {
        auto* item = new QListWidgetItem(ToQ(LoadStr(text(static_cast<int>(i)))), list);
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        if (logic.Enabled(i)) flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
    }
}

// The check marks and focus of the list as the logic has them.
void ShowCheckList(QListWidget* list, const TRadioCheckList& logic) {
    // The blocker keeps setCheckState from emitting itemChanged and setCurrentRow from emitting
    // currentRowChanged. WireCheckList connects both signals back to Click, so without the
    // blocker, showing the state would feed it back into the logic.
    const QSignalBlocker block(list);
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(logic.Checked(static_cast<std::size_t>(i)) ? Qt::Checked : Qt::Unchecked);
    // Focused() is the logic's current entry, and the highlight is moved onto it.
    list->setCurrentRow(static_cast<int>(logic.Focused()));
}

// Fits the plain function-pointer shape that FillCheckList takes, returning the chooser text of
// export format n.
Str FormatText(int format) { return ExportFormatInfo(format).chooserText; }

// A stretch in front pushes OK and Cancel to the right edge.
QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// A click on the item or on its box, or a move onto it by the keys (the
// arrows, Home, End, the page keys): the logic decides, the list follows.
// So the format Enter takes is the one the highlight is on.
template <class Form>
void WireCheckList(Form* form, QListWidget* list, TRadioCheckList& logic, std::function<void()> after) {
    // A negative row comes from currentRowChanged when the list has no current item, and it is
    // ignored. Otherwise the logic takes the click and the whole list is redrawn from it, since
    // one click can change the marks of other rows in the group. Then after lets the form refresh
    // itself. The lambdas hold logic by reference; they live only as long as the connections,
    // which end with form.
    auto chosen = [list, &logic, after](int row) {
        if (row < 0) return;
        logic.Click(static_cast<std::size_t>(row));
        ShowCheckList(list, logic);
        after();
    };
    // itemClicked and itemChanged pass an item, which is turned into its row here. Because
    // ShowCheckList blocks signals, itemChanged arrives only from the user's own check changes.
    auto touched = [list, chosen](QListWidgetItem* item) { chosen(list->row(item)); };
    QObject::connect(list, &QListWidget::itemClicked, form, touched);
    QObject::connect(list, &QListWidget::itemChanged, form, touched);
    // Keyboard moves fire currentRowChanged too, so moving the highlight alone already chooses the
    // row.
    QObject::connect(list, &QListWidget::currentRowChanged, form, chosen);
}

}  // namespace

// ---------------------------------------------------------------- export

TExportTuneupForm::TExportTuneupForm(QWidget* owner, const QColor& color, std::uint16_t formats,
                                     std::uint8_t scopes)
    : TZTDialog(owner), choice_(formats, scopes) {
    setObjectName("TExportTuneupForm");
    FilterLabel = new QLabel(this);
    FilterCheckListBox = NewCheckList(this, "FilterCheckListBox", color);
    // The buddy makes the label's mnemonic move focus to the list.
    FilterLabel->setBuddy(FilterCheckListBox);
    FormatLabel = new QLabel(this);
    FormatCheckListBox = NewCheckList(this, "FormatCheckListBox", color);
    FormatLabel->setBuddy(FormatCheckListBox);
    OKButton = new QPushButton(this);
    OKButton->setObjectName("OKButton");
    // As the default button, OK is pressed by Enter in the dialog and leads to accept through the
    // connection below.
    OKButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName("CancelButton");

    // A capture-less lambda converts to the function pointer that FillCheckList wants.
    FillCheckList(FilterCheckListBox, choice_.Scopes(), [](int i) { return ScopeText(i); });
    FillCheckList(FormatCheckListBox, choice_.Formats(), FormatText);
    // Caps the scope list at three rows plus 8 pixels. For example, 20-pixel rows give at most 68
    // pixels, and the format list takes the rest through its stretch factor of 1.
    FilterCheckListBox->setMaximumHeight(FilterCheckListBox->sizeHintForRow(0) * 3 + 8);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FilterLabel);
    layout->addWidget(FilterCheckListBox);
    layout->addWidget(FormatLabel);
    layout->addWidget(FormatCheckListBox, 1);
    layout->addLayout(ButtonRow(OKButton, CancelButton));
    resize(340, 420);

    // OK is enabled only while the choice allows it, and both lists run this after every handled
    // click.
    const auto update = [this] { OKButton->setEnabled(choice_.OkEnabled()); };
    WireCheckList(this, FilterCheckListBox, choice_.Scopes(), update);
    WireCheckList(this, FormatCheckListBox, choice_.Formats(), update);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Shows the starting state after the wiring is in place; the signal blocking in ShowCheckList
    // keeps this from calling Click.
    ShowChoice();
    Loaded();
}

// Redraws both lists and OK from the choice, then puts focus on the format list so the arrow keys
// move through formats first.
void TExportTuneupForm::ShowChoice() {
    ShowCheckList(FilterCheckListBox, choice_.Scopes());
    ShowCheckList(FormatCheckListBox, choice_.Formats());
    OKButton->setEnabled(choice_.OkEnabled());
    FormatCheckListBox->setFocus();
}

// Sets texts only, all loaded from the string table. Item texts are set once when the lists are
// filled and are not refreshed here.
void TExportTuneupForm::ApplyLanguage() {
    setWindowTitle(ToQ(LoadStr(Str::ExpTuneupCaption)));
    FilterLabel->setText(ToQ(LoadStr(Str::ExpTuneupScopeLabel)));
    FormatLabel->setText(ToQ(LoadStr(Str::ExpTuneupFormatLabel)));
    OKButton->setText(ToQ(LoadStr(Str::ExpTuneupNext)));
    CancelButton->setText(ToQ(LoadStr(Str::ExpTuneupCancel)));
}

// Anything but Accepted (Cancel, Esc, closing the window) returns false before scope or format is
// written.
bool ExecuteExportTuneup(QWidget* owner, const QColor& color, std::uint16_t formats, std::uint8_t& scope,
                         std::uint8_t& format, std::uint8_t scopes) {
    // The form has owner as its Qt parent but is owned by the unique_ptr, so it is deleted on
    // return and not when owner goes.
    const std::unique_ptr<TExportTuneupForm> form(new TExportTuneupForm(owner, color, formats, scopes));
    if (form->exec() != QDialog::Accepted) return false;
    scope = form->Choice().Scope();
    format = form->Choice().Format();
    return true;
}

// ---------------------------------------------------------------- import

TImportTumeupForm::TImportTumeupForm(QWidget* owner, const QColor& color, std::uint8_t formats)
    : TZTDialog(owner), choice_(kImportFormatCount, formats) {
    setObjectName("TImportTumeupForm");
    Label2 = new QLabel(this);
    FormatCheckListBox = NewCheckList(this, "FormatCheckListBox", color);
    Label2->setBuddy(FormatCheckListBox);
    OKButton = new QPushButton(this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName("CancelButton");
    // One row per import format; rows for formats outside formats are disabled.
    FillCheckList(FormatCheckListBox, choice_, ImportFormatText);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(FormatCheckListBox, 1);
    layout->addLayout(ButtonRow(OKButton, CancelButton));
    resize(300, 200);

    // The logic is started at 0 before the list first shows it and before the wiring, so this
    // first display runs no handler.
    choice_.Start(0);
    ShowCheckList(FormatCheckListBox, choice_);
    // The callback is empty because the import's OK button is never disabled here.
    WireCheckList(this, FormatCheckListBox, choice_, [] {});
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Focus starts on the list so the keys pick a format right away.
    FormatCheckListBox->setFocus();
    Loaded();
}

void TImportTumeupForm::ApplyLanguage() {
    setWindowTitle(ToQ(LoadStr(Str::ImpTuneupCaption)));
    // The import reuses the export's format label and button strings.
    Label2->setText(ToQ(LoadStr(Str::ExpTuneupFormatLabel)));
    OKButton->setText(ToQ(LoadStr(Str::ExpTuneupNext)));
    CancelButton->setText(ToQ(LoadStr(Str::ExpTuneupCancel)));
}

bool ExecuteImportTuneup(QWidget* owner, const QColor& color, std::uint8_t formats, std::uint8_t& format) {
    const std::unique_ptr<TImportTumeupForm> form(new TImportTumeupForm(owner, color, formats));
    if (form->exec() != QDialog::Accepted) return false;
    // The single checked row of the radio list gives the format index.
    format = form->Choice().FirstChecked();
    return true;
}

}  // namespace kv
