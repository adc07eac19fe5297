#pragma once
// The three kinds of user data (contacts, memos, tasks) and the lists that own
// them.  Every record carries an identifier and a display style and answers
// the same six operations: search, stream reading and writing, query search,
// copying and its hint text.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/errors.h"
#include "core/packed_text.h"
#include "core/record_id.h"
#include "core/search_hook.h"
#include "core/strlist.h"
#include "core/zt_stream.h"

namespace kv {

// The data-file format this program writes.
inline constexpr int kDataFormatVersion = 15;

// Assign between records of different classes.
class EInvalidCast : public Exception {
public:
    EInvalidCast();
};

class TAbstractRecord {
public:
    TAbstractRecord() = default;
    virtual ~TAbstractRecord() = default;
    TAbstractRecord(const TAbstractRecord&) = delete;
    TAbstractRecord& operator=(const TAbstractRecord&) = delete;

    // May be empty or malformed in memory; GetId makes it valid on first use.
    mutable TRecordID id;
    // Unique among all records made in this run, so a reference kept by a
    // serial outlives the record safely: a later record that happens to get
    // the same address never has the same serial.
    const std::uint64_t serial = NextSerial();
    // Low byte: colour of the list line (0 black, 1 red, 2 green, 3 blue);
    // high byte: font style.
    std::uint16_t display_style = 0;

    // One search term against the record's fields, each tried with `match`.
    virtual bool Matches(std::string_view term, bool all_fields, SearchMatcherFn match) const = 0;
    // Reads the fields as a file of the given format version stores them.
    virtual void LoadFromStream(TMemoryStream& stream, int version) = 0;
    // Writes the fields in the current format.
    virtual void SaveToStream(TMemoryStream& stream) const = 0;
    // Terms separated by '&', each trimmed; every non-empty term must match.
    virtual bool MatchesQuery(std::string_view query, bool all_fields, SearchMatcherFn match) const;
    // Copies a record of the same class (EInvalidCast otherwise).  The source
    // is given a valid identifier first if it has none.
    virtual void Assign(const TAbstractRecord& source);
    // A summary of at most 60 columns and 20 lines.
    virtual std::string GetHintText() const = 0;

    const TRecordID& GetId() const;
    bool HasValidId() const;
    // Takes the text when it is a valid identifier, else makes a new one.
    void SetId(std::string_view text);
    // Same key, new revision stamp: call after every change.
    void RenewId();
    std::string RecordKey() const { return RecordKeyOfID(id); }

private:
    static std::uint64_t NextSerial();

protected:
    // How every Assign starts: the source must be of the record's own class
    // (EInvalidCast otherwise), and the common fields are copied first.
    template <class Record>
    const Record& AssignCommon(const TAbstractRecord& source) {
        const auto* src = dynamic_cast<const Record*>(&source);
        if (!src) throw EInvalidCast();
        TAbstractRecord::Assign(source);
        return *src;
    }
};

class TAddressRecord : public TAbstractRecord {
public:
    // spec, creation and modification are set to now.
    TAddressRecord();
    // For a record about to be read from a stream, which sets every stored
    // field: the clock is not read (a load makes one record per contact).
    enum ToBeRead { kToBeRead };
    explicit TAddressRecord(ToBeRead) {}

    std::int32_t icon = 0;
    std::int32_t flag = 0;  // not stored in the data file
    TDateTime spec = 0;
    TDateTime creation = 0;
    TDateTime modification = 0;
    // Packed: a contact is mostly these texts, and a file may hold a million.
    PackedText fio;
    PackedText address;  // comma text; items "address TAB description"
    PackedList phones;   // "value TAB description"
    PackedList emails;
    PackedList webs;
    PackedText comment;
    PackedList additions;  // "name TAB value"
    PackedList dates;      // TEventDate stored forms
    PackedText default_mail;
    PackedText default_dial;
    PackedText default_web;
    PackedText group;

    bool Matches(std::string_view term, bool all_fields, SearchMatcherFn match) const override;
    void LoadFromStream(TMemoryStream& stream, int version) override;
    void SaveToStream(TMemoryStream& stream) const override;
    void Assign(const TAbstractRecord& source) override;
    std::string GetHintText() const override;

    void Touch();  // modification := now
    std::string GetAdditionalField(std::string_view name) const;
    void AddAdditionalField(std::string_view name, std::string_view value);
    void AddAddress(std::string_view value, std::string_view description);
    void AddEmail(std::string_view value, std::string_view description);
    void AddPhone(std::string_view value, std::string_view description);
    void AddWeb(std::string_view value, std::string_view description);
    std::string GetFirstAddress() const;
    // Appends an event of that date with no reminding.
    void AddDate(std::string_view description, TDateTime date);
    // The earliest next occurrence over the events, kNoDate when none has
    // one.  Unreadable items are passed over.
    TDateTime NearestDate() const;
    // The text after the last backslash of the group path.
    std::string GroupLeafName() const;
};

class TMemosRecord : public TAbstractRecord {
public:
    std::string group;
    std::string name;
    TDateTime modification = 0;
    std::string text;

    bool Matches(std::string_view term, bool all_fields, SearchMatcherFn match) const override;
    void LoadFromStream(TMemoryStream& stream, int version) override;
    void SaveToStream(TMemoryStream& stream) const override;
    void Assign(const TAbstractRecord& source) override;
    std::string GetHintText() const override;
};

class TReminderRecord;  // core/reminder.h

// An owning list of records in insertion order (until sorted).
class TAbstractContainerList {
public:
    TAbstractContainerList() = default;
    virtual ~TAbstractContainerList() = default;
    TAbstractContainerList(const TAbstractContainerList&) = delete;
    TAbstractContainerList& operator=(const TAbstractContainerList&) = delete;

    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    TAbstractRecord* Record(std::size_t index) const { return items_.at(index).get(); }
    int IndexOf(const TAbstractRecord* record) const;  // -1 when absent
    // Frees the record.
    void Delete(std::size_t index);
    // Frees, in one pass, every record for which gone(record) holds; the
    // others keep their order.  Returns how many went.
    template <class Pred>
    std::size_t DeleteIf(Pred&& gone) {
        return std::erase_if(items_, [&](const std::unique_ptr<TAbstractRecord>& r) {
            return gone(static_cast<const TAbstractRecord*>(r.get()));
        });
    }
    // Hands the record over to the caller.
    std::unique_ptr<TAbstractRecord> Extract(std::size_t index);
    // Moves an item to another place (both indexes before the move).
    void Move(std::size_t from, std::size_t to);
    // Frees every record.
    void Clear() { items_.clear(); }
    void Reserve(std::size_t n) { items_.reserve(n); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    friend void SortRecordList(TAbstractContainerList& list);
    std::vector<std::unique_ptr<TAbstractRecord>> items_;
};

template <class T>
class TRecordList : public TAbstractContainerList {
public:
    T* operator[](std::size_t index) const { return static_cast<T*>(items_.at(index).get()); }
    T* Add(std::unique_ptr<T> record) {
        items_.push_back(std::move(record));
        return static_cast<T*>(items_.back().get());
    }
    T* Insert(std::size_t index, std::unique_ptr<T> record) {
        if (index > items_.size()) index = items_.size();
        return static_cast<T*>(items_.insert(items_.begin() + index, std::move(record))->get());
    }
};

class TAddressList : public TRecordList<TAddressRecord> {};
class TMemosList : public TRecordList<TMemosRecord> {};
class TReminderList : public TRecordList<TReminderRecord> {};

// The first record whose record key (not the full identifier) equals key;
// nullptr when none.  Stored identifiers are not repaired on the way.
TAbstractRecord* FindRecordById(std::string_view key, const TAbstractContainerList& list);
template <class T>
T* FindRecordById(std::string_view key, const TRecordList<T>& list) {
    return static_cast<T*>(FindRecordById(key, static_cast<const TAbstractContainerList&>(list)));
}
// Contacts by fio, memos by name, tasks by summary line; CompareText.
void SortRecordList(TAbstractContainerList& list);
// Sign of a - b, where kNoDate sorts after every real date.
int CompareDates(TDateTime a, TDateTime b);

// The letter under which a contact is filed in the alphabet branch: the first
// digit, Latin or Russian letter (Ё not among them) of the trimmed upper-cased
// name; empty when there is none.  With all_letters (the option
// AllLettersInAlphabet) the first character, whatever it is.
std::string GetAlphabetLetter(std::string_view name, bool all_letters);

// Text routines shared by the hint texts and the text exports.
// The item's text before its first TAB (the whole item when there is none).
std::string ItemValue(std::string_view item);
std::string TabsToBlanks(std::string_view text);
// CR LF, TAB and double blanks each replaced by one blank (one pass each).
std::string SingleLineText(std::string_view text);
// At most max_lines lines (then a line "...") of at most max_width
// characters (longer ones cut to max_width - 3 and "..."); '|' becomes a
// blank; a blank last line is dropped; CR LF joined and trimmed.
std::string TruncateText(std::string_view text, int max_width, int max_lines);

}  // namespace kv
