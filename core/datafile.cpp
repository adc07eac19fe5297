#include "core/datafile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/debug_log.h"
#include "core/durable_file.h"
#include "core/rc5.h"
#include "core/record_id.h"
#include "core/settings_pool.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {
namespace {

// The smallest stored record is far above this; the bound only keeps a
// damaged count from reserving more than the file could ever hold.
constexpr std::size_t kMinRecordBytes = 8;
// A save hands the plain stream to the cipher in pieces of about this size.
constexpr std::size_t kSavePiece = 1024 * 1024;

std::size_t ReadCount(TMemoryStream& s) {
    const std::int32_t n = StreamReadInteger(s);
    if (n < 0 || static_cast<std::size_t>(n) > s.Remaining() / kMinRecordBytes) throw EReadError();
    return static_cast<std::size_t>(n);
}

template <class Record, class List>
void ReadRecords(TMemoryStream& s, int version, List& list) {
    list.Clear();
    const std::size_t count = ReadCount(s);
    list.Reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto record = std::make_unique<Record>();
        record->LoadFromStream(s, version);
        list.Add(std::move(record));
    }
}

}  // namespace

std::string DataFileKey() {
    return IniReadString(GetIniFileName(), kDataFileKeySection, kDataFileKeyName, kDefaultDataFileKey);
}

void DataFileContents::Clear() {
    version = kDataFormatVersion;
    clearPasswordOnDisk = false;
    settings.clear();
    contacts.Clear();
    memos.Clear();
    tasks.Clear();
}

DataFileHistories ReadHistories(const StringList& settings) {
    return {SetCommaText(GetValue(settings, dfkey::PhoneHistory)),
            SetCommaText(GetValue(settings, dfkey::MailHistory)),
            SetCommaText(GetValue(settings, dfkey::WebHistory)),
            SetCommaText(GetValue(settings, dfkey::ManualPhoneHistory))};
}

void StoreSaveKeys(StringList& settings, const DataFileSaveKeys& keys, TDateTime now) {
    SetValue(settings, dfkey::TreeSettings, keys.treeSettings);
    SetValue(settings, dfkey::LastSaveDateTime,
             FormatDateTime(std::string(kShortDateFormat) + " " + kLongTimeFormat, now));
    SetValue(settings, dfkey::PhoneHistory, GetCommaText(keys.histories.phone));
    SetValue(settings, dfkey::MailHistory, GetCommaText(keys.histories.mail));
    SetValue(settings, dfkey::WebHistory, GetCommaText(keys.histories.web));
    SetValue(settings, dfkey::ManualPhoneHistory, GetCommaText(keys.histories.manualPhone));
    SetValue(settings, dfkey::AdditionFields, keys.additionFields);
    SetValue(settings, dfkey::GroupsStg, keys.groups);
}

namespace {

// The stream in the order the file keeps it; afterRecord runs after each
// record, so a caller can hand over what is written so far.
template <class AfterRecord>
void WriteDataStreamWith(TMemoryStream& s, const DataFileContents& contents, AfterRecord afterRecord) {
    StreamWriteInteger(kDataFormatVersion, s);
    StreamWriteStrings(contents.settings, s);
    for (const TAbstractContainerList* list : {static_cast<const TAbstractContainerList*>(&contents.contacts),
                                               static_cast<const TAbstractContainerList*>(&contents.memos),
                                               static_cast<const TAbstractContainerList*>(&contents.tasks)}) {
        StreamWriteInteger(static_cast<std::int32_t>(list->Count()), s);
        for (const auto& record : *list) {
            record->SaveToStream(s);
            afterRecord();
        }
    }
}

}  // namespace

void WriteDataStream(TMemoryStream& s, const DataFileContents& contents) {
    WriteDataStreamWith(s, contents, [] {});
}

void ReadDataStream(TMemoryStream& s, DataFileContents& out) {
    out.version = StreamReadInteger(s);
    StreamReadStrings(out.settings, s);
    // The record readers treat every version above 15 as 15.
    ReadRecords<TAddressRecord>(s, out.version, out.contacts);
    ReadRecords<TMemosRecord>(s, out.version, out.memos);
    ReadRecords<TReminderRecord>(s, out.version, out.tasks);
}

bool EncryptDataStream(const TMemoryStream& source, TMemoryStream& dest, std::string_view keyText) {
    std::string bytes = source.Bytes();
    RC5EncryptBuffer(bytes, keyText);
    dest = TMemoryStream(std::move(bytes));
    return true;
}

bool DecryptDataStream(const TMemoryStream& source, TMemoryStream& dest, std::string_view keyText) {
    std::string bytes = source.Bytes();
    RC5DecryptBuffer(bytes, keyText);
    dest = TMemoryStream(std::move(bytes));
    return true;
}

namespace {

// Loading a large file builds its records on several threads.  A scan that
// reads only lengths, counts and the few values that steer a layout (a task's
// sound flag and kind) finds where every record starts and ends; each thread
// then builds its share with the record classes' own readers.  The readers
// stay the authority: when one does not end where the scan said, or the scan
// fails, the file is read again on the plain serial path, which gives the
// exact error and keeps the records read before it.
constexpr std::size_t kParallelLoadMinBytes = 1024 * 1024;
constexpr std::size_t kParseBatchBytes = 1024 * 1024;

struct ScanFailed {};

class LayoutScanner {
public:
    LayoutScanner(const std::uint8_t* data, std::size_t size) : p_(data), size_(size) {}
    std::size_t pos = 0;

    std::int32_t Int() {
        Need(8);
        std::int32_t a, b;
        std::memcpy(&a, p_ + pos, 4);
        std::memcpy(&b, p_ + pos + 4, 4);
        if (a != b) throw ScanFailed{};
        pos += 8;
        return a;
    }
    void SkipInt() { Skip(8); }
    std::uint8_t Byte() {
        Need(2);
        if (p_[pos] != p_[pos + 1]) throw ScanFailed{};
        pos += 2;
        return p_[pos - 2];
    }
    void SkipDouble() { Skip(16); }
    std::size_t Count(std::size_t minItemBytes) {
        const std::int32_t n = Int();
        if (n < 0 || std::size_t(n) > (size_ - pos) / minItemBytes) throw ScanFailed{};
        return std::size_t(n);
    }
    void Str() { Skip(Count(1)); }
    void Strs() {
        for (std::size_t i = Count(8); i > 0; --i) Str();
    }
    void Skip(std::size_t n) {
        Need(n);
        pos += n;
    }

    void Contact(int version) {
        SkipInt();                                   // icon
        Str(), Str();                                // fio, address
        Strs(), Strs(), Strs();                      // phones, emails, webs
        Str();                                       // comment
        SkipDouble(), SkipDouble(), SkipDouble();    // spec, creation, modification
        Strs();                                      // additions
        Str(), Str(), Str(), Str(), Str();           // defaults, group, id
        if (version > 9) Strs();                     // dates
        if (version > 10) SkipInt();                 // display style
    }
    void Memo(int version) {
        SkipDouble();
        Str(), Str(), Str(), Str();
        if (version > 10) SkipInt();
    }
    void Task(int version) {
        Str();       // action text and association
        SkipInt();   // flags
        if (Byte()) Str();
        switch (Int()) {
            case kWeekDays: Skip(7); break;
            case kMonthDays: Skip(31); break;
            case kYearDays: Skip(366); break;
            default: break;
        }
        SkipDouble();
        Str();
        if (version > 10) SkipInt();
        if (version >= 15) Str();
    }

private:
    void Need(std::size_t n) const {
        if (n > size_ - pos) throw ScanFailed{};
    }
    const std::uint8_t* p_;
    std::size_t size_;
};

enum class RecordKind : std::uint8_t { Contact, Memo, Task };

struct RecordSpan {
    std::size_t begin, end;
    RecordKind kind;
};

// An anonymous mapping rather than a string: the parts already built into
// records are handed back to the system while the rest is still being read.
class PlainBuffer {
public:
    explicit PlainBuffer(std::size_t size) : size_(size) {
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data_ = p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
    }
    ~PlainBuffer() {
        if (data_) ::munmap(data_, size_);
    }
    PlainBuffer(const PlainBuffer&) = delete;
    PlainBuffer& operator=(const PlainBuffer&) = delete;
    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Drops the whole pages inside [begin, end).
    void Release(std::size_t begin, std::size_t end) const {
        static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
        begin = (begin + page - 1) / page * page;
        end = end / page * page;
        if (end > begin) ::madvise(data_ + begin, end - begin, MADV_DONTNEED);
    }

private:
    std::uint8_t* data_;
    std::size_t size_;
};

std::unique_ptr<TAbstractRecord> NewRecord(RecordKind kind) {
    switch (kind) {
        case RecordKind::Contact: return std::make_unique<TAddressRecord>();
        case RecordKind::Memo: return std::make_unique<TMemosRecord>();
        case RecordKind::Task: return std::make_unique<TReminderRecord>();
    }
    return nullptr;
}

// Builds records [first, last) in batches of about kParseBatchBytes.
bool BuildRecords(const PlainBuffer& plain, const std::vector<RecordSpan>& spans, std::size_t first,
                  std::size_t last, int version, std::vector<std::unique_ptr<TAbstractRecord>>& out,
                  const std::atomic<bool>& failed) {
    try {
        while (first < last && !failed.load(std::memory_order_relaxed)) {
            std::size_t batchEnd = first + 1;
            while (batchEnd < last && spans[batchEnd].end - spans[first].begin < kParseBatchBytes) ++batchEnd;
            const std::size_t from = spans[first].begin, to = spans[batchEnd - 1].end;
            TMemoryStream s(std::string(reinterpret_cast<const char*>(plain.data()) + from, to - from));
            for (std::size_t i = first; i < batchEnd; ++i) {
                s.SetPosition(spans[i].begin - from);
                auto record = NewRecord(spans[i].kind);
                record->LoadFromStream(s, version);
                if (s.Position() != spans[i].end - from) return false;
                out[i] = std::move(record);
            }
            plain.Release(from, to);
            first = batchEnd;
        }
        return true;
    } catch (...) {
        // Whatever went wrong, the serial path meets it again and reports it.
        return false;
    }
}

template <class Record, class List>
void TakeRecords(List& list, std::vector<std::unique_ptr<TAbstractRecord>>& built, std::size_t first,
                 std::size_t last) {
    list.Reserve(last - first);
    for (std::size_t i = first; i < last; ++i)
        list.Add(std::unique_ptr<Record>(static_cast<Record*>(built[i].release())));
}

// False when the parallel path cannot be taken or did not agree; `out` is
// then to be filled by the serial path.
bool LoadInParallel(int fd, std::size_t size, std::string_view keyText, DataFileContents& out) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    if (threads < 2 || size < kParallelLoadMinBytes) return false;
    PlainBuffer plain(size);
    if (!plain.data()) return false;
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pread(fd, plain.data() + done, size - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    RC5DecryptBytes(plain.data(), size, keyText);

    std::vector<RecordSpan> spans;
    std::size_t counts[3];
    int version;
    std::size_t headerEnd;
    try {
        LayoutScanner scan(plain.data(), size);
        version = scan.Int();
        scan.Strs();
        headerEnd = scan.pos;
        const RecordKind kinds[3] = {RecordKind::Contact, RecordKind::Memo, RecordKind::Task};
        for (int k = 0; k < 3; ++k) {
            counts[k] = scan.Count(kMinRecordBytes);
            spans.reserve(spans.size() + counts[k]);
            for (std::size_t i = 0; i < counts[k]; ++i) {
                const std::size_t begin = scan.pos;
                switch (kinds[k]) {
                    case RecordKind::Contact: scan.Contact(version); break;
                    case RecordKind::Memo: scan.Memo(version); break;
                    case RecordKind::Task: scan.Task(version); break;
                }
                spans.push_back({begin, scan.pos, kinds[k]});
            }
        }
    } catch (const ScanFailed&) {
        return false;
    }

    TMemoryStream header(std::string(reinterpret_cast<const char*>(plain.data()), headerEnd));
    out.version = StreamReadInteger(header);
    StreamReadStrings(out.settings, header);

    // Shares of about equal bytes, each a run of whole records.
    std::vector<std::unique_ptr<TAbstractRecord>> built(spans.size());
    std::vector<std::size_t> bounds{0};
    const std::size_t recordBytes = spans.empty() ? 0 : spans.back().end - spans.front().begin;
    for (unsigned t = 1; t < threads; ++t) {
        const std::size_t target = spans.empty() ? 0 : spans.front().begin + recordBytes * t / threads;
        std::size_t i = bounds.back();
        while (i < spans.size() && spans[i].begin < target) ++i;
        bounds.push_back(i);
    }
    bounds.push_back(spans.size());

    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    auto work = [&](unsigned t) {
        if (!BuildRecords(plain, spans, bounds[t], bounds[t + 1], version, built, failed))
            failed.store(true, std::memory_order_relaxed);
    };
    for (unsigned t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(work, t);
        } catch (const std::system_error&) {
            work(t);  // no thread to be had: do that share here
        }
    }
    work(0);
    for (auto& w : workers) w.join();
    if (failed.load()) {
        out.Clear();
        return false;
    }

    TakeRecords<TAddressRecord>(out.contacts, built, 0, counts[0]);
    TakeRecords<TMemosRecord>(out.memos, built, counts[0], counts[0] + counts[1]);
    TakeRecords<TReminderRecord>(out.tasks, built, counts[0] + counts[1], spans.size());
    return true;
}

}  // namespace

namespace {

void LoadDataFileAt(const std::filesystem::path& path, std::string_view keyText, DataFileContents& out) {
    out.Clear();
    const auto cannotRead = [&] {
        return EReadError(LoadStr(Str::DfCannotReadFile) + "\"" + Utf8ToCp1251(path.string()) + "\".");
    };
    FileHandle fd;
    struct stat st {};
    if (fsop::Open(path, O_RDONLY, 0, fd) != 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw cannotRead();
    if (!LoadInParallel(fd.Get(), std::size_t(st.st_size), keyText, out)) {
        std::string bytes;
        if (ReadWholeFile(path, bytes) != 0) throw cannotRead();
        // Deciphered in place: the file is the largest thing held while loading.
        RC5DecryptBuffer(bytes, keyText);
        TMemoryStream plain(std::move(bytes));
        ReadDataStream(plain, out);
    }
    const std::string pwd = GetValue(out.settings, dfkey::Pwd);
    out.clearPasswordOnDisk = !pwd.empty() && !LooksLikePasswordHash(pwd);
}

}  // namespace

void LoadDataFile(const std::filesystem::path& folder, std::string_view keyText, DataFileContents& out) {
    LoadDataFileAt(folder / kDataFileName, keyText, out);
    // A change made in this run must look newer than every copy saved before,
    // whatever the clock says now.
    for (const TAbstractContainerList* list :
         {static_cast<const TAbstractContainerList*>(&out.contacts), static_cast<const TAbstractContainerList*>(&out.memos),
          static_cast<const TAbstractContainerList*>(&out.tasks)})
        for (const auto& record : *list)
            if (record->HasValidId()) NoteRecordStamps(record->GetId());
}

namespace {

// The old file with the password the new file holds: a backup copy must not
// keep a password in the clear that the saved file no longer has.
std::string BackupWithNewPassword(const std::filesystem::path& oldFile, std::string_view keyText,
                                  const DataFileContents& contents) {
    DataFileContents old;
    LoadDataFileAt(oldFile, keyText, old);
    SetValue(old.settings, dfkey::Pwd, GetValue(contents.settings, dfkey::Pwd));
    TMemoryStream plain;
    WriteDataStream(plain, old);
    std::string bytes = plain.TakeBytes();
    RC5EncryptBuffer(bytes, keyText);
    return bytes;
}

// The first save's backup copy, prepared before the new data file replaces
// the old one and put in place only after: until then neither "Zt.zt" nor
// "Zt.~zt" changes.  A hard link keeps the old bytes at no cost; where links
// are not possible (the data file is a link into another file system), the
// bytes are copied.
class PendingBackup {
public:
    PendingBackup(const std::filesystem::path& oldFile, const std::filesystem::path& backup,
                  std::string_view keyText, const DataFileContents& contents)
        : backup_(backup) {
        if (contents.clearPasswordOnDisk) {
            writer_ = std::make_unique<DurableFileWriter>(backup, false);
            writer_->Write(BackupWithNewPassword(oldFile, keyText, contents));
            writer_->Flush();
            return;
        }
        const auto folder = backup.parent_path();
        // Named like every temporary file, so one left by a crash is removed
        // at the next start.
        linked_ = folder / ("." + backup.filename().string() + ".tmplink00");
        int err = fsop::Link(oldFile, linked_);
        if (err == EEXIST && fsop::Unlink(linked_) == 0) err = fsop::Link(oldFile, linked_);
        if (err == 0) return;
        linked_.clear();
        writer_ = std::make_unique<DurableFileWriter>(backup, false);
        std::string bytes;
        if (const int err = ReadWholeFile(oldFile, bytes)) throw EFileError("Cannot read", oldFile, err);
        writer_->Write(bytes);
        writer_->Flush();
    }
    ~PendingBackup() {
        if (!linked_.empty()) ::unlink(linked_.c_str());
    }
    // After the new data file is in place.
    void Commit() {
        if (writer_) {
            writer_->Commit();
            return;
        }
        if (const int err = fsop::Rename(linked_, backup_)) throw EFileError("Cannot replace", backup_, err);
        linked_.clear();
        // The old file may have been readable by others; our copy of it is not.
        ::chmod(backup_.c_str(), 0600);
    }

private:
    std::filesystem::path backup_, linked_;
    std::unique_ptr<DurableFileWriter> writer_;
};

}  // namespace

namespace {

// Enciphering chains every block on the one before, so it cannot be shared
// among cores.  It runs beside the serialising instead: pieces of the plain
// stream come through a short queue, and each is enciphered and written as
// soon as it arrives.  The bytes are those of the whole stream enciphered at
// once; only a few pieces are ever held.
class EncipheringWriter {
public:
    EncipheringWriter(ByteSink& out, std::string_view keyText) : encryptor_(keyText), out_(out) {
        try {
            worker_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // No thread to be had: every piece is done on the caller's.
        }
    }
    ~EncipheringWriter() {
        Close();
        if (worker_.joinable()) worker_.join();
    }
    EncipheringWriter(const EncipheringWriter&) = delete;
    EncipheringWriter& operator=(const EncipheringWriter&) = delete;

    // Waits while the queue is full; raises what writing the file raised.
    void Put(std::string piece) {
        if (!worker_.joinable()) {
            out_.Write(encryptor_.Update(std::move(piece)));
            return;
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queue_.size() < kQueued || error_; });
        if (error_) std::rethrow_exception(error_);
        queue_.push_back(std::move(piece));
        changed_.notify_all();
    }

    // Everything written, the last partial block included.
    void Finish() {
        Close();
        if (worker_.joinable()) worker_.join();
        if (error_) std::rethrow_exception(error_);
        out_.Write(encryptor_.Finish());
    }

private:
    static constexpr std::size_t kQueued = 4;

    void Close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    void Run() {
        for (;;) {
            std::string piece;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !queue_.empty() || closed_; });
                if (queue_.empty()) return;
                piece = std::move(queue_.front());
                queue_.pop_front();
                changed_.notify_all();
            }
            try {
                out_.Write(encryptor_.Update(std::move(piece)));
            } catch (...) {
                std::lock_guard lock(mutex_);
                error_ = std::current_exception();
                queue_.clear();
                changed_.notify_all();
                return;
            }
        }
    }

    RC5StreamEncryptor encryptor_;
    ByteSink& out_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    bool closed_ = false;
    std::exception_ptr error_;
    std::thread worker_;  // last: it starts once everything above exists
};

// Serialises into pieces of about kSavePiece bytes and hands each over.
void WriteEnciphered(ByteSink& out, std::string_view keyText, const DataFileContents& contents) {
    EncipheringWriter writer(out, keyText);
    TMemoryStream plain;
    plain.Reserve(kSavePiece + kSavePiece / 4);
    WriteDataStreamWith(plain, contents, [&] {
        if (plain.Size() < kSavePiece) return;
        writer.Put(plain.TakeBytes());
        plain.Reserve(kSavePiece + kSavePiece / 4);
    });
    writer.Put(plain.TakeBytes());
    writer.Finish();
}

}  // namespace

bool SaveDataFile(const std::filesystem::path& folder, std::string_view keyText,
                  const DataFileContents& contents, bool& makeBackupCopy) {
    if (contents.IsNewerFormat()) return false;

    DurableFileWriter out(folder / kDataFileName);
    const auto& target = out.Target();  // through a link, the file it names
    WriteEnciphered(out, keyText, contents);
    out.Flush();
    std::error_code ec;

    // The file as it was at the start of the run becomes the backup copy.
    // With no data file to take its place (a first run, or a file removed by
    // hand) the old backup copy stays: deleting it would leave nothing to go
    // back to.  A backup that cannot be made costs the backup, not the save;
    // the next save tries again.
    std::unique_ptr<PendingBackup> backup;
    if (makeBackupCopy && std::filesystem::is_regular_file(target, ec)) {
        try {
            backup = std::make_unique<PendingBackup>(target, folder / kBackupFileName, keyText, contents);
        } catch (const std::exception& e) {
            LogDebug(std::string("SAVE: no backup copy: ") + e.what());
        }
    } else {
        makeBackupCopy = false;
    }
    out.Commit();
    if (backup) {
        try {
            backup->Commit();
            makeBackupCopy = false;
        } catch (const std::exception& e) {
            LogDebug(std::string("SAVE: no backup copy: ") + e.what());
        }
    }
    return true;
}

}  // namespace kv
