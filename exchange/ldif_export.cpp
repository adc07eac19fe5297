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

std::string LdifEncodeValue(std::string_view text) {
    const std::string value = Trim(text);
    if (value.empty()) return {};
    const std::string encoded =
        (value.front() == ':' || HasControlChars(value)) ? ": " + Base64Encode(value) : " " + value;
    if (encoded.size() <= kLdifFoldWidth) return encoded;
    std::string folded;
    folded.reserve(encoded.size() + encoded.size() / kLdifFoldWidth * 3);
    for (std::size_t at = 0; at < encoded.size(); at += kLdifFoldWidth) {
        if (at) folded += "\r\n ";
        folded.append(encoded, at, kLdifFoldWidth);
    }
    return folded;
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

void WriteContactLdif(const TAddressRecord& contact, StringList& lines) {
    if (!lines.empty()) lines.emplace_back();
    // A reader refuses an empty attribute value in a DN, so the mail part is
    // there only when the contact has a default address.
    std::string dn = "dn:cn=" + LdifDnValue(contact.fio);
    if (!Trim(contact.default_mail).empty()) dn += ",mail=" + LdifDnValue(contact.default_mail);
    lines.push_back(std::move(dn));
    lines.push_back("xVEZProducerInfo:" + LdifEncodeValue(LoadStr(Str::ExpProgramTitle) + " " + GetVersionString()));
    lines.push_back(Format("xVEZCurrentFSVersion: %d", {kDataFormatVersion}));
    lines.push_back("cn:" + LdifEncodeValue(contact.fio));
    for (const std::string& item : contact.emails) {
        const std::string mail = OneLine(ItemValue(item));
        lines.push_back("mail: " + mail);
        lines.push_back("otherMailbox: " + mail);
    }
    for (const std::string& item : contact.phones) {
        const std::string phone = LdifEncodeValue(ItemValue(item));
        lines.push_back("homePhone:" + phone);
        lines.push_back("telephonenumber:" + phone);
    }
    for (const std::string& item : contact.webs) lines.push_back("homeurl:" + LdifEncodeValue(ItemValue(item)));
    for (const std::string& item : contact.dates) lines.push_back("xVEZDateItem:" + LdifEncodeValue(item));
    for (const std::string& item : contact.additions) lines.push_back("xVEZField:" + LdifEncodeValue(item));
    for (const std::string& item : AddressItems(contact)) {
        const std::string address = LdifEncodeValue(ItemValue(item));
        lines.push_back("streetaddress:" + address);
        lines.push_back("homePostalAddress:" + address);
    }
    lines.push_back(Format("xVEZImagenum: %d", {contact.icon}));
    lines.push_back(Format("xVEZstyle: %d", {static_cast<int>(contact.display_style)}));
    lines.push_back("xVEZModifyTimeStamp: " + Stamp(contact.modification));
    lines.push_back("xVEZCreateTimeStamp: " + Stamp(contact.creation));
    lines.push_back("xVEZRecordGroup:" + LdifEncodeValue(contact.group));
    const std::string remark = LdifEncodeValue(contact.comment);
    lines.push_back("comment:" + remark);
    lines.push_back("description:" + remark);
    lines.push_back("objectclass: top");
    lines.push_back("objectclass: person");
}

void TLDIFExportClass::AddRecord(const TAbstractRecord& record) { WriteContactLdif(ContactOnly(record), lines_); }

void TLDIFExportClass::SaveToFile(const std::filesystem::path& fileName) { WriteExportFile(fileName, GetText(lines_)); }

}  // namespace kv
