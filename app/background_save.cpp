/*
 * Runs a save on the session's worker and hands its result back here: the worker only queues
 * Collect on this object's thread, and Collect finishes the session's save and calls the stored
 * callback once.
 */
#include "app/background_save.h"

#include <utility>

namespace kv {

BackgroundSave::~BackgroundSave() {
    if (session_.Saving()) session_.FinishSave();
}

bool BackgroundSave::Start(std::unique_ptr<DataFileContents> copy, std::string keyText,
                           std::function<void(const SaveResult&)> finished) {
    Collect();
    finished_ = std::move(finished);
    // The worker only posts: the result is taken on this thread.
    const bool started = session_.SaveInBackground(std::move(copy), std::move(keyText), [this] {
        QMetaObject::invokeMethod(this, [this] { Collect(); }, Qt::QueuedConnection);
    });
    // Nothing was started, so no later Collect may call this callback.
    if (!started) finished_ = nullptr;
    return started;
}

void BackgroundSave::Collect() {
    if (!session_.Saving()) return;
    const SaveResult result = session_.FinishSave();
    if (auto finished = std::exchange(finished_, nullptr)) finished(result);
}

}  // namespace kv
