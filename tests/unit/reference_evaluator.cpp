/*
 * Checks the library's slot calculation against a slower, plainly written reference.
 * ReferenceEvaluator runs a symbol's compiled program on a value stack, descending into the names
 * it uses up to kMaximumNameDepth, with optional inputs that shadow names and an optional
 * instruction budget. Collect walks name references from x, y and z to find free variables and
 * cycles. PlanSlot then reads the box settings and each free variable's range. ReferenceSource
 * feeds the evaluator sample by sample. CompareSlot requires the same code, the same ranges and
 * bit-identical geometry from both sides.
 */
#include "reference_evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "script/builtins.h"
#include "script/compiler.h"
#include "script/operators.h"

// Clang names AddressSanitizer through __has_feature, GCC through a macro.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVEX_HAS_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef TALVEX_HAS_ADDRESS_SANITIZER
#define TALVEX_HAS_ADDRESS_SANITIZER 0
#endif

namespace talvex::reference {

using namespace script;

namespace {

// Names nested too deep: passed up unchanged, 16 at the top.
constexpr int32_t kNested = -16;

}  // namespace

// isInput_ and inputValue_ have one zeroed entry per script name, so Run can look an input up by
// operand without a search.
ReferenceEvaluator::ReferenceEvaluator(const Script& script)
    : script_(script), isInput_(script.names.size(), 0), inputValue_(script.names.size(), 0.0) {}

void ReferenceEvaluator::SetInput(const std::string& name, double value) { SetInputValue(InputNumber(name), value); }

// Asking again for a name returns its first number. A name absent from the script still gets a
// number with index -1, so Evaluate can return its value although no program can read it.
int32_t ReferenceEvaluator::InputNumber(const std::string& name) {
    for (size_t i = 0; i < inputs_.size(); ++i)
        if (inputs_[i].name == name) return static_cast<int32_t>(i);
    const auto found = script_.nameIndex.find(name);
    const int32_t index = found != script_.nameIndex.end() ? found->second : -1;
    // From here on, Run pushes the input's value for this name instead of running the name's
    // program.
    if (index >= 0) isInput_[static_cast<size_t>(index)] = 1;
    inputs_.push_back({name, index, 0.0});
    return static_cast<int32_t>(inputs_.size() - 1);
}

void ReferenceEvaluator::SetInputValue(int32_t number, double value) {
    Input& input = inputs_[static_cast<size_t>(number)];
    input.value = value;
    if (input.index >= 0) inputValue_[static_cast<size_t>(input.index)] = value;
}

// Inputs come first, so an input hides a symbol of the same name.
int32_t ReferenceEvaluator::Evaluate(const std::string& name, double& out) {
    for (const Input& input : inputs_) {
        if (input.name == name) {
            out = input.value;
            return 0;
        }
    }
    return EvaluateSymbol(FindSymbol(script_, name), out);
}

int32_t ReferenceEvaluator::EvaluateSymbol(const Symbol* symbol, double& out) {
    // An unknown symbol gives 15.
    if (symbol == nullptr) return 15;
    // The stack starts empty for each top-level evaluation and is emptied again afterwards, so a
    // failed run leaves nothing for the next one.
    count_ = 0;
    double value = 0;
    const int32_t result = Run(*symbol, 0, value);
    count_ = 0;
    if (result == 0) out = value;
    return result == kNested ? 16 : result;
}

void ReferenceEvaluator::Execute(const Instruction& instruction, const StackEffect& effect) {
    if (instruction.kind == kOpNumber) {
        values_[static_cast<size_t>(count_++)] = instruction.number;
        return;
    }
    // The operands are the top effect.taken values, and the result replaces the first of them. For
    // example, with count_ 5 and two taken, values_[3] and values_[4] are combined into values_[3]
    // and count_ becomes 4. A variadic call receives the first operand plus taken - 1 more.
    const int32_t first = count_ - effect.taken;
    double* arguments = values_.data() + first;
    if (instruction.kind == kOpCall) {
        const BuiltinFunction& f = kBuiltins[instruction.operand];
        if (f.kind == kBuiltinUnary) arguments[0] = f.unary(arguments[0]);
        else if (f.kind == kBuiltinBinary) arguments[0] = f.binary(arguments[0], arguments[1]);
        else arguments[0] = f.variadic(arguments[0], effect.taken - 1, arguments + 1);
    } else {
        arguments[0] = ApplyOperator(instruction.kind, arguments[0], arguments[1]);
    }
    count_ = first + 1;
}

int32_t ReferenceEvaluator::Run(const Symbol& symbol, int depth, double& out) {
    // This depth failure passes up through every enclosing Run unchanged and only becomes 16 in
    // EvaluateSymbol.
    if (depth > kMaximumNameDepth) return kNested;
    const int32_t base = count_;
    for (const Instruction& instruction : symbol.program) {
        // A negative budget means no limit. A budget of 3 lets three instructions run, and the
        // fourth returns kOverBudget.
        if (budget_ >= 0 && budget_-- == 0) return kOverBudget;
        const StackEffect effect = EffectOf(instruction);
        // Operands are counted only above this run's base, so a nested program can never consume
        // its caller's values.
        if (!effect.known || count_ - base < effect.taken) return 2;
        if (instruction.kind != kOpSymbol) {
            if (FillsStack(count_, effect)) return 16;
            Execute(instruction, effect);
            continue;
        }
        // An operand outside the name table fails as a malformed program (2), not as an overflow.
        if (instruction.operand < 0 || static_cast<size_t>(instruction.operand) >= script_.names.size()) return 2;
        const auto index = static_cast<size_t>(instruction.operand);
        const Symbol& name = script_.names[index];
        double value = 0;
        // Inputs and constants are pushed directly, with no recursion, but they keep the depth and
        // stack checks that running a constant's one-number program one level down would make.
        if (isInput_[index] != 0 || (name.defined && name.IsConstant())) {
            // The one-number program of a constant, run one level down: its
            // push fills the stack there, which fails here as a name.
            if (depth + 1 > kMaximumNameDepth) return kNested;
            if (FillsStack(count_, effect)) return 2;
            value = isInput_[index] != 0 ? inputValue_[index] : name.ConstantValue();
        } else {
            // A failure inside a called name becomes 2 for the caller. Only depth and budget
            // failures keep their codes.
            if (!name.defined) return 2;
            const int32_t result = Run(name, depth + 1, value);
            if (result == kNested || result == kOverBudget) return result;
            if (result != 0) return 2;
            if (FillsStack(count_, effect)) return 16;
        }
        values_[static_cast<size_t>(count_++)] = value;
    }
    // A program must leave exactly one value above its base. That value is popped, so the stack
    // returns to base.
    if (count_ != base + 1) return 2;
    out = values_[static_cast<size_t>(--count_)];
    return 0;
}

namespace {

// Depth-first walk from a name. A name with no symbol counts as a free variable only if it is one
// of the letters "xyzpqt", marked at its position there; any other unknown name gives 17. A name
// already on the path is a cycle (19). The first nonzero result ends the walk.
int32_t Collect(const Script& script, const std::string& name, std::vector<std::string>& path, int depth,
                std::array<bool, kVariableCount>& free) {
    if (depth > kMaximumNameDepth) return 16;
    const Symbol* symbol = FindSymbol(script, name);
    if (symbol == nullptr) {
        const size_t variable = std::string("xyzpqt").find(name);
        if (name.size() != 1 || variable == std::string::npos) return 17;
        free[variable] = true;
        return 0;
    }
    std::vector<std::string> children;
    for (const Instruction& instruction : symbol->program) {
        if (instruction.kind != kOpSymbol) continue;
        const std::string& referred = script.names[static_cast<size_t>(instruction.operand)].name;
        // A name used twice in one program is walked only once.
        if (std::find(children.begin(), children.end(), referred) != children.end()) continue;
        if (std::find(path.begin(), path.end(), referred) != path.end()) return 19;
        children.push_back(referred);
        path.push_back(referred);
        const int32_t result = Collect(script, referred, path, depth + 1, free);
        path.pop_back();
        if (result != 0) return result;
    }
    return 0;
}

// Reads the settings in order with the inputs at 0: the first failure's code.
int32_t ReadSettings(const Script& script, const std::vector<std::string>& inputs,
                     const std::vector<std::string>& names, double* values) {
    // Each call builds a fresh evaluator, so earlier reads leave no inputs or stack behind.
    ReferenceEvaluator evaluator(script);
    for (const std::string& input : inputs) evaluator.SetInput(input, 0);
    for (size_t i = 0; i < names.size(); ++i)
        if (const int32_t result = evaluator.Evaluate(names[i], values[i]); result != 0) return result;
    return 0;
}

}  // namespace

// The path starts with the root, so a script in which x refers to itself reports 19.
int32_t CollectDependencies(const Script& script, std::array<bool, kVariableCount>& free) {
    for (const char* top : {"x", "y", "z"}) {
        std::vector<std::string> path{top};
        if (const int32_t result = Collect(script, top, path, 0, free); result != 0) return result;
    }
    return 0;
}

// Failures are checked in order: dependencies first, then the box settings, then each variable's
// settings. The box values are read only for their failure codes.
SlotPlan PlanSlot(const Script& script) {
    SlotPlan plan;
    std::array<bool, kVariableCount> free{};
    if ((plan.code = CollectDependencies(script, free)) != 0) return plan;
    double box[4];
    if ((plan.code = ReadSettings(script, {}, {"scale", "xcenter", "ycenter", "zcenter"}, box)) != 0) return plan;
    std::vector<int> variables;
    for (int v = 0; v < kVariableCount; ++v)
        if (free[static_cast<size_t>(v)]) variables.push_back(v);
    std::vector<std::string> inputs;
    // inputs grows with each variable, so the second variable's settings are read with both
    // variables as inputs at 0.
    for (size_t n = 0; n < variables.size() && n < 2; ++n) {
        const int v = variables[n];
        inputs.push_back(VariableName(v));
        const std::string letter = VariableName(v);
        const bool coordinate = v <= kVariableZ;
        const std::vector<std::string> names =
            coordinate ? std::vector<std::string>{"scale", letter + "center", letter + "grid"}
                       : std::vector<std::string>{letter + "min", letter + "max", letter + "grid"};
        double values[3];
        if ((plan.code = ReadSettings(script, inputs, names, values)) != 0) return plan;
        VariableRange range;
        range.variable = v;
        // A coordinate spans its centre plus or minus half the scale. For example, scale 4 and
        // xcenter 1 give -1 .. 3. Other variables use their min and max directly.
        range.minimum = coordinate ? values[1] - values[0] * 0.5 : values[0];
        range.maximum = coordinate ? values[1] + values[0] * 0.5 : values[1];
        range.grid = values[2];
        plan.parameters.push_back(range);
        // With more than two free variables, code 18 is returned only after the first variable's
        // settings have read without failure, so an earlier failure's code wins.
        if (variables.size() > 2) {
            plan.code = 18;
            plan.parameters.clear();
            return plan;
        }
    }
    return plan;
}

ReferenceSource::ReferenceSource(const Script& script, const std::vector<VariableRange>& parameters, int64_t budget)
    : evaluator_(script) {
    // Each parameter becomes an input of the evaluator, numbered in the order of parameters.
    for (const VariableRange& parameter : parameters) inputs_.push_back(evaluator_.InputNumber(VariableName(parameter.variable)));
    static const char* const kAxes[3] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis) {
        axisInput_[axis] = -1;
        for (size_t p = 0; p < parameters.size(); ++p)
            if (std::string(VariableName(parameters[p].variable)) == kAxes[axis]) axisInput_[axis] = static_cast<int32_t>(p);
        axisSymbol_[axis] = FindSymbol(script, kAxes[axis]);
    }
    // Until an axis has evaluated once, a failing sample yields NaN.
    std::fill_n(previous_, 3, std::numeric_limits<double>::quiet_NaN());
    evaluator_.SetBudget(budget);
}

// For each sample, the inputs are set first, then each axis is evaluated. A failed evaluation
// repeats the axis's last good value. The coordinate pointers stay valid only until the next
// Compute.
void ReferenceSource::Compute(const double* const* parameters, int count, const double** coordinates) {
    for (int axis = 0; axis < 3; ++axis) columns_[axis].assign(static_cast<size_t>(count), 0.0);
    for (int i = 0; i < count; ++i) {
        for (size_t p = 0; p < inputs_.size(); ++p) evaluator_.SetInputValue(inputs_[p], parameters[p][i]);
        for (int axis = 0; axis < 3; ++axis) {
            double value = 0;
            const int32_t input = axisInput_[axis];
            const int32_t result =
                input >= 0 ? (value = parameters[input][i], 0) : evaluator_.EvaluateSymbol(axisSymbol_[axis], value);
            if (result == ReferenceEvaluator::kOverBudget) overBudget_ = true;
            if (result == 0) previous_[axis] = value;
            columns_[axis][static_cast<size_t>(i)] = previous_[axis];
        }
    }
    for (int axis = 0; axis < 3; ++axis) coordinates[axis] = columns_[axis].data();
}

}  // namespace talvex::reference

namespace talvex::reference {

namespace {

template <typename Number>
bool Same(Number a, Number b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// Indices and counts must match exactly, and every vertex field must match under Same.
bool SameGeometry(const graph::SlotGeometry& a, const graph::SlotGeometry& b) {
    if (a.kind != b.kind || a.samplesU != b.samplesU || a.samplesV != b.samplesV || a.indices != b.indices ||
        a.vertices.size() != b.vertices.size())
        return false;
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        const auto &p = a.vertices[i], &q = b.vertices[i];
        if (!Same(p.x, q.x) || !Same(p.y, q.y) || !Same(p.z, q.z) || !Same(p.tu, q.tu) || !Same(p.tv, q.tv))
            return false;
    }
    return true;
}

SlotComparison CompareSlot(const script::Script& script, bool leftHanded, int64_t budget) {
    SlotComparison comparison;
    graph::SlotCalculation calculation(script, leftHanded);
    comparison.code = calculation.Prepare();
    const SlotPlan plan = PlanSlot(script);
    // A code mismatch is the difference. Equal nonzero codes count as agreement, with nothing
    // further compared.
    if (comparison.code != plan.code) {
        comparison.difference = "codes differ: " + std::to_string(comparison.code) + " against " + std::to_string(plan.code);
        return comparison;
    }
    if (comparison.code != 0) return comparison;
    const std::vector<script::VariableRange> parameters = calculation.Parameters();
    bool sameRanges = parameters.size() == plan.parameters.size();
    for (size_t p = 0; sameRanges && p < parameters.size(); ++p) {
        const script::VariableRange &a = parameters[p], &b = plan.parameters[p];
        sameRanges = a.variable == b.variable && Same(a.minimum, b.minimum) && Same(a.maximum, b.maximum) &&
                     Same(a.grid, b.grid);
    }
    if (!sameRanges) {
        comparison.difference = "free variables or ranges differ";
        return comparison;
    }
    // Kept from one comparison to the next, as a control keeps its slots':
    // sampling must not depend on what they held, and a fuzzer's every run
    // would otherwise fault in and zero fresh pages for both. Not under
    // AddressSanitizer unless vectors tell it where their elements end: a
    // vector's room beyond its size is memory it does not otherwise police,
    // so a read past a row's end would land, unreported, in what an earlier
    // input left there; fresh vectors end where their samples do.
#if (defined(__SANITIZE_ADDRESS__) || TALVEX_HAS_ADDRESS_SANITIZER) && !defined(_GLIBCXX_SANITIZE_VECTOR)
    graph::SlotGeometry library, reference;
#else
    static thread_local graph::SlotGeometry library, reference;
#endif
    // The library samples with its own evaluation, then again through the reference source, into
    // the other geometry.
    calculation.Sample(library);
    ReferenceSource source(script, plan.parameters, budget);
    calculation.Sample(reference, source);
    // A reference run that ran out of budget cannot be trusted, so the comparison is marked not
    // made rather than failed.
    if (source.OverBudget()) {
        comparison.compared = false;
        return comparison;
    }
    if (!SameGeometry(library, reference)) comparison.difference = "geometry differs";
    return comparison;
}

}  // namespace talvex::reference
