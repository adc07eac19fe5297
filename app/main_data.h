#pragma once
// What the main window needs of the data file: load everything, save
// everything, forget everything.  The real one works on the record lists and
// the data file of the core; tests may stand in their own.
#include <filesystem>
#include <memory>
#include <string>

#include "core/strlist.h"

namespace kv {

struct DataFileContents;

class IMainData {
public:
    virtual ~IMainData() = default;
    // Fills the lists and `settings` from folder/"Zt.zt"; throws kv::Exception
    // (or any std::exception) when the file cannot be read or is damaged.
    virtual void Load(const std::filesystem::path& folder, StringList& settings) = 0;
    // Writes the whole data set.  makeBackupCopy: the first save of a run
    // first turns the old file into "Zt.~zt"; it is cleared once done.
    virtual void Save(const std::filesystem::path& folder, StringList& settings, bool& makeBackupCopy) = 0;
    // True when the last Save raised: the running copy could not save.
    virtual bool LastSaveFailed() const { return false; }
    // Frees every record.
    virtual void Clear() = 0;
    // True when the last Load met a file written by a newer program, which
    // must then never be saved over.
    virtual bool NewerVersion() const { return false; }
    // The records themselves, for the lists of the window (none in a stand-in).
    virtual DataFileContents* Contents() { return nullptr; }
};

// The data file of the core; the cipher key is the setting
// "Global Settings"/"DataFileKey" of the settings file.
std::unique_ptr<IMainData> CreateMainData();

}  // namespace kv
