// A host that animates a chart: one 1024 x 768 picture every 16 ms, the
// rest of each period asleep. What such a host pays is the processor time
// of the whole process per frame, the library's drawing threads included,
// whether they draw, wait or spin: the counter cpu_ms_per_frame. The time
// column is the wall time of one picture.
//
// Run in this order, in a process of their own: one thread, two, the
// library's choice, and the library's choice after one picture drawn with
// 32 threads (the burst must leave nothing behind that costs later frames).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "talvex.h"
#include "talvex_native.h"
#include "talvex_window.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr auto kFramePeriod = std::chrono::milliseconds(16);
constexpr int kFrames = 150;
constexpr int32_t kBurstThreads = 32;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One surface in the chart look, as a host shows it.
class AnimatedChart {
public:
    AnimatedChart() : host_(talvex_window_create(kWidth, kHeight)), handle_(TALVEX_ControlCreate()) {
        std::string script = "z = sin(x)*cos(y)";
        TalvexStyle style;
        talvex_default_style(&style);
        style.look = TALVEX_LOOK_CHART;
        ok_ = TALVEX_ControlInit(handle_, host_, nullptr, 1) == 0 && TALVEX_ControlSize(handle_, kWidth, kHeight) == 0 &&
              TALVEX_ControlSetScript(handle_, 0, script.data()) == 0 && TALVEX_ControlCalculate(handle_) == 0 &&
              talvex_set_style(handle_, &style, nullptr, 0) == 0;
    }
    ~AnimatedChart() {
        TALVEX_ControlDestroy(handle_);
        talvex_window_destroy(host_);
    }
    AnimatedChart(const AnimatedChart&) = delete;
    AnimatedChart& operator=(const AnimatedChart&) = delete;

    bool ok() const { return ok_; }
    bool Draw() { return talvex_render_picture(handle_, pixels_.data(), kWidth, kHeight) == 0; }

private:
    TalvexWindow host_;
    int32_t handle_;
    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight);
    bool ok_ = false;
};

// threads as talvex_set_render_threads takes it; burst: one picture with
// kBurstThreads first.
void BM_PacedFrames(benchmark::State& state, int32_t threads, bool burst) {
    AnimatedChart chart;
    if (!chart.ok()) {
        state.SkipWithError("the chart could not be made");
        return;
    }
    if (burst) {
        talvex_set_render_threads(kBurstThreads);
        chart.Draw();
    }
    talvex_set_render_threads(threads);
    // One frame outside the count: the first of its kind in the process.
    chart.Draw();
    auto next = std::chrono::steady_clock::now();
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        std::this_thread::sleep_until(next);
        next += kFramePeriod;
        const auto start = std::chrono::steady_clock::now();
        if (!chart.Draw()) {
            state.SkipWithError("talvex_render_picture failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    talvex_set_render_threads(0);
    state.counters["cpu_ms_per_frame"] = 1e3 * cpu / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(BM_PacedFrames, one_thread, 1, false)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PacedFrames, two_threads, 2, false)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PacedFrames, default_threads, 0, false)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PacedFrames, default_after_burst, 0, true)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
