// Files written whole or not at all: pictures, whose target a failed save
// must leave exactly as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/graphics_device.h"

namespace talvex::render {

// Writes bytes so that the target is either replaced whole or left exactly
// as it was: they go into a new file beside it, which is flushed and then
// renamed over the target; on any failure the new file is removed. A null
// path gives kInvalidCall; a target that exists and is not a regular file (a
// directory, a device) gives kNotAFile and is not touched; a file that cannot
// be written gives kCannotWriteFile.
HResult WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes);

// The name of the new file beside target that a save of this process
// writes first (each call gives another).
std::string TemporaryName(const std::string& target, unsigned long process);

// For tests: the next n picture writes fail after their file was created, as
// on a full disk.
void FailNextPictureWrites(int count);

}  // namespace talvex::render
