// Delimited-text import: splitting, unquoting, filling contacts, and files
// written by Python's csv module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/event_date.h"
#include "exchange/delimited_import.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::W;

namespace {

using Values = std::vector<std::string>;

// Returns the values of the first row that SplitDelimitedText yields, or an empty list when the
// text gives no rows, so a case that expects nothing compares equal instead of reading past an
// empty vector.
Values RowValues(std::string_view text, int delimiter) {
    const auto rows = SplitDelimitedText(text, delimiter);
    return rows.empty() ? Values{} : rows.front().values;
}

// The field name matters only for AdditionField columns; every other kind below leaves it empty.
TImportColumn Col(TImportColumnKind kind, std::string field = {}) { return {kind, std::move(field)}; }

}  // namespace

// Each case pairs a line with a delimiter code and the values it must give. As the cases show, 1
// cuts at ';', 0 at runs of blanks and tabs, 3 at '|', 4 at '!' (with a double blank squeezed to
// one), and 2 at ','. In these modes a leading delimiter gives an empty first value but a trailing
// one adds no value. Each '|' cell also loses one pair of enclosing marks.
TEST(DelimitedSplit, DelimitersCutEachLineFromTheLeft) {
    struct Case {
        const char* line;
        int delimiter;
        Values values;
    } cases[] = {
        {"a;b", 1, {"a", "b"}},
        {";c", 1, {"", "c"}},
        {"a;", 1, {"a"}},          // a delimiter at the end adds nothing
        {"a;;b", 1, {"a", "", "b"}},
        {" a \t b ", 0, {"a", "b"}},
        {"x|'y'|[z]|<w>|\"\"", 3, {"x", "y", "z", "w", "\"\""}},
        {"a  b!c", 4, {"a b", "c"}},  // double blanks become one
        {"1,2", 2, {"1", "2"}},
    };
    // SCOPED_TRACE puts the source line into any failure message, so the broken table entry can be
    // seen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(RowValues(c.line, c.delimiter), c.values);
    }
}

// Only one matching outer pair is removed: "''''" becomes "''", and a mismatched pair such as 'a"
// stays whole. A bare pair of double quotes is kept as written rather than reduced to an empty
// value.
TEST(DelimitedSplit, UnquoteCellTakesOnePairOfEnclosingMarks) {
    const std::pair<const char*, const char*> cases[] = {
        {"'x'", "x"}, {"\"\"", "\"\""}, {"\"ab\"", "ab"}, {"[a]", "a"}, {"<a>", "a"}, {"'a\"", "'a\""},
        {"''''", "''"}, {"ab", "ab"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(UnquoteCell(in), out) << in;
}

// In quoted-comma mode, unlike the modes above, a trailing comma does give a last empty value, so
// "," yields two. Doubled quotes inside a quoted value become one. Blanks around a value are
// trimmed but inner blanks stay. A bare LF inside quotes comes out as CRLF.
TEST(DelimitedSplit, QuotedCommaTextReadsAsRfc4180) {
    struct Case {
        const char* text;
        Values values;
    } cases[] = {
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"a,b,", {"a", "b", ""}},               // a trailing comma gives an empty value
        {"Иван Петров , 123", {"Иван Петров", "123"}},  // blanks do not end a value
        {"\"two\nlines\",z", {"two\r\nlines", "z"}},
        {",", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RowValues(c.text, kDelimiterQuotedComma), c.values);
    }
}

TEST(DelimitedSplit, BlankLinesGiveNoRowButKeepTheirNumbers) {
    // The text's lines are: 1 "a", 2 empty, 3 blanks only, 4 and 5 one quoted value, 6 "e". Empty
    // and blank-only lines make no row, yet each row's line is the file line where it starts. So
    // the second row reports 4, not 2. The final LF adds no row.
    const auto rows = SplitDelimitedText("a\r\n\r\n  \r\n\"b\r\nc\",d\r\ne\n", kDelimiterQuotedComma);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].line, 1);
    EXPECT_EQ(rows[1].line, 4);  // starts on line 4, runs over line 5
    EXPECT_EQ(rows[1].values, (Values{"b\r\nc", "d"}));
    EXPECT_EQ(rows[2].line, 6);
    const auto tabRows = SplitDelimitedText("a\n\nb", 0);
    ASSERT_EQ(tabRows.size(), 2u);
    EXPECT_EQ(tabRows[1].line, 3);
}

// Each hundredth line is told once with the number of lines, also when a
// quoted value runs across the hundredth line.
TEST(DelimitedSplit, TellsEveryHundredthLine) {
    using Told = std::vector<std::pair<int, int>>;
    // There are 201 lines ending "\n" and then "last" with no break, 202 lines in all. The
    // callback gets (0, 202), (100, 202) and (200, 202), and nothing for the other lines.
    std::string plain;
    for (int i = 0; i < 201; ++i) plain += "a;b\n";
    plain += "last";  // no break after the last line
    Told told;
    SplitDelimitedText(plain, 1, [&](int line, int lines) { told.emplace_back(line, lines); });
    EXPECT_EQ(told, (Told{{0, 202}, {100, 202}, {200, 202}}));

    std::string quoted = "\"" + std::string(150, '\n') + "\",x\n";
    for (int i = 0; i < 60; ++i) quoted += "y\n";
    told.clear();
    const auto rows =
        SplitDelimitedText(quoted, kDelimiterQuotedComma, [&](int line, int lines) { told.emplace_back(line, lines); });
    EXPECT_EQ(rows.size(), 61u);
    EXPECT_EQ(told, (Told{{0, 211}, {100, 211}, {200, 211}}));
}

// With startLine 2 the header line is skipped. Both Name cells are joined with a blank. The phone
// cell's real TAB matches the decoded separator, so default_dial is the part before it. An e-mail
// with no description gets a trailing TAB, and the comment gets CRLF. "01.02.1990" reads day
// first; the text after it is dropped. The addition field's name is trimmed of its blank and
// stored as name TAB value. The second row's short cell list leaves the later columns empty.
TEST(DelimitedImport, FillsContactsFromTheColumnsKinds) {
    const std::string text = W(
        "Имя;Фамилия;Телефон\n"
        "Иван;Петров;123\tдом;a@b.ru;заметка;01.02.1990 #x;Москва\\tработа;Отдел;ignored\n"
        ";Сидоров;456;;;не дата\n");
    const auto rows = SplitDelimitedText(text, 1);
    TDelimitedImportOptions options;
    options.startLine = 2;
    options.descSeparator = "\\t";
    options.columns = {Col(TImportColumnKind::Name),    Col(TImportColumnKind::Name),
                       Col(TImportColumnKind::Phone),   Col(TImportColumnKind::Email),
                       Col(TImportColumnKind::Comment), Col(TImportColumnKind::Date),
                       Col(TImportColumnKind::Address), Col(TImportColumnKind::AdditionField, W("Отдел ")),
                       Col(TImportColumnKind::Ignore)};
    TAddressList contacts;
    EXPECT_EQ(ImportDelimitedRows(rows, options, W("Импорт"), contacts), 2);
    ASSERT_EQ(contacts.Count(), 2u);
    const TAddressRecord& a = *contacts[0];
    EXPECT_EQ(a.fio, W("Иван Петров"));
    EXPECT_EQ(a.group, W("Импорт"));
    EXPECT_EQ(a.phones, StringList{W("123\tдом")});
    EXPECT_EQ(a.default_dial, "123");
    EXPECT_EQ(a.emails, StringList{"a@b.ru\t"});
    EXPECT_EQ(a.default_mail, "a@b.ru");
    EXPECT_EQ(a.comment, W("заметка\r\n"));
    ASSERT_EQ(a.dates.size(), 1u);
    TEventDate date;
    date.LoadFromString(a.dates[0]);
    EXPECT_EQ(date.date, EncodeDate(1990, 2, 1));
    // The literal "\t" in the file is no TAB: only the separator decodes.
    EXPECT_EQ(a.GetFirstAddress(), W("Москва\\tработа"));
    EXPECT_EQ(a.additions, StringList{W("Отдел\tОтдел")});
    const TAddressRecord& b = *contacts[1];
    EXPECT_EQ(b.fio, W("Сидоров"));
    EXPECT_EQ(b.phones, StringList{"456\t"});  // no separator in the cell
    EXPECT_TRUE(b.dates.empty());              // "не дата" is passed over
}

TEST(DelimitedImport, StartLineCountsFileLinesNotRows) {
    const auto rows = SplitDelimitedText("a\n\nb\nc\n", 0);
    TDelimitedImportOptions options;
    options.startLine = 3;
    options.columns = {Col(TImportColumnKind::Name)};
    TAddressList contacts;
    EXPECT_EQ(ImportDelimitedRows(rows, options, "g", contacts), 2);
    EXPECT_EQ(contacts[0]->fio, "b");
    EXPECT_EQ(contacts[1]->fio, "c");
}

// ReadDelimitedRows fills a batch and counts through the atomic fields of TImportProgress. Both
// total and done reach 5000, including the two rows before startLine 3, while the batch holds only
// the 4998 rows from "name2" to "name4999".
TEST(DelimitedImport, RowsReadAsideCountEveryRowAndSkipTheEarlyLines) {
    // Enough rows that the count is passed on in several steps.
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "name" + std::to_string(i) + "\n";
    const auto rows = SplitDelimitedText(text, 0);
    TDelimitedImportOptions options;
    options.startLine = 3;
    options.columns = {Col(TImportColumnKind::Name)};
    TImportProgress progress;
    TContactBatch batch;
    ReadDelimitedRows(rows, options, "g", batch, &progress);
    EXPECT_EQ(progress.total.load(), 5000u);
    EXPECT_EQ(progress.done.load(), 5000u);
    ASSERT_EQ(batch.size(), 4998u);
    EXPECT_EQ(batch.front()->fio, "name2");
    EXPECT_EQ(batch.back()->fio, "name4999");
}

// Each nonblank line of a multi-line list cell becomes one item: the blank line between the phones
// adds none. A phone's text is split at " - " into number TAB description. The CRLF-separated
// e-mails each get a trailing TAB. default_dial comes from the first phone.
TEST(DelimitedImport, MultiLineListCellsGiveOneItemPerLine) {
    const auto rows = SplitDelimitedText("N,\"1 - home\n\n2 - work\",\"a@x\r\nb@x\",note\n", kDelimiterQuotedComma);
    TDelimitedImportOptions options;
    options.descSeparator = " - ";
    options.columns = {Col(TImportColumnKind::Name), Col(TImportColumnKind::Phone), Col(TImportColumnKind::Email),
                       Col(TImportColumnKind::Comment)};
    TAddressList contacts;
    ASSERT_EQ(ImportDelimitedRows(rows, options, "g", contacts), 1);
    EXPECT_EQ(contacts[0]->phones, (StringList{"1\thome", "2\twork"}));
    EXPECT_EQ(contacts[0]->emails, (StringList{"a@x\t", "b@x\t"}));
    EXPECT_EQ(contacts[0]->default_dial, "1");
}

// An addition-field caption puts the column's field name after the kind's label.
TEST(DelimitedImport, CaptionsNameTheKindAndTheField) {
    EXPECT_EQ(ImportColumnCaption(Col(TImportColumnKind::Phone)), W("Телефон"));
    EXPECT_EQ(ImportColumnCaption(Col(TImportColumnKind::Ignore)), W("<пропустить>"));
    EXPECT_EQ(ImportColumnCaption(Col(TImportColumnKind::AdditionField, "ICQ")), W("Доп. поле: ICQ"));
}

// Files written by Python's csv module in both encodings the import reads.
TEST(DelimitedImport, ReadsFilesOfPythonsCsvWriter) {
    kvtest::TempDir dir;
    // The script writes the same rows in UTF-8 with a BOM ('utf-8-sig') and in cp1251. The rows
    // hold a comma inside a value, an embedded LF, doubled quotes and empty cells.
    const auto script = dir / "write.py";
    {
        std::ofstream f(script);
        f << "import csv, sys\n"
             "rows = [['Иванов Иван', '+7 495 1,2', 'строка 1\\nстрока 2', 'кавычки \"да\"'],\n"
             "        ['Петров', '', 'x', '']]\n"
             "for name, enc in (('utf8.csv', 'utf-8-sig'), ('cp.csv', 'cp1251')):\n"
             "    with open(sys.argv[1] + '/' + name, 'w', newline='', encoding=enc) as f:\n"
             "        csv.writer(f).writerows(rows)\n";
    }
    // The test needs /usr/bin/python3 and stops if the script exits with any status other than 0.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script.string() + " " + dir.path().string()).c_str()), 0);
    for (const char* name : {"utf8.csv", "cp.csv"}) {
        SCOPED_TRACE(name);
        const auto rows = ReadDelimitedFile(kvtest::ReadFileBytes(dir / name), kDelimiterQuotedComma);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].values,
                  (Values{W("Иванов Иван"), "+7 495 1,2", W("строка 1\r\nстрока 2"), W("кавычки \"да\"")}));
        EXPECT_EQ(rows[1].line, 3);
        EXPECT_EQ(rows[1].values, (Values{W("Петров"), "", "x", ""}));
    }
}
