/*
 * Collects copies of exported records into three owning lists by kind, then writes them all in the
 * backup file's form. AddRecord calls must come before Bytes or SaveToFile, which write every
 * record added so far.
 */
#include "exchange/transportable_export.h"

#include "exchange/backup_file.h"

namespace kv {

namespace {
template <class Record, class List>
bool CopyInto(const TAbstractRecord& record, List& list) {
    if (!dynamic_cast<const Record*>(&record)) return false;
    list.Add(std::make_unique<Record>())->Assign(record);
    return true;
}
}  // namespace

void TTransportableExportClass::AddRecord(const TAbstractRecord& record) {
    // The short-circuit stops at the first kind that matches; a record of no listed kind is
    // dropped with no error.
    CopyInto<TAddressRecord>(record, contacts_) || CopyInto<TMemosRecord>(record, memos_) ||
        CopyInto<TReminderRecord>(record, tasks_);
}

std::string TTransportableExportClass::Bytes() const {
    std::string out;
    WriteTransportableFile(&contacts_, &memos_, &tasks_, nullptr, out, nullptr);
    return out;
}

void TTransportableExportClass::SaveToFile(const std::filesystem::path& fileName) {
    WriteExportFile(fileName, Bytes());
}

}  // namespace kv
