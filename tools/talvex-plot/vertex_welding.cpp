#include "vertex_welding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

namespace {

bool Finite(const MeshPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

using Cube = std::array<int64_t, 3>;

struct CubeHash {
    size_t operator()(const Cube& c) const {
        return std::hash<int64_t>()(c[0]) ^ (std::hash<int64_t>()(c[1]) * 31) ^ (std::hash<int64_t>()(c[2]) * 1031);
    }
};

bool Within(const MeshPoint& a, const MeshPoint& b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Groups of vertices as a forest: each root is the first vertex of its group.
struct Groups {
    std::vector<int32_t> parent;
    int32_t Root(int32_t v) {
        while (parent[static_cast<size_t>(v)] != v) v = parent[static_cast<size_t>(v)] = parent[static_cast<size_t>(parent[static_cast<size_t>(v)])];
        return v;
    }
    void Join(int32_t a, int32_t b) {
        a = Root(a), b = Root(b);
        parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
    }
};

}  // namespace

double WeldTolerance(const std::vector<MeshPoint>& points) {
    MeshPoint low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const MeshPoint& p : points) {
        if (!Finite(p)) continue;
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    if (low.x > high.x) return 0;
    return 1e-9 * std::max({high.x - low.x, high.y - low.y, high.z - low.z});
}

std::vector<int32_t> WeldVertices(const std::vector<MeshPoint>& points, double tolerance) {
    const auto count = static_cast<int32_t>(points.size());
    Groups groups{std::vector<int32_t>(points.size())};
    std::iota(groups.parent.begin(), groups.parent.end(), 0);
    if (tolerance <= 0) {
        std::map<std::array<double, 3>, int32_t> first;
        for (int32_t v = 0; v < count; ++v) {
            const MeshPoint& p = points[static_cast<size_t>(v)];
            if (Finite(p)) groups.Join(first.emplace(std::array<double, 3>{p.x, p.y, p.z}, v).first->second, v);
        }
    } else {
        // Cubes counted from the lowest corner: every index stays below
        // about 1e9, whatever the coordinates' magnitude.
        MeshPoint low{HUGE_VAL, HUGE_VAL, HUGE_VAL};
        for (const MeshPoint& p : points)
            if (Finite(p)) low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        const auto index = [tolerance](double value, double from) {
            return static_cast<int64_t>(std::floor((value - from) / tolerance));
        };
        std::unordered_map<Cube, int32_t, CubeHash> cubes;  // each cube's first vertex
        for (int32_t v = 0; v < count; ++v) {
            const MeshPoint& p = points[static_cast<size_t>(v)];
            if (!Finite(p)) continue;
            const Cube cube{index(p.x, low.x), index(p.y, low.y), index(p.z, low.z)};
            groups.Join(cubes.emplace(cube, v).first->second, v);
        }
        for (const auto& [cube, first] : cubes)
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy)
                    for (int64_t dz = -1; dz <= 1; ++dz) {
                        const auto next = cubes.find(Cube{cube[0] + dx, cube[1] + dy, cube[2] + dz});
                        if (next != cubes.end() && next->second != first &&
                            Within(points[static_cast<size_t>(first)], points[static_cast<size_t>(next->second)], tolerance))
                            groups.Join(first, next->second);
                    }
    }
    std::vector<int32_t> welded(points.size());
    for (int32_t v = 0; v < count; ++v) welded[static_cast<size_t>(v)] = groups.Root(v);
    return welded;
}
