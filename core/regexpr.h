#pragma once
// The program's regular-expression engine: a backtracking matcher over
// Windows-1251 bytes.  The pattern is compiled into a small instruction
// program on the first search; matching runs that program with an explicit
// backtracking stack and a step budget, so neither a pathological pattern nor
// a long text can hang the caller or exhaust the machine stack.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace kv {

// Error codes of the engine.  Codes below 1000 come from compiling a pattern
// and carry the 1-based position in the pattern where the fault was found.
enum : int {
    reeOk = 0,
    reeCompNullArgument = 100,
    reeCompRegexpTooBig = 101,
    reeCompParseRegTooManyBrackets = 102,
    reeCompParseRegUnmatchedBrackets = 103,
    reeCompParseRegUnmatchedBrackets2 = 104,
    reeCompParseRegJunkOnEnd = 105,
    rePlusStarOperandCouldBeEmpty = 106,
    reeNestedSQP = 107,
    reeBadHexDigit = 108,
    reeInvalidRange = 109,
    reeParseAtomTrailingBackSlash = 110,
    reeNoHexCodeAfterBSlashX = 111,
    reeHexCodeAfterBSlashXTooBig = 112,
    reeUnmatchedSqBrackets = 113,
    reeInternalUrp = 114,
    reeQPSBFollowsNothing = 115,
    reeTrailingBackSlash = 116,
    reeRarseAtomInternalDisaster = 119,
    reeBRACESArgTooBig = 122,
    reeBracesMinParamGreaterMax = 124,
    reeUnclosedComment = 125,
    reeComplexBracesNotImplemented = 126,
    reeUrecognizedModifier = 127,
    reeBadLinePairedSeparator = 128,
    reeRegRepeatCalledInappropriately = 1000,
    reeMatchPrimMemoryCorruption = 1001,
    reeMatchPrimCorruptedPointers = 1002,
    reeNoExpression = 1003,
    reeCorruptedProgram = 1004,
    reeNoInputStringSpecified = 1005,
    reeOffsetMustBeGreaterThen0 = 1006,
    reeExecNextWithoutExec = 1007,
    reeGetInputStringWithoutInputString = 1008,
    reeDumpCorruptedOpcode = 1011,
    reeLoopStackExceeded = 1014,
    reeLoopWithoutEntry = 1015,
};

class ERegExpr : public Exception {
public:
    ERegExpr(const std::string& message, int errorCode, int compilerErrorPos)
        : Exception(message), ErrorCode(errorCode), CompilerErrorPos(compilerErrorPos) {}
    int ErrorCode;
    int CompilerErrorPos;  // 1-based; 0 for errors outside compilation
};

// Called when a search gave up because it ran out of steps (the pattern and
// the length of the text it was searching).
using RegExprBudgetHook = std::function<void(std::string_view expression, size_t inputLength)>;

class TRegExpr {
public:
    static constexpr int NSUBEXP = 15;  // the whole match and 14 groups
    static constexpr uint64_t kDefaultStepBudget = 10'000'000;

    TRegExpr();
    virtual ~TRegExpr();
    TRegExpr(const TRegExpr&) = delete;
    TRegExpr& operator=(const TRegExpr&) = delete;

    const std::string& Expression() const { return expression_; }
    void SetExpression(std::string_view expression);

    // Modifiers by index: 1 i, 2 r, 3 s, 4 g, 5 m, 6 x.  Other indexes raise 127.
    bool GetModifier(int index);
    void SetModifier(int index, bool value);
    // Letters i r s g m x in either case; letters after '-' are switched off.
    // Anything else raises 127 and leaves the modifiers as they were.
    void SetModifierStr(std::string_view modifiers);
    std::string GetModifierStr() const;

    // Compiles now; normally the first search does it.  Raises ERegExpr.
    void Compile();

    // Sets the input and searches from position 1.
    bool Exec(std::string_view input);
    // As Exec, but takes the text over without copying it: `input` is
    // exchanged with the engine's previous input, whose memory the caller can
    // reuse for the next text.
    bool ExecSwap(std::string& input);
    // Searches the current input from a 1-based position.
    bool ExecPos(int offset = 1);
    // Searches again after the last match (one byte further after an empty one).
    bool ExecNext();

    // A quick test that refuses most texts the expression cannot match:
    // false only when a search of `input` (with every byte c replaced by
    // map[c] when a map is given) would find nothing and could not run out of
    // steps.  Compiles the expression when needed; the map must stay valid
    // while the expression is unchanged.
    bool MightMatch(std::string_view input, const unsigned char* map = nullptr);

    const std::string& InputString();
    // 1-based start and length of sub-expression idx (0 = whole match); -1 when
    // idx is outside 0..14, there is no input, or the group took no part.
    int MatchPos(int idx = 0) const;
    int MatchLen(int idx = 0) const;
    std::string Match(int idx = 0) const;
    int SubExprMatchCount() const;  // highest group number that took part, -1 without a match

    // Raises ERegExpr with ErrorMsg's text ("(pos N)" appended for compile
    // errors).  A descendant may report differently and return.
    virtual void Error(int errorId);
    virtual std::string ErrorMsg(int errorId);
    // The last error code, cleared by reading it.
    int LastError();
    int CompilerErrorPos() const { return compilerErrorPos_; }

    // Steps a single search may take before it gives up with no match.
    void SetStepBudget(uint64_t steps) { stepBudget_ = steps; }
    uint64_t StepBudget() const { return stepBudget_; }
    // True when the last search stopped because the budget ran out.
    bool BudgetExceeded() const { return budgetExceeded_; }
    // Told each time a search gives up for want of steps.  The default (and
    // an empty hook) writes a line to the debug log.
    void SetBudgetHook(RegExprBudgetHook hook) { budgetHook_ = std::move(hook); }

    struct Program;

private:
    bool ExecPrim(size_t offset);
    bool MatchAt(size_t start, uint64_t& steps);
    void ClearMatches();
    void InvalidateProgram();

    std::string expression_;
    std::string input_;
    bool hasInput_ = false;
    bool hasMatch_ = false;
    uint8_t modifiers_ = 0;  // bit (index - 1)
    std::unique_ptr<Program> program_;
    std::array<int, NSUBEXP * 2> slots_{};  // 0-based [start, end) per group, -1 when unset
    int lastError_ = reeOk;
    int compilerErrorPos_ = 0;
    uint64_t stepBudget_ = kDefaultStepBudget;
    RegExprBudgetHook budgetHook_;
    bool budgetExceeded_ = false;
    bool compileFailed_ = false;
};

}  // namespace kv
