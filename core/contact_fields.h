#pragma once
// The columns of the contact list: each one a built-in field of a contact or
// an additional field named by the user, with its title, its cell text and
// its sort order.  The chosen set is kept in the data file's settings.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class TAddressRecord;

class TContactField {
public:
    enum : uint8_t {
        kName = 0, kCreation = 1, kModification = 2, kComment = 3, kNearestDate = 4, kMail = 5,
        kAddress = 6, kPhone = 7, kWeb = 8, kGroup = 9, kAdditional = 10
    };

    // The name is kept (trimmed) only for an additional field.
    explicit TContactField(uint8_t kind = kName, std::string_view name = {});

    uint8_t Kind() const { return kind_; }
    const std::string& Name() const { return name_; }
    bool IsBuiltIn() const { return kind_ < kAdditional; }

    std::string GetCaption() const;
    std::string GetValueText(const TAddressRecord& rec) const;
    // <0, 0, >0 for sorting the list by this column.
    int CompareRecords(const TAddressRecord& rec1, const TAddressRecord& rec2) const;

    // Same kind and, for additional fields, the same name (case-sensitive).
    bool operator==(const TContactField& other) const;

private:
    uint8_t kind_;
    std::string name_;
};

// A comment as a list cell: cut to 255 characters plus "..." when it has
// 256 or more, control characters as blanks, runs of blanks as one.
std::string OneLineNote(std::string_view comment);

class TContactFieldsSet {
public:
    TContactFieldsSet() = default;

    size_t Count() const { return fields_.size(); }
    const TContactField& operator[](size_t index) const { return fields_.at(index); }
    const std::vector<TContactField>& Fields() const { return fields_; }

    void Add(const TContactField& field) { fields_.push_back(field); }
    void Delete(size_t index);
    // Moves the field at `from` so that it stands at `to`.
    void Move(size_t from, size_t to);
    void Clear() { fields_.clear(); }
    bool Contains(const TContactField& field) const { return IndexOf(field) >= 0; }
    int IndexOf(const TContactField& field) const;

    // Name, phone, e-mail, web.
    void SetDefault();

    // The stored form: Base64 of the component-stream encoding of the list.
    std::string SaveToString() const;
    // Replaces the set by the stored one; anything unreadable, or a list with
    // no fields, gives the default set.
    void LoadFromString(std::string_view stored);

private:
    std::vector<TContactField> fields_;
};

}  // namespace kv
