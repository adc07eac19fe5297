/*
 * Gives tests a handle on an options dialog that is already built: at construction every control
 * field is looked up once by object name, and a missing one stops the run. A few controls are
 * looked up only when a method needs them. Values reach a page in one of two ways. Some methods
 * work the page's controls, by clicking, triggering or checking them. Others pass an OptionValues
 * to the page's Store/Load. The ask references alias the dialog's own chooser hooks, so a test can
 * answer colour, font, program, folder and value prompts. The dialog must outlive this object.
 */
#pragma once
// The options window as a test reaches it: each control by its object name,
// each step through the control or the page that owns it.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <string>

#include "dialogs/options/columns_page.h"
#include "dialogs/options/fields_page.h"
#include "dialogs/options/general_page.h"
#include "dialogs/options/guard_page.h"
#include "dialogs/options/links_page.h"
#include "dialogs/options/option_controls.h"
#include "dialogs/options/phone_page.h"
#include "dialogs/options/startup_page.h"
#include "dialogs/options/toolbar_page.h"
#include "dialogs/options_dialog.h"

namespace kvtest {

using namespace kv;

class OptionsAccess {
public:
    explicit OptionsAccess(kv::TApplicationPropertiesDialog& dialog) : d_(dialog) {}

private:
    // Not owned. Because it is a reference, every lookup, page access and ask alias depends on the
    // dialog staying alive.
    kv::TApplicationPropertiesDialog& d_;  // first: the members below are found through it

public:
    static constexpr int kPageFields = 3, kPageList = 4;

    // findChild searches every descendant, so the type must match as well as the name. If the name
    // is missing or the type is wrong, the run ends through qFatal instead of returning null, so
    // callers never need a null check. If several children share a name, Qt does not say which one
    // is returned.
    template <class T>
    T* C(const char* name) const {
        T* w = d_.findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }
    // The lookup is by type alone, so it assumes the dialog holds exactly one page of type P.
    template <class P>
    P& Page() const {
        P* page = d_.findChild<P*>();
        if (!page) qFatal("no such page");
        return *page;
    }
    // Changes some values of one page, the rest of it as it stands.
    template <class P>
    void Edit(const std::function<void(OptionValues&)>& change) {
        // The page stores its current values before the change is applied, so fields the change
        // leaves alone keep what the page shows. Loading a fresh OptionValues would reset them.
        // For example, SetPasswordStored alters only passwordStored and loads every other guard
        // value back as it was.
        OptionValues v;
        Page<P>().Store(v);
        change(v);
        Page<P>().Load(v);
    }

    // These initialisers run after d_ and in declaration order, while the constructor runs, so
    // only controls the dialog has already created are found. AddNewAddField, ImportFieldsButton,
    // Color1Button, Button1 and ShowDetContactFieldsCLB are looked up at each call instead.
    QTreeWidget* CategoryListView = C<QTreeWidget>("CategoryListView");
    QLabel* CategoryLabel = C<QLabel>("CategoryLabel");
    QStackedWidget* CategoryNotebook = C<QStackedWidget>("CategoryNotebook");
    QPushButton* CancelBtn = C<QPushButton>("CancelBtn");
    TCheckListBox* VOprionCheckList = C<TCheckListBox>("VOprionCheckList");
    QPushButton* Color2Button = C<QPushButton>("Color2Button");
    QTreeWidget* SampleListView = C<QTreeWidget>("SampleListView");
    QComboBox* DialMethodCombo = C<QComboBox>("DialMethodCombo");
    QGroupBox* DialPropertiesGroup = C<QGroupBox>("DialPropertiesGroup");
    QStackedWidget* DialPropNotebook = C<QStackedWidget>("DialPropNotebook");
    QComboBox* PrefixEdit = C<QComboBox>("PrefixEdit");
    QComboBox* SuffixEdit = C<QComboBox>("SuffixEdit");
    QCheckBox* RedialOnBusyCB = C<QCheckBox>("RedialOnBusyCB");
    QCheckBox* RedialPauseEnableCB = C<QCheckBox>("RedialPauseEnableCB");
    QSpinBox* PauseValueUpDown = C<QSpinBox>("PauseValueUpDown");
    QLabel* Label9 = C<QLabel>("Label9");
    QComboBox* ComPortNumberCB = C<QComboBox>("ComPortNumberCB");
    QLabel* Label10 = C<QLabel>("Label10");
    QLineEdit* ModemInitString = C<QLineEdit>("ModemInitString");
    QPushButton* PhoneMacroButton = C<QPushButton>("PhoneMacroButton");
    QLineEdit* DialLaunchAppEdit = C<QLineEdit>("DialLaunchAppEdit");
    QToolButton* DialLaunchAppSpeedButton = C<QToolButton>("DialLaunchAppSpeedButton");
    QLineEdit* DialLaunchParamEdit = C<QLineEdit>("DialLaunchParamEdit");
    QCheckBox* UseMAPIInterfaceCB = C<QCheckBox>("UseMAPIInterfaceCB");
    QLabel* MapiToFieldLabel = C<QLabel>("MapiToFieldLabel");
    QComboBox* MAPIToFieldComboBox = C<QComboBox>("MAPIToFieldComboBox");
    QListWidget* AdditionFieldsList = C<QListWidget>("AdditionFieldsList");
    QAction* EditSelectedField = C<QAction>("EditSelectedField");
    QAction* DeleteSelectedField = C<QAction>("DeleteSelectedField");
    QListWidget* AvailFListBoxListBox = C<QListWidget>("AvailFListBoxListBox");
    QListWidget* VisibleFListBoxListBox = C<QListWidget>("VisibleFListBoxListBox");
    QToolButton* AddFieldSpeedButton = C<QToolButton>("AddFieldSpeedButton");
    QToolButton* RemoveFieldSpeedButton = C<QToolButton>("RemoveFieldSpeedButton");
    TCheckListBox* PrintContactFieldsCLB = C<TCheckListBox>("PrintContactFieldsCLB");
    TCheckListBox* HLCheckListBox = C<TCheckListBox>("HLCheckListBox");
    QLabel* WWWAdressColorSample = C<QLabel>("WWWAdressColorSample");
    QLabel* EMAILAdressColorSample = C<QLabel>("EMAILAdressColorSample");
    QLabel* FileNamesColorSample = C<QLabel>("FileNamesColorSample");
    QPushButton* HighlihgtersButton = C<QPushButton>("HighlihgtersButton");
    QComboBox* AutohideRemindComboBox = C<QComboBox>("AutohideRemindComboBox");
    TCheckListBox* TaskCheckListBox = C<TCheckListBox>("TaskCheckListBox");
    TCheckListBox* FilterOptionsCLB = C<TCheckListBox>("FilterOptionsCLB");
    QCheckBox* UseGuardian = C<QCheckBox>("UseGuardian");
    QLineEdit* PasswordEdit1 = C<QLineEdit>("PasswordEdit1");
    QLineEdit* PasswordEdit2 = C<QLineEdit>("PasswordEdit2");
    QCheckBox* AutoLockProgramCB = C<QCheckBox>("AutoLockProgramCB");
    QSpinBox* LockIntervalUpDown = C<QSpinBox>("LockIntervalUpDown");
    THotKeyEdit* AppHotKey = C<THotKeyEdit>("AppHotKey");
    TRadioGroup* CtrlDblClickRG = C<TRadioGroup>("CtrlDblClickRG");
    TRadioGroup* MemosCtrlDblClickRG = C<TRadioGroup>("MemosCtrlDblClickRG");
    TRadioGroup* StartUpFolderAction = C<TRadioGroup>("StartUpFolderAction");
    TCheckListBox* StartupOptionsCLB = C<TCheckListBox>("StartupOptionsCLB");
    QLabel* BackupFolderLabel = C<QLabel>("BackupFolderLabel");
    QLineEdit* SelectBkpfolderEdit = C<QLineEdit>("SelectBkpfolderEdit");
    QToolButton* SelectBkpfolderSpeedButton = C<QToolButton>("SelectBkpfolderSpeedButton");
    QListWidget* AvailBntsListBox = C<QListWidget>("AvailBntsListBox");
    QListWidget* VisibleBtnsListBox = C<QListWidget>("VisibleBtnsListBox");
    QToolButton* AddTBButton = C<QToolButton>("AddTBButton");
    QToolButton* RemoveTBButton = C<QToolButton>("RemoveTBButton");

    // These are references to the members of d_.ask, not copies. Assigning a function through
    // chooseColor replaces the dialog's own hook, and the dialog calls it the next time it would
    // ask.
    decltype(TOptionsAsk::chooseColor)& chooseColor = d_.ask.chooseColor;
    decltype(TOptionsAsk::chooseFont)& chooseFont = d_.ask.chooseFont;
    decltype(TOptionsAsk::chooseProgram)& chooseProgram = d_.ask.chooseProgram;
    decltype(TOptionsAsk::chooseFolder)& chooseFolder = d_.ask.chooseFolder;
    decltype(TOptionsAsk::inputValue)& inputValue = d_.ask.inputValue;

    void SetVOption(int i, bool on) { VOprionCheckList->SetChecked(i, on); }
    bool GetStartupOption(int i) const { return StartupOptionsCLB->Checked(i); }
    // SetVOption and SetFilterOption only set the check. This method also emits the startup page's
    // changed() signal, so whatever is connected to that signal runs afterwards.
    void SetStartupOption(int i, bool on) {
        StartupOptionsCLB->SetChecked(i, on);
        emit Page<TStartupOptionsPage>().changed();
    }
    int GetDialMethod() const { return Page<TPhoneOptionsPage>().DialMethod(); }
    void SetDialMethod(int code) { Page<TPhoneOptionsPage>().SetDialMethod(code); }
    void SetPasswordStored(bool stored) {
        Edit<TGuardOptionsPage>([stored](OptionValues& v) { v.passwordStored = stored; });
    }
    // The values are built from scratch rather than through Edit. Any other field the toolbar page
    // reads from OptionValues therefore arrives at its default.
    void SetToolbar(const QList<QAction*>& actions, const std::string& layout) {
        OptionValues v;
        v.toolbarActions = actions;
        v.toolbarLayout = layout;
        Page<TToolbarOptionsPage>().Load(v);
    }
    // The layout is read back through Store, so it reflects the list after any MoveVisibleButton
    // or add/remove clicks, in the form the page would save.
    std::string ToolbarLayout() const {
        OptionValues v;
        Page<TToolbarOptionsPage>().Store(v);
        return v.toolbarLayout;
    }
    void MoveVisibleButton(int from, int to) { Page<TToolbarOptionsPage>().MoveVisibleButton(from, to); }
    void SetAdditionFields(const StringList& names) { Page<TFieldsOptionsPage>().SetAdditionFields(names); }
    // Only the pointer is passed on. The page reads the list through it, and the list is not
    // copied here.
    void SetContactsList(const TAddressList* contacts) {
        Edit<TFieldsOptionsPage>([contacts](OptionValues& v) { v.contacts = contacts; });
    }
    void AddNewAddFieldExecute() { C<QAction>("AddNewAddField")->trigger(); }
    void EditSelectedFieldExecute() { EditSelectedField->trigger(); }
    void DeleteSelectedFieldExecute() { DeleteSelectedField->trigger(); }
    void ImportFieldsExecute() { C<QPushButton>("ImportFieldsButton")->click(); }
    void SetVisibleFields(const std::string& stored) { Page<TColumnsOptionsPage>().SetVisibleFields(stored); }
    // The result goes out through the reference argument, filled from the columns page's current
    // visible list.
    void GetVisibleFields(std::string& stored) const { stored = Page<TColumnsOptionsPage>().VisibleFields(); }
    void MoveVisibleField(int from, int to) { Page<TColumnsOptionsPage>().MoveVisibleField(from, to); }
    // The lambda holds `text` by reference. That is enough, because Edit calls it before
    // returning.
    void SetHighlighters(const std::string& text) {
        Edit<TLinksOptionsPage>([&text](OptionValues& v) { v.settings.Highlighters = text; });
    }
    std::string HighlightersText() const {
        OptionValues v;
        Page<TLinksOptionsPage>().Store(v);
        return v.settings.Highlighters;
    }
    void SetSampleColor(const QColor& c) { Page<TGeneralOptionsPage>().SetSampleColor(c); }
    void SetSecondColor(const QColor& c) { Page<TGeneralOptionsPage>().SetSecondColor(c); }
    // Color and font both come from the page's Look(), so they show the values the sample would be
    // drawn with. The second colour is read separately.
    QColor SampleColor() const { return Page<TGeneralOptionsPage>().Look().color; }
    QColor SecondColor() const { return Page<TGeneralOptionsPage>().SecondColor(); }
    QFont SampleFont() const { return Page<TGeneralOptionsPage>().Look().font; }
    void Color1ButtonClick() { C<QPushButton>("Color1Button")->click(); }
    void Color2ButtonClick() { Color2Button->click(); }
    void FontButtonClick() { C<QPushButton>("Button1")->click(); }
    // A real mouse press and release reach the label, so the click goes through whatever handling
    // the page attached to it rather than through a page method.
    void ColorSampleClick(QLabel* sample) { QTest::mouseClick(sample, Qt::LeftButton); }
    static QColor SampleLabelColor(const QLabel* l) { return TLinksOptionsPage::SampleLabelColor(l); }
    static void SetSampleLabelColor(QLabel* l, const QColor& c) { TLinksOptionsPage::SetSampleLabelColor(l, c); }
    void SelectBkpfolderClick() { SelectBkpfolderSpeedButton->click(); }
    bool GetVOption(int i) const { return VOprionCheckList->Checked(i); }
    void SetFilterOption(int i, bool on) { FilterOptionsCLB->SetChecked(i, on); }
    void SetShowDetContactField(int i, bool on) { C<TCheckListBox>("ShowDetContactFieldsCLB")->SetChecked(i, on); }
    void SetSampleFont(const QFont& f) { Page<TGeneralOptionsPage>().SetSampleFont(f); }
    void SetSampleGridLines(bool on) { Page<TGeneralOptionsPage>().SetSampleGridLines(on); }
    // Every button off the tool bar.
    void ClearToolbar() {
        while (VisibleBtnsListBox->count()) {
            VisibleBtnsListBox->setCurrentRow(0);
            RemoveTBButton->click();
        }
    }

};


}  // namespace kvtest
