#pragma once
// What may reach a telephone line or a modem's dial command.  A number from
// a record (perhaps from an imported file) keeps only dial characters, so it
// cannot end the command line or add commands of its own; the user's prefix
// and suffix are trusted but lose control characters.
#include <string>
#include <string_view>

namespace kv {

// 0-9 * # + A-D , W T P ! @ stay, letters upper-cased; everything else goes.
std::string FilterDialNumber(std::string_view number);
// Every byte below a blank (and DEL) removed.
std::string StripControlChars(std::string_view text);
// prefix + number + suffix, each cleaned as above.
std::string MakeDialString(std::string_view prefix, std::string_view number, std::string_view suffix);
// Whether the text holds a decimal digit.
bool HasDialDigit(std::string_view number);

}  // namespace kv
