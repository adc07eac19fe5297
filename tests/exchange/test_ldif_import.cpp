// LDIF import: entries, values, the attribute mapping, our own export's form
// and files written by python-ldap's LDIF writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/base64.h"
#include "exchange/ldif_export.h"
#include "exchange/ldif_import.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::W;

namespace {

constexpr const char* kPerson = "objectclass: top\r\nobjectclass: person\r\n";

std::vector<TAddressRecord*> Import(const std::string& text, TAddressList& contacts, int expected) {
    EXPECT_EQ(ImportLdif(text, "G", contacts), expected);
    std::vector<TAddressRecord*> out;
    for (std::size_t i = 0; i < contacts.Count(); ++i) out.push_back(contacts[i]);
    return out;
}

}  // namespace

TEST(LdifImport, OnlyPersonsBecomeContacts) {
    TAddressList contacts;
    const auto got = Import(std::string("dn: cn=a\r\ncn: a\r\nobjectclass: person\r\n\r\n") +
                                "dn: cn=b\r\ncn: b\r\nobjectClass: TOP\r\nobjectClass: Person\r\n",
                            contacts, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->fio, "b");
    EXPECT_EQ(got[0]->group, "G");
}

TEST(LdifImport, ValuesDecodeAndContinue) {
    const std::pair<const char*, const char*> cases[] = {
        {"cn: plain  ", "plain"},
        {"cn:: SXZhbg==", "Ivan"},
        {"cn:: SXZhb", "(error)"},
        {"cn:: 0JjQstCw0L0=", "\xC8\xE2\xE0\xED"},  // UTF-8 "Иван" in Base64
        {"cn: long\r\n  value", "long value"},      // the continuation loses one blank only
        {"cn;lang-ru: opt", "opt"},                 // options are dropped
        {"CN: upper", "upper"},
    };
    for (const auto& [entry, fio] : cases) {
        SCOPED_TRACE(entry);
        TAddressList contacts;
        const auto got = Import(std::string(entry) + "\r\n" + kPerson, contacts, 1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]->fio, fio);
    }
}

TEST(LdifImport, ALineOfBlanksEndsAnEntry) {
    // Editors and mail programs leave blanks, TABs or a stray CR on the line
    // between two entries: it still parts them, and a continuation (a blank
    // followed by more text) still continues.
    for (const char* separator : {"", " ", "\t", "  \r", " \t "}) {
        SCOPED_TRACE(testing::PrintToString(std::string(separator)));
        const std::string sep(separator);
        const std::string text = sep + "\n" +  // blank-holding lines before the first entry are passed over
                                 "dn: cn=Alice\nobjectclass: top\nobjectclass: person\ncn: Ali\n ce\n"
                                 "mail: alice@example.org\n" + sep + "\n" +
                                 "dn: cn=Bob\nobjectclass: top\nobjectclass: person\ncn: Bob\nmail: bob@\n\texample.org\n" +
                                 sep + "\n" + sep + "\n";
        TAddressList contacts;
        const auto got = Import(text, contacts, 2);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0]->fio, "Alice");
        EXPECT_EQ(got[0]->emails, StringList{"alice@example.org"});
        EXPECT_EQ(got[1]->fio, "Bob");
        EXPECT_EQ(got[1]->emails, StringList{"bob@example.org"});
    }
    TAddressList none;
    Import(std::string(" cn: x\r\n") + kPerson, none, 0);  // begins with a continuation
}

TEST(LdifImport, MapsTheAttributesOntoTheContact) {
    TAddressList contacts;
    const auto got = Import(std::string(kPerson) +
                                "mail: a@x.ru\r\notherMailbox: A@X.RU\r\nmail: b@x.ru\r\n"
                                "telephoneNumber: 1\r\nhomePhone: 1\r\nmobile: 2\r\n"
                                "homeurl: http://x\r\nstreetaddress: Street 1\r\nhomePostalAddress: street 1\r\n"
                                "o: ACME\r\nxVEZField:: " + Base64Encode("ICQ\t123") + "\r\n"
                                "comment: one\r\ncomment: two\r\ndescription: one\r\n"
                                "xVEZImagenum: 7\r\nxVEZstyle: 258\r\n"
                                "xVEZDateItem:: " + Base64Encode("2000\t1\t2\t0\t0\tx") + "\r\n"
                                "xVEZRecordGroup: Sub\r\nxVEZRecordGroup: Other\r\nunknown: z\r\n",
                            contacts, 1);
    ASSERT_EQ(got.size(), 1u);
    const TAddressRecord& c = *got[0];
    EXPECT_EQ(c.emails, (StringList{"a@x.ru", "b@x.ru"}));
    EXPECT_EQ(c.default_mail, "a@x.ru");
    EXPECT_EQ(c.phones, (StringList{"1", "2"}));
    EXPECT_EQ(c.default_dial, "1");
    EXPECT_EQ(c.webs, StringList{"http://x"});
    EXPECT_EQ(c.default_web, "http://x");
    EXPECT_EQ(c.address, "\"Street 1\t\"");  // the second line repeats the first
    EXPECT_EQ(c.additions, (StringList{W("Организация\tACME"), "ICQ\t123"}));
    EXPECT_EQ(c.comment, "\r\none\r\ntwo");  // the description repeats a comment
    EXPECT_EQ(c.icon, 7);
    EXPECT_EQ(c.display_style, 258);
    EXPECT_EQ(c.dates, StringList{"2000\t1\t2\t0\t0\tx"});
    EXPECT_EQ(c.group, "G\\Sub");
}

// Our own export names every contact's group, an empty one for a contact at
// the root: read back, each lands where it was below the import's group, the
// root's contacts in that group itself.
TEST(LdifImport, OwnExportBringsTheGroupsBackBelowTheImportsGroup) {
    const std::string importGroup = W("Импортированные (05-12-2026, 09:07)");
    const struct {
        const char* name;
        const char* group;
        std::string wanted;
    } cases[] = {
        {"Иванов", "", importGroup},
        {"Петров", "Друзья", importGroup + W("\\Друзья")},
        {"Сидоров", "Друзья\\Школа", importGroup + W("\\Друзья\\Школа")},
    };
    TLDIFExportClass exported;
    for (const auto& c : cases) {
        TAddressRecord contact;
        contact.fio = W(c.name);
        contact.group = W(c.group);
        exported.AddRecord(contact);
    }
    ASSERT_NE(exported.Bytes().find("xVEZRecordGroup:\r\n"), std::string::npos);  // the root's empty line

    TAddressList contacts;
    ASSERT_EQ(ImportLdif(exported.Bytes(), importGroup, contacts), 3);
    for (std::size_t i = 0; i < contacts.Count(); ++i) {
        SCOPED_TRACE(cases[i].group);
        EXPECT_EQ(contacts[i]->fio, W(cases[i].name));
        EXPECT_EQ(contacts[i]->group, cases[i].wanted);
    }
}

// A group path from another program may hold empty parts: they make no
// unnamed groups, and a value of separators alone makes no subgroup.
TEST(LdifImport, EmptyPartsOfAGroupPathAreDropped) {
    const struct {
        const char* value;
        const char* wanted;
    } cases[] = {
        {"a\\", "G\\a"},
        {"\\a", "G\\a"},
        {"x\\\\y", "G\\x\\y"},
        {"\\x\\ \\y\\", "G\\x\\y"},
        {"\\", "G"},
        {"\\\\", "G"},
        {" ", "G"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TAddressList contacts;
        const auto got = Import(std::string(kPerson) + "xVEZRecordGroup: " + c.value + "\r\n", contacts, 1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]->group, c.wanted);
    }
}

// A picture number must index one of the 16 pictures; a display style is any
// 16-bit number (colour in the low byte, font effect in the high one), as our
// own export writes it.
TEST(LdifImport, PictureAndStyleNumbers) {
    const struct {
        const char* icon;
        int iconWanted;
        const char* style;
        int styleWanted;
    } cases[] = {
        {"3", 3, "4", 4},          {"15", 15, "260", 260},    {"99", 0, "768", 768},
        {"-1", 0, "65535", 65535}, {"x", 0, "65536", 0},      {"", 0, "-1", 0},
        {"0", 0, "x", 0},          {"1", 1, "2 extra", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.icon) + " / " + c.style);
        TAddressList contacts;
        const auto got = Import(std::string(kPerson) + "xVEZImagenum: " + c.icon + "\r\nxVEZstyle: " + c.style + "\r\n",
                                contacts, 1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]->icon, c.iconWanted);
        EXPECT_EQ(got[0]->display_style, c.styleWanted);
    }
}

TEST(LdifImport, TellsAFileWithoutEntries) {
    EXPECT_TRUE(HoldsLdifEntry("dn: ou=x\r\nobjectClass: organizationalUnit\r\n"));
    EXPECT_TRUE(HoldsLdifEntry(std::string("version: 1\n\n") + kPerson));
    EXPECT_FALSE(HoldsLdifEntry(std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10)));
    EXPECT_FALSE(HoldsLdifEntry("BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n"));
    EXPECT_FALSE(HoldsLdifEntry(""));
}

TEST(LdifImport, OwnExportIsReadAsWindows1251) {
    // Our export writes Windows-1251 as it stands; a name that happens to be
    // valid UTF-8 must not be converted.
    const std::string name = "\xD0\xB0";  // "Р°" in Windows-1251, "а" in UTF-8
    TAddressList own, other;
    const std::string entry = "cn: " + name + "\r\n" + kPerson;
    Import("dn:cn=x,mail=\r\nxVEZProducerInfo: K 1\r\n" + entry, own, 1);
    Import(entry, other, 1);
    EXPECT_EQ(own[0]->fio, name);
    EXPECT_EQ(other[0]->fio, W("а"));
}

TEST(LdifImport, ReadsPythonLdapWriterOutput) {
    kvtest::TempDir dir;
    const auto script = dir / "write.py";
    {
        std::ofstream f(script);
        f << "import ldif, sys\n"
             "out = open(sys.argv[1], 'w', newline='')\n"
             "w = ldif.LDIFWriter(out, cols=40)\n"
             "w.unparse('cn=Иванов Иван,dc=example', {\n"
             "  'objectClass': [b'top', b'person', b'inetOrgPerson'],\n"
             "  'cn': ['Иванов Иван'.encode()], 'mail': [b'ivan@example.com'],\n"
             "  'telephoneNumber': [b'+7 495 123-45-67', b'+7 916 000-00-00'],\n"
             "  'description': ['Первая строка\\nвторая строка, довольно длинная, чтобы свернуться'.encode()],\n"
             "  'o': ['Рога и копыта'.encode()]})\n"
             "w.unparse('cn=Petrov,dc=example', {'objectClass': [b'top', b'person'], 'cn': [b'Petrov']})\n"
             "w.unparse('ou=people,dc=example', {'objectClass': [b'organizationalUnit'], 'ou': [b'people']})\n"
             "out.close()\n";
    }
    const auto file = dir / "out.ldif";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script.string() + " " + file.string()).c_str()), 0);
    TAddressList contacts;
    ASSERT_EQ(ImportLdif(kvtest::ReadFileBytes(file), "G", contacts), 2);
    const TAddressRecord& a = *contacts[0];
    EXPECT_EQ(a.fio, W("Иванов Иван"));
    EXPECT_EQ(a.emails, StringList{"ivan@example.com"});
    EXPECT_EQ(a.phones, (StringList{"+7 495 123-45-67", "+7 916 000-00-00"}));
    EXPECT_EQ(a.comment, W("\r\nПервая строка\r\nвторая строка, довольно длинная, чтобы свернуться"));
    EXPECT_EQ(a.additions, StringList{W("Организация\tРога и копыта")});
    EXPECT_EQ(contacts[1]->fio, "Petrov");
}

TEST(LdifImport, RepeatsGoWhateverTheLetterCaseAndTheFirstStays) {
    // A contact's few items and a long list take different ways; both keep
    // the first of each repeat, in order, Cyrillic letter case included.
    StringList few = {W("Иван@x.ru"), "b", W("иВАН@X.RU"), "B", "c", "b"};
    RemoveDuplicateStrings(few);
    EXPECT_EQ(few, (StringList{W("Иван@x.ru"), "b", "c"}));

    StringList many, expected;
    for (int i = 0; i < 30; ++i) {
        many.push_back(W("Тел ") + std::to_string(i % 20));
        many.push_back(W("тЕЛ ") + std::to_string(i % 20));
        if (i < 20) expected.push_back(W("Тел ") + std::to_string(i));
    }
    RemoveDuplicateStrings(many);
    EXPECT_EQ(many, expected);
}
