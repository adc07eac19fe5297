#pragma once
// The program's options window: a category list beside fourteen pages.  It
// holds no settings of its own: the options driver fills the controls and
// the accessors, shows it, and on OK reads everything back.  The window
// itself keeps the rules between controls, checks the data password, edits
// the additional fields, the list columns and the tool-bar buttons, and
// saves the dial prefix and suffix histories and the four port settings.
#include <QColor>
#include <QFont>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "core/contact_fields.h"
#include "core/options_rules.h"
#include "ui/image_strips.h"
#include "ui/zt_form.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

namespace kv {

class TAddressList;

// The hot key box: shows and takes a key with its modifiers, stored as
// modifier flags above a key code (core/options_rules.h).  A key pressed
// with no modifier or with one alone gets Ctrl+Alt.
class THotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit THotKeyEdit(QWidget* parent = nullptr);
    int HotKey() const { return hotKey_; }
    void SetHotKey(int hotKey);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int hotKey_ = 0;
};
// The key code of a Qt key, 0 for a key the hot key cannot take.
int HotKeyCodeOfQtKey(int qtKey);
QString HotKeyText(int hotKey);

// A list of check boxes.  Checked() and SetChecked() by row; SetChecked
// does not fire Toggled, which follows the user's clicks only.
class TCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent = nullptr);
    void SetItems(const QStringList& items);
    bool Checked(int row) const;
    void SetChecked(int row, bool on);
    bool ItemEnabled(int row) const;
    void SetItemEnabled(int row, bool on);

signals:
    void Toggled(int row);
};

// A set of radio buttons with one chosen, read by index.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    void SetItems(const QStringList& items);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const;
    QRadioButton* Button(int index) const;

private:
    QButtonGroup* group_;
};

class TApplicationPropertiesDialog : public TZTDialog {
    Q_OBJECT
public:
    enum Page {
        kPageGeneral, kPagePhone, kPageMail, kPageFields, kPageList, kPageDetails, kPagePrint, kPageLinks,
        kPageTasks, kPageFilter, kPageGuard, kPageHotKeys, kPageStartup, kPageToolbar, kPageCount
    };

    explicit TApplicationPropertiesDialog(QWidget* parent = nullptr);
    ~TApplicationPropertiesDialog() override;
    void ApplyLanguage() override;

    // --- indexed check lists ---------------------------------------------
    bool GetVOption(int i) const;
    void SetVOption(int i, bool on);
    bool GetHLOption(int i) const;
    void SetHLOption(int i, bool on);
    bool GetShowDetContactField(int i) const;
    void SetShowDetContactField(int i, bool on);
    bool GetShowDetMemoField(int i) const;
    void SetShowDetMemoField(int i, bool on);
    bool GetPrintContactField(int i) const;
    void SetPrintContactField(int i, bool on);
    bool GetPrintMemoField(int i) const;
    void SetPrintMemoField(int i, bool on);
    bool GetStartupOption(int i) const;
    // Re-runs the start-up page's rule when the state changes.
    void SetStartupOption(int i, bool on);
    bool GetFilterOption(int i) const;
    void SetFilterOption(int i, bool on);
    bool GetTaskOption(int i) const;
    void SetTaskOption(int i, bool on);

    // The code of the chosen dial method; an unknown code selects the first.
    int GetDialMethod() const;
    void SetDialMethod(int code);

    // The visible list columns in their stored form.
    void SetVisibleFields(const std::string& stored);
    void GetVisibleFields(std::string& stored);
    void SetContactsList(const TAddressList* list) { ContactsList = list; }

    // The look sample: list colour, second colour of the two-colour mode,
    // and font.
    QColor SampleColor() const { return sampleColor_; }
    void SetSampleColor(const QColor& c);
    QColor SecondColor() const { return secondColor_; }
    void SetSecondColor(const QColor& c);
    QFont SampleFont() const;
    void SetSampleFont(const QFont& f);
    // The font colour of a link colour sample.
    static QColor SampleLabelColor(const QLabel* label);
    static void SetSampleLabelColor(QLabel* label, const QColor& c);

    // The additional-field names in list order.
    StringList AdditionFields() const;
    void SetAdditionFields(const StringList& names);

    // --- public fields the driver sets and reads --------------------------
    TContactFieldsSet WorkFieldSet;
    const TAddressList* ContactsList = nullptr;
    std::string HighlightersText;
    QList<QAction*> ToolbarActions;  // not owned; property "tag" > 0 may go on the tool bar
    std::string ToolbarLayout;
    // A password is in force now: with the guard kept on, empty entries
    // keep it (the entries are never pre-filled).
    bool PasswordStored = false;
    // Grid lines of the list views, passed through.
    bool SampleGridLines = true;

    // Steps of the window a test or the driver may run on their own.
    void OKBtnClick();
    void ShowPage(int page);
    int CurrentPage() const;
    void AddNewAddFieldExecute();
    void EditSelectedFieldExecute();
    void DeleteSelectedFieldExecute();
    void ImportFieldsExecute();
    // Column page: the arrows and double clicks; drag within the visible list.
    void AddFieldClick();
    void RemoveFieldClick();
    void MoveVisibleField(int from, int to);
    // Tool-bar page, the same.
    void AddTBButtonClick();
    void RemoveTBButtonClick();
    void MoveVisibleButton(int from, int to);
    void HighlihgtersButtonClick();
    void FontButtonClick();
    void Color1ButtonClick();
    void Color2ButtonClick();
    void ColorSampleClick(QLabel* sample);
    void DialLaunchAppClick();
    void SelectBkpfolderClick();

    // What the window asks the user through other windows; tests replace them.
    std::function<std::optional<QColor>(QWidget* owner, const QColor& initial)> chooseColor;
    std::function<std::optional<QFont>(QWidget* owner, const QFont& initial)> chooseFont;
    std::function<QString(QWidget* owner, const QString& title, const QString& filter)> chooseProgram;
    std::function<bool(QWidget* owner, const QString& title, std::string& folder)> chooseFolder;
    // Runs the rule list window on the text; true with the edited text on OK.
    std::function<bool(QWidget* owner, std::string& rulesText)> editHighlighters;
    // Fills the import choice; true when names holds the chosen ones.
    std::function<bool(QWidget* owner, const QString& caption, StringList& names)> selectStrings;
    // Asks a field name; true with the accepted name.
    std::function<bool(QWidget* owner, const QString& caption, const QString& prompt, const StringList& excluded,
                       std::string& value)>
        inputValue;

    // --- controls (the driver reads and writes most of them directly) -----
    QTreeWidget* CategoryListView;
    QLabel* CategoryLabel;
    QStackedWidget* CategoryNotebook;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    // 0
    QGroupBox* FontColorGB;
    QPushButton* Button1;
    QPushButton* Color1Button;
    QPushButton* Color2Button;
    QFrame* SampleBGPanel;
    QTreeWidget* SampleListView;
    QGroupBox* OthersGroupBox;
    TCheckListBox* VOprionCheckList;
    // 1
    QGroupBox* DialMethodGroupBox;
    QComboBox* DialMethodCombo;
    QGroupBox* DialPropertiesGroup;
    QStackedWidget* DialPropNotebook;
    QLabel* Label1;
    QComboBox* DialModeCB;
    QLabel* Label2;
    QComboBox* PrefixEdit;
    QLabel* Label12;
    QComboBox* SuffixEdit;
    QCheckBox* WaitDialTone;
    QCheckBox* RedialOnBusyCB;
    QCheckBox* RedialPauseEnableCB;
    QSpinBox* PauseValueUpDown;  // its edit stands for the read-only pause value
    QCheckBox* cbHideMainWindowWhenDial;
    QLabel* Label9;
    QComboBox* ComPortNumberCB;
    QLabel* Label10;
    QLineEdit* ModemInitString;
    QPushButton* PhoneMacroButton;
    QLabel* LaunchAppLabel;
    QLineEdit* DialLaunchAppEdit;
    QToolButton* DialLaunchAppSpeedButton;
    QLabel* LaunchParamLabel;
    QLineEdit* DialLaunchParamEdit;
    // 2
    QGroupBox* GroupBox9;
    QCheckBox* cbUseAdresatName;
    QCheckBox* UseMAPIInterfaceCB;
    QLabel* MapiToFieldLabel;
    QComboBox* MAPIToFieldComboBox;
    // 3
    QGroupBox* GroupBox2;
    QListWidget* AdditionFieldsList;
    QAction* AddNewAddField;
    QAction* EditSelectedField;
    QAction* DeleteSelectedField;
    QPushButton* AddFieldButton;
    QPushButton* EditFieldButton;
    QPushButton* DeleteFieldButton;
    QPushButton* ImportFieldsButton;
    QCheckBox* AutoinsertFieldsCB;
    // 4
    QGroupBox* ListSetupCB;
    QLabel* AvailFieldsLabel;
    QListWidget* AvailFListBoxListBox;
    QLabel* VisibleFieldsLabel;
    QListWidget* VisibleFListBoxListBox;
    QToolButton* AddFieldSpeedButton;
    QToolButton* RemoveFieldSpeedButton;
    // 5, 6
    QGroupBox* GroupBox10;
    TCheckListBox* ShowDetContactFieldsCLB;
    QGroupBox* GroupBox16;
    TCheckListBox* ShowDetMemoFieldsCLB;
    QGroupBox* GroupBox14;
    TCheckListBox* PrintContactFieldsCLB;
    QGroupBox* GroupBox15;
    TCheckListBox* PrintMemoFieldsCLB;
    // 7
    QGroupBox* GroupBox11;
    TCheckListBox* HLCheckListBox;
    QGroupBox* GroupBox12;
    QLabel* WWWAdressColorSample;
    QLabel* EMAILAdressColorSample;
    QLabel* FileNamesColorSample;
    QPushButton* HighlihgtersButton;
    // 8
    QGroupBox* GroupBox4;
    QLabel* Label13;
    QComboBox* AutohideRemindComboBox;
    TCheckListBox* TaskCheckListBox;
    // 9
    QGroupBox* GroupBox5;
    TCheckListBox* FilterOptionsCLB;
    // 10
    QGroupBox* GroupBox6;
    QCheckBox* UseGuardian;
    QLabel* Label4;
    QLineEdit* PasswordEdit1;
    QLabel* Label5;
    QLineEdit* PasswordEdit2;
    QCheckBox* AutoLockProgramCB;
    QLabel* LockIntervalLabel;
    QSpinBox* LockIntervalUpDown;
    // 11
    QGroupBox* GroupBox8;
    QLabel* Label8;
    THotKeyEdit* AppHotKey;
    QGroupBox* GroupBox3;
    QLabel* Label6;
    TRadioGroup* CtrlDblClickRG;
    QLabel* Label7;
    TRadioGroup* MemosCtrlDblClickRG;
    QLabel* Label11;
    TRadioGroup* TasksCtrlDblClickRG;
    // 12
    TRadioGroup* StartUpFolderAction;
    QGroupBox* GroupBox1;
    TCheckListBox* StartupOptionsCLB;
    QLabel* BackupFolderLabel;
    QLineEdit* SelectBkpfolderEdit;
    QToolButton* SelectBkpfolderSpeedButton;
    // 13
    QGroupBox* GroupBox13;
    QLabel* AvailBtnsLabel;
    QListWidget* AvailBntsListBox;
    QLabel* VisibleBtnsLabel;
    QListWidget* VisibleBtnsListBox;
    QToolButton* AddTBButton;
    QToolButton* RemoveTBButton;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitSampleColumns();
    void BuildPages();
    QWidget* BuildGeneralPage();
    QWidget* BuildPhonePage();
    QWidget* BuildMailPage();
    QWidget* BuildFieldsPage();
    QWidget* BuildListPage();
    QWidget* BuildDetailsPage(bool print);
    QWidget* BuildLinksPage();
    QWidget* BuildTasksPage();
    QWidget* BuildFilterPage();
    QWidget* BuildGuardPage();
    QWidget* BuildHotKeysPage();
    QWidget* BuildStartupPage();
    QWidget* BuildToolbarPage();
    void FillItemLists();
    void FillFromSettings();

    OptionsState CurrentState() const;
    void VOptionsRule();
    void GuardianRule();
    void AutoLockRule();
    void MapiRule();
    void LinksRule();
    void AutohideRule();
    void StartupRule();
    void DialMethodRule();
    void RunAllRules();

    void CategoryChanged();
    void ApplyLook();
    void RepaintSample();
    void FillColumnLists();
    void ShowColumnLists();
    void FillToolbarLists();
    void ShowToolbarLists();
    std::vector<ToolbarAction> ToolbarActionNames() const;
    QAction* FindToolbarAction(const std::string& name) const;
    void UpdateFieldActions();
    void SaveDialHistories();

    ColumnLists columns_;
    ToolbarButtonLists buttons_;
    QColor sampleColor_;
    QColor secondColor_;
    TImageList categoryImages_;
    TImageList fieldImages_;
    bool shownOnce_ = false;
};

}  // namespace kv
