/*
 * Reads the first vCard block in text lines into a TVEZVCard. LoadFromLines reads VERSION first,
 * then joins folded and quoted-printable continuation lines into logical content lines.
 * ReadProperty splits each into name and parameters and decodes its value to Windows-1251 with CR
 * LF breaks; ApplyProperty then maps the name to card fields, splitting and unescaping the value.
 * A thread-local property and join buffer are reused, so views into them last only until the next
 * line is flushed.
 */
#include "exchange/vcard.h"

#include <charconv>

#include "core/text1251.h"
#include "exchange/import_input.h"

namespace kv {

namespace {

// Bit i of a telephone's attribute set stands for the word at index i, so this order fixes the
// stored bits: HOME is bit 0, PAGER bit 13.
constexpr std::string_view kPhoneWords[] = {"HOME", "MSG", "WORK", "PREF", "VOICE", "FAX", "CELL",
                                             "VIDEO", "BBS", "MODEM", "CAR", "ISDN", "PCS", "PAGER"};
// Same scheme for ADR and LABEL: HOME is bit 0, DOM bit 1, PREF bit 6.
constexpr std::string_view kAddressWords[] = {"HOME", "DOM", "INTL", "POSTAL", "PARCEL", "WORK", "PREF"};
// A word's index here is cast directly to TVEZVCardEMailType in ApplyProperty, so AOL gives 0 and
// X400 gives 11.
constexpr std::string_view kEmailWords[] = {"AOL",     "APPLELINK",  "ATTMAIL", "CIS", "EWORLD", "INTERNET",
                                            "IBMMAIL", "MCIMAIL", "POWERSHARE", "PRODIGY", "TLX", "X400"};

// A parameter word as written (quotes and blanks dropped), letter case ignored.
template <std::size_t N>
std::uint32_t AttributeSet(const std::vector<std::string_view>& words, const std::string_view (&table)[N]) {
    // Each word matching entry i sets bit i; unknown words are ignored and a repeated word sets
    // its bit once. Example: words work and FAX against kPhoneWords set bits 2 and 5, giving 0x24.
    std::uint32_t set = 0;
    for (std::string_view word : words)
        for (std::size_t i = 0; i < N; ++i)
            if (SameTextView(word, table[i])) set |= 1u << i;
    return set;
}

// Returns -1 for a non-hex character, which ends the digits of a quoted-printable escape.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The first c outside double quotes, npos when none.
std::size_t FindUnquoted(std::string_view s, char c, std::size_t from = 0) {
    // Each '"' toggles the quoted state, with no escaping of quotes; in a;"b;c";d a search for ';'
    // from 0 finds index 1 and from 2 finds index 7.
    bool quoted = false;
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == '"') quoted = !quoted;
        else if (s[i] == c && !quoted) return i;
    }
    return std::string_view::npos;
}

// Always yields at least one part: n separators give n+1 parts with empty ones kept, so "a,,b"
// gives a, an empty part and b.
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

// Strips one pair of quotes only when both ends are quotes; a lone '"' stays as it stands.
std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// Backslash escapes of 3.0 and 4.0 values; 2.1 knows only "\;".
std::string UnescapeValue(std::string_view s, bool v3) {
    // With no backslash the value is copied as it is.
    if (s.find('\\') == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end is kept as a literal character.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char n = s[i + 1];
        if (n == ';') out += ';';
        else if (v3 && (n == 'n' || n == 'N')) out += "\r\n";
        else if (v3 && (n == ',' || n == '\\' || n == ':')) out += n;
        else {
            // An unknown escape keeps its backslash and leaves the next character to be copied on
            // its own turn, so \t stays two bytes.
            out += '\\';
            continue;
        }
        // Skips the escaped character already written.
        ++i;
    }
    return out;
}

// Parts at ch not preceded by a backslash, each then unescaped.
StringList SplitEscaped(std::string_view s, char ch, bool v3) {
    // A backslash skips the next character so an escaped separator never splits; unescaping
    // happens after splitting, so a\;b;c gives a;b and c.
    StringList parts;
    std::size_t start = 0;
    // The loop runs up to i == size so the last part is pushed; an empty input gives one empty
    // part.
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

// Missing trailing components read as empty, so a short N or ADR value leaves the later fields
// blank.
std::string Part(const StringList& parts, std::size_t i) { return i < parts.size() ? parts[i] : std::string(); }

// Succeeds only when the whole trimmed text is one number; a single leading '+' is dropped first
// because from_chars refuses it, so +2.1 gives 2.1 while 1.5x fails.
bool ReadNumber(std::string_view text, double& out) {
    text = TrimView(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

// Reads exactly count decimal digits from position from; false when the text is too short or a
// character is not a digit, and value may then hold a partial number.
bool Digits(std::string_view s, std::size_t from, std::size_t count, int& value) {
    if (from + count > s.size()) return false;
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// Other is any encoding word that is neither quoted-printable nor base64; DecodeValue then treats
// the value as plain text.
enum class ValueEncoding { None, QuotedPrintable, Base64, Other };
// None means no CHARSET parameter, whose meaning DecodeValue then takes from the version.
enum class ValueCharset { None, Utf8, Other };

// One content line taken apart.  The views point into the line or into the
// property's own buffers, which are kept from one line to the next so that a
// card's values are decoded without a fresh allocation each.
struct TProperty {
    std::string_view name;                // group prefix dropped, letter case as written
    std::vector<std::string_view> words;  // parameter words, quotes and blanks dropped
    ValueEncoding encoding = ValueEncoding::None;
    ValueCharset charset = ValueCharset::None;
    bool link = false;                    // VALUE=URI / URL
    std::string_view value;               // decoded to Windows-1251, line breaks as CR LF
    // Each decoding step reads the previous one's output, so each needs its own buffer: converted
    // is built from decoded, broken from converted.
    std::string decoded, converted, broken;  // buffers the value may lie in
};

// Splits a comma list outside quotes, trims each word and drops empty ones, so HOME, "WORK" ,,
// gives HOME and WORK.
void AddWords(std::vector<std::string_view>& words, std::string_view text) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = FindUnquoted(text, ',', start);
        const std::string_view w =
            TrimView(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        // Trimmed again after unquoting, so blanks inside the quotes go too.
        if (!w.empty()) words.push_back(TrimView(Unquote(w)));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
}

// B is the 3.0 name for base64; any other word, such as 8BIT, returns Other.
ValueEncoding EncodingOf(std::string_view word) {
    if (SameTextView(word, "QUOTED-PRINTABLE")) return ValueEncoding::QuotedPrintable;
    if (SameTextView(word, "BASE64") || SameTextView(word, "B")) return ValueEncoding::Base64;
    return ValueEncoding::Other;
}

bool HasHighByte(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// Windows-1251 text of the value as its charset tells; plain ASCII reads the
// same in both, so only a value with bytes above 127 is converted.
void DecodeValue(TProperty& p, std::string_view raw, double version) {
    std::string_view value = raw;
    // Quoted-printable is undone first, so the charset test below sees the real bytes.
    if (p.encoding == ValueEncoding::QuotedPrintable) {
        DecodeQuotedPrintableInto(raw, p.decoded);
        value = p.decoded;
    }
    // A base64 value stays exactly as written, with no charset conversion or line-break change.
    if (p.encoding != ValueEncoding::Base64) {
        // Conversion happens when CHARSET is UTF-8 or absent, and only for a value with bytes
        // above 127 that form valid UTF-8; a declared other charset, or bytes that are not valid
        // UTF-8, pass unchanged.
        const bool utf8 = p.charset == ValueCharset::Utf8 || (p.charset == ValueCharset::None && version >= 3);
        if ((utf8 || p.charset == ValueCharset::None) && HasHighByte(value) && IsValidUtf8(value)) {
            p.converted = Utf8ToCp1251(value);
            value = p.converted;
        }
        // Line breaks are brought to CR LF after conversion, so every decoded value uses one form.
        if (HasLineBreak(value)) {
            p.broken = ToCrLf(value);
            value = p.broken;
        }
    }
    p.value = value;
}

void ReadProperty(TProperty& p, std::string_view line, double version) {
    // The property object is reused, so everything the previous line set is cleared first.
    p.words.clear();
    p.encoding = ValueEncoding::None;
    p.charset = ValueCharset::None;
    p.link = false;
    // The first colon outside quotes ends the name part, so a colon inside a quoted parameter
    // value stays a parameter; with no colon the value is empty.
    const std::size_t colon = FindUnquoted(line, ':');
    const std::string_view namePart = line.substr(0, colon);
    const std::string_view raw = colon == std::string_view::npos ? std::string_view{} : line.substr(colon + 1);
    std::size_t end = FindUnquoted(namePart, ';');
    std::string_view name = TrimView(namePart.substr(0, end));
    // A group prefix such as item1.TEL leaves TEL; rfind drops any number of dotted groups.
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    p.name = name;
    while (end != std::string_view::npos) {
        const std::size_t start = end + 1;
        end = FindUnquoted(namePart, ';', start);
        const std::string_view token =
            TrimView(namePart.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        const std::size_t eq = token.find('=');
        // A bare parameter in the 2.1 style: an encoding word, URL or URI, or type words such as
        // HOME.
        if (eq == std::string_view::npos) {
            const ValueEncoding encoding = EncodingOf(token);
            if (encoding != ValueEncoding::Other) p.encoding = encoding;
            else if (SameTextView(token, "URL") || SameTextView(token, "URI")) p.link = true;
            else AddWords(p.words, token);
            continue;
        }
        const std::string_view key = TrimView(token.substr(0, eq));
        const std::string_view val = Unquote(TrimView(token.substr(eq + 1)));
        // TYPE=HOME,WORK adds both words; PREF=1 becomes the word PREF whatever its number.
        if (SameTextView(key, "TYPE")) AddWords(p.words, val);
        else if (SameTextView(key, "PREF")) p.words.push_back("PREF");
        else if (SameTextView(key, "ENCODING")) p.encoding = EncodingOf(val);
        else if (SameTextView(key, "CHARSET"))
            p.charset = SameTextView(val, "UTF-8") || SameTextView(val, "UTF8") ? ValueCharset::Utf8 : ValueCharset::Other;
        else if (SameTextView(key, "VALUE")) p.link = SameTextView(val, "URI") || SameTextView(val, "URL");
    }
    // name, words and value may view line itself, so the property is valid only while the line
    // lives.
    DecodeValue(p, raw, version);
}

// The last parameter word becomes the object type, so PHOTO;ENCODING=b;TYPE=JPEG gives JPEG;
// earlier words are ignored.
void ReadEmbedded(TVEZVCardEmbeddedObject& object, const TProperty& p) {
    object.Base64Encoded = p.encoding == ValueEncoding::Base64;
    if (!p.words.empty()) object.ObjectType = UpperCase(p.words.back());
    // A link stores the value as a URL; otherwise the value becomes the embedded data, still in
    // the transfer encoding that Base64Encoded records.
    if (p.link) object.ObjectURL = std::string(p.value);
    else object.EmbeddedData = SetText(p.value);
}

enum class Keyword {
    None, FN, N, NickName, Photo, Logo, Sound, Key, BDay, Rev, Adr, Label, Tel, Email, Mailer, TZ, Geo, Title,
    Role, Org, Categories, Note, ProdId, UID, Class, SortString, URL, Version
};

// Case-insensitive linear search; an unlisted name, such as an X- extension, gives None and the
// line changes nothing.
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
        if (SameTextView(text, name)) return keyword;
    return Keyword::None;
}

// Single-valued properties such as FN, N or CATEGORIES replace what an earlier line set, while
// ADR, LABEL, TEL, EMAIL, NOTE and URL append.
void ApplyProperty(TVEZVCard& card, const TProperty& p, double version) {
    const bool v3 = version >= 3;
    const Keyword k = KeywordOf(p.name);
    // Values stay escaped in p.value and are unescaped here per field, because structured values
    // must be split before unescaping.
    auto text = [&] { return UnescapeValue(p.value, v3); };
    if (k == Keyword::FN) card.FullName.FormattedName = text();
    else if (k == Keyword::N) {
        // N is surname;given;additional;prefix;suffix, so A;B;C,D;E;F gives SurName A, FirstName
        // B, OtherNames C and D, Prefix E and Suffix F.
        const StringList parts = SplitEscaped(p.value, ';', v3);
        card.FullName.SurName = Part(parts, 0);
        card.FullName.FirstName = Part(parts, 1);
        card.FullName.OtherNames.clear();
        const std::string others = Part(parts, 2);
        // Additional names are split on commas after unescaping, so an escaped comma still
        // separates names here.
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
        // An unreadable date leaves the earlier BirthDay or Revision untouched.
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
        // A tel: URI prefix is dropped so only the number is stored.
        if (number.size() >= 4 && SameText(std::string_view(number).substr(0, 4), "tel:")) number.erase(0, 4);
        card.Telephones.push_back({AttributeSet(p.words, kPhoneWords), std::move(number)});
    } else if (k == Keyword::Email) {
        TVEZVCardEMailItem item;
        // PREF sets Preferred; among email type words the last one wins, and with none EMailType
        // keeps its default.
        for (std::string_view word : p.words) {
            if (SameTextView(word, "PREF")) item.Preferred = true;
            for (std::size_t i = 0; i < std::size(kEmailWords); ++i)
                if (SameTextView(word, kEmailWords[i])) item.EMailType = static_cast<TVEZVCardEMailType>(i);
        }
        item.Address = text();
        card.EMailAddresses.push_back(std::move(item));
    } else if (k == Keyword::Mailer) card.EMailProgram = text();
    else if (k == Keyword::TZ) card.Geog.TimeZoneStr = text();
    else if (k == Keyword::Geo) {
        // Older versions write lat;lon, 4.0 a geo:lat,lon URI; ';' is the separator when present,
        // else ','. Example: geo:37.386,-122.08 gives 37.386 and -122.08.
        std::string_view value = TrimView(p.value);
        if (value.size() >= 4 && SameText(value.substr(0, 4), "geo:")) value.remove_prefix(4);
        const char sep = value.find(';') != std::string_view::npos ? ';' : ',';
        const std::size_t at = value.find(sep);
        double lat, lon;
        // Both numbers must read, or neither coordinate changes.
        if (at != std::string_view::npos && ReadNumber(value.substr(0, at), lat) &&
            ReadNumber(value.substr(at + 1), lon)) {
            card.Geog.Latitude = lat;
            card.Geog.Longitude = lon;
        }
    } else if (k == Keyword::Title) card.BusinessInfo.Title = text();
    else if (k == Keyword::Role) card.BusinessInfo.Role = text();
    else if (k == Keyword::Org) {
        StringList parts = SplitEscaped(p.value, ';', v3);
        // The first component is the organization; later non-blank components become divisions and
        // blank ones are dropped.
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
        // A decimal comma, as in 2,1, reads as 2.1; an unreadable version stores 0.
        std::string v = Trim(p.value);
        if (const std::size_t c = v.find(','); c != std::string::npos) v[c] = '.';
        double number;
        card.VCardVersion = ReadNumber(v, number) ? number : 0;
    }
}

// Only the name and parameters before the first unquoted colon are searched, so the word inside a
// value does not count; both ENCODING=QUOTED-PRINTABLE and the bare 2.1 word match.
bool IsQuotedPrintable(std::string_view line) {
    return ContainsText(line.substr(0, FindUnquoted(line, ':')), "QUOTED-PRINTABLE");
}

// Blanks around the line are ignored, so an indented BEGIN:VCARD still matches.
bool TrimsTo(std::string_view line, std::string_view text) { return SameTextView(TrimView(line), text); }

// A quoted-printable line that ends in "=" goes on in the next line; blanks
// after the "=" are transport padding (RFC 2045), which writers may add.
bool EndsWithSoftBreak(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return !line.empty() && line.back() == '=';
}

}  // namespace

std::string DecodeQuotedPrintable(std::string_view input) {
    std::string out;
    DecodeQuotedPrintableInto(input, out);
    return out;
}

void DecodeQuotedPrintableInto(std::string_view input, std::string& out) {
    while (!input.empty() && (input.back() == ' ' || input.back() == '\t')) input.remove_suffix(1);
    // The text never grows: every escape is longer than what it stands for.
    out.resize(input.size());
    // Writes through a raw pointer into the presized buffer and cuts it to the written length at
    // the end, so out's earlier contents never matter.
    char* o = out.data();
    std::size_t i = 0;
    const std::size_t n = input.size();
    // Skips up to two CR or LF bytes, enough for one CR LF line end.
    auto dropLineBreaks = [&] {
        for (int k = 0; k < 2 && i < n && (input[i] == '\r' || input[i] == '\n'); ++k) ++i;
    };
    while (i < n) {
        const char c = input[i++];
        if (c != '=') {
            *o++ = c;
            continue;
        }
        // Reads up to two hex digits after '=', so =41 writes 'A'.
        int value = 0, digits = 0;
        for (int d; digits < 2 && i < n && (d = HexDigit(input[i])) >= 0; ++i, ++digits) value = value * 16 + d;
        if (digits == 0) {
            // A soft line break, perhaps with padding before the line end.
            std::size_t j = i;
            while (j < n && (input[j] == ' ' || input[j] == '\t')) ++j;
            // Padding is skipped only when a line end or the input's end follows; otherwise i
            // stays put, the '=' is dropped and the next character is copied as text.
            if (j == n || input[j] == '\r' || input[j] == '\n') i = j;
            dropLineBreaks();
        } else if (value == ' ' && i < n && (input[i] == '\r' || input[i] == '\n')) {
            *o++ = ' ';
            *o++ = '\r';
            *o++ = '\n';
            // An encoded blank just before a hard line end is kept, and the line end is written as
            // CR LF whatever bytes the input used, which are skipped here.
            dropLineBreaks();
        } else {
            *o++ = static_cast<char>(value);
        }
    }
    // Shrinks out to the bytes actually written.
    out.resize(static_cast<std::size_t>(o - out.data()));
}

// Accepts the basic form 19961022T140000 or the extended 1996-10-22T14:00:00, time optional;
// anything after the seconds, such as a zone Z, is ignored and no zone shift is applied.
bool ParseVCardDate(std::string_view text, TDateTime& out) {
    text = TrimView(text);
    int year, month, day;
    std::size_t pos;
    // A '-' after four digits selects the extended form; a month or day that is not two digits
    // then fails.
    if (Digits(text, 0, 4, year) && text.size() > 4 && text[4] == '-') {
        if (!Digits(text, 5, 2, month) || text.size() < 8 || text[7] != '-' || !Digits(text, 8, 2, day)) return false;
        pos = 10;
    } else {
        if (!Digits(text, 0, 4, year) || !Digits(text, 4, 2, month) || !Digits(text, 6, 2, day)) return false;
        pos = 8;
    }
    TDateTime date;
    // A date that does not encode fails the whole parse, time included.
    if (!TryEncodeDate(year, month, day, date)) return false;
    int hour = 0, minute = 0, second = 0;
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != 't') return false;
        ++pos;
        // A ':' after the hour marks the extended form, so each time field then starts three
        // places on.
        const bool extended = text.size() > pos + 2 && text[pos + 2] == ':';
        if (!Digits(text, pos, 2, hour)) return false;
        pos += extended ? 3 : 2;
        if (!Digits(text, pos, 2, minute)) return false;
        pos += extended ? 3 : 2;
        // Seconds are optional, but a lone digit there fails: T14:00:5 returns false.
        if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && !Digits(text, pos, 2, second)) return false;
    }
    TDateTime time;
    if (!TryEncodeTime(hour, minute, second, 0, time)) return false;
    // A date with no time part gives midnight, since hour, minute and second stay 0.
    out = date + time;
    return true;
}

// Only the first BEGIN:VCARD block is read; with no END:VCARD it runs to the last line, and false
// comes only when no BEGIN is found.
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

    // A content line is taken as it stands in the file; only one that goes
    // on over several lines is put together in a buffer.
    thread_local TProperty threadProperty;
    thread_local std::string threadJoined;
    TProperty& property = threadProperty;
    std::string& joined = threadJoined;
    // logical views either the file line or joined; inBuffer tells which, so the first
    // continuation copies the line into joined before appending.
    std::string_view logical;
    bool quotedPrintable = false, have = false, inBuffer = false;
    // A logical line is decoded and applied only when the next one starts or the block ends, since
    // continuation lines may still follow.
    auto flush = [&] {
        if (!have) return;
        ReadProperty(property, logical, version);
        ApplyProperty(*this, property, version);
        have = false;
    };
    auto append = [&](std::string_view a, std::string_view b) {
        if (!inBuffer) joined.assign(logical);
        inBuffer = true;
        joined += a;
        joined += b;
        logical = joined;
    };
    for (std::size_t i = begin + 1; i < end; ++i) {
        const std::string_view line = lines[i];
        // Empty lines are skipped, even between a soft break and its continuation.
        if (line.empty()) continue;
        // A quoted-printable line ending in '=' takes the next line whole, joined by CR LF that
        // the decoder removes with the '='; this is tested before folding, so a leading blank on
        // the continued line is kept.
        if (have && quotedPrintable && EndsWithSoftBreak(logical)) {
            append("\r\n", line);
        } else if (have && (line.front() == ' ' || line.front() == '\t')) {
            // Folding: from 3.0 on, the one leading blank or tab is removed; 2.1 keeps it, so
            // folded words stay apart.
            append({}, v3 ? line.substr(1) : line);
        } else {
            flush();
            logical = line;
            inBuffer = false;
            // The quoted-printable flag comes from the first physical line, which carries the
            // parameters.
            quotedPrintable = IsQuotedPrintable(line);
            have = true;
        }
    }
    // The last property has no following line to trigger its flush.
    flush();
    // true even when the block has no END:VCARD or no properties.
    return true;
}

}  // namespace kv
