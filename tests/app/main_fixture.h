#pragma once
// Data folders for the main window tests: real data files written by the
// core, read back the same way.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/datafile.h"
#include "support/cp1251.h"

namespace kvtest {

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A data file with two contacts and the given data-file settings.
inline void WriteDataFile(const std::filesystem::path& folder, const kv::StringList& settings,
                          const std::string& file = kv::kDataFileName) {
    kv::DataFileContents c;
    c.settings = settings;
    for (const char* name : {"Иванов Иван", "Петрова Анна"}) {
        auto r = std::make_unique<kv::TAddressRecord>();
        r->fio = W(name);
        r->AddPhone("+7 495 123-45-67", W("рабочий"));
        c.contacts.Add(std::move(r));
    }
    bool backup = false;
    kv::SaveDataFile(folder, kv::kDefaultDataFileKey, c, backup);
    if (file != kv::kDataFileName) std::filesystem::rename(folder / kv::kDataFileName, folder / file);
}

inline void ReadDataFile(const std::filesystem::path& folder, kv::DataFileContents& out) {
    kv::LoadDataFile(folder, kv::kDefaultDataFileKey, out);
}

inline size_t ContactCount(const std::filesystem::path& folder) {
    kv::DataFileContents c;
    ReadDataFile(folder, c);
    return c.contacts.Count();
}

// Files of the folder that start with the prefix.
inline int CountFiles(const std::filesystem::path& folder, const std::string& prefix) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
}

}  // namespace kvtest
