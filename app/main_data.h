#pragma once
// What the main window needs of the data file: load everything, hand over
// everything to save, forget everything.  The real one works on the record
// lists and the data file of the core; tests may stand in their own.  The
// data session (core/data_session.h) does the writing.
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
    // Everything a save writes, as it stands now: `settings` stamped with
    // the time of this save, and the records.
    virtual const DataFileContents& PrepareSave(StringList& settings) = 0;
    // The cipher key text of the data file.
    virtual std::string KeyText() const = 0;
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
