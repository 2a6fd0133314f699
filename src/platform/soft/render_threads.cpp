#include "platform/soft/render_threads.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace talvex::soft {

namespace {

// Below this many pixels a picture is drawn in one band: waking a worker
// would cost more than it saves.
constexpr int64_t kPixelsPerExtraThread = 150000;
constexpr int32_t kDefaultMaximum = 8;
constexpr int32_t kMaximumWorkers = kMaximumRenderThreads - 1;

// How long a worker waits for a job before it ends. An animation's frames
// come every few milliseconds and keep their workers; a host that stopped
// drawing, or drew one picture with many threads, gets them back soon.
constexpr auto kIdleLife = std::chrono::seconds(1);

std::atomic<int32_t> chosenThreads{0};

int32_t Cores() {
    // Asked once: the answer is read from the system's files every time.
    static const auto cores = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    return cores;
}

// The most workers a job may call: the threads the setting allows, at most
// one per core, less the calling thread.
int32_t WorkerLimit() {
    const int32_t chosen = chosenThreads.load(std::memory_order_relaxed);
    return std::min(chosen > 0 ? chosen : kDefaultMaximum, Cores()) - 1;
}

// The workers sleep until a job calls them, then take its bands one at a
// time until none is left. The calling thread takes bands too, and so every
// band no worker has claimed by then: a job never waits for a worker to
// wake, only for the bands already begun. A job's bands are claimed through
// one ticket that holds the job's generation, its number of bands and the
// next band, so that a worker that looks late never claims a band of a job
// that is not the one it saw.
//
// A job calls the lowest workers first, so that the ones a lighter load
// leaves alone are always the same and end after their idle life.
//
// Nobody waits by spinning: a frame's jobs come a few hundred microseconds
// apart, far longer than a wake-up, and a spinning thread takes a core from
// the host's other threads (or the other hosts' frames) for nothing.
//
// The pool is never destroyed: a thread may still be drawing while the
// process exits, and its job must find the pool's locks whole. Only the
// workers are ended and joined (Stop), when the library is unloaded or the
// process exits. A child of fork() has none of the workers: it draws on its
// own thread and leaves the pool alone.
class Pool {
public:
    // Runs the job over the bands; false, having run nothing, when another
    // thread's job has the pool. Jobs must not throw.
    bool TryRun(int32_t bands, const FunctionRef<void(int32_t)>& job) {
        if (getpid() != owner_) return false;
        std::unique_lock<std::mutex> running(running_, std::try_to_lock);
        if (!running.owns_lock()) return false;
        const int32_t wanted = std::min(bands - 1, WorkerLimit());
        int32_t called[kMaximumWorkers];
        int32_t calls = 0;
        uint64_t generation;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_.store(&job, std::memory_order_relaxed);
            done_.store(0, std::memory_order_relaxed);
            generation = ++generation_;
            ticket_.store(Ticket(generation, bands, 0), std::memory_order_release);
            // A worker that cannot be started leaves its bands to the others.
            for (int32_t index = 0; index < wanted && !stopping_; ++index) {
                Worker& worker = workers_[index];
                if (!worker.running && !Start(index)) break;
                // A worker still busy with the last job sees the call when it
                // is done with it; one called for the last job and not yet
                // awake takes this one instead, and needs no second wake-up.
                if (!worker.called) called[calls++] = index;
                worker.called = true;
            }
        }
        for (int32_t i = 0; i < calls; ++i) workers_[called[i]].wake.notify_one();
        TakeBands(generation);
        const auto finished = [&] { return done_.load(std::memory_order_acquire) == bands; };
        if (!finished()) {
            std::unique_lock<std::mutex> lock(mutex_);
            finished_.wait(lock, finished);
        }
        return true;
    }

    // Ends the idle workers beyond the limit now rather than after their
    // idle life.
    void Retire() {
        if (getpid() != owner_) return;
        // A worker between its look at the limit and its sleep is asleep by
        // the time this has the lock, and hears the call.
        { std::lock_guard<std::mutex> lock(mutex_); }
        for (int32_t index = std::max(WorkerLimit(), 0); index < kMaximumWorkers; ++index) workers_[index].wake.notify_one();
    }

    // Ends every worker and waits for them; jobs from now on run on their
    // callers alone. A worker in the middle of a band finishes it first.
    void Stop() {
        if (getpid() != owner_) return;
        std::thread ending[kMaximumWorkers];
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            for (int32_t index = 0; index < kMaximumWorkers; ++index) ending[index] = std::move(workers_[index].thread);
        }
        for (Worker& worker : workers_) worker.wake.notify_one();
        for (std::thread& thread : ending)
            if (thread.joinable()) thread.join();
    }

private:
    struct Worker {
        std::thread thread;  // joinable after the worker ended, until it is started again
        std::condition_variable wake;
        bool running = false;  // under mutex_, as called
        bool called = false;   // a job waits for it; it clears this as it takes the job
    };

    static uint64_t Ticket(uint64_t generation, int32_t bands, int32_t next) {
        return generation << 32 | static_cast<uint64_t>(bands) << 16 | static_cast<uint64_t>(next);
    }

    // Starts worker number index; under mutex_.
    bool Start(int32_t index) {
        Worker& worker = workers_[index];
        // An ended worker let go of mutex_ for good before this could take
        // it: the join only waits for its thread to finish returning.
        if (worker.thread.joinable()) worker.thread.join();
        try {
            worker.thread = std::thread([this, index] { Work(index); });
        } catch (...) {
            return false;
        }
        worker.running = true;
        return true;
    }

    void Work(int32_t index) {
        Worker& self = workers_[index];
        std::unique_lock<std::mutex> lock(mutex_);
        const auto leaving = [&] { return stopping_ || index >= WorkerLimit(); };
        for (;;) {
            if (!self.wake.wait_for(lock, kIdleLife, [&] { return self.called || leaving(); }) || leaving()) break;
            self.called = false;
            const uint64_t generation = generation_;
            lock.unlock();
            TakeBands(generation);
            lock.lock();
        }
        self.running = false;
        self.called = false;
    }

    // Claims and runs bands of the job of this generation while any is left.
    void TakeBands(uint64_t generation) {
        uint64_t ticket = ticket_.load(std::memory_order_acquire);
        for (;;) {
            const auto bands = static_cast<int32_t>(ticket >> 16 & 0xFFFFu);
            const auto band = static_cast<int32_t>(ticket & 0xFFFFu);
            if (ticket >> 32 != (generation & 0xFFFFFFFFu) || band >= bands) return;
            if (!ticket_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel)) continue;
            // The job stays until every band is done, this one included.
            (*job_.load(std::memory_order_relaxed))(band);
            if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) {
                std::lock_guard<std::mutex> lock(mutex_);
                finished_.notify_all();
            }
            ticket = ticket_.load(std::memory_order_acquire);
        }
    }

    const pid_t owner_ = getpid();
    std::mutex running_;  // held by the thread whose job the pool runs
    std::mutex mutex_;
    std::condition_variable finished_;
    Worker workers_[kMaximumWorkers];
    std::atomic<const FunctionRef<void(int32_t)>*> job_{nullptr};
    std::atomic<uint64_t> ticket_{0};
    std::atomic<int32_t> done_{0};
    uint64_t generation_ = 0;  // under mutex_
    bool stopping_ = false;    // under mutex_
};

std::atomic<Pool*> madePool{nullptr};

// Made in place on first use, never destroyed (see Pool).
Pool& ThePool() {
    alignas(Pool) static unsigned char room[sizeof(Pool)];
    static Pool* const pool = [] {
        Pool* made = new (room) Pool;
        madePool.store(made);
        return made;
    }();
    return *pool;
}

// Ends the workers when the library is unloaded or the process exits.
struct WorkersEnd {
    ~WorkersEnd() {
        if (Pool* pool = madePool.load()) pool->Stop();
    }
} workersEnd;

}  // namespace

void SetRenderThreads(int32_t count) {
    chosenThreads = std::clamp(count, 0, kMaximumRenderThreads);
    if (Pool* pool = madePool.load()) pool->Retire();
}

int32_t BandsFor(int32_t width, int32_t height) {
    const int32_t chosen = chosenThreads;
    if (chosen > 0) return std::min(chosen, std::max(height, 1));
    const int64_t pixels = static_cast<int64_t>(width) * height;
    const auto bySize = static_cast<int32_t>(std::min<int64_t>(kDefaultMaximum, 1 + pixels / kPixelsPerExtraThread));
    return std::max(1, std::min({Cores(), bySize, kDefaultMaximum, std::max(height, 1)}));
}

void RunBands(int32_t bands, FunctionRef<void(int32_t)> job) {
    if (bands > 1 && ThePool().TryRun(bands, job)) return;
    for (int32_t band = 0; band < bands; ++band) job(band);
}

void RunPieces(int32_t width, int32_t height, size_t count, size_t smallestPiece, FunctionRef<void(size_t, size_t)> work) {
    const size_t most = std::max<size_t>(1, count / std::max<size_t>(smallestPiece, 1));
    const auto pieces = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(BandsFor(width, height)), most));
    RunBands(pieces, [&](int32_t piece) {
        work(count * static_cast<size_t>(piece) / static_cast<size_t>(pieces),
             count * static_cast<size_t>(piece + 1) / static_cast<size_t>(pieces));
    });
}

}  // namespace talvex::soft
