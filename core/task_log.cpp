/*
 * Holds the task-log switch and folder and appends one timestamped line per call: WriteTaskLog
 * checks the switch, then the folder, then converts the Windows-1251 line to UTF-8 and appends it.
 */
#include "core/task_log.h"

#include <atomic>
#include <mutex>


#include "core/datetime.h"
#include "core/durable_file.h"
#include "core/format.h"
#include "core/text1251.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

std::atomic<bool> g_logTasks{false};

struct FolderSlot {
    std::mutex lock;
    fs::path folder;
};

FolderSlot& Folder() {
    static FolderSlot slot;
    return slot;
}

}  // namespace

void SetLogTasksExecution(bool on) { g_logTasks = on; }
bool LogTasksExecution() { return g_logTasks; }

void SetTaskLogFolder(const fs::path& folder) {
    std::lock_guard<std::mutex> guard(Folder().lock);
    Folder().folder = folder;
}

fs::path TaskLogFileName() {
    std::lock_guard<std::mutex> guard(Folder().lock);
    // An unset or empty folder gives an empty path, which WriteTaskLog takes as no log file.
    if (Folder().folder.empty()) return {};
    return Folder().folder / "kvarnel.tasklog.txt";
}

bool WriteTaskLog(std::string_view text) {
    if (!LogTasksExecution()) return false;
    const fs::path name = TaskLogFileName();
    if (name.empty()) return false;
    try {
        const std::string line =
            Cp1251ToUtf8(Format("%s \t%s\r\n",
                                {FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Now()), text}));
        // AppendLocked returning 0 counts as written; an exception from formatting, conversion or
        // the append becomes false.
        return AppendLocked(name, line) == 0;
    } catch (...) {
        return false;
    }
}

}  // namespace kv
