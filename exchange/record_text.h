#pragma once
// Records written as text: the plain-text card of a contact, a memo and a
// task (the forms the clipboard copy and the text list share), the
// tab-separated table row, and the HTML card, row and memo.  Each appends
// Windows-1251 bytes with CR LF line ends to `out`.
//
// Everything a record brings into HTML is escaped, names included, and a web
// address becomes a link only for http, https, ftp and mailto ("www." gets
// "http://"), so an imported contact cannot put markup or script into a page.
#include <string>
#include <string_view>

#include "core/records.h"
#include "core/reminder.h"

namespace kv {

void WriteContactText(const TAddressRecord& contact, std::string& out);
void WriteContactTableRow(const TAddressRecord& contact, std::string& out);
void WriteContactHtml(const TAddressRecord& contact, std::string& out);
void WriteContactHtmlRow(const TAddressRecord& contact, std::string& out);
void WriteMemoText(const TMemosRecord& memo, std::string& out);
void WriteMemoHtml(const TMemosRecord& memo, std::string& out);
void WriteTaskText(const TReminderRecord& task, std::string& out);

// & < > " as entities (no blank after them).
void HtmlEscape(std::string& text);
std::string HtmlEscaped(std::string_view text);
// A byte of 1 to 31.
bool HasControlChars(std::string_view text);
// The HREF of a web address: the address itself with an http, https, ftp or
// mailto scheme, "http://" before one that starts with "www.", else empty
// (the address is then shown as text).
std::string WebLinkTarget(std::string_view address);
// The text with CR LF, and then any CR, LF or TAB left, each made one blank:
// a value that must stay on one line of a file.
std::string OneLine(std::string_view text);

// The part of an item after its first TAB ("" when it has none).
std::string ItemDescription(std::string_view item);
// The contact's address items (its comma text split).
StringList AddressItems(const TAddressRecord& contact);

}  // namespace kv
