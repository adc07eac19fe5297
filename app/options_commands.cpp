// The options window's driver: gathers the option values from the
// settings, the data-file settings and the main window, lets every page of
// the window load them, and on OK takes them back from every page, makes
// what changed act at once and saves the settings.
#include <QAction>
#include <QItemSelectionModel>
#include <QTimer>
#include <QToolBar>

#include "app/data_password.h"
#include "app/detail_pane.h"
#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/quick_filter.h"
#include "app/record_lists.h"
#include "app/settings_io.h"
#include "app/toolbar_layout.h"
#include "app/window_feature.h"
#include "core/datafile.h"
#include "core/records.h"
#include "core/search_matcher.h"
#include "core/task_log.h"
#include "dialogs/options_dialog.h"

namespace kv {

namespace {

// The marker a set guard keeps in "onGuard" and "AutoLock".
constexpr const char* kGuardMarker = "FLPSPV";

class OptionsCommands : public WindowFeature {
public:
    OptionsCommands(FeatureContext& context, WindowSettingsHost& settings, TrayControl& tray)
        : WindowFeature(context), settings_(settings), tray_(tray) {
        Commands().Bind(Feature::Options, Cmd::ParametersAction, [this] { ParametersActionExecute(); });
    }

    void Update() override { (*this)[Cmd::ParametersAction]->setEnabled(w_.TreeBuilt()); }

private:
    void ParametersActionExecute() {
        ApplyPendingQuickFilter();
        QWidget* window = w_.Window();
        window->setEnabled(false);
        const std::string layout = SaveToolbarLayout(&w_.ToolBar());
        // The key must not hide the window under its own options, nor be
        // grabbed while a new one is being chosen.
        TrayControl& tray = tray_;
        tray.SetHotKeyEnabled(false);
        // Whatever is thrown, the window and the key come back (the
        // application's handler reports it).
        struct Restore {
            QWidget* window;
            TrayControl& tray;
            ~Restore() {
                tray.SetHotKeyEnabled(true);
                window->setEnabled(true);
            }
        } restore{window, tray};
        // The options the features keep (grid lines, bars) are current.
        settings_.CollectFeatureOptions();
        const OptionValues before = CurrentValues(layout);
        TApplicationPropertiesDialog dialog(window);
        dialog.Load(before);
        if (dialog.exec() != QDialog::Accepted) return;
        OptionValues after = before;
        dialog.Store(after);
        Apply(before, after);
    }

    // Text typed into the quick filter within its pause is filtered now, so
    // the list under the options window shows what the bar says.
    void ApplyPendingQuickFilter() {
        auto* filter = w_.QuickFilterPanel().findChild<QuickFilter*>(QString(), Qt::FindDirectChildrenOnly);
        if (filter && filter->QFilterTimer->isActive()) filter->QFilterTimerTimer();
    }

    OptionValues CurrentValues(const std::string& layout) {
        IniStore& ini = w_.Ini();
        const StringList& data = w_.DataFileSettings();
        OptionValues v;
        v.settings = w_.Options();
        v.showPicturesInTabs = ini.ReadBool("PropWindow", "ShowPicturesInTabs", true);
        v.autoAddFields = ini.ReadBool("EditForm", "AutoAddFields", false);
        v.regExpSearch = w_.Lists().UseRegExpSearch;
        v.guardOn = !GetValue(data, dfkey::OnGuard).empty();
        v.autoLock = !GetValue(data, dfkey::AutoLock).empty();
        v.passwordStored = !GetValue(data, dfkey::Pwd).empty();
        v.visibleFields = settings_.ColumnSet().SaveToString();
        v.listFont = w_.Lists().ContactsView()->font();
        v.toolbarLayout = layout;
        for (int i = 0; i < kCommandCount; ++i)
            if (QAction* a = Commands()[static_cast<Cmd>(i)]) v.toolbarActions.push_back(a);
        if (DataFileContents* c = w_.Contents()) v.contacts = &c->contacts;
        return v;
    }

    // What changed acts at once; then the settings are saved.
    void Apply(const OptionValues& before, OptionValues& after) {
        MainSettings& o = w_.Options();
        MainSettings& s = after.settings;
        IniStore& ini = w_.Ini();

        if (after.toolbarLayout != before.toolbarLayout) settings_.ReloadToolbar(after.toolbarLayout);

        // The tree shows the alphabet and the subgroups' records as built;
        // a change rebuilds it and clears the contact selection.
        const MainSettings& was = before.settings;
        const bool treeChanged = s.AllLettersInAlphabet != was.AllLettersInAlphabet ||
                                 s.ShowAlphabet != was.ShowAlphabet || s.ShowSubgroups != was.ShowSubgroups;
        w_.Lists().ShowSubgroups = s.ShowSubgroups;
        if (treeChanged && w_.TreeBuilt()) {
            GroupTree& tree = w_.Tree();
            tree.Groups_stg = tree.GetGroupsText();
            w_.Lists().AllLettersInAlphabet = s.AllLettersInAlphabet;
            tree.SetAllLettersInAlphabet(s.AllLettersInAlphabet);
            tree.SetShowAlphabet(s.ShowAlphabet);
            tree.BuildGroupTree();
            w_.Lists().ClearListSelection(lpContacts);
            w_.Detail().Invalidate();
            w_.Detail().Refresh();
        }

        if (after.clearHistories) {
            for (StringList* h : {&s.PhoneDescHistory, &s.MailDescHistory, &s.WebDescHistory, &s.AddrDescHistory,
                                  &s.SoundFilesHistory, &s.FilterSerachHistory, &s.EvtDescHistory})
                h->clear();
        }
        w_.Lists().UseRegExpSearch = after.regExpSearch;
        // Kept where the search feature reads it back when the options apply.
        SaveUseRegExpSearch(after.regExpSearch);
        ini.WriteBool("PropWindow", "ShowPicturesInTabs", after.showPicturesInTabs);
        ini.WriteBool("EditForm", "AutoAddFields", after.autoAddFields);
        CopyGuard(after, w_.DataFileSettings());

        if (after.visibleFields != before.visibleFields) {
            // An empty set comes back as the default one.
            // New columns are no new records: the user's selection and
            // current row come back once the list is shown again.
            RecordLists& lists = w_.Lists();
            const std::vector<TAbstractRecord*> selected = lists.SelectedRecords(lpContacts);
            const TAbstractRecord* current = lists.FocusedRecord(lpContacts);
            settings_.ColumnSet().LoadFromString(after.visibleFields);
            lists.SetFieldSet(&settings_.ColumnSet());
            if (w_.TreeBuilt()) {
                const QModelIndex node = w_.Tree().SelectedNode();
                w_.Tree().SelectNode(QModelIndex());
                w_.Tree().SelectNode(node);
            }
            RestoreSelection(*lists.ContactsView(), selected, current);
        }

        o = s;
        // The task log is written, or not, from the next task on.
        SetLogTasksExecution(s.LogTasksExecution);
        settings_.ApplyFeatureOptions();
        settings_.SetListFont(after.listFont);
        settings_.ApplyDetailSettings();
        w_.UpdateCommands();
        settings_.SaveOptions();
    }

    static void RestoreSelection(RecordListView& view, const std::vector<TAbstractRecord*>& selected,
                                 const TAbstractRecord* current) {
        const RecordListModel* model = view.ListModel();
        QItemSelectionModel* selection = view.selectionModel();
        QItemSelection rows;
        for (const TAbstractRecord* r : selected)
            if (const int row = model->RowOf(r); row >= 0)
                rows.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
        if (const int row = current ? model->RowOf(current) : -1; row >= 0)
            selection->setCurrentIndex(model->index(row, 0), QItemSelectionModel::NoUpdate);
        selection->select(rows, QItemSelectionModel::ClearAndSelect);
    }

    // The guard keeps a hash of the password, never the password; a guard
    // switched off keeps nothing.
    void CopyGuard(const OptionValues& v, StringList& data) {
        const std::string before = GetValue(data, dfkey::OnGuard) + '\n' + GetValue(data, dfkey::AutoLock) + '\n' +
                                   GetValue(data, dfkey::Pwd);
        if (v.guardOn) {
            SetValue(data, dfkey::OnGuard, kGuardMarker);
            SetValue(data, dfkey::AutoLock, v.autoLock ? kGuardMarker : "");
            if (!v.newPassword.empty()) SetValue(data, dfkey::Pwd, HashDataPassword(v.newPassword));
        } else {
            SetValue(data, dfkey::OnGuard, "");
            SetValue(data, dfkey::AutoLock, "");
            SetValue(data, dfkey::Pwd, "");
        }
        const std::string after = GetValue(data, dfkey::OnGuard) + '\n' + GetValue(data, dfkey::AutoLock) + '\n' +
                                  GetValue(data, dfkey::Pwd);
        if (after != before) w_.SetDataModified(true);
    }

    WindowSettingsHost& settings_;
    TrayControl& tray_;
};

}  // namespace

std::unique_ptr<WindowFeature> NewOptionsCommands(FeatureContext& context, WindowSettingsHost& settings,
                                                  TrayControl& tray) {
    return std::make_unique<OptionsCommands>(context, settings, tray);
}

}  // namespace kv
