#pragma once
// The command line as the program understands it: a switch is "-" or "/"
// followed by its name in any letter case ("--min" is no switch); a switch
// with a value takes the next argument; the first match wins.
#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class CommandLine {
public:
    CommandLine() = default;
    // The arguments without the program's name, as the system gave them
    // (before the toolkit strips any of its own).
    explicit CommandLine(std::vector<std::string> args) : args_(std::move(args)) {}

    const std::vector<std::string>& Args() const { return args_; }
    bool HasSwitch(std::string_view name) const;
    // The argument after the switch; nullopt when the switch is absent or is
    // the last argument (SwitchIsLast tells the two apart).
    std::optional<std::string> SwitchValue(std::string_view name) const;
    bool SwitchIsLast(std::string_view name) const;

    // Seconds between automatic saves: "autosave" within 30..1800, else 60.
    int AutoSaveInterval() const;
    // The "password" value.  "-" means one line of standard input, read once
    // by ResolvePassword, so the secret need not stand in the process list.
    std::string Password() const { return password_ ? *password_ : SwitchValue("password").value_or(""); }
    void ResolvePassword(std::istream& in);

    // The switches the program acts on.
    bool HasSwitchMin() const { return HasSwitch("min"); }
    bool HasSwitchMax() const { return HasSwitch("max"); }
    bool HasSwitchCheckDates() const { return HasSwitch("checkdates"); }
    bool HasSwitchCheckTasks() const { return HasSwitch("checktasks"); }
    bool HasSwitchFind() const { return HasSwitch("find"); }
    bool HasSwitchExit() const { return HasSwitch("exit"); }
    bool HasSwitchDebug() const { return HasSwitch("debug"); }

private:
    int IndexOf(std::string_view name) const;
    std::vector<std::string> args_;
    std::optional<std::string> password_;
};

// The data folder: "wd" when that folder exists; else the program's folder
// when it is writable and already holds "Zt.zt" (a portable copy); else
// $XDG_DATA_HOME/kvarnel (~/.local/share/kvarnel), created 0700 when missing.
// A bad "wd" is reported through warn (Windows-1251 text) once.
struct DataFolderEnv {
    std::filesystem::path programFolder;
    std::string xdgDataHome;  // empty when unset
    std::string home;
};
DataFolderEnv CurrentDataFolderEnv();
std::filesystem::path GetDataFolder(const CommandLine& cmd, const DataFolderEnv& env,
                                    const std::function<void(const std::string&)>& warn);

}  // namespace kv
