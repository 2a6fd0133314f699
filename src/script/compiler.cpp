/*
 * Compiles script text made of "name = expression" statements into postfix programs kept on each
 * name's symbol. Compile lower-cases the text and reads one statement at a time. CompileStatement
 * gathers the expression's tokens, turning a leading sign into 0 ± x, then runs CheckSyntax,
 * CheckCall and ToPostfix in that order. ToPostfix's program must pass CheckProgram before it
 * becomes the symbol's program. Names live in script.names and are found through nameIndex, and
 * defined ones are also listed in script.symbols; ResetScript empties all three and enters the
 * defaults as constants.
 */
#include "script/compiler.h"

#include "script/builtins.h"
#include "script/stack_effect.h"

namespace talvex::script {

namespace {

// This is the previous kind before the first token. MayPrecedeOperand accepts it, so an expression
// may open with an operand or "(", while an infix operator there fails with a missing operand.
constexpr uint32_t kStart = 0xFFFFFFFFu;  // the "previous token" before the first

bool IsInfixOperator(uint32_t kind) {
    return kind == kTokenAdd || kind == kTokenSubtract || kind == kTokenMultiply || kind == kTokenDivide ||
           kind == kTokenPower;
}

bool EndsOperand(uint32_t kind) { return kind == kTokenClose || kind == kTokenNumber || kind == kTokenName; }

bool MayPrecedeOperand(uint32_t kind) {
    return kind == kStart || kind == kTokenOpen || kind == kTokenComma || IsInfixOperator(kind);
}

// Higher binds tighter. ToPostfix pops operators of equal precedence too, so each level groups
// from the left: a - b - c is (a - b) - c, and a power of a power groups the same way.
int Precedence(uint32_t kind) {
    switch (kind) {
    case kTokenAdd:
    case kTokenSubtract:
        return 1;
    case kTokenMultiply:
    case kTokenDivide:
        return 2;
    case kTokenPower:
        return 3;
    default:
        return 0;  // "(" and functions are never popped by an operator
    }
}

Token MakeNumber(double value) {
    Token token;
    token.kind = kTokenNumber;
    token.value = value;
    return token;
}

// A name is interned, so one used before its definition gets an undefined entry that FindSymbol
// ignores. A call's operand is its row in the built-in table.
Instruction ToInstruction(Script& script, const Token& token) {
    Instruction instruction;
    switch (token.kind) {
    case kTokenName:
        instruction.kind = kOpSymbol;
        instruction.operand = InternName(script, token.name);
        break;
    case kTokenNumber:
        instruction.kind = kOpNumber;
        instruction.number = token.value;
        break;
    case kTokenFunction:
        instruction.kind = kOpCall;
        instruction.operand = FindBuiltin(token.name.c_str());
        // CheckCall counted the arguments into the token.
        instruction.argumentCount = TruncateToInt32(token.value);
        break;
    default:
        instruction.kind = token.kind;  // an operator is its own opcode
        break;
    }
    return instruction;
}

}  // namespace

const char* DescribeCompileCode(int32_t code) {
    switch (code) {
#define TALVEX_COMPILE_TEXT(name, value, text) \
    case value:                                \
        return text;
        TALVEX_COMPILE_CODES(TALVEX_COMPILE_TEXT)
#undef TALVEX_COMPILE_TEXT
    default:
        return nullptr;
    }
}

// Simulates the value stack, where each step needs at least effect.taken values present. For "a b
// +" the depth runs 1, 2, 1 and passes; "a b" alone ends at 2 and fails.
bool CheckProgram(const Script& script, const std::vector<Instruction>& program) {
    int32_t depth = 0;
    for (const Instruction& instruction : program) {
        const StackEffect effect = EffectOf(instruction);
        if (!effect.known || depth < effect.taken) return false;
        if (instruction.kind == kOpSymbol &&
            (instruction.operand < 0 || static_cast<size_t>(instruction.operand) >= script.names.size()))
            return false;
        depth += effect.given - effect.taken;
    }
    return depth == 1;
}

// Always returns 0. The defaults become constant symbols: scale starts at 10, the centres at 0 and
// every grid at -1.
int32_t ResetScript(Script& script) {
    script.names.clear();
    script.nameIndex.clear();
    script.symbols.clear();
    // Room for the defaults and a few names of the script's own, made once:
    // growing the tables name by name cost more than the names.
    constexpr size_t kNames = 32;
    script.nameIndex.reserve(kNames);
    script.symbols.reserve(kNames);
    struct Default {
        const char* name;
        double value;
    };
    static const Default kDefaults[] = {
        {"pi", kScriptPi}, {"e", kScriptE},           {"xcenter", 0},      {"ycenter", 0},
        {"zcenter", 0},    {"scale", 10},             {"pmin", 0},         {"pmax", kFullTurn},
        {"qmin", 0},       {"qmax", kFullTurn},       {"tmin", 0},         {"tmax", kFullTurn},
        {"xgrid", -1},     {"ygrid", -1},             {"zgrid", -1},       {"pgrid", -1},
        {"qgrid", -1},     {"tgrid", -1},
    };
    for (const Default& d : kDefaults) SetConstant(script, d.name, d.value);
    return 0;
}

int32_t ErrorLine(const Script& script) { return script.lexer.line - 1; }

std::string CompileFailure(const Script& script, int32_t code) {
    const char* sentence = DescribeCompileCode(code);
    std::string text = "line " + std::to_string(ErrorLine(script) + 1) + ": " + (sentence != nullptr ? sentence : "failed");
    if (script.joiningComment > 0)
        text += " (the comment on line " + std::to_string(script.joiningComment) + " joins line " +
                std::to_string(script.joiningComment + 1) + " to it: put comments on lines of their own)";
    return text;
}

// An empty name, an unknown name and a name only interned by a use all give null.
const Symbol* FindSymbol(const Script& script, const std::string& name) {
    if (name.empty()) return nullptr;
    const auto found = script.nameIndex.find(name);
    if (found == script.nameIndex.end()) return nullptr;
    const Symbol& symbol = script.names[static_cast<size_t>(found->second)];
    return symbol.defined ? &symbol : nullptr;
}

int32_t InternName(Script& script, const std::string& name) {
    const auto found = script.nameIndex.find(name);
    if (found != script.nameIndex.end()) return found->second;
    // A new name's index is its position in names. A repeated name returns its first index and
    // adds nothing.
    const auto index = static_cast<int32_t>(script.names.size());
    Symbol& symbol = script.names.emplace_back();
    symbol.name = name;
    symbol.index = index;
    script.nameIndex.emplace(name, index);
    return index;
}

Symbol* DefineSymbol(Script& script, const std::string& name) {
    Symbol* symbol = &script.names[static_cast<size_t>(InternName(script, name))];
    // A name enters symbols only the first time, so a name defined twice is listed once. Its
    // program is cleared either way, and the later definition replaces the earlier one.
    if (!symbol->defined) {
        symbol->defined = true;
        script.symbols.push_back(symbol);
    }
    symbol->program.clear();
    return symbol;
}

int32_t SetConstant(Script& script, const std::string& name, double value) {
    Symbol* symbol = DefineSymbol(script, name);
    Instruction push;
    push.kind = kOpNumber;
    push.number = value;
    symbol->program.push_back(push);
    return 0;
}

namespace {

// Checks only the order of tokens; argument counts are left to CheckCall. A sign becomes 0 ± x
// only at the start, after "(" or after a comma. So 2 * -x arrives here as 2 * - x and fails with
// a missing operand.
int32_t CheckSyntax(const std::vector<Token>& list) {
    uint32_t previous = kStart;
    // For each open "(": whether it opens a call's argument list.
    std::vector<bool> openIsCall;
    for (const Token& token : list) {
        const uint32_t kind = token.kind;
        switch (kind) {
        case kTokenFunction:
            if (FindBuiltin(token.name.c_str()) < 0) return kCompileUnknownFunction;
            [[fallthrough]];
        case kTokenName:
        case kTokenNumber:
            if (!MayPrecedeOperand(previous)) return kCompileMisplaced;
            break;
        case kTokenOpen:
            if (previous == kTokenClose) return kCompileOpenAfterClose;
            if (previous == kTokenNumber || previous == kTokenName) return kCompileMisplaced;  // «2(x)»
            // Records whether this "(" directly follows a function name, so that a comma is later
            // accepted only inside a call.
            openIsCall.push_back(previous == kTokenFunction);
            break;
        case kTokenClose:
            // Rejects an empty "()", a close right after an operator as in "(a +", and a close
            // with nothing open.
            if (previous == kTokenOpen || IsInfixOperator(previous) || openIsCall.empty())
                return kCompileMisplacedClose;
            if (previous == kTokenComma) return kCompileMisplaced;
            openIsCall.pop_back();
            break;
        case kTokenComma:
            // Commas separate the arguments of a call and nothing else.
            if (!EndsOperand(previous) || openIsCall.empty() || !openIsCall.back()) return kCompileMisplaced;
            break;
        case kTokenAssign:
            return kCompileAssignInExpression;
        default:
            if (!IsInfixOperator(kind)) return kCompileMisplaced;
            if (!EndsOperand(previous)) return kCompileMissingOperand;
            break;
        }
        previous = kind;
    }
    if (!openIsCall.empty()) return kCompileUnclosed;
    if (IsInfixOperator(previous)) return kCompileMisplaced;
    return kCompileOk;
}

// Each comma counts only toward the innermost open group. In min(a, max(b, c)) each call therefore
// sees one comma and two arguments.
int32_t CheckCall(std::vector<Token>& list) {
    struct OpenGroup {
        int builtin;      // -1 for a parenthesised group
        size_t function;  // the call's Function token
        int commas;
    };
    std::vector<OpenGroup> open;
    int pendingBuiltin = -1;
    size_t pendingFunction = 0;
    // Calls are checked as they close, so a call nested in another is checked
    // before the call around it.
    for (size_t i = 0; i < list.size(); ++i) {
        switch (list[i].kind) {
        case kTokenFunction:
            // Held until the next "(" takes it. A "(" with no function pending opens a plain
            // group, marked -1.
            pendingBuiltin = FindBuiltin(list[i].name.c_str());
            pendingFunction = i;
            break;
        case kTokenOpen:
            open.push_back({pendingBuiltin, pendingFunction, 0});
            pendingBuiltin = -1;
            break;
        case kTokenComma:
            if (!open.empty()) ++open.back().commas;
            break;
        case kTokenClose: {
            if (open.empty()) break;
            const OpenGroup group = open.back();
            open.pop_back();
            if (group.builtin < 0) break;
            const BuiltinFunction& f = kBuiltins[group.builtin];
            const int arguments = group.commas + 1;
            // A variadic built-in called with fewer arguments than its row's count fails;
            // interpolation with four arguments gives kCompileArgumentCount.
            if (f.kind != kBuiltinVariadic ? arguments != f.kind : arguments < f.argumentCount)
                return kCompileArgumentCount;
            // The call carries its argument count into its instruction.
            list[group.function].value = arguments;
            break;
        }
        default:
            break;
        }
    }
    return kCompileOk;
}

// Converts infix tokens to postfix by the shunting-yard method. Operands go straight to program,
// while functions, "(" and operators wait as pointers into list, so list must not change until the
// loop ends. For a + b * c the output is a b c * +.
int32_t ToPostfix(Script& script, std::vector<Token>& list, std::vector<Instruction>& program) {
    std::vector<const Token*> operators;
    auto popToOutput = [&]() {
        program.push_back(ToInstruction(script, *operators.back()));
        operators.pop_back();
    };
    for (const Token& token : list) {
        switch (token.kind) {
        case kTokenName:
        case kTokenNumber:
            program.push_back(ToInstruction(script, token));
            break;
        case kTokenFunction:
        case kTokenOpen:
            operators.push_back(&token);
            break;
        case kTokenComma:
            while (!operators.empty() && operators.back()->kind != kTokenOpen) popToOutput();
            break;
        case kTokenClose:
            while (!operators.empty() && operators.back()->kind != kTokenOpen) popToOutput();
            if (!operators.empty()) operators.pop_back();
            // A "(" that opened a call leaves its function on top, and that function is emitted
            // after its arguments: cos(x) becomes x cos.
            if (!operators.empty() && operators.back()->kind == kTokenFunction) popToOutput();
            break;
        default:
            while (!operators.empty() && Precedence(operators.back()->kind) >= Precedence(token.kind))
                popToOutput();
            operators.push_back(&token);
            break;
        }
    }
    while (!operators.empty()) {
        if (operators.back()->kind == kTokenOpen) {
            operators.pop_back();
            continue;
        }
        popToOutput();
    }
    list.clear();
    // A program that would not leave exactly one value is discarded and reported as misplaced.
    if (program.empty() || !CheckProgram(script, program)) {
        program.clear();
        return kCompileMisplaced;
    }
    return kCompileOk;
}

int32_t CompileStatement(Script& script) {
    LexerState& lexer = script.lexer;
    // The name is defined, and its program cleared, before its expression is read.
    Symbol* symbol = DefineSymbol(script, lexer.token.name);
    if (NextToken(lexer) != kLexOk || lexer.token.kind != kTokenAssign) return kCompileNoAssign;

    std::vector<Token> list;
    for (;;) {
        // A lexing failure inside the expression rejects the statement: the
        // offending text is never compiled.
        if (NextToken(lexer) != kLexOk) return kCompileLexical;
        const Token& token = lexer.token;
        if (token.kind == kTokenSeparator || token.kind == kTokenEnd) break;
        const bool sign = token.kind == kTokenAdd || token.kind == kTokenSubtract;
        // -x becomes 0 - x, and min(-a, b) becomes min(0 - a, b).
        if (sign && (list.empty() || list.back().kind == kTokenOpen || list.back().kind == kTokenComma))
            list.push_back(MakeNumber(0.0));  // a unary sign is 0 + x or 0 - x
        list.push_back(token);
    }
    int32_t result = CheckSyntax(list);
    if (result != kCompileOk) return result;
    result = CheckCall(list);
    if (result != kCompileOk) return result;
    std::vector<Instruction> program;
    result = ToPostfix(script, list, program);
    if (result != kCompileOk) return result;
    symbol->program = std::move(program);
    return kCompileOk;
}

}  // namespace

// text must be writable. ASCII capitals are lowered in place, so names and built-ins match
// whatever case they were written in.
int32_t Compile(Script& script, char* text) {
    LexerState& lexer = script.lexer;
    lexer.cursor = text;
    lexer.line = 1;
    script.joiningComment = 0;
    for (char* p = text; *p != '\0'; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + ('a' - 'A'));

    int32_t result = kCompileOk;
    while (*lexer.cursor != '\0') {
        if (NextToken(lexer) != kLexOk) {
            result = kCompileLexical;
            break;
        }
        const uint32_t kind = lexer.token.kind;
        if (kind == kTokenEnd) break;
        if (kind == kTokenSeparator) continue;
        // A statement must begin with a name. A built-in's name in that place is reported as an
        // unknown function, not as misplaced.
        if (kind == kTokenFunction) {
            result = kCompileUnknownFunction;
            break;
        }
        if (kind != kTokenName) {
            result = kCompileMisplaced;
            break;
        }
        // A statement ends at the first separator, so it stands on one line:
        // the line where it began is the line that failed, whatever the
        // lexer read past its end.
        const int32_t statementLine = lexer.line;
        // Reset for each statement, so a failure names only a comment met while reading that
        // statement.
        lexer.commentLine = 0;
        result = CompileStatement(script);
        if (result != kCompileOk) {
            // A comment read within the statement ended a line of it: the
            // next line was joined to it, which the failure is likely of.
            script.joiningComment = lexer.commentLine;
            lexer.line = statementLine;
            break;
        }
    }
    return result;
}

}  // namespace talvex::script
