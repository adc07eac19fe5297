#pragma once
// "--load-file DIR" as the first arguments: the data folder to measure on,
// taken out of the arguments so Google Benchmark sees only its own.  Empty
// when not given.
#include <cstring>
#include <string>

namespace kvbench {

inline std::string TakeLoadFolderArg(int& argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], "--load-file") != 0) return {};
    std::string folder = argv[2];
    for (int i = 3; i < argc; ++i) argv[i - 2] = argv[i];
    argc -= 2;
    return folder;
}

}  // namespace kvbench
