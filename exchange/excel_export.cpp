/*
 * Gathers the contacts passed to AddRecord and ignores other records. At EndExport it builds one
 * sheet from the wizard's choice, writes it as a new workbook in the cache folder (or in `folder`
 * when set), and has the owner open it.
 */
#include "exchange/excel_export.h"

#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

bool TContactExportExcelClass::Prepare(TExportOwner& owner) {
    owner_ = &owner;
    return owner.ChooseExcelExport(choice);
}

void TContactExportExcelClass::AddRecord(const TAbstractRecord& record) {
    // Only pointers are kept, so the records must outlive EndExport.
    if (const auto* contact = dynamic_cast<const TAddressRecord*>(&record)) contacts_.push_back(contact);
}

void TContactExportExcelClass::EndExport() {
    const TExcelSheet sheet = BuildContactSheet(contacts_, choice.fields, choice.additionFields, choice.options);
    const std::filesystem::path where = folder.empty() ? ExcelCacheFolder() : folder;
    written_ = ExcelCacheFileName(where, "contacts", Now());
    WriteXlsxFile(sheet, written_);
    // The workbook stays where it was written, and the user learns where.
    if (!owner_ || !owner_->OpenDocument(written_))
        throw Exception(Format(LoadStr(Str::ExcelNotOpened), {Utf8ToCp1251(written_.string())}));
}

}  // namespace kv
