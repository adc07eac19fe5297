#pragma once
// The RTF export: contacts, memos and tasks as formatted paragraphs, closed
// by a right-aligned line with the export's date and time.
#include "exchange/export_framework.h"
#include "exchange/rtf_writer.h"

namespace kv {

class TRTFExportClass : public TAbstractExportClass {
public:
    void BeginExport() override;
    void EndExport() override;
    void AddRecord(const TAbstractRecord& record) override;
    void SaveToFile(const std::filesystem::path& fileName) override;
    std::string Bytes() const { return rtf_.Document(); }

private:
    void AddContact(const TAddressRecord& contact);
    void AddMemo(const TMemosRecord& memo);
    void AddSection(Str heading, const StringList& items);
    void Line(std::string_view text, int size, TRtfStyle style);

    TRtfWriter rtf_;
    int indentPt_ = 0;
};

}  // namespace kv
