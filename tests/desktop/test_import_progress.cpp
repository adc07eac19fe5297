// On a real X desktop: a large vCard import shows the progress window, modal,
// while the main window keeps painting and its timers keep running; the
// contacts come in as the import reports.
#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>
#include <fstream>

#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/progress.h"
#include "core/datafile.h"
#include "core/records.h"
#include "core/settings_pool.h"
#include "exchange/export_framework.h"
#include "support/active_window.h"
#include "support/desktop_input.h"
#include "support/import_choice.h"
#include "support/record_data.h"
#include "support/temp_dir.h"
#include "ui/ask.h"

using namespace kv;
namespace fs = std::filesystem;

namespace {

// Enough cards that reading them takes a good part of a second.
constexpr int kCards = 200000;

void WriteCards(const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < kCards; ++i)
        out << "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Person" << i << ";Anna\r\nFN:Anna Person" << i
            << "\r\nTEL;WORK:+7 495 " << 1000000 + i << "\r\nEMAIL;INTERNET:anna" << i
            << "@example.org\r\nNOTE:imported on a busy day\r\nEND:VCARD\r\n";
}

TztProgressfrm* ShownProgress() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TztProgressfrm*>(top); p && p->isVisible()) return p;
    return nullptr;
}

// Counts the paints a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

class ImportProgressTest : public QObject {
    Q_OBJECT
private slots:
    void largeImportShowsProgressWhileTheWindowPaints();
};

void ImportProgressTest::largeImportShowsProgressWhileTheWindowPaints() {
    kvtest::TempDir dir;
    kvtest::SaveContactsInGroups(dir.path(), {{"Anna", ""}});
    const fs::path cards = dir / "cards.vcf";
    WriteCards(cards);
    SetIniFolder(dir.path());
    auto w = kvtest::StartedAndActive(dir.path(), {}, QSize(1000, 640));
    QVERIFY(w);
    w->Tree().SelectNode(w->Tree().ContactsRoot());
    w->Hooks().chooseExchangeFile = [&cards](bool, const QString&, const QStringList&, const QString&) {
        return QString::fromStdString(cards.string());
    };
    ScriptedPrompts prompts(*w);

    QTimer answer;  // the format chooser: vCard, OK
    kvtest::AnswerImportChoice(answer, kImportVCard);

    // While the progress window shows: the window's timer ticks, the main
    // window repaints what is asked of it, and nothing else takes input.
    PaintCounter painted;
    QWidget* tree = w->Tree().viewport();
    tree->installEventFilter(&painted);
    int ticks = 0, paintsBefore = -1, paintsDuring = 0;
    bool modal = true, shot = false;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        TztProgressfrm* p = ShownProgress();
        if (!p) return;
        ++ticks;
        modal = modal && QApplication::activeModalWidget() == p;
        if (paintsBefore < 0) paintsBefore = painted.paints;
        paintsDuring = painted.paints - paintsBefore;
        tree->update();
        if (!shot && !p->ProgressBar->isHidden() && p->ProgressBar->value() > 0) {
            shot = true;
            kvtest::SaveShot("import_progress");
        }
    });
    tick.start();
    QVERIFY(w->Command(Cmd::ImportDataAction)->isEnabled());
    w->Command(Cmd::ImportDataAction)->trigger();
    tick.stop();
    answer.stop();

    QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
    QVERIFY2(paintsDuring > 0, qPrintable(QString::number(paintsDuring)));
    QVERIFY(modal);
    QVERIFY(!ShownProgress());
    QCOMPARE(w->Data().Contents()->contacts.Count(), std::size_t(kCards) + 1);
    QCOMPARE(prompts.asked().size(), std::size_t(1));
    QCOMPARE(prompts.asked()[0].text,
             QString("Импорт данных завершен.\r\nИмпортировано %1 записей.").arg(kCards));
    QVERIFY(w->DataModified());
    QTest::qWait(300);
    kvtest::SaveShot("import_done");

    tree->removeEventFilter(&painted);
    w->FormDestroy();
    // The records go after the window that shows them.
    const auto records = w->TakeData();
    w.reset();
    IniPool().Clear();
}

QTEST_MAIN(ImportProgressTest)
#include "test_import_progress.moc"
