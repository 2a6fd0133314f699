// The library's entry point. It marks a process that is ending, so that the
// controls still alive are left to the system rather than released into
// graphics libraries that may already be unloaded; every other notification
// needs nothing: the registry and the trace log need no set-up.
#include <windows.h>

#include "common/process_end.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    // Unloaded with a reserved pointer: the process is ending, not a
    // FreeLibrary of a host that goes on. The C runtime's static destructors
    // (the registry's among them) run after this returns.
    if (reason == DLL_PROCESS_DETACH && reserved != nullptr) talvex::MarkProcessEnding();
    return TRUE;
}
