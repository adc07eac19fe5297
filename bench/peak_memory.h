#pragma once
// The memory report of the benchmarks' --load-file runs: what was loaded and
// the process's peak resident size against the file's size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace kvbench {

// VmHWM of this process in KiB, -1 where /proc does not tell.
inline long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

inline void PrintLoadMemory(std::size_t contacts, std::size_t memos, std::size_t tasks, std::uintmax_t fileBytes) {
    const long peak = PeakResidentKiB();
    std::printf("contacts %zu, memos %zu, tasks %zu\nfile %.1f MB, peak resident %.1f MB (%.2fx the file)\n",
                contacts, memos, tasks, double(fileBytes) / 1e6, double(peak) * 1024 / 1e6,
                double(peak) * 1024 / double(fileBytes));
}

}  // namespace kvbench
