/*
 * Tests RTF output in two layers. The writer's escaping and paragraph formats are compared byte
 * for byte. Whole exports of a memo and of contacts are written to a temporary folder, turned into
 * HTML by the unrtf program and then, through a short Python script, into text whose pieces must
 * appear in a set order. Exported text that looks like RTF markup must come back as literal text.
 */
#include <gtest/gtest.h>

#include "exchange/rtf_export.h"
#include "exchange/rtf_writer.h"
#include "export_fixture.h"

using namespace kv;
using namespace kvtest;

namespace {

// Braces and backslashes gain a backslash, and a tab becomes \tab with a blank. Bytes above 127
// become \' with two lowercase hex digits, and the control bytes 1 and 31 are dropped.
TEST(RtfWriter, TextNeverBecomesControlWords) {
    EXPECT_EQ(TRtfWriter::Escaped("a{\\field b}c"), "a\\{\\\\field b\\}c");
    EXPECT_EQ(TRtfWriter::Escaped("x\ty"), "x\\tab y");
    EXPECT_EQ(TRtfWriter::Escaped(W("Ёж") + "\x01\x1f|"), "\\'a8\\'e6|");
}

// Sizes are written doubled (14 gives \fs28), and the indent and tab stops are multiplied by 20
// (40 gives \li800, 200 gives \tx4000); true right-aligns with \qr. AddLines makes one paragraph
// per line, even for an empty text. AddBlock keeps one paragraph and turns each line break into
// \line. The defaults give size 10.
TEST(RtfWriter, ParagraphFormats) {
    TRtfWriter rtf;
    rtf.AddLines("a\r\nb", {14, TRtfStyle::BoldUnderline, 0, {}, false});
    rtf.AddLines("", {10, TRtfStyle::Bold, 40, {200, 300, 400}, true});
    rtf.AddBlock("\r\nx\r\n", {});
    const std::string doc = rtf.Document();
    EXPECT_TRUE(doc.starts_with("{\\rtf1\\ansi\\ansicpg1251")) << doc;
    EXPECT_NE(doc.find("\\fcharset204"), std::string::npos);
    EXPECT_NE(doc.find("\\pard\\plain\\f0\\fs28\\b\\ul {a}\\par\r\n\\pard\\plain\\f0\\fs28\\b\\ul {b}\\par\r\n"
                       "\\pard\\qr\\li800\\tx4000\\tx6000\\tx8000\\plain\\f0\\fs20\\b {}\\par\r\n"
                       "\\pard\\plain\\f0\\fs20 {\\line x\\line }\\par\r\n}"),
              std::string::npos)
        << doc;
}

// unrtf reads the export back as HTML: the texts in order, the names bold
// and underlined, one right-aligned block at the end with the date.
std::string UnrtfHtml(const TempDir& dir, const std::filesystem::path& file) {
    // The path goes in single quotes for the shell.
    const ProgramResult html = RunCommand("unrtf --html '" + file.string() + "'");
    EXPECT_EQ(html.status, 0) << html.output;
    // Turn the numeric entities back into text for the comparisons.
    const ProgramResult text = Python(dir, R"(
import html, re, sys
page = open(sys.argv[1], encoding='utf-8').read()
body = page[page.index('<body>'):]
print(html.unescape(re.sub(r'\s*\n\s*', ' ', body)))
)", [&] {
        // Stores unrtf's HTML in out.html and passes that path to the script. The script keeps the
        // page from <body> on, joins each line break and its surrounding blanks into one space,
        // and decodes the entities.
        const auto out = dir / "out.html";
        std::FILE* f = std::fopen(out.c_str(), "wb");
        std::fwrite(html.output.data(), 1, html.output.size(), f);
        std::fclose(f);
        return out;
    }());
    EXPECT_EQ(text.status, 0) << text.output;
    return text.output;
}

TEST(RtfExport, MemoReadBackByUnrtf) {
    TempDir dir;
    // Fixes the clock so the export date is known; the override is cleared right after the export.
    SetClockOverride(At(2025, 2, 3, 4, 5, 6));
    const auto memo = Memo(W("Список {покупок}"), W("хлеб\r\n{\\field {\\*\\fldinst HYPERLINK x}} молоко \\par"));
    TRTFExportClass format;
    ASSERT_TRUE(Export(format, {memo.get()}, dir / "out.rtf"));
    SetClockOverride(kNoDate);
    const std::string html = UnrtfHtml(dir, dir / "out.rtf");
    const std::size_t name = html.find("<b><u>Список {покупок}");
    const std::size_t group = html.find("<b>Группа: \"Заметки\"");
    const std::size_t time = html.find("Последнее изменение: 08.03.2024 9:05:07");
    const std::size_t text1 = html.find("хлеб");
    const std::size_t text2 = html.find("{\\field {\\*\\fldinst HYPERLINK x}} молоко \\par");
    const std::size_t right = html.find("<div align=\"right\">");
    const std::size_t date = html.find("Дата: 03.02.2025 4:05:06");
    // Every piece must be present, and the checks below demand this order with only one
    // right-aligned block.
    for (std::size_t at : {name, group, time, text1, text2, right, date}) ASSERT_NE(at, std::string::npos) << html;
    EXPECT_LT(name, group);
    EXPECT_LT(group, time);
    EXPECT_LT(time, text1);
    EXPECT_LT(text1, text2);
    EXPECT_LT(text2, right);
    EXPECT_LT(right, date);
    EXPECT_EQ(html.find("<div align=\"right\">", right + 1), std::string::npos) << "one right-aligned block";
}

TEST(RtfExport, ContactReadBackByUnrtf) {
    TempDir dir;
    auto c = RichContact();
    c->comment = W("Скобки { и } и \\ и {\\b жирный}");
    const auto bare = PlainContact(W("Без списков"));
    TReminderRecord task;
    task.actiontext = "call";
    TRTFExportClass format;
    // A task among the records is exported too, and its action text must follow the contacts.
    ASSERT_TRUE(Export(format, {c.get(), bare.get(), &task}, dir / "out.rtf"));
    const std::string html = UnrtfHtml(dir, dir / "out.rtf");
    const char* inOrder[] = {
        "<b><u>Иванов, Пётр; \"Петя\" & <script>alert(1)</script>",
        "Группа: \"Друзья\\Школа\"",
        "Адреса:", "Москва, ул. Тверская, 1",
        "Телефоны:", "+7 495 123-45-67", "8 (916) 000-00-01",
        "Адреса электронной почты:", "petr@example.ru",
        "Адреса Web:", "www.example.ru/?a=1&b=2",
        "Даты:", "12.05.1980",
        "Дополнительная информация:", "Должность",
        "Примечания:", "Скобки { и } и \\ и {\\b жирный}",
        "<b><u>Без ", "списков", "Группа: \"Работа\"",
        "call",
        "<div align=\"right\">", "Дата: ",
    };
    // Each search starts where the previous piece was found, so the pieces must appear in this
    // order.
    std::size_t at = 0;
    for (const char* text : inOrder) {
        const std::size_t found = html.find(text, at);
        ASSERT_NE(found, std::string::npos) << text << "\n---\n" << html;
        at = found;
    }
    // The contact without lists: its name and group, then the task at once.
    const std::string afterBare = html.substr(html.find("Без "));
    // None of the list headings may appear anywhere after that name.
    for (const char* heading : {"Адреса:", "Телефоны:", "Даты:", "Примечания:"})
        EXPECT_EQ(afterBare.find(heading), std::string::npos) << heading;
}

}  // namespace
