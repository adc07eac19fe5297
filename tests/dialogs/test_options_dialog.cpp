// The options window: its pages and texts, every rule between controls, the
// OK steps with the password check, the settings it writes itself, the field,
// column and tool-bar editors, and the windows it opens.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <QFrame>
#include <QGroupBox>
#include <QRadioButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "core/base64.h"
#include "core/highlighter_rules.h"
#include "core/records.h"
#include "core/settings_pool.h"
#include "dialogs/highlighter_rule_dialogs.h"
#include "dialogs/input_value_dialog.h"
#include "dialogs/options_dialog.h"
#include "dialogs/select_strings_dialog.h"
#include "support/cp1251.h"
#include "support/options_access.h"
#include "support/temp_dir.h"
#include "support/when_modal.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::W;

namespace {

// The helper is built on the same object, handed its dialog base. That base comes first in the
// base list and so is already constructed when the helper receives the reference.
class Dlg : public TApplicationPropertiesDialog, public kvtest::OptionsAccess {
public:
    // The static_cast picks the dialog base as the object OptionsAccess works on.
    Dlg() : OptionsAccess(static_cast<TApplicationPropertiesDialog&>(*this)) {}
    using OptionsAccess::CancelBtn;
    using OptionsAccess::CategoryLabel;
    using OptionsAccess::CategoryListView;
    using OptionsAccess::CategoryNotebook;
};

using kvtest::WhenModal;

// Gives the item texts in row order, so comparisons check order as well.
QStringList Texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// A click on a check list item, as the user makes it.
void Toggle(TCheckListBox* list, int row) {
    // setCheckState changes the item the same way a click does, and the tests rely on the dialog's
    // rules reacting to that change.
    QListWidgetItem* item = list->item(row);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Sets the guard box and both password fields together, as the OK steps read them.
void SetGuard(Dlg& dlg, bool on, const QString& p1, const QString& p2) {
    dlg.UseGuardian->setChecked(on);
    dlg.PasswordEdit1->setText(p1);
    dlg.PasswordEdit2->setText(p2);
}

}  // namespace

class OptionsDialogTest : public QObject {
    Q_OBJECT
    std::unique_ptr<kvtest::TempDir> dir_;

    // Pending writes are flushed first, so the bytes read reflect every setting written so far.
    std::string SettingsBytes() {
        FlushIniFiles();
        return kvtest::ReadFileBytes(GetIniFileName());
    }

private slots:
    // QtTest runs this before each test function and each data row. Every test gets an empty
    // settings pool and a new folder, and the old folder is released when dir_ is reassigned.
    void init() {
        IniPool().Clear();
        dir_ = std::make_unique<kvtest::TempDir>();
        SetIniFolder(dir_->path());
    }

    void pagesTextsAndFirstShow() {
        Dlg dlg;
        // Startup option 5 is checked before the first show, so the checks at 693 and 694 can see
        // what showing does to it.
        dlg.StartupOptionsCLB->SetChecked(5, true);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Параметры"));
        // The category list and the page stack must stay in step, one page per category.
        QCOMPARE(dlg.CategoryListView->topLevelItemCount(), 14);
        QCOMPARE(dlg.CategoryNotebook->count(), 14);
        QCOMPARE(dlg.CategoryListView->topLevelItem(13)->text(0), QStringLiteral("Панель инструментов"));
        QCOMPARE(dlg.CurrentPage(), 0);
        QCOMPARE(dlg.CategoryLabel->text(), QStringLiteral("Группа: \"Общие\""));
        QCOMPARE(dlg.VOprionCheckList->count(), 17);
        QCOMPARE(dlg.VOprionCheckList->item(2)->text(), QStringLiteral("\"Прилипать\" к краям экрана"));
        // The task log's option names the file the log is written to.
        const QString taskLog = QString::fromStdString(GetTaskLogFileName().filename().string());
        QCOMPARE(dlg.TaskCheckListBox->item(1)->text(),
                 QStringLiteral("Вести журнал выполнения заданий (файл %1)").arg(taskLog));
        QCOMPARE(dlg.VOprionCheckList->currentRow(), 0);
        QCOMPARE(dlg.FilterOptionsCLB->item(1)->text(),
                 QStringLiteral("Использовать регулярные выражения  -  медленнее"));
        QCOMPARE(dlg.PrintContactFieldsCLB->count(), 8);
        QCOMPARE(dlg.ComPortNumberCB->itemText(7), QStringLiteral("COM8"));
        QCOMPARE(dlg.SampleListView->topLevelItemCount(), 8);
        QCOMPARE(dlg.SampleListView->topLevelItem(7)->text(2), QStringLiteral("Пример шрифта"));
        QVERIFY(!dlg.PhoneMacroButton->isEnabled());
        // Though checked before show, option 5 now reads off and its item is disabled, because
        // showing ran the rules that clear it.
        QVERIFY(!dlg.GetStartupOption(5));
        QVERIFY(!dlg.StartupOptionsCLB->ItemEnabled(5));
        QCOMPARE(dlg.MAPIToFieldComboBox->currentIndex(), 0);
        QCOMPARE(dlg.StartUpFolderAction->ItemIndex(), 0);
        QCOMPARE(dlg.CtrlDblClickRG->Count(), 4);
        // With nothing stored, the hot key defaults to Ctrl+Alt+A.
        QCOMPARE(dlg.AppHotKey->HotKey(), kHotKeyCtrl | kHotKeyAlt | 'A');
        QCOMPARE(dlg.PasswordEdit1->maxLength(), 32);
        QCOMPARE(dlg.LockIntervalUpDown->maximum(), 120);

        // Choosing a category switches the page and the group label together.
        dlg.CategoryListView->setCurrentItem(dlg.CategoryListView->topLevelItem(10));
        QCOMPARE(dlg.CurrentPage(), 10);
        QCOMPARE(dlg.CategoryLabel->text(), QStringLiteral("Группа: \"Защита\""));
    }

    void trayOptionGovernsItsDependents_data() {
        QTest::addColumn<bool>("tray");
        QTest::newRow("tray off") << false;
        QTest::newRow("tray on") << true;
    }
    // The tray option decides whether items 4, 5 and 10 and the auto-lock box can be used. With
    // tray off, OK clears auto-lock even though the guard is on.
    void trayOptionGovernsItsDependents() {
        QFETCH(bool, tray);
        Dlg dlg;
        dlg.SetVOption(kVoMinimizeToTray, tray);
        dlg.SetVOption(kVoClipboardHistory, true);
        SetGuard(dlg, true, "pw", "pw");
        dlg.AutoLockProgramCB->setChecked(true);
        dlg.show();
        QCOMPARE(dlg.VOprionCheckList->ItemEnabled(4), tray);
        QCOMPARE(dlg.VOprionCheckList->ItemEnabled(5), tray);
        QCOMPARE(dlg.VOprionCheckList->ItemEnabled(10), tray);
        QCOMPARE(dlg.AutoLockProgramCB->isEnabled(), tray);
        // The passwords match, so OK is accepted in both rows and only the tray rule decides
        // auto-lock.
        dlg.OKBtnClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.AutoLockProgramCB->isChecked(), tray);
    }

    // Each click or toggle runs the rule of the control it belongs to and enables its dependents
    // at once, without waiting for OK.
    void clicksRunTheirRules() {
        Dlg dlg;
        dlg.show();
        QVERIFY(!dlg.VOprionCheckList->ItemEnabled(4));
        Toggle(dlg.VOprionCheckList, kVoMinimizeToTray);
        QVERIFY(dlg.VOprionCheckList->ItemEnabled(4));
        QVERIFY(!dlg.Color2Button->isEnabled());
        Toggle(dlg.VOprionCheckList, kVoTwoColor);
        QVERIFY(dlg.Color2Button->isEnabled());
        QVERIFY(!dlg.VOprionCheckList->ItemEnabled(7));
        Toggle(dlg.VOprionCheckList, kVoShowAlphabet);
        QVERIFY(dlg.VOprionCheckList->ItemEnabled(7));

        QVERIFY(!dlg.PasswordEdit1->isEnabled());
        dlg.UseGuardian->click();
        QVERIFY(dlg.PasswordEdit1->isEnabled() && dlg.PasswordEdit2->isEnabled());
        QVERIFY(dlg.AutoLockProgramCB->isEnabled());
        QVERIFY(!dlg.LockIntervalUpDown->isEnabled());
        dlg.AutoLockProgramCB->click();
        QVERIFY(dlg.LockIntervalUpDown->isEnabled());

        QVERIFY(!dlg.MAPIToFieldComboBox->isEnabled());
        dlg.UseMAPIInterfaceCB->click();
        QVERIFY(dlg.MAPIToFieldComboBox->isEnabled() && dlg.MapiToFieldLabel->isEnabled());

        QVERIFY(!dlg.FileNamesColorSample->isEnabled() && !dlg.HLCheckListBox->ItemEnabled(2));
        Toggle(dlg.HLCheckListBox, 1);
        // Item 1 of the marking list enables the file-name sample and item 3.
        QVERIFY(dlg.FileNamesColorSample->isEnabled() && dlg.HLCheckListBox->ItemEnabled(3));
        QVERIFY(!dlg.WWWAdressColorSample->isEnabled());
        // Item 0 of the marking list enables both the web and mail samples.
        Toggle(dlg.HLCheckListBox, 0);
        QVERIFY(dlg.WWWAdressColorSample->isEnabled() && dlg.EMAILAdressColorSample->isEnabled());

        QVERIFY(dlg.TaskCheckListBox->ItemEnabled(0));
        // Any automatic hiding of reminders disables task option 0, and index 0 enables it again.
        dlg.AutohideRemindComboBox->setCurrentIndex(2);
        QCOMPARE(dlg.AutohideRemindComboBox->currentText(), QStringLiteral("через 2 минуты"));
        QVERIFY(!dlg.TaskCheckListBox->ItemEnabled(0));
        dlg.AutohideRemindComboBox->setCurrentIndex(0);
        QVERIFY(dlg.TaskCheckListBox->ItemEnabled(0));
    }

    // SetStartupOption runs the same rule as a click. Option 1 enables items 2 and 3, option 0
    // enables only 3, and option 4 enables the backup folder controls.
    void startupRuleFollowsClicksAndTheSetter() {
        Dlg dlg;
        dlg.show();
        QVERIFY(!dlg.StartupOptionsCLB->ItemEnabled(2) && !dlg.StartupOptionsCLB->ItemEnabled(3));
        QVERIFY(!dlg.SelectBkpfolderEdit->isEnabled());
        dlg.SetStartupOption(1, true);
        QVERIFY(dlg.StartupOptionsCLB->ItemEnabled(2) && dlg.StartupOptionsCLB->ItemEnabled(3));
        dlg.SetStartupOption(1, false);
        Toggle(dlg.StartupOptionsCLB, 0);
        QVERIFY(!dlg.StartupOptionsCLB->ItemEnabled(2) && dlg.StartupOptionsCLB->ItemEnabled(3));
        Toggle(dlg.StartupOptionsCLB, 4);
        QVERIFY(dlg.SelectBkpfolderEdit->isEnabled() && dlg.BackupFolderLabel->isEnabled() &&
                dlg.SelectBkpfolderSpeedButton->isEnabled());
    }

    void dialMethodPages() {
        Dlg dlg;
        dlg.show();
        QList<int> codes;
        for (int i = 0; i < dlg.DialMethodCombo->count(); ++i) codes << dlg.DialMethodCombo->itemData(i).toInt();
        // The combo rows are not in code order, so SetDialMethod and GetDialMethod work on the
        // stored codes and not on row numbers.
        QCOMPARE(codes, (QList<int>{0, 1, 2, 5, 4, 3}));
        // Named by what each does here; the codes are the stored values.
        QCOMPARE(dlg.DialMethodCombo->itemText(0), QStringLiteral("Программа набора номера (tel:)"));
        QCOMPARE(dlg.DialMethodCombo->itemText(3), QStringLiteral("Ссылка callto:"));

        dlg.RedialOnBusyCB->setChecked(true);
        dlg.RedialPauseEnableCB->setChecked(true);
        // Method 1 shows the properties group and keeps the redial pause usable, but leaves the
        // port and modem controls disabled.
        dlg.SetDialMethod(1);
        QVERIFY(!dlg.DialPropertiesGroup->isHidden());
        QVERIFY(dlg.RedialPauseEnableCB->isEnabled() && dlg.PauseValueUpDown->isEnabled());
        QVERIFY(!dlg.ComPortNumberCB->isEnabled() && !dlg.ModemInitString->isEnabled());

        // Method 4 shows page 1 of the properties notebook.
        dlg.SetDialMethod(4);
        QCOMPARE(dlg.GetDialMethod(), 4);
        QCOMPARE(dlg.DialPropNotebook->currentIndex(), 1);
        QVERIFY(!dlg.DialPropertiesGroup->isHidden());
        QVERIFY(dlg.PauseValueUpDown->isEnabled());  // left as it stood

        // Method 0 hides the group and disables the redial pause controls.
        dlg.SetDialMethod(0);
        QCOMPARE(dlg.DialPropNotebook->currentIndex(), 0);
        QVERIFY(dlg.DialPropertiesGroup->isHidden());
        QVERIFY(!dlg.RedialPauseEnableCB->isEnabled() && !dlg.PauseValueUpDown->isEnabled());

        // The code 2 sits on row 2, so picking that row must report code 2.
        dlg.DialMethodCombo->setCurrentIndex(2);  // as the user picks it
        QCOMPARE(dlg.GetDialMethod(), 2);
        QVERIFY(!dlg.DialPropertiesGroup->isHidden());
        QVERIFY(dlg.ComPortNumberCB->isEnabled() && dlg.Label9->isEnabled() && dlg.ModemInitString->isEnabled() &&
                dlg.Label10->isEnabled());
        // Clearing redial-on-busy disables both pause controls.
        dlg.RedialOnBusyCB->click();
        QVERIFY(!dlg.RedialPauseEnableCB->isEnabled() && !dlg.PauseValueUpDown->isEnabled());

        // An unknown code falls back to method 0.
        dlg.SetDialMethod(77);
        QCOMPARE(dlg.GetDialMethod(), 0);
    }

    // The error column is empty when OK is accepted. The kept column is what both password fields
    // must hold afterwards.
    void passwordCheckAtOk_data() {
        QTest::addColumn<bool>("guard");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("p1");
        QTest::addColumn<QString>("p2");
        QTest::addColumn<QString>("error");  // empty: accepted
        QTest::addColumn<QString>("kept");   // PasswordEdit1 after an accepted OK
        QTest::newRow("different") << true << true << "abc" << "abd"
                                   << QStringLiteral("Введенные пароли должны быть одинаковы.") << "";
        QTest::newRow("both empty, guard switched on")
            << true << false << "" << "" << QStringLiteral("Введенные пароли не могут быть пустыми.") << "";
        // Two empty fields are refused only when a password is not stored yet. With one stored
        // they are accepted and the fields stay empty.
        QTest::newRow("both empty, guard kept on") << true << true << "" << "" << "" << "";
        QTest::newRow("new password") << true << true << "new" << "new" << "" << "new";
        // With the guard off the mismatch is ignored and both fields end up empty.
        QTest::newRow("guard off") << false << true << "x" << "y" << "" << "";
    }
    void passwordCheckAtOk() {
        QFETCH(bool, guard);
        QFETCH(bool, stored);
        QFETCH(QString, p1);
        QFETCH(QString, p2);
        QFETCH(QString, error);
        QFETCH(QString, kept);
        Dlg dlg;
        ScriptedPrompts prompts(dlg);
        dlg.SetPasswordStored(stored);
        // Tray is turned on so its rule cannot clear auto-lock, leaving the guard as the only
        // thing that decides it.
        dlg.SetVOption(kVoMinimizeToTray, true);
        SetGuard(dlg, guard, p1, p2);
        dlg.AutoLockProgramCB->setChecked(true);
        dlg.show();
        dlg.OKBtnClick();
        if (error.isEmpty()) {
            QVERIFY(prompts.asked().empty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(dlg.PasswordEdit1->text(), kept);
            QCOMPARE(dlg.PasswordEdit2->text(), kept);
            QCOMPARE(dlg.AutoLockProgramCB->isChecked(), guard);
        } else {
            QCOMPARE(int(prompts.asked().size()), 1);
            QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
            QCOMPARE(prompts.asked()[0].text, error);
            QVERIFY(dlg.isVisible());
            QCOMPARE(dlg.result(), 0);
            // A refused OK switches to the guard page and empties both fields so the passwords are
            // typed again.
            QCOMPARE(dlg.CurrentPage(), int(Dlg::kPageGuard));
            QVERIFY(dlg.PasswordEdit1->text().isEmpty() && dlg.PasswordEdit2->text().isEmpty());
        }
    }

    // OK refused on a password mismatch, then Cancel, must write nothing. The same dialog accepted
    // later writes the telephony values.
    void refusedOkThenCancelKeepsTheSettingsFile() {
        Dlg dlg;
        ScriptedPrompts prompts(dlg);
        const std::string before = SettingsBytes();
        // The settings file already holds bytes once the dialog exists, so the equality check
        // below compares real content.
        QVERIFY(!before.empty());
        dlg.show();
        dlg.RedialPauseEnableCB->setChecked(true);
        dlg.PauseValueUpDown->setValue(30);
        dlg.ComPortNumberCB->setCurrentIndex(3);
        dlg.ModemInitString->setText("ATZ");
        dlg.PrefixEdit->setEditText("9");
        SetGuard(dlg, true, "a", "b");
        dlg.OKBtnClick();
        QCOMPARE(int(prompts.asked().size()), 1);
        dlg.CancelBtn->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(SettingsBytes(), before);

        SetGuard(dlg, false, "", "");
        dlg.OKBtnClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const auto ini = GetIniFileName();
        QCOMPARE(IniReadBool(ini, "MainWindow", "RedialPause", false), true);
        QCOMPARE(IniReadInteger(ini, "MainWindow", "RedialPauseV", 0), 30);
        QCOMPARE(IniReadInteger(ini, "PhoheSettings", "PortID", 0), 3);
        QCOMPARE(IniReadString(ini, "PhoheSettings", "ModemInitString", ""), std::string("ATZ"));
        QCOMPARE(IniReadStrings(ini, "History", "DialPrefixHistory"), StringList{"9"});
    }

    void storedPortsAndDevices() {
        const auto ini = GetIniFileName();
        IniWriteInteger(ini, "PhoheSettings", "PortID", 5);
        // The pause is stored as the string "12", yet it is read back as the number 12.
        IniWriteString(ini, "MainWindow", "RedialPauseV", "12");
        {
            Dlg dlg;
            QCOMPARE(dlg.ComPortNumberCB->currentIndex(), 5);
            QCOMPARE(dlg.PauseValueUpDown->value(), 12);
            // With no init string stored, the modem field shows its default.
            QCOMPARE(dlg.ModemInitString->text(), QStringLiteral("ATX2X4"));
        }
        // A stored device that is not in the list is shown as the combo's current text.
        IniWriteString(ini, "PhoheSettings", "PortDevice", "/dev/ttyUSB-gone");
        Dlg dlg;
        QCOMPARE(dlg.ComPortNumberCB->currentText(), QStringLiteral("/dev/ttyUSB-gone"));
        dlg.ComPortNumberCB->setCurrentIndex(1);
        dlg.OKBtnClick();
        QCOMPARE(IniReadInteger(ini, "PhoheSettings", "PortID", 0), 1);
        // The empty result, rather than the default "x", shows that the device entry is written
        // empty once a listed port is chosen.
        QCOMPARE(IniReadString(ini, "PhoheSettings", "PortDevice", "x"), std::string());
    }

    // Three dialogs save " 8w ", "8W" and "new" in turn into a history of 16. " 8w " becomes a
    // duplicate of "8W" once trimmed and compared without case, so it is replaced. Each new entry
    // goes first, and the oldest drops off so 16 remain.
    void dialHistoriesKeepSixteenWithTheNewestFirst() {
        const auto ini = GetIniFileName();
        StringList sixteen;
        for (int i = 0; i < 16; ++i) sixteen.push_back("p" + std::to_string(i));
        IniWriteStrings(ini, "History", "DialPrefixHistory", 16, &sixteen);
        for (const char* typed : {" 8w ", "8W", "new"}) {
            Dlg dlg;
            QCOMPARE(dlg.PrefixEdit->count(), 16);
            dlg.PrefixEdit->setEditText(typed);
            dlg.SuffixEdit->setEditText("#");
            dlg.OKBtnClick();
        }
        const StringList prefixes = IniReadStrings(ini, "History", "DialPrefixHistory");
        QCOMPARE(int(prefixes.size()), 16);
        QCOMPARE(prefixes[0], std::string("new"));
        QCOMPARE(prefixes[1], std::string("8W"));
        QCOMPARE(prefixes[2], std::string("p0"));
        // "#" saved three times stays a single entry.
        QCOMPARE(IniReadStrings(ini, "History", "DialSuffixHistory"), StringList{"#"});
    }

    // Only actions with a non-zero tag are offered, so HiddenAction appears in neither list. Names
    // in the stored layout that match no action, such as Stale, are dropped, and the & mnemonics
    // are removed from the texts.
    void toolbarButtons() {
        QAction newAct("&Новая запись"), dial("На&брать"), hidden("Hidden"), mail("Почта");
        newAct.setObjectName("AddNewRecAction");
        dial.setObjectName("DialAction");
        hidden.setObjectName("HiddenAction");
        mail.setObjectName("MailAction");
        newAct.setProperty("tag", 1);
        dial.setProperty("tag", 1);
        hidden.setProperty("tag", 0);
        mail.setProperty("tag", 2);
        Dlg dlg;
        dlg.SetToolbar({&newAct, &dial, &hidden, &mail},
                       EncodeToolbarButtons({"AddNewRecAction", "-", "Stale", "-", "DialAction"}));
        dlg.show();
        const QString sep = QStringLiteral("-- разделитель --");
        QCOMPARE(Texts(dlg.VisibleBtnsListBox), (QStringList{QStringLiteral("Новая запись"), sep, sep,
                                                             QStringLiteral("Набрать")}));
        QCOMPARE(Texts(dlg.AvailBntsListBox), (QStringList{sep, QStringLiteral("Почта")}));
        // Separator rows are shown in grey.
        QCOMPARE(dlg.VisibleBtnsListBox->item(1)->foreground().color(), QColor(0x80, 0x80, 0x80));

        dlg.AvailBntsListBox->setCurrentRow(0);
        dlg.VisibleBtnsListBox->setCurrentRow(0);
        dlg.AddTBButton->click();
        dlg.AvailBntsListBox->setCurrentRow(0);
        dlg.AddTBButton->click();
        // The separator stays in the available list after being added, so it can be added any
        // number of times. The visible list ends up with four.
        QCOMPARE(Texts(dlg.VisibleBtnsListBox).count(sep), 4);
        QCOMPARE(Texts(dlg.AvailBntsListBox), (QStringList{sep, QStringLiteral("Почта")}));

        dlg.AvailBntsListBox->setCurrentRow(1);
        dlg.VisibleBtnsListBox->setCurrentRow(-1);
        dlg.AddTBButton->click();
        QCOMPARE(Texts(dlg.AvailBntsListBox), QStringList{sep});
        // With no row current in the visible list, Почта is appended at the end, row 6, and
        // becomes current.
        QCOMPARE(dlg.VisibleBtnsListBox->currentRow(), 6);
        dlg.MoveVisibleButton(6, 0);
        dlg.VisibleBtnsListBox->setCurrentRow(2);
        // A removed separator does not go back to the available list, which keeps its single
        // separator.
        dlg.RemoveTBButton->click();  // a separator: gone
        dlg.VisibleBtnsListBox->setCurrentRow(1);
        dlg.AvailBntsListBox->setCurrentRow(-1);
        dlg.RemoveTBButton->click();
        // A removed action goes back to the available list after the separator.
        QCOMPARE(Texts(dlg.AvailBntsListBox), (QStringList{sep, QStringLiteral("Новая запись")}));
        dlg.OKBtnClick();
        QCOMPARE(DecodeToolbarButtons(dlg.ToolbarLayout()), (StringList{"MailAction", "-", "-", "-", "DialAction"}));
    }

    // Field names are kept sorted. The name dialog refuses a name equal, without regard to case,
    // to another field, but accepts a change of case of the field being edited.
    void additionalFields() {
        Dlg dlg;
        ScriptedPrompts prompts(dlg);
        dlg.SetAdditionFields({W("Хобби"), W("Город")});
        dlg.show();
        QCOMPARE(Texts(dlg.AdditionFieldsList), (QStringList{QStringLiteral("Город"), QStringLiteral("Хобби")}));
        QVERIFY(!dlg.EditSelectedField->isEnabled() && !dlg.DeleteSelectedField->isEnabled());

        WhenModal<TAddEditAdditionFieldsDialog>([](TAddEditAdditionFieldsDialog* in) {
            QCOMPARE(in->windowTitle(), QStringLiteral("Новое поле"));
            in->ValueEdit->setText(QStringLiteral("Группа"));
            // "Группа" is refused although no field has that name.
            QVERIFY(!in->OKBtn->isEnabled());
            in->ValueEdit->setText(QStringLiteral("хобби"));
            QVERIFY(!in->OKBtn->isEnabled());
            in->ValueEdit->setText(QStringLiteral("Должность"));
            QVERIFY(in->OKBtn->isEnabled());
            in->OKBtn->click();
        });
        dlg.AddNewAddFieldExecute();
        QCOMPARE(Texts(dlg.AdditionFieldsList),
                 (QStringList{QStringLiteral("Город"), QStringLiteral("Должность"), QStringLiteral("Хобби")}));
        // The new field is placed in sorted order and selected.
        QCOMPARE(dlg.AdditionFieldsList->currentRow(), 1);
        QVERIFY(dlg.EditSelectedField->isEnabled());

        WhenModal<TAddEditAdditionFieldsDialog>([](TAddEditAdditionFieldsDialog* in) {
            QCOMPARE(in->windowTitle(), QStringLiteral("Изменение имени поля"));
            in->ValueEdit->setText(QStringLiteral("Город"));
            QVERIFY(!in->OKBtn->isEnabled());
            in->ValueEdit->setText(QStringLiteral("ДОЛЖНОСТЬ"));
            QVERIFY(in->OKBtn->isEnabled());
            in->ValueEdit->setText(QStringLiteral("Адрес работы"));
            in->OKBtn->click();
        });
        dlg.EditSelectedFieldExecute();
        QCOMPARE(Texts(dlg.AdditionFieldsList),
                 (QStringList{QStringLiteral("Адрес работы"), QStringLiteral("Город"), QStringLiteral("Хобби")}));

        dlg.AdditionFieldsList->setCurrentRow(1);
        // The delete question is OK/Cancel. A negative answer keeps all three fields.
        prompts.QueueAnswer(false);
        dlg.DeleteSelectedFieldExecute();
        QCOMPARE(dlg.AdditionFieldsList->count(), 3);
        QCOMPARE(prompts.asked()[0].text, QStringLiteral("Удалить дополнительное поле \"Город\"?"));
        QCOMPARE(prompts.asked()[0].kind, PromptKind::OkCancel);
        prompts.QueueAnswer(true);
        dlg.DeleteSelectedFieldExecute();
        QCOMPARE(Texts(dlg.AdditionFieldsList), (QStringList{QStringLiteral("Адрес работы"), QStringLiteral("Хобби")}));
    }

    // The names before the tab in the contacts' extra fields are offered, minus the fields already
    // present, with "Город" and "город" offered once. All start unchecked, in sorted order.
    void importOffersNewNamesOnly() {
        TAddressList contacts;
        for (StringList adds : {StringList{W("Город\tМосква"), W("Тип\tx"), W("Хобби\tшахматы")},
                                StringList{W("город\tТверь"), "ICQ\t1", W("Банк\tБ")}}) {
            auto c = std::make_unique<TAddressRecord>();
            c->additions = adds;
            contacts.Add(std::move(c));
        }
        Dlg dlg;
        dlg.SetContactsList(&contacts);
        dlg.SetAdditionFields({W("Хобби")});
        dlg.show();
        QStringList offered;
        WhenModal<TSelectMultipleStringsDialog>([&](TSelectMultipleStringsDialog* sel) {
            QCOMPARE(sel->windowTitle(), QStringLiteral("Добавить дополнительные поля"));
            for (int i = 0; i < sel->ValuesList->count(); ++i) {
                offered << sel->ValuesList->item(i)->text();
                QCOMPARE(sel->ValuesList->item(i)->checkState(), Qt::Unchecked);
            }
            sel->ValuesList->item(0)->setCheckState(Qt::Checked);
            sel->ValuesList->item(2)->setCheckState(Qt::Checked);
            sel->OKBtn->click();
        });
        dlg.ImportFieldsExecute();
        // "Тип", present in a contact, is not among the names offered.
        QCOMPARE(offered, (QStringList{"ICQ", QStringLiteral("Банк"), QStringLiteral("Город")}));
        QCOMPARE(Texts(dlg.AdditionFieldsList), (QStringList{"ICQ", QStringLiteral("Город"), QStringLiteral("Хобби")}));
    }

    void visibleColumns() {
        Dlg dlg;
        dlg.SetAdditionFields({"X"});
        TContactFieldsSet set;
        set.SetDefault();
        dlg.SetVisibleFields(set.SaveToString());
        dlg.show();
        QCOMPARE(dlg.VisibleFListBoxListBox->count(), 4);
        // The default set shows four columns. The other six built-in fields and the extra field X
        // are available.
        QCOMPARE(dlg.AvailFListBoxListBox->count(), 7);  // six built-in ones and X
        QCOMPARE(dlg.AvailFListBoxListBox->item(6)->text(), QStringLiteral("X"));

        // A field added on the fields page shows up on the column page.
        dlg.inputValue = [](QWidget*, const QString&, const QString&, const StringList&, std::string& v) {
            v = "Y";
            return true;
        };
        dlg.ShowPage(Dlg::kPageFields);
        dlg.AddNewAddFieldExecute();
        // Showing the column page picks up the field just added on the fields page.
        dlg.ShowPage(Dlg::kPageList);
        QCOMPARE(dlg.AvailFListBoxListBox->item(7)->text(), QStringLiteral("Y"));

        dlg.AvailFListBoxListBox->setCurrentRow(7);
        dlg.VisibleFListBoxListBox->setCurrentRow(0);
        dlg.AddFieldSpeedButton->click();
        // The added column goes after the current row 0 and becomes current.
        QCOMPARE(dlg.VisibleFListBoxListBox->currentRow(), 1);
        dlg.VisibleFListBoxListBox->setCurrentRow(0);
        dlg.AvailFListBoxListBox->setCurrentRow(-1);
        dlg.RemoveFieldSpeedButton->click();
        // A removed column goes to the end of the available list and is selected there.
        QCOMPARE(dlg.AvailFListBoxListBox->currentRow(), dlg.AvailFListBoxListBox->count() - 1);
        dlg.MoveVisibleField(3, 0);
        std::string stored;
        dlg.GetVisibleFields(stored);
        TContactFieldsSet back;
        back.LoadFromString(stored);
        std::vector<int> kinds;
        for (const auto& f : back.Fields()) kinds.push_back(f.Kind());
        // Saved and loaded back, the order must show the move of row 3 to the top and Y in second
        // place.
        QCOMPARE(kinds, (std::vector<int>{TContactField::kWeb, TContactField::kAdditional, TContactField::kPhone,
                                          TContactField::kMail}));
        QCOMPARE(back[1].Name(), std::string("Y"));
    }

    void highlighterRulesThroughTheirWindow() {
        TDetailHighlightersList rules;
        rules.Add(TDetailHighlighter("keep", "k+"));
        const std::string original = rules.SaveToString();
        TDetailHighlightersList fileRules;
        fileRules.Add(TDetailHighlighter("file", "f+"));
        const auto file = dir_->path() / "r.xml";
        fileRules.SaveToFile(file);

        Dlg dlg;
        dlg.SetHighlighters(original);
        // chooseOpenFile replaces the file dialog. Rules loaded and then cancelled must not reach
        // the options dialog.
        WhenModal<THightlightersListForm>([&](THightlightersListForm* f) {
            f->chooseOpenFile = [&](QWidget*, const QString&, const QString&) {
                return QString::fromStdString(file.string());
            };
            f->LoadFromFileItemClick();
            QCOMPARE(f->Rules().Items(0).Name, std::string("file"));
            f->CancelBtn->click();
        });
        dlg.HighlihgtersButton->click();
        QCOMPARE(dlg.HighlightersText(), original);

        WhenModal<THightlightersListForm>([&](THightlightersListForm* f) {
            f->chooseOpenFile = [&](QWidget*, const QString&, const QString&) {
                return QString::fromStdString(file.string());
            };
            f->LoadFromFileItemClick();
            f->OKBtn->click();
        });
        // With OK the options dialog takes the rules loaded from the file.
        dlg.HighlihgtersButton->click();
        QCOMPARE(dlg.HighlightersText(), fileRules.SaveToString());
    }

    void lookSample() {
        Dlg dlg;
        dlg.SetSampleColor(QColor(10, 20, 30));
        dlg.SetSecondColor(QColor(200, 210, 220));
        dlg.SetVOption(kVoTwoColor, true);
        dlg.show();
        // In two-colour mode row 0 takes the second colour and row 1 the first. The fields list
        // also takes the first colour as its base.
        QCOMPARE(dlg.SampleListView->topLevelItem(0)->background(0).color(), QColor(200, 210, 220));
        QCOMPARE(dlg.SampleListView->topLevelItem(1)->background(0).color(), QColor(10, 20, 30));
        QCOMPARE(dlg.AdditionFieldsList->palette().color(QPalette::Base), QColor(10, 20, 30));
        Toggle(dlg.VOprionCheckList, kVoTwoColor);
        QCOMPARE(dlg.SampleListView->topLevelItem(0)->background(0).color(), QColor(10, 20, 30));

        QColor offered;
        // chooseColor stands in for the colour dialog and records the colour it was offered.
        dlg.chooseColor = [&](QWidget*, const QColor& initial) -> std::optional<QColor> {
            offered = initial;
            return QColor(1, 2, 3);
        };
        Toggle(dlg.VOprionCheckList, kVoTwoColor);  // the second colour's button acts only then
        dlg.Color2ButtonClick();
        QCOMPARE(offered, QColor(200, 210, 220));
        QCOMPARE(dlg.SecondColor(), QColor(1, 2, 3));
        dlg.Color1ButtonClick();
        QCOMPARE(dlg.SampleColor(), QColor(1, 2, 3));
        Dlg::SetSampleLabelColor(dlg.FileNamesColorSample, QColor(9, 9, 9));
        Toggle(dlg.HLCheckListBox, 1);  // file names are marked: their sample takes clicks
        // The sample's current colour is offered, and the chosen colour is written back to the
        // sample.
        dlg.ColorSampleClick(dlg.FileNamesColorSample);
        QCOMPARE(offered, QColor(9, 9, 9));
        QCOMPARE(Dlg::SampleLabelColor(dlg.FileNamesColorSample), QColor(1, 2, 3));

        // The chosen point size is clamped to 6..32, so 48 gives 32, 3 gives 6, and 14 stays 14.
        for (auto [chosen, want] : {std::pair{48, 32}, std::pair{3, 6}, std::pair{14, 14}}) {
            dlg.chooseFont = [chosen = chosen](QWidget*, const QFont& f) -> std::optional<QFont> {
                QFont out = f;
                out.setPointSize(chosen);
                return out;
            };
            dlg.FontButtonClick();
            QCOMPARE(dlg.SampleFont().pointSize(), want);
        }
        // A cancelled choice leaves the colour unchanged.
        dlg.chooseColor = [](QWidget*, const QColor&) -> std::optional<QColor> { return std::nullopt; };
        dlg.Color1ButtonClick();
        QCOMPARE(dlg.SampleColor(), QColor(1, 2, 3));
    }

    void pickers() {
        Dlg dlg;
        QString filter;
        // chooseProgram replaces the program picker and records its filter.
        dlg.chooseProgram = [&](QWidget*, const QString&, const QString& f) {
            filter = f;
            return QStringLiteral("/usr/bin/dialer");
        };
        dlg.DialLaunchAppSpeedButton->click();
        QCOMPARE(dlg.DialLaunchAppEdit->text(), QStringLiteral("/usr/bin/dialer"));
        QCOMPARE(filter, QStringLiteral("Программы (*);;Все файлы (*)"));
        std::string started;
        dlg.SelectBkpfolderEdit->setText("/old");
        // chooseFolder starts from the edit's text and writes back its result only when it returns
        // true, which here holds only for the expected title.
        dlg.chooseFolder = [&](QWidget*, const QString& title, std::string& folder) {
            started = folder;
            folder = "/backups";
            return title == QStringLiteral("Выбор каталога для хранения резервных копий");
        };
        dlg.SelectBkpfolderClick();
        QCOMPARE(started, std::string("/old"));
        QCOMPARE(dlg.SelectBkpfolderEdit->text(), QStringLiteral("/backups"));
    }

    // A line break pasted into a field of one line becomes a blank at once,
    // so no value taken back from the window holds one.
    void oneLineFieldsFlattenPastedLineBreaks() {
        Dlg dlg;
        dlg.show();
        // The clipboard holds both CRLF and LF, and each of them must become a single blank.
        QApplication::clipboard()->setText(QStringLiteral("/tmp\r\n[Injected]\nFont=x"));
        for (QLineEdit* edit : {dlg.SelectBkpfolderEdit, dlg.ModemInitString, dlg.DialLaunchAppEdit,
                                dlg.DialLaunchParamEdit, dlg.PrefixEdit->lineEdit(), dlg.SuffixEdit->lineEdit()}) {
            edit->clear();
            edit->paste();
            QCOMPARE(edit->text(), QStringLiteral("/tmp [Injected] Font=x"));
        }
    }

    // Any key that lacks Ctrl or Alt gets Ctrl+Alt, and Shift alone is dropped. Shift+Ctrl is kept
    // as typed.
    void hotKeyGetsCtrlAltWhenAModifierIsMissing_data() {
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << int(Qt::NoModifier) << "Ctrl+Alt+B";
        QTest::newRow("shift") << int(Qt::ShiftModifier) << "Ctrl+Alt+B";
        QTest::newRow("alt") << int(Qt::AltModifier) << "Ctrl+Alt+B";
        QTest::newRow("shift ctrl") << int(Qt::ShiftModifier | Qt::ControlModifier) << "Shift+Ctrl+B";
    }
    void hotKeyGetsCtrlAltWhenAModifierIsMissing() {
        QFETCH(int, mods);
        QFETCH(QString, text);
        THotKeyEdit edit;
        QTest::keyClick(&edit, Qt::Key_B, Qt::KeyboardModifiers(mods));
        QCOMPARE(edit.text(), text);
        // The edit's text and HotKeyText of its value must agree.
        QCOMPARE(HotKeyText(edit.HotKey()), text);
        QTest::keyClick(&edit, Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(edit.HotKey(), 0x74 | kHotKeyCtrl | kHotKeyAlt);
    }
};

QTEST_MAIN(OptionsDialogTest)
#include "test_options_dialog.moc"
