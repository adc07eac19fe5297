/*
 * Splits imported text into rows of cells, either with one delimiter per line or as quoted comma
 * text, and turns the rows into contacts by a column layout. SplitDelimitedText picks the
 * splitter. ReadDelimitedRows skips rows before the start line, fills a new contact from each
 * remaining row, then sets the defaults from the first phone, e-mail and web. ImportDelimitedRows
 * runs this as one batch and passes the batch, together with any exception it raised, to
 * AppendInOrder.
 */
#include "exchange/delimited_import.h"

#include <algorithm>

#include "core/cescapes.h"
#include "core/datetime.h"
#include "core/text1251.h"
#include "exchange/import_input.h"
#include "kv_strings.h"

namespace kv {

namespace {

// Indexed by the delimiter option, from 0 (tab) to 4 ('!'); SplitDelimitedText uses the tab for
// any index outside 0..4.
constexpr char kDelimiters[] = {'\t', ';', ',', '|', '!'};

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
// Covers spaces, tabs and other control bytes up to 0x20, but not CR or LF, because those end a
// record.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20 && !IsLineBreak(c); }

// Comma text as RFC 4180 has it, over the whole text so that a quoted value
// may hold line breaks (kept as CR LF).  Returns the rows with the line each
// starts on; a record without any value (a blank line) gives no row.
// Lines of a text as the progress counts them: a last line without its
// break counts too.
int LineCount(std::string_view text) {
    const auto breaks = std::count(text.begin(), text.end(), '\n');
    // For example, "a\nb" has one break plus an unterminated last line, giving 2, and "a\nb\n"
    // also gives 2.
    return static_cast<int>(breaks) + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

std::vector<TDelimitedRow> SplitQuotedCommaText(std::string_view text, const LineProgress& progress) {
    std::vector<TDelimitedRow> rows;
    const std::size_t n = text.size();
    // Lines are counted only when a progress callback is given.
    const int lines = progress ? LineCount(text) : 0;
    int nextReport = 0;
    std::size_t pos = 0;
    int line = 1;
    auto skipBlanks = [&] {
        while (pos < n && IsBlankOrControl(text[pos])) ++pos;
    };
    auto takeLineBreak = [&](std::string* into) {
        // CR LF counts as one break, and so does a lone CR or LF. Advancing line keeps the row
        // numbers right after a value that spans several lines.
        if (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n') ++pos;
        ++pos;
        ++line;
        if (into) *into += "\r\n";
    };
    while (pos < n) {
        // A quoted value may take several lines: every hundredth line passed
        // is told once.
        for (; progress && nextReport <= line - 1; nextReport += 100) progress(nextReport, lines);
        TDelimitedRow row;
        row.line = line;
        // For example, "a," gives the two values "a" and ""; without this flag the empty last cell
        // would be lost.
        bool expectValue = false;  // after a comma a value follows, even an empty one
        for (;;) {
            skipBlanks();
            // A line with no value leaves row.values empty, so the row is dropped at the end of
            // the record.
            if (pos >= n || IsLineBreak(text[pos])) {
                if (expectValue) row.values.emplace_back();
                break;
            }
            std::string value;
            if (text[pos] == '"') {
                ++pos;
                for (;;) {
                    // A quote that is never closed takes the rest of the text into the value.
                    if (pos >= n) break;
                    const char c = text[pos];
                    if (c == '"') {
                        // Inside quotes, a doubled quote stands for one literal quote.
                        if (pos + 1 < n && text[pos + 1] == '"') {
                            value += '"';
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        break;
                    }
                    if (IsLineBreak(c)) {
                        takeLineBreak(&value);
                        continue;
                    }
                    value += c;
                    ++pos;
                }
                // Whatever stands between the closing quote and the comma
                // belongs to the value, as spreadsheet programs read it.
                const std::size_t start = pos;
                while (pos < n && text[pos] != ',' && !IsLineBreak(text[pos])) ++pos;
                // For example, "ab" x, gives the value abx.
                value += TrimView(text.substr(start, pos - start));
            } else {
                const std::size_t start = pos;
                while (pos < n && text[pos] != ',' && !IsLineBreak(text[pos])) ++pos;
                value = std::string(TrimView(text.substr(start, pos - start)));
            }
            row.values.push_back(std::move(value));
            if (pos < n && text[pos] == ',') {
                ++pos;
                expectValue = true;
                continue;
            }
            break;
        }
        // Here pos can only be at a line break, because a value stops at a comma, a line break or
        // the end of the text, and a comma continues the loop.
        if (pos < n) takeLineBreak(nullptr);
        if (!row.values.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

// Yields the trimmed lines of a cell, with blank lines dropped.
StringList CellLines(std::string_view value) {
    StringList lines;
    TLineReader reader(value);
    while (!reader.AtEnd()) {
        const std::string_view line = TrimView(reader.Next());
        if (!line.empty()) lines.emplace_back(line);
    }
    return lines;
}

void AddListValue(TAddressRecord& contact, TImportColumnKind kind, std::string_view cell, std::string_view separator) {
    // One item per line of the cell; a one-line cell is taken as it stands.
    const bool multiLine = cell.find_first_of("\r\n") != std::string_view::npos;
    const StringList items = multiLine ? CellLines(cell) : StringList{std::string(cell)};
    for (const std::string& item : items) {
        std::string value, description;
        SplitValueDescription(item, separator, value, description);
        switch (kind) {
            case TImportColumnKind::Phone: contact.AddPhone(value, description); break;
            case TImportColumnKind::Email: contact.AddEmail(value, description); break;
            case TImportColumnKind::Web: contact.AddWeb(value, description); break;
            // Address, and any other kind passed in, adds an address item.
            default: contact.AddAddress(value, description); break;
        }
    }
}

}  // namespace

std::string ImportColumnKindCaption(TImportColumnKind kind) {
    static const Str kCaptions[] = {Str::ImpKindName,    Str::ImpKindPhone,   Str::ImpKindEmail,
                                    Str::ImpKindWeb,     Str::ImpKindAddress, Str::ImpKindDate,
                                    Str::ImpKindComment, Str::ImpKindAddition, Str::ImpKindIgnore};
    // Kind value k gets the k-th caption, in the order Name to Ignore. Any value outside 1..9 gets
    // the Ignore caption.
    const int index = static_cast<int>(kind) - 1;
    return LoadStr(index >= 0 && index < 9 ? kCaptions[index] : Str::ImpKindIgnore);
}

std::string ImportColumnCaption(const TImportColumn& column) {
    std::string caption = ImportColumnKindCaption(column.kind);
    if (column.kind == TImportColumnKind::AdditionField) caption += ' ' + column.fieldName;
    return caption;
}

std::string UnquoteCell(std::string_view piece) {
    // Pieces shorter than three characters stay as they are, so "" (two quotes) is kept, not
    // emptied.
    if (piece.size() < 3) return std::string(piece);
    const char first = piece.front(), last = piece.back();
    // Only one matching outer pair is removed: [x] gives x, while 'x" is kept unchanged.
    const bool enclosed = (first == '"' && last == '"') || (first == '\'' && last == '\'') ||
                          (first == '[' && last == ']') || (first == '<' && last == '>');
    return enclosed ? std::string(piece.substr(1, piece.size() - 2)) : std::string(piece);
}

std::vector<std::string> SplitDelimitedLine(std::string_view line, char delimiter) {
    std::vector<std::string> values;
    std::string_view rest = line;
    // A trailing delimiter adds no empty last cell: "a;b;" gives two values. An inner empty piece
    // is kept: "a;;b" gives three values.
    while (!rest.empty()) {
        const std::size_t at = rest.find(delimiter);
        const std::string_view piece = rest.substr(0, at);
        rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + 1);
        // Each piece is trimmed before its enclosing marks are removed, so spaces inside the marks
        // stay.
        values.push_back(UnquoteCell(Trim(piece)));
    }
    return values;
}

std::vector<TDelimitedRow> SplitDelimitedText(std::string_view text, int delimiter, const LineProgress& progress) {
    if (delimiter == kDelimiterQuotedComma) return SplitQuotedCommaText(text, progress);
    const char d = kDelimiters[delimiter >= 0 && delimiter < 5 ? delimiter : 0];
    const int lines = progress ? LineCount(text) : 0;
    std::vector<TDelimitedRow> rows;
    TLineReader reader(text);
    for (int i = 0; !reader.AtEnd(); ++i) {
        if (progress && i % 100 == 0) progress(i, lines);
        // Each pair of spaces becomes one space before the line is split.
        const std::string line = StringReplaceAll(reader.Next(), "  ", " ");
        if (TrimView(line).empty()) continue;
        rows.push_back({i + 1, SplitDelimitedLine(line, d)});
    }
    return rows;
}

std::vector<TDelimitedRow> ReadDelimitedFile(std::string_view bytes, int delimiter) {
    // The bytes are converted to Windows-1251 before splitting, and no progress is reported.
    return SplitDelimitedText(ImportTextToCp1251(bytes), delimiter);
}

void SplitValueDescription(std::string_view text, std::string_view separator, std::string& value,
                           std::string& description) {
    // An empty separator makes the whole text the value. Only the first occurrence splits: "123 -
    // home - x" with " - " gives value "123" and description "home - x".
    const std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
    if (at == std::string_view::npos) {
        value = std::string(text);
        description.clear();
        return;
    }
    value = std::string(text.substr(0, at));
    description = std::string(text.substr(at + separator.size()));
}

std::unique_ptr<TAddressRecord> InitImportedContact(std::string_view group) {
    auto contact = std::make_unique<TAddressRecord>();
    contact->group = std::string(group);
    // Creation and modification both get the same instant.
    contact->creation = contact->modification = Now();
    return contact;
}

void FillContactFromRow(TAddressRecord& contact, const TDelimitedRow& row, const std::vector<TImportColumn>& columns,
                        std::string_view descSeparator) {
    // Cells beyond the columns, and columns beyond the cells, are ignored.
    const std::size_t count = std::min(row.values.size(), columns.size());
    for (std::size_t j = 0; j < count; ++j) {
        const std::string& value = row.values[j];
        const TImportColumn& column = columns[j];
        switch (column.kind) {
            // Name cells are joined with spaces in column order: cells A and B give " A", then "A
            // B". FinishDelimitedContact trims the leading space.
            case TImportColumnKind::Name: contact.fio = Trim(contact.fio) + ' ' + value; break;
            case TImportColumnKind::Phone:
            case TImportColumnKind::Email:
            case TImportColumnKind::Web:
            case TImportColumnKind::Address: AddListValue(contact, column.kind, value, descSeparator); break;
            case TImportColumnKind::Date: {
                // Only the text before the first space, tab, line break or '#' is parsed. A date
                // that does not parse is dropped without notice, and a date that does is added
                // with an empty description.
                const std::size_t end = value.find_first_of(" \t\r\n#");
                TDateTime date;
                if (TryStrToDate(std::string_view(value).substr(0, end), date)) contact.AddDate("", date);
                break;
            }
            // Each comment cell adds one line ending in CR LF.
            case TImportColumnKind::Comment: contact.comment += value + "\r\n"; break;
            case TImportColumnKind::AdditionField:
                contact.AddAdditionalField(Trim(column.fieldName), value);
                break;
            case TImportColumnKind::Ignore: break;
        }
    }
}

void FinishDelimitedContact(TAddressRecord& contact) {
    // Each default takes the value part of the first item in its list.
    if (!contact.phones.empty()) contact.default_dial = ItemValue(contact.phones.front());
    if (!contact.emails.empty()) contact.default_mail = ItemValue(contact.emails.front());
    if (!contact.webs.empty()) contact.default_web = ItemValue(contact.webs.front());
    contact.fio = Trim(contact.fio);
}

void ReadDelimitedRows(const std::vector<TDelimitedRow>& rows, const TDelimitedImportOptions& options,
                       std::string_view group, TContactBatch& out, TImportProgress* progress) {
    const std::string separator = DecodeCEscapesStr(options.descSeparator);
    // The total counts every row, and rows before the start line are still passed to the stepper,
    // so the progress reaches the total.
    if (progress) progress->total = rows.size();
    TProgressStepper stepper(progress, 1024);
    for (const TDelimitedRow& row : rows) {
        stepper.Passed(1);
        if (row.line < options.startLine) continue;
        auto contact = InitImportedContact(group);
        FillContactFromRow(*contact, row, options.columns, separator);
        FinishDelimitedContact(*contact);
        out.push_back(std::move(contact));
    }
}

int ImportDelimitedRows(const std::vector<TDelimitedRow>& rows, const TDelimitedImportOptions& options,
                        std::string_view group, TAddressList& contacts) {
    TImportBatches read;
    read.batches.resize(1);
    read.failures.resize(1);
    try {
        // ReadDelimitedRows is called without a progress object here.
        ReadDelimitedRows(rows, options, group, read.batches[0]);
    } catch (...) {
        // The exception is stored with the batch instead of propagating here, so AppendInOrder
        // gets both the contacts read before the failure and the failure itself.
        read.failures[0] = std::current_exception();
    }
    return AppendInOrder(read, contacts);
}

}  // namespace kv
