#pragma once
// The export in the backup file's form: the records passed in, by kind, in
// the order given, without the additional-field names.
#include <string>

#include "core/records.h"
#include "core/reminder.h"
#include "exchange/export_framework.h"

namespace kv {

class TTransportableExportClass : public TAbstractExportClass {
public:
    void AddRecord(const TAbstractRecord& record) override;
    void SaveToFile(const std::filesystem::path& fileName) override;
    std::string Bytes() const;

private:
    // The backup writer reads owning lists, so each record is copied in.
    TAddressList contacts_;
    TMemosList memos_;
    TReminderList tasks_;
};

}  // namespace kv
