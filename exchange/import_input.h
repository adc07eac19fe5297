#pragma once
// What every import shares: reading a file whole, telling its encoding, and
// walking its lines as views over the one buffer (no list of line copies).
//
// Files arrive in UTF-8 (with a byte-order mark, or simply valid UTF-8 that
// holds bytes above 127) or in Windows-1251; inside the program every text is
// Windows-1251, so UTF-8 is converted on the way in.  Plain ASCII reads the
// same either way.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

// The whole file, as UTF-8 with its mark when it was UTF-16 with a mark.
// Raises kv::Exception with a message naming the file when it is no regular
// file (a device or a FIFO would never end), cannot be read, or is larger
// than the import can hold in the memory the system has available (about
// three times its size: the bytes, their Windows-1251 text and the records).
// An import that runs out of memory all the same says so (ImportOutOfMemoryText).
std::string ReadImportFile(const std::filesystem::path& file);
std::string ReadImportFile(const std::filesystem::path& file, std::uint64_t availableMemory);
// The memory that the system reports as available (MemAvailable of
// /proc/meminfo), in bytes; 0 when it does not tell.
std::uint64_t AvailableMemory();
std::uint64_t ParseMemAvailable(std::string_view meminfo);
// What an import says when an allocation failed.
std::string ImportOutOfMemoryText();

// UTF-16 text (LE or BE, told by its byte-order mark, which is dropped) as
// UTF-8; a lone surrogate becomes U+FFFD.
bool HasUtf16Bom(std::string_view bytes);
std::string Utf16ToUtf8(std::string_view bytes);

bool HasUtf8Bom(std::string_view bytes);
// Well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// Valid UTF-8 that holds at least one byte above 127.
bool LooksLikeUtf8(std::string_view bytes);

// The bytes as Windows-1251: a byte-order mark is dropped and UTF-8 converted
// when the mark is there or the text looks like UTF-8; anything else is taken
// as Windows-1251 already.
std::string ImportTextToCp1251(std::string_view bytes);
// A value known to be UTF-8 (by a charset or a format's default): converted
// when it is valid UTF-8, else taken as Windows-1251 as it stands.
std::string Utf8ValueToCp1251(std::string_view bytes);

// Whether the text holds a CR or an LF.  (A plain loop: a search for either
// of two bytes would look up the pair for every byte of the text.)
inline bool HasLineBreak(std::string_view text) {
    for (char c : text)
        if (c == '\r' || c == '\n') return true;
    return false;
}

// Every line break of the text (CR LF, a lone LF or a lone CR) as CR LF.
std::string ToCrLf(std::string_view text);

// Lines of a text: CR LF, LF or a lone CR end a line; a last line without an
// end still counts.  Views stay valid while the text lives.
class TLineReader {
public:
    explicit TLineReader(std::string_view text) : text_(text) {}
    bool AtEnd() const { return pos_ >= text_.size(); }
    std::string_view Next();
    // Where the next line starts (to come back to it).
    std::size_t Position() const { return pos_; }
    void Seek(std::size_t pos) { pos_ = pos; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Trim without a copy: every byte <= 0x20 counts as blank.  (Inline, as
// these two run on every line of a file.)
inline std::string_view TrimView(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
    return s.substr(b, e - b);
}
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
// ASCII letters compared without regard to case, without a copy.
inline bool SameTextView(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}
bool StartsWithText(std::string_view s, std::string_view prefix);
bool ContainsText(std::string_view s, std::string_view part);

}  // namespace kv
