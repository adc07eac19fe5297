#include "exchange/vcard.h"

#include <charconv>

#include "core/text1251.h"
#include "exchange/import_input.h"

namespace kv {

namespace {

constexpr const char* kPhoneWords[] = {"HOME", "MSG", "WORK", "PREF", "VOICE", "FAX", "CELL",
                                       "VIDEO", "BBS", "MODEM", "CAR", "ISDN", "PCS", "PAGER"};
constexpr const char* kAddressWords[] = {"HOME", "DOM", "INTL", "POSTAL", "PARCEL", "WORK", "PREF"};
constexpr const char* kEmailWords[] = {"AOL",     "APPLELINK",  "ATTMAIL", "CIS", "EWORLD", "INTERNET",
                                       "IBMMAIL", "MCIMAIL", "POWERSHARE", "PRODIGY", "TLX", "X400"};

template <std::size_t N>
std::uint32_t AttributeSet(const StringList& words, const char* const (&table)[N]) {
    std::uint32_t set = 0;
    for (const std::string& word : words)
        for (std::size_t i = 0; i < N; ++i)
            if (word == table[i]) set |= 1u << i;
    return set;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The first c outside double quotes, npos when none.
std::size_t FindUnquoted(std::string_view s, char c, std::size_t from = 0) {
    bool quoted = false;
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == '"') quoted = !quoted;
        else if (s[i] == c && !quoted) return i;
    }
    return std::string_view::npos;
}

std::vector<std::string_view> SplitUnquoted(std::string_view s, char c) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = FindUnquoted(s, c, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// Backslash escapes of 3.0 and 4.0 values; 2.1 knows only "\;".
std::string UnescapeValue(std::string_view s, bool v3) {
    if (s.find('\\') == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char n = s[i + 1];
        if (n == ';') out += ';';
        else if (v3 && (n == 'n' || n == 'N')) out += "\r\n";
        else if (v3 && (n == ',' || n == '\\' || n == ':')) out += n;
        else {
            out += '\\';
            continue;
        }
        ++i;
    }
    return out;
}

// Parts at ch not preceded by a backslash, each then unescaped.
StringList SplitEscaped(std::string_view s, char ch, bool v3) {
    StringList parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && s[i] == '\\') {
            ++i;
            continue;
        }
        if (i == s.size() || s[i] == ch) {
            parts.push_back(UnescapeValue(s.substr(start, i - start), v3));
            start = i + 1;
        }
    }
    return parts;
}

std::string Part(const StringList& parts, std::size_t i) { return i < parts.size() ? parts[i] : std::string(); }

bool ReadNumber(std::string_view text, double& out) {
    text = TrimView(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

bool Digits(std::string_view s, std::size_t from, std::size_t count, int& value) {
    if (from + count > s.size()) return false;
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// One content line taken apart.
struct TProperty {
    std::string name;       // upper case, group prefix dropped
    StringList words;       // parameter words, upper case
    std::string encoding;   // QUOTED-PRINTABLE, B, BASE64 or empty
    std::string charset;    // upper case
    bool link = false;      // VALUE=URI / URL
    std::string value;      // decoded to Windows-1251, line breaks as CR LF
};

void AddWords(StringList& words, std::string_view text) {
    for (std::string_view w : SplitUnquoted(text, ','))
        if (!TrimView(w).empty()) words.push_back(UpperCase(TrimView(Unquote(TrimView(w)))));
}

TProperty ReadProperty(std::string_view line, double version) {
    TProperty p;
    const std::size_t colon = FindUnquoted(line, ':');
    const std::string_view namePart = line.substr(0, colon);
    const std::string_view raw = colon == std::string_view::npos ? std::string_view{} : line.substr(colon + 1);
    std::size_t end = FindUnquoted(namePart, ';');
    std::string_view name = TrimView(namePart.substr(0, end));
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    p.name = UpperCase(name);
    while (end != std::string_view::npos) {
        const std::size_t start = end + 1;
        end = FindUnquoted(namePart, ';', start);
        const std::string_view token =
            TrimView(namePart.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        const std::size_t eq = token.find('=');
        if (eq == std::string_view::npos) {
            const std::string word = UpperCase(token);
            if (word == "QUOTED-PRINTABLE" || word == "BASE64" || word == "B") p.encoding = word;
            else if (word == "URL" || word == "URI") p.link = true;
            else AddWords(p.words, token);
            continue;
        }
        const std::string key = UpperCase(TrimView(token.substr(0, eq)));
        const std::string_view val = Unquote(TrimView(token.substr(eq + 1)));
        if (key == "TYPE") AddWords(p.words, val);
        else if (key == "PREF") p.words.push_back("PREF");
        else if (key == "ENCODING") p.encoding = UpperCase(val);
        else if (key == "CHARSET") p.charset = UpperCase(val);
        else if (key == "VALUE") p.link = UpperCase(val) == "URI" || UpperCase(val) == "URL";
    }
    std::string value = p.encoding == "QUOTED-PRINTABLE" ? DecodeQuotedPrintable(raw) : std::string(raw);
    if (p.encoding != "B" && p.encoding != "BASE64") {
        if (p.charset == "UTF-8" || p.charset == "UTF8" || (p.charset.empty() && version >= 3))
            value = Utf8ValueToCp1251(value);
        else if (p.charset.empty() && LooksLikeUtf8(value)) value = Utf8ToCp1251(value);
        if (value.find('\r') != std::string::npos || value.find('\n') != std::string::npos) value = ToCrLf(value);
    }
    p.value = std::move(value);
    return p;
}

void ReadEmbedded(TVEZVCardEmbeddedObject& object, const TProperty& p) {
    object.Base64Encoded = p.encoding == "B" || p.encoding == "BASE64";
    if (!p.words.empty()) object.ObjectType = p.words.back();
    if (p.link) object.ObjectURL = p.value;
    else object.EmbeddedData = SetText(p.value);
}

enum class Keyword {
    None, FN, N, NickName, Photo, Logo, Sound, Key, BDay, Rev, Adr, Label, Tel, Email, Mailer, TZ, Geo, Title,
    Role, Org, Categories, Note, ProdId, UID, Class, SortString, URL, Version
};

Keyword KeywordOf(std::string_view name) {
    static constexpr std::pair<std::string_view, Keyword> kKeywords[] = {
        {"FN", Keyword::FN},         {"N", Keyword::N},         {"NICKNAME", Keyword::NickName},
        {"PHOTO", Keyword::Photo},   {"LOGO", Keyword::Logo},   {"SOUND", Keyword::Sound},
        {"KEY", Keyword::Key},       {"BDAY", Keyword::BDay},   {"REV", Keyword::Rev},
        {"ADR", Keyword::Adr},       {"LABEL", Keyword::Label}, {"TEL", Keyword::Tel},
        {"EMAIL", Keyword::Email},   {"MAILER", Keyword::Mailer}, {"TZ", Keyword::TZ},
        {"GEO", Keyword::Geo},       {"TITLE", Keyword::Title}, {"ROLE", Keyword::Role},
        {"ORG", Keyword::Org},       {"CATEGORIES", Keyword::Categories}, {"NOTE", Keyword::Note},
        {"PRODID", Keyword::ProdId}, {"UID", Keyword::UID},     {"CLASS", Keyword::Class},
        {"SORT-STRING", Keyword::SortString}, {"URL", Keyword::URL}, {"VERSION", Keyword::Version},
    };
    for (const auto& [text, keyword] : kKeywords)
        if (text == name) return keyword;
    return Keyword::None;
}

void ApplyProperty(TVEZVCard& card, const TProperty& p, double version) {
    const bool v3 = version >= 3;
    const Keyword k = KeywordOf(p.name);
    auto text = [&] { return UnescapeValue(p.value, v3); };
    if (k == Keyword::FN) card.FullName.FormattedName = text();
    else if (k == Keyword::N) {
        const StringList parts = SplitEscaped(p.value, ';', v3);
        card.FullName.SurName = Part(parts, 0);
        card.FullName.FirstName = Part(parts, 1);
        card.FullName.OtherNames.clear();
        const std::string others = Part(parts, 2);
        for (std::string_view other : SplitUnquoted(others, ','))
            if (!TrimView(other).empty()) card.FullName.OtherNames.emplace_back(TrimView(other));
        card.FullName.Prefix = Part(parts, 3);
        card.FullName.Suffix = Part(parts, 4);
    } else if (k == Keyword::NickName) card.FullName.NickNames = SplitEscaped(p.value, ',', v3);
    else if (k == Keyword::Photo) ReadEmbedded(card.Photo, p);
    else if (k == Keyword::Logo) ReadEmbedded(card.Logo, p);
    else if (k == Keyword::Sound) ReadEmbedded(card.Sound, p);
    else if (k == Keyword::Key) ReadEmbedded(card.Key, p);
    else if (k == Keyword::BDay || k == Keyword::Rev) {
        TDateTime date;
        if (ParseVCardDate(p.value, date)) (k == Keyword::BDay ? card.BirthDay : card.Revision) = date;
    } else if (k == Keyword::Adr) {
        const StringList parts = SplitEscaped(p.value, ';', v3);
        TVEZCardAddressItem item;
        item.AddressAttributes = AttributeSet(p.words, kAddressWords);
        item.POBox = Part(parts, 0);
        item.ExtendedAddress = Part(parts, 1);
        item.StreetAddress = Part(parts, 2);
        item.Locality = Part(parts, 3);
        item.Region = Part(parts, 4);
        item.PostalCode = Part(parts, 5);
        item.Nation = Part(parts, 6);
        card.Addresses.push_back(std::move(item));
    } else if (k == Keyword::Label) card.MailingLabels.push_back({AttributeSet(p.words, kAddressWords), text()});
    else if (k == Keyword::Tel) {
        std::string number = text();
        if (number.size() >= 4 && SameText(std::string_view(number).substr(0, 4), "tel:")) number.erase(0, 4);
        card.Telephones.push_back({AttributeSet(p.words, kPhoneWords), std::move(number)});
    } else if (k == Keyword::Email) {
        TVEZVCardEMailItem item;
        for (const std::string& word : p.words) {
            if (word == "PREF") item.Preferred = true;
            for (std::size_t i = 0; i < std::size(kEmailWords); ++i)
                if (word == kEmailWords[i]) item.EMailType = static_cast<TVEZVCardEMailType>(i);
        }
        item.Address = text();
        card.EMailAddresses.push_back(std::move(item));
    } else if (k == Keyword::Mailer) card.EMailProgram = text();
    else if (k == Keyword::TZ) card.Geog.TimeZoneStr = text();
    else if (k == Keyword::Geo) {
        std::string_view value = TrimView(p.value);
        if (value.size() >= 4 && SameText(value.substr(0, 4), "geo:")) value.remove_prefix(4);
        const char sep = value.find(';') != std::string_view::npos ? ';' : ',';
        const std::size_t at = value.find(sep);
        double lat, lon;
        if (at != std::string_view::npos && ReadNumber(value.substr(0, at), lat) &&
            ReadNumber(value.substr(at + 1), lon)) {
            card.Geog.Latitude = lat;
            card.Geog.Longitude = lon;
        }
    } else if (k == Keyword::Title) card.BusinessInfo.Title = text();
    else if (k == Keyword::Role) card.BusinessInfo.Role = text();
    else if (k == Keyword::Org) {
        StringList parts = SplitEscaped(p.value, ';', v3);
        card.BusinessInfo.Organization = parts.empty() ? std::string() : parts.front();
        card.BusinessInfo.Divisions.clear();
        for (std::size_t i = 1; i < parts.size(); ++i)
            if (!Trim(parts[i]).empty()) card.BusinessInfo.Divisions.push_back(parts[i]);
    } else if (k == Keyword::Categories) card.Categories = SplitEscaped(p.value, ',', v3);
    else if (k == Keyword::Note) card.Comments.push_back(text());
    else if (k == Keyword::ProdId) card.ProductID = text();
    else if (k == Keyword::UID) card.UniqueID = text();
    else if (k == Keyword::Class) card.Classification = text();
    else if (k == Keyword::SortString) card.FullName.SortName = text();
    else if (k == Keyword::URL) {
        std::string url = text();
        if (!url.empty()) card.URLs.push_back(std::move(url));
    } else if (k == Keyword::Version) {
        std::string v = Trim(p.value);
        if (const std::size_t c = v.find(','); c != std::string::npos) v[c] = '.';
        double number;
        card.VCardVersion = ReadNumber(v, number) ? number : 0;
    }
}

bool IsQuotedPrintable(std::string_view line) {
    return ContainsText(line.substr(0, FindUnquoted(line, ':')), "QUOTED-PRINTABLE");
}

bool TrimsTo(std::string_view line, std::string_view text) { return SameTextView(TrimView(line), text); }

}  // namespace

std::string DecodeQuotedPrintable(std::string_view input) {
    while (!input.empty() && (input.back() == ' ' || input.back() == '\t')) input.remove_suffix(1);
    std::string out;
    out.reserve(input.size());
    std::size_t i = 0;
    const std::size_t n = input.size();
    auto dropLineBreaks = [&] {
        for (int k = 0; k < 2 && i < n && (input[i] == '\r' || input[i] == '\n'); ++k) ++i;
    };
    while (i < n) {
        const std::size_t eq = input.find('=', i);
        if (eq == std::string_view::npos) {
            out.append(input.substr(i));
            break;
        }
        out.append(input.substr(i, eq - i));
        i = eq + 1;
        int value = 0, digits = 0;
        while (digits < 2 && i < n && HexDigit(input[i]) >= 0) {
            value = value * 16 + HexDigit(input[i]);
            ++i;
            ++digits;
        }
        if (digits == 0) {
            dropLineBreaks();  // a soft line break
        } else if (value == ' ' && i < n && (input[i] == '\r' || input[i] == '\n')) {
            out += " \r\n";
            dropLineBreaks();
        } else {
            out += static_cast<char>(value);
        }
    }
    return out;
}

bool ParseVCardDate(std::string_view text, TDateTime& out) {
    text = TrimView(text);
    int year, month, day;
    std::size_t pos;
    if (Digits(text, 0, 4, year) && text.size() > 4 && text[4] == '-') {
        if (!Digits(text, 5, 2, month) || text.size() < 8 || text[7] != '-' || !Digits(text, 8, 2, day)) return false;
        pos = 10;
    } else {
        if (!Digits(text, 0, 4, year) || !Digits(text, 4, 2, month) || !Digits(text, 6, 2, day)) return false;
        pos = 8;
    }
    TDateTime date;
    if (!TryEncodeDate(year, month, day, date)) return false;
    int hour = 0, minute = 0, second = 0;
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != 't') return false;
        ++pos;
        const bool extended = text.size() > pos + 2 && text[pos + 2] == ':';
        if (!Digits(text, pos, 2, hour)) return false;
        pos += extended ? 3 : 2;
        if (!Digits(text, pos, 2, minute)) return false;
        pos += extended ? 3 : 2;
        if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && !Digits(text, pos, 2, second)) return false;
    }
    TDateTime time;
    if (!TryEncodeTime(hour, minute, second, 0, time)) return false;
    out = date + time;
    return true;
}

bool TVEZVCard::LoadFromLines(const std::vector<std::string_view>& lines) {
    std::size_t begin = 0;
    while (begin < lines.size() && !TrimsTo(lines[begin], "BEGIN:VCARD")) ++begin;
    if (begin == lines.size()) return false;
    std::size_t end = begin + 1;
    while (end < lines.size() && !TrimsTo(lines[end], "END:VCARD")) ++end;

    // The version decides how folded lines and escapes read, and it usually
    // comes after BEGIN but before the rest.
    double version = 2.1;
    for (std::size_t i = begin + 1; i < end; ++i)
        if (StartsWithText(lines[i], "VERSION:")) {
            std::string v = Trim(lines[i].substr(8));
            if (const std::size_t c = v.find(','); c != std::string::npos) v[c] = '.';
            double number;
            if (ReadNumber(v, number)) version = number;
            break;
        }
    const bool v3 = version >= 3;

    std::string logical;
    bool quotedPrintable = false, have = false;
    auto flush = [&] {
        if (have) ApplyProperty(*this, ReadProperty(logical, version), version);
        have = false;
    };
    for (std::size_t i = begin + 1; i < end; ++i) {
        const std::string_view line = lines[i];
        if (line.empty()) continue;
        if (have && quotedPrintable && !logical.empty() && logical.back() == '=') {
            logical += "\r\n";
            logical += line;
        } else if (have && (line.front() == ' ' || line.front() == '\t')) {
            logical += v3 ? line.substr(1) : line;
        } else {
            flush();
            logical.assign(line);
            quotedPrintable = IsQuotedPrintable(line);
            have = true;
        }
    }
    flush();
    return true;
}

}  // namespace kv
