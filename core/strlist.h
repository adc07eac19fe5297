#pragma once
// The class library's string-list forms over a plain vector of texts.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

using StringList = std::vector<std::string>;

// Comma text: items joined by ','; an item holding a byte <= 32, a '"' or a
// ',' is written in double quotes with inner quotes doubled.  Parsing splits
// unquoted items at blanks and commas (bytes <= 32 count as blanks).
std::string GetCommaText(const StringList& list);
StringList SetCommaText(std::string_view text);

// Text form: every item followed by CR LF.  Parsing splits at CR LF, CR or LF;
// a last line without an end still counts, an empty text gives no items.
std::string GetText(const StringList& list);
StringList SetText(std::string_view text);

// name=value lists, names compared with CompareText (ASCII-only case folding).
int IndexOfName(const StringList& list, std::string_view name);
std::string GetName(const std::string& item);            // part before the first '='
std::string GetValueFromIndex(const std::string& item);  // part after the first '='
std::string GetValue(const StringList& list, std::string_view name);  // "" when missing
// Sets name=value: replaces the first item of that name, appends when there is
// none, and deletes the item when value is empty (as the class library does).
void SetValue(StringList& list, std::string_view name, std::string_view value);

// Index of an item by CompareText, -1 when absent.
int IndexOfText(const StringList& list, std::string_view text);

}  // namespace kv
