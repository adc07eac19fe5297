#include "exchange/ldif_export.h"

#include "core/base64.h"
#include "core/format.h"
#include "core/records.h"
#include "core/text1251.h"
#include "core/utils.h"
#include "exchange/record_text.h"
#include "kv_strings.h"

namespace kv {

namespace {
constexpr std::size_t kLdifFoldWidth = 50;

std::string Stamp(TDateTime time) { return FormatDateTime(LoadStr(Str::ExpLdifStampFormat), time); }
}  // namespace

namespace {

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
    return s;
}

// LdifEncodeValue appended to out, without a string of its own per value.
void AppendLdifValue(std::string& out, std::string_view text) {
    const std::string_view value = Trimmed(text);
    if (value.empty()) return;
    std::string base64;
    std::string_view separator = " ", body = value;
    if (value.front() == ':' || HasControlChars(value)) {
        base64 = Base64Encode(value);
        separator = ": ";
        body = base64;
    }
    const std::size_t size = separator.size() + body.size();
    if (size <= kLdifFoldWidth) {
        out += separator;
        out += body;
        return;
    }
    // The fold counts the separator as part of the value's first line.
    out += separator;
    std::size_t taken = kLdifFoldWidth - separator.size();
    out += body.substr(0, taken);
    for (; taken < body.size(); taken += kLdifFoldWidth) {
        out += "\r\n ";
        out += body.substr(taken, kLdifFoldWidth);
    }
}

}  // namespace

std::string LdifEncodeValue(std::string_view text) {
    std::string encoded;
    AppendLdifValue(encoded, text);
    return encoded;
}

std::string LdifDnValue(std::string_view text) {
    const std::string value = OneLine(text);
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const bool special = std::string_view(",+\"\\<>;=").find(c) != std::string_view::npos;
        const bool edge = (i == 0 && (c == '#' || c == ' ')) || (i + 1 == value.size() && c == ' ');
        if (c == '\0') {
            out += "\\00";
            continue;
        }
        if (special || edge) out += '\\';
        out += c;
    }
    return out;
}

namespace {

// Lines of an entry, each ended by CR LF.
class LdifLines {
public:
    explicit LdifLines(std::string& out) : out_(out) {}
    // name, then the encoded value (which brings its own blank or ": ").
    void Encoded(std::string_view name, std::string_view value) {
        out_ += name;
        AppendLdifValue(out_, value);
        out_ += "\r\n";
    }
    // name and the value after ": ", on one line, not encoded.
    void Plain(std::string_view name, std::string_view value) {
        out_ += name;
        out_ += ": ";
        out_ += value;
        out_ += "\r\n";
    }

private:
    std::string& out_;
};

}  // namespace

namespace {

void AppendEntry(const TAddressRecord& contact, std::string& out) {
    // A reader refuses an empty attribute value in a DN, so the mail part is
    // there only when the contact has a default address.
    out += "dn:cn=" + LdifDnValue(contact.fio);
    if (!Trim(contact.default_mail).empty()) out += ",mail=" + LdifDnValue(contact.default_mail);
    out += "\r\n";
    LdifLines lines(out);
    // The same two lines in every entry.
    static const std::string kProducerLines = [] {
        std::string text;
        LdifLines producer(text);
        producer.Encoded("xVEZProducerInfo:", LoadStr(Str::ExpProgramTitle) + " " + GetVersionString());
        producer.Plain("xVEZCurrentFSVersion", std::to_string(kDataFormatVersion));
        return text;
    }();
    out += kProducerLines;
    lines.Encoded("cn:", contact.fio);
    for (std::string_view item : contact.emails) {
        const std::string mail = OneLine(ItemValue(item));
        lines.Plain("mail", mail);
        lines.Plain("otherMailbox", mail);
    }
    for (std::string_view item : contact.phones) {
        const std::string phone = ItemValue(item);
        lines.Encoded("homePhone:", phone);
        lines.Encoded("telephonenumber:", phone);
    }
    for (std::string_view item : contact.webs) lines.Encoded("homeurl:", ItemValue(item));
    for (std::string_view item : contact.dates) lines.Encoded("xVEZDateItem:", item);
    for (std::string_view item : contact.additions) lines.Encoded("xVEZField:", item);
    for (const std::string& item : AddressItems(contact)) {
        const std::string address = ItemValue(item);
        lines.Encoded("streetaddress:", address);
        lines.Encoded("homePostalAddress:", address);
    }
    lines.Plain("xVEZImagenum", std::to_string(contact.icon));
    lines.Plain("xVEZstyle", std::to_string(contact.display_style));
    lines.Plain("xVEZModifyTimeStamp", Stamp(contact.modification));
    lines.Plain("xVEZCreateTimeStamp", Stamp(contact.creation));
    lines.Encoded("xVEZRecordGroup:", contact.group);
    lines.Encoded("comment:", contact.comment);
    lines.Encoded("description:", contact.comment);
    lines.Plain("objectclass", "top");
    lines.Plain("objectclass", "person");
}

}  // namespace

void AppendContactLdif(const TAddressRecord& contact, std::string& out) {
    if (!out.empty()) out += "\r\n";
    AppendEntry(contact, out);
}

void WriteContactLdif(const TAddressRecord& contact, StringList& lines) {
    std::string text;
    AppendContactLdif(contact, text);
    if (!lines.empty()) lines.emplace_back();
    // Folded values keep their continuation lines as lines of their own.
    for (const std::string& line : SetText(text)) lines.push_back(line);
}

void TLDIFExportClass::AddRecord(const TAbstractRecord& record) { AppendContactLdif(ContactOnly(record), text_); }

void TLDIFExportClass::FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first,
                                   std::size_t last, std::string& out) const {
    // Every entry after the file's first is preceded by the empty line.
    for (std::size_t i = first; i < last; ++i) {
        const TAddressRecord& contact = ContactOnly(*all[i]);
        if (i > 0) out += "\r\n";
        AppendEntry(contact, out);
    }
}

void TLDIFExportClass::SaveToFile(const std::filesystem::path& fileName) { WriteExportFile(fileName, text_); }

}  // namespace kv
