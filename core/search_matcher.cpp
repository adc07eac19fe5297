#include "core/search_matcher.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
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

// The bytes whose upper case is a given byte (its upper and lower forms).
struct Preimage {
    int count = 0;
    unsigned char bytes[2] = {0, 0};
};

const std::array<Preimage, 256>& Preimages() {
    static const std::array<Preimage, 256> table = [] {
        std::array<Preimage, 256> t{};
        for (unsigned c = 0; c < 256; ++c) {
            Preimage& p = t[UpperTable()[c]];
            if (p.count < 2) p.bytes[p.count] = static_cast<unsigned char>(c);
            ++p.count;  // a count above 2 makes the search test every byte
        }
        return t;
    }();
    return table;
}

// Upper-cases text into out, eight bytes at a time where it can: in this
// code page the ASCII letters a-z and the Cyrillic а-я (0xE0-0xFF) both turn
// upper by clearing bit 0x20, and 0xC0-0xDF are upper-case already.  Only a
// word holding a byte of 0x80-0xBF (ё, Ukrainian letters, signs) goes
// through the table byte by byte.
void UpperInto(std::string_view text, std::string& out) {
    const auto& up = UpperTable();
    out.resize(text.size());
    const auto* src = reinterpret_cast<const unsigned char*>(text.data());
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    const size_t n = text.size();
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, src + i, 8);
        // Bit 7 of each byte, set for 0x80-0xBF (bit 7 on, bit 6 off).
        if (w & ~(w << 1) & kHigh) {
            for (size_t k = 0; k < 8; ++k) dst[i + k] = up[src[i + k]];
            continue;
        }
        const uint64_t cyrillicLower = w & (w << 1) & (w << 2) & kHigh;  // 0xE0-0xFF
        // Among bytes below 0x80: >= 'a' and not > 'z'.  The sums cannot
        // carry from one byte into the next.
        const uint64_t seven = w & ~kHigh;
        const uint64_t atLeastA = seven + kOnes * (0x80 - 'a');
        const uint64_t aboveZ = seven + kOnes * (0x80 - 'z' - 1);
        const uint64_t asciiLower = atLeastA & ~aboveZ & ~w & kHigh;
        w ^= (cyrillicLower | asciiLower) >> 2;
        std::memcpy(dst + i, &w, 8);
    }
    for (; i < n; ++i) dst[i] = up[src[i]];
}

// A query of several terms asks each record for every term in turn; keeping
// one compiled engine per term (rather than one for the last term) compiles
// each term once per search instead of once per record.
constexpr size_t kCachedTerms = 8;

// A term whose searches keep running out of steps (a pattern that
// backtracks exponentially) would cost its full step budget on every field of
// every record, and a search over many records would hang for minutes.  After
// this many exhausted fields in one search the term matches nothing more
// until the next PrepareSearch.
constexpr int kGiveUpsPerSearch = 4;

struct CachedTerm {
    std::unique_ptr<TRegExpr> engine;
    unsigned long long lastUse = 0;
    int giveUps = 0;  // fields of the current search that exhausted the budget
};

// Each search thread keeps its own engines: they hold match state.  A new
// search (PrepareSearch) or a cleared cache is told to every thread by this
// count, which each thread's cache compares with the one it last saw.
std::atomic<unsigned long long> gSearchGeneration{0};
std::atomic<unsigned long long> gClearGeneration{0};

struct RegexCache {
    std::vector<CachedTerm> terms;
    unsigned long long searchSeen = 0, clearSeen = 0;
    unsigned long long clock = 0;
    std::string upper;  // the upper-cased text, reused between calls

    CachedTerm& TermFor(std::string_view term) {
        ++clock;
        for (auto& t : terms)
            if (t.engine->Expression() == term) {
                t.lastUse = clock;
                return t;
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
        slot->giveUps = 0;
        slot->engine->SetExpression(term);
        return *slot;
    }

    void Forget(TRegExpr& engine) {
        for (auto& t : terms)
            if (t.engine.get() == &engine) {
                t.engine->SetExpression("");
                t.lastUse = 0;
                t.giveUps = 0;
            }
    }
};

RegexCache& Cache() {
    static thread_local RegexCache cache;
    if (const auto cleared = gClearGeneration.load(std::memory_order_acquire); cache.clearSeen != cleared) {
        cache.terms.clear();
        cache.clearSeen = cleared;
    }
    if (const auto search = gSearchGeneration.load(std::memory_order_acquire); cache.searchSeen != search) {
        for (auto& t : cache.terms) t.giveUps = 0;
        cache.searchSeen = search;
    }
    return cache;
}

// Compiles now, so that a bad term raises here; the engine is then forgotten.
TRegExpr& CompiledEngineFor(std::string_view term) {
    RegexCache& cache = Cache();
    TRegExpr& engine = *cache.TermFor(term).engine;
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
    const auto& pre = Preimages();
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = reinterpret_cast<const unsigned char*>(term.data());
    const unsigned char first = up[p[0]];
    const size_t last = text.size() - n;
    auto matchesAt = [&](size_t i) {
        size_t k = 1;
        while (k < n && up[t[i + k]] == up[p[k]]) ++k;
        return k == n;
    };
    const Preimage& cand = pre[first];
    if (cand.count == 0 || cand.count > 2) {
        for (size_t i = 0; i <= last; ++i)
            if (up[t[i]] == first && matchesAt(i)) return true;
        return false;
    }
    // The places where the term's first letter stands, in either case, are
    // found with memchr; the next place of each byte is remembered.
    size_t next[2] = {0, 0};
    bool stale[2] = {true, cand.count > 1};
    if (cand.count == 1) next[1] = SIZE_MAX;
    for (size_t i = 0; i <= last; ++i) {
        for (int k = 0; k < cand.count; ++k)
            if (stale[k] || next[k] < i) {
                const void* hit = std::memchr(t + i, cand.bytes[k], last + 1 - i);
                next[k] = hit ? static_cast<size_t>(static_cast<const unsigned char*>(hit) - t) : SIZE_MAX;
                stale[k] = false;
            }
        i = std::min(next[0], next[1]);
        if (i > last) return false;
        if (matchesAt(i)) return true;
    }
    return false;
}

bool RegexMatch(std::string_view text, std::string_view term) {
    if (term.empty()) return false;
    RegexCache& cache = Cache();
    CachedTerm& cached = cache.TermFor(term);
    if (cached.giveUps >= kGiveUpsPerSearch) return false;
    TRegExpr& engine = *cached.engine;
    try {
        // Most fields lack the bytes a match needs; they are refused before
        // any upper-case copy is made.
        if (!engine.MightMatch(text, UpperTable().data())) return false;
        UpperInto(text, cache.upper);
        const bool found = engine.ExecSwap(cache.upper);
        if (engine.BudgetExceeded()) ++cached.giveUps;
        return found;
    } catch (const ERegExpr&) {
        cache.Forget(engine);
        throw;
    }
}

SearchMatcherFn SearchMatcherFor(bool regExpSearch) { return regExpSearch ? &RegexMatch : &SubstringMatch; }

void PrepareSearch(std::string_view query, SearchMatcherFn match) {
    if (match != &RegexMatch) return;
    gSearchGeneration.fetch_add(1, std::memory_order_acq_rel);  // a new search in every thread
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string term = Trim(query.substr(0, amp));
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (!term.empty()) CompiledEngineFor(term);
    }
}

void ClearSearchCache() { gClearGeneration.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace kv
