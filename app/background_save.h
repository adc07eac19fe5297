#pragma once
// The data file written on a worker while the window goes on.  The session
// writes; this hands the result back on the window's thread to whoever
// started the save.  Every later save and the end of the run collect it
// first, so the one who started it always hears how it went, and only once.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "core/data_session.h"

namespace kv {

class BackgroundSave : public QObject {
public:
    explicit BackgroundSave(DataSession& session) : session_(session) {}
    // Waits for a save on its way: the worker must not outlive the object
    // it reports to.
    ~BackgroundSave() override;
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;

    // Starts writing `copy` (from CopyForSave); `finished` runs on this
    // object's thread once the file is written or the save failed.  False,
    // starting nothing, while saving is off.  A save still on its way is
    // collected first.
    bool Start(std::unique_ptr<DataFileContents> copy, std::string keyText,
               std::function<void(const SaveResult&)> finished);
    // Waits for the save on its way, if any, and hands its result on.
    void Collect();

private:
    DataSession& session_;
    std::function<void(const SaveResult&)> finished_;
};

}  // namespace kv
