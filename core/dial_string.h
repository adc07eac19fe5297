#pragma once
// What may reach a telephone line or a modem's dial command.  A number from
// a record (perhaps from an imported file) keeps only dial characters, so it
// cannot end the command line or add commands of its own; the user's prefix
// and suffix are trusted but lose control characters.
#include <string>
#include <string_view>

namespace kv {

// The number a record's phone text dials: its digits and + * # , ! @, and
// the single letters W, T and P (wait for the dial tone, tone, pulse),
// upper-cased.  Separators go.  A word before the number is its label and is
// skipped; the first word after it ends the number ("187-83-69 доб. 806",
// "... ext 12", "... office", "... (дом.)"), so what follows is never dialed
// as part of it.  A word is a run of letters; a lone letter that is no dial
// letter ("x12") counts as one.  Pauses left at the end go too.  An extension
// is dialed only when the record puts it after commas: "187-83-69,,806".
std::string FilterDialNumber(std::string_view number);
// Every byte below a blank (and DEL) removed.
std::string StripControlChars(std::string_view text);
// prefix + number + suffix, each cleaned as above.
std::string MakeDialString(std::string_view prefix, std::string_view number, std::string_view suffix);
// Whether the text holds a decimal digit.
bool HasDialDigit(std::string_view number);

}  // namespace kv
