#pragma once
// The data file "Zt.zt": every record and the per-file settings, written from
// memory at once and read into memory at once.
//
// Plain stream (the doubled-value primitives of core/zt_stream.h), in order:
//   Integer  format version (this program writes kDataFormatVersion, 15)
//   Strings  DataFileSettings, a name=value list; keys we do not know are kept
//   Integer  number of contacts, then each contact
//   Integer  number of memos, then each memo
//   Integer  number of tasks, then each task
// The record layouts depend on the version (dates from 10, display styles
// from 11, task flag bits from 12, task groups from 15); each record class
// reads them.  Any version is read; one above 15 with the version-15 layout.
//
// The whole plain stream is enciphered with RC5 (core/rc5.h) under the key
// text of the setting "Global Settings"/"DataFileKey".
//
// Beside it in the data folder: the backup copy "Zt.~zt" (the file as it was
// at the start of the run, made by the first save) and the lock file "Zt.lck"
// (core/lock_file.h).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/strlist.h"
#include "core/zt_stream.h"

namespace kv {

inline constexpr const char* kDataFileName = "Zt.zt";
inline constexpr const char* kBackupFileName = "Zt.~zt";

// Where the cipher key lives and what it is when the setting is absent.  Read
// it as a setting with this default; nothing else spells the key out.
inline constexpr const char* kDataFileKeySection = "Global Settings";
inline constexpr const char* kDataFileKeyName = "DataFileKey";
inline constexpr const char* kDefaultDataFileKey =
    "ZQ for Unix8, Sampletext (x) by Qwer T. Yuiopas (QTY)";
// The key text from the settings file (the default is written there when the
// setting is missing, as every setting read does).
std::string DataFileKey();

// DataFileSettings keys.  Every save writes the first eight; the password
// guard's three are written by the options and read at start.
namespace dfkey {
inline constexpr const char* TreeSettings = "TreeSettings";
inline constexpr const char* LastSaveDateTime = "LastSaveDateTime";
inline constexpr const char* PhoneHistory = "PhoneHistory";
inline constexpr const char* MailHistory = "MailHistory";
inline constexpr const char* WebHistory = "WebHistory";
inline constexpr const char* ManualPhoneHistory = "ManualPhoneHistory";
inline constexpr const char* AdditionFields = "AdditionFields";
inline constexpr const char* GroupsStg = "Groups_stg";
inline constexpr const char* OnGuard = "onGuard";
inline constexpr const char* Pwd = "PWD";
inline constexpr const char* AutoLock = "AutoLock";
}  // namespace dfkey

// Everything one data file holds.
struct DataFileContents {
    // As read; a save always writes kDataFormatVersion.
    std::int32_t version = kDataFormatVersion;
    StringList settings;  // DataFileSettings
    TAddressList contacts;
    TMemosList memos;
    TReminderList tasks;

    // The file read held the password guard's "PWD" in the old clear form.
    // The first save's backup copy then gets the saved file's "PWD" instead
    // of the clear text.
    bool clearPasswordOnDisk = false;

    // Written by a newer program: saving over it would lose what that
    // program added, so it is loaded but never saved over.
    bool IsNewerFormat() const { return version > kDataFormatVersion; }
    void Clear();
};

// "PWD" in its hashed form ("$argon2..."), as opposed to the old clear text.
inline bool LooksLikePasswordHash(std::string_view pwd) { return pwd.substr(0, 7) == "$argon2"; }

// The four global histories, kept as comma texts in the settings.
struct DataFileHistories {
    StringList phone, mail, web, manualPhone;
};
DataFileHistories ReadHistories(const StringList& settings);

// What the main window keeps outside the lists and writes at every save.
struct DataFileSaveKeys {
    std::string treeSettings;    // one character per group-tree node
    DataFileHistories histories;
    std::string additionFields;  // already Base64, as stored
    std::string groups;          // comma text of the group paths
};
// Sets the keys every save writes, "LastSaveDateTime" being `now` in the
// short date and long time format.  An empty value removes its key, as the
// name=value list does.
void StoreSaveKeys(StringList& settings, const DataFileSaveKeys& keys, TDateTime now);

// The plain stream.  Reading fills `out` as it goes, so the records read
// before a failure stay; a mismatch, a short stream or a count the remaining
// bytes cannot hold raise EReadError.
void WriteDataStream(TMemoryStream& stream, const DataFileContents& contents);
void ReadDataStream(TMemoryStream& stream, DataFileContents& out);

// The cipher over whole streams (dest is replaced, its position left at 0).
// Deciphering cannot tell a wrong key: the plain reader reports that.
bool EncryptDataStream(const TMemoryStream& source, TMemoryStream& dest, std::string_view keyText);
bool DecryptDataStream(const TMemoryStream& source, TMemoryStream& dest, std::string_view keyText);

// Reads folder/"Zt.zt" into `out` (cleared first).  EReadError "Невозможно
// прочитать файл данных: \"<file>\"." when the file cannot be read, else the
// plain reader's errors.  Check out.IsNewerFormat() afterwards.  Stamps
// handed out later in the run are above every stamp the file holds.
void LoadDataFile(const std::filesystem::path& folder, std::string_view keyText, DataFileContents& out);

// Writes `contents` as folder/"Zt.zt" in the current format, through the
// durable writer (core/durable_file.h).  The first save of the run
// (makeBackupCopy true, set false once the copy is made) keeps the old file
// as "Zt.~zt"; the copy is prepared beside it and put in place only after
// the new data file, so a failed save leaves both files exactly as they
// were.  A "Zt.zt" that is a link is saved into the file it names.  Files
// are readable by their owner only.  Returns false, touching nothing, for
// contents read from a newer format.  Write failures raise EFileError.
bool SaveDataFile(const std::filesystem::path& folder, std::string_view keyText,
                  const DataFileContents& contents, bool& makeBackupCopy);

}  // namespace kv
