#pragma once
// vCard 2.1 (one card per contact) and vCalendar 1.0 (one event per dated
// item of a contact that asks to be reminded).  Both ask for three options
// first: one file per item, the program's service lines, and the character
// set of the encoded values:
//   0  Windows-1251 as stored, line breaks made blanks;
//   1  quoted-printable of the stored bytes, named WINDOWS-1251 so that a
//      reader does not take them for UTF-8;
//   2  UTF-8; a value with a line break goes as quoted-printable of its
//      UTF-8 bytes, since a raw line break would end the property.
// Values written without encoding (phones, e-mail and web addresses, the
// service lines) never hold a line break either, and are UTF-8 in mode 2.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <string_view>
#include <utility>
#include <vector>

#include "core/datetime.h"
#include "core/strlist.h"
#include "exchange/export_framework.h"

namespace kv {

// Pairs of vCard property and additional-field name, in the order of the
// settings section "vCard.export.mapping".
using TVCardMapping = std::vector<std::pair<std::string, std::string>>;
TVCardMapping ReadVCardExportMapping();

// "yyyymmddThhnnss"; with appendZ the time is turned from local time into
// UTC first and "Z" follows.
std::string FormatVCardTime(TDateTime time, bool appendZ);

// Local times into UTC for many records.  The system's conversion is slow,
// so the zone's offset is asked once per local day and reused while it is
// the same at both ends of that day; a day with a clock change is converted
// time by time.
class TUtcClock {
public:
    TUtcClock();
    // Seconds since 1970-01-01 UTC of a local time.
    long long ToUtcSeconds(TDateTime local);
    // "yyyymmddThhnnssZ" of a local time, appended.
    void AppendVCardTime(std::string& out, TDateTime local);
    // The same without learning: a day not learnt yet is converted time by
    // time.  Several threads may share a clock this way, as long as none
    // learns meanwhile (the system's conversion takes a lock of its own, so
    // threads that each asked it would wait for one another).
    void Learn(TDateTime local) { ToUtcSeconds(local); }
    long long KnownToUtcSeconds(TDateTime local) const;
    void AppendKnownVCardTime(std::string& out, TDateTime local) const;

private:
    std::unordered_map<long long, long long> dayOffset_;
};

enum TVCardCharset : std::uint8_t { kCharsetNative = 0, kCharsetQuotedPrintable = 1, kCharsetUtf8 = 2 };

class TVCFVCSAbstractExportClass : public TAbstractExportClass {
public:
    bool SplitFiles = false;
    bool ServiceInfo = false;
    std::uint8_t Charset = kCharsetNative;

    bool Prepare(TExportOwner& owner) override;
    void AddRecord(const TAbstractRecord& record) override;
    void SaveToFile(const std::filesystem::path& fileName) override;

    // One file is written in pieces; split files go one by one.
    bool WritesInPieces() const override { return !SplitFiles; }
    std::string PiecesHead(const std::vector<const TAbstractRecord*>& all) override;
    void FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first, std::size_t last,
                     std::string& out) const override;
    std::string PiecesTail(const std::vector<const TAbstractRecord*>&) override { return FileTail(); }

    struct TEncodedValue {
        std::string params;  // ";CHARSET=..." and the like, or empty
        std::string value;
    };
    TEncodedValue EncodeValue(std::string_view text) const;
    // Appends the line: name, the parameters, ':', the encoded text, CR LF.
    void AddProperty(std::string_view name, std::string_view text) { AppendProperty(items_, name, text); }
    // Appends the line: the start and a value written without encoding (one
    // line, UTF-8 in mode 2), CR LF.
    void AddPlain(std::string_view start, std::string_view text) { AppendPlain(items_, start, text); }

    // The items made so far, each the whole text of one card or event.
    std::size_t ItemCount() const { return itemEnds_.size(); }
    std::string_view Item(std::size_t i) const;
    // The one-file form of what SaveToFile writes.
    std::string Bytes() const;

protected:
    // Where a record's items go: the text, and where item ends are noted
    // (nowhere when written in pieces).
    struct TItemOutput {
        std::string& text;
        std::vector<std::size_t>* ends;
        void EndItem() {
            if (ends) ends->push_back(text.size());
            text += "\r\n";
        }
    };
    // Appends the items of one record, each followed by an empty line.
    virtual void AppendItems(const TAbstractRecord& record, TItemOutput& out) const = 0;
    // What AppendItems needs made once, in the list's order, before records
    // are formatted apart: the times it writes learnt by clock_, an
    // identifier made for a record that has none yet.
    virtual void PrepareRecord(const TAbstractRecord&) {}

    void AppendProperty(std::string& out, std::string_view name, std::string_view text) const;
    void AppendPlain(std::string& out, std::string_view start, std::string_view text) const;
    static void AppendLine(std::string& out, std::string_view line);
    void AppendServiceInfo(std::string& out, const std::string& group) const;
    virtual std::string FileHead() const { return {}; }
    virtual std::string FileTail() const { return {}; }
    // The text of an item's own file.
    virtual std::string SplitFileText(std::string_view item) const = 0;

private:
    // Made before the first item: the export's own time, the same in every
    // item.
    void MakeServiceLines();

protected:
    TUtcClock clock_;

private:
    // Every item, one after another; itemEnds_ marks where each ends.
    std::string items_;
    std::vector<std::size_t> itemEnds_;
    std::string serviceLines_;
};

class TVCFExportClass : public TVCFVCSAbstractExportClass {
public:
    explicit TVCFExportClass(TVCardMapping mapping = {}) : mapping_(std::move(mapping)) {}

protected:
    void AppendItems(const TAbstractRecord& record, TItemOutput& out) const override;
    void PrepareRecord(const TAbstractRecord& record) override;
    std::string SplitFileText(std::string_view item) const override { return std::string(item); }

private:
    TVCardMapping mapping_;
};

class TVCSExportClass : public TVCFVCSAbstractExportClass {
protected:
    void AppendItems(const TAbstractRecord& record, TItemOutput& out) const override;
    void PrepareRecord(const TAbstractRecord& record) override;
    std::string FileHead() const override;
    std::string FileTail() const override { return "END:VCALENDAR\r\n"; }
    std::string SplitFileText(std::string_view item) const override;
};

}  // namespace kv
