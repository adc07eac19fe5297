#pragma once
// A query run over a whole record list, as the search window and the quick
// filter do it.
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace kv {

// Indexes of the records of `list` that answer `query` (MatchesQuery with
// `match`), in list order.  Starts a new search first (PrepareSearch), so an
// expression that does not compile raises ERegExpr before any record is
// tried.  The list is shared among `threads` workers (0: one per core); each
// thread keeps its own compiled expressions.  A matcher other than the
// program's two runs on the calling thread alone.
std::vector<std::size_t> FindMatchingRecords(const TAbstractContainerList& list, std::string_view query,
                                             bool all_fields, SearchMatcherFn match, unsigned threads = 0);

}  // namespace kv
