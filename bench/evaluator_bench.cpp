// Evaluating scripts over a 101 x 101 grid (10,201 samples) next to plain C++
// computing the same values, so that the ratio can be watched.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "script/block_program.h"
#include "script/compiler.h"
#include "script/splines.h"

namespace {

using namespace talvex::script;

// At a step of 0.1 from -5, sample 0 is -5 and sample 100 is 5, so each axis covers -5 .. 5.
constexpr int kSide = 101;

// The script's one executor, the block program, over the grid in blocks.
void EvaluateScript(benchmark::State& state, const char* source) {
    Script script;
    ResetScript(script);
    std::string text = source;
    BlockProgram program;
    if (Compile(script, text.data()) != 0) {
        state.SkipWithError("script does not compile");
        return;
    }
    // x and y become inputs 0 and 1; Build's output z is output 0.
    NameGraph names(script, {"x", "y"});
    if (!program.Build(names, {"z"})) {
        state.SkipWithError("script does not compile");
        return;
    }
    // Samples fill the input slots in row order, and each full block of kBlockSize runs at once.
    for (auto _ : state) {
        double sum = 0;
        int pending = 0;
        auto flush = [&]() {
            // Runs only the pending samples, adds their outputs to sum and restarts the block
            // count at zero.
            program.Run(pending);
            for (int i = 0; i < pending; ++i) sum += program.Output(0)[i];
            pending = 0;
        };
        for (int r = 0; r < kSide; ++r) {
            for (int c = 0; c < kSide; ++c) {
                program.Input(0)[pending] = -5 + c * 0.1;
                program.Input(1)[pending] = -5 + r * 0.1;
                if (++pending == BlockProgram::kBlockSize) flush();
            }
        }
        // The last partial block; without it the samples after the last full block would be
        // missing from sum.
        if (pending > 0) flush();
        // Keeping sum live stops the evaluation from being optimised away.
        benchmark::DoNotOptimize(sum);
    }
    // Each iteration counts 101 x 101 = 10201 items.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_ScriptSinCos(benchmark::State& state) { EvaluateScript(state, "z = sin(x)*cos(y)"); }
void BM_ScriptSpline(benchmark::State& state) { EvaluateScript(state, "z = bspline((x+5)/10, 0, 1, 3, 2, y, 1)"); }

// The same grid of samples computed by a plain function f(x, y).
template <typename Function>
void EvaluatePlain(benchmark::State& state, Function f) {
    for (auto _ : state) {
        double sum = 0;
        for (int r = 0; r < kSide; ++r) {
            const double y = -5 + r * 0.1;
            // x varies fastest, the same sample order as the script path.
            for (int c = 0; c < kSide; ++c) sum += f(-5 + c * 0.1, y);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_PlainSinCos(benchmark::State& state) {
    EvaluatePlain(state, [](double x, double y) { return std::sin(x) * std::cos(y); });
}

void BM_PlainSpline(benchmark::State& state) {
    EvaluatePlain(state, [](double x, double y) {
        // The same six control values as the script, with y fifth, and x mapped from -5 .. 5 onto
        // 0 .. 1.
        const double values[] = {0, 1, 3, 2, y, 1};
        return talvex::script::BSpline((x + 5) / 10, 6, values);
    });
}

BENCHMARK(BM_ScriptSinCos);
BENCHMARK(BM_PlainSinCos);
BENCHMARK(BM_ScriptSpline);
BENCHMARK(BM_PlainSpline);

}  // namespace
