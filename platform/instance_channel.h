#pragma once
// One running copy per user.  The first start holds an flock lock in the
// user's runtime folder and listens on a local socket beside it; a later
// start connects and hands over one request line: EXIT, FIND or SHOW.  The
// first copy answers "OK" to FIND and SHOW on receipt and to EXIT once it
// has saved.  After that "OK" it keeps the EXIT connection open until the
// process itself is gone (the kernel closes it last, after every file the
// run wrote and every lock it held), so a start with EXIT that waits for the
// connection to close knows the data folder is finished with.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>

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

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Takes the per-user lock; false when another copy holds it (or the
    // runtime folder is unusable, reported in *error).
    bool TryBecomeFirst(QString* error = nullptr);
    // Starts listening.  Requests wait in arrival order until a handler is set.
    bool Listen();
    // A copy that is ending answers no more requests, then lets the next
    // start take its place as soon as its last file is written.
    void StopListening();
    void Release();
    // From a start that found the lock held by a copy that no longer
    // answers (one finishing its exit): waits up to timeoutMs for the lock.
    bool WaitToBecomeFirst(int timeoutMs);
    // The handler runs on the GUI thread.
    void SetHandler(Handler handler);
    // Asked after the handler has run an EXIT: false when the running copy
    // could not save, which the second start then reports.
    void SetExitResult(std::function<bool()> saved);

    // NotSaved: an EXIT was carried out but the running copy could not save.
    // StillRunning: it saved, but had not ended within endTimeoutMs.
    enum class SendResult { Delivered, Unreachable, NotSaved, StillRunning };
    // From a second start: connect, send, wait for the answer.  With an
    // endTimeoutMs an EXIT that was answered "OK" also waits (that long at
    // most) for the running copy's process to end.
    static SendResult Send(InstanceRequest request, int replyTimeoutMs, int endTimeoutMs = 0);

private:
    void OnNewConnection();
    void Serve();
    QString folder_;
    int lockFd_ = -1;
    QLocalServer server_;
    Handler handler_;
    std::function<bool()> exitSaved_;
    struct Pending { class QLocalSocket* socket; InstanceRequest request; };
    std::vector<Pending> pending_;
    bool ending_ = false;
    // Copies of the answered EXIT connections, deliberately never closed.
    std::vector<int> heldUntilProcessEnd_;
};

}  // namespace kv
