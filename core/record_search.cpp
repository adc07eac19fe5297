/*
 * Runs a query over every record of a list and gives back the indexes of the records that answer
 * it, in list order. FindMatchingRecords prepares the search, settles on a thread count and cuts
 * the index range into adjoining slices. Each slice's indexes go into a vector of their own, and
 * those vectors are joined in slice order, so the result equals one pass from start to end. A
 * matcher's exception in any slice is caught there and raised on the calling thread only after
 * every worker has been joined.
 */
#include "core/record_search.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

#include "core/search_matcher.h"

namespace kv {
namespace {

// Below this many records a thread costs more than it saves.
constexpr std::size_t kMinRecordsPerThread = 4096;

// Indexes are appended in rising order, so each slice's vector is already sorted.
void SearchRange(const TAbstractContainerList& list, std::string_view query, bool all_fields, SearchMatcherFn match,
                 std::size_t first, std::size_t last, std::vector<std::size_t>& found) {
    auto it = list.begin() + static_cast<std::ptrdiff_t>(first);
    for (std::size_t i = first; i < last; ++i, ++it)
        if ((*it)->MatchesQuery(query, all_fields, match)) found.push_back(i);
}

// A worker's failure (a matcher that throws) is handed to the caller, who
// raises it once every worker has ended.
void SearchRangeCatching(const TAbstractContainerList& list, std::string_view query, bool all_fields,
                         SearchMatcherFn match, std::size_t first, std::size_t last, std::vector<std::size_t>& found,
                         std::exception_ptr& failure) {
    try {
        SearchRange(list, query, all_fields, match, first, last, found);
    } catch (...) {
        failure = std::current_exception();
    }
}

}  // namespace

std::vector<std::size_t> FindMatchingRecords(const TAbstractContainerList& list, std::string_view query,
                                             bool all_fields, SearchMatcherFn match, unsigned threads) {
    PrepareSearch(query, match);
    const std::size_t n = list.Count();
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    // The two matchers of the program are safe on several threads; another
    // one (a test's) runs on the calling thread only.
    if (match != &SubstringMatch && match != &RegexMatch) threads = 1;
    // At most one thread per 4096 records, and never fewer than one: n = 10000 with 8 cores gives
    // min(8, max(1, 2)) = 2 threads, and n = 3000 gives 1.
    threads = unsigned(std::min<std::size_t>(threads, std::max<std::size_t>(1, n / kMinRecordsPerThread)));

    std::vector<std::vector<std::size_t>> parts(threads);
    if (threads == 1) {
        SearchRange(list, query, all_fields, match, 0, n, parts[0]);
        return std::move(parts[0]);
    }
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    std::vector<std::exception_ptr> failures(threads);
    for (unsigned t = 1; t < threads; ++t) {
        // Slice t covers n*t/threads up to n*(t+1)/threads, so the slices meet with no gap or
        // overlap; for n = 10000 and 2 threads, slice 1 is 5000..9999.
        const std::size_t first = n * t / threads, last = n * (t + 1) / threads;
        try {
            workers.emplace_back(SearchRangeCatching, std::cref(list), query, all_fields, match, first, last,
                                 std::ref(parts[t]), std::ref(failures[t]));
        } catch (const std::system_error&) {
            SearchRangeCatching(list, query, all_fields, match, first, last, parts[t], failures[t]);
        }
    }
    // The calling thread takes slice 0, whose end n/threads is exactly where slice 1 starts.
    SearchRangeCatching(list, query, all_fields, match, 0, n / threads, parts[0], failures[0]);
    for (auto& w : workers) w.join();
    // The first failure in slice order is raised, and only after all joins, so no worker is still
    // writing into parts or failures when the function leaves.
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);

    // Joining the slice vectors in slice order keeps the indexes in list order.
    std::vector<std::size_t> found = std::move(parts[0]);
    for (unsigned t = 1; t < threads; ++t) found.insert(found.end(), parts[t].begin(), parts[t].end());
    return found;
}

}  // namespace kv
