// Search: the quick filter bar and its command, the search window over the
// current page or over all data (a found record is shown by the record
// commands' viewer, its contacts mailed by the main window's mailer), the
// choice of the text matcher, and the find request of a second start.
#include <QAction>
#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QWindow>

#include "app/group_tree.h"
#include "app/quick_filter.h"
#include "app/record_lists.h"
#include "app/record_viewer.h"
#include "app/settings_io.h"
#include "app/window_feature.h"
#include "core/utils.h"
#include "dialogs/filter_dialog.h"
#include "platform/mail.h"
#include "ui/mail_report.h"

namespace kv {

namespace {

class SearchCommands : public FeatureWith<QuickFilterControl> {
public:
    SearchCommands(FeatureContext& context, NavigationActions& navigation, const AppLock& lock,
                   RecordViewer& viewer)
        : FeatureWith(context),
          navigation_(navigation),
          lock_(lock),
          viewer_(viewer),
          filter_(new QuickFilter(context.QuickFilterPanel(), context.Tree(), context.Lists())) {
        (*this)[Cmd::QuickFilterAction]->setCheckable(true);
        Commands().Bind(Feature::Search, Cmd::QuickFilterAction, [this] {
            if (filter_) filter_->SetQuickFilterVisible(!filter_->IsQuickFilterOn());
            w_.UpdateCommands();
        });
        Commands().Bind(Feature::Search, Cmd::FilterAction, [this] { FilterActionExecute(); });
        Commands().Bind(Feature::Search, Cmd::GlobalFilterAction, [this] { GlobalFilterActionExecute(); });
    }

    void DropQuickFilter() override {
        if (filter_) filter_->DropQuickFilter();
        w_.UpdateCommands();
    }

    void Update() override {
        if (!filter_) return;
        const int image = w_.Tree().SelectedImage();
        (*this)[Cmd::QuickFilterAction]->setEnabled(w_.TreeBuilt() && image >= 0 && image != tiAlphabetRoot &&
                                                    image != tiLetter);
        (*this)[Cmd::QuickFilterAction]->setChecked(filter_->IsQuickFilterOn());
        (*this)[Cmd::FilterAction]->setEnabled(w_.TreeBuilt() && CurrentPage() >= 0);
        (*this)[Cmd::GlobalFilterAction]->setEnabled(true);
    }

    bool Handle(MainMsg msg, int, const QString&) override {
        if (msg != MainMsg::FindRequest) return false;
        // Asked again while the search is open: that one comes forward
        // rather than another over it.
        if (open_) {
            open_->raise();
            open_->activateWindow();
            return true;
        }
        // A locked window must be unlocked before the search may show records.
        if (lock_.Locked()) w_.SendMessage(MainMsg::Unlock);
        QAction* filter = (*this)[Cmd::FilterAction];
        if (lock_.Locked() || !filter->isEnabled()) QApplication::beep();
        else filter->trigger();
        return true;
    }

    void ApplySettings(const MainSettings& o) override {
        w_.Lists().UseRegExpSearch = LoadUseRegExpSearch();
        if (!filter_) return;
        filter_->AutohideQuickFilter = o.AutohideQuickFilter;
        if (o.QFilterVisible) filter_->KeepThroughStartUp();
    }

    void CollectSettings(MainSettings& o) override {
        SaveUseRegExpSearch(w_.Lists().UseRegExpSearch);
        if (!filter_) return;
        o.AutohideQuickFilter = filter_->AutohideQuickFilter;
        o.QFilterPanelPos = filter_->AtTop();
    }

private:
    // CurrentListView's page: 0 contacts, 1 memos, 2 tasks.
    int CurrentPage() {
        const int page = w_.Lists().CurrentPage();
        if (page < lpContacts || page > lpTasks) RaiseInternalError("F077BC1D-5BF2-45EA-8324-AB1F45EF0193");
        return page;
    }

    void FilterActionExecute() { RunFilterDialog(CurrentPage()); }
    void GlobalFilterActionExecute() { RunFilterDialog(fmAllData); }

    void RunFilterDialog(int mode) {
        MainSettings& o = w_.Options();
        RecordLists& lists = w_.Lists();
        const TGroupTreeLists& data = w_.Tree().Lists();
        FilterDialogContext context;
        context.lists = {data.contacts, data.memos, data.tasks};
        context.searchInAllFields = o.SearchInAllFields;
        context.regExpSearch = lists.UseRegExpSearch;
        context.useMapi = o.UseMAPI;
        context.showNickNameInMailTo = o.ShowNickNameInMailTo;
        context.history = &o.FilterSerachHistory;
        context.contactImages = w_.RecordImages(lpContacts);
        context.memoImages = w_.RecordImages(lpMemos);
        context.taskImages = w_.RecordImages(lpTasks);
        context.listFont = lists.ContactsView()->font();
        context.listColor = lists.ContactsView()->palette().color(QPalette::Base);
        context.gridLines = o.GridLines;
        context.sortState = &sortState_;
        context.desktop = &w_.Desktop();

        bool wentThere = false;
        bool accepted = false;
        {
            TFilterDialog dialog(context, w_.Window());
            open_ = &dialog;
            StandOverOpenModal(dialog);
            dialog.Mode = mode;
            dialog.UpdateControls();
            dialog.OnBrowseRecFunc = [this](TFilterDialog& d, TAbstractRecord& r) {
                viewer_.ViewRecordReadOnly(r, &d);
            };
            // Refused recipients and a missing mail program are reported
            // here, so the dialog has nothing more to say.
            dialog.SendMailToList = [this, &dialog](const StringList& recipients) {
                ReportMailOutcome(&dialog, w_.Mailer().SendMailToList(recipients));
                return true;
            };
            if (dialog.exec() == QDialog::Accepted) {
                accepted = true;
                if (TAbstractRecord* record = dialog.SelectedRecord()) wentThere = navigation_.GoToRecord(*record);
            }
        }
        if (accepted && !wentThere && mode == fmAllData) QApplication::beep();
        if (QAbstractItemView* view = lists.View(lists.CurrentPage())) view->setFocus();
        w_.UpdateCommands();
    }

    // A second start's find may come while a modal window is open (the
    // nearest dates of the start): the search window belongs to that one
    // for the desktop, which then keeps it above rather than under it.
    static void StandOverOpenModal(QDialog& dialog) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == &dialog) return;
        dialog.winId();
        if (QWindow* over = modal->windowHandle()) dialog.windowHandle()->setTransientParent(over);
    }

    NavigationActions& navigation_;
    const AppLock& lock_;
    // The record commands' viewer, over the same window and dialing.
    RecordViewer& viewer_;
    // Owned by the bar, which may go before the feature when the window closes.
    QPointer<QuickFilter> filter_;
    // The search window on screen, if any.
    QPointer<TFilterDialog> open_;
    // The search windows' column sort, kept for the whole run.
    FilterSortState sortState_;
};

}  // namespace

std::unique_ptr<FeatureWith<QuickFilterControl>> NewSearchCommands(FeatureContext& context,
                                                                   NavigationActions& navigation, const AppLock& lock,
                                                                   RecordViewer& viewer) {
    return std::make_unique<SearchCommands>(context, navigation, lock, viewer);
}

}  // namespace kv
