#pragma once
// Fixtures hold Cyrillic as UTF-8 in the test sources; the program works on
// Windows-1251 bytes.  W("Иванов") gives those bytes.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/text1251.h"

namespace kvtest {

inline std::string W(std::string_view utf8) { return kv::Utf8ToCp1251(utf8); }
inline std::string U(std::string_view cp1251) { return kv::Cp1251ToUtf8(cp1251); }

// Writes UTF-8 source text to a file as Windows-1251 bytes.
inline void WriteCp1251File(const std::filesystem::path& path, std::string_view utf8) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = W(utf8);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace kvtest
