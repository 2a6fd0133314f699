// The software device's drawing of triangles: a draw's vertices taken to
// clip space and onto the screen, its triangles classified (inside the clip
// volume, to be clipped, or nothing to draw), then filled band by band on
// the render threads. What the vertices and the triangles became is kept
// between draws: the two passes over a surface draw the same triangles from
// the same vertices, and the second finds the work done. Knows nothing of
// the Direct3D objects: the device hands it its stream's bytes and the
// indices as a function.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/matrix.h"
#include "platform/soft/rasterizer.h"
#include "platform/soft/render_threads.h"
#include "platform/soft/zeroed_bytes.h"

namespace talvex::soft {

// The least of each kind of work worth a thread of its own: a few tens of
// microseconds, well over what waking a worker costs. A glyph's quad or a
// small surface stays on the calling thread.
constexpr size_t kPixelsWorthAThread = 65536;    // filled, copied or averaged
constexpr size_t kVerticesWorthAThread = 1024;   // fetched and projected
constexpr size_t kTrianglesWorthAThread = 2048;  // classified

// The vertex stream a draw reads: its buffer's bytes (null without one) and
// their version, the vertex format and the stride.
struct VertexStream {
    const ZeroedBytes* bytes = nullptr;
    uint64_t version = 0;
    uint32_t format = 0;
    uint32_t stride = 0;
};

// Reads vertex number index of the stream and takes it to clip space; false
// when the stream does not hold it (UINT32_MAX names no vertex).
bool FetchVertex(const VertexStream& stream, uint32_t index, const Matrix& transform, ClipVertex& out);

// Where a draw's triangles come from: its index buffer (null for a
// non-indexed draw) and the buffer's version, the first index and the base
// vertex; and the vertices it may use: firstVertex .. endVertex - 1.
struct TriangleSource {
    const void* indices = nullptr;
    uint64_t version = 0;
    uint32_t first = 0, baseVertex = 0, count = 0;
    uint32_t firstVertex = 0, endVertex = 0;
    bool operator==(const TriangleSource& other) const {
        return indices == other.indices && version == other.version && first == other.first &&
               baseVertex == other.baseVertex && count == other.count && firstVertex == other.firstVertex &&
               endVertex == other.endVertex;
    }
};

class TrianglePipeline {
public:
    // Draws count triangles, triangle t of the vertices indexOf(3 t),
    // indexOf(3 t + 1) and indexOf(3 t + 2). filler, when not null, fills
    // each set-up triangle in place of the rasteriser, on one thread. Throws
    // std::bad_alloc, having drawn nothing, when there is no room for the
    // draw's vertices or triangles.
    template <typename IndexOf>
    void Draw(Target& target, const VertexStream& stream, const Matrix& transform, uint32_t count, IndexOf indexOf,
              const TriangleSource& source, Cull cull, const Shading& shading,
              void (*filler)(Target&, const TriangleSetup&, const Shading&)) {
        ProjectStream(stream, transform, target, source.firstVertex, source.endVertex);
        ClassifyTriangles(target, count, indexOf, source);
        FillTriangles(target, cull, shading, filler);
    }

private:
    // What the projected vertices were made from.
    struct ProjectionKey {
        const ZeroedBytes* stream = nullptr;
        uint64_t version = 0;
        uint32_t stride = 0, format = 0;
        Matrix transform{};
        int32_t width = 0, height = 0;
        uint32_t first = 0, end = 0;
        bool operator==(const ProjectionKey& other) const {
            return stream == other.stream && version == other.version && stride == other.stride &&
                   format == other.format && std::memcmp(&transform, &other.transform, sizeof transform) == 0 &&
                   width == other.width && height == other.height && first == other.first && end == other.end;
        }
    };

    // What the bands need to know of a triangle before setting it up.
    struct TriangleInfo {
        enum Kind : uint8_t { kNothing, kInside, kClipped };
        uint32_t corner[3];
        int32_t firstStrip, lastStrip;  // of a triangle inside the clip volume
        int8_t winding;                 // its sign: 1 clockwise on screen
        Kind kind;
    };

    static constexpr int32_t kStripRows = 16;

    // The draw's vertices of the stream (first .. end - 1, as far as the
    // stream holds them), transformed once for all the triangles that share
    // them; those inside the clip volume also on screen. A draw of a few
    // vertices from a large buffer transforms those few.
    void ProjectStream(const VertexStream& stream, const Matrix& transform, const Target& target, uint32_t first,
                       uint32_t end);

    // Classifies every triangle of the draw, a piece per thread.
    template <typename IndexOf>
    void ClassifyTriangles(const Target& target, uint32_t count, IndexOf indexOf, const TriangleSource& source) {
        if (count > 0 && classifiedFrom_ == source && classifiedProjection_ == projectedFrom_ &&
            triangleCount_ == count)
            return;
        triangleCount_ = 0;
        if (triangles_.size() < count) triangles_.resize(count);
        triangleCount_ = count;
        classifiedFrom_ = source;
        classifiedProjection_ = projectedFrom_;
        const size_t vertices = projectedCount_;
        RunPieces(target.width, target.height, count, kTrianglesWorthAThread, [&](size_t begin, size_t end) {
            for (size_t t = begin; t < end; ++t) {
                TriangleInfo& info = triangles_[t];
                const auto i = static_cast<uint32_t>(t);
                info = {{indexOf(3 * i), indexOf(3 * i + 1), indexOf(3 * i + 2)}, 0, -1, 0, TriangleInfo::kNothing};
                if (info.corner[0] >= vertices || info.corner[1] >= vertices || info.corner[2] >= vertices ||
                    info.corner[0] < source.firstVertex || info.corner[1] < source.firstVertex ||
                    info.corner[2] < source.firstVertex)
                    continue;
                if (!(inside_[info.corner[0]] && inside_[info.corner[1]] && inside_[info.corner[2]])) {
                    info.kind = TriangleInfo::kClipped;
                    continue;
                }
                const ScreenVertex& a = screens_[info.corner[0]];
                const ScreenVertex& b = screens_[info.corner[1]];
                const ScreenVertex& c = screens_[info.corner[2]];
                const int64_t winding = Winding(a, b, c);
                // The rows whose centres (256 j + 128) lie between the corners.
                const int64_t top = std::min({a.y, b.y, c.y});
                const int64_t bottom = std::max({a.y, b.y, c.y});
                const int64_t firstRow = std::max<int64_t>(0, (top - 128 + 255) >> 8);
                const int64_t lastRow = std::min<int64_t>(target.height - 1, (bottom - 128) >> 8);
                if (winding == 0 || firstRow > lastRow) continue;
                info.firstStrip = static_cast<int32_t>(firstRow / kStripRows);
                info.lastStrip = static_cast<int32_t>(lastRow / kStripRows);
                info.winding = winding > 0 ? 1 : -1;
                info.kind = TriangleInfo::kInside;
            }
        });
    }

    // The bands the classified triangles are filled in: one for a few
    // triangles over a few rows (a glyph's quad, a tick), which take less
    // time than waking a worker; a clipped triangle may reach any row.
    int32_t BandsForTriangles(const Target& target) const;

    // Fills the triangles on one thread per band. The rows are cut into
    // strips of kStripRows dealt out to the bands in turn, so that each band
    // gets a share of every part of the picture; each band walks the
    // triangles and fills its rows in the strips it owns.
    void FillTriangles(Target& target, Cull cull, const Shading& shading,
                       void (*filler)(Target&, const TriangleSetup&, const Shading&));

    // The stream's vertices of the current draw: in clip space, whether
    // inside the clip volume, and where inside, on screen.
    std::vector<ClipVertex> clips_;
    std::vector<uint8_t> inside_;
    std::vector<ScreenVertex> screens_;
    size_t projectedCount_ = 0;  // of the current draw: the vectors may hold more
    ProjectionKey projectedFrom_;
    std::vector<TriangleInfo> triangles_;  // the triangles of the current draw: the first triangleCount_
    size_t triangleCount_ = 0;
    TriangleSource classifiedFrom_;
    ProjectionKey classifiedProjection_;
};

}  // namespace talvex::soft
