// Exports the geometry the chart's slots keep from their last calculation
// (talvex_native.h): Wavefront OBJ (surfaces, curves and points, one object
// per slot) or binary STL (surfaces only), with the vertices that coincide
// welded (vertex_welding.h).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

enum class MeshFormat { Obj, Stl };

// Writes slots 0 .. slotCount - 1 of the chart to out. Returns an empty
// string, or what went wrong: an STL of a chart without a triangle (its
// curves and points named) is refused rather than written empty.
std::string ExportMesh(int32_t chart, int slotCount, MeshFormat format, std::ostream& out);
