// The options window's driver: fills the window from the options, the
// data-file settings and the main window, and on OK takes every value back,
// makes it act at once and saves the settings.
#include <QAction>
#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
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
#include "dialogs/options_dialog.h"
#include "ui/qstr.h"
#include "ui/win_colors.h"

namespace kv {

namespace {

// The check lists of the options window by accessor, with the option behind
// each index.  Options kept elsewhere (the picture, matcher, tray-tab and
// histories items) are handled beside the table.
enum class Checks { Visual, Filter, Links, Startup, Tasks, PrintContact, ShowContact, PrintMemo, ShowMemo };
using OptionRef = bool& (*)(MainSettings&);
struct CheckBinding {
    Checks list;
    int index;
    OptionRef option;
};

#define KV_OPT(expr) +[](MainSettings& s) -> bool& { return s.expr; }
const CheckBinding kChecks[] = {
    {Checks::Visual, 0, KV_OPT(PicturesInMenu)},
    {Checks::Visual, 2, KV_OPT(SnapToScreenEdges)},
    {Checks::Visual, 3, KV_OPT(MinimizeToTray)},
    {Checks::Visual, 4, KV_OPT(RestoreByOneClick)},
    {Checks::Visual, 5, KV_OPT(CloseFromTrayOnly)},
    {Checks::Visual, 8, KV_OPT(TwoColorMode)},
    {Checks::Visual, 9, KV_OPT(MonitorClipboardChanges)},
    {Checks::Visual, 10, KV_OPT(ShowHistoryInTray)},
    {Checks::Visual, 11, KV_OPT(EnableDragNDrop)},
    {Checks::Visual, 12, KV_OPT(EnableGroupsDragNDrop)},
    {Checks::Visual, 14, KV_OPT(GrowWindow)},
    {Checks::Visual, 15, KV_OPT(BigButtons)},
    {Checks::Filter, 0, KV_OPT(SearchInAllFields)},
    {Checks::Filter, 2, KV_OPT(AutohideQuickFilter)},
    {Checks::PrintContact, 0, KV_OPT(Print.PrintContactGroup)},
    {Checks::PrintContact, 1, KV_OPT(Print.PrintPhones)},
    {Checks::PrintContact, 2, KV_OPT(Print.PrintEmails)},
    {Checks::PrintContact, 3, KV_OPT(Print.PrintWebs)},
    {Checks::PrintContact, 4, KV_OPT(Print.PrintAddress)},
    {Checks::PrintContact, 5, KV_OPT(Print.PrintDates)},
    {Checks::PrintContact, 6, KV_OPT(Print.PrintAdditions)},
    {Checks::PrintContact, 7, KV_OPT(Print.PrintComments)},
    {Checks::ShowContact, 0, KV_OPT(Details.PrintContactGroup)},
    {Checks::ShowContact, 1, KV_OPT(Details.PrintPhones)},
    {Checks::ShowContact, 2, KV_OPT(Details.PrintEmails)},
    {Checks::ShowContact, 3, KV_OPT(Details.PrintWebs)},
    {Checks::ShowContact, 4, KV_OPT(Details.PrintAddress)},
    {Checks::ShowContact, 5, KV_OPT(Details.PrintDates)},
    {Checks::ShowContact, 6, KV_OPT(Details.PrintAdditions)},
    {Checks::ShowContact, 7, KV_OPT(Details.PrintComments)},
    {Checks::PrintMemo, 0, KV_OPT(Print.MemoCaption)},
    {Checks::PrintMemo, 1, KV_OPT(Print.MemoGroup)},
    {Checks::PrintMemo, 2, KV_OPT(Print.MemoLastModify)},
    {Checks::ShowMemo, 0, KV_OPT(Details.MemoCaption)},
    {Checks::ShowMemo, 1, KV_OPT(Details.MemoGroup)},
    {Checks::ShowMemo, 2, KV_OPT(Details.MemoLastModify)},
    {Checks::Links, 0, KV_OPT(UseWWWLinksIdentification)},
    {Checks::Links, 1, KV_OPT(UseLocalFilesIdentification)},
    {Checks::Links, 2, KV_OPT(UseUNCFilesIdentification)},
    {Checks::Links, 3, KV_OPT(CheckExistanceOnIdentification)},
    {Checks::Links, 4, KV_OPT(OpenLinksFromDetail)},
    {Checks::Startup, 0, KV_OPT(LostReminderTasksNotify)},
    {Checks::Startup, 1, KV_OPT(CheckDatesOnStart)},
    {Checks::Startup, 2, KV_OPT(CheckDatesOncePerDay)},
    {Checks::Startup, 3, KV_OPT(RestoreOnRemindStartup)},
    {Checks::Startup, 4, KV_OPT(AutoBkp)},
    {Checks::Tasks, 0, KV_OPT(RemindLaterFlag)},
    {Checks::Tasks, 1, KV_OPT(LogTasksExecution)},
};
#undef KV_OPT

// The visual items the driver acts on itself.
constexpr int kVoMenuPictures = 0, kVoTabPictures = 1, kVoShowAlphabet = 6, kVoAllLetters = 7,
              kVoShowSubgroups = 13, kVoClearHistories = 16;
constexpr int kFoRegExp = 1;
constexpr int kSoCheckUpdates = 5;
// The marker a set guard keeps in "onGuard" and "AutoLock".
constexpr const char* kGuardMarker = "FLPSPV";

bool GetCheck(const TApplicationPropertiesDialog& d, Checks list, int i) {
    switch (list) {
        case Checks::Visual: return d.GetVOption(i);
        case Checks::Filter: return d.GetFilterOption(i);
        case Checks::Links: return d.GetHLOption(i);
        case Checks::Startup: return d.GetStartupOption(i);
        case Checks::Tasks: return d.GetTaskOption(i);
        case Checks::PrintContact: return d.GetPrintContactField(i);
        case Checks::ShowContact: return d.GetShowDetContactField(i);
        case Checks::PrintMemo: return d.GetPrintMemoField(i);
        case Checks::ShowMemo: return d.GetShowDetMemoField(i);
    }
    return false;
}

void SetCheck(TApplicationPropertiesDialog& d, Checks list, int i, bool on) {
    switch (list) {
        case Checks::Visual: return d.SetVOption(i, on);
        case Checks::Filter: return d.SetFilterOption(i, on);
        case Checks::Links: return d.SetHLOption(i, on);
        case Checks::Startup: return d.SetStartupOption(i, on);
        case Checks::Tasks: return d.SetTaskOption(i, on);
        case Checks::PrintContact: return d.SetPrintContactField(i, on);
        case Checks::ShowContact: return d.SetShowDetContactField(i, on);
        case Checks::PrintMemo: return d.SetPrintMemoField(i, on);
        case Checks::ShowMemo: return d.SetShowDetMemoField(i, on);
    }
}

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
        TApplicationPropertiesDialog dialog(window);
        Fill(dialog, layout);
        if (dialog.exec() != QDialog::Accepted) return;
        CopyBack(dialog, layout);
    }

    // Text typed into the quick filter within its pause is filtered now, so
    // the list under the options window shows what the bar says.
    void ApplyPendingQuickFilter() {
        auto* filter = w_.QuickFilterPanel().findChild<QuickFilter*>(QString(), Qt::FindDirectChildrenOnly);
        if (filter && filter->QFilterTimer->isActive()) filter->QFilterTimerTimer();
    }

    void Fill(TApplicationPropertiesDialog& d, const std::string& layout) {
        MainSettings& o = w_.Options();
        IniStore& ini = w_.Ini();
        const StringList& data = w_.DataFileSettings();
        if (DataFileContents* c = w_.Contents()) d.SetContactsList(&c->contacts);
        for (int i = 0; i < kCommandCount; ++i)
            if (QAction* a = Commands()[static_cast<Cmd>(i)]) d.ToolbarActions.push_back(a);
        d.ToolbarLayout = layout;

        d.SetDialMethod(o.UseSystemDialer);
        d.DialModeCB->setCurrentIndex(o.DialMethod ? 0 : 1);
        d.WaitDialTone->setChecked(o.WaitDialtone);
        d.PrefixEdit->setCurrentText(ToQ(o.DialPrefix));
        d.SuffixEdit->setCurrentText(ToQ(o.DialSuffix));
        d.DialLaunchAppEdit->setText(ToQ(o.ExternalDialerApp));
        d.DialLaunchParamEdit->setText(ToQ(o.ExternalDialerCMD));

        d.SampleGridLines = o.GridLines;
        d.SetSampleColor(WinColorToQColor(o.ListColor));
        d.SetSecondColor(WinColorToQColor(o.Color1));
        d.SetSampleFont(w_.Lists().ContactsView()->font());

        for (const CheckBinding& b : kChecks) SetCheck(d, b.list, b.index, b.option(o));
        d.SetFilterOption(kFoRegExp, UseRegExpSearch());
        d.SetVOption(kVoShowAlphabet, o.ShowAlphabet);
        d.SetVOption(kVoAllLetters, o.AllLettersInAlphabet);
        d.SetVOption(kVoShowSubgroups, o.ShowSubgroups);
        d.SetVOption(kVoTabPictures, ini.ReadBool("PropWindow", "ShowPicturesInTabs", true));
        d.SetVOption(kVoClearHistories, false);
        // No updater here: the item stays off.
        d.SetStartupOption(kSoCheckUpdates, false);
        d.StartupOptionsCLB->SetItemEnabled(kSoCheckUpdates, false);

        d.SetAdditionFields(o.AdditionFields);
        d.UseGuardian->setChecked(!GetValue(data, dfkey::OnGuard).empty());
        d.PasswordStored = !GetValue(data, dfkey::Pwd).empty();
        d.AutoLockProgramCB->setChecked(!GetValue(data, dfkey::AutoLock).empty());

        d.cbUseAdresatName->setChecked(o.ShowNickNameInMailTo);
        d.UseMAPIInterfaceCB->setChecked(o.UseMAPI);
        d.MAPIToFieldComboBox->setCurrentIndex(o.MAPIField);
        d.cbHideMainWindowWhenDial->setChecked(o.HideWindow);
        d.CtrlDblClickRG->SetItemIndex(o.CtrlDblAction);
        d.MemosCtrlDblClickRG->SetItemIndex(o.MCtrlDblAction);
        d.TasksCtrlDblClickRG->SetItemIndex(o.RCtrlDblAction);
        d.RedialOnBusyCB->setChecked(ini.ReadBool("PhoheSettings", "RedialOnBusy", false));
        d.AutohideRemindComboBox->setCurrentIndex(o.ReminderTimeout);
        d.AppHotKey->SetHotKey(o.HotKey);
        d.AutoinsertFieldsCB->setChecked(ini.ReadBool("EditForm", "AutoAddFields", false));
        d.StartUpFolderAction->SetItemIndex(o.FolderOpt);
        d.SelectBkpfolderEdit->setText(ToQ(o.AutoBkpFolder));
        TApplicationPropertiesDialog::SetSampleLabelColor(d.WWWAdressColorSample, WinColorToQColor(o.HLWeb));
        TApplicationPropertiesDialog::SetSampleLabelColor(d.EMAILAdressColorSample, WinColorToQColor(o.HLEMail));
        TApplicationPropertiesDialog::SetSampleLabelColor(d.FileNamesColorSample, WinColorToQColor(o.HLFile));
        d.SetVisibleFields(settings_.ColumnSet().SaveToString());
        d.LockIntervalUpDown->setValue(o.MinimizationLockTimeOut / 1000);
        d.HighlightersText = o.Highlighters;
    }

    void CopyBack(TApplicationPropertiesDialog& d, const std::string& layout) {
        MainSettings& o = w_.Options();
        IniStore& ini = w_.Ini();
        StringList& data = w_.DataFileSettings();

        if (d.ToolbarLayout != layout) settings_.ReloadToolbar(d.ToolbarLayout);

        o.UseSystemDialer = d.GetDialMethod();
        o.DialMethod = d.DialModeCB->currentIndex() == 0;
        o.WaitDialtone = d.WaitDialTone->isChecked();
        o.DialPrefix = FromQ(d.PrefixEdit->currentText());
        o.DialSuffix = FromQ(d.SuffixEdit->currentText());
        o.ExternalDialerApp = FromQ(d.DialLaunchAppEdit->text());
        o.ExternalDialerCMD = FromQ(d.DialLaunchParamEdit->text());
        // The window wrote its port and pause settings itself; the save
        // below must not put the old ones back.
        o.RedialPause = ini.ReadBool("MainWindow", "RedialPause", o.RedialPause);
        o.RedialPauseV = ini.ReadInteger("MainWindow", "RedialPauseV", o.RedialPauseV);
        o.PortID = ini.ReadInteger("PhoheSettings", "PortID", o.PortID);
        o.PortDevice = ini.ReadString("PhoheSettings", "PortDevice", o.PortDevice);
        o.ModemInitString = ini.ReadString("PhoheSettings", "ModemInitString", o.ModemInitString);

        // The tree shows the alphabet and the subgroups' records as built;
        // a change rebuilds it and clears the contact selection.
        const bool letters = d.GetVOption(kVoAllLetters), alphabet = d.GetVOption(kVoShowAlphabet),
                   subgroups = d.GetVOption(kVoShowSubgroups);
        const bool treeChanged =
            letters != o.AllLettersInAlphabet || alphabet != o.ShowAlphabet || subgroups != o.ShowSubgroups;
        o.AllLettersInAlphabet = letters;
        o.ShowAlphabet = alphabet;
        o.ShowSubgroups = subgroups;
        w_.Lists().ShowSubgroups = subgroups;
        if (treeChanged && w_.TreeBuilt()) {
            GroupTree& tree = w_.Tree();
            tree.Groups_stg = tree.GetGroupsText();
            SetAllLettersInAlphabet(letters);
            tree.SetShowAlphabet(alphabet);
            tree.BuildGroupTree();
            w_.Lists().ClearListSelection(lpContacts);
            w_.Detail().Invalidate();
            w_.Detail().Refresh();
        }

        if (d.GetVOption(kVoClearHistories)) {
            for (StringList* h : {&o.PhoneDescHistory, &o.MailDescHistory, &o.WebDescHistory, &o.AddrDescHistory,
                                  &o.SoundFilesHistory, &o.FilterSerachHistory, &o.EvtDescHistory})
                h->clear();
        }

        for (const CheckBinding& b : kChecks) b.option(o) = GetCheck(d, b.list, b.index);
        SetUseRegExpSearch(d.GetFilterOption(kFoRegExp));
        // Kept where the search feature reads it back when the options apply.
        SaveSearchMatcher();
        ini.WriteBool("PropWindow", "ShowPicturesInTabs", d.GetVOption(kVoTabPictures));

        o.ListColor = QColorToWinColor(d.SampleColor());
        o.Color1 = QColorToWinColor(d.SecondColor());
        o.GridLines = d.SampleGridLines;

        o.AdditionFields = d.AdditionFields();
        CopyGuard(d, data);

        o.ShowNickNameInMailTo = d.cbUseAdresatName->isChecked();
        o.UseMAPI = d.UseMAPIInterfaceCB->isChecked();
        o.MAPIField = d.MAPIToFieldComboBox->currentIndex();
        o.HideWindow = d.cbHideMainWindowWhenDial->isChecked();
        o.CtrlDblAction = d.CtrlDblClickRG->ItemIndex();
        o.MCtrlDblAction = d.MemosCtrlDblClickRG->ItemIndex();
        o.RCtrlDblAction = d.TasksCtrlDblClickRG->ItemIndex();
        ini.WriteBool("PhoheSettings", "RedialOnBusy", d.RedialOnBusyCB->isChecked());
        o.ReminderTimeout = d.AutohideRemindComboBox->currentIndex();
        o.HotKey = d.AppHotKey->HotKey();
        ini.WriteBool("EditForm", "AutoAddFields", d.AutoinsertFieldsCB->isChecked());
        o.FolderOpt = d.StartUpFolderAction->ItemIndex();
        o.AutoBkpFolder = FromQ(d.SelectBkpfolderEdit->text());
        o.HLWeb = QColorToWinColor(TApplicationPropertiesDialog::SampleLabelColor(d.WWWAdressColorSample));
        o.HLEMail = QColorToWinColor(TApplicationPropertiesDialog::SampleLabelColor(d.EMAILAdressColorSample));
        o.HLFile = QColorToWinColor(TApplicationPropertiesDialog::SampleLabelColor(d.FileNamesColorSample));

        std::string columns;
        d.GetVisibleFields(columns);
        if (columns != settings_.ColumnSet().SaveToString()) {
            // An empty set comes back as the default one.
            settings_.ColumnSet().LoadFromString(columns);
            w_.Lists().SetFieldSet(&settings_.ColumnSet());
            if (w_.TreeBuilt()) {
                const QModelIndex node = w_.Tree().SelectedNode();
                w_.Tree().SelectNode(QModelIndex());
                w_.Tree().SelectNode(node);
            }
        }

        o.MinimizationLockTimeOut = d.LockIntervalUpDown->value() * 1000;
        o.Highlighters = d.HighlightersText;
        settings_.ApplyFeatureOptions();
        settings_.SetListFont(d.SampleFont());
        settings_.ApplyDetailSettings();
        w_.UpdateCommands();
        settings_.SaveOptions();
    }

    // The guard keeps a hash of the password, never the password; a guard
    // switched off keeps nothing.
    void CopyGuard(TApplicationPropertiesDialog& d, StringList& data) {
        const std::string before = GetValue(data, dfkey::OnGuard) + '\n' + GetValue(data, dfkey::AutoLock) + '\n' +
                                   GetValue(data, dfkey::Pwd);
        if (d.UseGuardian->isChecked()) {
            SetValue(data, dfkey::OnGuard, kGuardMarker);
            SetValue(data, dfkey::AutoLock, d.AutoLockProgramCB->isChecked() ? kGuardMarker : "");
            const std::string typed = FromQ(d.PasswordEdit1->text());
            if (!typed.empty()) SetValue(data, dfkey::Pwd, HashDataPassword(typed));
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
