/*
 * Builds the options window: a category list, a title label and a stack of fourteen pages, where
 * each page's position in pages_ is also its category row and its stack index. DesktopAsk supplies
 * the real colour, font, file, folder and list dialogs that the pages open. Page signals drive the
 * shared work: changed reruns the rules, bringToFront shows the page, and the general page's
 * lookChanged restyles everything. Each time the window is shown it returns to page 0, with state,
 * look and enables brought up to date.
 */
#include "dialogs/options_dialog.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/format.h"
#include "core/settings_pool.h"
#include "dialogs/highlighter_rule_dialogs.h"
#include "dialogs/input_value_dialog.h"
#include "dialogs/options/columns_page.h"
#include "dialogs/options/fields_page.h"
#include "dialogs/options/filter_page.h"
#include "dialogs/options/general_page.h"
#include "dialogs/options/guard_page.h"
#include "dialogs/options/hot_keys_page.h"
#include "dialogs/options/links_page.h"
#include "dialogs/options/mail_page.h"
#include "dialogs/options/phone_page.h"
#include "dialogs/options/shown_fields_page.h"
#include "dialogs/options/startup_page.h"
#include "dialogs/options/tasks_page.h"
#include "dialogs/options/toolbar_page.h"
#include "dialogs/select_strings_dialog.h"
#include "ui/file_dialog.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"
#include "ui/win_colors.h"

namespace kv {

namespace {

// The colour dialog's sixteen custom colours, stored as $00BBGGRR.
constexpr int kCustomColors[16] = {0xEBEBEB, 0xBFBFBF, 0x8F8F8F, 0xF98A93, 0xEC0D1E, 0x8CF2A0, 0x78EDE8, 0x2D3FE1,
                                   0xD4D4D4, 0xA6A6A6, 0x727272, 0xF32E3D, 0x9F0914, 0x108D29, 0x25E2D9, 0x111C77};

// The colour, font and highlighter callbacks report a cancel as nullopt or false. The other
// callbacks return whatever the file, folder, list and input helpers return.
TOptionsAsk DesktopAsk() {
    TOptionsAsk a;
    a.chooseColor = [](QWidget* owner, const QColor& initial) -> std::optional<QColor> {
        // The sixteen custom colours are set again before every pick, so custom colours the user
        // changed in an earlier pick do not carry over.
        for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, WinColorToQColor(kCustomColors[i]));
        const QColor c = QColorDialog::getColor(initial, owner);
        // QColorDialog::getColor returns an invalid colour when the user cancels.
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    a.chooseFont = [](QWidget* owner, const QFont& initial) -> std::optional<QFont> {
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, initial, owner);
        if (!ok) return std::nullopt;
        return f;
    };
    a.chooseProgram = [](QWidget* owner, const QString& title, const QString& filter) {
        FileDialogRequest request;
        request.title = title;
        request.filters = FileDialogFilters(filter);
        return ChooseFileName(owner, request);
    };
    a.chooseFolder = [](QWidget* owner, const QString& title, std::string& folder) {
        return BrowseForFolder(owner, title, folder, true);
    };
    a.editHighlighters = [](QWidget* owner, std::string& text) {
        THightlightersListForm dlg(owner);
        dlg.LoadHighlighters(text);
        // The text is written back only on OK. On cancel it is left as it was and false is
        // returned.
        if (dlg.exec() != QDialog::Accepted) return false;
        dlg.SaveHighlighters(text);
        return true;
    };
    a.selectStrings = [](QWidget* owner, const QString& caption, StringList& names) {
        return SelectMultipleStrings(owner, caption, names, false);
    };
    a.inputValue = [](QWidget* owner, const QString& caption, const QString& prompt, const StringList& excluded,
                      std::string& value) { return InputValueDialog(owner, caption, prompt, &excluded, value); };
    return a;
}

}  // namespace

TApplicationPropertiesDialog::TApplicationPropertiesDialog(QWidget* parent)
    : TZTDialog(parent), ask(DesktopAsk()), categoryImages_(16, 16, "CATEGORYIMGLIST") {
    setObjectName("TApplicationPropertiesDialog");
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    LoadImageStripFromFileOrResource(categoryImages_, categoryImages_.Name(),
                                     ToQ(IniReadString(GetIniFileName(), kTuneupSection, "Settings Window", "")));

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

    general_ = new TGeneralOptionsPage(ask);
    // The fields page is kept in its own variable because the columns page is built on it.
    auto* fields = new TFieldsOptionsPage(ask);
    // This order fixes each page's index: there are 14 pages, matching kPageCount, and the guard
    // page sits at index 10, matching kPageGuard.
    pages_ = {general_,
              new TPhoneOptionsPage(ask),
              new TMailOptionsPage,
              fields,
              new TColumnsOptionsPage(*fields),
              new TShownFieldsOptionsPage(TShownFieldsOptionsPage::Purpose::Details),
              new TShownFieldsOptionsPage(TShownFieldsOptionsPage::Purpose::Print),
              new TLinksOptionsPage(ask),
              new TTasksOptionsPage,
              new TFilterOptionsPage,
              new TGuardOptionsPage,
              new THotKeysOptionsPage,
              new TStartupOptionsPage(ask),
              new TToolbarOptionsPage};
    for (TOptionsPage* page : pages_) {
        CategoryNotebook->addWidget(page);
        auto* item = new QTreeWidgetItem(CategoryListView);
        // Every category row gets picture 0 of the strip. Row i stands for the page at index i,
        // which ApplyLanguage and ShowPage rely on.
        item->setIcon(0, categoryImages_.Icon(0));
        connect(page, &TOptionsPage::changed, this, &TApplicationPropertiesDialog::RunRules);
        // A page asking to be shown is found by its stack index, so the page need not know its own
        // position.
        connect(page, &TOptionsPage::bringToFront, this, [this, page] { ShowPage(CategoryNotebook->indexOf(page)); });
    }
    connect(general_, &TGeneralOptionsPage::lookChanged, this, &TApplicationPropertiesDialog::ApplyLook);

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
        // indexOfTopLevelItem gives -1 when no item is current, and that case is ignored.
        if (page >= 0) ShowPage(page);
    });
    connect(OKBtn, &QPushButton::clicked, this, &TApplicationPropertiesDialog::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    Loaded();
}

TApplicationPropertiesDialog::~TApplicationPropertiesDialog() = default;

void TApplicationPropertiesDialog::ApplyLanguage() {
    setWindowTitle(OptionText(Str::PropCaption));
    OKBtn->setText(OptionText(Str::PropOk));
    CancelBtn->setText(OptionText(Str::PropCancel));
    CategoryListView->setHeaderLabels({OptionText(Str::PropCategoryColumn)});
    CategoryListView->setToolTip(OptionText(Str::PropCategoryHint));
    for (size_t i = 0; i < pages_.size(); ++i) {
        CategoryListView->topLevelItem(static_cast<int>(i))->setText(0, OptionText(pages_[i]->NameId()));
        pages_[i]->ApplyLanguage();
    }
}

void TApplicationPropertiesDialog::Load(const OptionValues& values) {
    for (TOptionsPage* page : pages_) page->Load(values);
    // The rules run after all pages have loaded, so enables reflect the loaded values and not an
    // earlier state.
    RunRules();
}

void TApplicationPropertiesDialog::Store(OptionValues& values) const {
    for (const TOptionsPage* page : pages_) page->Store(values);
}

OptionsState TApplicationPropertiesDialog::CurrentState() const {
    OptionsState state;
    for (const TOptionsPage* page : pages_) page->Describe(state);
    return state;
}

void TApplicationPropertiesDialog::RunRules() {
    // The state is gathered once from all pages before any page follows it, so every page follows
    // the same snapshot.
    const OptionsState state = CurrentState();
    for (TOptionsPage* page : pages_) page->Follow(state);
}

// The sample's colour and font: the category list takes the font (keeping
// its own size) and the colour, every page its lists' colour.
void TApplicationPropertiesDialog::ApplyLook() {
    const OptionsLook look = general_->Look();
    QFont categoryFont = look.font;
    // The category list keeps its own point size: a 14 pt sample font on a 9 pt list gives the
    // sample's face at 9 pt.
    categoryFont.setPointSizeF(CategoryListView->font().pointSizeF());
    CategoryListView->setFont(categoryFont);
    PaintWithLook(CategoryListView, look.color);
    for (TOptionsPage* page : pages_) page->ApplyLook(look);
    CategoryListView->header()->hide();
    CategoryListView->header()->show();
}

void TApplicationPropertiesDialog::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    // Pages refresh first, and then the rules and the look run on their fresh contents.
    for (TOptionsPage* page : pages_) page->Showing();
    RunRules();
    ApplyLook();
    // Setting row 0 as current emits a signal only when it was not current already. The explicit
    // ShowPage(0) makes the label update and Entered run in either case.
    CategoryListView->setCurrentItem(CategoryListView->topLevelItem(0));
    CategoryListView->setFocus();
    ShowPage(0);
}

int TApplicationPropertiesDialog::CurrentPage() const { return CategoryNotebook->currentIndex(); }

void TApplicationPropertiesDialog::ShowPage(int page) {
    if (page < 0 || page >= static_cast<int>(pages_.size())) return;
    if (CategoryListView->currentItem() != CategoryListView->topLevelItem(page)) {
        // The list's signals are blocked so that setting the row does not call ShowPage again
        // through currentItemChanged.
        const QSignalBlocker quiet(CategoryListView);
        CategoryListView->setCurrentItem(CategoryListView->topLevelItem(page));
    }
    CategoryNotebook->setCurrentIndex(page);
    CategoryLabel->setText(ToQ(Format(LoadStr(Str::PropCategoryLabel), {LoadStr(pages_[static_cast<size_t>(page)]->NameId())})));
    // Entered runs on every switch to the page, including a switch to the page already shown.
    pages_[static_cast<size_t>(page)]->Entered();
}

void TApplicationPropertiesDialog::OKBtnClick() {
    // One state is taken for all the checks. The first page that refuses stops OK: the window
    // stays open and no page's Confirmed runs.
    const OptionsState state = CurrentState();
    for (TOptionsPage* page : pages_)
        if (!page->Accept(state)) return;
    // Confirmed runs only after every page has accepted.
    for (TOptionsPage* page : pages_) page->Confirmed();
    setResult(QDialog::Accepted);
    accept();
}

}  // namespace kv
