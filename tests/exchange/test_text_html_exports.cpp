/*
 * Checks the plain-text and HTML exporters of records by comparing their output byte for byte. It
 * covers the shared escaping, link and control-character helpers, the text list and tab-separated
 * table layouts for contacts and memos, and the HTML card, row and FAQ layouts. It ends by
 * exporting whole pages and reading them back with tidy and Python's HTML parser. Lines end in
 * CRLF throughout. Contacts and memos come from fixture helpers, so each expected string follows
 * from their field values.
 */
#include <gtest/gtest.h>

#include "core/format.h"
#include "exchange/html_export.h"
#include "exchange/record_text.h"
#include "exchange/text_export.h"
#include "export_fixture.h"

using namespace kv;
using namespace kvtest;

namespace {

// Closes every contact and memo entry in the expected text-list outputs below.
const std::string kRule(59, '=');

// Escaping turns &, <, > and the double quote into entities. It does not recognise an existing
// entity, so "&amp;" is escaped again to "&amp;amp;". An empty input stays empty.
TEST(RecordText, HtmlEscapingAndLinks) {
    const struct {
        const char* in;
        const char* escaped;
    } escapes[] = {
        {"", ""},
        {"A&B", "A&amp;B"},
        {"<b>\"x\"</b>", "&lt;b&gt;&quot;x&quot;&lt;/b&gt;"},
        {"&amp;", "&amp;amp;"},
        {"?a=1&b=2", "?a=1&amp;b=2"},
    };
    for (const auto& c : escapes) EXPECT_EQ(HtmlEscaped(c.in), c.escaped) << c.in;
    // HtmlEscape rewrites its argument in place, while HtmlEscaped returns the escaped text.
    std::string text = "1 < 2";
    HtmlEscape(text);
    EXPECT_EQ(text, "1 &lt; 2");

    const struct {
        const char* address;
        const char* target;
    } links[] = {
        {"http://a.ru/x?y=1&z", "http://a.ru/x?y=1&z"},
        {" HTTPS://a.ru ", "HTTPS://a.ru"},
        {"ftp://f.ru", "ftp://f.ru"},
        {"mailto:a@b.ru", "mailto:a@b.ru"},
        {"www.a.ru", "http://www.a.ru"},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"a.ru", ""},
        {"http://", ""},
    };
    for (const auto& c : links) EXPECT_EQ(WebLinkTarget(c.address), c.target) << c.address;
}

// Any byte below 0x20, tab included, counts as a control character, while DEL (0x7f) and non-ASCII
// text do not.
TEST(RecordText, ControlCharsAndOneLine) {
    EXPECT_FALSE(HasControlChars(""));
    EXPECT_FALSE(HasControlChars(W("Текст без управляющих ~\x7f")));
    EXPECT_TRUE(HasControlChars("a\tb"));
    EXPECT_TRUE(HasControlChars("\x1f"));
    EXPECT_TRUE(HasControlChars("\x01"));
    // Each CRLF pair, lone CR, LF and tab becomes one space, so "a\r\nb" gives "a b", not "a  b".
    EXPECT_EQ(OneLine("a\r\nb\rc\nd\te"), "a b c d e");
}

// With no lists the entry is exactly five lines: name, group, creation time, modification date and
// the rule.
TEST(TextList, ContactWithoutListsHasFiveLines) {
    const auto c = PlainContact(W("Пустой"));
    std::string out;
    WriteContactText(*c, out);
    EXPECT_EQ(U(out), "Пустой\r\nРабота\r\nДата создания записи:\t04.03.2021 10:00:00\r\n"
                      "Дата последнего изменения записи:\t05.03.2021\r\n" +
                          kRule + "\r\n");
}

// Nothing is escaped in plain text, so the name keeps its quotes, ampersand and tag. Each section
// is a heading followed by value<TAB>description lines. An empty description leaves a trailing
// tab, as for 112. The notes start on their heading's line and keep their own line breaks.
TEST(TextList, RichContactCard) {
    const auto c = RichContact();
    std::string out;
    WriteContactText(*c, out);
    EXPECT_EQ(U(out),
              "Иванов, Пётр; \"Петя\" & <script>alert(1)</script>\r\n"
              "Друзья\\Школа\r\n"
              "Телефоны:\r\n+7 495 123-45-67\tдом\r\n8 (916) 000-00-01\tмобильный\r\n112\t\r\n"
              "Адреса электронной почты:\r\npetr@example.ru\tличный\r\n"
              "Адреса Web:\r\nwww.example.ru/?a=1&b=2\t\r\n"
              "Адреса:\r\nМосква, ул. Тверская, 1\tдом\r\n"
              "Примечания:Первая строка примечания: встреча в пятницу, 19:00.\r\n"
              "Вторая строка: не забыть книгу & зонт, а ещё очки, ручку!\r\n"
              "Даты:\r\n12.05.1980\tДень рождения\r\n"
              "Дополнительная информация:\r\nДолжность\tинженер\r\nICQ\t12345\r\n"
              "Дата создания записи:\t02.01.2020 3:04:05\r\n"
              "Дата последнего изменения записи:\t31.12.2024 23:59:00\r\n" +
                  kRule + "\r\n");
}

// A memo is its title, the quoted group, the last change with weekday and month abbreviation, a
// blank line, the body unchanged, then the rule.
TEST(TextList, MemoAndTaskAndSkippedKinds) {
    const auto m = Memo(W("Покупки"), W("хлеб\r\nмолоко"));
    std::string out;
    WriteMemoText(*m, out);
    EXPECT_EQ(U(out), "Покупки\r\nГруппа: \"Заметки\"\r\nПоследнее изменение: 08 мар 2024 (пятница), 09:05:07\r\n\r\n"
                      "хлеб\r\nмолоко\r\n" + kRule + "\r\n");

    // A reminder record is written as its own summary line ending in CRLF, not in the contact or
    // memo layout.
    TReminderRecord task;
    TTextListExportClass format;
    format.AddRecord(task);
    EXPECT_EQ(format.Bytes(), task.GetSummaryLine());
    EXPECT_TRUE(format.Bytes().ends_with("\r\n"));
}

// Each field is one tab-separated cell and the row ends in CRLF. Items in a cell are "value -
// description" followed by two spaces, and any line breaks or tabs inside a value are flattened by
// OneLine's rules.
TEST(TextTable, RowsStayOneLineEach) {
    auto c = RichContact();
    // An addition ending in a tab shows as its text alone. The dated item with an empty
    // description still keeps " - ", unlike the phone 112.
    c->additions.push_back(W("Пусто") + "\t");
    c->AddAdditionalField("Multi", "line1\r\nline2\tcol");
    c->dates.push_back(EventItem(2001, 2, 3, 0, ""));
    std::string out;
    WriteContactTableRow(*c, out);
    EXPECT_EQ(U(out),
              "Иванов, Пётр; \"Петя\" & <script>alert(1)</script>\t"
              "+7 495 123-45-67 - дом  8 (916) 000-00-01 - мобильный  112  \t"
              "petr@example.ru - личный  \t"
              "www.example.ru/?a=1&b=2  \t"
              "Москва, ул. Тверская, 1 - дом  \t"
              "12.05.1980 - День рождения  03.02.2001 -   \t"
              "Первая строка примечания: встреча в пятницу, 19:00. "
              "Вторая строка: не забыть книгу & зонт, а ещё очки, ручку!\t"
              "Должность - инженер  ICQ - 12345  Пусто  Multi - line1 line2 col  \t"
              "02.01.2020 3:04:05\t31.12.2024 23:59:00\r\n");

    // AddRecord alone writes one row per record, so two records give exactly two line feeds.
    TTextTableExportClass format;
    const auto a = PlainContact("A"), b = PlainContact("B");
    format.AddRecord(*a);
    format.AddRecord(*b);
    EXPECT_EQ(std::count(format.Bytes().begin(), format.Bytes().end(), '\n'), 2);
}

TEST(HtmlCard, EscapedNamesEntitiesAndMissingDescriptions) {
    auto c = PlainContact("A&B");
    c->comment = "a&b";
    c->AddPhone("123", "");
    c->AddWeb("javascript:alert(1)", "x");
    c->AddWeb("www.a.ru/?q=1&r=2", "y");
    std::string out;
    WriteContactHtml(*c, out);
    EXPECT_EQ(U(out),
              "<H3>A&amp;B</H3>\r\n<BLOCKQUOTE>\r\n"
              "<B>Телефоны:</B>\r\n<BLOCKQUOTE>\r\n<UL>\r\n"
              "<LI> 123 &nbsp; <CITE> (нет описания) </CITE>"
              "</UL>\r\n</BLOCKQUOTE>\r\n"
              "<B>Адреса Web:</B>\r\n<BLOCKQUOTE>\r\n<UL>\r\n"
              "<LI>javascript:alert(1) &nbsp; <CITE>x</CITE>"
              "<LI><A HREF=\"http://www.a.ru/?q=1&amp;r=2\">www.a.ru/?q=1&amp;r=2</A> &nbsp; <CITE>y</CITE>"
              "</UL>\r\n</BLOCKQUOTE>\r\n"
              "<B>Примечания:</B>\r\n<BLOCKQUOTE>\r\n<PRE>\r\na&amp;b</PRE>\r\n</BLOCKQUOTE>\r\n"
              "</BLOCKQUOTE>\r\n\r\n<HR>\r\n");
}

// Five tab-separated cells. List items end with <BR>, an item without description drops " - ", and
// each list cell closes with " &nbsp; ", which alone fills an empty one.
TEST(HtmlTable, RowCellsEscaped) {
    auto c = PlainContact("<i>X</i>");
    c->AddPhone("1", "a&b");
    c->AddPhone("2", "");
    std::string out;
    WriteContactHtmlRow(*c, out);
    EXPECT_EQ(out, "<TR><TD>&lt;i&gt;X&lt;/i&gt;</TD>\t<TD>1 - a&amp;b<BR>2<BR> &nbsp; </TD>"
                   "\t<TD> &nbsp; </TD>\t<TD> &nbsp; </TD>\t<TD> &nbsp; </TD></TR>\r\n");
}

// Only memos become items, and the skipped contact uses no number, so the third memo is id_00003.
// Ids are zero-padded to five digits. The title calls expand with its id, and the last item runs
// straight into the page end written by EndExport.
TEST(HtmlFaq, ItemsNumberedFromOneAndOtherKindsSkipped) {
    const auto m1 = Memo("one", "1"), m2 = Memo("two", "2"), m3 = Memo("<three>", "3 & 4");
    const auto contact = PlainContact("c");
    THTMLListFaqStyleExportClass format;
    format.BeginExport();
    for (const TAbstractRecord* r : std::initializer_list<const TAbstractRecord*>{m1.get(), contact.get(), m2.get(), m3.get()})
        format.AddRecord(*r);
    format.EndExport();
    const std::string& page = format.Bytes();
    EXPECT_NE(page.find("<LI><div class=\"ItemHeader\"><a href=\"JavaScript:expand('id_00003');\">&lt;three&gt;</a>"
                        "</div><div class=\"ItemText\" id=\"id_00003\" name=\"id_00003\"><pre>\r\n3 &amp; 4\r\n</pre>"
                        "<div class=\"ItemTS\">(08.03.2024 9:05:07)</div></div>\r\n</UL></BODY></HTML>"),
              std::string::npos);
    EXPECT_EQ(page.find("id_00004"), std::string::npos);
    EXPECT_EQ(page.find(">c<"), std::string::npos);
}

// The three pages read back: tidy finds no error, and an HTML parser sees the
// record texts as text, never as markup.
TEST(HtmlPages, ReadBackByTidyAndAParser) {
    // Each page holds only the records passed to its Export call, so later checks skip the text of
    // a record a page was not given.
    TempDir dir;
    const auto c = RichContact();
    const auto m = Memo(W("<script>alert(2)</script> Заметка"), W("текст & <b>не жирный</b>"));
    THTMLListExportClass list;
    THTMLListFaqStyleExportClass faq;
    THTMLTableExportClass table;
    ASSERT_TRUE(Export(list, {c.get(), m.get()}, dir / "list.htm"));
    ASSERT_TRUE(Export(faq, {m.get()}, dir / "faq.htm"));
    ASSERT_TRUE(Export(table, {c.get()}, dir / "table.htm"));
    for (const char* name : {"list.htm", "faq.htm", "table.htm"}) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadFileBytes(dir / name);
        EXPECT_TRUE(bytes.ends_with("</HTML>"));
        // tidy exits 0 when clean, 1 on warnings and 2 on errors, so status below 2 still allows
        // warnings.
        const ProgramResult tidy = RunCommand("tidy -q -e -raw '" + (dir / name).string() + "'");
        EXPECT_EQ(tidy.output.find("Error:"), std::string::npos) << tidy.output;
        EXPECT_LT(tidy.status, 2) << tidy.output;
        // Pages are decoded as cp1251. Text inside script or style elements is dropped, so a
        // record text read back in full must have been emitted as text, and a <b> or <script> in
        // it adds no tag to the counts.
        const ProgramResult parsed = Python(dir, R"(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(s):
        super().__init__(); s.tags = []; s.text = []; s.skip = False
    def handle_starttag(s, tag, attrs):
        s.tags.append(tag); s.skip = tag in ('script', 'style')
    def handle_endtag(s, tag): s.skip = False
    def handle_data(s, d):
        if not s.skip: s.text.append(d)
p = P(); p.feed(open(sys.argv[1], encoding='cp1251').read())
print('scripts=%d' % p.tags.count('script'))
print('bold=%d' % p.tags.count('b'))
print(''.join(p.text))
)", dir / name);
        ASSERT_EQ(parsed.status, 0) << parsed.output;
        // The FAQ page has one script element of its own; the others must have none, so a record's
        // <script> text adds nothing.
        const std::string scripts = std::string(name) == std::string("faq.htm") ? "scripts=1" : "scripts=0";
        EXPECT_NE(parsed.output.find(scripts), std::string::npos) << parsed.output;
        // The contact is exported only to the list and table pages, and the memo only to the list
        // and FAQ pages.
        if (std::string(name) != "faq.htm") {
            EXPECT_NE(parsed.output.find("Иванов, Пётр; \"Петя\" & <script>alert(1)</script>"), std::string::npos)
                << parsed.output;
        }
        if (std::string(name) != "table.htm") {
            EXPECT_NE(parsed.output.find("текст & <b>не жирный</b>"), std::string::npos) << parsed.output;
        }
    }
}

}  // namespace
