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

    // Writes at the position, overwriting or extending; the position moves on.
    void Write(const void* bytes, std::size_t count);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // Reads exactly count bytes or raises EReadError (position unchanged then).
    void ReadBuffer(void* out, std::size_t count);
    std::string ReadBytes(std::size_t count);

    std::size_t Position() const { return pos_; }
    void SetPosition(std::size_t pos);  // clamped to the size
    std::size_t Size() const { return data_.size(); }
    std::size_t Remaining() const { return data_.size() - pos_; }
    void Reserve(std::size_t capacity) { data_.reserve(capacity); }
    void Clear() { data_.clear(); pos_ = 0; }

    const std::string& Bytes() const { return data_; }
    std::string& Bytes() { return data_; }  // for ciphers working in place
    std::string TakeBytes();                // leaves the stream empty

private:
    std::string data_;
    std::size_t pos_ = 0;
};

void StreamWriteInteger(std::int32_t value, TMemoryStream& stream);
void StreamWriteByte(std::uint8_t value, TMemoryStream& stream);
void StreamWriteDouble(TMemoryStream& stream, double value);
void StreamWriteString(std::string_view s, TMemoryStream& stream);
void StreamWriteStrings(const StringList& list, TMemoryStream& stream);

std::int32_t StreamReadInteger(TMemoryStream& stream);
std::uint8_t StreamReadByte(TMemoryStream& stream);
double StreamReadDouble(TMemoryStream& stream);
void StreamReadString(TMemoryStream& stream, std::string& s);
std::string StreamReadString(TMemoryStream& stream);
// Empties the list first, then adds the items read.
void StreamReadStrings(StringList& list, TMemoryStream& stream);

// Raw, undoubled byte blocks.
void StreamWriteRaw(TMemoryStream& stream, std::string_view bytes);
std::string StreamReadRaw(TMemoryStream& stream, std::size_t count);

}  // namespace kv
