// On a real X desktop with a window manager: the main window's lists show
// names, phones and e-mail addresses whole wherever the list has room for
// them, in a maximised window, after a larger list font and after a restart,
// and the memo list fills its width when the memos root is chosen from the
// contacts page.  Run on 1366x768 and on 1920x1080.
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QtTest>
#include <fstream>
#include <numeric>

#include "app/group_tree.h"
#include "app/main_window.h"
#include "app/record_lists.h"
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

// The columns whose longest shown value is cut: the section is narrower than
// the value's text in the list's font, with the cell's margins and picture.
// Where the list has no room for every value, the columns share its width:
// only those wider than a fair share may be cut, and never their captions.
QStringList CutColumns(const RecordListView* view) {
    const QHeaderView* header = view->header();
    const QAbstractItemModel* model = view->model();
    const QFontMetrics fm(view->font());
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    std::vector<int> needs;
    QStringList longest;
    for (int c = 0; c < header->count(); ++c) {
        int need = 0;
        QString text;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, c);
            int width = fm.horizontalAdvance(index.data().toString()) + 2 * margin;
            if (!index.data(Qt::DecorationRole).isNull())
                width += (view->iconSize().isValid() ? view->iconSize().width() : 16) + 2 * margin;
            if (width > need) {
                need = width;
                text = index.data().toString();
            }
        }
        needs.push_back(need);
        longest << text;
    }
    const int room = view->viewport()->width();
    const bool roomForAll = std::accumulate(needs.begin(), needs.end(), 0) <= room;
    QStringList cut;
    for (int c = 0; c < header->count(); ++c) {
        const int has = header->sectionSize(c);
        const bool mayBeCut = !roomForAll && needs[size_t(c)] > room / header->count();
        if ((has < needs[size_t(c)] && !mayBeCut) || has < header->sectionSizeHint(c))
            cut << QString("column %1 \"%2\": %3 < %4").arg(c).arg(longest[c]).arg(has).arg(needs[size_t(c)]);
    }
    return cut;
}

bool Maximised(QWidget* w) {
    const QRect screen = w->screen()->availableGeometry();
    return (w->windowState() & Qt::WindowMaximized) && w->frameGeometry().width() >= screen.width() - 2;
}

bool Fitted(RecordListView* view) {
    return QTest::qWaitFor([view] { return view->isVisible() && !view->Fitter().FitPending(); }, 5000);
}

int Total(const RecordListView* view) {
    int total = 0;
    for (int c = 0; c < view->header()->count(); ++c) total += view->header()->sectionSize(c);
    return total;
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
            QStringList cut = CutColumns(contacts);
            QVERIFY2(cut.isEmpty(), qPrintable(QString(names[start]) + ": " + cut.join("; ")));
            QCOMPARE(Total(contacts), contacts->viewport()->width());

            // The memos root chosen from the contacts page.
            w->Tree().SelectNode(w->Tree().MemosRoot());
            RecordListView* memos = w->Lists().MemosView();
            QVERIFY(Fitted(memos));
            Shot((std::string(names[start]) + "-memos").c_str());
            cut = CutColumns(memos);
            QVERIFY2(cut.isEmpty(), qPrintable(QString(names[start]) + ": " + cut.join("; ")));
            QCOMPARE(Total(memos), memos->viewport()->width());
            w->Tree().SelectNode(w->Tree().ContactsRoot());
            w->FormDestroy();
            w.reset();
            IniPool().Clear();
        }
    }
};

QTEST_MAIN(ListColumnsTest)
#include "test_list_columns.moc"
