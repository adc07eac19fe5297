/*
 * Builds INI text for contacts in memory: a head section "Kvarnel" with Name, Folder and Count,
 * then one section per contact with its escaped values and Folder 0. Sequential export calls
 * BeginExport, AddRecord for each record and EndExport, which writes the final count; Bytes then
 * puts the head before the sections. The piecewise path sets Count from the list's length in
 * PiecesHead and lets FormatPiece build any range of sections on its own scratch file. Both paths
 * number the section of record i as i+1.
 */
#include "exchange/ini_export.h"

#include "core/format.h"
#include "exchange/record_text.h"

namespace kv {

namespace {
constexpr std::string_view kHeadSection = "Kvarnel";
}

// Example: `a, b` becomes `a\2C\20b`; a backslash passes unchanged.
std::string EscapeIniValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\09"; break;
            case '\n': out += "\\0A"; break;
            case '\r': out += "\\0D"; break;
            case ' ': out += "\\20"; break;
            case '"': out += "\\22"; break;
            case ',': out += "\\2C"; break;
            default: out += c;
        }
    }
    return out;
}

TIniExportClass::TIniExportClass() : head_(std::filesystem::path()), section_(std::filesystem::path()) {
    head_.SetText("");
}

void TIniExportClass::BeginExport() {
    head_.WriteString(kHeadSection, "Name", "Kvarnel");
    head_.WriteString(kHeadSection, "Folder", "1");
}

// Count is written last, yet the head still leads the file, since Bytes puts head_'s text before
// records_.
void TIniExportClass::EndExport() { head_.WriteString(kHeadSection, "Count", IntToStr(count_)); }

namespace {

// The section of the contact numbered `number`, made in `scratch`.
void AppendSection(const TAddressRecord& contact, std::int32_t number, TMemIniFile& scratch, std::string& out) {
    // Contact 3 gets the section `Kvarnel\3`.
    const std::string section = Format("Kvarnel\\%d", {number});
    std::string additions;
    for (std::size_t i = 0; i < contact.additions.size(); ++i) {
        // Additions are joined by CR LF, which EscapeIniValue turns into \0D\0A, so the whole list
        // stays one value.
        if (i) additions += "\r\n";
        additions += contact.additions[i];
    }
    const std::pair<const char*, std::string> values[] = {
        {"Name", contact.fio},
        {"Nickname", contact.fio},
        {"E-mail", contact.default_mail},
        {"Address", contact.address},
        {"Phone", contact.default_dial},
        {"Memo", contact.comment},
        {"Web", contact.default_web},
        {"All E-mails", GetCommaText(contact.emails)},
        {"All Webs", GetCommaText(contact.webs)},
        {"AdditionInfo", additions},
    };
    // Without this clear, each call would append the text of every earlier contact's section
    // again.
    scratch.SetText("");
    for (const auto& [key, value] : values) scratch.WriteString(section, key, EscapeIniValue(value));
    scratch.WriteString(section, "Folder", "0");
    out += scratch.GetText();
}

}  // namespace

void TIniExportClass::AddRecord(const TAbstractRecord& record) {
    const TAddressRecord& contact = ContactOnly(record);
    // Pre-increment numbers the first contact 1 and leaves count_ equal to the number of records
    // added.
    AppendSection(contact, ++count_, section_, records_);
}

std::string TIniExportClass::PiecesHead(const std::vector<const TAbstractRecord*>& all) {
    head_.WriteString(kHeadSection, "Count", IntToStr(static_cast<std::int32_t>(all.size())));
    return head_.GetText();
}

void TIniExportClass::FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first,
                                  std::size_t last, std::string& out) const {
    // A local scratch file, since the method is const; numbering i+1 matches AddRecord's
    // numbering.
    TMemIniFile scratch{std::filesystem::path()};
    for (std::size_t i = first; i < last; ++i)
        AppendSection(ContactOnly(*all[i]), static_cast<std::int32_t>(i + 1), scratch, out);
}

void TIniExportClass::SaveToFile(const std::filesystem::path& fileName) { WriteExportFile(fileName, Bytes()); }

}  // namespace kv
