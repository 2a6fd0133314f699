// The drawing threads: every band of a job runs exactly once, on as many
// threads as the bands, the setting and the cores allow and never more; the
// workers end when nothing needs them and come back when something does;
// and the process may exit while another of its threads draws.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/soft/render_threads.h"
#include "talvex_native.h"

namespace {

using namespace talvex;
using Clock = std::chrono::steady_clock;

// Long enough for any worker to wake on a machine busy with other work.
constexpr auto kPatience = std::chrono::seconds(20);

int32_t Cores() { return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())); }

// The threads of this process, as the system counts them.
int ProcessThreads() {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

// Whether ready() came to hold within kPatience.
template <typename Ready>
bool Eventually(Ready ready) {
    for (const auto end = Clock::now() + kPatience; Clock::now() < end;) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ready();
}

class ThreadSetting {
public:
    explicit ThreadSetting(int32_t count) { talvex_set_render_threads(count); }
    ~ThreadSetting() { talvex_set_render_threads(0); }
};

// Runs a job of this many bands whose first band on each thread waits until
// `meet` threads are in the job (or kPatience is up), so that every thread
// the pool would use shows; the threads that ran a band, and whether they met.
struct Gathering {
    std::set<std::thread::id> threads;
    bool met = false;
};
Gathering GatherThreads(int32_t bands, size_t meet) {
    Gathering gathering;
    std::mutex lock;
    std::atomic<size_t> arrived{0};
    const auto end = Clock::now() + kPatience;
    soft::RunBands(bands, [&](int32_t) {
        bool first;
        {
            std::lock_guard<std::mutex> hold(lock);
            first = gathering.threads.insert(std::this_thread::get_id()).second;
        }
        if (first) ++arrived;
        while (arrived < meet && Clock::now() < end) std::this_thread::yield();
    });
    gathering.met = arrived >= meet;
    return gathering;
}

TEST(RenderThreads, EveryBandRunsOnceOnTheThreadsTheSettingAndTheCoresAllow) {
    const struct {
        int32_t setting, bands;
    } cases[] = {{1, 1}, {1, 4}, {2, 2}, {2, 7}, {0, 3}, {0, 64}, {5, 64}, {64, 64}};
    for (const auto& c : cases) {
        const ThreadSetting setting(c.setting);
        const auto expected = static_cast<size_t>(std::min({c.bands, c.setting > 0 ? c.setting : 8, Cores()}));
        const std::string name = std::to_string(c.bands) + " bands, setting " + std::to_string(c.setting);
        const Gathering gathering = GatherThreads(c.bands, expected);
        EXPECT_TRUE(gathering.met) << name << ": " << expected << " threads never drew at once";
        EXPECT_EQ(gathering.threads.size(), expected) << name;
        // Jobs in quick succession, as a frame hands them out: no band is
        // lost or run twice, not even by a worker that looks late.
        std::vector<std::atomic<int>> runs(static_cast<size_t>(c.bands));
        constexpr int kJobs = 200;
        for (int job = 0; job < kJobs; ++job) soft::RunBands(c.bands, [&](int32_t band) { ++runs[static_cast<size_t>(band)]; });
        for (int32_t band = 0; band < c.bands; ++band) EXPECT_EQ(runs[static_cast<size_t>(band)], kJobs) << name << ", band " << band;
    }
}

// Workers that nothing needs end: those beyond a lowered setting, and any
// that had no job for a while; a later job starts them again.
TEST(RenderThreads, WorkersEndWhenNothingNeedsThemAndComeBack) {
    if (Cores() < 2) GTEST_SKIP() << "one core: the calling thread draws alone";
    const auto all = static_cast<size_t>(Cores());
    const int32_t workers = Cores() - 1;
    ASSERT_TRUE(GatherThreads(Cores(), all).met);
    const int busy = ProcessThreads();
    talvex_set_render_threads(1);
    EXPECT_TRUE(Eventually([&] { return ProcessThreads() == busy - workers; })) << "after the setting went down to 1";
    talvex_set_render_threads(0);
    ASSERT_TRUE(GatherThreads(Cores(), all).met) << "the workers were started again";
    EXPECT_EQ(ProcessThreads(), busy);
    EXPECT_TRUE(Eventually([&] { return ProcessThreads() == busy - workers; })) << "after the workers were left idle";
}

// A host thread draws on while another calls exit(): the workers are ended
// and the drawing thread finishes its jobs alone, on a pool whose locks are
// still whole, and the process ends with the code exit() was given.
void ExitWhileAnotherThreadDraws() {
    static std::atomic<int> jobs{0};
    std::thread([] {
        for (;;) {
            soft::RunBands(8, [](int32_t) {
                volatile int sum = 0;
                for (int i = 0; i < 10000; ++i) sum = sum + i;
            });
            ++jobs;
        }
    }).detach();
    while (jobs < 100) std::this_thread::yield();
    std::exit(3);
}

TEST(RenderThreadsDeathTest, TheProcessExitsWhileAnotherThreadDraws) {
    // The test runs in a process of its own, started afresh: the pool there
    // has its workers.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWhileAnotherThreadDraws(), ::testing::ExitedWithCode(3), "");
}

}  // namespace
