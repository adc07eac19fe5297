// The end of a run whose data file cannot be written (a full disk): the user
// is told why and chooses between trying again and ending without saving.
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "app/main_data.h"
#include "app/exit_save.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "core/durable_file.h"
#include "core/lock_file.h"
#include "core/settings_pool.h"
#include "main_fixture.h"
#include "support/temp_dir.h"
#include "ui/ask.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// Answers every yes/no question through `answer`, noting the texts.
class AnsweringPrompts : public IUserPrompts {
public:
    explicit AnsweringPrompts(std::function<bool()> answer) : answer_(std::move(answer)) {}
    bool AskYesNo(QWidget*, const QString&, const QString& text) override {
        questions.push_back(text);
        return answer_();
    }
    bool AskOkCancel(QWidget*, const QString&, const QString& text) override {
        others.push_back(text);
        return false;
    }
    void Inform(QWidget*, const QString&, const QString& text) override { others.push_back(text); }
    void Warn(QWidget*, const QString&, const QString& text) override { others.push_back(text); }
    void Error(QWidget*, const QString&, const QString& text) override { others.push_back(text); }

    QStringList questions, others;

private:
    std::function<bool()> answer_;
};

// A started window whose first contact is renamed, over a disk that is full
// once FillDisk is called and has room again as soon as the user is asked.
struct ChangedOverAFullDisk {
    TempDir dir;
    std::optional<ScopedFileFaults> fullDisk;
    AnsweringPrompts prompts{[this] {
        fullDisk.reset();
        return true;
    }};
    TMainZtForm w{dir.path(), CreateMainData()};
    PromptsAttachment answering{w, prompts};

    bool Start(const char* newName) {
        WriteDataFile(dir.path(), {});
        if (!w.FormCreate()) return false;
        w.Data().Contents()->contacts[0]->fio = newName;
        w.SetDataModified(true);
        return true;
    }
    void FillDisk() { fullDisk.emplace(std::initializer_list<FileFault>{{FileStep::Write, ENOSPC, kDataFileName}}); }
    std::string FirstName() {
        DataFileContents back;
        ReadDataFile(dir.path(), back);
        return back.contacts[0]->fio.str();
    }
};

// The real data file, whose records cannot be made ready for a save while
// `failing` is set (no memory left to copy them, say).
class FailingPreparation : public IMainData {
public:
    explicit FailingPreparation(const bool& failing) : real_(CreateMainData()), failing_(failing) {}
    void Load(const fs::path& folder, StringList& settings) override { real_->Load(folder, settings); }
    const DataFileContents& PrepareSave(StringList& settings) override {
        if (failing_) throw std::bad_alloc();
        return real_->PrepareSave(settings);
    }
    std::string KeyText() const override { return real_->KeyText(); }
    void Clear() override { real_->Clear(); }
    DataFileContents* Contents() override { return real_->Contents(); }

private:
    std::unique_ptr<IMainData> real_;
    const bool& failing_;
};

}  // namespace

class SaveAtExitTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { IniPool().Clear(); }
    void fullDiskAtTheEndAsksToRetryOrEnd();
    void closingAsksBeforeTheProgramEnds();
    void exitRequestAnswersFirstThenAsks();
    void exitRequestReportsChangesThatCannotBeKept();
    void exitRequestAnswerAndQuestionAgree();
};

void SaveAtExitTest::fullDiskAtTheEndAsksToRetryOrEnd() {
    const struct {
        const char* name;
        bool retry;  // the user makes room and tries again; else ends without saving
    } cases[] = {{"retry after making room", true}, {"end without saving", false}};
    for (const auto& c : cases) {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        const std::string start = ReadBytes(dir / kDataFileName);
        std::optional<ScopedFileFaults> fullDisk;
        AnsweringPrompts prompts([&] {
            if (c.retry) fullDisk.reset();
            return c.retry;
        });
        {
            TMainZtForm w(dir.path(), CreateMainData());
            PromptsAttachment answering(w, prompts);
            QVERIFY2(w.FormCreate(), c.name);
            w.Data().Contents()->contacts[0]->fio = "changed";
            w.SetDataModified(true);
            fullDisk.emplace(std::initializer_list<FileFault>{{FileStep::Write, ENOSPC, kDataFileName}});
            w.FormDestroy();
            QVERIFY2(!w.LockHeld(), c.name);
        }
        fullDisk.reset();
        QCOMPARE(prompts.questions.size(), qsizetype(1));
        const QString& q = prompts.questions[0];
        QVERIFY2(q.startsWith(QString::fromUtf8("Невозможно сохранить файл данных.\r\n")), qPrintable(q));
        QVERIFY2(q.contains(QString::fromUtf8("на диске нет свободного места")), qPrintable(q));
        QVERIFY2(q.contains(QString::fromStdString((dir / kDataFileName).string())), qPrintable(q));
        QVERIFY2(prompts.others.isEmpty(), qPrintable(prompts.others.join("|")));
        DataFileContents back;
        ReadDataFile(dir.path(), back);
        if (c.retry) {
            QCOMPARE(back.contacts[0]->fio.str(), std::string("changed"));
            QCOMPARE(ReadBytes(dir / kBackupFileName), start);
        } else {
            // Nothing of the run was written, and nothing of before was lost.
            QCOMPARE(ReadBytes(dir / kDataFileName), start);
            QVERIFY(!fs::exists(dir / kBackupFileName));
        }
    }
}

// Closing the window saves while it can still ask: once the program has been
// told to end, a message box would close by itself, unanswered.
void SaveAtExitTest::closingAsksBeforeTheProgramEnds() {
    ChangedOverAFullDisk run;
    QVERIFY(run.Start("closed"));
    TMainZtForm& w = run.w;
    qsizetype askedBeforeEnd = -1;
    QObject::connect(&w, &TMainZtForm::exitRequested, [&] { askedBeforeEnd = run.prompts.questions.size(); });
    run.FillDisk();
    w.ExitActionExecute(true);
    QCOMPARE(askedBeforeEnd, qsizetype(1));
    QCOMPARE(run.FirstName(), std::string("closed"));
    // Written once: the end of the run has nothing left to write.
    const std::string written = ReadBytes(run.dir / kDataFileName);
    w.FormDestroy();
    QCOMPARE(ReadBytes(run.dir / kDataFileName), written);
    QCOMPARE(run.prompts.questions.size(), qsizetype(1));
}

// A second start's exit request is answered at once (it reports that the
// save failed) instead of waiting on a question; the user of the running
// copy is asked right after, before it ends.
void SaveAtExitTest::exitRequestAnswersFirstThenAsks() {
    ChangedOverAFullDisk run;
    QVERIFY(run.Start("asked"));
    TMainZtForm& w = run.w;
    int ends = 0;
    QObject::connect(&w, &TMainZtForm::exitRequested, [&] { ++ends; });
    run.FillDisk();
    w.SendMessage(MainMsg::ExitRequest);
    QVERIFY(w.Session().LastSaveFailed());
    QVERIFY(run.prompts.questions.isEmpty());
    QCOMPARE(ends, 0);
    QTRY_COMPARE(ends, 1);
    QCOMPARE(run.prompts.questions.size(), qsizetype(1));
    QCOMPARE(run.FirstName(), std::string("asked"));
    w.FormDestroy();
}

// The exit start learns whether the running copy's changes reached the
// disk: not in a run whose folder another copy holds.
void SaveAtExitTest::exitRequestReportsChangesThatCannotBeKept() {
    const struct {
        const char* name;
        bool heldByAnother, changed, kept;
    } cases[] = {
        {"may not save, changed", true, true, false},
        {"may not save, nothing changed", true, false, true},
        {"saves, changed", false, true, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        DataDirectoryLock other;
        if (c.heldByAnother) QVERIFY(other.LockDataDirectory(dir.path()));
        TMainZtForm w(dir.path(), CreateMainData());
        ScriptedPrompts prompts(w);
        QVERIFY(w.FormCreate());
        if (c.changed) {
            w.Data().Contents()->contacts[0]->fio = "changed";
            w.SetDataModified(true);
        }
        w.SendMessage(MainMsg::ExitRequest);
        QVERIFY2(ExitRequestKeptChanges(w.Session()) == c.kept, c.name);
        w.FormDestroy();
        QCOMPARE(ContactCount(dir.path()), size_t(2));
    }
}

// The answer another copy gets and what the user here is asked go together,
// whichever way the save failed: a copy told "saved" must not then stop to
// ask, and one told the user decides must ask.
void SaveAtExitTest::exitRequestAnswerAndQuestionAgree() {
    const struct {
        const char* name;
        bool diskFull, preparationFails;
    } cases[] = {{"disk full", true, false}, {"records not made ready", false, true}, {"saved", false, false}};
    for (const auto& c : cases) {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        bool failing = false;
        std::optional<ScopedFileFaults> fullDisk;
        AnsweringPrompts prompts([&] { return false; });
        TMainZtForm w(dir.path(), std::make_unique<FailingPreparation>(failing));
        PromptsAttachment answering(w, prompts);
        QVERIFY2(w.FormCreate(), c.name);
        w.Data().Contents()->contacts[0]->fio = "changed";
        w.SetDataModified(true);
        qsizetype askedBeforeEnd = -1;
        QObject::connect(&w, &TMainZtForm::exitRequested, [&] { askedBeforeEnd = prompts.questions.size(); });
        failing = c.preparationFails;
        if (c.diskFull) fullDisk.emplace(std::initializer_list<FileFault>{{FileStep::Write, ENOSPC, kDataFileName}});
        w.SendMessage(MainMsg::ExitRequest);
        const InstanceChannel::ExitOutcome answer = ExitRequestOutcome(w.Session());
        QTRY_VERIFY2(askedBeforeEnd >= 0, c.name);
        const bool failed = c.diskFull || c.preparationFails;
        QVERIFY2((answer == InstanceChannel::ExitOutcome::Saved) == !failed, c.name);
        QVERIFY2((answer == InstanceChannel::ExitOutcome::NotSavedUserAsked) == (askedBeforeEnd == 1), c.name);
        w.FormDestroy();
        QVERIFY2(prompts.questions.size() == (failed ? 1 : 0), c.name);
    }
}

int main(int argc, char** argv) {
    kv::TZtApplication app(argc, argv);
    SaveAtExitTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_save_at_exit.moc"
