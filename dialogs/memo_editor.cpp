/*
 * Builds the memo editor: a group combo, a name line, the memo text and an update-date check box,
 * with OK enabled only while MemoAccepted approves the name and text. Word wrap and font are read
 * from the StickWindow section of the ini file in the constructor and written back in the
 * destructor, so they carry over between uses. An event filter on the child widgets turns Shift or
 * Ctrl with Enter into OK and Escape into Cancel. EditMemoDialog copies a MemoDraft into the
 * widgets, runs the dialog and, on OK outside view-only mode, copies the edits back.
 */
#include "dialogs/memo_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "core/format.h"
#include "core/memo_text.h"
#include "core/settings_pool.h"
#include "core/utils.h"
#include "dialogs/memo_text_edit.h"
#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

namespace {

constexpr const char* kSection = "StickWindow";

// Only the Base role changes; it paints the text area of line edits, text edits and combos, so one
// call recolours each.
void SetBase(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, color);
    w->setPalette(pal);
}

}  // namespace

TStickWindowEditDlg::TStickWindowEditDlg(QWidget* parent) : TZTDialog(parent) {
    setObjectName("TStickWindowEditDlg");
    GroupLabel = new QLabel(this);
    MemoRecordGroupCombo = new QComboBox(this);
    MemoRecordGroupCombo->setObjectName("MemoRecordGroupCombo");
    MemoRecordGroupCombo->setMaxVisibleItems(16);
    NameLabel = new QLabel(this);
    MemoNameEdit = new QLineEdit(this);
    MemoNameEdit->setObjectName("MemoNameEdit");
    GroupLabel->setBuddy(MemoRecordGroupCombo);
    NameLabel->setBuddy(MemoNameEdit);
    ValueMemo = new TMemoTextEdit(TMemoTextEdit::MemoConfig(), this);
    UpdateDateCB = new QCheckBox(this);
    UpdateDateCB->setObjectName("UpdateDateCB");
    UpdateDateCB->setChecked(true);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    // OK keeps the default role but does not become auto-default; submitting from the keyboard
    // goes through the event filter's Shift or Ctrl with Enter.
    OKBtn->setAutoDefault(false);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName("CancelBtn");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(UpdateDateCB);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QGridLayout(this);
    layout->addWidget(GroupLabel, 0, 0);
    layout->addWidget(MemoRecordGroupCombo, 0, 1);
    layout->addWidget(NameLabel, 1, 0);
    layout->addWidget(MemoNameEdit, 1, 1);
    layout->addWidget(ValueMemo, 2, 0, 1, 2);
    layout->addLayout(buttons, 3, 0, 1, 2);
    resize(kDesignSize);

    ValueMemo->SetWordWrap(IniReadBool(GetIniFileName(), kSection, "WW", false));
    // The current font is first turned into a spec and serialized as the fallback, so a missing
    // Font key leaves the font as it was.
    FontSpec spec = FontSpecFromQFont(ValueMemo->font(), FormCharset());
    StringToFont(IniReadString(GetIniFileName(), kSection, "Font", FontToString(spec)), spec);
    QFont font = ValueMemo->font();
    ApplyFontSpec(spec, font);
    ValueMemo->setFont(font);
    // Growing needs a primary screen; without one the window keeps its design size.
    if (IniReadBool(GetIniFileName(), kSection, "GrowWindow", false))
        if (QScreen* screen = QGuiApplication::primaryScreen()) GrowToScreen(screen->size());

    // The filter goes on every focusable child, so the key shortcuts work wherever focus is.
    for (QWidget* w : {static_cast<QWidget*>(ValueMemo), static_cast<QWidget*>(MemoNameEdit),
                       static_cast<QWidget*>(MemoRecordGroupCombo), static_cast<QWidget*>(UpdateDateCB),
                       static_cast<QWidget*>(OKBtn), static_cast<QWidget*>(CancelBtn)})
        w->installEventFilter(this);
    connect(ValueMemo, &QPlainTextEdit::textChanged, this, &TStickWindowEditDlg::TextChanged);
    connect(MemoNameEdit, &QLineEdit::textChanged, this, &TStickWindowEditDlg::TextChanged);
    // The lambda checks isEnabled again, so a click that arrives while OK is disabled cannot
    // accept.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        if (OKBtn->isEnabled()) accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    Loaded();
    TextChanged();
}

TStickWindowEditDlg::~TStickWindowEditDlg() {
    // Saved when every instance is destroyed, including cancelled and view-only ones.
    IniWriteBool(GetIniFileName(), kSection, "WW", ValueMemo->WordWrap());
    IniWriteString(GetIniFileName(), kSection, "Font", FontToString(FontSpecFromQFont(ValueMemo->font(), FormCharset())));
}

void TStickWindowEditDlg::ApplyLanguage() {
    GroupLabel->setText(ToQ(LoadStr(Str::EdMemoGroupLabel)));
    NameLabel->setText(ToQ(LoadStr(Str::EdMemoNameLabel)));
    UpdateDateCB->setText(ToQ(LoadStr(Str::EdMemoUpdateDate)));
    UpdateDateCB->setToolTip(ToQ(LoadStr(Str::EdMemoUpdateDateHint)));
    OKBtn->setText(ToQ(LoadStr(Str::EdOk)));
    // viewOnly_ keeps the Close caption when the language is applied again after SetViewOnly.
    CancelBtn->setText(ToQ(LoadStr(viewOnly_ ? Str::EdClose : Str::EdCancel)));
}

void TStickWindowEditDlg::SetViewOnly(bool on) {
    viewOnly_ = on;
    // Only true changes the widgets; false just clears the flag.
    if (!on) return;
    OKBtn->hide();
    CancelBtn->setText(ToQ(LoadStr(Str::EdClose)));
    MemoNameEdit->setReadOnly(true);
    ValueMemo->SetViewOnly(true);
    MemoRecordGroupCombo->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(MemoNameEdit), static_cast<QWidget*>(ValueMemo),
                       static_cast<QWidget*>(MemoRecordGroupCombo)})
        SetBase(w, palette().color(QPalette::Window));
}

void TStickWindowEditDlg::GrowToScreen(QSize screen) {
    const WindowSize grown = GrowWindowSize({kDesignSize.width(), kDesignSize.height()}, {screen.width(), screen.height()});
    resize(grown.width, grown.height);
}

void TStickWindowEditDlg::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    MemoNameEdit->setFocus();
    // A disabled combo is taken out of the tab order.
    MemoRecordGroupCombo->setFocusPolicy(MemoRecordGroupCombo->isEnabled() ? Qt::StrongFocus : Qt::NoFocus);
    TextChanged();
}

void TStickWindowEditDlg::TextChanged() {
    OKBtn->setEnabled(MemoAccepted(FromQ(MemoNameEdit->text()), ValueMemo->Text()));
    ValueMemo->setToolTip(ToQ(Format(LoadStr(Str::EdTextSizeHint), {ValueMemo->ByteCount()})));
}

bool TStickWindowEditDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Example: Ctrl+Enter with OK enabled accepts; in view-only mode the key is still
        // consumed, so it never inserts a line break.
        if (enter && (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            if (OKBtn->isEnabled() && !viewOnly_) accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return TZTDialog::eventFilter(watched, event);
}

bool EditMemoDialog(const QString& caption, MemoDraft& draft, QWidget* owner, bool viewOnly, bool isNew,
                    bool groupEditable, const StringList& groups, const QColor& color, std::string* searchText) {
    TStickWindowEditDlg dlg(owner);
    if (searchText) dlg.ValueMemo->ShareSearchText(*searchText);
    for (const auto& g : groups) dlg.MemoRecordGroupCombo->addItem(ToQ(g));
    const auto found = std::find(groups.begin(), groups.end(), draft.group);
    // A group that is not in the list falls back to the first entry.
    dlg.MemoRecordGroupCombo->setCurrentIndex(found == groups.end() ? 0 : static_cast<int>(found - groups.begin()));
    dlg.MemoNameEdit->setText(ToQ(draft.name));
    for (QWidget* w : {static_cast<QWidget*>(dlg.ValueMemo), static_cast<QWidget*>(dlg.MemoRecordGroupCombo),
                       static_cast<QWidget*>(dlg.MemoNameEdit)})
        SetBase(w, color);
    dlg.ValueMemo->SetText(draft.text);
    dlg.setWindowTitle(caption);
    dlg.MemoRecordGroupCombo->setEnabled(groupEditable);
    // Runs after the colour loop, so a locked group combo shows the window colour instead of the
    // memo colour.
    if (!groupEditable) SetBase(dlg.MemoRecordGroupCombo, dlg.palette().color(QPalette::Window));
    dlg.UpdateDateCB->setVisible(!isNew && !viewOnly);
    dlg.SetViewOnly(viewOnly);
    // View-only returns false whatever the result, so the draft stays untouched.
    if (dlg.exec() != QDialog::Accepted || viewOnly) return false;
    draft.text = dlg.ValueMemo->Text();
    const int group = dlg.MemoRecordGroupCombo->currentIndex();
    // An out-of-range index keeps the draft's previous group; this covers an empty groups list,
    // where currentIndex is -1.
    if (group >= 0 && group < static_cast<int>(groups.size())) draft.group = groups[static_cast<std::size_t>(group)];
    // The name is derived after the text is stored, since DeriveMemoName takes the new text as
    // input.
    draft.name = DeriveMemoName(FromQ(dlg.MemoNameEdit->text()), draft.text, isNew);
    draft.update_date = dlg.UpdateDateCB->isChecked();
    return true;
}

}  // namespace kv
