/*
 * Describes contact list columns as fields, each either a fixed kind or a named additional field,
 * that supply a caption, a record's cell text and a sort comparison. The field set keeps the
 * columns in order and saves them as base64 of component-stream values. On load, FieldListReader
 * parses them back, and the default four columns replace any empty, undecodable or malformed list.
 */
#include "core/contact_fields.h"

#include <optional>
#include <stdexcept>

#include "core/base64.h"
#include "core/datetime.h"
#include "core/records.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

namespace {

// Value types of the component stream that a field list uses.
enum : uint8_t {
    vaNull = 0,     // end of the list
    vaList = 1,     // start of the list
    vaInt8 = 2,     // one signed byte
    vaInt16 = 3,    // two bytes, little-endian
    vaInt32 = 4,    // four bytes, little-endian
    vaString = 6,   // a length byte, then the characters
    vaLString = 12, // a four-byte little-endian length, then the characters
};

// These are the columns of a new or unreadable set, in this order: name, phone, mail, web.
constexpr uint8_t kDefaultKinds[] = {TContactField::kName, TContactField::kPhone, TContactField::kMail,
                                     TContactField::kWeb};

// Reduces a date difference to -1, 0 or 1 for CompareRecords.
int Sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// A negative date shows as an empty cell.
std::string DateCell(TDateTime dt) { return dt < 0 ? std::string{} : DateTimeToStr(dt); }

// Reads the encoded list; nothing when any part of it is malformed.
class FieldListReader {
public:
    explicit FieldListReader(std::string_view bytes) : b_(bytes) {}

    // The stream must start with vaList and end with vaNull. Each entry is an integer kind,
    // followed by a string name only for kAdditional. Running out of bytes, a non-integer type or
    // a kind outside 0..kAdditional rejects the whole list.
    std::optional<std::vector<TContactField>> Read() {
        std::vector<TContactField> fields;
        if (Byte() != vaList) return std::nullopt;
        for (;;) {
            const int type = Byte();
            if (type < 0) return std::nullopt;
            if (type == vaNull) return fields;
            const std::optional<int64_t> kind = Integer(type);
            if (!kind || *kind < 0 || *kind > TContactField::kAdditional) return std::nullopt;
            std::string name;
            if (*kind == TContactField::kAdditional) {
                // The name's type byte is read here. A -1 from Byte, or any type other than
                // vaString or vaLString, makes String fail.
                std::optional<std::string> s = String(Byte());
                if (!s) return std::nullopt;
                name = std::move(*s);
            }
            fields.emplace_back(static_cast<uint8_t>(*kind), name);
        }
    }

private:
    // -1 marks the end of input and cannot be confused with a byte value 0..255.
    int Byte() { return pos_ < b_.size() ? static_cast<unsigned char>(b_[pos_++]) : -1; }

    std::optional<uint32_t> Unsigned(int bytes) {
        // Checking the count of bytes left avoids overflow in pos_ + bytes.
        if (b_.size() - pos_ < static_cast<size_t>(bytes)) return std::nullopt;
        uint32_t v = 0;
        // Bytes are read low byte first: byte i is shifted by 8*i, so 0x34 0x12 give 0x1234.
        for (int i = 0; i < bytes; ++i) v |= uint32_t(static_cast<unsigned char>(b_[pos_ + i])) << (8 * i);
        pos_ += static_cast<size_t>(bytes);
        return v;
    }

    std::optional<int64_t> Integer(int type) {
        std::optional<uint32_t> v;
        switch (type) {
        // The raw bits are sign-extended through the narrow signed type, so a one-byte 0xFF reads
        // as -1 and is then rejected as a kind.
        case vaInt8: v = Unsigned(1); return v ? std::optional<int64_t>(static_cast<int8_t>(*v)) : std::nullopt;
        case vaInt16: v = Unsigned(2); return v ? std::optional<int64_t>(static_cast<int16_t>(*v)) : std::nullopt;
        case vaInt32: v = Unsigned(4); return v ? std::optional<int64_t>(static_cast<int32_t>(*v)) : std::nullopt;
        default: return std::nullopt;
        }
    }

    std::optional<std::string> String(int type) {
        std::optional<uint32_t> length;
        if (type == vaString) length = Unsigned(1);
        else if (type == vaLString) length = Unsigned(4);
        // A length longer than what remains fails rather than being cut short.
        if (!length || *length > b_.size() - pos_) return std::nullopt;
        std::string s(b_.substr(pos_, *length));
        pos_ += *length;
        return s;
    }

    std::string_view b_;
    size_t pos_ = 0;
};

}  // namespace

TContactField::TContactField(uint8_t kind, std::string_view name)
    : kind_(kind), name_(kind == kAdditional ? Trim(name) : std::string{}) {}

std::string TContactField::GetCaption() const {
    // The captions are indexed by kind, so this order must follow the kind values below
    // kAdditional.
    static const Str kCaptions[] = {Str::FldName, Str::FldCreation, Str::FldModification, Str::FldComment,
                                    Str::FldNearestDate, Str::FldMail, Str::FldAddress, Str::FldPhone,
                                    Str::FldWeb, Str::FldGroup};
    // An additional field shows its own name as its caption.
    return kind_ < kAdditional ? LoadStr(kCaptions[kind_]) : name_;
}

std::string TContactField::GetValueText(const TAddressRecord& rec) const {
    switch (kind_) {
    case kName: return rec.fio;
    case kCreation: return DateCell(rec.creation);
    case kModification: return DateCell(rec.modification);
    case kComment: return OneLineNote(rec.comment);
    case kNearestDate: {
        const TDateTime nearest = rec.NearestDate();
        // A record without a date gives an empty cell.
        return nearest == kNoDate ? std::string{} : DateTimeToStr(nearest);
    }
    case kMail: return rec.default_mail;
    case kAddress: return rec.GetFirstAddress();
    case kPhone: return rec.default_dial;
    case kWeb: return rec.default_web;
    case kGroup: return rec.group;
    case kAdditional: return rec.GetAdditionalField(name_);
    default: return {};
    }
}

int TContactField::CompareRecords(const TAddressRecord& rec1, const TAddressRecord& rec2) const {
    switch (kind_) {
    case kName: return AnsiCompareText(rec1.fio, rec2.fio);
    // Dates compare by the sign of their difference; the text fields compare with AnsiCompareText.
    case kCreation: return Sign(rec1.creation - rec2.creation);
    case kModification: return Sign(rec1.modification - rec2.modification);
    case kComment: return AnsiCompareText(rec1.comment, rec2.comment);
    case kNearestDate: return Sign(rec1.NearestDate() - rec2.NearestDate());
    case kMail: return AnsiCompareText(rec1.default_mail, rec2.default_mail);
    case kAddress: return AnsiCompareText(rec1.GetFirstAddress(), rec2.GetFirstAddress());
    case kPhone: return AnsiCompareText(rec1.default_dial, rec2.default_dial);
    case kWeb: return AnsiCompareText(rec1.default_web, rec2.default_web);
    case kGroup: return AnsiCompareText(rec1.group, rec2.group);
    case kAdditional: return AnsiCompareText(rec1.GetAdditionalField(name_), rec2.GetAdditionalField(name_));
    default: return 0;
    }
}

bool TContactField::operator==(const TContactField& other) const {
    // Names count only for additional fields, and they compare exactly, case included.
    return kind_ == other.kind_ && (kind_ != kAdditional || name_ == other.name_);
}

std::string OneLineNote(std::string_view comment) {
    // Comments of 256 bytes or more are cut to 255 plus "...". Every byte below 33, space
    // included, then becomes a space, and runs of spaces shrink to one, so "a\r\n\tb" gives "a b".
    std::string s = comment.size() >= 256 ? std::string(comment.substr(0, 255)) + "..." : std::string(comment);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 33) c = ' ';
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
    return out;
}

void TContactFieldsSet::Delete(size_t index) {
    // An index past the end raises instead of erasing.
    if (index >= fields_.size()) throw std::out_of_range("TContactFieldsSet::Delete");
    fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TContactFieldsSet::Move(size_t from, size_t to) {
    if (from >= fields_.size() || to >= fields_.size()) throw std::out_of_range("TContactFieldsSet::Move");
    // The field is copied before the erase, and 'to' counts positions after the removal. So
    // Move(0, 2) on [A,B,C] gives [B,C,A].
    TContactField field = fields_[from];
    fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(from));
    fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(to), field);
}

int TContactFieldsSet::IndexOf(const TContactField& field) const {
    // Searches with operator==, so an additional field matches on both kind and name.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == field) return static_cast<int>(i);
    return -1;
}

void TContactFieldsSet::SetDefault() {
    fields_.clear();
    for (uint8_t kind : kDefaultKinds) fields_.emplace_back(kind);
}

// Layout: vaList, then per field its kind as an integer value (always the
// one-byte form, kinds being 0..10) and, for an additional field, its name as
// a string value (vaString up to 255 bytes, vaLString beyond), then vaNull.
std::string TContactFieldsSet::SaveToString() const {
    std::string b(1, static_cast<char>(vaList));
    for (const TContactField& f : fields_) {
        // Kinds are always written in the one-byte form; the reader also accepts the 16- and
        // 32-bit forms.
        b += static_cast<char>(vaInt8);
        b += static_cast<char>(f.Kind());
        if (f.Kind() != TContactField::kAdditional) continue;
        const std::string& name = f.Name();
        // For example, the name "Car" is written as vaString, 3, 'C', 'a', 'r'.
        if (name.size() <= 255) {
            b += static_cast<char>(vaString);
            b += static_cast<char>(name.size());
        } else {
            b += static_cast<char>(vaLString);
            const uint32_t n = static_cast<uint32_t>(name.size());
            // The four length bytes go low byte first, the order Unsigned reads them in.
            for (int i = 0; i < 4; ++i) b += static_cast<char>((n >> (8 * i)) & 0xFF);
        }
        b += name;
    }
    b += static_cast<char>(vaNull);
    // The binary stream is base64-encoded so it can be stored as a settings text.
    return Base64Encode(b);
}

void TContactFieldsSet::LoadFromString(std::string_view stored) {
    fields_.clear();
    // Any decoding error gives an empty text, which the reader rejects at its first byte.
    const std::string bytes = Base64DecodeStr(stored);
    std::optional<std::vector<TContactField>> read = FieldListReader(bytes).Read();
    // An empty list is treated like a malformed one, so loading never leaves the set without
    // columns.
    if (read && !read->empty())
        fields_ = std::move(*read);
    else
        SetDefault();
}

}  // namespace kv
