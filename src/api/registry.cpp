#include "api/registry.h"

#include <memory>
#include <mutex>
#include <new>

#include "common/process_end.h"

namespace talvex::registry {

namespace {

struct Table {
    // Threads create and destroy their controls at the same time: the
    // entries are read and written only under this lock, so that two threads
    // never get the same free entry and a lookup never sees an entry half
    // replaced.
    std::mutex lock;
    std::unique_ptr<ChartControl> entries[kEntryCount];
    int failingAllocations = 0;

    // A library unloaded while its host goes on frees the controls the host
    // left, each releasing its device and letting go of its window. At the
    // end of the process they are left to the system.
    ~Table() {
        if (!ProcessEnding()) return;
        for (std::unique_ptr<ChartControl>& entry : entries) static_cast<void>(entry.release());
    }
};

Table table;

}  // namespace

int32_t Create() {
    // Allocated before the lock is taken: the allocation is the slow part.
    std::unique_ptr<ChartControl> control(new (std::nothrow) ChartControl());
    std::lock_guard<std::mutex> lock(table.lock);
    int32_t handle = 1;
    while (handle < kEntryCount && table.entries[handle] != nullptr) ++handle;
    if (handle == kEntryCount) return 0;
    if (table.failingAllocations > 0) {
        --table.failingAllocations;
        control.reset();
    }
    table.entries[handle] = std::move(control);
    return handle;
}

ChartControl* Find(int32_t handle) {
    if (handle < 1 || handle >= kEntryCount) return nullptr;
    std::lock_guard<std::mutex> lock(table.lock);
    return table.entries[handle].get();
}

void Free(int32_t handle) {
    if (handle < 1 || handle >= kEntryCount) return;
    std::unique_ptr<ChartControl> control;
    {
        std::lock_guard<std::mutex> lock(table.lock);
        control = std::move(table.entries[handle]);
    }
    // Destroyed outside the lock: a control's teardown must not hold up the
    // other threads' lookups.
}

void FailNextAllocations(int count) {
    std::lock_guard<std::mutex> lock(table.lock);
    table.failingAllocations = count;
}

}  // namespace talvex::registry
