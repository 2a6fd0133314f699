/*
 * Holds the table of the script's built-in functions and the integer truncation they share. Each
 * row gives a name, a calling kind, an argument count and the one function pointer that fits that
 * kind. The compiler finds a row by name through FindBuiltin and stores the row index in a call
 * instruction. A compile-time check ties each row to its BuiltinRow constant, so moving a row
 * without moving its constant stops the build.
 */
#include "script/builtins.h"

#include <cmath>
#include <cstring>

#include "script/builtin_math.h"
#include "script/splines.h"

namespace talvex::script {

namespace {

using namespace math;

double Round(double x) { return TruncateToInt32(x); }

}  // namespace

// In each row only the pointer matching the kind is set. For a variadic row the count is the
// fewest arguments CheckCall accepts: five for bspline, seven for betaspline.
constexpr BuiltinFunction kBuiltins[kBuiltinCount] = {
    {"cos", kBuiltinUnary, 1, Cos, nullptr, nullptr},
    {"sin", kBuiltinUnary, 1, Sin, nullptr, nullptr},
    {"tan", kBuiltinUnary, 1, Tan, nullptr, nullptr},
    {"arccos", kBuiltinUnary, 1, ArcCos, nullptr, nullptr},
    {"arcsin", kBuiltinUnary, 1, ArcSin, nullptr, nullptr},
    {"arctan", kBuiltinUnary, 1, ArcTan, nullptr, nullptr},
    {"cosh", kBuiltinUnary, 1, Cosh, nullptr, nullptr},
    {"sinh", kBuiltinUnary, 1, Sinh, nullptr, nullptr},
    {"tanh", kBuiltinUnary, 1, Tanh, nullptr, nullptr},
    {"exp", kBuiltinUnary, 1, Exp, nullptr, nullptr},
    {"abs", kBuiltinUnary, 1, Abs, nullptr, nullptr},
    {"deg", kBuiltinUnary, 1, Deg, nullptr, nullptr},
    {"rad", kBuiltinUnary, 1, Rad, nullptr, nullptr},
    {"ln", kBuiltinUnary, 1, Ln, nullptr, nullptr},
    {"sqrt", kBuiltinUnary, 1, Sqrt, nullptr, nullptr},
    {"floor", kBuiltinUnary, 1, Floor, nullptr, nullptr},
    {"ceil", kBuiltinUnary, 1, Ceil, nullptr, nullptr},
    {"round", kBuiltinUnary, 1, Round, nullptr, nullptr},
    {"min", kBuiltinBinary, 2, nullptr, Min, nullptr},
    {"max", kBuiltinBinary, 2, nullptr, Max, nullptr},
    {"interpolation", kBuiltinVariadic, 5, nullptr, nullptr, Interpolation},
    {"bspline", kBuiltinVariadic, 5, nullptr, nullptr, BSpline},
    {"betaspline", kBuiltinVariadic, 7, nullptr, nullptr, BetaSpline},
};

namespace {

// Compares two terminated strings for equality at compile time, where the static_assert below
// cannot call strcmp. It stops at the first differing character or at the end of a.
constexpr bool SameName(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

// Each row holds the function its name says: the executor calls the common
// ones by row, and the compiler finds them by name.
constexpr bool RowIs(BuiltinRow row, const char* name, UnaryFunction unary) {
    return SameName(kBuiltins[row].name, name) && kBuiltins[row].unary == unary;
}
constexpr bool RowIs(BuiltinRow row, const char* name, BinaryFunction binary) {
    return SameName(kBuiltins[row].name, name) && kBuiltins[row].binary == binary;
}
constexpr bool RowIs(BuiltinRow row, const char* name, VariadicFunction variadic) {
    return SameName(kBuiltins[row].name, name) && kBuiltins[row].variadic == variadic;
}

static_assert(RowIs(kRowCos, "cos", Cos) && RowIs(kRowSin, "sin", Sin) && RowIs(kRowTan, "tan", Tan) &&
              RowIs(kRowArcCos, "arccos", ArcCos) && RowIs(kRowArcSin, "arcsin", ArcSin) &&
              RowIs(kRowArcTan, "arctan", ArcTan) && RowIs(kRowCosh, "cosh", Cosh) && RowIs(kRowSinh, "sinh", Sinh) &&
              RowIs(kRowTanh, "tanh", Tanh) && RowIs(kRowExp, "exp", Exp) && RowIs(kRowAbs, "abs", Abs) &&
              RowIs(kRowDeg, "deg", Deg) && RowIs(kRowRad, "rad", Rad) && RowIs(kRowLn, "ln", Ln) &&
              RowIs(kRowSqrt, "sqrt", Sqrt) && RowIs(kRowFloor, "floor", Floor) && RowIs(kRowCeil, "ceil", Ceil) &&
              RowIs(kRowRound, "round", Round) && RowIs(kRowMin, "min", Min) && RowIs(kRowMax, "max", Max) &&
              RowIs(kRowInterpolation, "interpolation", Interpolation) && RowIs(kRowBSpline, "bspline", BSpline) &&
              RowIs(kRowBetaSpline, "betaspline", BetaSpline),
              "the rows of the built-in table follow BuiltinRow");

}  // namespace

// A linear, case-sensitive search, so the returned index is both the row and its BuiltinRow value.
// A null or unknown name gives -1.
int FindBuiltin(const char* name) {
    if (name == nullptr) return -1;
    for (int i = 0; i < kBuiltinCount; ++i)
        if (std::strcmp(kBuiltins[i].name, name) == 0) return i;
    return -1;
}

// A magnitude of at least 2^63, or NaN, gives 0. Any other value is truncated toward zero to 64
// bits and only the low 32 bits are kept: 2.9 gives 2, -2.9 gives -2 and 4294967297.0 gives 1.
int32_t TruncateToInt32(double x) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(std::fabs(x) < kTwoTo63)) return 0;  // also not-a-number
    const auto truncated = static_cast<int64_t>(x);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(truncated)));
}

}  // namespace talvex::script
