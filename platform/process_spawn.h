#pragma once
// Starting programs without copying the program's memory map.  fork()
// copies the page tables of the whole process before the exec: with a
// million records loaded (several gigabytes) that stops the calling thread
// for a few hundred milliseconds each time, and a task that runs a program
// fires on the window's thread.  posix_spawn borrows the memory until the
// exec instead, so the cost no longer grows with the data.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

namespace kv {

// Starts `program` (looked up on PATH when it has no '/') with `arguments`
// passed as they are, never through a shell, from `workingDirectory` when
// one is given.  The program gets its own session, our three standard
// channels and no other descriptor of ours, and runs on after we end; its
// exit is collected by the one reaper thread that watches every program we
// start, so it leaves no zombie.  False, with errno set, when it could not be
// started (exec refused included).
bool SpawnDetached(const QString& program, const QStringList& arguments, const QString& workingDirectory = {});

struct SpawnedOutput {
    bool finished = false;  // ended on its own within the time allowed
    int exitCode = -1;      // its exit code when it ended normally
    QByteArray output;      // what it wrote to its standard output
};

// Runs `program` as SpawnDetached does, with nothing on its standard input,
// and waits up to `timeoutMs` for it to end, reading its standard output.
// One that runs longer is killed with its whole process group (its session:
// whatever it started and left in it goes too).  Waits on the calling
// thread: never call it on the window's.
SpawnedOutput SpawnAndRead(const QString& program, const QStringList& arguments, int timeoutMs);

// SpawnAndRead without the wait: returns at once, and `done` gets the result
// later as a queued call on the thread of `context` (the calling thread's
// object), never from within this call.  Nothing is delivered once `context`
// is gone; the program is still ended at its time.
void SpawnAndReadAside(const QString& program, const QStringList& arguments, int timeoutMs, QObject* context,
                       std::function<void(const SpawnedOutput&)> done);

}  // namespace kv
