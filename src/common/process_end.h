// Whether the process itself is ending, as the library's unload tells it.
// When a process ends, the system unloads the libraries in no order the
// library can rely on: the graphics library a control's device came from may
// already be gone, and releasing the device would call into it. Controls
// still alive then are left to the system, which frees everything anyway.
#pragma once

namespace talvex {

// Called once from the unload notification of a process that is ending.
void MarkProcessEnding();
bool ProcessEnding();

}  // namespace talvex
