#pragma once
// A query run over a whole record list, as the search window and the quick
// filter do it.
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace kv {

// Indexes of the records of `list` that answer `query` (MatchesQuery), in list
// order.  Starts a new search first (PrepareSearch), so an expression that does
// not compile raises ERegExpr before any record is tried.  With the plain
// matcher the list is shared among `threads` workers (0: one per core); the
// expression matcher keeps per-search state on the calling thread and runs
// there alone.
std::vector<std::size_t> FindMatchingRecords(const TAbstractContainerList& list, std::string_view query,
                                             bool all_fields, unsigned threads = 0);

}  // namespace kv
