#pragma once
// One running copy per user.  The first start holds an flock lock in the
// user's runtime folder and listens on a local socket beside it; a later
// start connects and hands over one request line: EXIT, FIND or SHOW.  The
// first copy answers "OK" to FIND and SHOW on receipt and to EXIT once it
// has saved ("NOT SAVED" when what changed could not be kept).  A copy that
// answered an EXIT and ends now keeps that connection open until the
// process itself is gone (the kernel closes it last, after every file the
// run wrote and every lock it held), so a start with EXIT that waits for the
// connection to close knows the data folder is finished with.
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace kv {

enum class InstanceRequest { Exit, Find, Show };

QByteArray InstanceRequestText(InstanceRequest r);

// $XDG_RUNTIME_DIR, or, when it is unset, a private folder of the user's own
// (created 0700 and refused when someone else owns it or others may enter).
QString InstanceRuntimeFolder(QString* error = nullptr);

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(InstanceRequest)>;
    // Which requests the handler is ready for: an EXIT can be carried out
    // from the first moment (while the start still asks its questions),
    // FIND and SHOW need the main window.
    enum class Serving { ExitOnly, All };
    // What became of an EXIT, asked once the handler has run it.
    enum class ExitOutcome {
        Saved,              // on disk; the copy ends now
        NotSaved,           // what changed is lost (a run that may not save); the copy ends now
        NotSavedUserAsked,  // the save failed; the copy's user decides what now
    };

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Takes the per-user lock; false when another copy holds it (or the
    // runtime folder is unusable, reported in *error).
    bool TryBecomeFirst(QString* error = nullptr);
    // Starts listening, and listens again whenever the listening socket is
    // lost (the toolkit closes it when no descriptor is left to accept a
    // connection with).  Requests wait in arrival order until a handler ready
    // for them is set.  FIND and SHOW are answered on receipt and carried out
    // once served; an EXIT whose sender hangs up meanwhile is dropped.
    bool Listen();
    // A copy that is ending answers no more requests (those waiting for the
    // window are dropped), then lets the next start take its place as
    // soon as its last file is written.
    void StopListening();
    void Release();
    // From a start that found the lock held by a copy that no longer
    // answers (one finishing its exit): waits up to timeoutMs for the lock.
    bool WaitToBecomeFirst(int timeoutMs);
    // The handler runs on the GUI thread.
    void SetHandler(Handler handler, Serving serving = Serving::All);
    // The main window is up: FIND and SHOW are served too.
    void ServeAll();
    // Requests received and not served yet.
    size_t Waiting() const { return pending_.size(); }
    // Asked after the handler has run an EXIT; unset, Saved.
    void SetExitResult(std::function<ExitOutcome()> outcome);

    // NotSaved: an EXIT was carried out but the running copy could not save.
    // StillRunning: it saved, but had not ended within endTimeoutMs;
    // NotSavedStillRunning: neither.
    enum class SendResult { Delivered, Unreachable, NotSaved, StillRunning, NotSavedStillRunning };
    // From a second start: connect, send, wait for the answer.  With an
    // endTimeoutMs an EXIT also waits (that long at most) for the running
    // copy's process to end, unless that copy's user is left to decide.
    static SendResult Send(InstanceRequest request, int replyTimeoutMs, int endTimeoutMs = 0);

private:
    struct Pending {
        QPointer<QLocalSocket> socket;
        InstanceRequest request;
    };
    void OnNewConnection();
    void Serve();
    void Forget(const QLocalSocket* socket);
    QString folder_;
    int lockFd_ = -1;
    Handler handler_;
    Serving serving_ = Serving::All;
    std::function<ExitOutcome()> exitOutcome_;
    // FIND and SHOW wait here without their socket: they are answered.
    std::vector<Pending> pending_;
    bool ending_ = false;
    // Copies of the answered EXIT connections, deliberately never closed.
    std::vector<int> heldUntilProcessEnd_;
    QTimer relisten_;
    // Declared last, so destroyed first: the sockets it still holds go while
    // what they report on their way out can still be looked at.
    QLocalServer server_;
};

}  // namespace kv
