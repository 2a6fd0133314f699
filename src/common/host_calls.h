// The calls a host has running in the library. When the library ends (its
// unload, or the end of a process whose main thread calls exit() while
// another thread still draws), it admits no new call and frees what the host
// left only when no call is running: freeing a control would otherwise pull
// it out from under the thread drawing with it.
#pragma once

namespace talvex {

// Held for the length of one call from the host: an exported function, or a
// message to a chart's window. A call begun after the library closed is not
// admitted; one made inside an admitted call on the same thread always is.
class HostCall {
public:
    HostCall();
    ~HostCall();
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

    bool Admitted() const { return admitted_; }

private:
    bool admitted_ = false;
};

// Admits no later call. True when no call is running on any thread, so that
// what the calls reach may be freed.
bool CloseToHostCalls();

}  // namespace talvex
