// On a real X desktop with a window manager: the main window's lists show
// names, phones and e-mail addresses whole wherever the list has room for
// them, in a maximised window, after a larger list font and after a restart,
// and the memo list fills its width when the memos root is chosen from the
// contacts page; in a window of 800 x 600 nine columns share the list's
// width, the widest giving way first; a name of 10,000 characters leaves
// the phones and dates whole; and a column sized by hand wider than the
// list leaves the others 30 pixels each.  Run on 1366x768 and on 1920x1080.
#include <QHeaderView>
#include <QScrollBar>
#include <QScreen>
#include <QStyle>
#include <QtTest>
#include <fstream>
#include <numeric>

#include "app/group_tree.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "core/contact_fields.h"
#include "core/datafile.h"
#include "core/settings_pool.h"
#include "support/active_window.h"
#include "support/cp1251.h"
#include "support/desktop_input.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::W;

namespace {

void WriteContacts(const std::filesystem::path& folder) {
    DataFileContents c;
    const char* names[] = {"Александрова-Константинопольская Екатерина Михайловна", "Борисов Борис",
                           "Иванов Иван Иванович", "Петрова Анна"};
    for (int i = 0; i < 4; ++i) {
        auto r = std::make_unique<TAddressRecord>();
        r->fio = W(names[i]);
        r->group = W("Работа");
        r->default_dial = i == 0 ? W("+7 (495) 123-45-67 доб. 1234") : "112";
        r->default_mail = i == 0 ? "ekaterina.aleksandrova-konstantinopolskaya@example-corporation.ru" : "a@b.ru";
        r->default_web = i == 0 ? "https://www.example-corporation.ru/staff/aleksandrova" : "";
        c.contacts.Add(std::move(r));
    }
    auto memo = std::make_unique<TMemosRecord>();
    memo->name = W("Список покупок к празднику и подарки для всех родственников");
    memo->group = W("Дом");
    memo->modification = 45000.5;
    c.memos.Add(std::move(memo));
    bool backup = false;
    SaveDataFile(folder, kDefaultDataFileKey, c, backup);
}

// Six contacts with long and short names, phones, addresses, remarks and
// dates, and the contact list's columns: nine of them, one an additional
// field nobody filled in.
void WriteNineColumns(const std::filesystem::path& folder) {
    DataFileContents c;
    struct Person {
        const char *name, *phone, *mail, *web, *address, *remark;
    };
    const Person people[] = {
        {"Александрова-Константинопольская Екатерина Михайловна", "+7 (495) 123-45-67 доб. 1234",
         "ekaterina.aleksandrova@example-corporation.ru", "https://www.example-corporation.ru/staff",
         "Москва, ул. Большая Никитская, д. 12", "Звонить после обеда"},
        {"ООО \"Ромашка\"", "8 800 200-00-00", "info@romashka.example.ru", "https://romashka.example.ru",
         "Тверь, ул. Советская, д. 5", ""},
        {"Ahmed Kowalski", "+48 22 123 45 67", "ahmed.kowalski@example.pl", "", "Warszawa, ul. Prosta 20", "Poland"},
        {"Петрова Анна", "112", "a@b.ru", "", "", ""},
        {"\"Horns & Hoofs\" Ltd", "+7 (812) 555-01-02", "horns@example.org", "http://horns.example.org",
         "Черноморск, ул. Приморская, д. 1", "Рога и копыта"},
        {"Константинопольский Константин Константинович", "+7 (495) 987-65-43",
         "konstantin@konstantinopolsky.example.ru", "", "Санкт-Петербург, Невский пр., д. 28", ""},
    };
    for (const Person& p : people) {
        auto r = std::make_unique<TAddressRecord>();
        r->fio = W(p.name);
        r->group = W("Работа");
        r->default_dial = W(p.phone);
        r->default_mail = p.mail;
        r->default_web = p.web;
        if (*p.address) r->AddAddress(W(p.address), "");
        r->comment = W(p.remark);
        r->creation = 45000.4375;
        r->modification = 45321.75;
        c.contacts.Add(std::move(r));
    }
    TContactFieldsSet fields;
    for (uint8_t kind : {TContactField::kName, TContactField::kPhone, TContactField::kMail, TContactField::kWeb,
                         TContactField::kAddress})
        fields.Add(TContactField(kind));
    fields.Add(TContactField(TContactField::kAdditional, W("Должность")));
    for (uint8_t kind : {TContactField::kCreation, TContactField::kModification, TContactField::kComment})
        fields.Add(TContactField(kind));
    SetValue(c.settings, dfkey::AdditionFields, fields.SaveToString());
    bool backup = false;
    SaveDataFile(folder, kDefaultDataFileKey, c, backup);
}

// Three contacts, one whose name runs to 10,000 characters and whose
// remark to 3,000, under the default columns or with the dates and the
// remark beside them.
void WriteOneLongName(const std::filesystem::path& folder, bool dated) {
    DataFileContents c;
    struct Person {
        std::string name, phone, mail, remark;
    };
    std::string longName, longRemark;
    while (longName.size() < 10000) longName += W("Константинопольский ");
    while (longRemark.size() < 3000) longRemark += W("Звонить после обеда, кроме пятницы. ");
    const Person people[] = {
        {W("Иванов Иван Иванович"), W("+7 (495) 123-45-67"), "ivanov@example.ru", W("Бухгалтерия")},
        {W("Петрова Анна"), "8-912-345-67-89", "a@b.ru", ""},
        {longName.substr(0, 10000), "8-916-000-00-00", "long@example.ru", longRemark.substr(0, 3000)},
    };
    for (const Person& p : people) {
        auto r = std::make_unique<TAddressRecord>();
        r->fio = p.name;
        r->group = W("Работа");
        r->default_dial = p.phone;
        r->default_mail = p.mail;
        r->comment = p.remark;
        r->creation = 45237.4375;
        r->modification = 45672.75;
        c.contacts.Add(std::move(r));
    }
    if (dated) {
        TContactFieldsSet fields;
        for (uint8_t kind : {TContactField::kName, TContactField::kPhone, TContactField::kMail, TContactField::kWeb,
                             TContactField::kAddress, TContactField::kCreation, TContactField::kModification,
                             TContactField::kComment})
            fields.Add(TContactField(kind));
        SetValue(c.settings, dfkey::AdditionFields, fields.SaveToString());
    }
    bool backup = false;
    SaveDataFile(folder, kDefaultDataFileKey, c, backup);
}

int Total(const RecordListView* view) {
    int total = 0;
    for (int c = 0; c < view->header()->count(); ++c) total += view->header()->sectionSize(c);
    return total;
}

// What is wrong with how the list's columns share its width.  Each column
// needs its widest value (as the list measures its cells) and its caption,
// and keeps 30 pixels at least.  Where all of that fits, nothing is cut;
// where the values fit, only captions are shortened; else no column keeps
// more than its values need, a value that an equal share of the width holds
// stays whole, and a column that is cut is no narrower than any other (but
// for a pixel left over).  The columns fill the width and scroll sideways
// only where their 30 pixels each do not fit.
QStringList ShareFaults(const RecordListView* view) {
    const QHeaderView* header = view->header();
    const QAbstractItemModel* model = view->model();
    const int count = header->count();
    std::vector<int> values, captions;
    QStringList longest;
    for (int c = 0; c < count; ++c) {
        int need = 30;
        QString text;
        for (int r = 0; r < model->rowCount(); ++r) {
            const int width = view->sizeHintForIndex(model->index(r, c)).width();
            if (width > need) {
                need = width;
                text = model->index(r, c).data().toString().left(40);
            }
        }
        values.push_back(need);
        captions.push_back(header->sectionSizeHint(c));
        longest << text;
    }
    const int room = view->viewport()->width();
    const int allValues = std::accumulate(values.begin(), values.end(), 0);
    int all = 0;
    for (int c = 0; c < count; ++c) all += std::max(values[size_t(c)], captions[size_t(c)]);
    QStringList faults;
    const int total = Total(view);
    if (total != std::max(room, 30 * count)) faults << QString("the columns take %1 of %2").arg(total).arg(room);
    if (view->horizontalScrollBar()->isVisible() != (total > room))
        faults << QString("a sideways scroll bar %1").arg(total > room ? "missing" : "for nothing");
    for (int c = 0; c < count; ++c) {
        const int has = header->sectionSize(c), value = values[size_t(c)];
        const QString what = QString("column %1 \"%2\" has %3, its value %4, its caption %5, an equal share %6")
                                 .arg(c).arg(longest[c]).arg(has).arg(value).arg(captions[size_t(c)]).arg(room / count);
        if (has < 30) faults << "below 30 pixels: " + what;
        if (all <= room) {
            if (has < std::max(value, captions[size_t(c)])) faults << "cut with room for all: " + what;
        } else if (allValues <= room) {
            if (has < value) faults << "a value cut while captions could give way: " + what;
        } else {
            if (has > value + 1) faults << "more than its value needs: " + what;
            if (has < value && value <= room / count) faults << "cut though an equal share holds it: " + what;
            for (int o = 0; o < count && has < value; ++o)
                if (header->sectionSize(o) > has + 1)
                    faults << QString("cut beside column %1 of %2: ").arg(o).arg(header->sectionSize(o)) + what;
        }
    }
    return faults;
}

QString Widths(const RecordListView* view) {
    QStringList widths;
    for (int c = 0; c < view->header()->count(); ++c) widths << QString::number(view->header()->sectionSize(c));
    return widths.join(", ");
}

bool Maximised(QWidget* w) {
    const QRect screen = w->screen()->availableGeometry();
    return (w->windowState() & Qt::WindowMaximized) && w->frameGeometry().width() >= screen.width() - 2;
}

bool Fitted(RecordListView* view) {
    return QTest::qWaitFor([view] { return view->isVisible() && !view->Fitter().FitPending(); }, 5000);
}

void Shot(const char* name) {
    if (qEnvironmentVariableIsEmpty("KV_SHOT")) return;
    QTest::qWait(300);  // painting reaches the screen a moment later
    kvtest::Screenshot().save(qEnvironmentVariable("KV_SHOT") + "-" + name + ".png");
}

}  // namespace

class ListColumnsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { IniPool().Clear(); }

    // Three starts: the default list font, the options' font of 11 points,
    // and a start on the settings the second one saved.
    void namesPhonesAndMailsShowWhole() {
        kvtest::TempDir dir;
        WriteContacts(dir.path());
        const char* names[] = {"default", "font11", "restarted"};
        for (int start = 0; start < 3; ++start) {
            if (start < 2)
                std::ofstream(dir.path() / "kvarnel.ini", std::ios::binary)
                    << "[MainWindow]\r\nMaximized=1\r\n" << (start == 1 ? "Font=DejaVu Sans,11,,204\r\n" : "");
            auto w = kvtest::StartedAndActive(dir.path());
            QVERIFY(w);
            QTRY_VERIFY_WITH_TIMEOUT(Maximised(w.get()), 10000);
            RecordListView* contacts = w->Lists().ContactsView();
            if (start > 0) QCOMPARE(QFontInfo(contacts->font()).pointSize(), 11);
            w->Tree().SelectNode(w->Tree().ContactsRoot());
            QVERIFY(Fitted(contacts));
            QTest::qWait(300);  // what the window manager still sends
            QVERIFY(Fitted(contacts));
            Shot((std::string(names[start]) + "-contacts").c_str());
            QStringList faults = ShareFaults(contacts);
            QVERIFY2(faults.isEmpty(), qPrintable(QString(names[start]) + ": " + faults.join("; ")));

            // The memos root chosen from the contacts page.
            w->Tree().SelectNode(w->Tree().MemosRoot());
            RecordListView* memos = w->Lists().MemosView();
            QVERIFY(Fitted(memos));
            Shot((std::string(names[start]) + "-memos").c_str());
            faults = ShareFaults(memos);
            QVERIFY2(faults.isEmpty(), qPrintable(QString(names[start]) + ": " + faults.join("; ")));
            w->Tree().SelectNode(w->Tree().ContactsRoot());
            w->FormDestroy();
            w.reset();
            IniPool().Clear();
        }
    }

    // The window as it first opens, 800 x 600, with nine contact columns:
    // too narrow for their values, so the widest give way first, and the
    // list needs no sideways scrolling.
    void nineColumnsShareAnEightHundredPixelWindow() {
        kvtest::TempDir dir;
        WriteNineColumns(dir.path());
        auto w = kvtest::StartedAndActive(dir.path(), {}, QSize(800, 600));
        QVERIFY(w);
        RecordListView* contacts = w->Lists().ContactsView();
        w->Tree().SelectNode(w->Tree().ContactsRoot());
        QCOMPARE(contacts->header()->count(), 9);
        QVERIFY(Fitted(contacts));
        QTest::qWait(300);  // what the window manager still sends
        QVERIFY(Fitted(contacts));
        Shot("nine-columns");
        qInfo("widths at %d: %s", contacts->viewport()->width(), qPrintable(Widths(contacts)));
        const QStringList faults = ShareFaults(contacts);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        w->FormDestroy();
    }

    // A name of 10,000 characters and a long remark take none of the
    // phones' and dates' room: the default columns in a window of 800 x 600
    // and the dates and remark beside them in the maximised window show the
    // phones and dates whole (an equal share of the list holds them), the
    // name and the remark giving way.
    void aLongNameLeavesPhonesAndDatesWhole() {
        for (const bool maximised : {false, true}) {
            kvtest::TempDir dir;
            WriteOneLongName(dir.path(), maximised);
            std::ofstream(dir.path() / "kvarnel.ini", std::ios::binary)
                << "[MainWindow]\r\nMaximized=" << (maximised ? 1 : 0) << "\r\n";
            auto w = kvtest::StartedAndActive(dir.path(), {}, maximised ? QSize() : QSize(800, 600));
            QVERIFY(w);
            if (maximised) QTRY_VERIFY_WITH_TIMEOUT(Maximised(w.get()), 10000);
            RecordListView* contacts = w->Lists().ContactsView();
            w->Tree().SelectNode(w->Tree().ContactsRoot());
            const int count = contacts->header()->count();
            QCOMPARE(count, maximised ? 8 : 4);
            QVERIFY(Fitted(contacts));
            QTest::qWait(300);  // what the window manager still sends
            QVERIFY(Fitted(contacts));
            Shot(maximised ? "long-name-maximised" : "long-name-800");
            qInfo("widths at %d: %s", contacts->viewport()->width(), qPrintable(Widths(contacts)));
            const QStringList faults = ShareFaults(contacts);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
            std::vector<int> shortOnes = {1};  // the phones
            if (maximised) shortOnes.insert(shortOnes.end(), {5, 6});
            for (int c : shortOnes) {
                int value = 0;
                for (int r = 0; r < contacts->model()->rowCount(); ++r)
                    value = std::max(value, contacts->sizeHintForIndex(contacts->model()->index(r, c)).width());
                QVERIFY2(value <= contacts->viewport()->width() / count, "an equal share must hold the value");
                QVERIFY(contacts->header()->sectionSize(c) >= value);
            }
            w->FormDestroy();
            w.reset();
            IniPool().Clear();
        }
    }

    // The phones' column stored 900 pixels wide in a window of 800 x 600:
    // it keeps its width, the others keep their 30 pixels, and the list
    // scrolls sideways to them.
    void aColumnSizedByHandLeavesTheOthersTheirMinimum() {
        kvtest::TempDir dir;
        WriteContacts(dir.path());
        std::ofstream(dir.path() / "kvarnel.ini", std::ios::binary) << "[MainWindow]\r\nContactList=|900|\r\n";
        auto w = kvtest::StartedAndActive(dir.path(), {}, QSize(800, 600));
        QVERIFY(w);
        RecordListView* contacts = w->Lists().ContactsView();
        w->Tree().SelectNode(w->Tree().ContactsRoot());
        QVERIFY(Fitted(contacts));
        QTest::qWait(300);  // what the window manager still sends
        QVERIFY(Fitted(contacts));
        Shot("phones-by-hand");
        const QString widths = Widths(contacts);
        qInfo("widths at %d: %s", contacts->viewport()->width(), qPrintable(widths));
        const QHeaderView* header = contacts->header();
        QCOMPARE(header->sectionSize(1), 900);
        for (int c = 0; c < header->count(); ++c) QVERIFY2(header->sectionSize(c) >= 30, qPrintable(widths));
        QVERIFY(contacts->horizontalScrollBar()->isVisible());
        w->FormDestroy();
    }
};

QTEST_MAIN(ListColumnsTest)
#include "test_list_columns.moc"
