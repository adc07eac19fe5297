#pragma once
// Reading an import file on several cores without changing what it gives.
//
// A file is cut only where one of its entries ends (the format says where:
// after a line "END:VCARD", before a line that holds only blanks), so every entry lies
// whole in one piece and reads there exactly as it reads in the whole file.
// The pieces are read at once, each into a list of its own, and the lists
// are appended in the file's order: the contacts come in the order, and
// with the contents, of one reading from start to end.
//
// Line ends are CR LF, LF or a lone CR (as TLineReader reads them); whether
// a position starts a line is told by the byte before it (and for CR by the
// byte after), so a cut never falls between CR and LF.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace kv {

// Where the first entry boundary at or after `from` (a line start) lies:
// the place a piece may end; text.size() when there is none.
using TEntryBoundaryFinder = std::size_t (*)(std::string_view text, std::size_t from);

bool IsLineStart(std::string_view text, std::size_t pos);
// The first line start at or after pos (text.size() when none is left).
std::size_t LineStartAtOrAfter(std::string_view text, std::size_t pos);

// The vCard boundary: just after the next line that trims to "END:VCARD".
std::size_t NextVCardBoundary(std::string_view text, std::size_t from);
// The LDIF boundary: the start of the next line that holds only blanks, the
// same line that ends an entry for ReadLdifEntry.
std::size_t NextLdifBoundary(std::string_view text, std::size_t from);

// The text in at most `pieces` consecutive pieces cut at entry boundaries,
// aiming at equal sizes; together they are the whole text, none is empty.
std::vector<std::string_view> SplitAtEntryBoundaries(std::string_view text, std::size_t pieces,
                                                     TEntryBoundaryFinder next);

// How many pieces a text of that size is read in: one per core, none
// smaller than a few hundred kilobytes (a thread costs more than that).
std::size_t ImportPieceCount(std::size_t bytes);

// How far a reading has come, in the reader's steps (bytes of a text, rows
// of a table): written by the readers on their threads, read by whoever
// shows the progress.  `total` is 0 while it is not known.
struct TImportProgress {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
};

// Adds what a reader has passed to a shared progress, in steps large enough
// that the readers of the other pieces do not wait on the shared counter.
class TProgressStepper {
public:
    // `step`: bytes of a text by default.
    explicit TProgressStepper(TImportProgress* progress, std::uint64_t step = 64 * 1024)
        : progress_(progress), step_(step) {}
    ~TProgressStepper() { Flush(); }
    TProgressStepper(const TProgressStepper&) = delete;
    TProgressStepper& operator=(const TProgressStepper&) = delete;
    void Passed(std::uint64_t bytes) {
        pending_ += bytes;
        if (pending_ >= step_) Flush();
    }
    void Flush() {
        if (progress_ && pending_) progress_->done.fetch_add(pending_, std::memory_order_relaxed);
        pending_ = 0;
    }

private:
    TImportProgress* progress_;
    std::uint64_t step_;
    std::uint64_t pending_ = 0;
};

using TContactBatch = std::vector<std::unique_ptr<TAddressRecord>>;
// Reads one piece into its own batch.
using TPieceReader = std::function<void(std::string_view piece, TContactBatch& out)>;

// The contacts read from each piece, in the file's order, and each piece's
// failure.  Made without touching any list, so the reading may run on
// another thread than the one the list belongs to.
struct TImportBatches {
    std::vector<TContactBatch> batches;
    std::vector<std::exception_ptr> failures;
    std::size_t Count() const;
};

// Reads the pieces (the first on the calling thread, the others each on a
// thread of its own).
TImportBatches ReadPieces(const std::vector<std::string_view>& pieces, const TPieceReader& read);
// Appends the contacts in order and returns how many.  When a piece failed,
// the contacts of the pieces before it are appended and the failure raised
// again.
int AppendInOrder(TImportBatches& read, TAddressList& contacts);
// Both at once.
int ReadPiecesInOrder(const std::vector<std::string_view>& pieces, const TPieceReader& read,
                      TAddressList& contacts);

}  // namespace kv
