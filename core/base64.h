#pragma once
// Base64 with the standard alphabet and '=' fill, no line breaks.  Settings
// values that hold lists and binary data are stored in this form.
#include <string>
#include <string_view>

#include "core/errors.h"

namespace kv {

// Result codes of TBase64::Encode / Decode.
enum : int {
    kBase64Ok = 0,
    kBase64BadSixBits = 1,     // encoding: a 6-bit value outside the alphabet
    kBase64BadChar = 2,        // decoding: a character outside the alphabet
    kBase64BadLength = 3,      // decoding: length not a multiple of 4
    kBase64MisplacedFill = 4,  // decoding: '=' before the last two positions
    kBase64BadFill = 5,        // decoding: third-position '=' without a fourth
};

class EBase64Error : public Exception {
public:
    using Exception::Exception;
};

class TBase64 {
public:
    // Drop every character that is neither in the alphabet nor '=' before
    // decoding (blanks and line breaks of a hand-edited value).
    bool Filter = true;

    int Encode(std::string_view input, std::string& output) const;
    // Empty input: kBase64Ok, output untouched.  Otherwise output is cleared
    // and holds the bytes only on success.
    int Decode(std::string_view input, std::string& output) const;
};

// Raising forms: "Base64 encoding error." / "Base64 decoding error.".
std::string Base64Encode(std::string_view input);
std::string Base64Decode(std::string_view input);
// Never raise: any failure gives an empty text.
std::string Base64EncodeStr(std::string_view input);
std::string Base64DecodeStr(std::string_view input);

}  // namespace kv
