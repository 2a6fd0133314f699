#include "script/evaluation_check.h"

#include "script/stack_effect.h"

namespace talvex::script {

namespace {

// Names nested deeper than allowed: passed up unchanged through every level
// and told as kCalculationTooDeep at the top, where every other failure of a
// name below is a failed name.
constexpr int32_t kNestedTooDeep = -kCalculationTooDeep;

// Whether evaluating a name followed to its end succeeds when it is used at
// the depth with base values held: its reach is the same wherever it is
// used.
bool Fits(const NameGraph::Facts& facts, int depth, int32_t base) {
    return facts.done && facts.runnable && base + facts.stackPeak < kStackCapacity &&
           depth + facts.height <= kMaximumNameDepth;
}

}  // namespace

int32_t EvaluationCheck::Check(const std::string& name) {
    // An input is its value, whether or not a program uses its name.
    for (const std::string& input : names_.inputs())
        if (input == name) return kOk;
    const Script& script = names_.script();
    const auto found = script.nameIndex.find(name);
    if (found == script.nameIndex.end()) return kCalculationUnknownSymbol;
    const int32_t index = found->second;
    const Symbol& symbol = script.names[static_cast<size_t>(index)];
    if (!symbol.defined) return kCalculationUnknownSymbol;
    // A constant is its number, asked for directly: nothing is pushed.
    if (symbol.IsConstant()) return kOk;
    names_.Follow(index);
    if (Fits(names_.Of(index), 0, 0)) return kOk;
    const int32_t result = Walk(index, 0, 0);
    return result == kNestedTooDeep ? kCalculationTooDeep : result;
}

// Follows the program of a name that fails, started with base values held
// at the given depth, as evaluation does, each name where it is used, until
// the failure and its code come out where evaluation meets them. A name
// whose evaluation fits where it is used is not followed: it succeeds there.
int32_t EvaluationCheck::Walk(int32_t index, int depth, int32_t base) {
    if (depth > kMaximumNameDepth) return kNestedTooDeep;
    const Script& script = names_.script();
    const Symbol& symbol = script.names[static_cast<size_t>(index)];
    int32_t count = base;
    for (const Instruction& instruction : symbol.program) {
        const StackEffect effect = EffectOf(instruction);
        // A program that no compiler makes cannot be run: it fails as a name.
        if (!effect.known || count - base < effect.taken) return kCalculationFailedName;
        if (instruction.kind != kOpSymbol) {
            if (FillsStack(count, effect)) return kCalculationTooDeep;
            count += effect.given - effect.taken;
            continue;
        }
        const int32_t used = instruction.operand;
        if (used < 0 || static_cast<size_t>(used) >= script.names.size()) return kCalculationFailedName;
        const Symbol& name = script.names[static_cast<size_t>(used)];
        const bool input = names_.IsInput(used);
        if (!input && !name.defined) return kCalculationFailedName;
        // A constant is pushed by a program of its own one level down, which
        // fails with the stack full as a name does.
        if (input || name.IsConstant()) {
            if (depth + 1 > kMaximumNameDepth) return kNestedTooDeep;
            if (FillsStack(count, effect)) return kCalculationFailedName;
            ++count;
            continue;
        }
        if (!Fits(names_.Of(used), depth + 1, count)) {
            const int32_t result = Walk(used, depth + 1, count);
            if (result == kNestedTooDeep) return kNestedTooDeep;
            if (result != kOk) return kCalculationFailedName;
        }
        if (FillsStack(count, effect)) return kCalculationTooDeep;
        ++count;
    }
    return count == base + 1 ? kOk : kCalculationFailedName;
}

}  // namespace talvex::script
