/*
 * Finds which variable letters the definitions of x, y and z finally rest on, and the range each
 * such free variable spans. BuildDependencies treats each letter the script leaves undefined as an
 * allowed leaf, follows x, y and z through a NameGraph, and keeps the first failure as a code and
 * words. GetFreeVariable then picks the n-th free letter in x, y, z, p, q, t order.
 * DescribeVariable reads that letter's three settings, with it and the letters before it held at
 * 0.
 */
#include "script/dependencies.h"

#include "script/compiler.h"
#include "script/name_graph.h"
#include "script/settings.h"
#include "script/stack_effect.h"

namespace talvex::script {

namespace {

constexpr const char* kVariableNames[kVariableCount] = {"x", "y", "z", "p", "q", "t"};

// The code and the words of the first failure among the names.
int32_t CodeOf(const NameGraph::Failure& failure, std::string& cause) {
    // A circular definition whose name and user are the same reads as self-defined, as in a = a +
    // 1; otherwise the two names are given as a pair. kNone gives kOk and leaves cause untouched.
    switch (failure.stop) {
    case NameGraph::Stop::kCircular:
        cause = failure.name == failure.user
                    ? "'" + failure.name + "' is defined in terms of itself"
                    : "'" + failure.name + "' and '" + failure.user + "' are defined in terms of each other";
        return kCalculationCircular;
    case NameGraph::Stop::kTooDeep:
        cause = "names are nested more than " + std::to_string(kMaximumNameDepth) + " levels deep below '" +
                failure.name + "'";
        return kCalculationTooDeep;
    case NameGraph::Stop::kUndefined:
        cause = "'" + failure.name + "' is used but never defined";
        return kCalculationUndefinedName;
    case NameGraph::Stop::kNone:
        break;
    }
    return kOk;
}

}  // namespace

const char* VariableName(int variable) {
    // An index out of range gives an empty string.
    return variable >= 0 && variable < kVariableCount ? kVariableNames[variable] : "";
}

Dependencies BuildDependencies(const Script& script) {
    Dependencies found;
    // The variable letters the script leaves undefined are the leaves its
    // names may end in; any other undefined name is a failure.
    std::vector<std::string> letters;
    for (const char* letter : kVariableNames)
        if (FindSymbol(script, letter) == nullptr) letters.emplace_back(letter);
    NameGraph names(script, letters);
    // Only x, y and z are followed, and one absent from the name table is itself free. The first
    // failure ends the loop, so later coordinates go unfollowed.
    for (int v = kVariableX; v <= kVariableZ; ++v) {
        const auto entry = script.nameIndex.find(kVariableNames[v]);
        if (entry == script.nameIndex.end()) {
            found.freeVariables[static_cast<size_t>(v)] = true;
            continue;
        }
        const NameGraph::Failure failure = names.Follow(entry->second);
        if (failure.stop == NameGraph::Stop::kNone) continue;
        found.code = CodeOf(failure, found.cause);
        break;
    }
    // This runs even after a failure, so the flags cover what was reached before it.
    for (int v = 0; v < kVariableCount; ++v) {
        const auto entry = script.nameIndex.find(kVariableNames[v]);
        if (entry != script.nameIndex.end() && names.IsInput(entry->second) && names.Reached(entry->second))
            found.freeVariables[static_cast<size_t>(v)] = true;
    }
    return found;
}

std::string FreeVariableNames(const Dependencies& dependencies) {
    std::string names;
    for (int v = 0; v < kVariableCount; ++v)
        if (dependencies.freeVariables[static_cast<size_t>(v)])
            names += (names.empty() ? "" : ", ") + std::string(kVariableNames[v]);
    return names;
}

// With x and p free and n = 2, p is described with x and p at 0, giving kOk. With only x free, the
// result stays kOnlyOneFreeVariable. A third free letter turns success into
// kCalculationTooManyFreeVariables. A failing description returns at once.
int32_t GetFreeVariable(const Script& script, const Dependencies& dependencies, int n, VariableRange& range,
                        std::string* cause) {
    if (n != 1 && n != 2) return kNoFreeVariable;
    int32_t result = kOnlyOneFreeVariable;
    int counted = 0;
    std::vector<std::string> inputs;
    for (int v = 0; v < kVariableCount; ++v) {
        if (!dependencies.freeVariables[static_cast<size_t>(v)]) continue;
        ++counted;
        if (counted <= n) inputs.push_back(kVariableNames[v]);
        if (counted == n) {
            result = DescribeVariable(script, v, inputs, range, cause);
            if (result != kOk) return result;
        } else if (counted > 2) {
            result = kCalculationTooManyFreeVariables;
        }
    }
    return counted == 0 ? kNoFreeVariable : result;
}

int32_t DescribeVariable(const Script& script, int variable, const std::vector<std::string>& inputs,
                         VariableRange& range, std::string* cause) {
    // The settings of each variable, in the order in which they are read.
    struct Settings {
        const char* names[3];
    };
    static const Settings kSettings[kVariableCount] = {
        {{"scale", "xcenter", "xgrid"}}, {{"scale", "ycenter", "ygrid"}}, {{"scale", "zcenter", "zgrid"}},
        {{"pmin", "pmax", "pgrid"}},     {{"qmin", "qmax", "qgrid"}},     {{"tmin", "tmax", "tgrid"}},
    };
    // variable indexes kSettings directly, so it must be one of the six letters.
    const Settings& settings = kSettings[variable];
    double values[3];
    const int32_t result =
        ReadSettings(script, inputs, {settings.names[0], settings.names[1], settings.names[2]}, values, cause);
    if (result != kOk) return result;
    range.variable = variable;
    if (variable <= kVariableZ) {
        // A coordinate runs over its centre plus and minus half the scale.
        const double half = values[0] * 0.5;
        range.minimum = values[1] - half;
        range.maximum = values[1] + half;
    } else {
        range.minimum = values[0];
        range.maximum = values[1];
    }
    range.grid = values[2];
    return kOk;
}

}  // namespace talvex::script
