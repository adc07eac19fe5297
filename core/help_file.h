#pragma once
// Where the program's help (an HTML page) is looked for: beside the program
// (a build tree or a copy kept together in one folder), then the share
// folder of an installed program (PREFIX/share/kvarnel for PREFIX/bin), then
// the desktop's data folders ($XDG_DATA_DIRS, by default /usr/local/share
// and /usr/share), each with a "kvarnel" folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kv {

inline constexpr const char* kHelpFileName = "kvarnel.html";

std::vector<std::filesystem::path> HelpFileCandidates(const std::filesystem::path& programFolder,
                                                      const std::string& xdgDataDirs);
// The first candidate that is a regular file; none when the help is missing.
std::optional<std::filesystem::path> FindHelpFile(const std::filesystem::path& programFolder,
                                                  const std::string& xdgDataDirs);

}  // namespace kv
