/*
 * Converts group paths between their '\'-joined text and a list of components, and compares and
 * trims them by whole components; the header's tree templates build on these routines.
 */
#include "core/group_path.h"

namespace kv {

StringList SplitGroupPath(std::string_view path) {
    StringList parts;
    // A trailing or doubled delimiter yields empty components: "a\" splits into "a" and "", and
    // "\" into two empty ones.
    if (path.empty()) return parts;
    size_t start = 0;
    for (;;) {
        const size_t at = path.find(kPathDelimiter, start);
        parts.emplace_back(path.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

std::string JoinGroupPath(const StringList& parts) {
    std::string path;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) path += kPathDelimiter;
        path += parts[i];
    }
    return path;
}

bool IsSubPath(std::string_view a, std::string_view b, bool prefix) {
    if (!prefix) return a == b;
    // Comparing whole components keeps "Work" from leading "Workshop\Tools", as a plain text
    // prefix would.
    const StringList pa = SplitGroupPath(a), pb = SplitGroupPath(b);
    if (pb.size() > pa.size()) return false;
    for (size_t i = 0; i < pb.size(); ++i)
        if (pa[i] != pb[i]) return false;
    return true;
}

std::string ExtractParentPath(std::string_view path) {
    const size_t at = path.rfind(kPathDelimiter);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

}  // namespace kv
