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

// The tolerance of a chart's vertices: 1e-9 of the largest side of the box
// around the finite ones (0 for none, or for one point).
double WeldTolerance(const std::vector<MeshPoint>& points);

// For each vertex, the vertex it is welded to: the first of its group, or
// itself. Positions are cut into cubes of tolerance's side; the vertices of
// one cube are one, and so are those of neighbouring cubes whose first
// vertices lie within tolerance on each axis (a rounding can put two such
// vertices either side of a face). Vertices that are not finite are left
// alone; a tolerance of 0 welds only equal ones.
std::vector<int32_t> WeldVertices(const std::vector<MeshPoint>& points, double tolerance);
