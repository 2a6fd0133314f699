#include "common/host_calls.h"

#include <atomic>

namespace talvex {

namespace {

// A call counts itself in before it looks at closed, and the close sets
// closed before it counts the calls (both sequentially consistent): either
// the close sees the call running or the call sees the library closed.
std::atomic<int> running{0};
std::atomic<bool> closed{false};
// The admitted calls this thread is inside.
thread_local int depth = 0;

}  // namespace

HostCall::HostCall() {
    running.fetch_add(1);
    if (depth == 0 && closed.load()) {
        running.fetch_sub(1);
        return;
    }
    ++depth;
    admitted_ = true;
}

HostCall::~HostCall() {
    if (!admitted_) return;
    --depth;
    running.fetch_sub(1);
}

bool CloseToHostCalls() {
    closed.store(true);
    return running.load() == 0;
}

}  // namespace talvex
