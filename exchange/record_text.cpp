/*
 * Renders contacts, memos and tasks as plain-text cards, tab-separated table rows and HTML
 * fragments, each writer appending to a buffer the caller owns. Small helpers build the sections:
 * AppendTextSection and HtmlSection skip an empty list entirely, and per-kind item writers (phone,
 * web, mail, plain) shape each entry. Event dates are parsed through ReadEvent, and those that
 * fail to parse are dropped from every output form. All record text bound for HTML goes through
 * HtmlEscaped. A web item is linked only when WebLinkTarget yields a target, and every table cell
 * passes through OneLine so one contact stays on one row.
 */
#include "exchange/record_text.h"

#include "core/datetime.h"
#include "core/event_date.h"
#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

namespace {

// Every line the text writers emit ends with this pair, whatever the line ends inside a record's
// own text are.
constexpr std::string_view kCrLf = "\r\n";

// An event item that cannot be read is passed over, as the date lists do.
bool ReadEvent(std::string_view stored, TEventDate& event) {
    // Callers reuse one TEventDate across items; a false result means its contents must not be
    // used.
    try {
        event.LoadFromString(stored);
        return true;
    } catch (const EInvalidEventDate&) {
        return false;
    }
}

void AppendLine(std::string& out, std::string_view text) {
    out += text;
    out += kCrLf;
}

void AppendTextSection(std::string& out, Str heading, const StringList& items) {
    // An empty list writes nothing, not even its heading.
    if (items.empty()) return;
    AppendLine(out, LoadStr(heading));
    for (const std::string& item : items) AppendLine(out, item);
}

// "value - description  " per item, the description and its dash only when
// there is one.
std::string JoinedItems(const StringList& items) {
    // Each item, the last included, is followed by two blanks, so a cell of two items reads "v1 -
    // d1  v2  " when only the first has a description.
    std::string cell;
    for (const std::string& item : items) {
        cell += ItemValue(item);
        const std::string description = ItemDescription(item);
        if (!description.empty()) cell += " - " + description;
        cell += "  ";
    }
    return cell;
}

// The group is the only argument of the format string.
std::string GroupLine(const std::string& group) { return Format(LoadStr(Str::ExpGroupLine), {group}); }

std::string MemoTime(TDateTime time) { return FormatDateTime(LoadStr(Str::ExpMemoTimeFormat), time); }

// ---------------------------------------------------------------- HTML card

void OpenHtmlSection(std::string& out, Str heading) {
    // Must be paired with CloseHtmlSection, which closes the UL and BLOCKQUOTE opened here.
    out += "<B>" + LoadStr(heading) + "</B>\r\n<BLOCKQUOTE>\r\n<UL>\r\n";
}

void CloseHtmlSection(std::string& out) { out += "</UL>\r\n</BLOCKQUOTE>\r\n"; }

std::string DescriptionOrNone(const std::string& item) {
    std::string description = ItemDescription(item);
    // Phones, webs, mails and addresses show a fixed text in place of an empty description;
    // additions use ItemDescription directly and show nothing.
    return description.empty() ? LoadStr(Str::ExpNoDescription) : description;
}

void HtmlPlainItem(std::string& out, std::string_view value, std::string_view description) {
    out += "<LI>" + HtmlEscaped(value) + " &nbsp; <CITE>" + HtmlEscaped(description) + "</CITE>";
}

void HtmlPhoneItem(std::string& out, const std::string& item) {
    // Same shape as HtmlPlainItem but with blanks inside the LI and CITE, and the description
    // replaced when empty.
    out += "<LI> " + HtmlEscaped(ItemValue(item)) + " &nbsp; <CITE> " + HtmlEscaped(DescriptionOrNone(item)) +
           " </CITE>";
}

void HtmlWebItem(std::string& out, const std::string& item) {
    const std::string value = ItemValue(item);
    const std::string target = WebLinkTarget(value);
    if (target.empty()) return HtmlPlainItem(out, value, DescriptionOrNone(item));
    // The target is escaped as well, since a quote in it would otherwise end the HREF attribute.
    out += "<LI><A HREF=\"" + HtmlEscaped(target) + "\">" + HtmlEscaped(value) + "</A> &nbsp; <CITE>" +
           HtmlEscaped(DescriptionOrNone(item)) + "</CITE>";
}

void HtmlMailItem(std::string& out, const std::string& item) {
    // Made one line before escaping; the same escaped text serves as both the mailto target and
    // the visible link.
    const std::string value = HtmlEscaped(OneLine(ItemValue(item)));
    out += "<LI><A HREF=\"mailto:" + value + "\">" + value + "</A> &nbsp; <CITE>" +
           HtmlEscaped(DescriptionOrNone(item)) + "</CITE>";
}

template <class WriteItem>
void HtmlSection(std::string& out, Str heading, const StringList& items, WriteItem write) {
    // Returning before OpenHtmlSection means an empty list leaves no empty heading or UL behind.
    if (items.empty()) return;
    OpenHtmlSection(out, heading);
    for (const std::string& item : items) write(out, item);
    CloseHtmlSection(out);
}

}  // namespace

// ------------------------------------------------------------- text routines

void HtmlEscape(std::string& text) { text = HtmlEscaped(text); }

std::string HtmlEscaped(std::string_view text) {
    std::string out;
    // The output is at least as long as the input, so its size is a lower bound for the reserve;
    // "a<b" grows from 3 to 6 bytes as "a&lt;b".
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

bool HasControlChars(std::string_view text) {
    for (char c : text)
        if (c >= 1 && c <= 31) return true;
    return false;
}

std::string WebLinkTarget(std::string_view address) {
    // Only the lowered copy is used for the tests; the returned target keeps the trimmed address's
    // own letter case.
    const std::string value = Trim(address);
    const std::string lower = LowerCase(value);
    for (std::string_view scheme : {"http://", "https://", "ftp://", "mailto:"})
        if (lower.starts_with(scheme) && lower.size() > scheme.size()) return OneLine(value);
    if (lower.starts_with("www.") && lower.size() > 4) return "http://" + OneLine(value);
    return {};
}

std::string OneLine(std::string_view text) {
    // CR LF pairs go first so each becomes one blank: "a\r\nb" gives "a b", not the "a  b" the
    // per-character pass alone would give.
    std::string out = StringReplaceAll(text, "\r\n", " ");
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return out;
}

std::string ItemDescription(std::string_view item) {
    const std::size_t tab = item.find('\t');
    // Only the first TAB splits: "x\ty\tz" gives "y\tz".
    return tab == std::string_view::npos ? std::string() : std::string(item.substr(tab + 1));
}

// A new list is built from the comma text on every call, so callers keep it in a local when they
// use it more than once.
StringList AddressItems(const TAddressRecord& contact) { return SetCommaText(contact.address); }

// ------------------------------------------------------------------ contacts

void WriteContactText(const TAddressRecord& contact, std::string& out) {
    // Name and group are written raw on their own lines, with no heading.
    AppendLine(out, contact.fio);
    AppendLine(out, contact.group);
    AppendTextSection(out, Str::ExpPhones, contact.phones);
    AppendTextSection(out, Str::ExpEmails, contact.emails);
    AppendTextSection(out, Str::ExpWebs, contact.webs);
    AppendTextSection(out, Str::ExpAddresses, AddressItems(contact));
    // The remark follows its heading on the same line.
    if (!contact.comment.empty()) AppendLine(out, LoadStr(Str::ExpRemark) + contact.comment);
    // The heading is written whenever the list is non-empty, even if none of its items parse.
    if (!contact.dates.empty()) {
        AppendLine(out, LoadStr(Str::ExpDates));
        TEventDate event;
        for (std::string_view stored : contact.dates)
            if (ReadEvent(stored, event)) AppendLine(out, DateToStr(event.date) + "\t" + event.description);
    }
    AppendTextSection(out, Str::ExpAdditions, contact.additions);
    AppendLine(out, LoadStr(Str::ExpCreated) + "\t" + DateTimeToStr(contact.creation));
    AppendLine(out, LoadStr(Str::ExpModified) + "\t" + DateTimeToStr(contact.modification));
    AppendLine(out, LoadStr(Str::ExpSeparator));
}

void WriteContactTableRow(const TAddressRecord& contact, std::string& out) {
    std::string dates;
    TEventDate event;
    for (std::string_view stored : contact.dates)
        if (ReadEvent(stored, event)) dates += DateToStr(event.date) + " - " + event.description + "  ";
    // Built like JoinedItems, item by item: the value, " - " and the description only when
    // present, then two blanks.
    std::string additions;
    for (std::string_view item : contact.additions) {
        additions += ItemValue(item);
        const std::string value = ItemDescription(item);
        if (!value.empty()) additions += " - " + value;
        additions += "  ";
    }
    // One row per contact: a line break or TAB inside any field would start
    // a new row or column, so every field is made one line.
    const std::string cells[] = {
        contact.fio,
        JoinedItems(contact.phones),
        JoinedItems(contact.emails),
        JoinedItems(contact.webs),
        JoinedItems(AddressItems(contact)),
        dates,
        contact.comment,
        additions,
        DateTimeToStr(contact.creation),
        DateTimeToStr(contact.modification),
    };
    // TAB goes between cells only, none before the first or after the last.
    bool first = true;
    for (const std::string& cell : cells) {
        if (!first) out += '\t';
        first = false;
        out += OneLine(cell);
    }
    out += kCrLf;
}

void WriteContactHtml(const TAddressRecord& contact, std::string& out) {
    out += "<H3>" + HtmlEscaped(contact.fio) + "</H3>\r\n<BLOCKQUOTE>\r\n";
    // The HTML card lists webs before e-mails, unlike the text card, which lists e-mails first.
    HtmlSection(out, Str::ExpPhones, contact.phones, HtmlPhoneItem);
    HtmlSection(out, Str::ExpWebs, contact.webs, HtmlWebItem);
    HtmlSection(out, Str::ExpEmails, contact.emails, HtmlMailItem);
    HtmlSection(out, Str::ExpAddresses, AddressItems(contact), [](std::string& o, const std::string& item) {
        HtmlPlainItem(o, ItemValue(item), DescriptionOrNone(item));
    });
    HtmlSection(out, Str::ExpDates, contact.dates, [](std::string& o, const std::string& stored) {
        TEventDate event;
        if (ReadEvent(stored, event)) HtmlPlainItem(o, DateToStr(event.date), event.description);
    });
    HtmlSection(out, Str::ExpAdditions, contact.additions, [](std::string& o, const std::string& item) {
        HtmlPlainItem(o, ItemValue(item), ItemDescription(item));
    });
    if (!contact.comment.empty()) {
        out += "<B>" + LoadStr(Str::ExpRemark) + "</B>\r\n<BLOCKQUOTE>\r\n<PRE>\r\n";
        // Escaped inside PRE, so the remark's own line breaks and spacing survive while markup in
        // it is shown as text.
        out += HtmlEscaped(contact.comment);
        out += "</PRE>\r\n</BLOCKQUOTE>\r\n";
    }
    out += "</BLOCKQUOTE>\r\n\r\n<HR>\r\n";
}

void WriteContactHtmlRow(const TAddressRecord& contact, std::string& out) {
    out += "<TR><TD>" + HtmlEscaped(contact.fio) + "</TD>";
    const StringList addresses = AddressItems(contact);
    // Generic lambda so the same code serves the StringList fields and the local address list;
    // each item ends with <BR>.
    auto cell = [&](const auto& items) {
        out += "\t<TD>";
        for (std::string_view item : items) {
            out += HtmlEscaped(ItemValue(item));
            const std::string description = ItemDescription(item);
            if (!description.empty()) out += " - " + HtmlEscaped(description);
            out += "<BR>";
        }
        // The &nbsp; follows the items, so even an empty list produces a cell with content.
        out += " &nbsp; </TD>";
    };
    cell(contact.phones);
    cell(contact.emails);
    cell(contact.webs);
    cell(addresses);
    out += "</TR>\r\n";
}

// --------------------------------------------------------------- memos, tasks

void WriteMemoText(const TMemosRecord& memo, std::string& out) {
    AppendLine(out, memo.name);
    AppendLine(out, GroupLine(memo.group));
    // The double line end leaves a blank line between the header lines and the memo text.
    out += LoadStr(Str::ExpMemoModified) + MemoTime(memo.modification) + "\r\n\r\n";
    AppendLine(out, memo.text);
    AppendLine(out, LoadStr(Str::ExpSeparator));
}

void WriteMemoHtml(const TMemosRecord& memo, std::string& out) {
    out += "<H3> " + HtmlEscaped(memo.name) + " </H3> ";
    // The formatted group line is escaped as a whole, so a group name cannot bring markup in.
    out += "<B> " + HtmlEscaped(GroupLine(memo.group)) + "\r\n </B><BR> \r\n";
    out += "<B> " + HtmlEscaped(LoadStr(Str::ExpMemoModified) + MemoTime(memo.modification)) +
           "\r\n\r\n </B><BR> \r\n";
    out += "<BLOCKQUOTE>\r\n<PRE>\r\n" + HtmlEscaped(memo.text) + "</PRE>\r\n</BLOCKQUOTE>\r\n<HR>\r\n";
}

// The summary line is appended as it is, with no CR LF added here.
void WriteTaskText(const TReminderRecord& task, std::string& out) { out += task.GetSummaryLine(); }

}  // namespace kv
