#include <gtest/gtest.h>

#include <numeric>
#include <tuple>

#include "core/list_print_layout.h"

using namespace kv;

namespace {

// Every character 10 units wide; lines 20 high (the title 30).
class FixedMetrics : public IPrintMetrics {
public:
    int TextWidth(PrintFont, std::string_view text) const override { return 10 * static_cast<int>(text.size()); }
    int TextHeight(PrintFont font, std::string_view) const override { return font == PrintFont::Title ? 30 : 20; }
};

const FixedMetrics kMetrics;

// A page of 1000 x 1000 with the margins the text font gives: 40 above
// and below, 40 left, 10 right; 950 printable across.
PrintPage Page() { return PageWithMargins(1000, 1000, kMetrics); }

PrintTable Table(int rows) {
    PrintTable t;
    t.captions = {"Name", "Phone"};
    for (int i = 0; i < rows; ++i) t.rows.push_back({"Row " + std::to_string(i), "555"});
    return t;
}

std::vector<const PrintCommand*> Texts(const PrintLayout& l, std::string_view text) {
    std::vector<const PrintCommand*> out;
    for (const auto& c : l.commands)
        if (c.op == PrintCommand::Op::Text && c.text == text) out.push_back(&c);
    return out;
}

// Page number (from 1) of every command.
std::vector<int> PagesOf(const PrintLayout& l) {
    std::vector<int> pages;
    int page = 1;
    for (const auto& c : l.commands) {
        if (c.op == PrintCommand::Op::NewPage) ++page;
        pages.push_back(page);
    }
    return pages;
}

int PageOfText(const PrintLayout& l, std::string_view text) {
    const auto pages = PagesOf(l);
    for (std::size_t i = 0; i < l.commands.size(); ++i)
        if (l.commands[i].op == PrintCommand::Op::Text && l.commands[i].text == text) return pages[i];
    return 0;
}

}  // namespace

TEST(ListPrintLayout, MarginsAndWidthsFillThePrintableWidth) {
    const PrintPage page = Page();
    EXPECT_EQ(page.top, 40);
    EXPECT_EQ(page.bottom, 40);
    EXPECT_EQ(page.left, 40);
    EXPECT_EQ(page.right, 10);

    PrintTable t = Table(3);
    t.captions.push_back("Remarks");
    t.rows[1].push_back("a much longer remark than the others");
    const std::vector<int> w = PrintColumnWidths(t, page, kMetrics);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0), 950, 1);
    // Natural widths 80, 90 and 390 (with their two "W"s) keep their ratio.
    EXPECT_NEAR(w[0], 950 * 80 / 560.0, 1);
    EXPECT_NEAR(w[2], 950 * 390 / 560.0, 1);
}

TEST(ListPrintLayout, WrapBreaksAtBlanksAndInsideLongWords) {
    const auto width = [](std::string_view t) { return kMetrics.TextWidth(PrintFont::Text, t); };
    struct Case {
        const char* text;
        int max;  // in characters of the fixed metrics
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three", 7, {"one two", "three"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"ab abcdefgh c", 4, {"ab", "abcd", "efgh", "c"}},
        {"xyz", 0, {"x", "y", "z"}},  // narrower than a character: one a line
        {"a\r\nb", 10, {"a", "b"}},
        // A value without blanks breaks after its punctuation first.
        {"ann.lee@example.org", 10, {"ann.lee@", "example.", "org"}},
        {"http://x.org/a-b/c", 8, {"http://", "x.org/a-", "b/c"}},
        {"+7-495 1234567890", 5, {"+7-", "495", "12345", "67890"}},
        // A long word: its last punctuation that fits, then whole lines of
        // letters.
        {"abcdefghij-klmnopqrstuvwxyz0123456789", 12, {"abcdefghij-", "klmnopqrstuv", "wxyz01234567", "89"}},
        {"to ann.lee@example.org now", 9, {"to", "ann.lee@", "example.", "org now"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WrapCellText(c.text, 10 * c.max, width), c.lines);
    }
}

// Narrow letters: "i" 3 units, everything else 10.
class NarrowMetrics : public IPrintMetrics {
public:
    int TextWidth(PrintFont, std::string_view text) const override {
        int w = 0;
        for (char c : text) w += c == 'i' ? 3 : 10;
        return w;
    }
    int TextHeight(PrintFont, std::string_view) const override { return 20; }
};

TEST(ListPrintLayout, WrappedLinesFillTheirColumnAsMeasured) {
    // Lines are cut by their printed width, not by a count of the widest
    // letter, so a column of narrow text is not left mostly empty.
    const NarrowMetrics m;
    const auto lines = WrapCellText("iiii iiii iiii iiii", 60, [&](std::string_view t) { return m.TextWidth(PrintFont::Text, t); });
    EXPECT_EQ(lines, (std::vector<std::string>{"iiii iiii iiii", "iiii"}));
    const auto word = WrapCellText("iiiiiiiiiiiiiiiiiiiiiiiiiiiiaaaa.bb", 60,
                                   [&](std::string_view t) { return m.TextWidth(PrintFont::Text, t); });
    EXPECT_EQ(word, (std::vector<std::string>{"iiiiiiiiiiiiiiiiiiii", "iiiiiiiiaaa", "a.bb"}));
}

// A word wider than its column (a long address) is cut a line at a time by
// a few measurements each, not by measuring it one letter longer at a time.
TEST(ListPrintLayout, ALongWordIsCutWithoutMeasuringEveryPart) {
    int measured = 0;
    const auto width = [&measured](std::string_view t) {
        ++measured;
        return kMetrics.TextWidth(PrintFont::Text, t);
    };
    const std::vector<std::string> lines = WrapCellText(std::string(2000, 'a'), 10 * 100, width);
    ASSERT_EQ(lines.size(), 20u);
    for (const std::string& line : lines) EXPECT_EQ(line, std::string(100, 'a'));
    EXPECT_LT(measured, 20 * 30);  // one a letter would be 20 * 100
}

// Letters of very different widths: every cut of a long word is the one
// that measuring it a letter longer at a time would give, at any width, and
// a line of near-even letters costs a handful of measurements.
TEST(ListPrintLayout, ALongWordIsCutWhereItsLettersStopFitting) {
    const auto letter = [](char c) { return c == 'i' ? 3 : c == 'W' ? 25 : c == 'm' ? 15 : 10; };
    int measured = 0;
    const auto width = [&](std::string_view t) {
        ++measured;
        int w = 0;
        for (char c : t) w += letter(c);
        return w;
    };
    const std::string words[] = {"WWWWWWWWWWiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiimmmmmmmmmmaaaaaaaaaa",
                                 "iWmaiiiWWWWmmmmaaiiiiiiiiiiiiiiiiiiWiWiWiWmWmWmWmaaaaaaaaaaaaaaWWWWWWWWWWWWW",
                                 std::string(300, 'i') + std::string(40, 'W')};
    for (const std::string& word : words)
        for (int max = 1; max <= 200; max += 7) {
            SCOPED_TRACE(word + " in " + std::to_string(max));
            std::vector<std::string> expected;
            for (std::size_t at = 0; at < word.size();) {
                std::size_t n = 1;
                for (int w = letter(word[at]); at + n < word.size() && w + letter(word[at + n]) <= max; ++n)
                    w += letter(word[at + n]);
                expected.push_back(word.substr(at, n));
                at += n;
            }
            EXPECT_EQ(WrapCellText(word, max, width), expected);
        }
    measured = 0;
    const std::vector<std::string> lines = WrapCellText(std::string(2000, 'a'), 10 * 100 + 5, width);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_LE(measured, 20 * 4);
}

TEST(ListPrintLayout, ALongRemarkLeavesPhonesAndAddressesWhole) {
    PrintTable t;
    t.captions = {"Name", "Phone", "E-mail", "Remarks"};
    std::string remark;
    for (int i = 0; i < 30; ++i) remark += "remark ";
    t.rows = {{"Ann", "+7 (495) 123-45-67", "ann@example.com", remark}, {"Bob", "555", "bob@example.com", "short"}};
    const PrintPage page = Page();
    const std::vector<int> w = PrintColumnWidths(t, page, kMetrics);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0), 950, 1);
    // Each narrow column keeps its natural width: its widest cell, a "W"
    // and two more.
    EXPECT_EQ(w[1], 10 * (18 + 1) + 20);
    EXPECT_EQ(w[2], 10 * (15 + 1) + 20);
    const PrintLayout l = LayOutListPrint(t, page, PrintTexts{}, kMetrics);
    EXPECT_EQ(Texts(l, "+7 (495) 123-45-67").size(), 1u);
    EXPECT_EQ(Texts(l, "ann@example.com").size(), 1u);
    // The remark wraps inside what is left, every line within its column.
    const int remarkLeft = page.left + w[0] + w[1] + w[2];
    int remarkLines = 0;
    for (const auto& c : l.commands)
        if (c.op == PrintCommand::Op::Text && c.text.rfind("remark", 0) == 0) {
            ++remarkLines;
            EXPECT_LE(c.x + kMetrics.TextWidth(PrintFont::Text, c.text), remarkLeft + w[3]) << c.text;
        }
    EXPECT_GE(remarkLines, 2);
}

// Columns whose words alone are wider than the page: the long addresses
// give way, breaking after their punctuation; the phone, short, stays
// whole, and the name breaks at its blank if at all.
TEST(ListPrintLayout, LongAddressesGiveWayToPhonesAndNames) {
    PrintTable t;
    t.captions = {"Name", "Phone", "E-mail", "Web"};
    const std::string mail = "anna-maria.petrova-vodkina.second@long-example-mail.org";
    const std::string web = "http://www.example.org/contacts/anna-maria/petrova/index.html";
    for (const char* name : {"Anna-Maria Petrova-Vodkina", "Bob Lee", "Carl Mayer", "Dina Ross"})
        t.rows.push_back({name, "+7 (495) 123-45-67", mail, web});
    const PrintPage page = Page();
    const std::vector<int> w = PrintColumnWidths(t, page, kMetrics);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0), 950, 1);
    const PrintLayout l = LayOutListPrint(t, page, PrintTexts{}, kMetrics);
    EXPECT_EQ(Texts(l, "+7 (495) 123-45-67").size(), 4u);
    // The name is printed whole or broken at its blank, never inside a word.
    EXPECT_EQ(Texts(l, "Anna-Maria Petrova-Vodkina").size() +
                  std::min(Texts(l, "Anna-Maria").size(), Texts(l, "Petrova-Vodkina").size()),
              1u);
    // Each address is cut only after "@", "/", "-" or ".", every line inside
    // its column, and the lines put together give it back.
    const int mailLeft = page.left + w[0] + w[1], webLeft = mailLeft + w[2];
    for (const auto& [left, right, value] : {std::tuple{mailLeft, webLeft, mail}, {webLeft, webLeft + w[3], web}}) {
        std::string joined;
        int lines = 0;
        for (const auto& c : l.commands) {
            if (c.op != PrintCommand::Op::Text || c.font != PrintFont::Text || c.x <= left || c.x >= right) continue;
            EXPECT_LE(c.x + kMetrics.TextWidth(PrintFont::Text, c.text), right) << c.text;
            if (joined.size() % value.size() != 0) {
                const char before = joined.back();
                EXPECT_NE(std::string_view("@/-.").find(before), std::string_view::npos) << joined;
            }
            joined += c.text;
            ++lines;
        }
        EXPECT_GT(lines, 4);  // it did not fit whole
        EXPECT_EQ(joined, value + value + value + value);
    }
}

TEST(ListPrintLayout, CaptionsWiderThanTheirColumnsAreShortened) {
    PrintTable t;
    for (int c = 0; c < 6; ++c) t.captions.push_back("Column number " + std::to_string(c) + " of the list");
    t.rows.push_back({"a", "b", "c", "d", "e", std::string(200, 'x')});
    const PrintPage page = Page();
    const PrintLayout l = LayOutListPrint(t, page, PrintTexts{}, kMetrics);
    int x = page.left, shortened = 0;
    for (std::size_t c = 0; c < t.captions.size(); ++c) {
        const int right = x + l.column_widths[c];
        for (const auto& cmd : l.commands)
            if (cmd.op == PrintCommand::Op::Text && cmd.font == PrintFont::Bold && cmd.x >= x && cmd.x < right) {
                EXPECT_LE(cmd.x + kMetrics.TextWidth(PrintFont::Bold, cmd.text), right - 10) << cmd.text;
                if (cmd.text != t.captions[c]) {
                    ++shortened;
                    EXPECT_EQ(cmd.text.back(), '\x85');
                    EXPECT_EQ(t.captions[c].rfind(cmd.text.substr(0, cmd.text.size() - 1), 0), 0u) << cmd.text;
                }
            }
        x = right;
    }
    EXPECT_GE(shortened, 3);
    const auto width = [](std::string_view t) { return kMetrics.TextWidth(PrintFont::Text, t); };
    EXPECT_EQ(ElideToWidth("Phone", 50, width), "Phone");
    EXPECT_EQ(ElideToWidth("Phone number", 50, width), "Phon\x85");
    EXPECT_EQ(ElideToWidth("Phone", 5, width), "");
}

// Columns nobody filled in beside words wider than the page: each still
// shows its caption's first letter.
TEST(ListPrintLayout, EveryColumnKeepsItsCaptionsFirstLetter) {
    PrintTable t;
    t.captions = {"Name", "Group", "Position", "Web"};
    t.rows = {{std::string(120, 'n'), "", "", std::string(120, 'w')}, {"Ann", "", "", ""}};
    const PrintLayout l = LayOutListPrint(t, Page(), PrintTexts{}, kMetrics);
    std::vector<const PrintCommand*> captions;
    for (const auto& c : l.commands)
        if (c.op == PrintCommand::Op::Text && c.font == PrintFont::Bold) captions.push_back(&c);
    ASSERT_EQ(captions.size(), t.captions.size());
    for (std::size_t c = 0; c < captions.size(); ++c) {
        EXPECT_EQ(captions[c]->text.substr(0, 1), t.captions[c].substr(0, 1)) << captions[c]->text;
    }
}

TEST(ListPrintLayout, PicturesBeforeTheFirstColumn) {
    PrintTable t = Table(3);
    t.images = true;
    PrintTexts texts;
    texts.grid_lines = false;
    const PrintLayout l = LayOutListPrint(t, Page(), texts, kMetrics);
    std::vector<const PrintCommand*> pictures;
    for (const auto& c : l.commands)
        if (c.op == PrintCommand::Op::Image) pictures.push_back(&c);
    ASSERT_EQ(pictures.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        const PrintCommand& p = *pictures[static_cast<std::size_t>(r)];
        const PrintCommand& text = *Texts(l, "Row " + std::to_string(r))[0];
        EXPECT_EQ(p.row, r);
        EXPECT_EQ(p.y, text.y);  // on the row's first line
        EXPECT_EQ(p.x2 - p.x, 20 - 2);  // a square a line high
        EXPECT_EQ(p.y2 - p.y, 20 - 2);
        EXPECT_GE(p.x, 40);  // inside the column
        EXPECT_LT(p.x2, text.x);  // before the text
    }
    // The text moved right by the picture's room; other columns did not.
    const PrintLayout plain = LayOutListPrint(Table(3), Page(), texts, kMetrics);
    EXPECT_EQ(Texts(l, "Row 0")[0]->x - Texts(plain, "Row 0")[0]->x, 10 + 20);
}

TEST(ListPrintLayout, FirstPageWithTitleHeaderSummaryAndFooter) {
    PrintTexts texts;
    texts.title = "Contacts";
    texts.header = "Printed:\r\nsecond";
    texts.summary = "Total: 2";
    texts.footer = "Page: ";
    const PrintLayout l = LayOutListPrint(Table(2), Page(), texts, kMetrics);
    EXPECT_EQ(l.pages, 1);
    const auto title = Texts(l, "Contacts");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0]->font, PrintFont::Title);
    EXPECT_EQ(title[0]->x, (1000 - 40 - 10 - 80) / 2);
    EXPECT_EQ(title[0]->y, 40);
    EXPECT_EQ(Texts(l, "second").size(), 1u);
    const auto caption = Texts(l, "Name");
    ASSERT_EQ(caption.size(), 1u);
    EXPECT_EQ(caption[0]->font, PrintFont::Bold);
    const auto summary = Texts(l, "Total: 2");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0]->font, PrintFont::Bold);
    EXPECT_GT(summary[0]->y, Texts(l, "Row 1")[0]->y);
    const auto footer = Texts(l, "Page:  1");
    ASSERT_EQ(footer.size(), 1u);
    EXPECT_EQ(footer[0]->x, 1000 - 10 - 80);
    EXPECT_EQ(footer[0]->y, 1000 - 20);
}

TEST(ListPrintLayout, AWrappedRowGrows) {
    PrintTable t = Table(2);
    t.captions = {"Name", "Note"};
    t.rows[0] = {"Row 0", "short"};
    // Wider than the page, so the note column cannot hold it on one line.
    t.rows[1] = {"Row 1", std::string(60, 'x') + " " + std::string(60, 'y')};
    t.rows.push_back({"Row 2", "z"});
    PrintTexts texts;
    texts.grid_lines = false;
    const PrintLayout l = LayOutListPrint(t, Page(), texts, kMetrics);
    const int y0 = Texts(l, "Row 0")[0]->y, y1 = Texts(l, "Row 1")[0]->y, y2 = Texts(l, "Row 2")[0]->y;
    const int row = 20 + 4;  // one line of a row
    EXPECT_EQ(y1 - y0, row + 2);
    int note_lines = 0;
    for (const auto& c : l.commands)
        if (c.op == PrintCommand::Op::Text && c.y >= y1 && c.y < y2 && c.text != "Row 1") ++note_lines;
    EXPECT_GE(note_lines, 2);
    EXPECT_EQ(y2 - y1, note_lines * row + 2);
}

TEST(ListPrintLayout, GridOffLeavesOnlyTheTwoThickLines) {
    PrintTexts texts;
    texts.grid_lines = false;
    const PrintLayout l = LayOutListPrint(Table(5), Page(), texts, kMetrics);
    std::vector<int> pens;
    for (const auto& c : l.commands)
        if (c.op == PrintCommand::Op::Line) pens.push_back(c.pen);
    EXPECT_EQ(pens, (std::vector<int>{5, 5}));

    texts.grid_lines = true;
    const PrintLayout grid = LayOutListPrint(Table(5), Page(), texts, kMetrics);
    int thin = 0;
    for (const auto& c : grid.commands) thin += c.op == PrintCommand::Op::Line && c.pen == 1;
    // Three boundaries under the header, and a rule and three boundaries per row.
    EXPECT_EQ(thin, 3 + 5 * 4);
}

TEST(ListPrintLayout, PagesBreakWithHeadersRepeated) {
    PrintTexts texts;
    texts.header = "Printed";
    texts.summary = "Total";
    texts.footer = "Page:";
    const PrintLayout l = LayOutListPrint(Table(80), Page(), texts, kMetrics);
    ASSERT_GT(l.pages, 2);
    EXPECT_EQ(Texts(l, "Printed").size(), static_cast<std::size_t>(l.pages));
    EXPECT_EQ(Texts(l, "Name").size(), static_cast<std::size_t>(l.pages));
    for (int p = 1; p <= l.pages; ++p) EXPECT_EQ(Texts(l, "Page: " + std::to_string(p)).size(), 1u) << p;
    // Nothing is drawn into the bottom margin but the footer.
    for (const auto& c : l.commands) {
        if (c.op == PrintCommand::Op::Text && c.text.rfind("Page:", 0) != 0) {
            EXPECT_LT(c.y + 20, 1000 - 40) << c.text;
        }
    }
}

TEST(ListPrintLayout, ExactlyFullFirstPagePutsTheSummaryOnPageTwo) {
    PrintTexts texts;
    texts.summary = "Total";
    texts.footer = "Page:";
    // The fewest rows that make a second page: the last of them fills the
    // first page exactly, as the rows are all alike.
    int rows = 1;
    while (LayOutListPrint(Table(rows), Page(), texts, kMetrics).pages == 1) ++rows;
    // `rows` rows fill page 1 exactly: the summary goes to a page of its own.
    const PrintLayout full = LayOutListPrint(Table(rows), Page(), texts, kMetrics);
    EXPECT_EQ(full.pages, 2);
    EXPECT_EQ(PageOfText(full, "Row " + std::to_string(rows - 1)), 1);
    EXPECT_EQ(PageOfText(full, "Total"), 2);
    EXPECT_EQ(Texts(full, "Name").size(), 1u);  // no column header above the summary
    EXPECT_EQ(Texts(full, "Page: 2").size(), 1u);
    const PrintLayout one_less = LayOutListPrint(Table(rows - 1), Page(), texts, kMetrics);
    EXPECT_EQ(one_less.pages, 1);
}

TEST(ListPrintLayout, ATallRowMovesWholeToTheNextPage) {
    PrintTable t = Table(0);
    t.captions = {"Name"};
    for (int i = 0; i < 30; ++i) t.rows.push_back({"r" + std::to_string(i)});
    // Twenty words of 40, two to a line of at most 86: a row of ten lines.
    std::string tall;
    for (int i = 0; i < 20; ++i) tall += std::string(40, 'w') + " ";
    t.rows.insert(t.rows.begin() + 25, {tall});
    PrintTexts texts;
    const PrintLayout l = LayOutListPrint(t, Page(), texts, kMetrics);
    const auto pages = PagesOf(l);
    int first_page = 0, last_page = 0;
    for (std::size_t i = 0; i < l.commands.size(); ++i)
        if (l.commands[i].op == PrintCommand::Op::Text && l.commands[i].text == std::string(40, 'w') + " " + std::string(40, 'w')) {
            if (!first_page) first_page = pages[i];
            last_page = pages[i];
            EXPECT_LT(l.commands[i].y + 20, 1000 - 40);
        }
    EXPECT_EQ(first_page, 2);
    EXPECT_EQ(last_page, 2);
    EXPECT_EQ(PageOfText(l, "r24"), 1);
}

// A row taller than a page: a name of 10,000 characters beside a long
// remark, between two short rows, with pictures and grid lines.  It goes on
// over the next pages under their column headers, nothing is drawn below a
// page's bottom margin but the footer, and all of its text is printed.
TEST(ListPrintLayout, ARowTallerThanAPageGoesOnOverTheNextPages) {
    for (const bool grid : {true, false}) {
        SCOPED_TRACE(grid);
        PrintTable t;
        t.captions = {"Name", "Phone", "Remarks"};
        t.images = true;
        std::string name, remark;
        for (int i = 0; i < 1000; ++i) name += "Petrov Iv ";
        for (int i = 0; i < 300; ++i) remark += "note" + std::to_string(i) + " ";
        t.rows = {{"first", "1"}, {name, "+7 (495) 123-45-67", remark}, {"last", "2"}};
        PrintTexts texts;
        texts.footer = "F";
        texts.summary = "S";
        texts.grid_lines = grid;
        const PrintPage page = Page();
        const PrintLayout l = LayOutListPrint(t, page, texts, kMetrics);
        EXPECT_GT(l.pages, 3);
        const int bottom = page.height - page.bottom;
        std::string printed;
        int names = 0, headers = 0, pictures = 0;
        for (const PrintCommand& c : l.commands) {
            switch (c.op) {
                case PrintCommand::Op::Text:
                    EXPECT_LE(c.y + 20, c.text.rfind("F ", 0) == 0 ? page.height : bottom) << c.text;
                    for (std::size_t at = c.text.find("Petrov"); at != std::string::npos; at = c.text.find("Petrov", at + 1))
                        ++names;
                    if (c.font == PrintFont::Bold && c.text == "Name") ++headers;
                    if (c.font == PrintFont::Text && c.text.rfind("note", 0) == 0) printed += c.text + " ";
                    break;
                case PrintCommand::Op::Line:
                    EXPECT_LE(std::max(c.y, c.y2), bottom);
                    break;
                case PrintCommand::Op::Image:
                    EXPECT_LE(c.y2, bottom);
                    ++pictures;
                    break;
                case PrintCommand::Op::NewPage: break;
            }
        }
        EXPECT_EQ(names, 1000);
        EXPECT_EQ(printed, remark);
        EXPECT_EQ(headers, l.pages);
        EXPECT_EQ(pictures, 3);  // one a row, on its first part
        EXPECT_EQ(PageOfText(l, "first"), 1);
        EXPECT_EQ(PageOfText(l, "last"), l.pages);
        EXPECT_EQ(Texts(l, "+7 (495) 123-45-67").size(), 1u);
    }
}

TEST(ListPrintLayout, NoColumnsPrintsNoTableAndEmptyListNoHeader) {
    PrintTexts texts;
    texts.title = "T";
    texts.header = "H";
    texts.summary = "S";
    texts.footer = "F";
    PrintTable none = Table(3);
    none.captions.clear();
    const PrintLayout l = LayOutListPrint(none, Page(), texts, kMetrics);
    EXPECT_TRUE(l.column_widths.empty());
    EXPECT_TRUE(Texts(l, "Row 0").empty());
    const PrintLayout empty = LayOutListPrint(Table(0), Page(), texts, kMetrics);
    for (const PrintLayout* p : {&l, &empty}) {
        EXPECT_EQ(p->pages, 1);
        EXPECT_EQ(Texts(*p, "T").size(), 1u);
        EXPECT_EQ(Texts(*p, "S").size(), 1u);
        EXPECT_EQ(Texts(*p, "F 1").size(), 1u);
        EXPECT_TRUE(Texts(*p, "H").empty());
        EXPECT_TRUE(Texts(*p, "Name").empty());
    }
}

namespace {

// Whether `value` is printed as lines of `printed`, each ending at a blank
// (dropped) or after one of `breaks`: never between two letters.
bool PrintedUnbroken(const std::string& value, const std::vector<std::string>& printed, std::string_view breaks) {
    std::vector<bool> reached(value.size() + 1, false);
    reached[0] = true;
    for (std::size_t start = 0; start < value.size(); ++start) {
        if (!reached[start]) continue;
        for (const std::string& line : printed) {
            const std::size_t end = start + line.size();
            if (line.empty() || value.compare(start, line.size(), line) != 0) continue;
            if (end == value.size()) reached[end] = true;
            else if (value[end] == ' ') reached[end + 1] = true;
            else if (breaks.find(value[end - 1]) != std::string_view::npos) reached[end] = true;
        }
    }
    return reached.back();
}

}  // namespace

// Six contacts with long names, phones, e-mail and web addresses and a
// column nobody filled in, on pages too narrow for every value: the empty
// column gives up the width of its caption, the others share the page by
// what they need (no address starved beside names kept whole).  Where the
// widest words fit side by side, names and phones break at blanks only;
// where only the pieces between punctuation do, after punctuation too, and
// never between two letters.
TEST(ListPrintLayout, ContactsShareThePageByNeed) {
    PrintTable t;
    t.captions = {"Name", "Phone", "E-mail", "Web", "Position"};
    t.rows = {
        {"Konstantinopolsky Konstantin Konstantinovich", "+7 (495) 987-65-43",
         "konstantin@konstantinopolsky.example.ru", ""},
        {"\"Horns & Hoofs\" Ltd", "+7 (812) 555-01-02", "horns@example.org", "http://horns.example.org"},
        {"Ahmed Kowalski", "+48 22 123 45 67", "ahmed.kowalski@example.pl", ""},
        {"OOO \"Romashka\"", "8 800 200-00-00", "info@romashka.example.ru", "https://romashka.example.ru"},
        {"Anna Petrova", "112", "a@b.ru", ""},
        {"Aleksandrova-Konstantinopolskaya Ekaterina", "+7 (495) 123-45-67 ext. 1234",
         "ekaterina.aleksandrova@example-corporation.ru", "https://www.example-corporation.ru/staff"},
    };
    const struct {
        int pageWidth;
        std::string_view nameBreaks;
    } pages[] = {{1500, ""}, {800, "-"}};
    for (const auto& [pageWidth, nameBreaks] : pages) {
        SCOPED_TRACE(pageWidth);
        const PrintPage page = PageWithMargins(pageWidth, 1000, kMetrics);
        const int printable = pageWidth - page.left - page.right;
        const PrintLayout l = LayOutListPrint(t, page, PrintTexts{}, kMetrics);
        const std::vector<int>& w = l.column_widths;
        ASSERT_EQ(w.size(), 5u);
        EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0), printable);
        // What each column's values need on one line: a "W" before the
        // text and two after.
        std::vector<int> need(5, 0);
        for (const auto& row : t.rows)
            for (std::size_t c = 0; c < row.size(); ++c)
                need[c] = std::max(need[c], kMetrics.TextWidth(PrintFont::Text, row[c]) + 30);
        const int all = std::accumulate(need.begin(), need.end(), 0);
        // The empty column keeps room for a letter of its caption, not the
        // caption whole.
        EXPECT_LT(w[4], kMetrics.TextWidth(PrintFont::Bold, t.captions[4]) + 22);
        // Each address keeps most of its share of the page by need.
        for (std::size_t c : {2u, 3u}) {
            EXPECT_GE(w[c], printable * need[c] / all * 2 / 3) << c;
        }
        int x = page.left;
        for (std::size_t c = 0; c < 4; ++c) {
            std::vector<std::string> lines;
            for (const auto& cmd : l.commands)
                if (cmd.op == PrintCommand::Op::Text && cmd.font == PrintFont::Text && cmd.x > x && cmd.x < x + w[c])
                    lines.push_back(cmd.text);
            for (const auto& row : t.rows) {
                if (!row[c].empty()) {
                    EXPECT_TRUE(PrintedUnbroken(row[c], lines, c < 2 ? nameBreaks : "@/-._?&=")) << row[c];
                }
            }
            x += w[c];
        }
    }
}
