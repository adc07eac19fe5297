#include "core/search_matcher.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/text1251.h"

namespace kv {

namespace {

const std::array<unsigned char, 256>& UpperTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (unsigned c = 0; c < 256; ++c) t[c] = UpperChar(static_cast<unsigned char>(c));
        return t;
    }();
    return table;
}

// A query of several terms asks each record for every term in turn; keeping
// one compiled engine per term (rather than one for the last term) compiles
// each term once per search instead of once per record.
constexpr size_t kCachedTerms = 8;

struct CachedTerm {
    std::unique_ptr<TRegExpr> engine;
    unsigned long long lastUse = 0;
};

struct RegexCache {
    std::vector<CachedTerm> terms;
    unsigned long long clock = 0;
    std::string upper;  // the upper-cased text, reused between calls

    TRegExpr& EngineFor(std::string_view term) {
        ++clock;
        for (auto& t : terms)
            if (t.engine->Expression() == term) {
                t.lastUse = clock;
                return *t.engine;
            }
        CachedTerm* slot = nullptr;
        if (terms.size() < kCachedTerms) {
            terms.push_back({std::make_unique<TRegExpr>(), 0});
            slot = &terms.back();
            slot->engine->SetModifier(1, true);  // i
            slot->engine->SetModifier(2, true);  // r
        } else {
            slot = &terms[0];
            for (auto& t : terms)
                if (t.lastUse < slot->lastUse) slot = &t;
        }
        slot->lastUse = clock;
        slot->engine->SetExpression(term);
        return *slot->engine;
    }

    void Forget(TRegExpr& engine) {
        for (auto& t : terms)
            if (t.engine.get() == &engine) {
                t.engine->SetExpression("");
                t.lastUse = 0;
            }
    }
};

RegexCache& Cache() {
    static RegexCache cache;
    return cache;
}

// Compiles now, so that a bad term raises here; the engine is then forgotten.
TRegExpr& CompiledEngineFor(std::string_view term) {
    RegexCache& cache = Cache();
    TRegExpr& engine = cache.EngineFor(term);
    try {
        engine.Compile();
    } catch (...) {
        cache.Forget(engine);
        throw;
    }
    return engine;
}

}  // namespace

bool SubstringMatch(std::string_view text, std::string_view term) {
    const size_t n = term.size();
    if (n == 0 || n > text.size()) return false;
    const auto& up = UpperTable();
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = reinterpret_cast<const unsigned char*>(term.data());
    const unsigned char first = up[p[0]];
    const size_t last = text.size() - n;
    for (size_t i = 0; i <= last; ++i) {
        if (up[t[i]] != first) continue;
        size_t k = 1;
        while (k < n && up[t[i + k]] == up[p[k]]) ++k;
        if (k == n) return true;
    }
    return false;
}

bool RegexMatch(std::string_view text, std::string_view term) {
    if (term.empty()) return false;
    RegexCache& cache = Cache();
    TRegExpr& engine = cache.EngineFor(term);
    const auto& up = UpperTable();
    cache.upper.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) cache.upper[i] = static_cast<char>(up[static_cast<unsigned char>(text[i])]);
    try {
        return engine.Exec(cache.upper);
    } catch (const ERegExpr&) {
        cache.Forget(engine);
        throw;
    }
}

void SetUseRegExpSearch(bool on) { SearchMatcher = on ? &RegexMatch : &SubstringMatch; }

bool UseRegExpSearch() { return SearchMatcher == &RegexMatch; }

void PrepareSearch(std::string_view query) {
    if (!UseRegExpSearch()) return;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string term = Trim(query.substr(0, amp));
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (!term.empty()) CompiledEngineFor(term);
    }
}

void ClearSearchCache() { Cache().terms.clear(); }

}  // namespace kv
