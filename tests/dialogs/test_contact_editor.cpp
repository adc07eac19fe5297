/*
 * Drives the contact editor through its widgets, as a user would. A draft goes in by SetDraft or
 * EditContactDialog and comes back out through Draft(). Each tab's list is checked for adding,
 * editing, moving and deleting entries and for keeping its default entry. Nested dialogs are
 * answered by WhenModal callbacks, which are queued before the action that opens them. Settings go
 * to a temporary ini folder, set once for the whole run, so the AutoAddFields switch and the
 * stored column widths carry from one test to the next.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

#include "core/contact_draft.h"
#include "core/event_date.h"
#include "core/settings_pool.h"
#include "dialogs/add_edit_date_dialog.h"
#include "dialogs/add_edit_dialog.h"
#include "dialogs/contact_editor.h"
#include "dialogs/memo_text_edit.h"
#include "dialogs/select_image.h"
#include "support/cp1251.h"
#include "support/event_dates.h"
#include "support/temp_dir.h"
#include "support/when_modal.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::W;
using Dlg = TRecordsPropertiesDialog;

namespace {

using kvtest::WhenModal;

// Answers the next entry dialog with a value and a description.
void AnswerEntry(const QString& value, const QString& description = {}) {
    // Queued before the action that opens the entry dialog; the tests call it first and trigger
    // Add or Edit right after. Additional fields use a name combo, and every other list uses the
    // plain edit, so both cases are handled here. Edit2 is an editable combo, which is why its
    // text goes through setEditText.
    WhenModal<TAddEditDialog>([value, description](TAddEditDialog* d) {
        if (d->UsesNameCombo())
            d->ComboBox1->setEditText(value);
        else
            d->Edit1->setText(value);
        d->Edit2->setEditText(description);
        d->OKBtn->click();
    });
}

// Builds expected date entries the same way the drafts store them. The arguments are year, month,
// day, reminder mode, days before and description, so a test's expectation and its draft cannot
// differ in format.
std::string Stored(int y, int m, int d, int mode, int days, const std::string& desc) {
    return kvtest::StoredEventDate(y, m, d, mode, days, desc);
}

// Fills every list with "value\tdescription" entries. Some have an empty description after the
// tab, and each default equals the first entry of its list. The round trip in
// fullDraftComesBackEqual must reproduce all of it exactly, trailing "\r\n" of the comment
// included.
ContactDraft FullDraft() {
    ContactDraft d;
    d.fio = W("Иванов Иван Петрович");
    d.group = W("Друзья\\Школа");
    d.phones = {"+7 495 123-45-67\t" + W("рабочий"), "8-916-000-00-00\t"};
    d.emails = {"ivan@example.org\t" + W("личный"), "ivanov@work.example\twork"};
    d.webs = {"http://example.org\tsite"};
    d.addresses = {W("Москва, ул. Ленина, 1\tдом"), W("Тверь\t")};
    d.additions = {"ICQ\t12345", W("Должность\tинженер")};
    d.dates = {Stored(1980, 5, 17, 2, 3, W("день рождения")), Stored(2010, 7, 1, 0, 0, "wedding")};
    d.comment = W("Первая строка\r\n  вторая\r\n");
    d.icon = 5;
    d.default_dial = "+7 495 123-45-67";
    d.default_mail = "ivan@example.org";
    d.default_web = "http://example.org";
    return d;
}

// Sends both the press and the release to whatever widget has focus at that moment, because focus
// moves as the tabs change. The key code and its Cyrillic text imitate a Ctrl chord typed in a
// Russian layout.
void CyrillicCtrlKey(Qt::Key key, const QString& text) {
    QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), key, text, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), key, text, Qt::ControlModifier);
}

// Deliberately unsorted; nameTrimmedAndGroupRequired expects index 0 of the combo to be "Друзья",
// so the combo must sort them.
const StringList kGroups = {W("Работа"), W("Друзья\\Школа"), W("Друзья")};

}  // namespace

class TestContactEditor : public QObject {
    Q_OBJECT
    kvtest::TempDir dir_;

    // Shows the dialog modeless, with show rather than exec, so a test can poke its widgets
    // directly and read the result back with Draft(). The dialog is destroyed when the returned
    // pointer goes, and layoutStoredOnClose relies on that.
    std::unique_ptr<Dlg> Open(const ContactDraft& draft, ContactEditorContext context = {}) {
        auto dlg = std::make_unique<Dlg>(std::move(context));
        dlg->SetDraft(draft, kGroups, true);
        dlg->show();
        return dlg;
    }

private slots:
    // Every test after this one reads and writes settings in dir_, which lives as long as the test
    // object.
    void initTestCase() { SetIniFolder(dir_.path()); }

    // OK with no change must give back a draft equal to the one passed in. Cancel after an edit
    // must return false and leave the draft untouched. With groupEditable false the group combo is
    // expected to be disabled.
    void fullDraftComesBackEqual() {
        ContactDraft draft = FullDraft();
        const ContactDraft original = draft;
        ContactEditorOptions options;
        options.groups = kGroups;
        options.groupEditable = false;
        WhenModal<Dlg>([](Dlg* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Свойства: \"Иванов Иван Петрович\""));
            QVERIFY(!dlg->GroupComboBox->isEnabled());
            QCOMPARE(dlg->DefaultPhone->text(), QStringLiteral("+7 495 123-45-67"));
            QCOMPARE(dlg->DefaultAddrEdit->text(), QStringLiteral("Москва, ул. Ленина, 1"));
            QCOMPARE(dlg->DatesListView->topLevelItem(0)->text(0), QStringLiteral("17.05.1980"));
            QCOMPARE(dlg->ImageTrackBar->value(), 5);
            QVERIFY(dlg->RemarkMemo->WordWrap());  // remarks scroll only down
            dlg->OKBtn->click();
        });
        // Runs modally; the callback queued above checks the widgets from inside that loop and
        // then presses OK.
        QVERIFY(EditContactDialog(nullptr, {}, draft, options, {}));
        QCOMPARE(draft, original);

        WhenModal<Dlg>([](Dlg* dlg) {
            dlg->FIOEdit->setText("changed");
            dlg->CancelBtn->click();
        });
        QVERIFY(!EditContactDialog(nullptr, {}, draft, options, {}));
        QCOMPARE(draft, original);
    }

    // OK is enabled only while a group is chosen: index -1 disables it. The name is expected to be
    // stored trimmed, so "  Пётр  " becomes "Пётр".
    void nameTrimmedAndGroupRequired() {
        auto dlg = Open(FullDraft());
        dlg->FIOEdit->setText(QStringLiteral("  Пётр  "));
        QVERIFY(dlg->OKBtn->isEnabled());
        dlg->GroupComboBox->setCurrentIndex(-1);
        QVERIFY(!dlg->OKBtn->isEnabled());
        dlg->GroupComboBox->setCurrentIndex(0);  // sorted: "Друзья" first
        QVERIFY(dlg->OKBtn->isEnabled());
        dlg->OKBtn->click();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(dlg->Draft().fio, W("Пётр"));
        QCOMPARE(dlg->Draft().group, W("Друзья"));
    }

    // The draft's icon 5 must be preselected in the picture grid. Space on row 3 picks that row,
    // and the draft then reports icon 3 with a non-empty preview.
    void pictureChosenFromThePopup() {
        auto dlg = Open(FullDraft());
        QVERIFY(dlg->ImageTrackBar->maximum() > 3);
        QVERIFY(dlg->SelectAssotiatedPicture->isEnabled());
        WhenModal<TSelectImageForm>([](TSelectImageForm* form) {
            QCOMPARE(form->SelectedIndex(), 5);
            form->IconsListView->setCurrentRow(3);
            QTest::keyClick(form->IconsListView, Qt::Key_Space);
        });
        dlg->SelectAssotiatedPicture->trigger();
        QCOMPARE(dlg->Draft().icon, 3);
        QVERIFY(!dlg->RecImage->pixmap().isNull());
        // P on the track bar opens the grid, in either case.
        for (Qt::KeyboardModifier held : {Qt::NoModifier, Qt::ShiftModifier}) {
            // Counts openings so the check proves that one P press opened exactly one grid. Escape
            // leaves the chosen icon at 3.
            int opened = 0;
            WhenModal<TSelectImageForm>([&opened](TSelectImageForm* form) {
                ++opened;
                QTest::keyClick(form->IconsListView, Qt::Key_Escape);
            });
            QTest::keyClick(dlg->ImageTrackBar, Qt::Key_P, held);
            QCOMPARE(opened, 1);
        }
        QCOMPARE(dlg->Draft().icon, 3);
        // Picture selection is available only away from the Remarks tab.
        dlg->PageControl->setCurrentIndex(Dlg::kRemarksTab);
        QVERIFY(!dlg->SelectAssotiatedPicture->isEnabled());
    }

    // Starting empty, the first phone added becomes the default with its value and description
    // trimmed. A second add leaves the default alone and becomes the current last row, so Up is
    // enabled and Down is not. Moving "222" to the top makes it the default, so the default
    // follows the first position.
    void defaultPhoneFollowsAddsAndMoves() {
        auto dlg = Open({});
        dlg->PageControl->setCurrentIndex(Dlg::kPhoneTab);
        QVERIFY(dlg->DefaultPhone->text().isEmpty());
        AnswerEntry(" 111 ", QStringLiteral(" дом "));
        dlg->AddAction->trigger();
        QCOMPARE(dlg->DefaultPhone->text(), QStringLiteral("111"));
        AnswerEntry("222");
        dlg->AddAction->trigger();
        QCOMPARE(dlg->DefaultPhone->text(), QStringLiteral("111"));
        QCOMPARE(dlg->PhoneView->currentItem()->text(0), QStringLiteral("222"));
        QVERIFY(dlg->UpButtonOfTag(Dlg::kPhones)->isEnabled());
        QVERIFY(!dlg->DownButtonOfTag(Dlg::kPhones)->isEnabled());
        dlg->UpButtonOfTag(Dlg::kPhones)->click();
        QCOMPARE(dlg->DefaultPhone->text(), QStringLiteral("222"));
        QCOMPARE(dlg->PhoneView->currentItem()->text(0), QStringLiteral("222"));
        QCOMPARE(dlg->Draft().phones, (StringList{"222\t", "111\t" + W("дом")}));
        QCOMPARE(dlg->Draft().default_dial, std::string("222"));
        dlg->MoveEntry(9, true);  // no such list: only a beep
        QCOMPARE(dlg->Draft().phones.size(), size_t(2));
    }

    void deletingTheDefaultEmail() {
        ContactDraft draft;
        draft.emails = {"a@x.org\t", "b@x.org\tsecond"};
        draft.default_mail = "a@x.org";
        auto dlg = Open(draft);
        dlg->PageControl->setCurrentIndex(Dlg::kEmailTab);
        dlg->EmailView->setCurrentItem(dlg->EmailView->topLevelItem(0));
        ScriptedPrompts prompts(*dlg);
        prompts.QueueAnswer(false);
        dlg->DeleteAction->trigger();
        QCOMPARE(dlg->EmailView->topLevelItemCount(), 2);
        QCOMPARE(prompts.asked().back().text,
                 QStringLiteral("Удалить выделенный адрес электронной почты?\r\nАдрес: a@x.org\r\nОписание: "));
        prompts.QueueAnswer(true);
        dlg->DeleteAction->trigger();
        QCOMPARE(dlg->DefaultEmail->text(), QStringLiteral("b@x.org"));
        dlg->EmailView->setCurrentItem(dlg->EmailView->topLevelItem(0));
        prompts.QueueAnswer(true);
        dlg->DeleteAction->trigger();
        QVERIFY(dlg->DefaultEmail->text().isEmpty());
        QCOMPARE(dlg->Draft().emails, StringList{});
        QVERIFY(!dlg->DeleteAction->isEnabled());
    }

    void webAddressPrefixedOnAddOnly() {
        auto dlg = Open({});
        dlg->PageControl->setCurrentIndex(Dlg::kWebTab);
        AnswerEntry("  example.org ");
        dlg->AddAction->trigger();
        AnswerEntry("ftp://files.example.org");
        dlg->AddAction->trigger();
        QCOMPARE(dlg->DefaultWeb->text(), QStringLiteral("http://example.org"));
        AnswerEntry(" other.org ");
        dlg->EditAction->trigger();
        QCOMPARE(dlg->Draft().webs, (StringList{"http://example.org\t", "other.org\t"}));
    }

    // The tab really reaches the description box, as the check inside the callback confirms. Both
    // the stored phone and the description history passed in through the context must get a blank
    // in its place.
    void pastedTabInDescriptionBecomesBlank() {
        StringList history;
        ContactEditorContext context;
        context.phoneDescHistory = &history;
        auto dlg = Open({}, context);
        dlg->PageControl->setCurrentIndex(Dlg::kPhoneTab);
        WhenModal<TAddEditDialog>([](TAddEditDialog* d) {
            d->Edit1->setText("123");
            QApplication::clipboard()->setText(QStringLiteral("mobile\tnight"));
            d->Edit2->lineEdit()->paste();
            QCOMPARE(d->Edit2->currentText(), QStringLiteral("mobile\tnight"));
            d->OKBtn->click();
        });
        dlg->AddAction->trigger();
        QCOMPARE(dlg->Draft().phones, StringList{"123\tmobile night"});
        QCOMPARE(history, StringList{"mobile night"});
    }

    // AddAutoFields appends each name from the context with an empty value.
    void additionalFieldsAndCopy() {
        ContactEditorContext context;
        context.additionFieldNames = {"ICQ", "Skype"};
        auto dlg = Open({}, context);
        dlg->AddAutoFields();
        QCOMPARE(dlg->Draft().additions, (StringList{"ICQ\t", "Skype\t"}));
        dlg->PageControl->setCurrentIndex(Dlg::kAdditionTab);

        // A new contact gets them from the editor itself when the setting is on.
        ContactDraft fresh;
        ContactEditorOptions options;
        options.groups = kGroups;
        options.isNew = true;
        // The same fresh draft goes through twice. With the setting off it keeps no additions;
        // with it on, the editor adds the two fields itself. A group is set each time so that OK
        // is enabled.
        for (bool on : {false, true}) {
            IniWriteBool(GetIniFileName(), "EditForm", "AutoAddFields", on);
            WhenModal<Dlg>([](Dlg* d) { d->OKBtn->click(); });
            fresh.group = kGroups[0];
            QVERIFY(EditContactDialog(nullptr, {}, fresh, options, context));
            QCOMPARE(fresh.additions, on ? (StringList{"ICQ\t", "Skype\t"}) : StringList{});
        }

        // The name combo offers exactly the two field names from the context. The typed angle
        // brackets are expected to be dropped, giving "Tel".
        WhenModal<TAddEditDialog>([](TAddEditDialog* d) {
            QVERIFY(d->UsesNameCombo());
            QCOMPARE(d->ComboBox1->count(), 2);
            QTest::keyClicks(d->ComboBox1->lineEdit(), "<Tel>");
            QCOMPARE(d->ComboBox1->currentText(), QStringLiteral("Tel"));
            d->Edit2->setEditText("555");
            d->OKBtn->click();
        });
        dlg->AddAction->trigger();
        QCOMPARE(dlg->Draft().additions.back(), std::string("Tel\t555"));
        // Editing keeps the name unless Ctrl was held as the dialog opened.
        WhenModal<TAddEditDialog>([](TAddEditDialog* d) {
            QVERIFY(!d->ComboBox1->isEnabled());
            QCOMPARE(d->ComboBox1->currentText(), QStringLiteral("Tel"));
            d->Edit2->setEditText("556");
            d->OKBtn->click();
        });
        dlg->EditAction->trigger();
        QCOMPARE(dlg->Draft().additions.back(), std::string("Tel\t556"));
        QVERIFY(dlg->CopyAction->isEnabled());
        dlg->CopyAction->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("556"));  // the value, not the name
    }

    // An entry that cannot be read as a date is kept verbatim and in its place. The added date
    // goes at the end, becomes the current row, and puts its trimmed description into the event
    // history.
    void datesAddEditAndKeepUnreadableItems() {
        StringList events;
        ContactEditorContext context;
        context.evtDescHistory = &events;
        ContactDraft draft;
        draft.dates = {"garbage\titem"};
        auto dlg = Open(draft, context);
        dlg->PageControl->setCurrentIndex(Dlg::kDatesTab);
        WhenModal<TAddEditDateDialog>([](TAddEditDateDialog* d) {
            d->SetDate(EncodeDate(2001, 2, 3));
            d->EditDesc->setEditText(QStringLiteral(" Юбилей "));
            d->RemindOptionCombo->setCurrentIndex(1);
            d->EditDaysBefore->setText("12");
            d->OKBtn->click();
        });
        dlg->AddAction->trigger();
        const std::string added = Stored(2001, 2, 3, 1, 12, W("Юбилей"));
        QCOMPARE(dlg->Draft().dates, (StringList{"garbage\titem", added}));
        QCOMPARE(dlg->DatesListView->currentItem()->text(0), QStringLiteral("03.02.2001"));
        QCOMPARE(events, StringList{W("Юбилей")});

        // When editing, the date dialog is titled with the description and comes back with the
        // stored mode and days. Only the mode is changed, from 1 to 2.
        WhenModal<TAddEditDateDialog>([](TAddEditDateDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Юбилей"));
            QCOMPARE(d->GetRemindMode(), std::uint8_t(1));
            QCOMPARE(d->EditDaysBefore->text(), QStringLiteral("12"));
            d->RemindOptionCombo->setCurrentIndex(2);
            d->OKBtn->click();
        });
        dlg->EditAction->trigger();
        QCOMPARE(dlg->Draft().dates.back(), Stored(2001, 2, 3, 2, 12, W("Юбилей")));
        // Moving the new date up makes it the first.
        dlg->UpButtonOfTag(Dlg::kDates)->click();
        QCOMPARE(dlg->Draft().dates, (StringList{Stored(2001, 2, 3, 2, 12, W("Юбилей")), "garbage\titem"}));
    }

    // A UserRole of 0 marks the default and 1 the others. The static fill marks every entry equal
    // to the default, rows 0 and 2 here. Converting back adds the missing tab, so "111" becomes
    // "111\t".
    void entryListRoutines() {
        QTreeWidget view;
        view.setColumnCount(2);
        Dlg::FillEntryListView(&view, {"111", "222\tb", "111\tc"}, "111");
        QCOMPARE(view.topLevelItem(0)->text(1), QString());
        QCOMPARE(view.topLevelItem(0)->data(0, Qt::UserRole).toInt(), 0);
        QCOMPARE(view.topLevelItem(1)->data(0, Qt::UserRole).toInt(), 1);
        QCOMPARE(view.topLevelItem(2)->data(0, Qt::UserRole).toInt(), 0);  // equal to the default too
        QCOMPARE(Dlg::EntryListViewToStrings(&view), (StringList{"111\t", "222\tb", "111\tc"}));

        ContactDraft draft;
        draft.phones = {"111", "222\tb", "111\tc"};
        draft.default_dial = "111";
        // Opened in the dialog, the same list marks only the first match as the default.
        auto dlg = Open(draft);
        QCOMPARE(dlg->PhoneView->topLevelItem(2)->data(0, Qt::UserRole).toInt(), 1);  // only the first now
    }

    // In view-only mode OK is hidden and Cancel reads "Закрыть". Add, Delete and Move are
    // triggered anyway, and the webs and comment read back afterwards must be unchanged. Going to
    // a web link must reach the context's routine, with the dialog as owner, exactly once.
    void viewOnlyRefusesChanges() {
        ContactDraft draft = FullDraft();
        ContactEditorContext context;
        // What to open, and over which window, is left to the caller's
        // link routine, which judges the link as the main window does.
        std::vector<std::pair<QWidget*, std::string>> opened;
        context.openWebLink = [&opened](QWidget* owner, const std::string& link) { opened.emplace_back(owner, link); };
        auto dlg = Open(draft, context);
        dlg->SetContactViewOnly();
        QVERIFY(dlg->OKBtn->isHidden());
        QCOMPARE(dlg->CancelBtn->text(), QStringLiteral("Закрыть"));
        QVERIFY(dlg->FIOEdit->isReadOnly());
        QVERIFY(!dlg->GroupComboBox->isEnabled());
        QVERIFY(dlg->RemarkMemo->ViewOnly());
        QVERIFY(dlg->ImageTrackBar->isHidden());
        QVERIFY(!dlg->SelectAssotiatedPicture->isEnabled());

        dlg->PageControl->setCurrentIndex(Dlg::kWebTab);
        dlg->WebView->setCurrentItem(dlg->WebView->topLevelItem(0));
        QVERIFY(!dlg->AddAction->isEnabled());
        QVERIFY(!dlg->EditAction->isEnabled());
        QVERIFY(!dlg->DeleteAction->isEnabled());
        QVERIFY(!dlg->UpButtonOfTag(Dlg::kWebs)->isEnabled());
        QVERIFY(!dlg->DownButtonOfTag(Dlg::kWebs)->isEnabled());
        QVERIFY(!dlg->DialPhoneAction->isEnabled());
        QVERIFY(!dlg->SendMailAction->isEnabled());
        QVERIFY(dlg->CopyAction->isEnabled());
        QVERIFY(dlg->GoToWebAction->isEnabled());
        dlg->AddAction->trigger();
        dlg->DeleteAction->trigger();
        dlg->MoveEntry(Dlg::kWebs, false);
        dlg->GoToWebAction->trigger();
        using Opened = std::vector<std::pair<QWidget*, std::string>>;
        QCOMPARE(opened, (Opened{{dlg.get(), "http://example.org"}}));

        // The remarks allow copying and finding but no pasting or date insertion, and InsertPlain
        // must leave the comment as it was.
        dlg->RemarkMemo->selectAll();
        dlg->RemarkMemo->UpdateActions();
        QVERIFY(dlg->RemarkMemo->CopyItem->isEnabled());
        QVERIFY(dlg->RemarkMemo->FindMenuItem->isEnabled());
        QVERIFY(!dlg->RemarkMemo->PasteUnicodeItem->isEnabled());
        QVERIFY(!dlg->RemarkMemo->InsertDateItem->isEnabled());
        dlg->RemarkMemo->InsertPlain("x");
        ContactDraft back = dlg->Draft();
        QCOMPARE(back.webs, draft.webs);
        QCOMPARE(back.comment, draft.comment);
    }

    // Without a dialer, a mailer or a desktop to open links, their commands
    // are shown disabled rather than offered to beep.
    void commandsWithNothingToCarryThemOutAreDisabled() {
        // Carries only the link routine, for the closing check after the loop.
        ContactEditorContext withDesktop;
        withDesktop.openWebLink = [](QWidget*, const std::string&) {};
        // Pointers to members let one loop cover the phone, email and web tabs. Each dialog is
        // opened with an empty context, so there is nothing to dial, mail or open with.
        const struct {
            int tab;
            QTreeWidget* Dlg::*view;
            QAction* Dlg::*action;
        } cases[] = {{Dlg::kPhoneTab, &Dlg::PhoneView, &Dlg::DialPhoneAction},
                     {Dlg::kEmailTab, &Dlg::EmailView, &Dlg::SendMailAction},
                     {Dlg::kWebTab, &Dlg::WebView, &Dlg::GoToWebAction}};
        for (const auto& c : cases) {
            auto dlg = Open(FullDraft());
            dlg->SetContactViewOnly();
            dlg->PageControl->setCurrentIndex(c.tab);
            // Picks this case's list out of the dialog through the member pointer.
            QTreeWidget* view = (*dlg).*c.view;
            view->setCurrentItem(view->topLevelItem(0));
            dlg->UpdateActions();
            QVERIFY2(!((*dlg).*c.action)->isEnabled(), qPrintable(((*dlg).*c.action)->text()));
        }
        // The one carrier given makes only its own command available.
        auto dlg = Open(FullDraft(), withDesktop);
        dlg->PageControl->setCurrentIndex(Dlg::kWebTab);
        dlg->WebView->setCurrentItem(dlg->WebView->topLevelItem(0));
        dlg->UpdateActions();
        QVERIFY(dlg->GoToWebAction->isEnabled());
        dlg->PageControl->setCurrentIndex(Dlg::kEmailTab);
        dlg->EmailView->setCurrentItem(dlg->EmailView->topLevelItem(0));
        dlg->UpdateActions();
        QVERIFY(!dlg->SendMailAction->isEnabled());
    }

    // The window must be active before the key events, or they do not reach the focused widget.
    // Ctrl with "." or "ю" steps forward a tab, and Ctrl with "б" or "," steps back: Email to
    // Phone to Main. Ctrl+PageUp on the first tab wraps round to Remarks.
    void ctrlKeysStepThroughTabs() {
        auto dlg = Open(FullDraft());
        dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        QCOMPARE(dlg->PageControl->currentIndex(), int(Dlg::kMainTab));
        QTest::keyClick(dlg->FIOEdit, Qt::Key_Period, Qt::ControlModifier);
        QCOMPARE(dlg->PageControl->currentIndex(), int(Dlg::kPhoneTab));
        CyrillicCtrlKey(Qt::Key(0x042E), QStringLiteral("ю"));  // the ">" key in a Russian layout
        QCOMPARE(dlg->PageControl->currentIndex(), int(Dlg::kEmailTab));
        CyrillicCtrlKey(Qt::Key(0x0411), QStringLiteral("б"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(dlg->PageControl->currentIndex(), int(Dlg::kMainTab));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(dlg->PageControl->currentIndex(), int(Dlg::kRemarksTab));
    }

    // The inner scope destroys the first dialog, which should store the phone column width under
    // EditForm/Phone_1. The next dialog reads that width back when it opens.
    void layoutStoredOnClose() {
        {
            auto dlg = Open({});
            dlg->PhoneView->setColumnWidth(1, 123);
        }
        QCOMPARE(IniReadInteger(GetIniFileName(), "EditForm", "Phone_1", 0), 123);
        auto dlg = Open({});
        QCOMPARE(dlg->PhoneView->columnWidth(1), 123);
    }
};

QTEST_MAIN(TestContactEditor)
#include "test_contact_editor.moc"
