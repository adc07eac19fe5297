#pragma once
// The data file's plain stream.  Every scalar is stored twice in a row
// (little-endian) so that damage or a wrong key shows as a mismatch on reading:
//
//   Integer  Int32 v, Int32 v
//   Byte     byte v, byte v
//   Double   IEEE-754 v, v             (the copies are compared as numbers)
//   String   Int32 len, Int32 len, then len bytes once (Windows-1251, no NUL)
//   Strings  Int32 count, Int32 count, then each item as a String
//
// Raw byte blocks (the task day sets) are written once.  Every length and count
// is checked against the bytes that remain, so a damaged or truncated stream
// raises EReadError instead of crashing or allocating without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/packed_text.h"
#include "core/strlist.h"

namespace kv {

// "Ошибка чтения из потока" unless another text is given.
class EReadError : public Exception {
public:
    EReadError();
    explicit EReadError(const std::string& message);
};

// A growable in-memory byte stream with one position for reading and writing.
class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}
    // Reads the bytes where they are, without a copy; they must outlive the
    // stream.  The first change (or Bytes()) takes a copy of them.
    static TMemoryStream Borrowing(std::string_view bytes);

    // Writes at the position, overwriting or extending; the position moves on.
    void Write(const void* bytes, std::size_t count);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // Reads exactly count bytes or raises EReadError (position unchanged then).
    void ReadBuffer(void* out, std::size_t count);
    std::string ReadBytes(std::size_t count);
    // As ReadBytes, the bytes seen in place: valid until the stream changes.
    std::string_view ReadView(std::size_t count);

    std::size_t Position() const { return pos_; }
    void SetPosition(std::size_t pos);  // clamped to the size
    std::size_t Size() const { return borrowed_ ? view_.size() : data_.size(); }
    std::size_t Remaining() const { return Size() - pos_; }
    void Reserve(std::size_t capacity);
    void Clear();

    const std::string& Bytes() const;
    std::string& Bytes();     // for ciphers working in place
    std::string TakeBytes();  // leaves the stream empty

private:
    const char* Base() const { return borrowed_ ? view_.data() : data_.data(); }
    void Own() const;

    // A borrowed stream reads view_; data_ holds the bytes once owned.
    mutable std::string data_;
    mutable std::string_view view_;
    mutable bool borrowed_ = false;
    std::size_t pos_ = 0;
};

void StreamWriteInteger(std::int32_t value, TMemoryStream& stream);
void StreamWriteByte(std::uint8_t value, TMemoryStream& stream);
void StreamWriteDouble(TMemoryStream& stream, double value);
void StreamWriteString(std::string_view s, TMemoryStream& stream);
void StreamWriteStrings(const StringList& list, TMemoryStream& stream);
void StreamWriteStrings(const PackedList& list, TMemoryStream& stream);

std::int32_t StreamReadInteger(TMemoryStream& stream);
std::uint8_t StreamReadByte(TMemoryStream& stream);
double StreamReadDouble(TMemoryStream& stream);
void StreamReadString(TMemoryStream& stream, std::string& s);
std::string StreamReadString(TMemoryStream& stream);
// Empties the list first, then adds the items read.
void StreamReadStrings(StringList& list, TMemoryStream& stream);
void StreamReadString(TMemoryStream& stream, PackedText& s);
void StreamReadStrings(PackedList& list, TMemoryStream& stream);

// Raw, undoubled byte blocks.
void StreamWriteRaw(TMemoryStream& stream, std::string_view bytes);
std::string StreamReadRaw(TMemoryStream& stream, std::size_t count);

}  // namespace kv
