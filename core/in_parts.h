#pragma once
// Reading the values of many records waits mostly on memory, so a pass over
// them goes faster in parts on several threads.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace kv {

// The number of parts InParts cuts n items into: one per core up to eight,
// none smaller than `perPart` items (a thread costs more than a small part).
inline std::size_t PartCount(std::size_t n, std::size_t perPart = 25000) {
    return std::clamp<std::size_t>(n / perPart, 1, std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// work(begin, end, part) for the consecutive parts of [0, n), the first on
// the calling thread and the others each on a thread of its own; returns
// once every part is done.  An exception in a part is raised again here.
template <class Work>
void InParts(std::size_t n, Work&& work, std::size_t perPart = 25000) {
    const std::size_t parts = PartCount(n, perPart);
    if (parts == 1) return work(std::size_t{0}, n, std::size_t{0});
    std::vector<std::exception_ptr> errors(parts);
    const auto run = [&](std::size_t part) {
        try {
            work(n * part / parts, n * (part + 1) / parts, part);
        } catch (...) {
            errors[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t part = 1; part < parts; ++part) threads.emplace_back(run, part);
    run(0);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace kv
