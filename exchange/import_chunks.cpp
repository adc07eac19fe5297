/*
 * Cuts an import text into pieces at entry boundaries, reads the pieces on parallel threads into
 * separate batches, and appends those batches to the contact list in file order.
 * SplitAtEntryBoundaries picks the cut points with a format's boundary finder, and
 * ImportPieceCount decides how many pieces to ask for. ReadPieces runs the reader once per piece
 * and keeps each piece's failure. AppendInOrder moves the contacts over and rethrows the first
 * failure it meets.
 */
#include "exchange/import_chunks.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "exchange/import_input.h"
#include "exchange/ldif_import.h"

namespace kv {

bool IsLineStart(std::string_view text, std::size_t pos) {
    if (pos == 0 || pos >= text.size()) return true;
    const char before = text[pos - 1];
    // A CR ends a line only when no LF follows it: in "a\r\nb", position 2 (the LF) is not a line
    // start, but position 3 is.
    return before == '\n' || (before == '\r' && text[pos] != '\n');
}

std::size_t LineStartAtOrAfter(std::string_view text, std::size_t pos) {
    while (pos < text.size() && !IsLineStart(text, pos)) ++pos;
    return std::min(pos, text.size());
}

std::size_t NextVCardBoundary(std::string_view text, std::size_t from) {
    TLineReader lines(text);
    lines.Seek(from);
    while (!lines.AtEnd())
        if (SameTextView(TrimView(lines.Next()), "END:VCARD")) return lines.Position();
    return text.size();
}

std::size_t NextLdifBoundary(std::string_view text, std::size_t from) {
    TLineReader lines(text);
    lines.Seek(from);
    while (!lines.AtEnd()) {
        // The position is taken before the line is read, so the blank separator line begins the
        // next piece.
        const std::size_t at = lines.Position();
        if (IsLdifSeparator(lines.Next())) return at;
    }
    return text.size();
}

std::vector<std::string_view> SplitAtEntryBoundaries(std::string_view text, std::size_t pieces,
                                                     TEntryBoundaryFinder next) {
    std::vector<std::string_view> out;
    pieces = std::max<std::size_t>(pieces, 1);
    std::size_t start = 0;
    for (std::size_t i = 1; i < pieces && start < text.size(); ++i) {
        // Past the piece's first line: an LDIF piece may start at an empty line.
        const std::size_t aim = std::max(start + 1, text.size() * i / pieces);
        const std::size_t cut = next(text, LineStartAtOrAfter(text, aim));
        // When no boundary is left, the rest becomes the last piece, so fewer pieces than asked
        // may come back.
        if (cut >= text.size()) break;
        if (cut > start) out.push_back(text.substr(start, cut - start));
        start = cut;
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

std::size_t ImportPieceCount(std::size_t bytes) {
    constexpr std::size_t kSmallestPiece = 256 * 1024;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Example: a 1 MiB file gives 4 pieces on an 8-core machine, and a 10 KiB file gives 1.
    // hardware_concurrency may report 0, hence the max with 1.
    return std::clamp<std::size_t>(bytes / kSmallestPiece, 1, cores);
}

std::size_t TImportBatches::Count() const {
    std::size_t total = 0;
    for (const TContactBatch& batch : batches) total += batch.size();
    return total;
}

TImportBatches ReadPieces(const std::vector<std::string_view>& pieces, const TPieceReader& read) {
    TImportBatches out;
    out.batches.resize(pieces.size());
    out.failures.resize(pieces.size());
    auto readOne = [&](std::size_t i) {
        try {
            read(pieces[i], out.batches[i]);
        } catch (...) {
            out.failures[i] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        workers.reserve(pieces.size());
        // Piece 0 runs on the calling thread while the others run on jthreads; each thread writes
        // only its own batch and failure slot, so no locking is needed.
        for (std::size_t i = 1; i < pieces.size(); ++i) workers.emplace_back(readOne, i);
        if (!pieces.empty()) readOne(0);
    }  // every worker joined here
    return out;
}

int AppendInOrder(TImportBatches& read, TAddressList& contacts) {
    contacts.Reserve(contacts.Count() + read.Count());
    int added = 0;
    for (std::size_t i = 0; i < read.batches.size(); ++i) {
        for (auto& contact : read.batches[i]) contacts.Add(std::move(contact));
        added += static_cast<int>(read.batches[i].size());
        // The batch is cleared once its contacts are moved out, so no moved-from pointers are left
        // behind.
        read.batches[i].clear();
        // The failing piece's own batch has already been appended just above; the batches after it
        // are not appended.
        if (i < read.failures.size() && read.failures[i]) std::rethrow_exception(read.failures[i]);
    }
    return added;
}

int ReadPiecesInOrder(const std::vector<std::string_view>& pieces, const TPieceReader& read,
                      TAddressList& contacts) {
    TImportBatches batches = ReadPieces(pieces, read);
    return AppendInOrder(batches, contacts);
}

}  // namespace kv
