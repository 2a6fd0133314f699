#include "vertex_welding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

bool Finite(const MeshPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

using Cell = std::array<int64_t, 3>;

// The cell of a value along one axis: counted from the lowest value, so that
// every index stays below about 1e9 whatever the magnitude; along an axis
// of tolerance 0, the value's own bits (0.0 for -0.0), equal for equal values.
int64_t CellIndex(double value, double lowest, double tolerance) {
    if (tolerance > 0) {
        // Values spread past the largest double are counted in halves.
        const double offset = value - lowest;
        return static_cast<int64_t>(
            std::floor(std::isfinite(offset) ? offset / tolerance : (value / 2 - lowest / 2) / (tolerance / 2)));
    }
    const double positiveZero = value + 0.0;
    int64_t bits = 0;
    std::memcpy(&bits, &positiveZero, sizeof bits);
    return bits;
}

bool Within(const MeshPoint& a, const MeshPoint& b, const MeshPoint& tolerance) {
    return std::fabs(a.x - b.x) <= tolerance.x && std::fabs(a.y - b.y) <= tolerance.y &&
           std::fabs(a.z - b.z) <= tolerance.z;
}

// Groups of vertices as a forest: each root is the first vertex of its group.
struct Groups {
    std::vector<int32_t> parent;
    int32_t Root(int32_t v) {
        while (parent[static_cast<size_t>(v)] != v)
            v = parent[static_cast<size_t>(v)] = parent[static_cast<size_t>(parent[static_cast<size_t>(v)])];
        return v;
    }
    void Join(int32_t a, int32_t b) {
        a = Root(a), b = Root(b);
        parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
    }
};

// The box around the finite points: its lowest and its highest corner.
std::pair<MeshPoint, MeshPoint> Extent(const std::vector<MeshPoint>& points) {
    MeshPoint low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const MeshPoint& p : points) {
        if (!Finite(p)) continue;
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    return {low, high};
}

}  // namespace

MeshPoint WeldTolerance(const std::vector<MeshPoint>& points) {
    const auto [low, high] = Extent(points);
    if (low.x > high.x) return {0, 0, 0};
    // From -1e308 to 1e308 is more than a double holds: that side in halves,
    // so that the tolerance stays finite (an infinite one welds a whole axis).
    const auto part = [](double lowest, double highest) {
        const double side = highest - lowest;
        return std::isfinite(side) ? 1e-9 * side : 2e-9 * (highest / 2 - lowest / 2);
    };
    return {part(low.x, high.x), part(low.y, high.y), part(low.z, high.z)};
}

std::vector<int32_t> WeldVertices(const std::vector<MeshPoint>& points, const MeshPoint& tolerance) {
    const auto count = static_cast<int32_t>(points.size());
    Groups groups{std::vector<int32_t>(points.size())};
    std::iota(groups.parent.begin(), groups.parent.end(), 0);
    const MeshPoint low = Extent(points).first;
    struct Entry {
        Cell cell;
        int32_t vertex;
    };
    std::vector<Entry> entries;
    for (int32_t v = 0; v < count; ++v) {
        const MeshPoint& p = points[static_cast<size_t>(v)];
        if (Finite(p))
            entries.push_back({{CellIndex(p.x, low.x, tolerance.x), CellIndex(p.y, low.y, tolerance.y),
                                CellIndex(p.z, low.z, tolerance.z)},
                               v});
    }
    // In order of cell, each cell's vertices in order: its first vertex
    // leads it, and the cells a constant step away come in the same order.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.cell != b.cell ? a.cell < b.cell : a.vertex < b.vertex; });
    std::vector<Cell> cells;
    std::vector<int32_t> leaders;
    for (const Entry& e : entries) {
        if (cells.empty() || cells.back() != e.cell) {
            cells.push_back(e.cell);
            leaders.push_back(e.vertex);
        }
        groups.Join(leaders.back(), e.vertex);
    }
    // Each pair of neighbouring cells once: the 13 steps forward of the 26,
    // each walked as a merge of the cells with themselves moved by it.
    for (int64_t dx = 0; dx <= 1; ++dx)
        for (int64_t dy = dx == 0 ? 0 : -1; dy <= 1; ++dy)
            for (int64_t dz = dx == 0 && dy == 0 ? 1 : -1; dz <= 1; ++dz)
                for (size_t i = 0, j = 0; i < cells.size(); ++i) {
                    const Cell next{cells[i][0] + dx, cells[i][1] + dy, cells[i][2] + dz};
                    while (j < cells.size() && cells[j] < next) ++j;
                    if (j == cells.size()) break;
                    const int32_t a = leaders[i], b = leaders[j];
                    if (cells[j] == next && Within(points[static_cast<size_t>(a)], points[static_cast<size_t>(b)], tolerance))
                        groups.Join(a, b);
                }
    std::vector<int32_t> welded(points.size());
    for (int32_t v = 0; v < count; ++v) welded[static_cast<size_t>(v)] = groups.Root(v);
    return welded;
}
