// Backup copies: the user's backup command, the daily automatic backup, and
// restoring or synchronising the data from a backup file.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <functional>
#include <sstream>

#include "app/detail_pane.h"
#include "app/group_tree.h"
#include "app/progress.h"
#include "app/record_lists.h"
#include "app/settings_io.h"
#include "app/window_feature.h"
#include "core/durable_file.h"
#include "core/datafile.h"
#include "core/event_date.h"
#include "core/format.h"
#include "dialogs/sync_options_dialog.h"
#include "exchange/backup_file.h"
#include "exchange/restore_sync.h"
#include "kv_strings.h"
#include "ui/file_dialog.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

// The writer's and the reader's progress, shown in the feature's progress window.
class WindowProgress : public TBackupProgress {
public:
    explicit WindowProgress(ProgressHost& host) : host_(host) {}
    void ShowProgress(const std::string& caption) override { host_.Show(ToQ(caption)); }
    void SetProgress(int position, int total) override { host_.Set(position, total); }

private:
    ProgressHost& host_;
};

struct ProgressCloser {
    ProgressHost& host;
    ~ProgressCloser() { host.Hide(); }
};

// "Description|*.ext|..." as the file dialog's filter.
QString DialogFilter(Str filter) {
    const QStringList parts = ToQ(LoadStr(filter)).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i];
    return out.join(";;");
}

fs::path ToPath(const QString& file) { return fs::path(file.toStdString()); }

// `shown`: the user's own backup, written under the progress window.
void WriteBackup(FeatureContext& w, const fs::path& file, ProgressHost* shown) {
    DataFileContents* contents = w.Contents();
    if (!contents) return;
    ProgressHost unseen;
    ProgressHost& host = shown ? *shown : unseen;
    ProgressCloser closer{host};
    WindowProgress progress(host);
    std::string bytes;
    WriteTransportableFile(&contents->contacts, &contents->memos, &contents->tasks, shown ? &progress : nullptr,
                           bytes, &w.Options().AdditionFields);
    if (shown) host.Show(ToQ(LoadStr(Str::BkpCmdWriting)));
    SaveTransportableFile(file, bytes);
}

// The options window of a restore or synchronisation, which also lets go of
// the lists' rows before the records under them change.
class WindowSyncOptions : public TSyncOptionsWindow {
public:
    WindowSyncOptions(FeatureContext& w, ProgressHost& progress, bool replacing)
        : TSyncOptionsWindow(w.Window()), w_(w), progress_(progress), replacing_(replacing) {}

    bool Execute(TImportObject& loaded, TSyncMode mode, TSyncChoice& choice) override {
        progress_.Hide();
        return TSyncOptionsWindow::Execute(loaded, mode, choice);
    }

    void BeforeChange() override {
        w_.MainPanel().hide();
        w_.SetListsBusy(true);
        changing_ = true;
        if (!replacing_) return;
        // The records are about to be freed.
        w_.Lists().ContactModel()->SetRecords({});
        w_.Lists().MemoModel()->SetRecords({});
        w_.Lists().TaskModel()->SetRecords({});
        w_.Detail().Rebuild();
    }

    bool Changing() const { return changing_; }

private:
    FeatureContext& w_;
    ProgressHost& progress_;
    bool replacing_;
    bool changing_ = false;
};

class BackupCommands : public QObject, public WindowFeature {
public:
    BackupCommands(FeatureContext& context, TimerActions& timers) : WindowFeature(context), timers_(timers) {
        Commands().Bind(Feature::Backup, Cmd::CreateBakcupAction, [this] { CreateBackupByUser(); });
        Commands().Bind(Feature::Backup, Cmd::RestoreBakcupAction, [this] { RestoreBackup(); });
        Commands().Bind(Feature::Backup, Cmd::SynchronizeBackupAction, [this] { SynchronizeBackup(); });
        if (QMenu* menu = w_.Menu(MenuId::BackupMenu))
            QObject::connect(menu, &QMenu::aboutToShow, this, [this] { Update(); });
    }

    void Update() override {
        const bool ready = w_.TreeBuilt() && w_.Contents() && !w_.ListsBusy();
        for (Cmd cmd : {Cmd::CreateBakcupAction, Cmd::RestoreBakcupAction, Cmd::SynchronizeBackupAction})
            (*this)[cmd]->setEnabled(ready);
    }

private:
    QString ChooseFile(bool save, const QString& title) {
        if (auto& hook = w_.Hooks().chooseBackupFile) return hook(save, title);
        const QString dir = QString::fromStdString(w_.DataFolder().string());
        FileDialogRequest request;
        request.mode = save ? FileDialogRequest::Mode::SaveFile : FileDialogRequest::Mode::OpenFile;
        request.title = title;
        request.filters = {DialogFilter(save ? Str::MenuBackupDialogFilter : Str::MenuRestoreDialogFilter)};
        request.start = save ? dir + "/" + ToQ(DailyBackupFileName(Date())) : dir;
        return ChooseFileName(w_.Window(), request);
    }

    void CreateBackupByUser() {
        const QString file = ChooseFile(true, ToQ(LoadStr(Str::MenuBackupDialogTitle)));
        if (file.isEmpty()) return;
        LetWindowRepaint();
        WriteBackup(w_, ToPath(file), &progress_);
    }

    // What the closed file dialog covered is painted before the long work;
    // the user's input waits, so no command can start in between.
    static void LetWindowRepaint() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

    // Puts the window back on every way out of a restore or synchronisation:
    // the task timer on, the lists free and shown, the progress closed.
    struct Restorer {
        FeatureContext& w;
        TimerActions& timers;
        ProgressHost& progress;
        ~Restorer() {
            w.SetListsBusy(false);
            w.MainPanel().show();
            timers.SetTaskTimerRunning(true);
            progress.Hide();
            w.UpdateCommands();
        }
    };

    // The records are in place: the window shows them again, before any
    // box that reports on them, so the box does not stand over an empty
    // window.
    void ShowMainPanel() {
        progress_.Hide();
        w_.SetListsBusy(false);
        w_.MainPanel().show();
    }

    // The file read whole before anything else happens.
    static std::string ReadFile(const QString& file) {
        std::string bytes;
        if (ReadWholeFile(ToPath(file), bytes) != 0)
            throw Exception(Format(LoadStr(Str::BkpCmdCannotRead), {FromQ(file)}));
        return bytes;
    }

    // What restore and synchronise share: the file chosen and read whole
    // with the task timer held, and the data marked changed once `apply`
    // has run (also when it was declined in its confirmation).
    using Apply = std::function<void(DataFileContents&, std::istream&, WindowSyncOptions&, WindowProgress&)>;
    void FromBackupFile(Str title, bool replacing, const Apply& apply) {
        const QString file = ChooseFile(false, ToQ(LoadStr(title)));
        if (file.isEmpty()) return;
        DataFileContents* contents = w_.Contents();
        if (!contents) return;
        timers_.SetTaskTimerRunning(false);
        Restorer restorer{w_, timers_, progress_};
        LetWindowRepaint();
        progress_.Show(ToQ(LoadStr(Str::BkpCmdReading)));
        std::istringstream stream(ReadFile(file));
        WindowSyncOptions options(w_, progress_, replacing);
        WindowProgress progress(progress_);
        apply(*contents, stream, options, progress);
        w_.SetDataModified(true);
    }

    void RestoreBackup() {
        FromBackupFile(Str::BkpCmdRestoreTitle, true,
                       [this](DataFileContents& c, std::istream& stream, WindowSyncOptions& options,
                              WindowProgress& progress) {
                           StringList names;
                           int paused = 0;
                           if (!RestoreFromTransportableFile(c.contacts, c.memos, c.tasks, stream, names, options,
                                                             &progress, paused))
                               return;
                           MainSettings& o = w_.Options();
                           if (!names.empty() && GetCommaText(names) != GetCommaText(o.AdditionFields)) {
                               o.AdditionFields = names;
                               w_.Lists().SetFieldSet(w_.Lists().ContactModel()->FieldSet());
                           }
                           GroupTree& tree = w_.Tree();
                           tree.ResetGroupTree(false);
                           tree.SelectNode(tree.MemosRoot());
                           tree.SelectNode(tree.ContactsRoot());
                           ShowMainPanel();
                           if (paused > 0) ShowInfo(w_.Window(), PausedTasksText(paused));
                       });
    }

    void SynchronizeBackup() {
        FromBackupFile(Str::BkpCmdSyncTitle, false,
                       [this](DataFileContents& c, std::istream& stream, WindowSyncOptions& options,
                              WindowProgress& progress) {
                           TSyncCounts counts;
                           if (!SynchronizeWithTransportableFile(c.contacts, c.memos, c.tasks, stream, options,
                                                                 ManCompareStep(w_.Window()), &progress, counts))
                               return;
                           ShowMainPanel();
                           ShowInfo(w_.Window(), SyncReportText(counts));
                           int changes = counts.pausedTasks;
                           for (int i = 0; i < 3; ++i) changes += counts.added[i] + counts.updated[i];
                           if (changes > 0) w_.Tree().BuildGroupTree();
                           if (counts.pausedTasks > 0) ShowInfo(w_.Window(), PausedTasksText(counts.pausedTasks));
                       });
    }

    TimerActions& timers_;
    ProgressHost progress_;
};

}  // namespace

void MakeDailyBackup(FeatureContext& w) {
    IniStore& ini = w.Ini();
    const TDateTime today = Date();
    const int day = DayOfYear(today);
    if (ini.ReadInteger("MainWindow", "LastBkpDOY", 0) == day) return;
    // Recorded first: a backup that fails is not tried again the same day.
    ini.WriteInteger("MainWindow", "LastBkpDOY", day);
    ini.Flush();
    WriteBackup(w, BackupFileName(w.Options().AutoBkpFolder, w.DataFolder(), today), nullptr);
}

std::unique_ptr<WindowFeature> NewBackupCommands(FeatureContext& context, TimerActions& timers) {
    return std::make_unique<BackupCommands>(context, timers);
}

}  // namespace kv
