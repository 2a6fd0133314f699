/*
 * Draws a draw's triangles in three steps that must run in order: ProjectStream, then
 * classification, then FillTriangles. ProjectStream fetches and transforms each vertex once into
 * clips_, inside_ and screens_, indexed by vertex number. FillTriangles reads those vectors
 * through the corner numbers that classification stored in triangles_. A key of what the
 * projection was made from lets a repeated draw skip the projection.
 */
#include "platform/soft/triangle_pipeline.h"

#include "common/graphics_device.h"

namespace talvex::soft {

// The graph format reads 32 bytes: position, normal and texture coordinates. Any other format
// reads 16 bytes and has no texture coordinates. Only x, y and z are transformed, with w taken as
// 1.
bool FetchVertex(const VertexStream& stream, uint32_t index, const Matrix& transform, ClipVertex& out) {
    if (stream.bytes == nullptr || index == UINT32_MAX) return false;
    const bool graph = stream.format == (render::kFvfXyz | render::kFvfNormal | render::kFvfTex1);
    const size_t size = graph ? 32 : 16;
    // Computed in size_t, so a large index times the stride cannot wrap 32 bits: index 3 at stride
    // 32 starts at byte 96 and needs 128 bytes.
    const size_t at = static_cast<size_t>(index) * stream.stride;
    if (stream.stride < size || at + size > stream.bytes->size()) return false;
    float f[8] = {};
    std::memcpy(f, stream.bytes->data() + at, size);
    float clip[4];
    for (int j = 0; j < 4; ++j)
        clip[j] = f[0] * transform.m[0][j] + f[1] * transform.m[1][j] + f[2] * transform.m[2][j] + transform.m[3][j];
    out = {clip[0], clip[1], clip[2], clip[3], graph ? f[6] : 0.0f, graph ? f[7] : 0.0f};
    return true;
}

void TrianglePipeline::ProjectStream(const VertexStream& stream, const Matrix& transform, const Target& target,
                                     uint32_t first, uint32_t end) {
    const bool graph = stream.format == (render::kFvfXyz | render::kFvfNormal | render::kFvfTex1);
    const size_t size = graph ? 32 : 16;
    // The count of whole vertices in the bytes: 100 bytes at stride 32 with size 32 give (100 -
    // 32) / 32 + 1 = 3.
    const size_t held = stream.bytes == nullptr || stream.stride < size || stream.bytes->size() < size
                            ? 0
                            : (stream.bytes->size() - size) / stream.stride + 1;
    // The vectors run from vertex 0, so vertices below first take room but are not projected;
    // classification rejects corners below firstVertex.
    const size_t count = std::min<size_t>(held, end);
    const ProjectionKey key{stream.bytes, stream.version, stream.stride, stream.format, transform,
                            target.width, target.height, first, static_cast<uint32_t>(count)};
    // Only a non-empty projection whose key matches, stream version included, is reused.
    if (count > 0 && projectedFrom_ == key && projectedCount_ == count) return;
    // Cleared before the resizes, so a resize that throws leaves no key that a later draw or
    // classification could match against half-made vectors.
    projectedFrom_ = {};
    // The room only grows: draws of a few vertices between two of a large
    // data set's would otherwise make it afresh every frame. Each vector by
    // its own size: one that could not grow leaves the others larger.
    if (clips_.size() < count) clips_.resize(count);
    if (screens_.size() < count) screens_.resize(count);
    if (inside_.size() < count) inside_.resize(count);
    projectedCount_ = count;
    projectedFrom_ = key;
    // A first past the held vertices leaves no work.
    const size_t begin = std::min<size_t>(first, count);
    RunPieces(target.width, target.height, count - begin, kVerticesWorthAThread, [&](size_t pieceBegin, size_t pieceEnd) {
        for (size_t i = begin + pieceBegin; i < begin + pieceEnd; ++i) {
            ClipVertex& clip = clips_[i];
            FetchVertex(stream, static_cast<uint32_t>(i), transform, clip);
            inside_[i] = InsideClipVolume(target, Widen(clip));
            // Screen positions are written only for vertices inside the clip volume;
            // classification reads them only for triangles whose three corners are inside.
            if (inside_[i]) screens_[i] = ToScreen(target, Widen(clip));
        }
    });
}

// Ten inside triangles of one strip each cover 160 rows; at width 400 that is 64000 pixels, under
// 65536, so one band.
int32_t TrianglePipeline::BandsForTriangles(const Target& target) const {
    const int32_t bands = BandsFor(target.width, target.height);
    constexpr size_t kFewTriangles = 64;
    if (bands == 1 || triangleCount_ > kFewTriangles) return bands;
    size_t rows = 0;
    for (size_t t = 0; t < triangleCount_; ++t) {
        const TriangleInfo& info = triangles_[t];
        if (info.kind == TriangleInfo::kInside) rows += static_cast<size_t>(info.lastStrip - info.firstStrip + 1) * kStripRows;
        else if (info.kind == TriangleInfo::kClipped) rows += static_cast<size_t>(target.height);
    }
    return rows * static_cast<size_t>(target.width) < kPixelsWorthAThread ? 1 : bands;
}

void TrianglePipeline::FillTriangles(Target& target, Cull cull, const Shading& shading,
                                     void (*filler)(Target&, const TriangleSetup&, const Shading&)) {
    // A filler runs on one thread, so the whole draw takes one band.
    const int32_t bands = filler != nullptr ? 1 : BandsForTriangles(target);
    RunBands(bands, [&](int32_t band) {
        const auto fill = [&](const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
            TriangleSetup setup;
            if (!SetupTriangle(target, a, b, c, setup)) return;
            if (filler != nullptr) {
                filler(target, setup, shading);
                return;
            }
            // Strip s belongs to band s % bands: with 4 bands, strip 6 (rows 96 to 111) is band
            // 2's.
            for (int32_t strip = setup.minY / kStripRows; strip <= setup.maxY / kStripRows; ++strip)
                if (strip % bands == band)
                    FillTriangle(target, setup, shading, strip * kStripRows, (strip + 1) * kStripRows);
        };
        for (size_t t = 0; t < triangleCount_; ++t) {
            const TriangleInfo& info = triangles_[t];
            if (info.kind == TriangleInfo::kNothing) continue;
            if (info.kind == TriangleInfo::kInside) {
                if (CullsAway(cull, info.winding)) continue;
                // Passed over before any set-up when none of its strips is this band's.
                if (info.lastStrip - info.firstStrip + 1 < bands) {
                    bool owned = false;
                    for (int32_t strip = info.firstStrip; strip <= info.lastStrip && !owned; ++strip)
                        owned = strip % bands == band;
                    if (!owned) continue;
                }
                fill(screens_[info.corner[0]], screens_[info.corner[1]], screens_[info.corner[2]]);
                continue;
            }
            // Clipped triangles carry no strip range, so every band clips them again.
            const Polygon polygon =
                ClipTriangle(target, clips_[info.corner[0]], clips_[info.corner[1]], clips_[info.corner[2]]);
            if (polygon.count < 3) continue;
            ScreenVertex screen[12];
            for (int i = 0; i < polygon.count; ++i) screen[i] = ToScreen(target, polygon.corners[i]);
            const int winding = PolygonWinding(screen, polygon.count);
            if (winding == 0 || CullsAway(cull, winding)) continue;
            // The clipped polygon is filled as a fan from its first corner.
            for (int i = 1; i + 1 < polygon.count; ++i) fill(screen[0], screen[i], screen[i + 1]);
        }
    });
}

}  // namespace talvex::soft
