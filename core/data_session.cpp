#include "core/data_session.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/debug_log.h"
#include "core/durable_file.h"
#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"
#include "core/reminder.h"

namespace kv {

namespace {

// Field by field, as SaveToStream writes them: Assign would first repair a
// malformed identifier, which a save writes as it is.  Contacts are most of
// a data file, so this is the copy the window waits for: the texts are
// shared, not copied.
std::unique_ptr<TAddressRecord> CopyContact(const TAddressRecord& from) {
    auto to = std::make_unique<TAddressRecord>(TAddressRecord::kToBeRead);
    to->id = from.id;
    to->display_style = from.display_style;
    to->icon = from.icon;
    to->flag = from.flag;
    to->spec = from.spec;
    to->creation = from.creation;
    to->modification = from.modification;
    to->fio = from.fio;
    to->address = from.address;
    to->phones = from.phones;
    to->emails = from.emails;
    to->webs = from.webs;
    to->comment = from.comment;
    to->additions = from.additions;
    to->dates = from.dates;
    to->default_mail = from.default_mail;
    to->default_dial = from.default_dial;
    to->default_web = from.default_web;
    to->group = from.group;
    return to;
}

template <class Record>
std::unique_ptr<Record> CopyByAssign(const Record& from) {
    const TRecordID stored = from.id;
    auto to = std::make_unique<Record>();
    to->Assign(from);
    from.id = stored;
    to->id = stored;
    return to;
}

// One list's copy, cut into slices that any thread may take.  Each slice
// fills its own part; Finish puts the parts together in order.
template <class List, class Copy>
class SlicedCopy {
public:
    using Record = std::remove_pointer_t<decltype(std::declval<const List&>()[0])>;

    SlicedCopy(const List& from, List& to, Copy copy, std::size_t slices)
        : from_(from), to_(to), copy_(copy), parts_(slices) {}

    std::size_t Slices() const { return parts_.size(); }
    void CopySlice(std::size_t slice) {
        const std::size_t count = from_.Count(), slices = parts_.size();
        const std::size_t begin = count * slice / slices, end = count * (slice + 1) / slices;
        auto& part = parts_[slice];
        part.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) part.push_back(copy_(*from_[i]));
    }
    void Finish() {
        to_.Reserve(from_.Count());
        for (auto& part : parts_)
            for (auto& record : part) to_.Add(std::move(record));
    }

private:
    const List& from_;
    List& to_;
    Copy copy_;
    std::vector<std::vector<std::unique_ptr<Record>>> parts_;
};

// The window waits while the records are copied (about 0.3 us a contact or
// task on one core), so the lists are cut into slices of at least
// kSliceAtLeast records, and as many threads as there are cores (up to
// eight) take slices from all three lists until none is left.  The sources
// are only read (apart from each record's own identifier, which one slice
// alone touches), and the shared texts count their users atomically.  A small
// file stays on this thread: starting threads would cost more than they save.
void CopyRecordLists(const DataFileContents& from, DataFileContents& to) {
    constexpr std::size_t kSliceAtLeast = 16384;
    const std::size_t cores = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    const auto slicesOf = [&](std::size_t count) {
        return std::clamp<std::size_t>(count / kSliceAtLeast, 1, 4 * cores);
    };
    SlicedCopy contacts(from.contacts, to.contacts, CopyContact, slicesOf(from.contacts.Count()));
    SlicedCopy memos(from.memos, to.memos, CopyByAssign<TMemosRecord>, slicesOf(from.memos.Count()));
    SlicedCopy tasks(from.tasks, to.tasks, CopyByAssign<TReminderRecord>, slicesOf(from.tasks.Count()));
    const std::size_t total = contacts.Slices() + memos.Slices() + tasks.Slices();

    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> failures(total);
    auto work = [&] {
        for (std::size_t job; (job = next.fetch_add(1, std::memory_order_relaxed)) < total;) {
            try {
                if (job < contacts.Slices())
                    contacts.CopySlice(job);
                else if ((job -= contacts.Slices()) < memos.Slices())
                    memos.CopySlice(job);
                else
                    tasks.CopySlice(job - memos.Slices());
            } catch (...) {
                failures[job] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t records = from.contacts.Count() + from.memos.Count() + from.tasks.Count();
    const std::size_t threads = records < 2 * kSliceAtLeast ? 1 : std::min(cores, total);
    for (std::size_t i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those there are do the rest
        }
    }
    work();
    for (auto& t : helpers) t.join();
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
    contacts.Finish();
    memos.Finish();
    tasks.Finish();
}

}  // namespace

std::string SaveErrorText(const std::exception& e) {
    if (const auto* file = dynamic_cast<const EFileError*>(&e))
        return FileNotWrittenText(*file);
    return e.what();
}

std::unique_ptr<DataFileContents> CopyForSave(const DataFileContents& contents) {
    auto copy = std::make_unique<DataFileContents>();
    copy->version = contents.version;
    copy->settings = contents.settings;
    copy->clearPasswordOnDisk = contents.clearPasswordOnDisk;
    CopyRecordLists(contents, *copy);
    return copy;
}

DataSession::~DataSession() {
    if (worker_.joinable()) worker_.join();
}

bool DataSession::Open(const std::filesystem::path& folder) {
    folder_ = folder;
    state_ = SessionState::Opening;
    return lock_.LockDataDirectory(folder_);
}

bool DataSession::NothingToLoad() const {
    std::error_code ec;
    return !std::filesystem::exists(folder_ / kDataFileName, ec) &&
           !std::filesystem::exists(folder_ / kBackupFileName, ec);
}

SessionState DataSession::Accept(bool newerFormat) {
    newerFormat_ = newerFormat;
    state_ = newerFormat || !LockHeld() ? SessionState::ReadOnly : SessionState::Loaded;
    return state_;
}

SessionState DataSession::StartEmpty() {
    // The file that failed to load is no copy worth keeping over the last
    // good one.
    makeBackupCopy_ = false;
    state_ = LockHeld() ? SessionState::StartedEmpty : SessionState::ReadOnly;
    return state_;
}

void DataSession::Abandon() {
    state_ = SessionState::Abandoned;
    lock_.UnlockDataDirectory();
}

SaveResult DataSession::Write(const DataFileContents& contents, std::string_view keyText) {
    try {
        SaveDataFile(folder_, keyText, contents, makeBackupCopy_);
        return {};
    } catch (const std::exception& e) {
        LogDebugFmt("SAVE: %s", {e.what()});
        return {false, SaveErrorText(e)};
    }
}

bool DataSession::Save(const DataFileContents& contents, std::string_view keyText) {
    FinishSave();
    if (!MayStore()) return false;
    const std::uint64_t taken = changes_;
    lastSaveFailed_ = true;
    SaveDataFile(folder_, keyText, contents, makeBackupCopy_);
    lastSaveFailed_ = false;
    savedChanges_ = std::max(savedChanges_, taken);
    return true;
}

bool DataSession::SaveInBackground(std::unique_ptr<DataFileContents> copy, std::string keyText,
                                   std::function<void()> finished) {
    FinishSave();
    if (!MayStore()) return false;
    savingChanges_ = changes_;
    workerCopy_ = std::move(copy);
    auto run = [this, key = std::move(keyText), finished = std::move(finished)] {
        workerResult_ = Write(*workerCopy_, key);
        // The copy is freed here too, off the window's thread.
        workerCopy_.reset();
        if (finished) finished();
    };
    pending_ = true;
    try {
        worker_ = std::thread(run);
    } catch (const std::system_error&) {
        run();  // no thread to be had; FinishSave collects the result as usual
    }
    return true;
}

SaveResult DataSession::FinishSave() {
    if (!pending_) return {};
    if (worker_.joinable()) worker_.join();
    pending_ = false;
    SaveResult result = std::move(workerResult_);
    workerResult_ = {};
    lastSaveFailed_ = !result.ok;
    if (result.ok) savedChanges_ = std::max(savedChanges_, savingChanges_);
    return result;
}

void DataSession::NoteSavedForExit() {
    savedForExit_ = !lastSaveFailed_;
    savedForExitAt_ = changes_;
}

bool DataSession::FinalSaveNeeded() const {
    return MayStore() && !finalSaveSkipped_ && !(savedForExit_ && savedForExitAt_ == changes_);
}

void DataSession::End() {
    FinishSave();
    if (state_ != SessionState::Abandoned) lock_.UnlockDataDirectory();
    state_ = SessionState::Ended;
}

}  // namespace kv
