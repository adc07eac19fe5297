#pragma once
// The task log: one line per fired task, kept in the data folder when the
// user asks for it (MainWindow/LogTasksExecution).  The file is UTF-8 with
// CR LF ends so a desktop text viewer shows it as written.
#include <filesystem>
#include <string_view>

namespace kv {

// The option that turns the log on; loaded with the main window's settings.
void SetLogTasksExecution(bool on);
bool LogTasksExecution();

// The log file: "kvarnel.tasklog.txt" in the data folder.  The start code
// names the folder once the data folder is known.
void SetTaskLogFolder(const std::filesystem::path& folder);
std::filesystem::path TaskLogFileName();

// Appends "<yyyy-mm-dd hh:nn:ss.zzz> \t<text>\r\n" (text in Windows-1251,
// written as UTF-8).  True when the line was written; false when the option
// is off, no folder is known, or the write failed.  GUI thread only.
bool WriteTaskLog(std::string_view text);

}  // namespace kv
