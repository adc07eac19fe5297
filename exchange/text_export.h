#pragma once
// Plain-text exports: the list (contact cards, memos and task lines one after
// another) and the table (one tab-separated row per contact).
#include <string>

#include "exchange/export_framework.h"

namespace kv {

class TTextListExportClass : public TRecordTextExportClass {
protected:
    void WriteRecord(const TAbstractRecord& record, std::string& out) const override;
};

class TTextTableExportClass : public TRecordTextExportClass {
protected:
    void WriteRecord(const TAbstractRecord& record, std::string& out) const override;
};

}  // namespace kv
