/*
 * Pixel-level tests of the native control drawn on the software device. The Picture fixture shows
 * an initialised control, and its Paint calculates, invalidates, runs the pending paints and reads
 * the child window's picture with the top byte masked off. The tests cover right-button drags
 * rolling the view, painted pixels matching slot geometry projected through the scene's world,
 * view and projection matrices, and kept geometry surviving a device recovery. They also render
 * pictures on a lost or unreset device through injected faults, and save turntable files under
 * refused allocations and with frames drawn again.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "control_fixture.h"
#include "refused_allocations.h"
#include "common/graphics_device.h"
#include "talvex_native.h"
#include "../../tools/common/chart_messages.h"

namespace {

// Written without a top byte, to match the masked pixels that Read returns.
constexpr uint32_t kWhite = 0xFFFFFF;

// A shown, initialised control whose pictures are read from its window.
class Picture : public NativeControl {
protected:
    // The base SetUp runs first, and Init must succeed before the control is shown.
    void SetUp() override {
        NativeControl::SetUp();
        ASSERT_EQ(Init(), 0);
        TALVEX_ControlShow(handle, 5);
    }

    // Calculates, paints and reads back the presented picture.
    std::vector<uint32_t> Paint() {
        // Calculating before the invalidation makes the paint draw the current geometry, and
        // running the paints makes it happen before the read.
        TALVEX_ControlCalculate(handle);
        TALVEX_ControlInvalidate(handle, nullptr, 0);
        talvex_window_run_paints();
        return Read();
    }

    std::vector<uint32_t> Read() {
        int32_t w = 0, h = 0;
        talvex_window_picture_size(Child(), &w, &h);
        std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
        talvex_window_read_picture(Child(), pixels.data(), w * h);
        // Clearing the top byte lets pixels compare with 24-bit colours.
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
        return pixels;
    }

    // Row-major with a fixed width of 320, the picture size these tests read.
    static uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return p[static_cast<size_t>(y * 320 + x)]; }
    static int Count(const std::vector<uint32_t>& p, uint32_t color) {
        int n = 0;
        for (uint32_t c : p) n += c == color;
        return n;
    }
};

class Mouse : public Picture {
protected:
    void Send(uint32_t message, int x, int y) { talvex_window_send(Child(), message, 0, PointParam(x, y)); }
    void TearDown() override {
        // Clears the key state that the drag tests set, so it cannot carry into the next test.
        talvex_window_set_key_state(0x02, 0);
        Picture::TearDown();
    }
};

TEST_F(Mouse, RightDragsRollWithOppositeSignsOnEachHalf) {
    const std::vector<uint32_t> before = Paint();
    talvex_window_set_key_state(0x02, 1);
    // x = 250 lies in the right half of the 320-pixel picture. Moving 10 pixels down rolls by
    // -10*3.14/360.
    Send(kRightButtonDown, 250, 100);
    Send(kMouseMove, 250, 110);
    const float rightHalf = control->View().angleZ;
    EXPECT_NEAR(rightHalf, -10 * 3.14 / 360, 1e-6);
    Send(kRightButtonUp, 250, 110);
    // Resets the angles, so the left-half drag is measured from zero.
    TALVEX_ControlSetDefaultView(handle);
    Send(kRightButtonDown, 50, 100);
    Send(kMouseMove, 50, 110);
    EXPECT_NEAR(control->View().angleZ, 10 * 3.14 / 360, 1e-6) << "left half: the other way";
    // The repaint after the rolls must match the picture painted before them.
    talvex_window_run_paints();
    EXPECT_EQ(Read(), before) << "angleZ is not drawn";
    EXPECT_EQ(control->View().angleX, 0.0f);
    EXPECT_EQ(control->View().angleY, 0.0f);
    // Moving 10 more pixels down at x = -20 applies the right half's sign and cancels the
    // left-half roll.
    Send(kMouseMove, -20, 120);
    EXPECT_NEAR(control->View().angleZ, 10 * 3.14 / 360 - 10 * 3.14 / 360, 1e-6) << "left of the window counts as the right half";
}

}  // namespace

namespace {

// Where the device puts box points and which pixels a kept triangle or
// segment covers in the frame just drawn.
class PaintedGeometry : public Picture {
protected:
    struct Screen {
        double x, y;
    };

    // Multiplies the vertex as a row vector by world, view and projection, then divides by w. x in
    // [-1, 1] maps to 0..320 and y to 240..0, so clip x/w = 0 lands at 160, and y/w = 1 at the
    // top.
    Screen Project(const TalvexVertex& v) const {
        const talvex::render::Scene& scene = control->Scene();
        const talvex::Matrix m = scene.worldMatrix * scene.viewMatrix * scene.projectionMatrix;
        double clip[4];
        for (int j = 0; j < 4; ++j) clip[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + m.m[3][j];
        return {(clip[0] / clip[3] + 1) * 0.5 * 320, (1 - clip[1] / clip[3]) * 0.5 * 240};
    }

    // The distances of p from the triangle's edges, positive inside.
    static std::array<double, 3> EdgeDistances(const Screen (&t)[3], Screen p) {
        // The sign of area gives the winding, so distances are positive inside for either winding.
        // An edge of length 0 gives -1e9, so nothing counts as inside a degenerate triangle.
        const double area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x);
        std::array<double, 3> d{};
        for (int e = 0; e < 3; ++e) {
            const Screen a = t[e], b = t[(e + 1) % 3];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            d[static_cast<size_t>(e)] = length > 0 ? (area >= 0 ? cross : -cross) / length : -1e9;
        }
        return d;
    }

    static double SegmentDistance(Screen a, Screen b, Screen p) {
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        // t is the projection of p onto the line, clamped to the segment's ends. A zero-length
        // segment measures from a.
        const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
        return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
    }

    // The centre of the pixel at x, y.
    static Screen Centre(int x, int y) { return {x + 0.5, y + 0.5}; }
};

// What a paint draws of a slot is the geometry the slot keeps: the buffers
// hold it record for record, every pixel in the slot's colours lies on one of
// its projected triangles or segments, and each triangle and segment shows in
// the slot's colours where it lies.
TEST_F(PaintedGeometry, PaintedSlotsAreTheGeometryTheSlotsKeep) {
    ASSERT_EQ(SetScript(0, "z = sin(x)*cos(y)"), 0);
    // A curve in front of the surface, so that every segment is seen.
    ASSERT_EQ(SetScript(1, "x = 4*cos(t)\ny = 4*sin(t)\nz = 5\ntgrid = 50"), 0);
    // Hides points and axes, so that only the slots are judged.
    TALVEX_ControlSetPointVisible(handle, 0);
    TALVEX_ControlSetAxisVisible(handle, 0);
    const std::vector<uint32_t> p = Paint();

    TalvexSlotGeometry surface, curve;
    ASSERT_EQ(talvex_get_slot_geometry(handle, 0, &surface), 0);
    ASSERT_EQ(talvex_get_slot_geometry(handle, 1, &curve), 0);
    ASSERT_EQ(surface.kind, TALVEX_GRAPH_SURFACE);
    // 2400 indices make the 800 triangles that the loop below reads in threes. The curve's 100
    // indices make 50 segments over 51 points, one per step of tgrid = 50.
    ASSERT_EQ(surface.vertexCount, 441);
    ASSERT_EQ(surface.indexCount, 2400);
    ASSERT_EQ(curve.kind, TALVEX_GRAPH_CURVE);
    ASSERT_EQ(curve.vertexCount, 51);
    ASSERT_EQ(curve.indexCount, 100);
    // The buffers read back must hold exactly what the geometry record points to.
    for (const auto& [slot, g] : {std::pair{0, surface}, std::pair{1, curve}}) {
        const auto vertices = Vertices(slot, g.vertexCount);
        const auto indices = Indices(slot, g.indexCount);
        EXPECT_EQ(std::memcmp(vertices.data(), g.vertices, vertices.size() * sizeof(TalvexVertex)), 0) << slot;
        EXPECT_EQ(std::memcmp(indices.data(), g.indices, indices.size() * sizeof(uint16_t)), 0) << slot;
    }

    // The surface shows in two colours, the chessboard's, and the curve in one.
    const auto isSurface = [](uint32_t c) { return c == 0xFF0080u || c == 0xFF80C0u; };
    constexpr uint32_t kCurve = 0x0080FF;
    constexpr double kTolerance = 1.5;  // pixel centres against the device's rounding

    // Pixels each projected triangle covers, give or take the tolerance.
    std::vector<bool> covered(320 * 240, false);
    int seen = 0, bright = 0, checker = 0;
    for (int i = 0; i < surface.indexCount; i += 3) {
        Screen t[3];
        for (int k = 0; k < 3; ++k) t[k] = Project(surface.vertices[surface.indices[i + k]]);
        // Each triangle's bounding box is widened by 2 pixels and clamped to the picture, so
        // pixels within the tolerance are visited.
        const int left = std::max(0, static_cast<int>(std::min({t[0].x, t[1].x, t[2].x}) - 2));
        const int right = std::min(319, static_cast<int>(std::max({t[0].x, t[1].x, t[2].x}) + 2));
        const int top = std::max(0, static_cast<int>(std::min({t[0].y, t[1].y, t[2].y}) - 2));
        const int bottom = std::min(239, static_cast<int>(std::max({t[0].y, t[1].y, t[2].y}) + 2));
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                const auto d = EdgeDistances(t, Centre(x, y));
                // A pixel is covered when its centre is no more than 1.5 pixels outside each edge.
                if (d[0] >= -kTolerance && d[1] >= -kTolerance && d[2] >= -kTolerance)
                    covered[static_cast<size_t>(y * 320 + x)] = true;
            }
        // The triangle's centroid, where it lies well inside, shows the surface.
        const Screen centroid{(t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3};
        const int cx = static_cast<int>(centroid.x), cy = static_cast<int>(centroid.y);
        const auto d = EdgeDistances(t, Centre(cx, cy));
        // Centroids within a pixel of an edge are skipped, because their pixel may show a
        // neighbouring triangle.
        if (d[0] < 1 || d[1] < 1 || d[2] < 1) continue;
        ++seen;
        const uint32_t c = At(p, cx, cy);
        // The curve lies in front of the surface and may hide it.
        EXPECT_TRUE(isSurface(c) || c == kCurve) << "triangle " << i / 3 << ": " << std::hex << c;
        bright += c == 0xFF0080u;
        checker += c == 0xFF80C0u;
    }
    EXPECT_GT(seen, 200) << "most triangles are large enough to look at";
    EXPECT_GT(bright, 20) << "the chessboard's first colour";
    EXPECT_GT(checker, 20) << "and its second: the surface is textured";
    int stray = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) stray += isSurface(At(p, x, y)) && !covered[static_cast<size_t>(y * 320 + x)];
    EXPECT_EQ(stray, 0) << "surface pixels off every kept triangle";
    EXPECT_GT(Count(p, 0xFF0080) + Count(p, 0xFF80C0), 10000);

    // Some pixel of the 3x3 block around each segment's midpoint must be curve-coloured and within
    // tolerance of that segment.
    for (int i = 0; i < curve.indexCount; i += 2) {
        const Screen a = Project(curve.vertices[curve.indices[i]]), b = Project(curve.vertices[curve.indices[i + 1]]);
        const Screen middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
        bool shown = false;
        for (int y = static_cast<int>(middle.y) - 1; y <= static_cast<int>(middle.y) + 1; ++y)
            for (int x = static_cast<int>(middle.x) - 1; x <= static_cast<int>(middle.x) + 1; ++x)
                shown = shown || (At(p, x, y) == kCurve && SegmentDistance(a, b, Centre(x, y)) < kTolerance);
        EXPECT_TRUE(shown) << "segment " << i / 2;
    }
    // Conversely, every curve-coloured pixel must lie within tolerance of some segment.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            if (At(p, x, y) != kCurve) continue;
            double nearest = 1e9;
            for (int i = 0; i < curve.indexCount; i += 2)
                nearest = std::min(nearest, SegmentDistance(Project(curve.vertices[curve.indices[i]]),
                                                            Project(curve.vertices[curve.indices[i + 1]]), Centre(x, y)));
            ASSERT_LT(nearest, kTolerance) << "curve pixel off every kept segment at " << x << ", " << y;
        }
}

// A frame that recovers the device calculates again: what a host was handed
// stays where it was, and says the same.
TEST_F(Picture, KeptGeometryStaysThroughADeviceRecovery) {
    ASSERT_EQ(SetScript(0, "z = sin(x)*cos(y)"), 0);
    ASSERT_EQ(SetScript(1, "x = cos(t)\ny = sin(t)\nz = t/5"), 0);
    Paint();
    // Keeps the geometry records and copies of their data, to compare both pointers and contents
    // after the recovery.
    TalvexSlotGeometry before[2];
    std::vector<TalvexVertex> vertices[2];
    std::vector<uint16_t> indices[2];
    for (int slot = 0; slot < 2; ++slot) {
        ASSERT_EQ(talvex_get_slot_geometry(handle, slot, &before[slot]), 0);
        vertices[slot].assign(before[slot].vertices, before[slot].vertices + before[slot].vertexCount);
        indices[slot].assign(before[slot].indices, before[slot].indices + before[slot].indexCount);
    }
    // The next paint finds the device waiting for a reset. Clearing the trace means a Calculate
    // found in it comes from that paint.
    talvex::soft::InjectedFaults()->cooperativeLevels = {talvex::kDeviceNotReset};
    trace.clear();
    TALVEX_ControlInvalidate(handle, nullptr, 0);
    talvex_window_run_paints();
    ASSERT_NE(std::find(trace.begin(), trace.end(), "  TALVEXCONTROL::Calculate"), trace.end())
        << "the recovery calculated";
    for (int slot = 0; slot < 2; ++slot) {
        TalvexSlotGeometry after;
        ASSERT_EQ(talvex_get_slot_geometry(handle, slot, &after), 0);
        // The same pointers, still holding the copied bytes, show the host's buffers were neither
        // moved nor rewritten.
        EXPECT_EQ(after.vertices, before[slot].vertices) << slot;
        EXPECT_EQ(after.indices, before[slot].indices) << slot;
        EXPECT_EQ(std::memcmp(before[slot].vertices, vertices[slot].data(), vertices[slot].size() * sizeof(TalvexVertex)), 0);
        EXPECT_EQ(std::memcmp(before[slot].indices, indices[slot].data(), indices[slot].size() * sizeof(uint16_t)), 0);
    }
}

// A device that waits for a reset and refuses it: the frame is not drawn, and
// the next one recovers.
TEST_F(Picture, PictureOfADeviceThatRefusesItsReset) {
    // A fill value marks the pixels that the render leaves untouched.
    std::vector<uint32_t> pixels(320 * 240, 0xDEADBEEF);
    talvex::soft::InjectedFaults()->cooperativeLevels = {talvex::kDeviceNotReset};
    // The reset is answered with kOutOfVideoMemory, so the render reports kDeviceLost.
    talvex::soft::InjectedFaults()->resetResults = {talvex::kOutOfVideoMemory};
    // The extra indent must still be 1 after the failing render, so the render leaves the trace's
    // indentation as it found it.
    talvex::Trace().Indent();
    EXPECT_EQ(talvex_render_picture(handle, pixels.data(), 320, 240), talvex::kDeviceLost);
    EXPECT_EQ(talvex::Trace().Indentation(), 1);
    talvex::Trace().Unindent();
    EXPECT_EQ(Count(pixels, 0xDEADBEEF), 320 * 240) << "nothing drawn on a device without its reset";
    // Only the cooperative level is injected again, and this time the render succeeds.
    talvex::soft::InjectedFaults()->cooperativeLevels = {talvex::kDeviceNotReset};
    EXPECT_EQ(talvex_render_picture(handle, pixels.data(), 320, 240), 0) << "the reset goes through";
    EXPECT_GT(Count(pixels, kWhite), 0);
}

// The picture of a frame the device could not draw, and of a device whose
// back buffer did not follow the size.
TEST_F(Picture, PictureOfALostDevice) {
    std::vector<uint32_t> pixels(320 * 240, 0xDEADBEEF);
    // A lost device draws nothing and leaves the indentation at 0. The next render draws only
    // white and black.
    talvex::soft::InjectedFaults()->cooperativeLevels = {talvex::kDeviceLost};
    EXPECT_EQ(talvex_render_picture(handle, pixels.data(), 320, 240), talvex::kDeviceLost);
    EXPECT_EQ(talvex::Trace().Indentation(), 0);
    EXPECT_EQ(Count(pixels, 0xDEADBEEF), 320 * 240);
    EXPECT_EQ(talvex_render_picture(handle, pixels.data(), 320, 240), 0) << "the device is back";
    EXPECT_EQ(Count(pixels, kWhite) + Count(pixels, 0), 320 * 240) << "background, grid and axes";

    talvex::soft::InjectedFaults()->cooperativeLevels = {talvex::kDeviceLost};
    ASSERT_EQ(TALVEX_ControlSize(handle, 200, 100), 0) << "the size waits for the reset";
    std::vector<uint32_t> small(200 * 100, 0xDEADBEEF);
    // The new size has not reached the device, so a render at that size returns kInvalidCall and
    // leaves the buffer as filled.
    EXPECT_EQ(talvex_render_picture(handle, small.data(), 200, 100), talvex::kInvalidCall);
    EXPECT_EQ(Count(small, 0xDEADBEEF), 200 * 100);
    EXPECT_EQ(talvex::Trace().Indentation(), 0);
}

}  // namespace

namespace {

// Reads the whole file as bytes. A file that cannot be opened reads as an empty string, which the
// tests treat as no file.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Whichever allocation of a turntable fails (a frame kept or drawn again,
// the palette, the encoder), the view is left as it was and no file is
// written; the next allowance goes one allocation further, until it is saved.
TEST_F(NativeControl, ATurntableThatRunsOutOfMemoryLeavesTheViewAndNoFile) {
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(TALVEX_ControlSize(handle, 64, 48), 0);
    ASSERT_EQ(SetScript(0, "z = sin(x)*cos(y)"), 0);
    ASSERT_EQ(TALVEX_ControlCalculate(handle), 0);
    ASSERT_EQ(talvex_set_view_angles(handle, 20, -30, 5), 0);
    std::array<double, 3> view{}, seen{};
    ASSERT_EQ(talvex_get_view_angles(handle, &view[0], &view[1], &view[2]), 0);
    const std::string path = ::testing::TempDir() + "talvex_turntable_refused.gif";
    // Removes any file left by an earlier run, so the no-file check means this run wrote none.
    std::remove(path.c_str());
    int32_t result = -1;
    int refusals = 0;
    // The allowance grows from 0 until a save succeeds, with a cap so that a save that never
    // succeeds still ends the loop.
    for (int allowance = 0; result != 0 && allowance < 100000; ++allowance) {
        {
            // Scoped, so that the refusals end before the checks below allocate.
            RefusedAllocations refused(allowance);
            try {
                // Keeps at most two 64 by 48 frames of 4 bytes per pixel.
                result = control->SaveTurntable(path.c_str(), 4, 2 * 64 * 48 * 4);
            } catch (const std::bad_alloc&) {
                // As the exported functions take it.
                talvex::Trace().SetIndentation(0);
                result = talvex::kOutOfMemory;
            }
        }
        ASSERT_EQ(talvex_get_view_angles(handle, &seen[0], &seen[1], &seen[2]), 0);
        EXPECT_EQ(seen, view) << allowance << " allocations had";
        if (result == 0) break;
        ++refusals;
        EXPECT_EQ(result, talvex::kOutOfMemory) << allowance << " allocations had";
        EXPECT_EQ(FileBytes(path), "") << allowance << " allocations had: no file";
    }
    EXPECT_EQ(result, 0) << "saved once every allocation is had";
    EXPECT_GT(FileBytes(path).size(), 100u);
    // More than ten refused runs show the sweep went through several allocations before the save.
    EXPECT_GT(refusals, 10) << "the sweep failed allocations of the frames and of the file";
    std::remove(path.c_str());
}

// A turntable's frames are needed twice, for its palette and for its file:
// those not kept between the two are drawn again, and the file comes out the
// same byte for byte however many were kept.
TEST_F(NativeControl, TurntableFramesDrawnAgainGiveTheSameFile) {
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(TALVEX_ControlSize(handle, 64, 48), 0);
    ASSERT_EQ(SetScript(0, "z = sin(x)*cos(y)"), 0);
    ASSERT_EQ(TALVEX_ControlCalculate(handle), 0);
    const size_t frameBytes = 64 * 48 * 4;
    std::vector<std::string> files;
    // Keeps every frame, then none, then two of the five. Each run must produce the same bytes.
    for (const size_t kept : {SIZE_MAX, size_t{0}, 2 * frameBytes}) {
        // Each run writes a file of its own, numbered by how many files were read before it.
        const std::string path = ::testing::TempDir() + "talvex_turntable_" + std::to_string(files.size()) + ".gif";
        ASSERT_EQ(control->SaveTurntable(path.c_str(), 5, kept), 0) << kept << " bytes kept";
        files.push_back(FileBytes(path));
        std::remove(path.c_str());
    }
    ASSERT_GT(files[0].size(), 100u);
    EXPECT_TRUE(files[1] == files[0]) << "every frame drawn again";
    EXPECT_TRUE(files[2] == files[0]) << "two frames kept, three drawn again";
}
