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
#include <malloc.h>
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

// A new record for the reader to fill: a contact made for reading skips the
// clock its constructor would read.
template <class Record>
std::unique_ptr<Record> NewRecordToRead() {
    if constexpr (requires { Record(Record::kToBeRead); })
        return std::make_unique<Record>(Record::kToBeRead);
    else
        return std::make_unique<Record>();
}

template <class Record, class List>
void ReadRecords(TMemoryStream& s, int version, List& list) {
    list.Clear();
    const std::size_t count = ReadCount(s);
    list.Reserve(count);
    const PackedArenaScope arena;
    for (std::size_t i = 0; i < count; ++i) {
        auto record = NewRecordToRead<Record>();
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

// A large file is loaded by a pipeline over all cores.  Workers read and
// decipher the file in pieces (CBC lets every block be deciphered from its
// own and the previous ciphertext block, so the pieces need no order).  The
// calling thread follows the deciphered bytes with a scan that reads only
// lengths, counts and the few values that steer a layout (a task's sound
// flag and kind), and cuts the records into batches of whole records of one
// kind.  Workers build each batch with the record classes' own readers and
// hand the batch's plain bytes back to the system at once, so the plain text
// and the records built from it are never both held whole.
//
// The readers stay the authority: every batch must end exactly where the
// scan said.  When one does not, or the scan fails, or the file cannot be
// read, the file is read again on the plain serial path, which gives the
// exact error and keeps the records read before it.
constexpr std::size_t kParallelLoadMinBytes = 1024 * 1024;
// A multiple of the cipher block and of the page size.
constexpr std::size_t kDecipherPiece = 1024 * 1024;
constexpr std::size_t kParseBatchBytes = 256 * 1024;

struct ScanFailed {};

// Reads the plain stream's layout; `ensure(end)` makes bytes [0, end)
// readable (waiting for them to be deciphered) or raises ScanFailed.
template <class Ensure>
class LayoutScanner {
public:
    LayoutScanner(const std::uint8_t* data, std::size_t size, Ensure ensure)
        : p_(data), size_(size), ensure_(ensure) {}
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
    void Need(std::size_t n) {
        if (n > size_ - pos) throw ScanFailed{};
        if (pos + n > ready_) ready_ = ensure_(pos + n);
    }
    const std::uint8_t* p_;
    std::size_t size_;
    Ensure ensure_;
    std::size_t ready_ = 0;
};

enum class RecordKind : std::uint8_t { Contact, Memo, Task };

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
    // Gives back the whole pages inside [begin, end).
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

// Whole records of one kind, [from, to) of the plain stream; they become
// records first .. first + count - 1 of their kind.
struct Batch {
    RecordKind kind;
    std::size_t from, to, first, count;
    const std::string* highestStamped = nullptr;  // see HighestStampedId
};

// The valid identifier with the highest stamp (creation or revision) among
// the records, null when none is valid.  Stamps are upper-case base 36 of a
// fixed width, so as texts they compare as the numbers they stand for.
template <class It>
const std::string* HighestStampedId(It first, It last) {
    const std::string* best = nullptr;
    std::string_view bestStamp;
    for (; first != last; ++first) {
        const std::string& id = (*first)->id;
        if (!IsValidRecordID(id)) continue;
        const std::string_view created = std::string_view(id).substr(0, 8);
        const std::string_view stamp = std::max(created, std::string_view(id).substr(18, 8));
        if (!best || stamp > bestStamp) {
            best = &id;
            bestStamp = stamp;
        }
    }
    return best;
}

// A change made in this run must look newer than every copy saved before,
// whatever the clock says now.
void NoteStampsOf(const std::string* highestStampedId) {
    if (highestStampedId) NoteRecordStamps(*highestStampedId);
}

std::unique_ptr<TAbstractRecord> NewRecord(RecordKind kind) {
    switch (kind) {
        case RecordKind::Contact: return NewRecordToRead<TAddressRecord>();
        case RecordKind::Memo: return NewRecordToRead<TMemosRecord>();
        case RecordKind::Task: return NewRecordToRead<TReminderRecord>();
    }
    return nullptr;
}

class ParallelLoad {
public:
    ParallelLoad(int fd, std::size_t size, std::string_view keyText)
        : fd_(fd), plain_(size), decryptor_(keyText), pieces_((size + kDecipherPiece - 1) / kDecipherPiece),
          pieceState_(std::make_unique<std::atomic<int>[]>(pieces_)) {}

    // False when the file is to be read on the serial path; `out` is then
    // left for that path to clear.
    bool Run(DataFileContents& out) {
        if (!plain_.data()) return false;
        const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
        std::vector<std::thread> workers;
        workers.reserve(threads - 1);  // so only starting a thread can fail below
        for (unsigned t = 1; t < threads; ++t) {
            try {
                workers.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;  // fewer threads: the calling thread does the rest
            }
        }
        bool scanned = false;
        try {
            Scan(out);
            scanned = true;
        } catch (...) {
            // Whatever went wrong, the serial path meets it again and reports it.
        }
        {
            std::lock_guard lock(mutex_);
            scanDone_ = true;
            if (!scanned) failed_ = true;
        }
        queued_.notify_all();
        Work();
        for (auto& w : workers) w.join();
        if (failed_) return false;

        auto& [contacts, memos, tasks] = built_;
        Take(out.contacts, contacts);
        Take(out.memos, memos);
        Take(out.tasks, tasks);
        return true;
    }

    // After a Run that succeeded.
    void NoteStamps() const {
        for (const Batch& b : batches_) NoteStampsOf(b.highestStamped);
    }

private:
    enum PieceState { kPending = 0, kDeciphered = 1, kUnreadable = 2 };

    template <class List>
    static void Take(List& list, std::vector<std::unique_ptr<TAbstractRecord>>& built) {
        using Record = std::remove_pointer_t<decltype(list[0])>;
        list.Reserve(built.size());
        for (auto& record : built) list.Add(std::unique_ptr<Record>(static_cast<Record*>(record.release())));
        built = std::vector<std::unique_ptr<TAbstractRecord>>();
    }

    // Reads and deciphers one piece.  The ciphertext block before it is read
    // from the file, since the piece before may be deciphered already.
    void DecipherPiece(std::size_t k) {
        const std::size_t from = k * kDecipherPiece, size = std::min(kDecipherPiece, plain_.size() - from);
        std::uint8_t before[kRC5BlockSize];
        const bool ok = (from == 0 || ReadAt(before, kRC5BlockSize, from - kRC5BlockSize)) &&
                        ReadAt(plain_.data() + from, size, from);
        if (ok) decryptor_.Decrypt(plain_.data() + from, size, from == 0 ? nullptr : before);
        pieceState_[k].store(ok ? kDeciphered : kUnreadable, std::memory_order_release);
        pieceState_[k].notify_all();
    }

    bool ReadAt(std::uint8_t* to, std::size_t size, std::size_t offset) const {
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::pread(fd_, to + done, size - done, off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += std::size_t(n);
        }
        return true;
    }

    // Bytes [0, end) deciphered; returns how far the deciphered bytes reach.
    // While a piece is still missing, the scanning thread deciphers one that
    // nobody has taken rather than wait idle.
    std::size_t Ensure(std::size_t end) {
        while (readyPieces_ * kDecipherPiece < end) {
            std::atomic<int>& state = pieceState_[readyPieces_];
            int now = state.load(std::memory_order_acquire);
            if (now == kPending) {
                const std::size_t k = nextPiece_.fetch_add(1);
                if (k < pieces_) {
                    DecipherPiece(k);
                    continue;
                }
                state.wait(kPending, std::memory_order_acquire);
                now = state.load(std::memory_order_acquire);
            }
            if (now == kUnreadable) throw ScanFailed{};
            ++readyPieces_;
        }
        return std::min(readyPieces_ * kDecipherPiece, plain_.size());
    }

    void Scan(DataFileContents& out) {
        auto ensure = [this](std::size_t end) { return Ensure(end); };
        LayoutScanner<decltype(ensure)> scan(plain_.data(), plain_.size(), ensure);
        const int version = scan.Int();
        scan.Strs();
        TMemoryStream header = TMemoryStream::Borrowing(
            std::string_view(reinterpret_cast<const char*>(plain_.data()), scan.pos));
        out.version = StreamReadInteger(header);
        StreamReadStrings(out.settings, header);
        if (header.Remaining() != 0) throw ScanFailed{};
        version_ = version;

        for (RecordKind kind : {RecordKind::Contact, RecordKind::Memo, RecordKind::Task}) {
            std::size_t left = scan.Count(kMinRecordBytes);
            // Sized here, before any batch of the kind is queued: the workers
            // fill their own places and never change the vector's size.
            built_[int(kind)].resize(left);
            std::size_t next = 0;
            while (left > 0) {
                Batch batch{kind, scan.pos, 0, next, 0};
                while (left > 0 && scan.pos - batch.from < kParseBatchBytes) {
                    switch (kind) {
                        case RecordKind::Contact: scan.Contact(version); break;
                        case RecordKind::Memo: scan.Memo(version); break;
                        case RecordKind::Task: scan.Task(version); break;
                    }
                    ++batch.count;
                    --left;
                }
                next += batch.count;
                batch.to = scan.pos;
                Queue(std::move(batch));
            }
        }
        // The serial reader ignores bytes after the last task; so does this.
    }

    void Queue(Batch batch) {
        std::lock_guard lock(mutex_);
        if (failed_) throw ScanFailed{};
        batches_.push_back(std::move(batch));
        pending_.push_back(&batches_.back());
        queued_.notify_one();
    }

    // Deciphers pieces while any are left, then builds batches until the
    // scan is over and nothing is queued.
    void Work() {
        const PackedArenaScope arena;
        for (std::size_t k; !failed_ && (k = nextPiece_.fetch_add(1)) < pieces_;) DecipherPiece(k);
        for (;;) {
            Batch* batch;
            {
                std::unique_lock lock(mutex_);
                queued_.wait(lock, [this] { return !pending_.empty() || scanDone_ || failed_; });
                if (failed_ || pending_.empty()) return;
                batch = pending_.front();
                pending_.pop_front();
            }
            if (!Build(*batch)) {
                std::lock_guard lock(mutex_);
                failed_ = true;
                queued_.notify_all();
                return;
            }
        }
    }

    bool Build(Batch& batch) {
        auto* records = built_[int(batch.kind)].data() + batch.first;
        try {
            TMemoryStream s = TMemoryStream::Borrowing(std::string_view(
                reinterpret_cast<const char*>(plain_.data()) + batch.from, batch.to - batch.from));
            for (std::size_t i = 0; i < batch.count; ++i) {
                records[i] = NewRecord(batch.kind);
                records[i]->LoadFromStream(s, version_);
            }
            if (s.Remaining() != 0) return false;
        } catch (...) {
            return false;
        }
        plain_.Release(batch.from, batch.to);
        batch.highestStamped = HighestStampedId(records, records + batch.count);
        return true;
    }

    const int fd_;
    PlainBuffer plain_;
    const RC5PieceDecryptor decryptor_;
    const std::size_t pieces_;
    std::unique_ptr<std::atomic<int>[]> pieceState_;
    std::atomic<std::size_t> nextPiece_{0};
    std::size_t readyPieces_ = 0;  // the scanning thread's own
    int version_ = 0;              // set before the first batch is queued

    std::mutex mutex_;
    std::condition_variable queued_;
    std::vector<std::unique_ptr<TAbstractRecord>> built_[3];  // contacts, memos, tasks
    std::deque<Batch> batches_;  // in file order; a deque keeps their places
    std::deque<Batch*> pending_;
    bool scanDone_ = false;
    std::atomic<bool> failed_{false};  // written under mutex_, read anywhere
};

// glibc gives every worker an arena of its own.  A new arena's first heap
// holds the top pad; beyond it the heap grows a page at a time, each step a
// change of protection that stalls the page faults of every other thread.
// With a large pad while the workers make their arenas, each one starts big
// enough for its share.  It is only address space until pages are used; the
// usual pad comes back afterwards, so freed memory is trimmed as before.
class LargeArenasWhileLoading {
public:
#ifdef M_TOP_PAD
    LargeArenasWhileLoading() { ::mallopt(M_TOP_PAD, kLoadPad); }
    ~LargeArenasWhileLoading() { ::mallopt(M_TOP_PAD, kUsualPad); }

private:
    static constexpr int kLoadPad = 64 << 20;    // glibc's largest heap
    static constexpr int kUsualPad = 128 << 10;  // glibc's default
#endif
};

bool LoadInParallel(int fd, std::size_t size, std::string_view keyText, DataFileContents& out, bool noteStamps) {
    if (size < kParallelLoadMinBytes) return false;
    const LargeArenasWhileLoading arenas;
    ParallelLoad load(fd, size, keyText);
    if (!load.Run(out)) {
        out.Clear();
        return false;
    }
    if (noteStamps) load.NoteStamps();
    return true;
}

}  // namespace

namespace {

// noteStamps: stamps handed out later in the run are to be above every stamp
// the file holds.
void LoadDataFileAt(const std::filesystem::path& path, std::string_view keyText, DataFileContents& out,
                    bool noteStamps) {
    out.Clear();
    const auto cannotRead = [&] {
        return EReadError(LoadStr(Str::DfCannotReadFile) + "\"" + Utf8ToCp1251(path.string()) + "\".");
    };
    FileHandle fd;
    struct stat st {};
    if (fsop::Open(path, O_RDONLY, 0, fd) != 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw cannotRead();
    if (!LoadInParallel(fd.Get(), std::size_t(st.st_size), keyText, out, noteStamps)) {
        std::string bytes;
        if (ReadWholeFile(path, bytes) != 0) throw cannotRead();
        // Deciphered in place: the file is the largest thing held while loading.
        RC5DecryptBuffer(bytes, keyText);
        TMemoryStream plain(std::move(bytes));
        ReadDataStream(plain, out);
        if (noteStamps)
            for (const TAbstractContainerList* list : {static_cast<const TAbstractContainerList*>(&out.contacts),
                                                       static_cast<const TAbstractContainerList*>(&out.memos),
                                                       static_cast<const TAbstractContainerList*>(&out.tasks)})
                NoteStampsOf(HighestStampedId(list->begin(), list->end()));
    }
    const std::string pwd = GetValue(out.settings, dfkey::Pwd);
    out.clearPasswordOnDisk = !pwd.empty() && !LooksLikePasswordHash(pwd);
}

}  // namespace

void LoadDataFile(const std::filesystem::path& folder, std::string_view keyText, DataFileContents& out) {
    LoadDataFileAt(folder / kDataFileName, keyText, out, true);
}

namespace {

// The old file with the password the new file holds: a backup copy must not
// keep a password in the clear that the saved file no longer has.
std::string BackupWithNewPassword(const std::filesystem::path& oldFile, std::string_view keyText,
                                  const DataFileContents& contents) {
    DataFileContents old;
    LoadDataFileAt(oldFile, keyText, old, false);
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
        // Named like every temporary file, so one left by a crash is removed
        // at a later start, and locked so that no sweep takes it before.
        if (LinkBesideLocked(oldFile, backup, linked_, linkLock_) == 0) return;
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
        // The old file may have been readable by others; our copy of it is
        // not.  Made so through the file held, not by its name, which anyone
        // who may write the folder could put a link in once it is renamed.
        ::fchmod(linkLock_.Get(), 0600);
        if (const int err = fsop::Rename(linked_, backup_)) throw EFileError("Cannot replace", backup_, err);
        linked_.clear();
    }

private:
    std::filesystem::path backup_, linked_;
    FileHandle linkLock_;
    std::unique_ptr<DurableFileWriter> writer_;
};

}  // namespace

namespace {

// Enciphering chains every block on the one before, so it cannot be shared
// among cores.  It runs beside the serialising instead: pieces of the plain
// stream go through a short queue to a worker that enciphers them, and the
// caller writes the enciphered pieces in order between pieces of its own, so
// the cipher never waits for the file.  The bytes are those of the whole
// stream enciphered at once; only a few pieces are ever held.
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

    // Writes what is enciphered so far and waits while the queue is full;
    // raises what writing the file raised.
    void Put(std::string piece) {
        if (!worker_.joinable()) {
            out_.Write(encryptor_.Update(std::move(piece)));
            return;
        }
        std::unique_lock lock(mutex_);
        for (;;) {
            WriteEnciphered(lock);
            if (queue_.size() < kQueued) break;
            changed_.wait(lock, [this] { return queue_.size() < kQueued || !enciphered_.empty(); });
        }
        queue_.push_back(std::move(piece));
        changed_.notify_all();
    }

    // Everything written, the last partial block included.
    void Finish() {
        Close();
        if (worker_.joinable()) {
            std::unique_lock lock(mutex_);
            for (;;) {
                WriteEnciphered(lock);
                if (workerDone_) break;
                changed_.wait(lock, [this] { return !enciphered_.empty() || workerDone_; });
            }
            lock.unlock();
            worker_.join();
        }
        out_.Write(encryptor_.Finish());
    }

private:
    static constexpr std::size_t kQueued = 4;

    void Close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    // The enciphered pieces waiting, in order, written with the lock let go.
    void WriteEnciphered(std::unique_lock<std::mutex>& lock) {
        while (!enciphered_.empty()) {
            std::string piece = std::move(enciphered_.front());
            enciphered_.pop_front();
            lock.unlock();
            out_.Write(piece);
            lock.lock();
        }
    }

    void Run() {
        for (;;) {
            std::string piece;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !queue_.empty() || closed_; });
                if (queue_.empty()) {
                    workerDone_ = true;
                    changed_.notify_all();
                    return;
                }
                piece = std::move(queue_.front());
                queue_.pop_front();
            }
            piece = encryptor_.Update(std::move(piece));
            std::lock_guard lock(mutex_);
            enciphered_.push_back(std::move(piece));
            changed_.notify_all();
        }
    }

    RC5StreamEncryptor encryptor_;
    ByteSink& out_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;       // plain pieces for the worker
    std::deque<std::string> enciphered_;  // for the caller to write
    bool closed_ = false;
    bool workerDone_ = false;
    std::thread worker_;  // last: it starts once everything above exists
};

// Serialises into pieces of about kSavePiece bytes and hands each over.
void WriteEnciphered(ByteSink& out, std::string_view keyText, const DataFileContents& contents) {
    EncipheringWriter writer(out, keyText);
    TMemoryStream plain;
    plain.Reserve(kSavePiece + kSavePiece / 4);
    WriteDataStreamWith(plain, contents, [&] {
        if (plain.Size() < kSavePiece) return;
        // Whole blocks only, the last few bytes carried into the next piece:
        // the cipher then never has to move a piece to join it to the last.
        std::string piece = plain.TakeBytes();
        plain.Reserve(kSavePiece + kSavePiece / 4);
        const std::size_t whole = piece.size() / kRC5BlockSize * kRC5BlockSize;
        plain.Write(piece.data() + whole, piece.size() - whole);
        piece.resize(whole);
        writer.Put(std::move(piece));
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
