/*
 * Prepares an import file's bytes for the readers. It checks that the path is a regular file that
 * fits in the available memory, reads it whole, turns UTF-16 into UTF-8 and UTF-8 into
 * Windows-1251, and splits the text into lines. The available memory comes from the MemAvailable
 * line of /proc/meminfo; when that cannot be read it is 0, and the size check is skipped.
 * TLineReader walks lines ending in CR LF, LF or a lone CR, and two case-insensitive tests compare
 * text.
 */
#include "exchange/import_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include <sys/stat.h>

#include "core/durable_file.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/memo_text.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

namespace {

// Bytes of memory an import takes per byte of its file: the file, its
// Windows-1251 text and the records made of it.
constexpr std::uint64_t kImportMemoryPerByte = 3;
constexpr std::uint64_t kMiB = 1 << 20;

// The path's bytes are taken as UTF-8 and converted to Windows-1251 for the message text.
std::string FileNameText(const std::filesystem::path& file) { return Utf8ToCp1251(file.string()); }

}  // namespace

std::uint64_t ParseMemAvailable(std::string_view meminfo) {
    constexpr std::string_view kKey = "MemAvailable:";
    const std::size_t at = meminfo.find(kKey);
    // The key must start a line, so a match in the middle of some other line yields 0, as does a
    // missing key; 0 means the amount is unknown.
    if (at == std::string_view::npos || (at > 0 && meminfo[at - 1] != '\n')) return 0;
    std::string_view rest = TrimView(meminfo.substr(at + kKey.size(), meminfo.find('\n', at) - at - kKey.size()));
    std::uint64_t kib = 0;
    std::size_t i = 0;
    // Example: "MemAvailable:   2048 kB" gives 2048 * 1024 = 2097152 bytes; a line with no digits,
    // or with a unit other than kB, gives 0.
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) kib = kib * 10 + std::uint64_t(rest[i] - '0');
    if (i == 0 || TrimView(rest.substr(i)) != "kB") return 0;
    return kib * 1024;
}

std::uint64_t AvailableMemory() {
    std::string meminfo;
    std::ifstream in("/proc/meminfo", std::ios::binary);
    // If the file cannot be opened, the string stays empty and the result is 0, which turns the
    // memory checks off.
    meminfo.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return ParseMemAvailable(meminfo);
}

std::string ImportOutOfMemoryText() { return LoadStr(Str::ImpOutOfMemory); }

std::string ReadImportFile(const std::filesystem::path& file) { return ReadImportFile(file, AvailableMemory()); }

std::string ReadImportFile(const std::filesystem::path& file, std::uint64_t availableMemory) {
    struct stat st {};
    // Only a path that exists but is not a regular file is refused here; when stat fails, the size
    // below is 0 and the check moves on to the read.
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw Exception(Format(LoadStr(Str::ImpNotAFile), {FileNameText(file)}));
    const std::uint64_t size = std::uint64_t(st.st_size);
    // Example: with 3 GiB available, the limit is 1 GiB. A 1.5 GiB file then fails, and the
    // message gives its size and the 4.5 GiB it would need, both rounded up to MiB, and the
    // available amount rounded down.
    if (availableMemory > 0 && size > availableMemory / kImportMemoryPerByte)
        throw Exception(Format(LoadStr(Str::ImpFileTooLarge),
                               {FileNameText(file), (size + kMiB - 1) / kMiB,
                                (size * kImportMemoryPerByte + kMiB - 1) / kMiB, availableMemory / kMiB}));
    std::string bytes;
    int err = 0;
    try {
        // The same per-byte bound is handed to the read, or no bound when the available memory is
        // unknown.
        err = ReadWholeFile(file, bytes, availableMemory > 0 ? availableMemory / kImportMemoryPerByte : UINT64_MAX);
        // The UTF-16 text is converted and given the three bytes HasUtf8Bom looks for, so
        // ImportTextToCp1251 later strips them and converts from UTF-8.
        if (!err && HasUtf16Bom(bytes)) bytes = "\xEF\xBB\xBF" + Utf16ToUtf8(bytes);
    } catch (const std::bad_alloc&) {
        // An allocation failure while reading or converting becomes the import's out-of-memory
        // message.
        throw Exception(ImportOutOfMemoryText());
    }
    // The file may have changed between the look and the read.
    if (err == EINVAL) throw Exception(Format(LoadStr(Str::ImpNotAFile), {FileNameText(file)}));
    if (err) throw Exception(Format(LoadStr(Str::ImpCannotRead), {FileNameText(file), std::strerror(err)}));
    return bytes;
}

bool HasUtf16Bom(std::string_view bytes) {
    return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

std::string Utf16ToUtf8(std::string_view bytes) {
    if (!HasUtf16Bom(bytes)) return {};
    // A byte order mark of FF FE means the units are little-endian; FE FF means big-endian.
    const bool little = bytes[0] == '\xFF';
    auto unit = [&](std::size_t i) -> unsigned {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return little ? a | (b << 8) : (a << 8) | b;
    };
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    auto put = [&out](std::uint32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    constexpr std::uint32_t kReplacement = 0xFFFD;
    // The units start after the two-byte mark, and an odd last byte is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const unsigned u = unit(i);
        // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const unsigned low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                put(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // An unpaired surrogate becomes U+FFFD, so no surrogate reaches the output.
        put(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
    }
    return out;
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
        // The whole sequence must fit: the continuation bytes at i+1 through i+extra must all lie
        // below n.
        if (i + static_cast<std::size_t>(extra) >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            // Only the first continuation byte has a narrowed range; the others take 80 to BF.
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
    // Text with no high byte gives false, so ImportTextToCp1251 returns ASCII text unchanged.
    return high && IsValidUtf8(bytes);
}

std::string ImportTextToCp1251(std::string_view bytes) {
    // A byte order mark selects UTF-8 without checking validity. Without one, text with high bytes
    // is converted only if all of it decodes as UTF-8; otherwise it is returned unchanged.
    if (HasUtf8Bom(bytes)) return Utf8ToCp1251(bytes.substr(3));
    if (LooksLikeUtf8(bytes)) return Utf8ToCp1251(bytes);
    return std::string(bytes);
}

std::string Utf8ValueToCp1251(std::string_view bytes) {
    // Each value is checked on its own; a value that is not valid UTF-8 is left as it is.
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
        // Only the part before the LF is searched for a CR. Example: in "ab\r\ncd" the LF is at 3,
        // the CR is found at 2, the line is "ab" and the next line starts at 4.
        if (const void* cr = std::memchr(from, '\r', lfAt)) {
            i += static_cast<std::size_t>(static_cast<const char*>(cr) - from);
            break;
        }
        // When this window holds no line end, the search moves on by the whole window and tries
        // again.
        i += lfAt;
        if (lf) break;
    }
    const std::string_view line = text_.substr(start, i - start);
    if (i < text_.size()) {
        // CR LF is consumed as one line end; a lone CR or a lone LF is consumed as one byte.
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
    // The first letter is compared before the full test, so most positions are passed over
    // cheaply.
    const char first = AsciiUpper(part.front());
    for (std::size_t i = 0; i + part.size() <= s.size(); ++i)
        if (AsciiUpper(s[i]) == first && SameTextView(s.substr(i, part.size()), part)) return true;
    return false;
}

}  // namespace kv
