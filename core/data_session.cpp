#include "core/data_session.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>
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

template <class List, class Copy>
void CopyRecords(const List& from, List& to, Copy copy) {
    to.Reserve(from.Count());
    for (std::size_t i = 0; i < from.Count(); ++i) to.Add(copy(*from[i]));
}

// The window waits while the contacts are copied (about 0.3 us a contact on
// one core), so a list of a million is cut into slices copied on several
// cores; the sources are only read, and the shared texts count their users
// atomically.  Smaller lists stay on one core: starting threads and sharing
// the counters would cost more than they save.
void CopyContacts(const TAddressList& from, TAddressList& to) {
    constexpr std::size_t kSliceAtLeast = 131072;
    const std::size_t count = from.Count();
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t slices = std::min<std::size_t>({cores, 8, count / kSliceAtLeast});
    if (slices < 2) {
        CopyRecords(from, to, CopyContact);
        return;
    }
    std::vector<std::vector<std::unique_ptr<TAddressRecord>>> parts(slices);
    std::vector<std::exception_ptr> failures(slices);
    auto copySlice = [&](std::size_t slice) {
        try {
            const std::size_t begin = count * slice / slices, end = count * (slice + 1) / slices;
            auto& part = parts[slice];
            part.reserve(end - begin);
            for (std::size_t i = begin; i < end; ++i) part.push_back(CopyContact(*from[i]));
        } catch (...) {
            failures[slice] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t slice = 1; slice < slices; ++slice) {
        try {
            helpers.emplace_back(copySlice, slice);
        } catch (const std::system_error&) {
            copySlice(slice);  // no thread to be had: this one does it
        }
    }
    copySlice(0);
    for (auto& t : helpers) t.join();
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
    to.Reserve(count);
    for (auto& part : parts)
        for (auto& record : part) to.Add(std::move(record));
}

}  // namespace

std::string SaveErrorText(const std::exception& e) {
    if (const auto* file = dynamic_cast<const EFileError*>(&e))
        return Format(LoadStr(Str::MainSaveFailedReason),
                      {Utf8ToCp1251(file->File().string()), std::string(std::strerror(file->Error()))});
    return e.what();
}

std::unique_ptr<DataFileContents> CopyForSave(const DataFileContents& contents) {
    auto copy = std::make_unique<DataFileContents>();
    copy->version = contents.version;
    copy->settings = contents.settings;
    copy->clearPasswordOnDisk = contents.clearPasswordOnDisk;
    CopyContacts(contents.contacts, copy->contacts);
    CopyRecords(contents.memos, copy->memos, CopyByAssign<TMemosRecord>);
    CopyRecords(contents.tasks, copy->tasks, CopyByAssign<TReminderRecord>);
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
