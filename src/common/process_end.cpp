/*
 * A process-wide flag that MarkProcessEnding sets and ProcessEnding reads; nothing clears it.
 */
#include "common/process_end.h"

#include <atomic>

namespace talvex {

namespace {
std::atomic<bool> ending{false};
}  // namespace

void MarkProcessEnding() { ending.store(true); }

bool ProcessEnding() { return ending.load(); }

}  // namespace talvex
