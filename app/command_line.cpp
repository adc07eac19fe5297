/*
 * Reads switches from the argument list and picks the data folder. Every switch query goes through
 * IndexOf, so each sees the first match in any letter case, and the value queries read the
 * argument after it. GetDataFolder tries the "wd" switch, then a portable program folder, then an
 * XDG data folder it creates.
 */
#include "app/command_line.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

int CommandLine::IndexOf(std::string_view name) const {
    const std::string wanted = UpperCase(name);
    for (size_t i = 0; i < args_.size(); ++i) {
        const std::string& a = args_[i];
        // The size check keeps a bare "-" or "/" from matching; "/MIN" matches "min", while
        // "--min" compares "-MIN" and fails.
        if (a.size() > 1 && (a[0] == '-' || a[0] == '/') && UpperCase(a.substr(1)) == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

bool CommandLine::HasSwitch(std::string_view name) const { return IndexOf(name) >= 0; }

std::optional<std::string> CommandLine::SwitchValue(std::string_view name) const {
    int i = IndexOf(name);
    if (i < 0 || i + 1 >= static_cast<int>(args_.size())) return std::nullopt;
    return args_[i + 1];
}

bool CommandLine::SwitchIsLast(std::string_view name) const {
    int i = IndexOf(name);
    return i >= 0 && i + 1 == static_cast<int>(args_.size());
}

int CommandLine::AutoSaveInterval() const {
    auto v = SwitchValue("autosave");
    int seconds = v ? StrToIntDef(*v, 60) : 60;
    // Out of range falls back to 60, not to the nearer limit: "autosave 10" and "autosave 2000"
    // both give 60.
    return (seconds < 30 || seconds > 1800) ? 60 : seconds;
}

void CommandLine::ResolvePassword(std::istream& in) {
    if (SwitchValue("password") != std::optional<std::string>("-")) return;
    std::string line;
    std::getline(in, line);
    // A line ending in CR LF loses its CR, so the password is the text as typed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    password_ = line;
}

DataFolderEnv CurrentDataFolderEnv() {
    DataFolderEnv env;
    std::error_code ec;
    // On failure the program folder stays empty and the portable check below is skipped.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) env.programFolder = exe.parent_path();
    if (const char* x = std::getenv("XDG_DATA_HOME")) env.xdgDataHome = x;
    if (const char* h = std::getenv("HOME")) env.home = h;
    return env;
}

std::filesystem::path GetDataFolder(const CommandLine& cmd, const DataFolderEnv& env,
                                    const std::function<void(const std::string&)>& warn) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (auto wd = cmd.SwitchValue("wd")) {
        if (fs::is_directory(*wd, ec)) return fs::absolute(*wd, ec);
        if (warn) warn(Format(LoadStr(Str::StartBadWorkDir), {Utf8ToCp1251(*wd)}));
    } else if (cmd.SwitchIsLast("wd") && warn) {
        warn(LoadStr(Str::StartNoWorkDirValue));
    }
    if (!env.programFolder.empty() && fs::exists(env.programFolder / "Zt.zt", ec) &&
        ::access(env.programFolder.c_str(), W_OK) == 0)
        return env.programFolder;
    // XDG says a relative XDG_DATA_HOME is to be ignored.
    fs::path base = (!env.xdgDataHome.empty() && env.xdgDataHome[0] == '/')
                        ? fs::path(env.xdgDataHome)
                        : fs::path(env.home) / ".local" / "share";
    fs::path folder = base / "kvarnel";
    // An existing folder keeps its permissions; creation errors land in ec and the path is
    // returned all the same.
    if (!fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return folder;
}

}  // namespace kv
