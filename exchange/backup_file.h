#pragma once
// The backup (transportable) file: contacts, memos and tasks as tagged text
// (exchange/tagged_text.h), Windows-1251, CR LF, for restore, synchronisation
// and carrying the data to another installation.
//
// Layout, in the order written (attributes in the order listed):
//   <ZT_TRANSPORTABLE_FILE timestamp program synchronization_enabled="1">
//     <metadata addition_fields>            only with the field names
//     <contacts count fileversion>          only with a contact list
//       <contact_record id display_style flag fio group icon default_dial
//                       default_mail default_web creation modification spec>
//         <address> <phones> <emails> <webs> <additions> <dates> <comment>
//                                           each only when not empty
//     <memos count fileversion>  <memo_record id display_style group name
//                                             modification> <text>
//     <reminders count fileversion>
//       <reminder_record id display_style group modification action playsound
//                        soundfile recurring paused autodelete
//                        [sun..sat | mdays | ydays]> <actiontext>
// Names, groups, default values and the sound file are escaped by the writer
// of the record; the identifier and the day lists are written as they are.
// The task's association is not part of the file.
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/errors.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/strlist.h"
#include "exchange/tagged_text.h"

namespace kv {

enum class TBackupSection { Contacts, Memos, Tasks };

// A backup file whose content cannot be placed, or that ends before its root
// element is closed.
class EZTImportDataBaseError : public Exception {
public:
    explicit EZTImportDataBaseError(TBackupSection section);
    // Without a section: the file is not a backup file, or it ended outside
    // every section.
    EZTImportDataBaseError();
    // A text of the caller's own (the synchronisation's refusals).
    explicit EZTImportDataBaseError(const std::string& message);
};

// What the writer reports while it runs: the main window shows it in the
// progress window and closes that window itself.
class TBackupProgress {
public:
    virtual ~TBackupProgress() = default;
    virtual void ShowProgress(const std::string& caption) = 0;
    virtual void SetProgress(int position, int total) = 0;
};

// Appends the backup file of the given lists (each may be null) to out.
// progress may be null (no progress display); additionFieldNames null writes
// no metadata element.
void WriteTransportableFile(const TAddressList* contacts, const TMemosList* memos,
                            const TReminderList* tasks, TBackupProgress* progress, std::string& out,
                            const StringList* additionFieldNames);

// Writes the bytes as the file, whole or not at all: a temporary file in the
// same folder, flushed to disk and renamed over the target, as a write to a
// place the user chose (core/durable_file.h).
// Raises kv::Exception when the file cannot be written; an old file is then
// left as it was.
void SaveTransportableFile(const std::filesystem::path& file, std::string_view bytes);

// The daily automatic backup: "bkp" + the day as yyyy-mm-dd + ".ztb".
std::string DailyBackupFileName(TDateTime day);
// In the folder of the option AutoBkpFolder (Windows-1251 text) when it names
// an existing folder after trimming, else in the data folder.
std::filesystem::path BackupFileName(std::string_view autoBkpFolder,
                                     const std::filesystem::path& dataFolder, TDateTime today);

// Reads a backup file into three lists of its own.  The loaded records belong
// to the object until a caller takes them out of its lists (Extract).
class TImportObject {
public:
    explicit TImportObject(std::istream& stream);
    TImportObject(const TImportObject&) = delete;
    TImportObject& operator=(const TImportObject&) = delete;

    // Frees what an earlier load brought and reads the whole stream.  Raises
    // EZTImportDataBaseError for a record field that has no record to go to,
    // and for a file that ends before the root element's end tag: a truncated
    // file is never taken for a whole one.  Records read before the error stay
    // in the lists.
    void LoadTransportableFile();

    TAddressList& Contacts() { return contacts_; }
    TMemosList& Memos() { return memos_; }
    TReminderList& Tasks() { return tasks_; }
    const std::string& Timestamp() const { return timestamp_; }  // as written, unparsed
    const std::string& Program() const { return program_; }
    const std::string& AdditionFields() const { return additionFields_; }  // comma text
    bool SynchronizationEnabled() const { return synchronizationEnabled_; }
    // The data was read to its end and the root element was closed.
    bool Complete() const { return complete_; }

private:
    void Reset();
    [[noreturn]] void Fail(TBackupSection section);
    void StartTag(const std::string& tag);
    void EndTag(const std::string& tag);
    void Attribute(const std::string& tag, const std::string& name, const std::string& value);
    void Text(const std::string& tag, const std::string& text);
    void EndOfData();
    TAddressRecord& CurrentContact();
    TMemosRecord& CurrentMemo();
    TReminderRecord& CurrentTask();

    std::istream& stream_;
    TSGMLParser parser_;
    TAddressList contacts_;
    TMemosList memos_;
    TReminderList tasks_;
    TAddressRecord* contact_ = nullptr;
    TMemosRecord* memo_ = nullptr;
    TReminderRecord* task_ = nullptr;
    bool inRoot_ = false;
    bool rootClosed_ = false;
    bool endOfData_ = false;
    bool complete_ = false;
    int openSection_ = -1;  // TBackupSection of the section element being read, -1 outside
    std::string timestamp_;
    std::string program_;
    std::string additionFields_;
    bool synchronizationEnabled_ = false;
};

}  // namespace kv
