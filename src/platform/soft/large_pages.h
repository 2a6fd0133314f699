// Asks the system to back a large block with large pages where it can. The
// first touch of each 4 KB page of fresh memory is a page fault, on a
// virtual machine some tens of microseconds: a picture of 1280 x 960 is 1,200
// of them, a back buffer of 4 samples per pixel 7,500, most of a
// first frame's time. A 2 MB page is one fault. Only the 2 MB pages that
// lie wholly inside the block are asked for; the rest keeps small pages.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace talvex::soft {

inline void AdviseLargePages(void* start, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kLargePage - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

}  // namespace talvex::soft
