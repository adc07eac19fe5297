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

enum TVCardCharset : std::uint8_t { kCharsetNative = 0, kCharsetQuotedPrintable = 1, kCharsetUtf8 = 2 };

class TVCFVCSAbstractExportClass : public TAbstractExportClass {
public:
    bool SplitFiles = false;
    bool ServiceInfo = false;
    std::uint8_t Charset = kCharsetNative;

    bool Prepare(TExportOwner& owner) override;
    void SaveToFile(const std::filesystem::path& fileName) override;

    struct TEncodedValue {
        std::string params;  // ";CHARSET=..." and the like, or empty
        std::string value;
    };
    TEncodedValue EncodeValue(std::string_view text) const;
    // name, the parameters, ':' and the encoded text.
    std::string EncodedProperty(std::string_view name, std::string_view text) const;
    // A value written without encoding: one line, UTF-8 in mode 2.
    std::string PlainValue(std::string_view text) const;

    // The items made so far, each the whole text of one card or event.
    const StringList& Items() const { return items_; }
    // The one-file form of what SaveToFile writes.
    std::string Bytes() const;

protected:
    void AddServiceInfo(std::string& item, const std::string& group) const;
    virtual std::string FileHead() const { return {}; }
    virtual std::string FileTail() const { return {}; }
    // The text of item i's own file.
    virtual std::string SplitFileText(const std::string& item) const = 0;

    StringList items_;
};

class TVCFExportClass : public TVCFVCSAbstractExportClass {
public:
    explicit TVCFExportClass(TVCardMapping mapping = {}) : mapping_(std::move(mapping)) {}
    void AddRecord(const TAbstractRecord& record) override;

protected:
    std::string SplitFileText(const std::string& item) const override { return item; }

private:
    TVCardMapping mapping_;
};

class TVCSExportClass : public TVCFVCSAbstractExportClass {
public:
    void AddRecord(const TAbstractRecord& record) override;

protected:
    std::string FileHead() const override;
    std::string FileTail() const override { return "END:VCALENDAR\r\n"; }
    std::string SplitFileText(const std::string& item) const override;
};

}  // namespace kv
