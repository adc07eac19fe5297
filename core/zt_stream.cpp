#include "core/zt_stream.h"

#include <vector>

#include <bit>
#include <cstring>

#include "kv_strings.h"

namespace kv {

static_assert(std::endian::native == std::endian::little,
              "the stream layout is little-endian and is copied byte for byte");

EReadError::EReadError() : Exception(LoadStr(Str::RecStreamReadError)) {}
EReadError::EReadError(const std::string& message) : Exception(message) {}

TMemoryStream TMemoryStream::Borrowing(std::string_view bytes) {
    TMemoryStream s;
    s.view_ = bytes;
    s.borrowed_ = true;
    return s;
}

void TMemoryStream::Own() const {
    if (!borrowed_) return;
    data_.assign(view_);
    view_ = {};
    borrowed_ = false;
}

void TMemoryStream::Write(const void* bytes, std::size_t count) {
    if (count == 0) return;
    Own();
    if (pos_ == data_.size()) {
        data_.append(static_cast<const char*>(bytes), count);
    } else {
        if (pos_ + count > data_.size()) data_.resize(pos_ + count);
        std::memcpy(data_.data() + pos_, bytes, count);
    }
    pos_ += count;
}

void TMemoryStream::ReadBuffer(void* out, std::size_t count) {
    if (count > Remaining()) throw EReadError();
    if (count) std::memcpy(out, Base() + pos_, count);
    pos_ += count;
}

std::string_view TMemoryStream::ReadView(std::size_t count) {
    if (count > Remaining()) throw EReadError();
    const std::string_view out(Base() + pos_, count);
    pos_ += count;
    return out;
}

std::string TMemoryStream::ReadBytes(std::size_t count) { return std::string(ReadView(count)); }

void TMemoryStream::SetPosition(std::size_t pos) { pos_ = pos > Size() ? Size() : pos; }

void TMemoryStream::Reserve(std::size_t capacity) {
    Own();
    data_.reserve(capacity);
}

void TMemoryStream::Clear() {
    data_.clear();
    view_ = {};
    borrowed_ = false;
    pos_ = 0;
}

const std::string& TMemoryStream::Bytes() const {
    Own();
    return data_;
}

std::string& TMemoryStream::Bytes() {
    Own();
    return data_;
}

std::string TMemoryStream::TakeBytes() {
    Own();
    std::string out = std::move(data_);
    Clear();
    return out;
}

namespace {

template <class T>
void WriteTwice(TMemoryStream& s, T v) {
    char buf[2 * sizeof(T)];
    std::memcpy(buf, &v, sizeof(T));
    std::memcpy(buf + sizeof(T), &v, sizeof(T));
    s.Write(buf, sizeof buf);
}

template <class T>
void ReadTwice(TMemoryStream& s, T& a, T& b) {
    char buf[2 * sizeof(T)];
    s.ReadBuffer(buf, sizeof buf);
    std::memcpy(&a, buf, sizeof(T));
    std::memcpy(&b, buf + sizeof(T), sizeof(T));
}

// A length or count that the remaining bytes cannot hold is damage, whatever
// its copies say: refusing it here keeps a bad file from asking for gigabytes.
std::size_t ReadSize(TMemoryStream& s, std::size_t min_item_size) {
    const std::int32_t n = StreamReadInteger(s);
    if (n < 0) throw EReadError();
    const auto count = static_cast<std::size_t>(n);
    if (min_item_size && count > s.Remaining() / min_item_size) throw EReadError();
    return count;
}

}  // namespace

void StreamWriteInteger(std::int32_t value, TMemoryStream& stream) { WriteTwice(stream, value); }
void StreamWriteByte(std::uint8_t value, TMemoryStream& stream) { WriteTwice(stream, value); }
void StreamWriteDouble(TMemoryStream& stream, double value) { WriteTwice(stream, value); }

void StreamWriteString(std::string_view s, TMemoryStream& stream) {
    StreamWriteInteger(static_cast<std::int32_t>(s.size()), stream);
    stream.Write(s);
}

void StreamWriteStrings(const StringList& list, TMemoryStream& stream) {
    StreamWriteInteger(static_cast<std::int32_t>(list.size()), stream);
    for (const auto& s : list) StreamWriteString(s, stream);
}

std::int32_t StreamReadInteger(TMemoryStream& stream) {
    std::int32_t a, b;
    ReadTwice(stream, a, b);
    if (a != b) throw EReadError();
    return a;
}

std::uint8_t StreamReadByte(TMemoryStream& stream) {
    std::uint8_t a, b;
    ReadTwice(stream, a, b);
    if (a != b) throw EReadError();
    return a;
}

double StreamReadDouble(TMemoryStream& stream) {
    double a, b;
    ReadTwice(stream, a, b);
    // Numeric comparison as stored files expect (+0 equals -0); identical bit
    // patterns are accepted too, so a NaN once written does not make the
    // whole file unreadable.
    if (a != b && std::memcmp(&a, &b, sizeof a) != 0) throw EReadError();
    return a;
}

void StreamReadString(TMemoryStream& stream, std::string& s) {
    // Built anew rather than assigned: assign() into a short string rounds
    // the room up to twice the short-string size, and a loaded record's
    // texts are to take only what they hold.
    s = std::string(stream.ReadView(ReadSize(stream, 1)));
}

std::string StreamReadString(TMemoryStream& stream) {
    std::string s;
    StreamReadString(stream, s);
    return s;
}

void StreamReadStrings(StringList& list, TMemoryStream& stream) {
    list.clear();
    // Each item takes at least its doubled length (8 bytes).
    const std::size_t count = ReadSize(stream, 8);
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) list.emplace_back(stream.ReadView(ReadSize(stream, 1)));
}

void StreamWriteStrings(const PackedList& list, TMemoryStream& stream) {
    StreamWriteInteger(static_cast<std::int32_t>(list.size()), stream);
    for (std::string_view s : list) StreamWriteString(s, stream);
}

void StreamReadString(TMemoryStream& stream, PackedText& s) { s = stream.ReadView(ReadSize(stream, 1)); }

void StreamReadStrings(PackedList& list, TMemoryStream& stream) {
    list.clear();
    const std::size_t count = ReadSize(stream, 8);
    // The views point into the stream, which stays put until the list is built.
    thread_local std::vector<std::string_view> items;
    items.clear();
    for (std::size_t i = 0; i < count; ++i) items.push_back(stream.ReadView(ReadSize(stream, 1)));
    list.Assign(items.data(), items.size());
}

void StreamWriteRaw(TMemoryStream& stream, std::string_view bytes) { stream.Write(bytes); }

std::string StreamReadRaw(TMemoryStream& stream, std::size_t count) { return stream.ReadBytes(count); }

}  // namespace kv
