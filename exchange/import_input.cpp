#include "exchange/import_input.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/memo_text.h"
#include "core/errors.h"
#include "core/text1251.h"

namespace kv {

std::string ReadImportFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Exception("Cannot open file \"" + file.string() + "\"");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    std::string bytes;
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), size);
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    } else {
        // A file whose size the system does not tell (a pipe).
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (in.bad()) throw Exception("Cannot read file \"" + file.string() + "\"");
    return bytes;
}

bool HasUtf8Bom(std::string_view bytes) {
    return bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned lo = 0x80, hi = 0xBF;  // range of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) lo = 0xA0;  // no overlong forms
            if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(extra) >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            const unsigned low = k == 1 ? lo : 0x80, high = k == 1 ? hi : 0xBF;
            if (b < low || b > high) return false;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

bool LooksLikeUtf8(std::string_view bytes) {
    bool high = false;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            high = true;
            break;
        }
    return high && IsValidUtf8(bytes);
}

std::string ImportTextToCp1251(std::string_view bytes) {
    if (HasUtf8Bom(bytes)) return Utf8ToCp1251(bytes.substr(3));
    if (LooksLikeUtf8(bytes)) return Utf8ToCp1251(bytes);
    return std::string(bytes);
}

std::string Utf8ValueToCp1251(std::string_view bytes) {
    return IsValidUtf8(bytes) ? Utf8ToCp1251(bytes) : std::string(bytes);
}

std::string ToCrLf(std::string_view text) {
    if (!HasLineBreak(text)) return std::string(text);
    return NormalizeLineBreaks(text);
}

std::string_view TLineReader::Next() {
    const std::size_t start = pos_;
    // The line ends at the first CR or LF.  Both are looked for a window at a
    // time (a search runs on whole words): the LF bounds where the CR may be,
    // and the window keeps a file of lone CRs from being searched to its end
    // for an LF on every line.
    constexpr std::size_t kWindow = 256;
    std::size_t i = start;
    while (i < text_.size()) {
        const char* const from = text_.data() + i;
        const std::size_t window = std::min(text_.size() - i, kWindow);
        const void* lf = std::memchr(from, '\n', window);
        const std::size_t lfAt = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) : window;
        if (const void* cr = std::memchr(from, '\r', lfAt)) {
            i += static_cast<std::size_t>(static_cast<const char*>(cr) - from);
            break;
        }
        i += lfAt;
        if (lf) break;
    }
    const std::string_view line = text_.substr(start, i - start);
    if (i < text_.size()) {
        if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
        ++i;
    }
    pos_ = i;
    return line;
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameTextView(s.substr(0, prefix.size()), prefix);
}

bool ContainsText(std::string_view s, std::string_view part) {
    if (part.empty()) return true;
    const char first = AsciiUpper(part.front());
    for (std::size_t i = 0; i + part.size() <= s.size(); ++i)
        if (AsciiUpper(s[i]) == first && SameTextView(s.substr(i, part.size()), part)) return true;
    return false;
}

}  // namespace kv
