#include "platform/program_start.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <unistd.h>
#include <vector>

#include "core/format.h"
#include "core/reminder.h"
#include "core/text1251.h"
#include "kv_strings.h"
#include "platform/shell_open.h"

namespace kv {

namespace {
QString FromCp1251(const std::string& text) { return QString::fromStdString(Cp1251ToUtf8(text)); }
}  // namespace

ProgramStart StartCommandLine(IShellOpen& shell, const std::string& command, const OpenRefused& refusedLater) {
    std::string program;
    std::vector<std::string> args;
    SplitTaskCommand(command, program, args);
    QStringList arguments;
    for (const std::string& a : args) arguments << FromCp1251(a);
    return StartProgramWithArgs(shell, FromCp1251(program), arguments, refusedLater);
}

ProgramStart StartProgramWithArgs(IShellOpen& shell, const QString& program, const QStringList& arguments,
                                  const OpenRefused& refusedLater) {
    if (program.trimmed().isEmpty()) return {false, ENOENT};
    const QFileInfo info(program);
    if (arguments.isEmpty() && info.exists() && (info.isDir() || !info.isExecutable())) {
        // No handler for the type leaves nothing the system could run.
        if (shell.OpenFile(info.absoluteFilePath(), refusedLater)) return {true, 0};
        return {false, ENOEXEC};
    }
    const QString path = program.contains('/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) return {false, ENOENT};
    // The process starter reports only that exec failed; the reason is asked
    // of the system beforehand.
    if (::access(QFile::encodeName(path).constData(), X_OK) != 0) return {false, errno};
    if (QFileInfo(path).isDir()) return {false, EISDIR};
    if (shell.StartProgram(path, arguments)) return {true, 0};
    // Executable by its mode, yet exec refused it: no interpreter line or a
    // foreign binary.
    return {false, ENOEXEC};
}

std::string ProgramStartErrorText(int error) {
    return Format(LoadStr(Str::TaskEdRunError), {error, error});
}

}  // namespace kv
