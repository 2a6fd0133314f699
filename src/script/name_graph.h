// The names a script's programs use, followed from the names asked for, each
// name once however often it is used.
//
// Evaluating a name follows every name its program uses, where it is used,
// and each of theirs: a name shared many times over would be followed an
// exponential number of times. What matters of a name for the analysis of
// "x", "y" and "z", for deciding whether its evaluation succeeds and for
// building its block program depends on the programs alone, so it is found
// once per name here and read by all three.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/script.h"

namespace talvex::script {

class NameGraph {
public:
    // What stopped a walk of the names: the first failure met, in the order
    // evaluation meets them.
    enum class Stop : uint8_t {
        kNone,
        kUndefined,  // a name used but never defined (nor an input)
        kCircular,   // a name used while its own program is being followed
        kTooDeep,    // names nested more than kMaximumNameDepth levels
    };
    struct Failure {
        Stop stop = Stop::kNone;
        std::string name;  // the name where it stopped
        std::string user;  // the name whose program uses it
    };

    // What is known of a name followed to its end.
    struct Facts {
        bool done = false;  // followed without failure: defined, no cycle below
        // Its program and every program below pass the rule of the stack, so
        // it can run.
        bool runnable = false;
        // The most levels of names below it: 0 for a constant (a program of
        // one number) and for an input, 1 for a program of constants, inputs
        // and numbers.
        int32_t height = 0;
        // The most values its evaluation holds at once above the count it
        // started from, the names below included.
        int32_t stackPeak = 0;
    };

    // inputs are names given a value from outside (free variables): leaves,
    // whatever the script says of them.
    NameGraph(const Script& script, std::vector<std::string> inputs);

    // Follows a name (an index into the script's names, used at depth 0)
    // and every name below it. A name followed to its end before is not
    // followed again: its height tells whether it fits at this depth.
    Failure Follow(int32_t index);

    const Facts& Of(int32_t index) const { return entries_[static_cast<size_t>(index)].facts; }
    bool IsInput(int32_t index) const { return entries_[static_cast<size_t>(index)].input; }
    // Whether a name followed so far uses the input.
    bool Reached(int32_t index) const { return entries_[static_cast<size_t>(index)].reached; }

    const Script& script() const { return script_; }
    const std::vector<std::string>& inputs() const { return inputs_; }

private:
    struct Entry {
        bool input = false;
        bool reached = false;
        bool onPath = false;  // being followed: a use of it now is circular
        Facts facts;
    };

    bool Visit(int32_t index, int32_t user, int depth);
    bool Fail(Stop stop, int32_t index, int32_t user);
    std::string NameOf(int32_t index) const;

    const Script& script_;
    std::vector<std::string> inputs_;
    std::vector<Entry> entries_;  // by name index
    Failure failure_;
};

}  // namespace talvex::script
