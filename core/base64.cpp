/*
 * Converts bytes to and from Base64 with the standard alphabet and '=' padding. Encode packs each
 * three input bytes into four six-bit characters and pads a short last group. Decode checks the
 * length, the characters and the padding before unpacking each four characters into up to three
 * bytes, and it returns a status code instead of throwing. The free functions throw EBase64Error
 * on a failing status, and their Str forms turn any exception into an empty string.
 */
#include "core/base64.h"

#include <array>

#include "kv_strings.h"

namespace kv {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kFill = '=';

// 0..63 for alphabet characters, -1 for every other byte.
const std::array<int, 256>& DecodeTable() {
    // Built once, at the first call.
    static const std::array<int, 256> table = [] {
        std::array<int, 256> t{};
        t.fill(-1);
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
        return t;
    }();
    return table;
}

bool InAlphabet(char c) { return DecodeTable()[static_cast<unsigned char>(c)] >= 0; }

}  // namespace

int TBase64::Encode(std::string_view input, std::string& output) const {
    output.clear();
    // Four characters for each started group of three, so 4 input bytes reserve 8.
    output.reserve((input.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= input.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(input[i]) << 16) |
                           (static_cast<unsigned char>(input[i + 1]) << 8) | static_cast<unsigned char>(input[i + 2]);
        output += kAlphabet[(v >> 18) & 63];
        output += kAlphabet[(v >> 12) & 63];
        output += kAlphabet[(v >> 6) & 63];
        output += kAlphabet[v & 63];
    }
    const size_t rest = input.size() - i;
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(input[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(input[i + 1]) << 8;
        output += kAlphabet[(v >> 18) & 63];
        output += kAlphabet[(v >> 12) & 63];
        // "A" (0x41) encodes as "QQ==": one leftover byte gives two characters and two fills, two
        // leftover bytes give three characters and one fill.
        output += rest == 2 ? kAlphabet[(v >> 6) & 63] : kFill;
        output += kFill;
    }
    return kBase64Ok;
}

int TBase64::Decode(std::string_view input, std::string& output) const {
    if (input.empty()) return kBase64Ok;
    output.clear();
    std::string filtered;
    // With Filter set, anything outside the alphabet and '=', such as line breaks, is dropped
    // before the length check.
    if (Filter) {
        filtered.reserve(input.size());
        for (char c : input)
            if (c == kFill || InAlphabet(c)) filtered += c;
        input = filtered;
    }
    const size_t n = input.size();
    if (n % 4 != 0) return kBase64BadLength;
    for (size_t i = 0; i < n; ++i) {
        const char c = input[i];
        if (c == kFill) {
            // A fill may stand only in the last two places.
            if (i + 2 < n) return kBase64MisplacedFill;
        } else if (!InAlphabet(c)) {
            return kBase64BadChar;
        }
    }
    // Rejects a fill followed by a data character, as in "QQ=Q".
    if (n >= 2 && input[n - 2] == kFill && input[n - 1] != kFill) return kBase64BadFill;

    const auto& table = DecodeTable();
    std::string out;
    out.reserve(n / 4 * 3);
    for (size_t i = 0; i < n; i += 4) {
        int v[4];
        int bytes = 3;
        for (int k = 0; k < 4; ++k) {
            const char c = input[i + static_cast<size_t>(k)];
            if (c == kFill) {
                v[k] = 0;
                // A fill at index 2 leaves one byte and a fill at index 3 leaves two, so "QQ=="
                // decodes back to 0x41.
                if (bytes > k - 1) bytes = k - 1;
            } else {
                v[k] = table[static_cast<unsigned char>(c)];
            }
        }
        const unsigned bits = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>((bits >> 16) & 0xFF);
        if (bytes >= 2) out += static_cast<char>((bits >> 8) & 0xFF);
        if (bytes >= 3) out += static_cast<char>(bits & 0xFF);
    }
    output = std::move(out);
    return kBase64Ok;
}

std::string Base64Encode(std::string_view input) {
    std::string out;
    if (TBase64().Encode(input, out) != kBase64Ok) throw EBase64Error(LoadStr(Str::UtilBase64EncodeError));
    return out;
}

std::string Base64Decode(std::string_view input) {
    std::string out;
    if (TBase64().Decode(input, out) != kBase64Ok) throw EBase64Error(LoadStr(Str::UtilBase64DecodeError));
    return out;
}

std::string Base64EncodeStr(std::string_view input) {
    try {
        return Base64Encode(input);
    } catch (const std::exception&) {
        // Any exception, including the encode or decode error, yields an empty string, so an empty
        // result does not tell an error from empty input.
        return {};
    }
}

std::string Base64DecodeStr(std::string_view input) {
    try {
        return Base64Decode(input);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace kv
