// Whether evaluating a name succeeds, and with which code it fails, decided
// from the programs alone.
//
// Evaluating a name runs its program on a stack of at most 999 pending
// values and follows each name it uses, where it is used, at most 1000
// levels deep. How many values that holds at once and how deep it goes
// depend on the programs only, never on the values (there are no branches),
// so the outcome of an evaluation is known before anything is computed: this
// is what lets the block program compute only what succeeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result_codes.h"
#include "script/name_graph.h"
#include "script/script.h"

namespace talvex::script {

class EvaluationCheck {
public:
    // The names' graph holds the inputs, names given a value from outside
    // (free variables): they count as defined constants, whatever the script
    // says of them. The check follows names through it, and what it learns
    // of a name serves every later check and the block program's builder.
    explicit EvaluationCheck(NameGraph& names) : names_(names) {}

    // What evaluating the name from an empty stack gives: 0; 15 when it is
    // neither a defined symbol nor an input; 2 when a name used inside fails
    // (undefined, or its own evaluation finds the stack full); 16 when the
    // stack fills at this level or names nest more than 1000 levels deep.
    int32_t Check(const std::string& name);

private:
    int32_t Walk(int32_t index, int depth, int32_t base);

    NameGraph& names_;
};

}  // namespace talvex::script
