#pragma once
// C-style escapes in user-edited texts (the date and time patterns of the
// editors' insert commands): \\ \a \b \f \n \r \t \v \xHH.
#include <string>
#include <string_view>

namespace kv {

// "\n" gives CR LF, as the editors insert it.  An unknown escape or a bad
// \x raises kv::Exception "Invalid escape sequence: \"...\"" quoting what
// the text holds (never more); a backslash at the very end is dropped.
std::string DecodeCEscapes(std::string_view s);
// The same; any error gives an empty text.
std::string DecodeCEscapesStr(std::string_view s);

}  // namespace kv
