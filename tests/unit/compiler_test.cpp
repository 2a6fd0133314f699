/*
 * Compiles scripts through the CompiledScript fixture and the library's own entry points. The
 * tests check the result codes, the line ErrorLine reports, the postfix program stored for a name,
 * the symbols a reset defines, failure texts and line-end normalisation. Most tests are tables
 * pairing a script text with what it must produce. CompiledScript keeps the Script, the compile
 * result and helpers that print, evaluate or compute a named symbol.
 */
#include <gtest/gtest.h>

#include <string>

#include "script_fixture.h"

namespace {

using namespace talvex::script;

TEST(Compiler, CodesAndErrorLines) {
    const struct {
        std::string text;
        int32_t code;
        int32_t errorLine;
    } cases[] = {
        {"", 0, 0},
        {"   ", 0, 0},
        {"\n\n", 0, 2},
        {"z = sin(x)*cos(y)", 0, 0},
        {"z\n", 6, 0},
        {"z", 6, 0},
        {"z =", 13, 0},
        {"z = x +", 13, 0},
        {"z = (x", 9, 0},
        {"z = x)", 7, 0},
        {"z = ()", 7, 0},
        {"z = (x)(y)", 8, 0},
        {"z = x y", 13, 0},
        {"z = x = y", 11, 0},
        {"z = 2*-x", 12, 0},
        {"z = foo(x)", 10, 0},
        {"3 = x", 13, 0},
        {"sin(x) = 1", 10, 0},
        {"z = min(x)", 20, 0},
        {"z = sin(x, y)", 20, 0},
        {"z = interpolation(x, 1, 2, 3)", 20, 0},
        {"z = betaspline(x, 1, 2, 3, 4, 5, 6)", 0, 0},
        {"z = max((x+1)*2, y)", 0, 0},
        {"a = 1\nb = 2\nc = +", 13, 2},
        {"a = 1\nb = 2\nc = +\n", 13, 2},
        // The line of the failing statement, counted by line breaks only.
        {"a = +;", 13, 0},
        {"z = (;", 9, 0},
        {"z = x +;", 13, 0},
        {"z = 1;\ny = );", 7, 1},
        {"z = 1; y = )\nw = 2", 7, 0},
        {"a = 1\nb = 2;c = +;\n", 13, 1},
        {"a = 1\nb = $", 2, 1},
        {"a = 1\nb = 1.2.3\n", 2, 1},
        {"a = 1\nb = x_1\n", 2, 1},
        {"z = " + std::string(33, 'k'), 2, 0},
        {"z = )", 7, 0},
        {"z = (", 9, 0},
        {"z = x,y", 13, 0},
        {"z = max(,x, y)", 13, 0},
        {"z = max(x,,y)", 13, 0},
        {"z = max(x+,y)", 13, 0},
        {"z = max(x,)", 13, 0},
        {"z = 2(x)", 13, 0},
        {"z = ((x), y)", 13, 0},
        {"z = max((x, y))", 13, 0},
        {"z = max((x, y), 1)", 13, 0},
        {"z = -x", 0, 0},
        {"z = sin(-x)", 0, 0},
        {"z = x^-1", 12, 0},
        {"# comment\nz = 1", 0, 1},
    };
    // Even on success ErrorLine gives the line the compiler ended on: "\n\n" reports 2, and "#
    // comment\nz = 1" reports 1.
    for (const auto& c : cases) {
        CompiledScript s(c.text);
        EXPECT_EQ(s.result, c.code) << "text: " << c.text;
        EXPECT_EQ(ErrorLine(s.script), c.errorLine) << "text: " << c.text;
    }
}

// Program prints the named symbol's postfix program, comma separated. Unary minus compiles as 0
// minus its operand and unary plus as 0 plus it. Calls with a variable number of arguments push
// the count of arguments after the first before the function, so interpolation(x, 0, 0, 1, 1) ends
// "4, interpolation". Powers group left (2^3^2 gives 2, 3, ^, 2, ^) and bind tighter than unary
// minus. A later assignment to z replaces the earlier one.
TEST(Compiler, PostfixPrograms) {
    const struct {
        std::string text;
        std::string program;
    } cases[] = {
        {"z = sin(x)*cos(y)", "x, sin, y, cos, *"},
        {"z = 2 + 3*sin(x)^2", "2, 3, x, sin, 2, ^, *, +"},
        {"z = interpolation(x, 0, 0, 1, 1)", "x, 0, 0, 1, 1, 4, interpolation"},
        {"z = interpolation(x, 0, 0, 1, sin(1))", "x, 0, 0, 1, 1, sin, 4, interpolation"},
        {"z = betaspline(x, 1, 2, 3, 4, 5, 6)", "x, 1, 2, 3, 4, 5, 6, 6, betaspline"},
        {"z = -x", "0, x, -"},
        {"z = sin(-x)", "0, x, -, sin"},
        {"z = 2^3^2", "2, 3, ^, 2, ^"},
        {"z = 8/2/2", "8, 2, /, 2, /"},
        {"z = -x^2", "0, x, 2, ^, -"},
        {"z = max((x+1)*2, y)", "x, 1, +, 2, *, y, max"},
        {"z = 1\nz = 2", "2"},
        {"Z = SIN(X)", "x, sin"},
        {"z = (+x)", "0, x, +"},
        {"z = bspline(bspline(x,1,2,3,4),5,6,7,8)", "x, 1, 2, 3, 4, 4, bspline, 5, 6, 7, 8, 4, bspline"},
    };
    for (const auto& c : cases) {
        CompiledScript s(c.text);
        ASSERT_EQ(s.result, 0) << c.text;
        EXPECT_EQ(s.Program("z"), c.program) << "text: " << c.text;
    }
}

// An empty script still holds the 18 symbols a reset defines, in this order, and their programs
// hold their starting values, such as -1 for xgrid.
TEST(Compiler, ResetDefinesConstantsAndSettingsInOrder) {
    CompiledScript s("");
    const char* expected[] = {"pi",   "e",    "xcenter", "ycenter", "zcenter", "scale",
                              "pmin", "pmax", "qmin",    "qmax",    "tmin",    "tmax",
                              "xgrid", "ygrid", "zgrid", "pgrid",  "qgrid",   "tgrid"};
    ASSERT_EQ(s.script.symbols.size(), 18u);
    for (size_t i = 0; i < 18; ++i) EXPECT_EQ(s.script.symbols[i]->name, expected[i]);
    EXPECT_EQ(s.Program("pi"), "3.1415926525");
    EXPECT_EQ(s.Program("pmax"), "6.283185307");
    EXPECT_EQ(s.Program("xgrid"), "-1");
}

// Compile lowercases the caller's buffer in place. The whole buffer is folded even when
// compilation fails part way, as the "q = " after the failing call shows.
TEST(Compiler, CapitalsAreFoldedInTheCallersBuffer) {
    Script script;
    ResetScript(script);
    char ok[] = "Z = SIN(X)";
    EXPECT_EQ(Compile(script, ok), 0);
    EXPECT_STREQ(ok, "z = sin(x)");
    char bad[] = "Z = FOO(X) ; Q = ";
    EXPECT_EQ(Compile(script, bad), 10);
    EXPECT_STREQ(bad, "z = foo(x) ; q = ");
}

TEST(Compiler, DeepNestingCompilesWithoutDeepRecursion) {
    // A recursive call per level would need 100000 nested calls. Redundant parentheses leave just
    // x in the program.
    const int depth = 100000;
    {
        CompiledScript s("z = " + std::string(depth, '(') + "x" + std::string(depth, ')'));
        EXPECT_EQ(s.result, 0);
        EXPECT_EQ(s.Program("z"), "x");
    }
    {
        std::string text = "z = ";
        for (int i = 0; i < depth; ++i) text += "sin(";
        text += "x" + std::string(depth, ')');
        CompiledScript s(text);
        EXPECT_EQ(s.result, 0);
    }
    {
        std::string text = "z = ";
        for (int i = 0; i < depth; ++i) text += "max(1,";
        text += "x" + std::string(depth, ')');
        CompiledScript s(text);
        EXPECT_EQ(s.result, 0);
        double value = 0;
        // The nested max calls leave one pending 1 per level, more than evaluation holds, so the
        // fixture's Evaluate and the library's Compute both return 16.
        EXPECT_EQ(s.Evaluate("z", value), 16) << "a thousand pending values and more";
        EXPECT_EQ(s.Compute("z", value), 16) << "the library";
    }
    {
        CompiledScript s("z = " + std::string(depth, '('));
        // Unclosed parentheses give the same code, 9, as "z = (x" in the table above.
        EXPECT_EQ(s.result, 9);
    }
}

// A comment after a statement takes its line break along, joining the next
// line to the statement: a failure there names the comment.
TEST(Compiler, FailuresNameTheCommentThatJoinedALine) {
    // When a comment after a statement joins the next line to it, the failure text adds a note
    // naming the comment's line. A comment on its own line, one followed by an empty line, or one
    // at the very end adds no note.
    const struct {
        const char* text;
        const char* failure;
    } cases[] = {
        {"x = cos(t) # the curve\ny = sin(t)", "line 1: a misplaced operand or comma, an empty expression, or a "
                                               "statement that does not start with a name (the comment on line 1 "
                                               "joins line 2 to it: put comments on lines of their own)"},
        {"a = 1\nz = x*(y # half\n+ 1) y", "line 2: a misplaced operand or comma, an empty expression, or a statement "
                                           "that does not start with a name (the comment on line 2 joins line 3 to it: "
                                           "put comments on lines of their own)"},
        {"# a comment of its own\nz = x y", "line 2: a misplaced operand or comma, an empty expression, or a statement "
                                            "that does not start with a name"},
        {"a = 1 # joins an empty line\n\nz = x y", "line 3: a misplaced operand or comma, an empty expression, or a "
                                                   "statement that does not start with a name"},
        {"z = x y # at the end", "line 1: a misplaced operand or comma, an empty expression, or a statement that does "
                                 "not start with a name"},
    };
    for (const auto& c : cases) {
        CompiledScript s(c.text);
        ASSERT_NE(s.result, 0) << c.text;
        EXPECT_EQ(CompileFailure(s.script, s.result), c.failure) << c.text;
    }
    // A joined line that compiles is the language's rule, not a failure.
    EXPECT_EQ(CompiledScript("z = x # and\n+ y").result, 0);
}

// Line ends become CR LF: a lone LF or a lone CR each turn into CR LF, and an existing CR LF is
// kept. So "\n\r\n" gives two line ends, and a trailing CR gains its LF.
TEST(Compiler, EveryLineEndBecomesTheOneTheLexerReads) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a\nb", "a\r\nb"},     {"a\r\nb", "a\r\nb"},         {"a\rb", "a\r\nb"},
        {"a\n\r\nb\r", "a\r\n\r\nb\r\n"}, {"", ""}, {"\r\r", "\r\n\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithScriptLineEnds(c.text), c.expected) << c.text;
}

TEST(Compiler, DescribesEveryCode) {
    // Each code the tests above produce has a description, while 5, which none of them produces,
    // gives null.
    for (int32_t code : {0, 2, 6, 7, 8, 9, 10, 11, 12, 13, 20}) EXPECT_NE(DescribeCompileCode(code), nullptr) << code;
    EXPECT_EQ(DescribeCompileCode(5), nullptr);
}

}  // namespace
