#include "script/name_graph.h"

#include <algorithm>
#include <utility>

#include "script/stack_effect.h"

namespace talvex::script {

NameGraph::NameGraph(const Script& script, std::vector<std::string> inputs)
    : script_(script), inputs_(std::move(inputs)), entries_(script.names.size()) {
    for (const std::string& input : inputs_) {
        const auto found = script.nameIndex.find(input);
        if (found != script.nameIndex.end()) entries_[static_cast<size_t>(found->second)].input = true;
    }
}

NameGraph::Failure NameGraph::Follow(int32_t index) {
    failure_ = {};
    Visit(index, index, 0);
    return failure_;
}

// A use of a name at a depth: the checks in the order evaluation meets
// them, then the name's program, each name it uses in turn. On a failure
// every name on the way up is left as not followed, so that a later walk
// from elsewhere (where it may fit) follows it afresh.
bool NameGraph::Visit(int32_t index, int32_t user, int depth) {
    const bool named = index >= 0 && static_cast<size_t>(index) < script_.names.size();
    Entry* entry = named ? &entries_[static_cast<size_t>(index)] : nullptr;
    const bool input = entry != nullptr && entry->input;
    const bool defined = named && script_.names[static_cast<size_t>(index)].defined;
    if (!input && defined && entry->onPath) return Fail(Stop::kCircular, index, user);
    if (depth > kMaximumNameDepth) return Fail(Stop::kTooDeep, index, user);
    if (input) {
        entry->reached = true;
        return true;
    }
    if (!defined) return Fail(Stop::kUndefined, index, user);
    if (entry->facts.done) {
        if (depth + entry->facts.height > kMaximumNameDepth) return Fail(Stop::kTooDeep, index, user);
        return true;
    }

    entry->onPath = true;
    Facts facts;
    facts.runnable = true;
    int32_t count = 0;
    for (const Instruction& instruction : script_.names[static_cast<size_t>(index)].program) {
        const StackEffect effect = EffectOf(instruction);
        facts.runnable = facts.runnable && effect.known && count >= effect.taken;
        int32_t held = count + effect.reach;
        if (instruction.kind == kOpSymbol) {
            // Visit may grow nothing: entries_ is sized once, so entry stays valid.
            if (!Visit(instruction.operand, index, depth + 1)) {
                entry->onPath = false;
                return false;
            }
            const Entry& used = entries_[static_cast<size_t>(instruction.operand)];
            if (!used.input) {
                facts.runnable = facts.runnable && used.facts.runnable;
                facts.height = std::max(facts.height, used.facts.height + 1);
                held = std::max(held, count + used.facts.stackPeak);
            } else {
                facts.height = std::max(facts.height, 1);
            }
        }
        facts.stackPeak = std::max(facts.stackPeak, held);
        count += effect.given - effect.taken;
    }
    facts.runnable = facts.runnable && count == 1;
    facts.done = true;
    entry->onPath = false;
    entry->facts = facts;
    return true;
}

bool NameGraph::Fail(Stop stop, int32_t index, int32_t user) {
    failure_ = {stop, NameOf(index), NameOf(user)};
    return false;
}

std::string NameGraph::NameOf(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < script_.names.size() ? script_.names[static_cast<size_t>(index)].name
                                                                            : std::string();
}

}  // namespace talvex::script
