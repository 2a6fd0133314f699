// talvex_native.h through the real libtalvex.so: the slots' geometry and the
// picture in memory (Linux only).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "chart_fixture.h"
#include "native_c_host.h"
#include "talvex_codes.h"
#include "talvex_native.h"

namespace {

// Returned by every call in this file when the handle is 0, negative, out of range, destroyed,
// never set up, or a stale number such as 4242.
constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kPointer = static_cast<int32_t>(0x80004003u);
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);
// Returned when a slot index falls outside 0 .. 2; NativeTexts checks that its text says so.
constexpr int32_t kBadSlot = 21;

class Native : public Chart {
protected:
    // The 0x5A fill makes any field the call leaves unwritten show as a non-zero pattern, so
    // results of zero or nullptr, as in the empty-slot test, prove the call wrote them.
    TalvexSlotGeometry Geometry(int slot) {
        TalvexSlotGeometry geometry;
        std::memset(&geometry, 0x5A, sizeof geometry);
        EXPECT_EQ(talvex_get_slot_geometry(handle, slot, &geometry), 0);
        return geometry;
    }

    // A file name of this test's own: the tests run side by side.
    static std::string UniquePath(const char* ending) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return ::testing::TempDir() + "talvex_native_" + test->test_suite_name() + "_" + test->name() + ending;
    }

    std::vector<uint32_t> Picture(int32_t width, int32_t height) {
        // Every pixel starts as 0xDEADBEEF, so a pixel the render skips stays visibly wrong
        // instead of matching a black or white expectation by chance.
        std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0xDEADBEEF);
        EXPECT_EQ(talvex_render_picture(handle, pixels.data(), width, height), 0);
        return pixels;
    }

    // What the chart's window shows after a paint.
    std::vector<uint32_t> Paint() {
        // The control must be visible before the invalidate, or no paint is presented (see the
        // hidden case in picture_test).
        TALVEX_ControlShow(handle, 5);
        TALVEX_ControlInvalidate(handle, nullptr, 0);
        // At least one pending paint must run; otherwise Presented would read whatever frame was
        // there before.
        EXPECT_GE(talvex_window_run_paints(), 1);
        return Presented();
    }

    // Reads the child window's last presented frame at the size the window reports, so it returns
    // an empty vector when nothing was presented yet.
    std::vector<uint32_t> Presented() const {
        int32_t w = 0, h = 0;
        talvex_window_picture_size(child, &w, &h);
        std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
        talvex_window_read_picture(child, pixels.data(), w * h);
        // The top byte is cleared so presented pixels compare as 0x00RRGGBB, the form
        // talvex_render_picture and the BMP loader give.
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
        return pixels;
    }

    static int Count(const std::vector<uint32_t>& pixels, uint32_t color) {
        return static_cast<int>(std::count(pixels.begin(), pixels.end(), color));
    }
};

TEST_F(Native, GeometryOfEachKind) {
    // The three slots give one graph of each kind: a surface z(x, y), a curve in t with 50 steps,
    // and a constant point.
    ASSERT_EQ(SetScript(0, "z = sin(x)*cos(y)"), 0);
    ASSERT_EQ(SetScript(1, "x = cos(t)\ny = sin(t)\nz = t/5\ntgrid = 50"), 0);
    ASSERT_EQ(SetScript(2, "x = 1\ny = 2\nz = 3"), 0);
    ASSERT_EQ(TALVEX_ControlCalculate(handle), 0);
    const struct {
        int slot;
        int32_t kind, samplesU, samplesV, vertexCount, indexCount;
    } cases[] = {
        {0, TALVEX_GRAPH_SURFACE, 21, 21, 441, 2400},  // 20 x 20 cells of two triangles
        {1, TALVEX_GRAPH_CURVE, 51, 1, 51, 100},       // 50 segments
        {2, TALVEX_GRAPH_POINT, 1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        const TalvexSlotGeometry g = Geometry(c.slot);
        EXPECT_EQ(g.kind, c.kind) << c.slot;
        EXPECT_EQ(g.samplesU, c.samplesU) << c.slot;
        EXPECT_EQ(g.samplesV, c.samplesV) << c.slot;
        EXPECT_EQ(g.vertexCount, c.vertexCount) << c.slot;
        EXPECT_EQ(g.indexCount, c.indexCount) << c.slot;
        EXPECT_NE(g.vertices, nullptr) << c.slot;
        // Indices are null exactly when there are none, as with the point.
        EXPECT_EQ(g.indices == nullptr, c.indexCount == 0) << c.slot;
    }

    // Box coordinates: x and y from -5 .. 5 to -50 .. 50, z scaled alike and
    // mirrored for the right-handed box; the first parameter runs along a row.
    const TalvexSlotGeometry surface = Geometry(0);
    // Worked mapping: x = -5 lands at -50, and the next sample, half a unit on, lands at -45, so
    // one script unit is ten box units.
    EXPECT_EQ(surface.vertices[0].x, -50.0f);
    EXPECT_EQ(surface.vertices[0].y, -50.0f);
    // z keeps the same factor of 10, but its sign is flipped: the script value sin(-5)cos(-5) is
    // stored negated.
    EXPECT_NEAR(surface.vertices[0].z, -std::sin(-5.0) * std::cos(-5.0) * 10, 1e-5);
    EXPECT_EQ(surface.vertices[1].x, -45.0f);
    EXPECT_EQ(surface.vertices[1].y, -50.0f);
    // Vertex 21 starts the second row, because each row holds the 21 samples of the first
    // parameter.
    EXPECT_EQ(surface.vertices[21].x, -50.0f) << "the second row";
    EXPECT_EQ(surface.vertices[21].y, -45.0f);
    EXPECT_EQ(surface.vertices[440].x, 50.0f);
    EXPECT_EQ(surface.vertices[440].y, 50.0f);
    // The first cell is split into the triangles (0, 1, 21) and (1, 22, 21), using the two corners
    // of row 0 and of row 1.
    const uint16_t firstCell[6] = {0, 1, 21, 1, 22, 21};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(surface.indices[i], firstCell[i]) << i;

    const TalvexSlotGeometry curve = Geometry(1);
    EXPECT_EQ(curve.vertices[0].x, 10.0f) << "t from 0: cos 0 is 1";
    // With tgrid = 50, t moves in steps of 2 pi / 50, so vertex 1 sits at t = 2 pi / 50.
    EXPECT_NEAR(curve.vertices[1].x, std::cos(2 * M_PI / 50) * 10, 1e-5);
    EXPECT_NEAR(curve.vertices[1].y, std::sin(2 * M_PI / 50) * 10, 1e-5);
    EXPECT_NEAR(curve.vertices[50].z, -2 * M_PI / 5 * 10, 1e-4) << "t up to 2 pi, z mirrored";
    // Indices come in pairs (k, k + 1): (i + 1) / 2 gives 0, 1, 1, 2, 2, 3, and so on, one pair
    // per segment.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(curve.indices[i], (i + 1) / 2) << "segment " << i / 2;

    const TalvexSlotGeometry point = Geometry(2);
    // The point (1, 2, 3) becomes (10, 20, -30): the same factor of ten, with z negated.
    EXPECT_EQ(point.vertices[0].x, 10.0f);
    EXPECT_EQ(point.vertices[0].y, 20.0f);
    EXPECT_EQ(point.vertices[0].z, -30.0f);
}

TEST_F(Native, SlotsWithoutGeometryAndSurfacesWhoseCellsAllDropOut) {
    // No script was set for slot 1 in this fresh fixture, so every field reads as zero or null,
    // overwriting the 0x5A fill.
    const TalvexSlotGeometry empty = Geometry(1);
    EXPECT_EQ(empty.kind, TALVEX_GRAPH_NONE);
    EXPECT_EQ(empty.samplesU, 0);
    EXPECT_EQ(empty.samplesV, 0);
    EXPECT_EQ(empty.vertexCount, 0);
    EXPECT_EQ(empty.vertices, nullptr);
    EXPECT_EQ(empty.indexCount, 0);
    EXPECT_EQ(empty.indices, nullptr);

    // Every sample stands outside the box: no cell is drawn, every vertex is kept.
    ASSERT_EQ(SetScript(0, "z = 100\nxgrid = 2\nygrid = 3"), 0);
    ASSERT_EQ(TALVEX_ControlCalculate(handle), 0);
    const TalvexSlotGeometry outside = Geometry(0);
    EXPECT_EQ(outside.kind, TALVEX_GRAPH_SURFACE);
    EXPECT_EQ(outside.samplesU, 3);
    EXPECT_EQ(outside.samplesV, 4);
    ASSERT_EQ(outside.vertexCount, 12);
    EXPECT_EQ(outside.indexCount, 0);
    EXPECT_EQ(outside.indices, nullptr);
    // Vertex 11, the last one, still lies at the far corner (50, 50), so dropped cells do not
    // shift the grid.
    EXPECT_EQ(outside.vertices[11].x, 50.0f);
    EXPECT_EQ(outside.vertices[11].y, 50.0f);
}

TEST_F(Native, GeometryOutlivesFramesAndFailedCalculations) {
    ASSERT_EQ(SetScript(0, "z = x*y/5"), 0);
    ASSERT_EQ(TALVEX_ControlCalculate(handle), 0);
    const TalvexSlotGeometry before = Geometry(0);
    // The contents are copied here, so later calls cannot overwrite both the buffer and the values
    // it is compared with.
    const std::vector<TalvexVertex> vertices(before.vertices, before.vertices + before.vertexCount);
    const std::vector<uint16_t> indices(before.indices, before.indices + before.indexCount);

    // A paint, a BMP save, a picture render and a change of handedness all happen before the
    // failed calculation; none of them may move or rewrite the buffers.
    Paint();
    ASSERT_EQ(TALVEX_SaveBMP(handle, UniquePath(".bmp").c_str()), 0);
    std::remove(UniquePath(".bmp").c_str());
    Picture(320, 240);
    TALVEX_ControlSetLeftHand(handle);
    // A script that compiles but cannot be calculated leaves the slot's last
    // geometry in place.
    ASSERT_EQ(SetScript(0, "z = k"), 0);
    // The script compiles, but k has no value, so Calculate returns 17 and the slot keeps its last
    // geometry.
    EXPECT_EQ(TALVEX_ControlCalculate(handle), 17);

    const TalvexSlotGeometry after = Geometry(0);
    // The pointers must be the same ones, not just equal contents, so a host may keep holding the
    // pointers it read earlier.
    EXPECT_EQ(after.vertices, before.vertices);
    EXPECT_EQ(after.indices, before.indices);
    ASSERT_EQ(after.vertexCount, before.vertexCount);
    ASSERT_EQ(after.indexCount, before.indexCount);
    // before.vertices points at the memory the library still holds; comparing it with the copy
    // shows that memory was not rewritten.
    EXPECT_EQ(std::memcmp(before.vertices, vertices.data(), vertices.size() * sizeof(TalvexVertex)), 0);
    EXPECT_EQ(std::memcmp(before.indices, indices.data(), indices.size() * sizeof(uint16_t)), 0);
}

TEST_F(Native, GeometryFailures) {
    TalvexSlotGeometry untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    TalvexSlotGeometry out = untouched;
    // The handle is destroyed at once, so the call sees a handle number that once was valid.
    const int32_t destroyed = TALVEX_ControlCreate();
    TALVEX_ControlDestroy(destroyed);
    const struct {
        int32_t handle, slot;
        TalvexSlotGeometry* out;
        int32_t expected;
    } cases[] = {
        {0, 0, &out, kFail},         {-1, 0, &out, kFail},         {65536, 0, &out, kFail},
        {destroyed, 0, &out, kFail}, {handle, -1, &out, kBadSlot}, {handle, 3, &out, kBadSlot},
        {0, 3, nullptr, kFail},      {handle, 3, nullptr, kBadSlot}, {handle, 0, nullptr, kPointer},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(talvex_get_slot_geometry(c.handle, c.slot, c.out), c.expected) << c.handle << " " << c.slot;
        // out is the only struct any case writes to, so comparing it with the 0x5A pattern after
        // each case shows that no failure wrote to it.
        EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0) << "written on failure: " << c.handle;
    }
}

TEST_F(Native, PictureIsTheSnapshotAndThePaint) {
    // An odd width: BMP rows are padded, the picture's are not.
    ASSERT_EQ(TALVEX_ControlSize(handle, 211, 150), 0);
    TALVEX_ControlMove(handle, 0, 0, 211, 150, 0);
    ASSERT_EQ(SetScript(0, "z = sin(x)*cos(y)"), 0);
    ASSERT_EQ(SetScript(1, "x = 4*cos(t)\ny = 4*sin(t)\nz = 3"), 0);
    ASSERT_EQ(SetScript(2, "x = 0-4\ny = 4\nz = 4"), 0);
    TALVEX_ControlSetIsometricView(handle);
    TALVEX_ControlSetBackgroundColor(handle, 0x102030);
    TALVEX_ControlShow(handle, 5);
    ASSERT_EQ(TALVEX_ControlCalculate(handle), 0);

    // The first frame of all, from a snapshot: it is presented as well.
    ASSERT_EQ(TALVEX_SaveBMP(handle, UniquePath(".bmp").c_str()), 0);
    // This save comes before any paint, so it draws the very first frame; the window must then
    // present that same frame.
    const BmpPicture first = BmpPicture::Load(UniquePath(".bmp"));
    EXPECT_TRUE(Presented() == first.pixels) << "a snapshot presents the frame it saves";

    const std::vector<uint32_t> painted = Paint();
    // The picture, a second BMP and a real paint are taken with the view unchanged, so all of them
    // must agree pixel for pixel.
    const std::vector<uint32_t> picture = Picture(211, 150);
    ASSERT_EQ(TALVEX_SaveBMP(handle, UniquePath(".bmp").c_str()), 0);
    const BmpPicture saved = BmpPicture::Load(UniquePath(".bmp"));
    std::remove(UniquePath(".bmp").c_str());

    ASSERT_EQ(saved.width, 211);
    ASSERT_EQ(saved.height, 150);
    EXPECT_TRUE(picture == saved.pixels) << "the picture is what SaveBMP writes after frames were presented";
    EXPECT_TRUE(picture == first.pixels) << "and before any";
    EXPECT_TRUE(picture == painted) << "and what a paint presents";
    EXPECT_TRUE(Presented() == picture) << "the picture's frame is presented";
    EXPECT_EQ(picture[0], 0x102030u) << "the background, as 0x00RRGGBB";
    // The two pink shades are the surface, seen from its two sides; together they must cover a
    // large area.
    EXPECT_GT(Count(picture, 0xFF0080) + Count(picture, 0xFF80C0), 1000) << "the surface";
    EXPECT_GT(Count(picture, 0x0080FF), 50) << "the curve";
    // The point is drawn as one pixel exactly.
    EXPECT_EQ(Count(picture, 0xD0D080), 1) << "the point";

    // The picture follows the view without a paint in between.
    TALVEX_ControlSetDefaultView(handle);
    EXPECT_TRUE(Picture(211, 150) != picture);
}

TEST_F(Native, PictureFailures) {
    // The handle is only created, with nothing else done to it; the calls refuse it with kFail
    // until it is destroyed, and also after.
    const int32_t uninitialised = TALVEX_ControlCreate();
    std::vector<uint32_t> pixels(320 * 240, 0xDEADBEEF);
    const struct {
        int32_t handle;
        uint32_t* pixels;
        int32_t width, height;
        int32_t expected;
    } cases[] = {
        {0, pixels.data(), 320, 240, kFail},
        {-7, pixels.data(), 320, 240, kFail},
        {uninitialised, pixels.data(), 320, 240, kFail},
        {handle, nullptr, 320, 240, kPointer},
        {handle, pixels.data(), 321, 240, kInvalidArgument},
        {handle, pixels.data(), 320, 239, kInvalidArgument},
        {handle, pixels.data(), 240, 320, kInvalidArgument},
        {handle, pixels.data(), 0, 0, kInvalidArgument},
        {handle, pixels.data(), -320, -240, kInvalidArgument},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(talvex_render_picture(c.handle, c.pixels, c.width, c.height), c.expected)
            << c.handle << " " << c.width << " x " << c.height;
        // The buffer is shared by all cases, so a count of 320 * 240 after each one shows that no
        // refused call wrote a pixel.
        EXPECT_EQ(Count(pixels, 0xDEADBEEF), 320 * 240) << "pixels written on failure";
    }
    TALVEX_ControlDestroy(uninitialised);
    EXPECT_EQ(talvex_render_picture(uninitialised, pixels.data(), 320, 240), kFail) << "destroyed";
    // A control sized 0 x 0 has no picture to hand out.
    ASSERT_EQ(TALVEX_ControlSize(handle, 0, 0), 0);
    EXPECT_EQ(talvex_render_picture(handle, pixels.data(), 0, 0), kInvalidArgument);
}

// A turntable is written whole from the view shown, which it leaves as it
// was; a refused or failed one leaves the file that was there untouched.
// (talvex-plot's test reads the frames back.)
TEST_F(Native, TurntableLeavesTheViewAndRefusesWhole) {
    ASSERT_EQ(SetScript(0, "z = x*y"), 0);
    ASSERT_EQ(TALVEX_ControlCalculate(handle), 0);
    // Turning by (17, 5) first gives a view different from any preset, so a turntable that fell
    // back to a preset view would change the angles.
    ASSERT_EQ(talvex_turn_view(handle, 17, 5), 0);
    double before[3], after[3];
    ASSERT_EQ(talvex_get_view_angles(handle, &before[0], &before[1], &before[2]), 0);
    const std::vector<uint32_t> shown = Picture(320, 240);

    const std::string gif = UniquePath(".gif");
    ASSERT_EQ(talvex_save_turntable(handle, gif.c_str(), 3), 0);
    ASSERT_EQ(talvex_get_view_angles(handle, &after[0], &after[1], &after[2]), 0);
    // The angles are compared as exact doubles: the turntable must restore the view bit for bit,
    // not just come close.
    EXPECT_EQ(std::vector<double>(before, before + 3), std::vector<double>(after, after + 3));
    EXPECT_EQ(Picture(320, 240), shown);
    std::FILE* file = std::fopen(gif.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char signature[6] = {};
    EXPECT_EQ(std::fread(signature, 1, 6, file), 6u);
    std::fclose(file);
    // Only the six-byte signature is checked; the frames themselves are not decoded here.
    EXPECT_EQ(std::string(signature, 6), "GIF89a");

    const int32_t uninitialised = TALVEX_ControlCreate();
    const std::string folder = ::testing::TempDir();
    const struct {
        int32_t handle;
        const char* path;
        int32_t frames;
        int32_t expected;
    } cases[] = {
        {0, gif.c_str(), 3, kFail},
        {uninitialised, gif.c_str(), 3, kFail},
        {handle, nullptr, 3, kPointer},
        {handle, gif.c_str(), 0, kInvalidArgument},
        {handle, gif.c_str(), 721, kInvalidArgument},
        {handle, folder.c_str(), 2, static_cast<int32_t>(0x800700A1u)},
        {handle, "/nonexistent/turn.gif", 2, static_cast<int32_t>(0x80070005u)},
    };
    // A file that the refusals must leave as it is.
    const std::string kept = UniquePath("_kept.gif");
    // This one-frame file is the target for every case that names gif, so a refusal that still
    // wrote it would show up in the size check below.
    ASSERT_EQ(talvex_save_turntable(handle, kept.c_str(), 1), 0);
    for (const auto& c : cases) {
        // The path is swapped to the kept file only when a case passes the gif pointer itself; the
        // folder, the missing path and null go through unchanged.
        EXPECT_EQ(talvex_save_turntable(c.handle, c.path == gif.c_str() ? kept.c_str() : c.path, c.frames), c.expected)
            << (c.path != nullptr ? c.path : "null") << " " << c.frames;
    }
    ASSERT_EQ(talvex_get_view_angles(handle, &after[0], &after[1], &after[2]), 0);
    EXPECT_EQ(std::vector<double>(before, before + 3), std::vector<double>(after, after + 3));
    std::FILE* one = std::fopen(kept.c_str(), "rb");
    ASSERT_NE(one, nullptr);
    std::fseek(one, 0, SEEK_END);
    const long oneFrame = std::ftell(one);
    std::fclose(one);
    // The gif is written again with three frames; a kept file smaller than it shows that no
    // refused call replaced the one-frame file.
    ASSERT_EQ(talvex_save_turntable(handle, gif.c_str(), 3), 0);
    std::FILE* three = std::fopen(gif.c_str(), "rb");
    ASSERT_NE(three, nullptr);
    std::fseek(three, 0, SEEK_END);
    EXPECT_LT(oneFrame, std::ftell(three)) << "the refusals kept the one-frame file";
    std::fclose(three);
    TALVEX_ControlDestroy(uninitialised);
    std::remove(gif.c_str());
    std::remove(kept.c_str());
}

// Compares all three angles with exact == on doubles, so tests can require the same bits.
struct Angles {
    double x, y, z;
    bool operator==(const Angles& other) const { return x == other.x && y == other.y && z == other.z; }
    bool operator!=(const Angles& other) const { return !(*this == other); }
};

// gtest calls this to print an Angles; 17 digits are enough to tell apart any two doubles that
// compare unequal.
void PrintTo(const Angles& a, std::ostream* os) {
    *os << std::setprecision(17) << "{" << a.x << ", " << a.y << ", " << a.z << "}";
}

Angles ViewAngles(int32_t handle) {
    // Starting at -1 shows whether the call wrote each angle.
    Angles angles{-1, -1, -1};
    EXPECT_EQ(talvex_get_view_angles(handle, &angles.x, &angles.y, &angles.z), 0);
    return angles;
}

TEST_F(Native, ViewAnglesAreWhatDragsAndPresetsMake) {
    EXPECT_EQ(ViewAngles(handle), (Angles{0, 0, 0}));
    // A left-button drag turns by half a degree of a half turn taken as 3.14
    // per pixel, kept in single-precision radians.
    const double tenPixels = static_cast<float>(10 * 3.14 / 360) * (180 / M_PI);
    TALVEX_ControlCalculate(handle);
    const std::vector<uint32_t> unturned = Paint();
    // This press and the move that follows hold the left button; the move 10 pixels to the right
    // is what turns the view.
    host.Send(child, kLeftButtonDown, 0x0001, PointParam(100, 100));
    host.Send(child, kMouseMove, 0x0001, PointParam(110, 100));
    EXPECT_EQ(ViewAngles(handle), (Angles{0, tenPixels, 0})) << "a drag to the right turns about y alone";
    EXPECT_EQ(talvex_window_needs_paint(child), 1) << "the drag invalidates the window";
    EXPECT_GE(talvex_window_run_paints(), 1);
    EXPECT_NE(Presented(), unturned) << "and the paint shows the turn";
    host.Send(child, kMouseMove, 0x0001, PointParam(110, 110));
    EXPECT_EQ(ViewAngles(handle), (Angles{tenPixels, tenPixels, 0})) << "a drag down turns about x";
    host.Send(child, kLeftButtonUp, 0, PointParam(110, 110));
    // Releasing the button must free the mouse capture, so later moves are not treated as a drag.
    EXPECT_EQ(talvex_window_capture(), nullptr);
    host.Send(child, kMouseMove, 0, PointParam(150, 150));
    EXPECT_EQ(ViewAngles(handle), (Angles{tenPixels, tenPixels, 0})) << "moves without the capture change nothing";

    host.Send(child, kMiddleButtonDown, 0, PointParam(5, 5));
    EXPECT_EQ(ViewAngles(handle), (Angles{tenPixels, tenPixels, 0})) << "the middle press alone does nothing";
    host.Send(child, kMiddleButtonUp, 0, PointParam(5, 5));
    // The middle press alone left the angles alone; the turn to isometric happens on release.
    const Angles middleClick = ViewAngles(handle);
    // Setting the default view and then the isometric one applies the preset afresh, so the
    // comparison below does not rely on the angles the click left.
    ASSERT_EQ(TALVEX_ControlSetDefaultView(handle), 0);
    ASSERT_EQ(TALVEX_ControlSetIsometricView(handle), 0);
    const Angles isometric = ViewAngles(handle);
    EXPECT_EQ(middleClick, isometric) << "the middle click sets the isometric view, to the bit";
    // The isometric preset is 20 degrees about x, -30 about y and exactly 0 about z.
    EXPECT_NEAR(isometric.x, 20, 1e-5);
    EXPECT_NEAR(isometric.y, -30, 1e-5);
    EXPECT_EQ(isometric.z, 0);

    // A drag and a turn by as many pixels leave the same bits.
    host.Send(child, kLeftButtonDown, 0x0001, PointParam(100, 100));
    // A drag of (37, -11) pixels from the isometric view; talvex_turn_view with the same numbers,
    // from the same start, must reach identical bits.
    host.Send(child, kMouseMove, 0x0001, PointParam(137, 89));
    host.Send(child, kLeftButtonUp, 0, PointParam(137, 89));
    const Angles dragged = ViewAngles(handle);
    EXPECT_NE(dragged, isometric);
    ASSERT_EQ(TALVEX_ControlSetIsometricView(handle), 0);
    ASSERT_EQ(talvex_turn_view(handle, 37, -11), 0);
    EXPECT_EQ(ViewAngles(handle), dragged);

    ASSERT_EQ(talvex_set_view_angles(handle, 45, -90, 10), 0);
    const Angles set = ViewAngles(handle);
    EXPECT_NEAR(set.x, 45, 1e-5);
    EXPECT_NEAR(set.y, -90, 1e-5);
    EXPECT_NEAR(set.z, 10, 1e-5);
    const std::vector<uint32_t> turned = Picture(320, 240);
    ASSERT_EQ(talvex_set_view_angles(handle, 0, 0, 0), 0);
    // The angles change the picture, and setting them back gives the earlier picture exactly.
    EXPECT_NE(Picture(320, 240), turned) << "the angles are drawn";
    ASSERT_EQ(talvex_set_view_angles(handle, 45, -90, 10), 0);
    EXPECT_EQ(Picture(320, 240), turned);
}

TEST_F(Native, ViewAngleAndHandednessFailures) {
    ASSERT_EQ(talvex_set_view_angles(handle, 1, 2, 3), 0);
    const Angles before = ViewAngles(handle);
    // NaN, both infinities and 1e300 are all refused, whether given as the first or the third
    // angle.
    for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY), 1e300}) {
        EXPECT_EQ(talvex_set_view_angles(handle, 0, 0, bad), kInvalidArgument) << bad;
        EXPECT_EQ(talvex_set_view_angles(handle, bad, 0, 0), kInvalidArgument) << bad;
    }
    EXPECT_EQ(ViewAngles(handle), before) << "nothing changed";
    double x = 7, y = 7;
    // A null third pointer fails the call with kPointer before x is written.
    EXPECT_EQ(talvex_get_view_angles(handle, &x, &y, nullptr), kPointer);
    EXPECT_EQ(x, 7) << "nothing written";
    int32_t leftHanded = 7;
    EXPECT_EQ(talvex_get_left_handed(handle, nullptr), kPointer);
    // 4242 is not a live handle here, so each call gets kFail and writes nothing.
    const int32_t stale = 4242;
    EXPECT_EQ(talvex_get_view_angles(stale, &x, &y, &x), kFail);
    EXPECT_EQ(talvex_set_view_angles(stale, 0, 0, 0), kFail);
    EXPECT_EQ(talvex_turn_view(stale, 1, 1), kFail);
    EXPECT_EQ(talvex_get_left_handed(stale, &leftHanded), kFail);
    EXPECT_EQ(leftHanded, 7);
}

TEST_F(Native, HandednessReadsBack) {
    int32_t leftHanded = -1;
    ASSERT_EQ(talvex_get_left_handed(handle, &leftHanded), 0);
    EXPECT_EQ(leftHanded, 0);
    TALVEX_ControlSetLeftHand(handle);
    ASSERT_EQ(talvex_get_left_handed(handle, &leftHanded), 0);
    EXPECT_EQ(leftHanded, 1);
    TALVEX_ControlSetRightHand(handle);
    ASSERT_EQ(talvex_get_left_handed(handle, &leftHanded), 0);
    EXPECT_EQ(leftHanded, 0);
}

TEST_F(Native, EachSlotTellsWhatItsCalculationFailedOn) {
    ASSERT_EQ(SetScript(0, "x = cos(t)"), 0);
    ASSERT_EQ(SetScript(1, "z = sin(x)"), 0);
    // Slot 0 defines only x, which leaves y, z and t free. Slot 2 defines a and b through each
    // other. Only slot 1 can be calculated.
    ASSERT_EQ(SetScript(2, "a = b\nb = a\nz = a"), 0);
    // Calculate returns 0 because at least one slot was computed; each slot's own failure is read
    // afterwards.
    ASSERT_EQ(TALVEX_ControlCalculate(handle), 0) << "one slot was computed";
    const struct {
        int32_t code;
        const char* text;
    } expected[] = {{18, "script 1: more than two free variables: y, z, t"},
                    {0, ""},
                    {19, "script 3: 'a' and 'b' are defined in terms of each other"}};
    for (int slot = 0; slot < 3; ++slot) {
        int32_t code = -1;
        char text[128];
        // Filling the buffer with 'x' makes a missing terminator fail the string comparison.
        std::memset(text, 'x', sizeof text);
        ASSERT_EQ(talvex_get_slot_error(handle, slot, &code, text, sizeof text), 0);
        EXPECT_EQ(code, expected[slot].code) << slot;
        EXPECT_STREQ(text, expected[slot].text) << slot;
    }
    int32_t code = -1;
    // Nine bytes hold the 8 characters of "script 3" plus the terminator, so the text is cut where
    // the slot number ends.
    char cut[9];
    ASSERT_EQ(talvex_get_slot_error(handle, 2, &code, cut, sizeof cut), 0);
    EXPECT_STREQ(cut, "script 3") << "cut to fit, closed";
    // A null buffer with size 0 asks for the code alone.
    ASSERT_EQ(talvex_get_slot_error(handle, 2, &code, nullptr, 0), 0) << "the code alone";
    EXPECT_EQ(code, 19);
    // Setting a new script clears the slot's failure before any calculation.
    ASSERT_EQ(SetScript(2, "z = 1"), 0);
    ASSERT_EQ(talvex_get_slot_error(handle, 2, &code, nullptr, 0), 0);
    EXPECT_EQ(code, 0) << "a new script has no failure yet";
    EXPECT_EQ(talvex_get_slot_error(handle, 3, &code, nullptr, 0), kBadSlot);
    EXPECT_EQ(talvex_get_slot_error(handle, 0, nullptr, nullptr, 0), kPointer);
    // A non-null buffer with size 0 is refused, since there is no room even for the terminator.
    EXPECT_EQ(talvex_get_slot_error(handle, 0, &code, cut, 0), kInvalidArgument);
    EXPECT_EQ(talvex_get_slot_error(4242, 0, &code, nullptr, 0), kFail);
}

// talvex_set_script compiles a copy: a literal with capitals (read-only
// memory) is taken and left alone, every line end works, and a failure is
// told in words.
TEST_F(Native, SetScriptTakesAnyTextAndLeavesItAlone) {
    // The script mixes \n, \r and \r\n line ends and is written in capitals. It lives in a const
    // array, and the call must not change it.
    static const char kLiteral[] = "X = COS(T)\nY = SIN(T)\rZ = T/5\r\nTGRID = 20";
    const std::string before = kLiteral;
    ASSERT_EQ(talvex_set_script(handle, 0, kLiteral), 0);
    EXPECT_EQ(before, kLiteral);
    ASSERT_EQ(TALVEX_ControlCalculate(handle), 0);
    EXPECT_EQ(Geometry(0).kind, TALVEX_GRAPH_CURVE);
    // TGRID = 20 gives 21 samples, so 21 proves the fourth line was read after all three kinds of
    // line end.
    EXPECT_EQ(Geometry(0).samplesU, 21) << "the fourth line, after three kinds of line end";

    int32_t code = -1;
    char text[256];
    // A comment after code joins the next line to the first, so the script fails to compile with
    // code 13.
    EXPECT_EQ(talvex_set_script(handle, 1, "x = cos(t) # a curve\ny = sin(t)\nz = t"), 13);
    EXPECT_EQ(TALVEX_ControlScriptGetErrorLine(handle, 1), 0);
    ASSERT_EQ(talvex_get_slot_error(handle, 1, &code, text, sizeof text), 0);
    EXPECT_EQ(code, 13);
    EXPECT_STREQ(text, "script 2, line 1: a misplaced operand or comma, an empty expression, or a statement that "
                       "does not start with a name (the comment on line 1 joins line 2 to it: put comments on lines "
                       "of their own)");
    // A script that compiles replaces the failure, so the code goes back to 0 and the text to
    // empty.
    EXPECT_EQ(talvex_set_script(handle, 1, "z = 1"), 0);
    ASSERT_EQ(talvex_get_slot_error(handle, 1, &code, text, sizeof text), 0);
    EXPECT_EQ(code, 0);
    EXPECT_STREQ(text, "");

    EXPECT_EQ(talvex_set_script(handle, 3, "z = 1"), kBadSlot);
    EXPECT_EQ(talvex_set_script(handle, 0, nullptr), kPointer);
    EXPECT_EQ(talvex_set_script(4242, 0, "z = 1"), kFail);
}

// Every script block of the language's documentation compiles and
// calculates as written (its indentation in a list aside).
TEST_F(Native, TheDocumentedScriptsRunAsWritten) {
    // TALVEX_SCRIPTS_DOC is a path macro that the build must define.
    std::ifstream doc(TALVEX_SCRIPTS_DOC);
    ASSERT_TRUE(doc.is_open()) << TALVEX_SCRIPTS_DOC;
    std::vector<std::string> blocks;
    std::string line, indent;
    bool inside = false;
    while (std::getline(doc, line)) {
        const size_t fence = line.find("```");
        // A fence counts only when ``` is the line's first non-space text. Its spaces become the
        // indent that is stripped from each line of the block, so a block nested in a list
        // compiles.
        if (fence != std::string::npos && line.find_first_not_of(' ') == fence) {
            inside = !inside;
            indent = line.substr(0, fence);
            if (inside) blocks.emplace_back();
        } else if (inside) {
            // Lines that do not start with the full indent are kept whole rather than cut.
            blocks.back() += (line.compare(0, indent.size(), indent) == 0 ? line.substr(indent.size()) : line) + "\n";
        }
    }
    // At least four blocks must be found, so a parse that finds nothing cannot pass.
    ASSERT_GE(blocks.size(), 4u);
    for (const std::string& block : blocks) {
        ASSERT_EQ(talvex_set_script(handle, 0, block.c_str()), 0) << block;
        EXPECT_EQ(TALVEX_ControlCalculate(handle), 0) << block;
        int32_t code = -1;
        ASSERT_EQ(talvex_get_slot_error(handle, 0, &code, nullptr, 0), 0);
        EXPECT_EQ(code, 0) << block;
    }
}

TEST(NativeTexts, EveryCodeHasItsOwnSentence) {
// Each list macro calls TALVEX_TEST_CODE once per code, and this definition turns each call into
// its value, giving one flat array.
#define TALVEX_TEST_CODE(name, value, text) value,
    const int32_t codes[] = {TALVEX_RESULT_CODES(TALVEX_TEST_CODE) TALVEX_CALCULATION_CODES(TALVEX_TEST_CODE)
                                 TALVEX_COMPILE_CODES(TALVEX_TEST_CODE)};
#undef TALVEX_TEST_CODE
    std::map<std::string, int32_t> seen;
    for (const int32_t code : codes) {
        const char* text = talvex_error_text(code);
        ASSERT_NE(text, nullptr) << code;
        EXPECT_GT(std::strlen(text), 5u) << code;
        // The map holds the first code seen for each text. A repeated text passes only if it
        // belongs to the same code, as when a code appears in two lists.
        const auto [where, fresh] = seen.emplace(text, code);
        EXPECT_TRUE(fresh || where->second == code) << code << " and " << where->second << " say the same: " << text;
    }
    // What a host reads, word for word; a code two kinds of failure share
    // tells both.
    const std::pair<int32_t, const char*> sentences[] = {
        {0, "success"},
        {21, "the script slot is outside 0 .. 2"},
        {18, "more than two free variables"},
        {static_cast<int32_t>(0x80070057), "E_INVALIDARG: a value outside what the call accepts"},
    };
    for (const auto& [code, sentence] : sentences) EXPECT_STREQ(talvex_error_text(code), sentence) << code;
    // Code 2 is shared by two failures, so its text must name both.
    const std::string two = talvex_error_text(2);
    EXPECT_NE(two.find("an invalid character"), std::string::npos) << two;
    EXPECT_NE(two.find("cannot be evaluated"), std::string::npos) << two;
    // Codes not in any list return null rather than a generic text.
    EXPECT_EQ(talvex_error_text(12345), nullptr);
    EXPECT_EQ(talvex_error_text(-1), nullptr);
    EXPECT_EQ(std::string(talvex_version()), TALVEX_VERSION);
}

TEST(NativeCHost, ReadsGeometryAndPictureThroughTheCHeader) {
    int32_t kind = 0, vertexCount = 0, indexCount = 0, thirdIndex = -1;
    float lastX = 0;
    uint32_t firstPixel = 0;
    // NativeCHostReads makes the same calls through the C header and returns 1 only when all of
    // them succeed.
    ASSERT_EQ(NativeCHostReads(&kind, &vertexCount, &indexCount, &lastX, &thirdIndex, &firstPixel), 1);
    EXPECT_EQ(kind, TALVEX_GRAPH_SURFACE);
    EXPECT_EQ(vertexCount, 9) << "3 x 3 samples";
    // Worked counts: 2 x 2 cells x 2 triangles x 3 indices give 24.
    EXPECT_EQ(indexCount, 24) << "four cells of two triangles";
    EXPECT_EQ(lastX, 50.0f);
    // With rows of 3 samples, index 3 is the first vertex of the second row.
    EXPECT_EQ(thirdIndex, 3) << "the first triangle reaches into the second row";
    EXPECT_EQ(firstPixel, 0xFFFFFFu) << "the white background";
}

}  // namespace
