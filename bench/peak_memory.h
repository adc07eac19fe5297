#pragma once
// The memory report of the benchmarks' --load-file runs: what was loaded and
// the process's peak resident size against the file's size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace kvbench {

// A size from /proc/self/status in KiB ("VmHWM:" the peak, "VmRSS:" now), -1
// where /proc does not tell.
inline long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string name = field;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
    return -1;
}

inline long PeakResidentKiB() { return StatusKiB("VmHWM:"); }
inline long ResidentKiB() { return StatusKiB("VmRSS:"); }

inline void PrintLoadMemory(std::size_t contacts, std::size_t memos, std::size_t tasks, std::uintmax_t fileBytes) {
    const long peak = PeakResidentKiB();
    std::printf("contacts %zu, memos %zu, tasks %zu\nfile %.1f MB, peak resident %.1f MB (%.2fx the file)\n",
                contacts, memos, tasks, double(fileBytes) / 1e6, double(peak) * 1024 / 1e6,
                double(peak) * 1024 / double(fileBytes));
}

// One line of a staged report: the peak and the present resident size after
// a stage, each against the file's size.
inline void PrintStageMemory(const char* stage, std::uintmax_t fileBytes) {
    const double peak = double(PeakResidentKiB()) * 1024, now = double(ResidentKiB()) * 1024;
    std::printf("%-28s peak %8.1f MB (%.2fx the file), resident %8.1f MB (%.2fx)\n", stage, peak / 1e6,
                peak / double(fileBytes), now / 1e6, now / double(fileBytes));
}

}  // namespace kvbench
