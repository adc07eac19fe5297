#pragma once
// The LDIF export: one entry per contact, entries separated by one empty
// line.  Values are Windows-1251 as stored; a value that starts with ':' or
// holds a control byte is written as Base64 ("attr:: ...").  Long values are
// folded every 50 characters of the encoded form (the separator included),
// each continuation line starting with one blank; no continuation follows
// the last character, since a line of one blank would end the entry for a
// reader.
#include <string>
#include <string_view>

#include "core/strlist.h"
#include "exchange/export_framework.h"

namespace kv {

// The text after the attribute name's colon: "" for an empty value, else
// " value" or ": Base64", folded.
std::string LdifEncodeValue(std::string_view text);
// An attribute value as a distinguished-name part: the characters a DN
// gives meaning to are escaped with a backslash, a leading '#' or blank and
// a trailing blank too.
std::string LdifDnValue(std::string_view text);
void WriteContactLdif(const TAddressRecord& contact, StringList& lines);
// The same entry as text appended to out, every line ended by CR LF, after an
// empty line when out already holds an entry.
void AppendContactLdif(const TAddressRecord& contact, std::string& out);

class TLDIFExportClass : public TAbstractExportClass {
public:
    void AddRecord(const TAbstractRecord& record) override;
    void SaveToFile(const std::filesystem::path& fileName) override;
    bool WritesInPieces() const override { return true; }
    void FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first, std::size_t last,
                     std::string& out) const override;
    const std::string& Bytes() const { return text_; }

private:
    std::string text_;
};

}  // namespace kv
