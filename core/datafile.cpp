#include "core/datafile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/rc5.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {
namespace {

constexpr const char* kTempFileName = "Zt.zt.tmp";
// The smallest stored record is far above this; the bound only keeps a
// damaged count from reserving more than the file could ever hold.
constexpr std::size_t kMinRecordBytes = 8;
constexpr std::size_t kMinPlainCapacity = 2 * 1024 * 1024;

[[noreturn]] void ThrowSystemError(const std::string& what, const std::filesystem::path& path) {
    const int err = errno;
    throw Exception(what + " \"" + Utf8ToCp1251(path.string()) + "\": " + std::strerror(err));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool ReadWholeFile(const std::filesystem::path& path, std::string& out) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd.get(), out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;  // shrank meanwhile
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return true;
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowSystemError("write", path);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void SyncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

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

void WriteRecords(TMemoryStream& s, const TAbstractContainerList& list) {
    StreamWriteInteger(static_cast<std::int32_t>(list.Count()), s);
    for (const auto& record : list) record->SaveToStream(s);
}

}  // namespace

void DataFileContents::Clear() {
    version = kDataFormatVersion;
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

void WriteDataStream(TMemoryStream& s, const DataFileContents& contents) {
    StreamWriteInteger(kDataFormatVersion, s);
    StreamWriteStrings(contents.settings, s);
    WriteRecords(s, contents.contacts);
    WriteRecords(s, contents.memos);
    WriteRecords(s, contents.tasks);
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

void LoadDataFile(const std::filesystem::path& folder, std::string_view keyText, DataFileContents& out) {
    out.Clear();
    const auto path = folder / kDataFileName;
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        throw EReadError(LoadStr(Str::DfCannotReadFile) + "\"" + Utf8ToCp1251(path.string()) + "\".");
    // Deciphered in place: the file is the largest thing held while loading.
    RC5DecryptBuffer(bytes, keyText);
    TMemoryStream plain(std::move(bytes));
    ReadDataStream(plain, out);
}

bool SaveDataFile(const std::filesystem::path& folder, std::string_view keyText,
                  const DataFileContents& contents, bool& makeBackupCopy) {
    if (contents.IsNewerFormat()) return false;
    const auto target = folder / kDataFileName;
    const auto temp = folder / kTempFileName;

    TMemoryStream plain;
    std::error_code ec;
    const auto previousSize = std::filesystem::file_size(target, ec);
    plain.Reserve(std::max<std::size_t>(kMinPlainCapacity, ec ? 0 : previousSize + previousSize / 8));
    WriteDataStream(plain, contents);
    std::string bytes = plain.TakeBytes();
    RC5EncryptBuffer(bytes, keyText);

    {
        FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (fd.get() < 0) ThrowSystemError("open", temp);
        try {
            // A leftover temporary file keeps its old mode through O_TRUNC.
            if (::fchmod(fd.get(), 0600) != 0) ThrowSystemError("chmod", temp);
            WriteAll(fd.get(), bytes, temp);
            if (::fsync(fd.get()) != 0) ThrowSystemError("fsync", temp);
            if (::close(fd.release()) != 0) ThrowSystemError("close", temp);
        } catch (...) {
            ::unlink(temp.c_str());
            throw;
        }
    }

    if (makeBackupCopy) {
        // The file as it was at the start of the run becomes the backup copy.
        // A hard link keeps "Zt.zt" in place until the rename below replaces
        // it; where links are not possible, a rename does.  Failures here cost
        // the backup copy, not the save.
        const auto backup = folder / kBackupFileName;
        ::unlink(backup.c_str());
        if (::link(target.c_str(), backup.c_str()) != 0) ::rename(target.c_str(), backup.c_str());
        makeBackupCopy = false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        errno = err;
        ThrowSystemError("rename", target);
    }
    SyncFolder(folder);
    return true;
}

}  // namespace kv
