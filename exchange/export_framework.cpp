#include "exchange/export_framework.h"

#include "core/durable_file.h"
#include "exchange/backup_file.h"
#include "exchange/csv_export.h"
#include "exchange/excel_export.h"
#include "exchange/html_export.h"
#include "exchange/ini_export.h"
#include "exchange/ldif_export.h"
#include "exchange/rtf_export.h"
#include "exchange/text_export.h"
#include "exchange/transportable_export.h"
#include "exchange/vcard_export.h"

namespace kv {

EInvalidExportFormat::EInvalidExportFormat() : Exception("Invalid export format") {}

bool TAbstractExportClass::Prepare(TExportOwner&) { return true; }

const TExportFormatInfo& ExportFormatInfo(int format) {
    static const TExportFormatInfo kFormats[kExportFormatCount] = {
        {Str::ExpFmtTextList, "txt"},  {Str::ExpFmtTextTable, "txt"}, {Str::ExpFmtHtmlList, "htm"},
        {Str::ExpFmtHtmlFaq, "htm"},   {Str::ExpFmtHtmlTable, "htm"}, {Str::ExpFmtIni, "ini"},
        {Str::ExpFmtLdif, "ldif"},     {Str::ExpFmtVCard, "vcf"},     {Str::ExpFmtVCalendar, "vcs"},
        {Str::ExpFmtRtf, "rtf"},       {Str::ExpFmtCsv, "csv"},       {Str::ExpFmtBackup, "ztb"},
        {Str::ExpFmtExcel, ""},
    };
    if (format < 0 || format >= kExportFormatCount) throw EInvalidExportFormat();
    return kFormats[format];
}

Str ScopeText(int scope) {
    static const Str kScopes[kScopeCount] = {Str::ExpScopeSelected, Str::ExpScopeGroup, Str::ExpScopeSubgroups};
    return kScopes[scope < 0 || scope >= kScopeCount ? 0 : scope];
}

Str ImportFormatText(int format) {
    static const Str kFormats[kImportFormatCount] = {Str::ImpFmtText, Str::ImpFmtLdif, Str::ImpFmtVCard};
    return kFormats[format < 0 || format >= kImportFormatCount ? 0 : format];
}

std::unique_ptr<TAbstractExportClass> CreateExportClass(int format) {
    switch (format) {
        case kExportTextList: return std::make_unique<TTextListExportClass>();
        case kExportTextTable: return std::make_unique<TTextTableExportClass>();
        case kExportHtmlList: return std::make_unique<THTMLListExportClass>();
        case kExportHtmlFaq: return std::make_unique<THTMLListFaqStyleExportClass>();
        case kExportHtmlTable: return std::make_unique<THTMLTableExportClass>();
        case kExportIni: return std::make_unique<TIniExportClass>();
        case kExportLdif: return std::make_unique<TLDIFExportClass>();
        case kExportVCard: return std::make_unique<TVCFExportClass>(ReadVCardExportMapping());
        case kExportVCalendar: return std::make_unique<TVCSExportClass>();
        case kExportCsv: return std::make_unique<TCSVExportClass>();
        case kExportBackup: return std::make_unique<TTransportableExportClass>();
        case kExportRtf: return std::make_unique<TRTFExportClass>();
        case kExportExcel: return std::make_unique<TContactExportExcelClass>();
        default: throw EInvalidExportFormat();
    }
}

namespace {

// Hides the progress however the walk ends.
class ProgressShown {
public:
    ProgressShown(TExportProgress* progress) : progress_(progress) {
        if (progress_) progress_->Show(LoadStr(Str::ExpProgressCaption));
    }
    ~ProgressShown() {
        if (progress_) progress_->Hide();
    }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    TExportProgress* progress_;
};

}  // namespace

bool RunExportSequence(TAbstractExportClass& format, const TExportRequest& request, TExportOwner& owner,
                       TExportProgress* progress) {
    if (!format.Prepare(owner)) return false;
    ProgressShown shown(progress);
    format.BeginExport();
    const int total = static_cast<int>(request.records.size());
    for (int i = 0; i < total; ++i) {
        if (progress) progress->SetProgress(i + 1, total);
        format.AddRecord(*request.records[static_cast<std::size_t>(i)]);
    }
    format.EndExport();
    format.SaveToFile(request.fileName);
    return true;
}

bool RunExport(const TExportRequest& request, TExportOwner& owner, TExportProgress* progress) {
    const std::unique_ptr<TAbstractExportClass> format = CreateExportClass(request.format);
    return RunExportSequence(*format, request, owner, progress);
}

std::string ExportFailureText(std::string_view reason) {
    return LoadStr(Str::ExpFailed) + "\r\n\r\n" + std::string(reason);
}

void WriteExportFile(const std::filesystem::path& fileName, std::string_view bytes) {
    WriteWholeFile(fileName, bytes);
}

const TAddressRecord& ContactOnly(const TAbstractRecord& record) {
    const auto* contact = dynamic_cast<const TAddressRecord*>(&record);
    if (!contact) throw EInvalidCast();
    return *contact;
}

}  // namespace kv
