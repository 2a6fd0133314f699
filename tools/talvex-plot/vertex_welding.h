// Welding a mesh's vertices: computed vertices that are meant to be one
// point (the seam where a closed surface's parameters meet their start, a
// pole) come out of the arithmetic a rounding apart, and a file that keeps
// them apart has open edges there. Vertices within a tolerance become one.
#pragma once

#include <cstdint>
#include <vector>

struct MeshPoint {
    double x, y, z;
};

// The tolerance of a chart's vertices on each axis: 1e-9 of the side of the
// box around the finite ones, as the chart fits each axis into its box by
// its own range (a height of 1e300 does not make a width of 1 nothing).
MeshPoint WeldTolerance(const std::vector<MeshPoint>& points);

// For each vertex, the vertex it is welded to: the first of its group, or
// itself. Positions are cut into boxes of the tolerance's sides; the
// vertices of one box are one, and so are those of neighbouring boxes whose
// first vertices lie within the tolerance on each axis (a rounding can put
// two such vertices either side of a face). Vertices that are not finite are
// left alone; on an axis of tolerance 0 only equal values weld.
std::vector<int32_t> WeldVertices(const std::vector<MeshPoint>& points, const MeshPoint& tolerance);
