// vCard model, quoted-printable decoder and import: hand-made 2.1 and 4.0
// cards and 3.0 cards written by python3-vobject.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/event_date.h"
#include "exchange/vcard_import.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::W;

namespace {

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    TLineReader reader(text);
    while (!reader.AtEnd()) lines.push_back(reader.Next());
    return lines;
}

TVEZVCard Card(const std::string& body) {
    const std::string text = "BEGIN:VCARD\r\n" + body + "END:VCARD\r\n";
    TVEZVCard card;
    EXPECT_TRUE(card.LoadFromLines(Lines(text)));
    return card;
}

// Imports one card; the contact, or an empty one when the card was refused.
std::unique_ptr<TAddressRecord> ImportOne(const std::string& body) {
    TAddressList contacts;
    EXPECT_EQ(ImportVCard("BEGIN:VCARD\r\n" + body + "END:VCARD\r\n", "G", contacts), 1);
    return contacts.Empty() ? std::make_unique<TAddressRecord>()
                            : std::unique_ptr<TAddressRecord>(static_cast<TAddressRecord*>(contacts.Extract(0).release()));
}

std::string EventOf(const TAddressRecord& contact, TDateTime& date) {
    if (contact.dates.size() != 1) return "<" + std::to_string(contact.dates.size()) + " dates>";
    TEventDate event;
    event.LoadFromString(contact.dates[0]);
    date = event.date;
    return event.description;
}

}  // namespace

TEST(QuotedPrintable, DecodesPairsAndBreaks) {
    const std::pair<const char*, const char*> cases[] = {
        {"=C8=E2", "\xC8\xE2"},
        {"ab=\r\ncd", "abcd"},         // soft break
        {"a=20\r\nb", "a \r\nb"},      // a blank before a break stays, with the break
        {"x=3d=3D  \t", "x=="},        // case of the digits; trailing blanks go
        {"end=", "end"},
        {"p=\nq", "pq"},
        {"ab= \t\r\ncd", "abcd"},     // a soft break padded with blanks
        {"ab=  \ncd", "abcd"},
        {"a= b", "a b"},               // a lone "=" inside a line is dropped
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(DecodeQuotedPrintable(in), out) << in;
}

TEST(VCardDate, BasicAndExtendedForms) {
    const TDateTime day = EncodeDate(1995, 4, 15);
    const TDateTime withTime = EncodeDate(2008, 4, 24) + EncodeTime(19, 52, 43, 0);
    const struct {
        const char* text;
        bool ok;
        TDateTime value;
    } cases[] = {
        {"19950415", true, day},
        {"1995-04-15", true, day},
        {"20080424T195243Z", true, withTime},
        {"2008-04-24T19:52:43Z", true, withTime},
        {"--0415", false, 0},
        {"19950230", false, 0},
        {"1995041", false, 0},
        {"April 1995", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TDateTime got = 0;
        EXPECT_EQ(ParseVCardDate(c.text, got), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(got, c.value);
        }
    }
}

TEST(VCardModel, ReadsParametersFoldsAndStructuredValues) {
    const TVEZVCard card = Card(
        "VERSION:3.0\r\n"
        "N:Doe;John;Q.,R.;Dr.;Jr.\r\n"
        "item1.TEL;TYPE=WORK,FAX;PREF=1:+1 555\r\n"
        "TEL:777\r\n"
        "TEL;TYPE=\"cell\":tel:+7 916\r\n"
        "NOTE:first\\nsecond\\, with comma\r\n"
        " and folded\r\n"
        "ADR;TYPE=home;LABEL=\"Main St: 1; Town\":;;Main St\\; 1;Town;;123;Land\r\n"
        "GEO:55.75;37.61\r\n"
        "EMAIL;TYPE=INTERNET,PREF:j@x.org\r\n");
    EXPECT_DOUBLE_EQ(card.VCardVersion, 3.0);
    EXPECT_EQ(card.FullName.SurName, "Doe");
    EXPECT_EQ(card.FullName.FirstName, "John");
    EXPECT_EQ(card.FullName.OtherNames, (StringList{"Q.", "R."}));
    EXPECT_EQ(card.FullName.Suffix, "Jr.");
    ASSERT_EQ(card.Telephones.size(), 3u);
    EXPECT_EQ(card.Telephones[0].PhoneAttributes, (1u << tpaWork) | (1u << tpaFax) | (1u << tpaPreferred));
    EXPECT_EQ(card.Telephones[0].Number, "+1 555");
    EXPECT_EQ(card.Telephones[1].PhoneAttributes, 0u);
    EXPECT_EQ(card.Telephones[2].PhoneAttributes, 1u << tpaCellular);
    EXPECT_EQ(card.Telephones[2].Number, "+7 916");
    EXPECT_EQ(card.Comments, StringList{"first\r\nsecond, with commaand folded"});
    ASSERT_EQ(card.Addresses.size(), 1u);
    EXPECT_EQ(card.Addresses[0].AddressAttributes, 1u << tatHome);
    EXPECT_EQ(card.Addresses[0].StreetAddress, "Main St; 1");
    EXPECT_EQ(card.Addresses[0].Nation, "Land");
    EXPECT_DOUBLE_EQ(card.Geog.Latitude, 55.75);
    ASSERT_EQ(card.EMailAddresses.size(), 1u);
    EXPECT_TRUE(card.EMailAddresses[0].Preferred);
    EXPECT_EQ(card.EMailAddresses[0].EMailType, ematInternet);
}

TEST(VCardModel, Version21QuotedPrintableAndCharsets) {
    const TVEZVCard card = Card(
        "VERSION:2.1\r\n"
        "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=98=D0=B2=D0=B0=D0=BD =D0=9F=D0=B5=D1=82=\r\n"
        "=D1=80=D0=BE=D0=B2\r\n"
        "NOTE;QUOTED-PRINTABLE;CHARSET=WINDOWS-1251:=C4=E5=ED=FC=0D=0A=E2=F2=EE=F0=EE=E9\r\n"
        "TITLE:\xD0\x98\xD0\xBD\xD0\xB6\r\n"  // raw UTF-8 without a charset
        "ORG:\xCE\xCE\xCE\r\n"                // raw Windows-1251
        "NOTE:folded\r\n"
        " line\r\n"
        "TEL;WORK;FAX:1\r\n"
        "item1.EMAIL;INTERNET;PREF:a@b.ru\r\n");
    EXPECT_EQ(card.FullName.FormattedName, W("Иван Петров"));
    ASSERT_EQ(card.Comments.size(), 2u);
    EXPECT_EQ(card.Comments[0], W("День\r\nвторой"));
    EXPECT_EQ(card.Comments[1], "folded line");  // 2.1 keeps the blank of the fold
    EXPECT_EQ(card.BusinessInfo.Title, W("Инж"));
    EXPECT_EQ(card.BusinessInfo.Organization, "\xCE\xCE\xCE");
    EXPECT_EQ(card.Telephones.at(0).PhoneAttributes, (1u << tpaWork) | (1u << tpaFax));
    ASSERT_EQ(card.EMailAddresses.size(), 1u);
    EXPECT_EQ(card.EMailAddresses[0].Address, "a@b.ru");
    EXPECT_TRUE(card.EMailAddresses[0].Preferred);
}

// Writers may pad a line after its soft break (RFC 2045); the note goes on
// in the next line rather than ending there.
TEST(VCardModel, QuotedPrintableSoftBreakWithPadding) {
    const TVEZVCard card = Card(
        "VERSION:2.1\r\n"
        "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=WINDOWS-1251:=CF=E5=F0=E2=E0=FF =F7=E0=F1=F2=FC =  \r\n"
        "=E8 =E2=F2=EE=F0=E0=FF=\t\r\n"
        " =F7=E0=F1=F2=FC\r\n"
        "TEL:1\r\n");
    ASSERT_EQ(card.Comments.size(), 1u);
    EXPECT_EQ(card.Comments[0], W("Первая часть и вторая часть"));
    ASSERT_EQ(card.Telephones.size(), 1u);
}

// A link with a scheme is taken whole, however unusual its host or query;
// "description:link" of our own and older exports still splits.
TEST(VCardImport, WebAddressesWithASchemeStayWhole) {
    const struct {
        const char* url;
        const char* link;
        const char* description;
    } cases[] = {
        {"https://пример.рф/страница", "https://пример.рф/страница", ""},
        {"http://example.com:8080/a?x=1,2&y=[3]", "http://example.com:8080/a?x=1,2&y=[3]", ""},
        {"ftp://user:secret@files.example.org/pub", "ftp://user:secret@files.example.org/pub", ""},
        {"mailto:ann@example.com", "mailto:ann@example.com", ""},
        {"HTTPS://Example.COM", "HTTPS://Example.COM", ""},
        {"Blog:x.org/b", "x.org/b", "Blog"},
        {"Дом:http://home.example", "http://home.example", "Дом"},
        {"Work:www.example.com", "www.example.com", "Work"},
        {"plain.example", "plain.example", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::string link, description;
        SplitCardWebAddress(W(c.url), link, description);
        EXPECT_EQ(link, W(c.link));
        EXPECT_EQ(description, W(c.description));
    }
    const auto owned = ImportOne("VERSION:3.0\r\nFN:A\r\nURL:https://example.com/a?b=1,2\r\n");
    EXPECT_EQ(owned->webs, StringList{"https://example.com/a?b=1,2\t"});
    EXPECT_EQ(owned->default_web, "https://example.com/a?b=1,2");
}

TEST(VCardImport, CopiesTheCardsParts) {
    const auto owned = ImportOne(
        "VERSION:2.1\r\nFN:Ann\r\nTEL;HOME:1 \r\nTEL;WORK;FAX:2\r\nEMAIL:a@x\r\nEMAIL:b@x\r\n"
        "ADR;WORK:;;Street 5;Town;;;\r\nURL:http://x.org\r\nURL:Blog:x.org/b\r\nURL:plain.example\r\n"
        "BDAY:19800512\r\nNOTE:n1\r\nORG:" + W("Рога и копыта;Отдел") + "\r\nTITLE: Boss \r\n");
    const TAddressRecord& c = *owned;
    EXPECT_EQ(c.fio, "Ann");
    EXPECT_EQ(c.phones, (StringList{"1\tHome", "2\tWork,Fax"}));
    EXPECT_EQ(c.default_dial, "1");
    EXPECT_EQ(c.emails, (StringList{"a@x\t", "b@x\t"}));
    EXPECT_EQ(c.default_mail, "a@x");
    EXPECT_EQ(c.address, "\"Town,\"\"Street 5\"\"\tWork\"");  // town first, then street
    EXPECT_EQ(c.webs, (StringList{"http://x.org\t", "x.org/b\tBlog", "plain.example\t"}));
    EXPECT_EQ(c.default_web, "http://x.org");
    TDateTime date = 0;
    EXPECT_EQ(EventOf(c, date), W("День рождения"));
    EXPECT_EQ(date, EncodeDate(1980, 5, 12));
    EXPECT_EQ(c.comment, "n1\r\n");
    EXPECT_EQ(c.additions, (StringList{W("Организация\tРога и копыта Отдел"), W("Должность\tBoss")}));
}

TEST(VCardImport, NamesAndDatesThatDoNotRead) {
    EXPECT_EQ(ImportOne("N:Petrov;Petr;Ivanovich;;\r\n")->fio, "Petrov Petr Ivanovich");
    EXPECT_EQ(ImportOne("FN:\r\n")->fio, "");
    // A bad date or GEO drops that property only.
    const auto owned = ImportOne("FN:X\r\nBDAY:--0415\r\nGEO:a;b\r\nTEL:5\r\n");
    const TAddressRecord& c = *owned;
    EXPECT_EQ(c.fio, "X");
    EXPECT_TRUE(c.dates.empty());
    EXPECT_EQ(c.phones, StringList{"5\t"});
}

TEST(VCardImport, LinesOutsideCardsImportNothing) {
    TAddressList contacts;
    EXPECT_EQ(ImportVCard("FN:stray\r\nTEL:1\r\n\r\n", "G", contacts), 0);
    EXPECT_EQ(ImportVCard("", "G", contacts), 0);
    EXPECT_EQ(ImportVCard("junk\r\nBEGIN:VCARD\r\nFN:a\r\nEND:VCARD\r\nFN:b\r\n"
                          "begin:vcard\nfn:c\nend:vcard",
                          "G", contacts),
              2);
    ASSERT_EQ(contacts.Count(), 2u);
    EXPECT_EQ(contacts[0]->fio, "a");
    EXPECT_EQ(contacts[1]->fio, "c");
}

TEST(VCardImport, TellsAFileWithoutCards) {
    EXPECT_TRUE(HoldsVCard("junk\r\n  begin:vcard \nFN:a\n"));
    EXPECT_FALSE(HoldsVCard("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
    EXPECT_FALSE(HoldsVCard(std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10)));
    EXPECT_FALSE(HoldsVCard(""));
}

TEST(VCardImport, Version40Card) {
    const auto owned = ImportOne(
        "VERSION:4.0\r\nFN:Анна\r\nTEL;VALUE=uri;TYPE=\"voice,home\":tel:+7-495-1\r\n"
        "ADR;LABEL=\"Ул. Мира, 1; кв. 2\";TYPE=home:;;Ул. Мира\\, 1;Москва;;;Россия\r\n"
        "BDAY:--0415\r\n");
    const TAddressRecord& c = *owned;
    EXPECT_EQ(c.fio, W("Анна"));
    EXPECT_EQ(c.phones, StringList{"+7-495-1\tHome,Voice"});
    EXPECT_EQ(c.address, GetCommaText({W("Россия,Москва,\"Ул. Мира, 1\"\tHome")}));
    EXPECT_TRUE(c.dates.empty());
}

TEST(VCardImport, ReadsPythonVobjectCards) {
    kvtest::TempDir dir;
    const auto script = dir / "write.py";
    {
        std::ofstream f(script);
        f << "import vobject, sys\n"
             "out = open(sys.argv[1], 'w', newline='')\n"
             "c = vobject.vCard()\n"
             "c.add('n').value = vobject.vcard.Name(family='Иванов', given='Иван')\n"
             "c.add('fn').value = 'Иванов Иван'\n"
             "t = c.add('tel'); t.value = '+7 495 111'; t.type_param = ['WORK', 'FAX']\n"
             "t = c.add('tel'); t.value = '+7 916 222'; t.type_param = 'CELL'\n"
             "c.add('email').value = 'ivan@example.com'\n"
             "c.add('bday').value = '1995-04-15'\n"
             "c.add('note').value = 'Длинная заметка; с точкой с запятой, запятой\\nи второй строкой ' * 2\n"
             "c.add('org').value = ['ООО Ромашка', 'Отдел продаж']\n"
             "out.write(c.serialize())\n"
             "d = vobject.vCard(); d.add('fn').value = 'Second'\n"
             "d.add('n').value = vobject.vcard.Name(family='Second')\n"
             "out.write(d.serialize())\n"
             "out.close()\n";
    }
    const auto file = dir / "cards.vcf";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script.string() + " " + file.string()).c_str()), 0);
    const std::string bytes = kvtest::ReadFileBytes(file);
    ASSERT_NE(bytes.find("\r\n "), std::string::npos);  // the writer folded a line
    TAddressList contacts;
    ASSERT_EQ(ImportVCard(bytes, "G", contacts), 2);
    const TAddressRecord& c = *contacts[0];
    EXPECT_EQ(c.fio, W("Иванов Иван"));
    EXPECT_EQ(c.phones, (StringList{"+7 495 111\tWork,Fax", "+7 916 222\tCellular"}));
    EXPECT_EQ(c.emails, StringList{"ivan@example.com\t"});
    TDateTime date = 0;
    EventOf(c, date);
    EXPECT_EQ(date, EncodeDate(1995, 4, 15));
    const std::string note = W("Длинная заметка; с точкой с запятой, запятой\r\nи второй строкой ");
    EXPECT_EQ(c.comment, note + note + "\r\n");
    EXPECT_EQ(c.additions, StringList{W("Организация\tООО Ромашка Отдел продаж")});
    EXPECT_EQ(contacts[1]->fio, "Second");
}
