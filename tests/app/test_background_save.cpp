// A save written on a worker: its result reaches the one who started it on
// the window's thread exactly once, whether the event loop collects it or a
// later save collects it first; and the object it reports to does not go
// while the worker still has to report.
#include <QtTest>
#include <memory>
#include <vector>

#include "app/background_save.h"
#include "core/data_session.h"
#include "core/datafile.h"
#include "main_fixture.h"
#include "support/temp_dir.h"

using namespace kv;
using namespace kvtest;

namespace {

// A folder's session, taken and accepted as a first start's is.
struct Session {
    TempDir dir;
    DataSession session;
    Session() {
        session.Open(dir.path());
        session.Accept(false);
    }
};

std::unique_ptr<DataFileContents> Named(const char* fio) {
    DataFileContents c;
    auto r = std::make_unique<TAddressRecord>();
    r->fio = fio;
    c.contacts.Add(std::move(r));
    return CopyForSave(c);
}

}  // namespace

class BackgroundSaveTest : public QObject {
    Q_OBJECT
private slots:
    void eachResultReachesItsStarterOnce() {
        Session s;
        BackgroundSave saver(s.session);
        std::vector<std::string> heard;
        auto note = [&heard](const char* who) {
            return [&heard, who](const SaveResult& r) { heard.push_back(std::string(who) + (r.ok ? " ok" : " failed")); };
        };
        QVERIFY(saver.Start(Named("first"), kDefaultDataFileKey, note("first")));
        // A second save collects the first before it starts.
        QVERIFY(saver.Start(Named("second"), kDefaultDataFileKey, note("second")));
        QCOMPARE(heard, std::vector<std::string>{"first ok"});
        QTRY_COMPARE(heard.size(), size_t(2));
        QCOMPARE(heard.back(), std::string("second ok"));
        // Nothing on its way: collecting again reports nothing twice.
        saver.Collect();
        QCoreApplication::processEvents();
        QCOMPARE(heard.size(), size_t(2));
        DataFileContents back;
        ReadDataFile(s.dir.path(), back);
        QCOMPARE(back.contacts[0]->fio.str(), std::string("second"));
    }

    void nothingStartsWhileSavingIsOff() {
        TempDir dir;
        DataSession session;  // never opened: this run may not save
        BackgroundSave saver(session);
        bool heard = false;
        QVERIFY(!saver.Start(Named("none"), kDefaultDataFileKey, [&heard](const SaveResult&) { heard = true; }));
        saver.Collect();
        QCoreApplication::processEvents();
        QVERIFY(!heard);
        QVERIFY(!session.Saving());
    }

    // The worker posts to the object when it is done; an object gone before
    // that would be written to after it was freed.
    void goingAwayWaitsForTheWorker() {
        Session s;
        for (int round = 0; round < 20; ++round) {
            auto saver = std::make_unique<BackgroundSave>(s.session);
            QVERIFY(saver->Start(Named("gone"), kDefaultDataFileKey, [](const SaveResult&) {}));
            saver.reset();
            QVERIFY(!s.session.Saving());
        }
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(BackgroundSaveTest)
#include "test_background_save.moc"
