#pragma once
// One electronic business card (vCard 2.1, 3.0 and 4.0) as plain data, the
// reader that fills it from the card's lines, and the quoted-printable
// decoder.
//
// Reading a card:
//  - a line that starts with a blank or TAB continues the one before; in 3.0
//    and 4.0 the line break and that one blank go, in 2.1 only the break;
//  - a quoted-printable value goes on while its line ends in '=' (a soft
//    break);
//  - "item1.TEL": the group prefix is dropped;
//  - parameters: 2.1 bare words ("WORK;FAX"), TYPE= lists ("TYPE=WORK,FAX"),
//    PREF=n (as the word PREF); a quoted parameter value is one token and may
//    hold ':' and ';';
//  - values follow their CHARSET; without one, 3.0 and 4.0 are UTF-8, and a
//    2.1 value is UTF-8 when it is valid UTF-8 with bytes above 127, else
//    Windows-1251.  Line breaks in values become CR LF;
//  - structured values (N, ADR, ORG, GEO) split at ';' not escaped, then
//    "\n", "\,", "\;" and "\\" are decoded (3.0 and 4.0; in 2.1 only "\;");
//  - a property that does not read (a date, a GEO) is dropped, the card kept.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/strlist.h"

namespace kv {

// In the order of the parameter words below.
enum TVEZPhoneAttribute {
    tpaHome, tpaVoiceMessaging, tpaWork, tpaPreferred, tpaVoice, tpaFax, tpaCellular, tpaVideo, tpaBBS,
    tpaModem, tpaCar, tpaISDN, tpaPCS, tpaPager, kPhoneAttributeCount
};
enum TVEZCardAddressAttribute {
    tatHome, tatDomestic, tatInternational, tatPostal, tatParcel, tatWork, tatPreferred, kAddressAttributeCount
};
enum TVEZVCardEMailType {
    ematAOL, ematAppleLink, ematATT, ematCIS, emateWorld, ematInternet, ematIBMMail, ematMCIMail,
    ematPowerShare, ematProdigy, ematTelex, ematX400
};

// Sets of attributes: bit n for attribute n.
using TVEZPhoneAttributes = std::uint32_t;
using TVEZCardAddressAttributes = std::uint32_t;

struct TVEZVCardName {
    std::string FirstName, SurName;
    StringList OtherNames;
    std::string FormattedName, Prefix, Suffix, SortName;
    StringList NickNames;
};

struct TVEZVCardBusinessInfo {
    std::string Organization;
    StringList Divisions;
    std::string Title, Role;
};

struct TVEZVCardGeog {
    double Latitude = 0, Longitude = 0;
    std::string TimeZoneStr;
};

struct TVEZVCardEmbeddedObject {
    std::string ObjectType;
    std::string ObjectURL;
    bool Base64Encoded = false;
    StringList EmbeddedData;
};

struct TVEZCardPhoneNumber {
    TVEZPhoneAttributes PhoneAttributes = 0;
    std::string Number;
};

struct TVEZCardAddressItem {
    TVEZCardAddressAttributes AddressAttributes = 0;
    std::string POBox, ExtendedAddress, StreetAddress, Locality, Region, PostalCode, Nation;
};

struct TVEZVCardMailingLabelItem {
    TVEZCardAddressAttributes AddressAttributes = 0;
    std::string MailingLabel;
};

struct TVEZVCardEMailItem {
    TVEZVCardEMailType EMailType = ematInternet;
    bool Preferred = false;
    std::string Address;
};

struct TVEZVCard {
    double VCardVersion = 0;
    StringList URLs;
    std::string ProductID, UniqueID, Classification;
    TDateTime BirthDay = 0;  // 0 when none
    TDateTime Revision = 0;
    TVEZVCardName FullName;
    std::string EMailProgram;
    std::vector<TVEZVCardEMailItem> EMailAddresses;
    std::vector<TVEZCardPhoneNumber> Telephones;
    TVEZVCardBusinessInfo BusinessInfo;
    TVEZVCardGeog Geog;
    StringList Categories;
    std::vector<TVEZCardAddressItem> Addresses;
    std::vector<TVEZVCardMailingLabelItem> MailingLabels;
    StringList Comments;
    TVEZVCardEmbeddedObject Photo, Logo, Sound, Key;

    // Reads the card that starts at the first "BEGIN:VCARD" of the lines and
    // ends at its "END:VCARD" (or the last line).  False when the lines hold
    // no "BEGIN:VCARD": nothing is read then.
    bool LoadFromLines(const std::vector<std::string_view>& lines);
};

// Quoted-printable (RFC 2045): "=XX" is a byte, '=' at a line's end a soft
// break; "=20" before a line break keeps the blank and the break.
std::string DecodeQuotedPrintable(std::string_view input);
// The same into `out` (its earlier contents replaced, its room kept).
void DecodeQuotedPrintableInto(std::string_view input, std::string& out);

// A vCard date: "yyyymmdd" or "yyyy-mm-dd", optionally followed by 'T' and
// "hhmmss" or "hh:mm:ss" (and a zone, which is not applied).  False for
// anything else, also for dates without a year ("--0415").
bool ParseVCardDate(std::string_view text, TDateTime& out);

}  // namespace kv
