#pragma once
// The two matching routines a record search can use (see core/search_hook.h):
// a case-insensitive substring test, and a regular-expression test over the
// upper-cased text with the i and r modifiers on.  Both take the field's text
// first and the search term second, Windows-1251 both.
#include <string_view>

#include "core/regexpr.h"
#include "core/search_hook.h"

namespace kv {

// The term's upper-case form occurs in the text's upper-case form (the
// Windows-1251 tables, so Cyrillic folds too).  An empty term never matches.
bool SubstringMatch(std::string_view text, std::string_view term);

// The term as an expression finds a match in the upper-cased text.  An
// expression that does not compile raises ERegExpr and is forgotten, so the
// next search with it raises again.
bool RegexMatch(std::string_view text, std::string_view term);

// The matcher the option "UseRegExpSearch" names: RegexMatch when on, else
// SubstringMatch.
SearchMatcherFn SearchMatcherFor(bool regExpSearch);

// To be called once before a search with `match` walks its records: for the
// expression matcher, compiles every term of the query (cut at '&' and
// trimmed, as the records cut it) and raises ERegExpr for the first one that
// does not compile, before any record is tried.  It also starts a new search
// for the step budget: a term that ran out of steps on a few fields matches
// nothing more until the next call, so one pathological term cannot make a
// search over many records take minutes.  Does nothing for any other matcher.
void PrepareSearch(std::string_view query, SearchMatcherFn match);

// Drops the compiled terms (at the end of the program, or in tests).
void ClearSearchCache();

}  // namespace kv
