/*
 * Maps the wizard's format numbers to captions, extensions and exporter objects, and drives an
 * export in a fixed order: Prepare, progress shown, BeginExport, then either record by record
 * (AddRecord, EndExport, SaveToFile) or in pieces. In the piece path the head text is written
 * first. Pieces of records are then formatted on worker threads and written in order to one file,
 * EndExport runs, the tail is written and the file is committed. Text exporters keep their output
 * in a buffer, so the head and tail carry what BeginExport and EndExport put there, while
 * FormatPiece writes records into each piece's own string.
 */
#include "exchange/export_framework.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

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

// The default asks nothing and lets the export go on.
bool TAbstractExportClass::Prepare(TExportOwner&) { return true; }

std::string TAbstractExportClass::PiecesHead(const std::vector<const TAbstractRecord*>&) { return {}; }

void TAbstractExportClass::FormatPiece(const std::vector<const TAbstractRecord*>&, std::size_t, std::size_t,
                                       std::string&) const {}

std::string TAbstractExportClass::PiecesTail(const std::vector<const TAbstractRecord*>&) { return {}; }

// Record-by-record path: the whole buffer built by AddRecord and EndExport is written at once.
void TRecordTextExportClass::SaveToFile(const std::filesystem::path& fileName) { WriteExportFile(fileName, out_); }

// Hands over and empties whatever BeginExport left in the buffer, so it is not written again with
// the tail.
std::string TRecordTextExportClass::PiecesHead(const std::vector<const TAbstractRecord*>&) {
    return std::exchange(out_, {});
}

// Called from several worker threads at once on disjoint ranges [first, last), so it writes only
// into the piece's own `out`, never into out_.
void TRecordTextExportClass::FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first,
                                         std::size_t last, std::string& out) const {
    for (std::size_t i = first; i < last; ++i) WriteRecord(*all[i], out);
}

// Takes what EndExport appended after all pieces were written.
std::string TRecordTextExportClass::PiecesTail(const std::vector<const TAbstractRecord*>&) {
    return std::exchange(out_, {});
}

// Excel has no extension because it writes no file of the user's. An out-of-range number throws
// here, whereas ScopeText and ImportFormatText fall back to their first entry.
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
        // The vCard exporter receives its mapping when it is created.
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
    // A null progress is allowed; nothing is then shown or hidden.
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

namespace {

// Pieces are formatted on worker threads, at most a few ahead of the one
// being written, and handed to `write` in their order on the calling thread,
// so memory holds a handful of pieces however long the list.  The first
// failure (of a piece, in order, or of the writing) stops the workers and is
// raised again once they are gone.
class OrderedPieceFormatter {
public:
    using FormatFn = std::function<void(std::size_t piece, std::string& out)>;
    using WriteFn = std::function<void(std::size_t piece, std::string_view text)>;

    // The window is sized from the requested threads, while workers are capped at the piece count:
    // 3 pieces with 8 threads give 3 workers and a window of 16.
    OrderedPieceFormatter(std::size_t pieces, std::size_t threads) : slots_(pieces), window_(threads * 2) {
        threads_ = std::min(threads, pieces);
    }

    void Run(const FormatFn& format, const WriteFn& write) {
        std::vector<std::thread> workers;
        try {
            for (std::size_t i = 0; i < threads_; ++i) workers.emplace_back([this, &format] { Work(format); });
            for (std::size_t k = 0; k < slots_.size(); ++k) {
                std::string text;
                {
                    std::unique_lock lock(mutex_);
                    // Pieces are written strictly in order: the loop waits for piece k even when
                    // later ones are done.
                    ready_.wait(lock, [&] { return slots_[k].done; });
                    // A failed piece is raised when its turn comes, so the first failure in order
                    // wins.
                    if (slots_[k].error) std::rethrow_exception(slots_[k].error);
                    text = std::move(slots_[k].text);
                }
                // Writing happens outside the lock, so workers keep formatting meanwhile.
                write(k, text);
                {
                    std::lock_guard lock(mutex_);
                    // Advancing written_ moves the window and lets workers waiting for room take
                    // more pieces.
                    written_ = k + 1;
                }
                room_.notify_all();
            }
        } catch (...) {
            // Workers are stopped and joined before the exception leaves, because a joinable
            // std::thread being destroyed ends the program, and the workers still refer to
            // `format` and this object.
            Stop(workers);
            throw;
        }
        Stop(workers);
    }

private:
    struct Slot {
        std::string text;
        std::exception_ptr error;
        bool done = false;
    };

    void Work(const FormatFn& format) {
        for (;;) {
            std::size_t k;
            {
                std::unique_lock lock(mutex_);
                // A worker takes piece k only while k < written_ + window_: with a window of 8 and
                // 3 pieces written, pieces up to 10 may be taken.
                room_.wait(lock, [&] { return stop_ || next_ >= slots_.size() || next_ < written_ + window_; });
                if (stop_ || next_ >= slots_.size()) return;
                k = next_++;
            }
            std::string text;
            std::exception_ptr error;
            try {
                // Formatting runs outside the lock. An exception is stored in the slot, since one
                // escaping a thread would end the program.
                format(k, text);
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                slots_[k].text = std::move(text);
                slots_[k].error = error;
                slots_[k].done = true;
            }
            ready_.notify_all();
        }
    }

    void Stop(std::vector<std::thread>& workers) {
        {
            std::lock_guard lock(mutex_);
            // A worker inside `format` finishes that piece first; the rest see stop_ and return.
            stop_ = true;
        }
        room_.notify_all();
        for (std::thread& t : workers) t.join();
    }

    std::vector<Slot> slots_;
    std::size_t window_, threads_ = 1;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::size_t next_ = 0, written_ = 0;
    bool stop_ = false;
};

// Records per piece: a few pieces per thread so that an uneven piece does
// not hold the others up, and none so small that handing it over costs more
// than formatting it.
std::size_t RecordsPerPiece(std::size_t total, std::size_t threads) {
    constexpr std::size_t kMinRecords = 256;
    // 100000 records on 8 threads give 100000/64+1 = 1563 per piece, about 8 pieces per thread.
    // Small lists stay at 256 records per piece.
    return std::max(kMinRecords, total / (threads * 8) + 1);
}

void WriteInPieces(TAbstractExportClass& format, const TExportRequest& request, TExportProgress* progress,
                   TExportPieces pieces) {
    const std::vector<const TAbstractRecord*>& all = request.records;
    const std::size_t total = all.size();
    const std::size_t threads =
        pieces.threads ? pieces.threads : std::max<std::size_t>(1, std::thread::hardware_concurrency());
    const std::size_t perPiece = pieces.recordsPerPiece ? pieces.recordsPerPiece : RecordsPerPiece(total, threads);
    // Rounds up: 1000 records at 256 give 4 pieces, the last holding 232.
    const std::size_t count = (total + perPiece - 1) / perPiece;
    DurableFileWriter file(request.fileName, kUserChosenPlace);
    file.Write(format.PiecesHead(all));
    OrderedPieceFormatter formatter(count, threads);
    formatter.Run(
        [&](std::size_t k, std::string& out) {
            // The last piece's end is clamped to the record count.
            format.FormatPiece(all, k * perPiece, std::min(total, (k + 1) * perPiece), out);
        },
        [&](std::size_t k, std::string_view text) {
            file.Write(text);
            if (progress)
                progress->SetProgress(static_cast<int>(std::min(total, (k + 1) * perPiece)), static_cast<int>(total));
        });
    // EndExport runs only after every piece is written, so what it adds lands in the tail.
    format.EndExport();
    file.Write(format.PiecesTail(all));
    file.Commit();
}

}  // namespace

bool RunExportSequence(TAbstractExportClass& format, const TExportRequest& request, TExportOwner& owner,
                       TExportProgress* progress, TExportPieces pieces) {
    // A refused Prepare returns false before any progress is shown or anything is written.
    if (!format.Prepare(owner)) return false;
    ProgressShown shown(progress);
    format.BeginExport();
    // pieces.whole forces the record-by-record path even for exporters that can write in pieces.
    if (!pieces.whole && format.WritesInPieces()) {
        WriteInPieces(format, request, progress, pieces);
        return true;
    }
    const int total = static_cast<int>(request.records.size());
    for (int i = 0; i < total; ++i) {
        // Progress is set before each record, counting from 1.
        if (progress) progress->SetProgress(i + 1, total);
        format.AddRecord(*request.records[static_cast<std::size_t>(i)]);
    }
    format.EndExport();
    format.SaveToFile(request.fileName);
    return true;
}

bool RunExport(const TExportRequest& request, TExportOwner& owner, TExportProgress* progress) {
    const std::unique_ptr<TAbstractExportClass> format = CreateExportClass(request.format);
    // Default piece settings: threads and piece size are worked out from the list.
    return RunExportSequence(*format, request, owner, progress, TExportPieces{});
}

std::string ExportFailureText(std::string_view reason) {
    // A blank line separates the fixed message from the reason.
    return LoadStr(Str::ExpFailed) + "\r\n\r\n" + std::string(reason);
}

void WriteExportFile(const std::filesystem::path& fileName, std::string_view bytes) {
    WriteUserFile(fileName, bytes);
}

const TAddressRecord& ContactOnly(const TAbstractRecord& record) {
    // Any record that is not a contact raises EInvalidCast.
    const auto* contact = dynamic_cast<const TAddressRecord*>(&record);
    if (!contact) throw EInvalidCast();
    return *contact;
}

}  // namespace kv
