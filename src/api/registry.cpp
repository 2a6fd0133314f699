#include "api/registry.h"

#include <memory>
#include <mutex>
#include <new>

#include "common/host_calls.h"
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
};

// Never destroyed: a thread still running a call when the process ends
// looks its control up here.
Table& TheTable() {
    static Table& table = *new Table;
    return table;
}

// A library unloaded while its host goes on frees the controls the host
// left, each releasing its device and letting go of its window. At the end
// of the process they are left to the system, and so they are while a call
// runs on another thread (a host that calls exit() while another thread
// draws): freeing them would pull a control out from under that call.
struct Teardown {
    Teardown() = default;
    Teardown(const Teardown&) = delete;
    Teardown& operator=(const Teardown&) = delete;
    ~Teardown() {
        if (!CloseToHostCalls() || ProcessEnding()) return;
        Table& table = TheTable();
        for (std::unique_ptr<ChartControl>& entry : table.entries) {
            std::unique_ptr<ChartControl> control;
            {
                std::lock_guard<std::mutex> lock(table.lock);
                control = std::move(entry);
            }
            // Destroyed outside the lock, as Free does.
        }
    }
};

Teardown teardown;

}  // namespace

int32_t Create() {
    // Allocated before the lock is taken: the allocation is the slow part.
    std::unique_ptr<ChartControl> control(new (std::nothrow) ChartControl());
    Table& table = TheTable();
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
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.lock);
    return table.entries[handle].get();
}

void Free(int32_t handle) {
    if (handle < 1 || handle >= kEntryCount) return;
    Table& table = TheTable();
    std::unique_ptr<ChartControl> control;
    {
        std::lock_guard<std::mutex> lock(table.lock);
        control = std::move(table.entries[handle]);
    }
    // Destroyed outside the lock: a control's teardown must not hold up the
    // other threads' lookups.
}

void FailNextAllocations(int count) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.lock);
    table.failingAllocations = count;
}

}  // namespace talvex::registry
