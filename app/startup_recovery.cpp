#include "app/startup_recovery.h"

#include <system_error>

#include "core/datetime.h"
#include "kv_strings.h"
#include "ui/msgbox.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

std::string Stamp() { return FormatDateTime("yyyymmdd-hhnnss", Now()); }

void KeepDamagedFileAside(const fs::path& folder) {
    const fs::path file = folder / "Zt.zt";
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    fs::path aside = folder / ("Zt.zt.damaged-" + Stamp());
    for (int n = 1; fs::exists(aside, ec); ++n) aside = folder / ("Zt.zt.damaged-" + Stamp() + "-" + std::to_string(n));
    fs::copy_file(file, aside, ec);
    fs::permissions(aside, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
}

}  // namespace

FailedLoadChoice AnswerFailedLoad(QWidget* owner, const fs::path& folder) {
    KeepDamagedFileAside(folder);
    if (ConfirmYesNo(owner, LoadStr(Str::StartLoadFailedQuestion))) return FailedLoadChoice::StartEmpty;
    const fs::path backup = folder / "Zt.~zt";
    const fs::path target = folder / "Zt.zt";
    const fs::path tmp = folder / "Zt.zt.tmp";
    std::error_code ec;
    bool ok = fs::exists(backup, ec) && fs::copy_file(backup, tmp, fs::copy_options::overwrite_existing, ec);
    if (ok) {
        fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
        fs::rename(tmp, target, ec);
        ok = !ec;
    }
    if (!ok) fs::remove(tmp, ec);
    if (ok) ShowInfo(owner, LoadStr(Str::StartRestoredFromBackup));
    else ShowError(owner, LoadStr(Str::StartRestoreFailed));
    return FailedLoadChoice::End;
}

}  // namespace kv
