#pragma once
// The routine a record search tries each field with.  The search's caller
// chooses it (the option "UseRegExpSearch" picks between the program's two,
// core/search_matcher.h) and passes it to the records it asks.
#include <string_view>

#include "core/text1251.h"

namespace kv {

// Whether one search term matches a field's text.
using SearchMatcherFn = bool (*)(std::string_view text, std::string_view term);

// The term's upper-case form occurs in the text's upper-case form (Cyrillic
// folds too).  An empty term never matches.
inline bool DefaultSubstringMatch(std::string_view text, std::string_view term) {
    if (term.empty()) return false;
    return AnsiUpperCase(text).find(AnsiUpperCase(term)) != std::string::npos;
}

// The same test without copying either text (core/search_matcher.cpp).
bool SubstringMatch(std::string_view text, std::string_view term);


}  // namespace kv
