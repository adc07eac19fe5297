// The contact editor's lists on a desktop with a window manager: each value
// is shown whole wherever the list has room for it and its description,
// whether the column widths are new or were stored by an earlier run, and
// the widths written back keep it so.  Run at 1366 x 768 and 1920 x 1080.
//
// KV_SHOTS=<folder> keeps a picture of every list there for a look.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include "core/contact_draft.h"
#include "core/settings_pool.h"
#include "dialogs/add_edit_dialog.h"
#include "dialogs/contact_editor.h"
#include "support/cp1251.h"
#include "support/event_dates.h"
#include "support/temp_dir.h"
#include "support/when_modal.h"
#include "ui/flat_style.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::W;
using Dlg = TRecordsPropertiesDialog;

namespace {

ContactDraft Contact() {
    ContactDraft d;
    d.fio = W("Рождественская Екатерина Сергеевна");
    d.group = W("Сотрудники");
    d.phones = {W("+7 (495) 123-45-67 доб. 1234\tрабочий"), W("+7 (916) 000-00-00\tмобильный")};
    d.emails = {"ekaterina.rozhdestvenskaya@example-corporation.ru\t" + W("рабочий")};
    d.webs = {"https://www.example-corporation.ru/ru/about/\t" + W("сайт компании")};
    d.addresses = {W("Москва, Краснопресненская набережная, дом 12, офис 1705\tрабочий")};
    d.dates = {kvtest::StoredEventDate(1985, 6, 15, 2, 7, W("день рождения"))};
    d.additions = {W("Должность\tзаместитель директора")};
    return d;
}

const int kTags[] = {Dlg::kPhones, Dlg::kEmails, Dlg::kWebs, Dlg::kAddresses, Dlg::kDates, Dlg::kAdditions};
const int kTabs[] = {Dlg::kPhoneTab, Dlg::kEmailTab, Dlg::kWebTab, Dlg::kAddressTab, Dlg::kDatesTab, Dlg::kAdditionTab};

// Where value and description fit side by side, both are whole; where they
// do not, the value has at least half the list.
QString CutValues(QTreeWidget* view) {
    const int room = view->viewport()->width();
    const QAbstractItemView* list = view;  // the measure is public there
    const int value = list->sizeHintForColumn(0), description = list->sizeHintForColumn(1);
    const int has = view->columnWidth(0), rest = room - has;
    QString fault;
    if (value + description <= room) {
        if (has < value || rest < description) fault = "value %1 of %2, description %3 of %4, list %5";
    } else if (has < std::min(value, room / 2)) {
        fault = "value %1 of %2 (description %3 of %4) in a list of only %5";
    }
    return fault.isEmpty() ? fault
                           : view->objectName() + ": " +
                                 fault.arg(has).arg(value).arg(rest).arg(description).arg(room);
}

// The entry dialog answered as a user fills it.
void AnswerEntry(const std::string& stored) {
    const QString entry = ToQ(stored);
    kvtest::WhenModal<TAddEditDialog>([entry](TAddEditDialog* d) {
        const QString value = entry.section('\t', 0, 0), description = entry.section('\t', 1);
        if (d->UsesNameCombo())
            d->ComboBox1->setEditText(value);
        else
            d->Edit1->setText(value);
        d->Edit2->setEditText(description);
        d->OKBtn->click();
    });
}

}  // namespace

class TestContactEditorColumns : public QObject {
    Q_OBJECT
    kvtest::TempDir dir_;
    QDir shots_;
    bool keepShots_ = false;

    // Opens the editor, clicks through the list tabs as a user does, and
    // names each list that cuts its values.  Typed: the contact starts
    // empty and each entry is added through the entry dialog on its tab.
    QStringList Look(const QString& name, bool typed = false) {
        QStringList faults;
        ContactEditorContext context;
        auto dlg = std::make_unique<Dlg>(context);
        const ContactDraft contact = Contact();
        dlg->SetDraft(typed ? ContactDraft{} : contact, {W("Сотрудники")}, true);
        dlg->show();
        if (!QTest::qWaitForWindowExposed(dlg.get())) return {"the editor did not show"};
        QTest::qWait(300);  // the manager frames and places it
        QTabBar* tabs = dlg->PageControl->tabBar();
        for (std::size_t i = 0; i < std::size(kTags); ++i) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kTabs[i]).center());
            QTest::qWait(100);
            QTreeWidget* view = dlg->ListOfTag(kTags[i]);
            const StringList* entries[] = {&contact.phones, &contact.emails, &contact.webs, &contact.addresses,
                                           nullptr, &contact.additions};
            if (typed && entries[i]) {
                for (const std::string& entry : *entries[i]) {
                    AnswerEntry(entry);
                    dlg->AddAction->trigger();
                }
                QTest::qWait(100);
                if (view->topLevelItemCount() != int(entries[i]->size()))
                    faults << view->objectName() + ": the entries were not added";
            }
            if (!view->isVisible()) {
                faults << view->objectName() + ": not shown by its tab";
                continue;
            }
            if (const QString cut = CutValues(view); !cut.isEmpty()) faults << cut;
            if (keepShots_)
                dlg->grab().save(shots_.filePath(QString("%1_%2_%3.png")
                                                     .arg(name)
                                                     .arg(dlg->screen()->size().width())
                                                     .arg(view->objectName())));
        }
        dlg->close();
        return faults;
    }

private slots:
    void initTestCase() {
        InstallFlatStyle();
        SetIniFolder(dir_.path());
        const QString folder = qEnvironmentVariable("KV_SHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            shots_ = QDir(folder);
            keepShots_ = true;
        }
    }

    // The first opening sizes the columns itself; the widths it stores
    // serve the next opening as well.
    void newWidthsShowWholeValues() {
        IniEraseSection(GetIniFileName(), "EditForm");
        const QStringList first = Look("new");
        QVERIFY2(first.isEmpty(), qPrintable("\n" + first.join("\n")));
        const QStringList again = Look("stored");
        QVERIFY2(again.isEmpty(), qPrintable("\n" + again.join("\n")));
    }

    // A new contact: the lists are empty when first seen, the values come
    // one by one through the entry dialog.
    void typedEntriesShowWhole() {
        IniEraseSection(GetIniFileName(), "EditForm");
        const QStringList faults = Look("typed", true);
        QVERIFY2(faults.isEmpty(), qPrintable("\n" + faults.join("\n")));
    }

    // Widths stored narrow (as an earlier run left them) give way where the
    // list has room.
    void narrowStoredWidthsGiveWay() {
        IniEraseSection(GetIniFileName(), "EditForm");
        for (const char* key : {"Phone", "Email", "Web", "Add", "Adr", "Dates"}) {
            IniWriteInteger(GetIniFileName(), "EditForm", std::string(key) + "_0", 60);
            IniWriteInteger(GetIniFileName(), "EditForm", std::string(key) + "_1", 60);
        }
        const QStringList faults = Look("narrow");
        QVERIFY2(faults.isEmpty(), qPrintable("\n" + faults.join("\n")));
    }
};

QTEST_MAIN(TestContactEditorColumns)
#include "test_contact_editor_columns.moc"
