/*
 * Checks the INI, LDIF, CSV and backup exports. Value escaping and LDIF encoding are tested
 * against tables of inputs and outputs. Whole exports of fixture contacts and memos are written to
 * a temporary directory and read back by Python's configparser, ldif or csv modules, whose printed
 * output is compared line by line, or by the backup reader. Python scripts run through the
 * fixture's Python helper, which returns an exit status and output.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/base64.h"
#include "exchange/backup_file.h"
#include "exchange/csv_export.h"
#include "exchange/ini_export.h"
#include "exchange/ldif_export.h"
#include "exchange/transportable_export.h"
#include "export_fixture.h"

using namespace kv;
using namespace kvtest;

namespace {

TEST(IniExport, EscapedValues) {
    // Comma, blank, double quote, TAB, CR and LF become a backslash and two upper-case hex digits;
    // for example, "A, B" gives "A\2C\20B", since ',' is 0x2C and ' ' is 0x20.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"A, B", "A\\2C\\20B"},
        {"\"q\"", "\\22q\\22"},
        {"a\tb\r\nc", "a\\09b\\0D\\0Ac"},
        {"x\\y=z;\x01", "x\\y=z;\x01"},  // anything else is kept as it is
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeIniValue(c.in), c.out) << c.in;
}

TEST(IniExport, ThreeContactsReadByConfigparser) {
    TempDir dir;
    const auto a = RichContact();
    const auto b = PlainContact(W("Б, В"));
    auto c = PlainContact("C");
    c->default_web = "http://c.ru";
    TIniExportClass format;
    ASSERT_TRUE(Export(format, {a.get(), b.get(), c.get()}, dir / "out.ini"));
    // interpolation=None keeps '%' literal, optionxform = str keeps key case, and the file is read
    // as cp1251.
    const ProgramResult read = Python(dir, R"(
import configparser, sys
p = configparser.ConfigParser(interpolation=None)
p.optionxform = str
p.read(sys.argv[1], encoding='cp1251')
print(p.sections())
print(p['Kvarnel']['Name'], p['Kvarnel']['Folder'], p['Kvarnel']['Count'])
for s in ('Kvarnel\\1', 'Kvarnel\\2', 'Kvarnel\\3'):
    print('|'.join(k + '=' + v for k, v in p[s].items()))
)", dir / "out.ini");
    ASSERT_EQ(read.status, 0) << read.output;
    std::istringstream lines(read.output);
    std::string line;
    std::getline(lines, line);
    // A header section plus one numbered section per contact; Python's repr doubles each
    // backslash.
    EXPECT_EQ(line, "['Kvarnel', 'Kvarnel\\\\1', 'Kvarnel\\\\2', 'Kvarnel\\\\3']");
    std::getline(lines, line);
    EXPECT_EQ(line, "Kvarnel 1 3");
    std::getline(lines, line);
    // Every value keeps its escapes, since configparser does not undo them. Web is empty for the
    // rich contact, and both lists join their items with escaped TABs.
    EXPECT_EQ(line, "Name=Иванов\\2C\\20Пётр;\\20\\22Петя\\22\\20&\\20<script>alert(1)</script>|"
                    "Nickname=Иванов\\2C\\20Пётр;\\20\\22Петя\\22\\20&\\20<script>alert(1)</script>|"
                    "E-mail=petr@example.ru|Address=\\22Москва\\2C\\20ул.\\20Тверская\\2C\\201\\09дом\\22|"
                    "Phone=+7\\20495\\20123-45-67|"
                    "Memo=Первая\\20строка\\20примечания:\\20встреча\\20в\\20пятницу\\2C\\2019:00.\\0D\\0A"
                    "Вторая\\20строка:\\20не\\20забыть\\20книгу\\20&\\20зонт\\2C\\20а\\20ещё\\20очки\\2C\\20ручку!|"
                    "Web=|All E-mails=\\22petr@example.ru\\09личный\\22|All Webs=\\22www.example.ru/?a=1&b=2\\09\\22|"
                    "AdditionInfo=Должность\\09инженер\\0D\\0AICQ\\0912345|Folder=0");
    std::getline(lines, line);
    EXPECT_TRUE(line.starts_with("Name=Б\\2C\\20В|Nickname=Б\\2C\\20В|")) << line;
    std::getline(lines, line);
    EXPECT_NE(line.find("|Web=http://c.ru|"), std::string::npos) << line;
}

TEST(IniExport, OnlyContacts) {
    const auto m = Memo("m", "");
    TIniExportClass format;
    // The INI format accepts only contacts: a memo raises EInvalidCast.
    EXPECT_THROW(format.AddRecord(*m), EInvalidCast);
}

// The encoded form with its folds: every 50 characters of " value" or
// ": Base64" a CR LF and a blank, never after the last character.
TEST(LdifExport, EncodedValues) {
    // Leading and trailing whitespace is trimmed, and blanks only give "". A value starting with
    // ':' or holding a TAB is Base64-encoded after ": ". The trailing numbers count the characters
    // of " value"; for example, 50 x's give a 51-character form: 50 characters on the first line,
    // then CR LF, a blank and the last x.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {" \t \r\n", ""},
        {"  plain  ", " plain"},
        {":colon", ": " + Base64Encode(":colon")},
        {"a\tb", ": " + Base64Encode("a\tb")},
        {W("Пётр"), " " + W("Пётр")},
        {std::string(48, 'x'), " " + std::string(48, 'x')},                          // 49
        {std::string(49, 'x'), " " + std::string(49, 'x')},                          // 50
        {std::string(50, 'x'), " " + std::string(49, 'x') + "\r\n x"},               // 51
        {std::string(99, 'x'), " " + std::string(49, 'x') + "\r\n " + std::string(50, 'x')},  // 100
        {std::string(149, 'x'),
         " " + std::string(49, 'x') + "\r\n " + std::string(50, 'x') + "\r\n " + std::string(50, 'x')},  // 150
    };
    for (const auto& c : cases) EXPECT_EQ(LdifEncodeValue(c.in), c.out) << c.in;

    // 110 bytes with a line break: 148 Base64 characters after ": ", 150 in all.
    const auto rich = RichContact();
    const std::string remark = LdifEncodeValue(rich->comment);
    // 150 characters fold after the 50th and 100th, each fold adding CR LF and a blank: 150 + 6.
    EXPECT_EQ(remark.size(), 150u + 2 * 3);
    EXPECT_FALSE(remark.ends_with("\r\n ")) << "a continuation of nothing";
}

TEST(LdifExport, DistinguishedNameValues) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Smith, John", "Smith\\, John"},
        {"a+b=c;<d>\"e\"\\", "a\\+b\\=c\\;\\<d\\>\\\"e\\\"\\\\"},
        {"#1 ", "\\#1\\ "},
        {" x", "\\ x"},
        {"two\r\nlines", "two lines"},
    };
    for (const auto& c : cases) EXPECT_EQ(LdifDnValue(c.in), c.out) << c.in;
}

TEST(LdifExport, EntriesLaidOut) {
    auto a = PlainContact("A");
    a->AddPhone(std::string(120, '7'), "");
    a->icon = 3;
    a->display_style = 0x0102;
    const auto b = PlainContact("B");
    TLDIFExportClass format;
    format.AddRecord(*a);
    format.AddRecord(*b);
    const std::string text = format.Bytes();
    EXPECT_EQ(text.find("\r\n\r\n\r\n"), std::string::npos);
    EXPECT_FALSE(text.ends_with("\r\n\r\n"));
    // 120 digits fold as 49 after the leading blank, then 50, then 21.
    const std::string phone = "homePhone: " + std::string(49, '7') + "\r\n " + std::string(50, '7') + "\r\n " +
                              std::string(21, '7') + "\r\n";
    EXPECT_NE(text.find(phone), std::string::npos);
    // Exactly one empty line parts two entries, and the DN is written without a blank after "dn:".
    EXPECT_NE(text.find("objectclass: person\r\n\r\ndn:cn=B\r\n"), std::string::npos) << "one empty line between";
    EXPECT_TRUE(text.starts_with("dn:cn=A\r\nxVEZProducerInfo: ")) << text;
    // Style 0x0102 is written as decimal 258, and empty comment and description lines stay as a
    // bare "attribute:".
    for (const char* line : {"xVEZCurrentFSVersion: 15\r\n", "cn: A\r\n", "xVEZImagenum: 3\r\n", "xVEZstyle: 258\r\n",
                             "xVEZModifyTimeStamp: 20210305000000\r\n", "xVEZCreateTimeStamp: 20210304100000\r\n",
                             "comment:\r\ndescription:\r\nobjectclass: top\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(LdifExport, ReadBackByLdifModule) {
    TempDir dir;
    auto a = RichContact();
    a->AddEmail("second@example.ru", "");
    auto b = PlainContact("Smith, John + Co");
    // The line break in the default mail must not begin a new attribute line: the DN flattens it
    // to a blank, and no 'evil' object class may appear.
    b->default_mail = "j@example.ru\r\nobjectclass: evil";
    TLDIFExportClass format;
    ASSERT_TRUE(Export(format, {a.get(), b.get()}, dir / "out.ldif"));
    // The file is read as cp1251 with newline='' so CR LF and the folds reach the parser as
    // written.
    const ProgramResult read = Python(dir, R"(
import base64, io, sys, ldif
# Plain values come back UTF-8 encoded from the text read, Base64 ones as
# the file's own Windows-1251 bytes.
def as_text(v):
    try:
        return v.decode('utf-8')
    except UnicodeDecodeError:
        return v.decode('cp1251')
text = open(sys.argv[1], encoding='cp1251', newline='').read()
p = ldif.LDIFRecordList(io.StringIO(text))
p.parse()
for dn, entry in p.all_records:
    print('DN', dn)
    for key in ('cn', 'mail', 'homePhone', 'homeurl', 'streetaddress', 'xVEZField', 'xVEZDateItem', 'description',
                'xVEZRecordGroup', 'objectclass'):
        for v in entry.get(key, []):
            print(key, repr(as_text(v)))
)", dir / "out.ldif");
    ASSERT_EQ(read.status, 0) << read.output;
    const std::string& out = read.output;
    const char* expected[] = {
        "DN cn=Иванов\\, Пётр\\; \\\"Петя\\\" & \\<script\\>alert(1)\\</script\\>,mail=petr@example.ru\n",
        "cn 'Иванов, Пётр; \"Петя\" & <script>alert(1)</script>'\n",
        "mail 'petr@example.ru'\nmail 'second@example.ru'\n",
        "homePhone '+7 495 123-45-67'\nhomePhone '8 (916) 000-00-01'\nhomePhone '112'\n",
        "homeurl 'www.example.ru/?a=1&b=2'\n",
        "streetaddress 'Москва, ул. Тверская, 1'\n",
        "xVEZField 'Должность\\tинженер'\nxVEZField 'ICQ\\t12345'\n",
        "xVEZDateItem '1980\\t5\\t12\\t2\\t0\\tДень рождения'\n",
        "description 'Первая строка примечания: встреча в пятницу, 19:00.\\r\\n"
        "Вторая строка: не забыть книгу & зонт, а ещё очки, ручку!'\n",
        "xVEZRecordGroup 'Друзья\\\\Школа'\n",
        "DN cn=Smith\\, John \\+ Co,mail=j@example.ru objectclass: evil\n",
        "objectclass 'top'\nobjectclass 'person'\nDN",
    };
    for (const char* line : expected) EXPECT_NE(out.find(line), std::string::npos) << line << "\n---\n" << out;
    EXPECT_EQ(out.find("'evil'"), std::string::npos) << out;
}

TEST(LdifExport, NoMailPartWithoutDefaultAddress) {
    const auto c = PlainContact("A");
    StringList lines;
    WriteContactLdif(*c, lines);
    // Without a default mail the DN holds only the cn part.
    EXPECT_EQ(lines.front(), "dn:cn=A");
}

// Python's csv module reads each record back: eleven cells per contact, four
// per memo, multi-line cells whole inside their quotes.
TEST(CsvExport, ReadBackByCsvModule) {
    TempDir dir;
    const auto rich = RichContact();
    auto one = PlainContact("One");
    one->AddPhone("555", W("раб"));
    const auto none = PlainContact("None");
    const auto memo = Memo(W("Заметка, \"1\""), "a\r\nb");
    const TReminderRecord task;
    TCSVExportClass format;
    // The reminder yields no row, so three contacts and one memo give the four rows checked below.
    ASSERT_TRUE(Export(format, {rich.get(), one.get(), none.get(), memo.get(), &task}, dir / "out.csv"));
    const std::string bytes = ReadFileBytes(dir / "out.csv");
    // Each list item ends in an LF, so multi-line cells are quoted.
    EXPECT_NE(bytes.find("\"555 - " + W("раб") + "\n\""), std::string::npos);
    // A contact with nothing but a group and name leaves the other cells empty rather than quoted.
    EXPECT_NE(bytes.find(W("Работа,None,,,,,,,,")), std::string::npos) << "empty cells stay empty";
    const ProgramResult read = Python(dir, R"(
import csv, sys
with open(sys.argv[1], encoding='cp1251', newline='') as f:
    for row in csv.reader(f):
        print(len(row), repr(row))
)", dir / "out.csv");
    ASSERT_EQ(read.status, 0) << read.output;
    std::istringstream rows(read.output);
    std::string row;
    std::vector<std::string> all;
    while (std::getline(rows, row)) all.push_back(row);
    ASSERT_EQ(all.size(), 4u) << read.output;
    EXPECT_EQ(all[0],
              "11 ['Друзья\\\\Школа', 'Иванов, Пётр; \"Петя\" & <script>alert(1)</script>', "
              "'+7 495 123-45-67 - дом\\n8 (916) 000-00-01 - мобильный\\n112 - \\n', 'petr@example.ru - личный\\n', "
              "'www.example.ru/?a=1&b=2 - \\n', 'Москва, ул. Тверская, 1 - дом\\n', '12.05.1980 - День рождения\\n', "
              "'Должность инженер\\nICQ 12345\\n', 'Первая строка примечания: встреча в пятницу, 19:00.\\n"
              "Вторая строка: не забыть книгу & зонт, а ещё очки, ручку!', '02.01.2020 3:04:05', "
              "'31.12.2024 23:59:00']");
    EXPECT_TRUE(all[1].starts_with("11 ['Работа', 'One', '555 - раб\\n', '', ")) << all[1];
    EXPECT_TRUE(all[2].starts_with("11 ")) << all[2];
    // A memo gives four cells: folder, title (the comma and quotes kept by quoting), time and
    // text; the text's CR LF comes back as a single LF.
    EXPECT_EQ(all[3], "4 ['Заметки', 'Заметка, \"1\"', '08.03.2024 9:05:07', 'a\\nb']");
}

TEST(BackupExport, RecordsReadBackByTheBackupReader) {
    const auto c = RichContact();
    const auto m1 = Memo("first", "1"), m2 = Memo("second", "2");
    TReminderRecord task;
    task.actiontext = "call";
    TTransportableExportClass format;
    // Memos, a contact and a task are interleaved; the reader must sort them into their own lists.
    for (const TAbstractRecord* r :
         std::initializer_list<const TAbstractRecord*>{m1.get(), c.get(), &task, m2.get()})
        format.AddRecord(*r);
    const std::string bytes = format.Bytes();
    EXPECT_EQ(bytes.find("<metadata"), std::string::npos);
    std::istringstream in(bytes);
    // The reader takes the stream and loads it as a backup file; Complete() is checked afterwards.
    TImportObject back(in);
    back.LoadTransportableFile();
    EXPECT_TRUE(back.Complete());
    ASSERT_EQ(back.Contacts().Count(), 1u);
    EXPECT_EQ(back.Contacts()[0]->fio, c->fio);
    EXPECT_EQ(back.Contacts()[0]->comment, c->comment);
    // The contact's id read back must equal the id the export took from GetId().
    EXPECT_EQ(back.Contacts()[0]->id, c->GetId());
    ASSERT_EQ(back.Memos().Count(), 2u);
    // Memos keep their relative order even though a contact and a task came between them.
    EXPECT_EQ(back.Memos()[0]->name, "first");
    EXPECT_EQ(back.Memos()[1]->name, "second");
    ASSERT_EQ(back.Tasks().Count(), 1u);
    EXPECT_EQ(back.Tasks()[0]->actiontext, "call");
}

}  // namespace
