#pragma once
// The program's options window: a category list beside fourteen pages
// (dialogs/options/, one class each).  It holds no settings of its own: the
// options command loads every page from a set of option values, shows the
// window and, on OK, takes the values back from every page.  The window runs
// the rules between pages (each page describes its part of the state, each
// follows the whole of it), passes the look of the sample on to every page
// and asks every page at OK.
#include <vector>

#include "dialogs/options/options_page.h"
#include "ui/image_strips.h"
#include "ui/zt_form.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace kv {

class TGeneralOptionsPage;

class TApplicationPropertiesDialog : public TZTDialog {
    Q_OBJECT
public:
    static constexpr int kPageCount = 14;
    static constexpr int kPageGuard = 10;

    explicit TApplicationPropertiesDialog(QWidget* parent = nullptr);
    ~TApplicationPropertiesDialog() override;
    void ApplyLanguage() override;

    // Every page, in page order.
    void Load(const OptionValues& values);
    void Store(OptionValues& values) const;

    void ShowPage(int page);
    int CurrentPage() const;
    // Every page accepts (the data password is checked), then each keeps
    // what it keeps itself and the window closes with OK.
    void OKBtnClick();

    // The windows the pages open; tests replace them.
    TOptionsAsk ask;

protected:
    void showEvent(QShowEvent* e) override;

private:
    OptionsState CurrentState() const;
    void RunRules();
    void ApplyLook();

    TImageList categoryImages_;
    std::vector<TOptionsPage*> pages_;
    TGeneralOptionsPage* general_;
    QTreeWidget* CategoryListView;
    QLabel* CategoryLabel;
    QStackedWidget* CategoryNotebook;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

}  // namespace kv
