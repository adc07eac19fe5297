#pragma once
// Starting a program from a command line that a user typed or a task holds.
// The line is split into a program and its arguments and started directly,
// never through a shell; a file that is not executable (a document) goes to
// the desktop's handler for its type.  A failure carries the system's error
// number, so the user can tell a missing program from a forbidden one.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace kv {

class IShellOpen;
// Told when the desktop turns down later a document it first took.
using OpenRefused = std::function<void()>;

struct ProgramStart {
    bool ok = false;
    int error = 0;  // errno value when !ok
};

// A command line in Windows-1251 (quoted program path, blank-separated
// arguments with double quotes grouping).
ProgramStart StartCommandLine(IShellOpen& shell, const std::string& command, const OpenRefused& refusedLater = {});
// The program resolved on PATH when it has no '/'.  A document given
// without arguments is opened, not started.  Both go through `shell`.
ProgramStart StartProgramWithArgs(IShellOpen& shell, const QString& program, const QStringList& arguments,
                                  const OpenRefused& refusedLater = {});

// "При запуске программы произошла ошибка.\r\nКод ошибки: ..." for the
// error number.
std::string ProgramStartErrorText(int error);

}  // namespace kv
