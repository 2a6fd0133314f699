/*
 * Tests the chart control's device lifecycle on the soft platform: Init, Size, frames, handedness,
 * release and teardown. The tests drive the exported C functions and inspect the scene and slots
 * through the fixture. Faults injected into the soft device force each failure path: refused
 * creations, lost or not-reset cooperative levels, and refused resets. So do RefusedAllocations
 * sweeps, which raise an allocation allowance by one per attempt until a call succeeds. The tests
 * check that a failing call reports its code and leaves the size, data and picture intact, or that
 * the next Size or frame recovers. Several tests compare against a fault-free reference control on
 * the same host, whose offscreen picture is the expected one.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "control_fixture.h"
#include "refused_allocations.h"
#include "talvex_native.h"
#include "common/graphics_device.h"
#include "../../tools/common/chart_messages.h"

namespace {

using talvex::kDeviceLost;
using talvex::kDeviceNotReset;

// Init makes a "chart" child window with the fixture's identifier, at zero size and hidden. The
// device gets a 320 × 240 back buffer rather than the window's size.
TEST_F(NativeControl, InitMakesAHiddenChartWindowAndTheDevice) {
    EXPECT_EQ(Init(), 0);
    TalvexWindow child = Child();
    ASSERT_NE(child, nullptr) << "a child window carrying the identifier";
    EXPECT_STREQ(talvex_window_class_name(child), "chart");
    int32_t x = -1, y = -1, w = -1, h = -1;
    talvex_window_rect(child, &x, &y, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(talvex_window_is_visible(child));
    // The control's visible flag is separate from the window's visibility. Painting is gated on
    // this flag together with the ready flag.
    EXPECT_TRUE(control->IsVisible()) << "visible although the window stays hidden";
    EXPECT_FALSE(control->IsReady());
    EXPECT_EQ(TALVEX_ControlGetWidth(handle), 320);
    EXPECT_EQ(TALVEX_ControlGetHeight(handle), 240);
    EXPECT_EQ(TALVEX_ControlGetScale(handle), 37);
    EXPECT_EQ(control->Scene().presentParams.backBufferWidth, 320u);
    EXPECT_EQ(control->Scene().presentParams.backBufferHeight, 240u);
    EXPECT_EQ(control->Scene().presentParams.swapEffect, 1u);
    EXPECT_EQ(control->Scene().presentParams.autoDepthStencilFormat, 80u);
    // Destroy returns the control's last width, so later tests use it to confirm which size a
    // control ended at.
    EXPECT_EQ(TALVEX_ControlDestroy(handle), 320) << "Destroy returns the width";
}

TEST_F(NativeControl, InitTraceAndIndentation) {
    ASSERT_EQ(Init(), 0);
    const std::vector<std::string> expected = {"TALVEXCONTROL::Init", "TALVEXCONTROL::Show"};
    EXPECT_EQ(trace, expected);
    // The other tests assert an indentation of 0 after each failure path, because an unbalanced
    // Unindent would shift every later trace line.
    EXPECT_EQ(talvex::Trace().Indentation(), 0) << "raised around the build and lowered again";
}

TEST_F(NativeControl, SizeAndCalculateTrace) {
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(SetScript(0, "z = x*y"), 0);
    ASSERT_EQ(SetScript(2, "x = cos(t)\ny = sin(t)\nz = t"), 0);
    // The trace is cleared so that only the lines written by Size are compared.
    trace.clear();
    EXPECT_EQ(TALVEX_ControlSize(handle, 640, 480), 0);
    // Size calculates again at once. Each script slot, here 0 and 2 in that order, writes "i=N"
    // and a separator, and "done" sits two levels (four spaces) under Calculate.
    const std::vector<std::string> expected = {
        "TALVEXCONTROL::Size(640, 480)", "TALVEXCONTROL::Calculate", "i=0", "--------------", "i=2",
        "--------------", "    done"};
    EXPECT_EQ(trace, expected);
    EXPECT_TRUE(control->IsReady()) << "Size calculates again at once";
    EXPECT_EQ(control->Scene().presentParams.backBufferWidth, 640u);
    // m[0][0] is m[1][1] divided by the aspect ratio: 2.4142136 / (640 / 480) = 1.8106602.
    EXPECT_NEAR(control->Scene().projectionMatrix.m[0][0], 1.8106602f, 1e-6f) << "aspect 4:3";
}

TEST_F(NativeControl, FailuresOfTheObjectAndTheDevice) {
    // There are three Init failures, each under a fresh fault set. When object creation fails,
    // Init returns 22 but still leaves a hidden child window with neither object nor device, so
    // SaveBMP has nothing to save.
    talvex::soft::InjectedFaults()->objectCreationFails = true;
    EXPECT_EQ(Init(), 22);
    EXPECT_NE(Child(), nullptr) << "the window exists";
    EXPECT_FALSE(talvex_window_is_visible(Child()));
    EXPECT_EQ(control->Scene().direct3d, nullptr);
    EXPECT_EQ(control->Scene().device, nullptr);
    EXPECT_EQ(TALVEX_SaveBMP(handle, "never.bmp"), TALVEX_E_FAIL);

    *talvex::soft::InjectedFaults() = talvex::soft::Faults{};
    // A failing display-mode query is returned as is. The object that was already made is kept,
    // and no device is made.
    talvex::soft::InjectedFaults()->displayModeResult = static_cast<int32_t>(0x8876086Cu);
    EXPECT_EQ(Init(), static_cast<int32_t>(0x8876086Cu));
    EXPECT_NE(control->Scene().direct3d, nullptr) << "the object remains";
    EXPECT_EQ(control->Scene().device, nullptr);

    *talvex::soft::InjectedFaults() = talvex::soft::Faults{};
    // A failing device creation is returned as is, its text is the last trace line, and the
    // control's visible flag is cleared.
    talvex::soft::InjectedFaults()->createDeviceResult = static_cast<int32_t>(0x8876017Cu);
    trace.clear();
    EXPECT_EQ(Init(), static_cast<int32_t>(0x8876017Cu));
    EXPECT_EQ(trace.back(), "Direct3D does not have enough display memory to perform the operation");
    EXPECT_EQ(control->Scene().device, nullptr);
    EXPECT_FALSE(control->IsVisible());
}

TEST_F(NativeControl, PaintingAControlWithoutDeviceDrawsNothing) {
    // Device creation is refused, so Init fails. The script is still taken, and Show and Calculate
    // still raise both flags, but Calculate itself returns E_FAIL.
    talvex::soft::InjectedFaults()->createDeviceResult = static_cast<int32_t>(0x8876086Au);
    ASSERT_NE(Init(), 0);
    ASSERT_EQ(SetScript(0, "z = x"), 0);
    TALVEX_ControlShow(handle, 5);
    EXPECT_EQ(TALVEX_ControlCalculate(handle), TALVEX_E_FAIL);
    EXPECT_TRUE(control->IsVisible() && control->IsReady()) << "both flags allow painting";
    // A paint message with both flags set still presents nothing, because painting also needs a
    // device.
    talvex_window_send(Child(), kPaint, 0, 0);
    int32_t w = -1, h = -1;
    talvex_window_picture_size(Child(), &w, &h);
    EXPECT_EQ(w, 0) << "no device, no picture";
    // SetLeftHand with no device returns 0 and rebuilds nothing.
    EXPECT_EQ(TALVEX_ControlSetLeftHand(handle), 0) << "no device: nothing to rebuild";
    EXPECT_EQ(talvex::Trace().Indentation(), 0);
}

TEST_F(NativeControl, SoftwareVertexProcessingWithoutHardwareTransform) {
    EXPECT_EQ(Init(), 0);
    // Hardware vertex processing is chosen only when the caps are read and report hardware
    // transform and lighting. Caps without it, or a caps query that fails with kInvalidCall, give
    // software processing. Each Init here runs on the same control.
    EXPECT_EQ(talvex::soft::LastBehaviorFlags(), talvex::render::kCreateHardwareVertexProcessing)
        << "caps with hardware transform and lighting";
    talvex::soft::InjectedFaults()->hardwareTransformAndLight = false;
    EXPECT_EQ(Init(), 0);
    EXPECT_NE(control->Scene().device, nullptr);
    EXPECT_EQ(talvex::soft::LastBehaviorFlags(), talvex::render::kCreateSoftwareVertexProcessing) << "caps without";
    *talvex::soft::InjectedFaults() = talvex::soft::Faults{};
    talvex::soft::InjectedFaults()->capsResult = talvex::kInvalidCall;
    EXPECT_EQ(Init(), 0);
    EXPECT_EQ(talvex::soft::LastBehaviorFlags(), talvex::render::kCreateSoftwareVertexProcessing) << "caps unknown";
}

TEST_F(NativeControl, SizeEdgeCases) {
    ASSERT_EQ(Init(), 0);
    // A negative side is ignored and the width stays 320. A zero side is stored, but it leaves the
    // device alone: the grid buffer and the back-buffer width are unchanged.
    EXPECT_EQ(TALVEX_ControlSize(handle, -1, 100), 0);
    EXPECT_EQ(TALVEX_ControlGetWidth(handle), 320) << "a negative size changes nothing";
    talvex::render::VertexBuffer* grid = control->Scene().gridBuffer;
    EXPECT_EQ(TALVEX_ControlSize(handle, 0, 100), 0);
    EXPECT_EQ(TALVEX_ControlGetWidth(handle), 0);
    EXPECT_EQ(TALVEX_ControlGetHeight(handle), 100);
    EXPECT_EQ(control->Scene().gridBuffer, grid) << "the device and its resources are untouched";
    EXPECT_EQ(control->Scene().presentParams.backBufferWidth, 320u);
}

TEST_F(NativeControl, SizeOnALostDeviceReleasesTheResources) {
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(SetScript(0, "z = x"), 0);
    ASSERT_EQ(TALVEX_ControlCalculate(handle), 0);
    // When the device is lost at Size, the grid and slot buffers are released and the ready flag
    // is cleared. Calculate then has nothing to write and returns E_FAIL, while the slot keeps its
    // Surface geometry.
    talvex::soft::InjectedFaults()->cooperativeLevels = {talvex::kDeviceLost};
    EXPECT_EQ(TALVEX_ControlSize(handle, 400, 300), 0);
    EXPECT_FALSE(control->IsReady());
    EXPECT_EQ(control->Scene().gridBuffer, nullptr);
    EXPECT_EQ(control->Scene().slots[0].vertexBuffer, nullptr);
    EXPECT_EQ(TALVEX_ControlCalculate(handle), TALVEX_E_FAIL) << "no buffers: nothing written, nothing crashes";
    EXPECT_EQ(control->Slot(0).geometry.kind, talvex::GraphKind::Surface) << "the slot keeps what it held";
}

// Data set while a lost device has let go of its buffers is taken, with its
// geometry; the recovery's Calculate fills the buffers made again.
TEST_F(NativeControl, DataSetWhileTheDeviceIsLostIsDrawnOnceItRecovers) {
    ASSERT_EQ(Init(), 0);
    ASSERT_NE(TALVEX_ControlShow(handle, 5), -1);
    talvex::soft::InjectedFaults()->cooperativeLevels = {talvex::kDeviceLost};
    EXPECT_EQ(TALVEX_ControlSize(handle, 320, 240), 0);
    ASSERT_EQ(control->Scene().slots[0].vertexBuffer, nullptr);
    // The grid is 5 × 5, so 25 heights give 25 vertices in the slot's geometry. Its buffers do not
    // exist, so they stay unfilled.
    const std::vector<double> grid(25, 1.0);
    EXPECT_EQ(talvex_set_grid(handle, 0, 5, 5, grid.data(), nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(control->Slot(0).geometry.VertexCount(), 25);
    EXPECT_FALSE(control->Scene().slots[0].buffersFilled);

    // A not-reset level on the next frame makes that frame reset the device and calculate again.
    // This fills the buffers for the data set while the device was lost.
    talvex::soft::InjectedFaults()->cooperativeLevels = {talvex::kDeviceNotReset};
    control->RenderFrame();
    EXPECT_TRUE(control->Scene().slots[0].buffersFilled) << "recovered, and the data's buffers filled";
}

TEST_F(NativeControl, FrameOnALostDeviceDrawsNothingAndANotResetDeviceRecovers) {
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(SetScript(0, "z = x"), 0);
    ASSERT_EQ(TALVEX_ControlCalculate(handle), 0);
    ASSERT_NE(TALVEX_ControlShow(handle, 5), -1);
    // With the device lost, a frame writes one indented trace line and presents nothing, so the
    // picture width stays 0.
    talvex::soft::InjectedFaults()->cooperativeLevels = {talvex::kDeviceLost};
    trace.clear();
    control->RenderFrame();
    int32_t w = 0, h = 0;
    talvex_window_picture_size(Child(), &w, &h);
    EXPECT_EQ(w, 0) << "nothing presented";
    EXPECT_EQ(trace, std::vector<std::string>{"  D3DERR_DEVICELOST"});
    EXPECT_EQ(talvex::Trace().Indentation(), 0);

    // With the device not reset, the frame traces the reason, then Calculate, both at level 1, and
    // presents a 320-wide picture.
    talvex::soft::InjectedFaults()->cooperativeLevels = {talvex::kDeviceNotReset};
    trace.clear();
    control->RenderFrame();
    talvex_window_picture_size(Child(), &w, &h);
    EXPECT_EQ(w, 320) << "recovered and drawn";
    EXPECT_TRUE(control->IsReady());
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[0], "  D3DERR_DEVICENOTRESET");
    EXPECT_EQ(trace[1], "  TALVEXCONTROL::Calculate");
    EXPECT_EQ(talvex::Trace().Indentation(), 0);

    // From a start above 0, where lowering it once too often would show,
    // every frame leaves the indentation where it found it.
    talvex::Trace().Indent();
    // The level is 1 before each frame, so one Unindent too many on any of the three paths, lost,
    // not reset or 0, would show as 0.
    for (const int32_t state : {talvex::kDeviceLost, talvex::kDeviceNotReset, 0}) {
        talvex::soft::InjectedFaults()->cooperativeLevels = {state};
        control->RenderFrame();
        EXPECT_EQ(talvex::Trace().Indentation(), 1) << "after a frame whose device said 0x" << std::hex << state;
    }
    talvex::Trace().Unindent();
}

TEST_F(NativeControl, HandednessRebuildOnAVisibleControl) {
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(SetScript(0, "z = x"), 0);
    ASSERT_EQ(TALVEX_ControlCalculate(handle), 0);
    // On a visible control, SetLeftHand rebuilds at once. Axis vertex 15 moves to z = +66.5, and
    // the slot buffers stay unfilled until the next Calculate.
    EXPECT_EQ(TALVEX_ControlSetLeftHand(handle), 0);
    EXPECT_FALSE(control->IsReady()) << "nothing is painted until Calculate";
    EXPECT_FALSE(control->Scene().slots[0].buffersFilled);
    EXPECT_NEAR(SceneVertices(control->Scene().axisBuffer, 28)[15].z, 66.5f, 1e-5f);
    // Show with 0 hides the control. SetRightHand then only changes the flag, so vertex 15 keeps
    // its left-handed z.
    TALVEX_ControlShow(handle, 0);
    EXPECT_EQ(TALVEX_ControlSetRightHand(handle), 0);
    EXPECT_NEAR(SceneVertices(control->Scene().axisBuffer, 28)[15].z, 66.5f, 1e-5f) << "hidden: only the flag changes";
    EXPECT_FALSE(control->IsLeftHanded());
}

TEST_F(NativeControl, SecondInitReleasesTheOldDeviceAndDetachesTheOldWindow) {
    ASSERT_EQ(Init(), 0);
    TalvexWindow first = Child();
    // A second Init makes a new child window and device. The old window still exists but no longer
    // reaches the control: a left-button-down gets the default result 0 and takes no capture.
    ASSERT_EQ(Init(), 0);
    TalvexWindow second = Child();
    EXPECT_NE(first, second);
    EXPECT_EQ(talvex_window_send(first, kLeftButtonDown, 0, 0), 0) << "the old window gets the default handling";
    EXPECT_EQ(talvex_window_capture(), nullptr) << "and takes no capture for the control";
    EXPECT_NE(control->Scene().device, nullptr);
}

TEST_F(NativeControl, SceneBuffers) {
    ASSERT_EQ(Init(), 0);
    // The grid is 21 × 21 = 441 vertices at z = 0, laid out row by row from (-50, -50) in steps of
    // 100 / 20 = 5. Index 20 ends row 0 at (50, -50), 10·21 + 10 = 220 is the centre, and 440 is
    // the far corner.
    const auto grid = SceneVertices(control->Scene().gridBuffer, 441);
    ASSERT_EQ(grid.size(), 441u);
    const struct {
        int index;
        float x, y;
    } points[] = {{0, -50, -50}, {20, 50, -50}, {440, 50, 50}, {220, 0, 0}};
    for (const auto& p : points) {
        EXPECT_EQ(grid[static_cast<size_t>(p.index)].x, p.x) << p.index;
        EXPECT_EQ(grid[static_cast<size_t>(p.index)].y, p.y) << p.index;
        EXPECT_EQ(grid[static_cast<size_t>(p.index)].z, 0.0f) << p.index;
        EXPECT_EQ(grid[static_cast<size_t>(p.index)].color, 0xFFFFFFFFu);
    }
    // In the right-handed default, vertex 14 is the arrow tip at z = -70, and vertices 15 and 17
    // sit 3.5 either side in y at z = -66.5. SetLeftHand mirrors these points to positive z.
    auto axes = SceneVertices(control->Scene().axisBuffer, 28);
    EXPECT_NEAR(axes[15].y, 3.5f, 1e-6f);
    EXPECT_NEAR(axes[15].z, -66.5f, 1e-5f);
    EXPECT_NEAR(axes[17].y, -3.5f, 1e-6f);
    EXPECT_NEAR(axes[17].z, -66.5f, 1e-5f);
    EXPECT_EQ(axes[14].z, -70.0f);
    EXPECT_EQ(axes[0].color, 0x00FFFFFFu);
    TALVEX_ControlSetLeftHand(handle);
    axes = SceneVertices(control->Scene().axisBuffer, 28);
    EXPECT_NEAR(axes[15].z, 66.5f, 1e-5f);
    EXPECT_NEAR(axes[17].z, 66.5f, 1e-5f);
    EXPECT_EQ(axes[14].z, 70.0f) << "the arrow tip";

    talvex::render::LockedRect locked{};
    // The slot-0 texture is read back through LockRect. With rows of 16 texels, 15·16 + 15 = 255
    // is the last texel of row 15.
    ASSERT_EQ(control->Scene().slots[0].texture->LockRect(0, &locked, nullptr, 0), 0);
    const auto* texels = static_cast<const uint32_t*>(locked.bits);
    EXPECT_EQ(texels[0], 0x7FFF0080u);
    EXPECT_EQ(texels[8], 0x7FFF80C0u);
    EXPECT_EQ(texels[15 * 16 + 15], 0x7FFF0080u);
    control->Scene().slots[0].texture->UnlockRect(0);

    const talvex::Matrix& p = control->Scene().projectionMatrix;
    // 2.4142136 is 1 / tan(π / 8), a π / 4 vertical field of view, and m[0][0] divides it by the
    // 320 / 240 aspect. With m[2][3] = 1 and m[3][3] = 0, depth is carried into w, and m[3][2]
    // equals -0.5 × m[2][2].
    EXPECT_NEAR(p.m[1][1], 2.4142136f, 1e-6f);
    EXPECT_NEAR(p.m[0][0], 2.4142136f / (320.0f / 240.0f), 1e-6f);
    EXPECT_NEAR(p.m[2][2], 1.001001f, 1e-6f);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_NEAR(p.m[3][2], -0.5005005f, 1e-6f);
    EXPECT_EQ(p.m[3][3], 0.0f);
}

TEST_F(NativeControl, ReleaseEmptiesEverythingOnce) {
    ASSERT_EQ(Init(), 0);
    control->ReleaseDeviceResources();
    // The second release must be harmless: it finds every pointer already null and leaves the
    // ready flag cleared.
    control->ReleaseDeviceResources();
    EXPECT_EQ(control->Scene().gridBuffer, nullptr);
    EXPECT_EQ(control->Scene().axisBuffer, nullptr);
    for (const auto& slot : control->Scene().slots) {
        EXPECT_EQ(slot.vertexBuffer, nullptr);
        EXPECT_EQ(slot.indexBuffer, nullptr);
        EXPECT_EQ(slot.texture, nullptr);
    }
    EXPECT_FALSE(control->IsReady());
}

TEST_F(NativeControl, FailedBufferCreationsAreSurvived) {
    // With 100 buffer and texture creations refused, Init reports kOutOfVideoMemory but keeps the
    // device. Calculate fails, a frame draws nothing, and Size reports the same code.
    talvex::soft::InjectedFaults()->failingBufferCreations = 100;
    talvex::soft::InjectedFaults()->failingTextureCreations = 100;
    // Told, and survived: the control goes on with the device it has.
    ASSERT_EQ(Init(), talvex::kOutOfVideoMemory);
    ASSERT_EQ(SetScript(0, "z = x"), 0);
    EXPECT_EQ(TALVEX_ControlCalculate(handle), TALVEX_E_FAIL);
    control->RenderFrame();
    EXPECT_EQ(TALVEX_ControlSize(handle, 100, 100), talvex::kOutOfVideoMemory);
    *talvex::soft::InjectedFaults() = {};
    // Once the faults are cleared, the next Size makes the buffers again and Calculate fills them.
    EXPECT_EQ(TALVEX_ControlSize(handle, 120, 100), 0) << "a device that gives the buffers again";
    EXPECT_EQ(TALVEX_ControlCalculate(handle), 0);
}

TEST_F(NativeControl, TextureRefusedAloneIsTold) {
    // When only the first texture creation is refused, slot 0 alone lacks a texture. The grid
    // buffer and slot 1's texture are still made, and Init reports kOutOfVideoMemory.
    talvex::soft::InjectedFaults()->failingTextureCreations = 1;
    EXPECT_EQ(Init(), talvex::kOutOfVideoMemory);
    EXPECT_NE(control->Scene().gridBuffer, nullptr) << "everything else is built";
    EXPECT_EQ(control->Scene().slots[0].texture, nullptr);
    EXPECT_NE(control->Scene().slots[1].texture, nullptr);
}

}  // namespace

// A shown, calculated control with a picture presented, for sizes that fail.
class SizedControl : public NativeControl {
protected:
    // The fixture is a sine-cosine surface, calculated and painted at the 320 × 240 that Init
    // gave. Its picture is kept in before for ExpectUnchanged.
    void SetUp() override {
        NativeControl::SetUp();
        ASSERT_EQ(Init(), 0);
        ASSERT_EQ(SetScript(0, "z = sin(x)*cos(y)"), 0);
        TALVEX_ControlShow(handle, 5);
        ASSERT_EQ(TALVEX_ControlCalculate(handle), 0);
        before = Paint();
        ASSERT_EQ(before.size(), 320u * 240u);
    }

    // Reads whatever the child window last presented, sized by the window's picture size. A later
    // call that presented nothing therefore leaves this equal to before.
    std::vector<uint32_t> Picture() {
        int32_t w = 0, h = 0;
        talvex_window_picture_size(Child(), &w, &h);
        std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
        talvex_window_read_picture(Child(), pixels.data(), w * h);
        return pixels;
    }
    std::vector<uint32_t> Paint() {
        // A null rectangle invalidates the whole control, and run_paints delivers the pending
        // paint before the picture is read.
        TALVEX_ControlInvalidate(handle, nullptr, 0);
        talvex_window_run_paints();
        return Picture();
    }

    // Everything Size could have changed is as SetUp left it, and the control
    // still draws the same picture and saves it.
    void ExpectUnchanged(const std::string& which) {
        EXPECT_EQ(TALVEX_ControlGetWidth(handle), 320) << which;
        EXPECT_EQ(TALVEX_ControlGetHeight(handle), 240) << which;
        EXPECT_EQ(control->Scene().device, device) << which;
        EXPECT_EQ(control->Scene().presentParams.backBufferWidth, 320u) << which;
        EXPECT_EQ(control->Scene().presentParams.backBufferHeight, 240u) << which;
        EXPECT_NE(control->Scene().gridBuffer, nullptr) << which;
        EXPECT_TRUE(control->Scene().slots[0].buffersFilled) << which;
        EXPECT_TRUE(control->IsReady()) << which;
        EXPECT_EQ(Picture(), before) << which << ": nothing presented";
        EXPECT_EQ(Paint(), before) << which << ": the same chart is painted";
        const std::string path = ::testing::TempDir() + "talvex_sized_control.bmp";
        EXPECT_EQ(TALVEX_SaveBMP(handle, path.c_str()), 0) << which;
        std::remove(path.c_str());
        EXPECT_EQ(talvex::Trace().Indentation(), 0) << which;
    }

    std::vector<uint32_t> before;
    // Set by a test before ExpectUnchanged, which requires the scene to still hold this device.
    talvex::render::Device* device = nullptr;
};

TEST_F(SizedControl, SizePastTheLimitOrARefusedResetChangesNothing) {
    // Each case sets its reset results and checks three things. Size returns the case's code, only
    // its own Size line is traced (no Calculate), and ExpectUnchanged holds.
    device = control->Scene().device;
    const int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);
    const struct {
        int32_t width, height;
        std::deque<int32_t> resets;
        int32_t result;
    } cases[] = {
        {16385, 240, {}, static_cast<int32_t>(0x80070057u)},
        {320, 16385, {}, static_cast<int32_t>(0x80070057u)},
        {100000, 100000, {}, static_cast<int32_t>(0x80070057u)},
        {640, 480, {kOutOfMemory}, kOutOfMemory},
        {640, 480, {talvex::kInvalidCall}, talvex::kInvalidCall},
    };
    for (const auto& c : cases) {
        const std::string which = std::to_string(c.width) + " x " + std::to_string(c.height);
        talvex::soft::InjectedFaults()->resetResults = c.resets;
        trace.clear();
        EXPECT_EQ(TALVEX_ControlSize(handle, c.width, c.height), c.result) << which;
        // The expected line is built from which: the part before the first space is the width. For
        // example, "16385 x 240" gives "TALVEXCONTROL::Size(16385, 240)".
        EXPECT_EQ(trace, std::vector<std::string>{"TALVEXCONTROL::Size(" + which.substr(0, which.find(' ')) + ", " +
                                                  std::to_string(c.height) + ")"})
            << which << ": no calculation";
        ExpectUnchanged(which);
    }
}

TEST_F(SizedControl, TheLargestSideIsTaken) {
    // 16384 is accepted on either side, one below the 16385 refused above. The back buffer takes
    // the shape and the slot's buffers are filled at it.
    for (auto size : {std::pair{16384, 1}, std::pair{1, 16384}}) {
        EXPECT_EQ(TALVEX_ControlSize(handle, size.first, size.second), 0) << size.first << " x " << size.second;
        EXPECT_EQ(TALVEX_ControlGetWidth(handle), size.first);
        EXPECT_EQ(control->Scene().presentParams.backBufferHeight, static_cast<uint32_t>(size.second));
        EXPECT_TRUE(control->Scene().slots[0].buffersFilled);
    }
}

// A device that takes neither size is let go: nothing is drawn or saved as
// the chart until the next size, which makes a device again (the memory
// that ran out may be had by then).
TEST_F(SizedControl, ADeviceThatTakesNeitherSizeIsLetGoUntilTheNextSize) {
    const int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);
    std::vector<uint32_t> chart(320 * 240);
    // The chart is rendered offscreen first, so the picture drawn after recovery can be compared
    // with it.
    ASSERT_EQ(talvex_render_picture(handle, chart.data(), 320, 240), 0);
    // Both resets are refused, so the device is let go. The width stays 320, SaveBMP and Calculate
    // fail, and a paint leaves the window's old picture as it was.
    talvex::soft::InjectedFaults()->resetResults = {kOutOfMemory, kOutOfMemory};
    EXPECT_EQ(TALVEX_ControlSize(handle, 640, 480), kOutOfMemory);
    EXPECT_EQ(TALVEX_ControlGetWidth(handle), 320);
    EXPECT_EQ(control->Scene().device, nullptr);
    EXPECT_EQ(TALVEX_SaveBMP(handle, "never.bmp"), TALVEX_E_FAIL) << "no success for a picture never drawn";
    EXPECT_EQ(TALVEX_ControlCalculate(handle), TALVEX_E_FAIL);
    EXPECT_EQ(Paint(), before) << "paints draw nothing";

    // A size no device can be made at either changes nothing.
    talvex::soft::InjectedFaults()->createDeviceResult = kOutOfMemory;
    // When device creation fails as well, Size returns the code, stores neither side and leaves
    // the device null.
    EXPECT_EQ(TALVEX_ControlSize(handle, 400, 300), kOutOfMemory);
    talvex::soft::InjectedFaults()->createDeviceResult = 0;
    EXPECT_EQ(TALVEX_ControlGetWidth(handle), 320);
    EXPECT_EQ(TALVEX_ControlGetHeight(handle), 240);
    EXPECT_EQ(control->Scene().device, nullptr);

    // Going back to 320 × 240 makes a device again. Its offscreen picture must equal the one
    // rendered before any failure.
    EXPECT_EQ(TALVEX_ControlSize(handle, 320, 240), 0);
    ASSERT_NE(control->Scene().device, nullptr) << "the next size makes a device again";
    std::vector<uint32_t> drawn(320 * 240);
    ASSERT_EQ(talvex_render_picture(handle, drawn.data(), 320, 240), 0);
    EXPECT_TRUE(drawn == chart) << "and the chart is drawn as it was";
}

// Whichever allocation of a size fails, data set after it is drawn or
// refused, never taken and left undrawn on a working device; and a size at
// which a let-go device could not be made again changes nothing.
TEST_F(NativeControl, SizesThatRunOutOfMemoryLeaveDataDrawnOrRefused) {
    constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);
    const std::vector<double> heights(12 * 9, 0.5);
    ASSERT_EQ(Init(), 0);
    // In the first sweep, Size runs under an allowance of 0, 1, 2 … allocations until it stops
    // returning kOutOfMemory. The width alternates between 200 and 201 with the allowance's
    // parity.
    int32_t result = kOutOfMemory;
    int refusals = 0;
    for (int allowance = 0; result == kOutOfMemory && allowance < 100000; ++allowance) {
        {
            RefusedAllocations refused(allowance);
            result = TALVEX_ControlSize(handle, 200 + allowance % 2, 150);
        }
        refusals += result == kOutOfMemory ? 1 : 0;
        // After each attempt, the slot-2 data must either be refused with kOutOfMemory or, if a
        // device exists, leave the slot's buffers filled.
        const int32_t taken = talvex_set_grid(handle, 2, 12, 9, heights.data(), nullptr, nullptr, nullptr, 0);
        if (taken != 0) {
            EXPECT_EQ(taken, kOutOfMemory) << allowance << " allocations had";
        } else if (control->Scene().device != nullptr) {
            EXPECT_TRUE(control->Scene().slots[2].buffersFilled) << allowance << " allocations had: taken, so drawn";
        }
    }
    EXPECT_EQ(result, 0);
    // More than one refusal shows that the sweep failed beyond the first allocation.
    EXPECT_GT(refusals, 1);

    // Two refused resets let the device go. The second sweep makes it again at 240 × 180.
    talvex::soft::InjectedFaults()->resetResults = {kOutOfMemory, kOutOfMemory};
    ASSERT_EQ(TALVEX_ControlSize(handle, 220, 160), kOutOfMemory);
    ASSERT_EQ(control->Scene().device, nullptr);
    result = kOutOfMemory;
    for (int allowance = 0; result == kOutOfMemory && allowance < 100000; ++allowance) {
        {
            RefusedAllocations refused(allowance);
            result = TALVEX_ControlSize(handle, 240, 180);
        }
        if (result != 0 && control->Scene().device == nullptr) {
            // While an attempt fails with no device, the first sweep's last size stays. For
            // example, 3 refusals mean success at allowance 3, so the width is 200 + 3 % 2 = 201
            // and the height 150.
            EXPECT_EQ(TALVEX_ControlGetWidth(handle), 200 + refusals % 2) << allowance << " allocations had";
            EXPECT_EQ(TALVEX_ControlGetHeight(handle), 150) << allowance << " allocations had";
        }
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TALVEX_ControlGetWidth(handle), 240);
}

// A host reads a data slot's geometry and its data back together (a mesh
// export indexes one by the other): data whose buffers the device refuses is
// refused whole, and data set without a device has its geometry all the same.
TEST_F(NativeControl, DataTheDeviceHasNoRoomForChangesNothing) {
    ASSERT_EQ(Init(), 0);
    const std::vector<double> small(200 * 200, 1.0), large(300 * 300, 2.0), tiny(25, 3.0);
    ASSERT_EQ(talvex_set_grid(handle, 0, 200, 200, small.data(), nullptr, nullptr, nullptr, 0), 0);
    // Reads the slot's geometry and data back together. It checks that the vertex count matches
    // the columns and rows kept, and whether the slot's buffers are filled.
    const auto expectKept = [&](int32_t columns, int32_t rows, bool drawn, const std::string& when) {
        TalvexSlotGeometry geometry{};
        TalvexSlotData data{};
        ASSERT_EQ(talvex_get_slot_geometry(handle, 0, &geometry), 0);
        ASSERT_EQ(talvex_get_slot_data(handle, 0, &data), 0);
        EXPECT_EQ(data.columns, columns) << when;
        EXPECT_EQ(data.rows, rows) << when;
        EXPECT_EQ(geometry.vertexCount, columns * rows) << when << ": the geometry of the data kept";
        EXPECT_EQ(control->Scene().slots[0].buffersFilled, drawn) << when;
    };
    // With one buffer creation refused, the 300 × 300 data is refused whole with kOutOfMemory and
    // a message in why, and the 200 × 200 data stays drawn.
    talvex::soft::InjectedFaults()->failingBufferCreations = 1;
    char why[128] = "";
    EXPECT_EQ(talvex_set_grid(handle, 0, 300, 300, large.data(), nullptr, nullptr, why, sizeof why),
              static_cast<int32_t>(0x8007000Eu));
    EXPECT_STRNE(why, "") << "a sentence says why";
    expectKept(200, 200, true, "buffers refused");

    // A working device whose buffers were refused when a size made them:
    // the data would never be drawn, and is refused.
    talvex::soft::InjectedFaults()->failingBufferCreations = 1000;
    EXPECT_NE(TALVEX_ControlSize(handle, 320, 240), 0);
    talvex::soft::InjectedFaults()->failingBufferCreations = 0;
    EXPECT_EQ(talvex_set_grid(handle, 0, 5, 5, tiny.data(), nullptr, nullptr, nullptr, 0),
              static_cast<int32_t>(0x8007000Eu));
    expectKept(200, 200, false, "buffers refused by the size");
    // The next Size makes the buffers again and fills them from the kept 200 × 200 data.
    ASSERT_EQ(TALVEX_ControlSize(handle, 330, 250), 0);
    expectKept(200, 200, true, "made again by the next size");

    // Both resets refused: the device is let go.
    talvex::soft::InjectedFaults()->resetResults = {talvex::kFail, talvex::kFail};
    EXPECT_NE(TALVEX_ControlSize(handle, 340, 260), 0);
    ASSERT_EQ(control->Scene().device, nullptr);
    // Without a device, the 5 × 5 data is taken: the geometry follows it and the buffers stay
    // unfilled.
    EXPECT_EQ(talvex_set_grid(handle, 0, 5, 5, tiny.data(), nullptr, nullptr, nullptr, 0), 0);
    expectKept(5, 5, false, "without a device");
}

// Whichever allocation of new data fails, the slot keeps its data, the
// geometry of that data (every index within it) and the picture it drew; the
// next allowance goes one allocation further, until the data is taken. From
// data larger than the fixed buffers to smaller data, and to larger data,
// whose new buffers replace the old ones.
TEST_F(NativeControl, DataThatRunsOutOfMemoryLeavesTheSlotWhole) {
    ASSERT_EQ(Init(), 0);
    // The small 96 × 72 size keeps the offscreen pictures compared on each failed attempt cheap.
    ASSERT_EQ(TALVEX_ControlSize(handle, 96, 72), 0);
    const struct {
        int32_t columns, rows, newColumns, newRows;
    } cases[] = {{300, 300, 97, 89}, {200, 200, 300, 300}};
    for (const auto& c : cases) {
        const std::vector<double> before(static_cast<size_t>(c.columns * c.rows), 1.0),
            after(static_cast<size_t>(c.newColumns * c.newRows), 2.0);
        ASSERT_EQ(talvex_set_grid(handle, 0, c.columns, c.rows, before.data(), nullptr, nullptr, nullptr, 0), 0);
        std::vector<uint32_t> drawn(96 * 72), again(96 * 72);
        ASSERT_EQ(talvex_render_picture(handle, drawn.data(), 96, 72), 0);
        int32_t result = -1;
        int refusals = 0;
        for (int allowance = 0; result != 0 && allowance < 10000; ++allowance) {
            const std::string when = std::to_string(c.columns) + " to " + std::to_string(c.newColumns) + ", " +
                                     std::to_string(allowance) + " allocations had";
            {
                RefusedAllocations refused(allowance);
                result = talvex_set_grid(handle, 0, c.newColumns, c.newRows, after.data(), nullptr, nullptr, nullptr, 0);
            }
            // The expected sides are the new ones after a success and the old ones after a
            // refusal.
            const int32_t columns = result == 0 ? c.newColumns : c.columns, rows = result == 0 ? c.newRows : c.rows;
            if (result != 0) {
                ++refusals;
                EXPECT_EQ(result, static_cast<int32_t>(0x8007000Eu)) << when;
                ASSERT_EQ(talvex_render_picture(handle, again.data(), 96, 72), 0);
                EXPECT_TRUE(again == drawn) << when << ": the picture of the data kept";
            }
            TalvexSlotData data{};
            TalvexSlotGeometry geometry{};
            const uint32_t* indices = nullptr;
            int32_t indexCount = 0;
            ASSERT_EQ(talvex_get_slot_data(handle, 0, &data), 0);
            ASSERT_EQ(talvex_get_slot_geometry(handle, 0, &geometry), 0);
            ASSERT_EQ(talvex_get_slot_indices(handle, 0, &indices, &indexCount), 0);
            EXPECT_EQ(data.columns * data.rows, columns * rows) << when;
            EXPECT_EQ(geometry.vertexCount, columns * rows) << when;
            EXPECT_EQ(geometry.samplesU * geometry.samplesV, columns * rows) << when;
            // Each grid cell is two triangles, so there are (columns − 1)(rows − 1)·6 indices. For
            // example, 97 × 89 gives 96·88·6 = 50688.
            EXPECT_EQ(indexCount, (columns - 1) * (rows - 1) * 6) << when;
            // The largest index must fall below columns × rows, so no index points past the
            // vertices of the data kept.
            EXPECT_EQ(indexCount == 0 || *std::max_element(indices, indices + indexCount) < static_cast<uint32_t>(columns * rows), true)
                << when;
        }
        EXPECT_EQ(result, 0) << "taken once every allocation is had";
        EXPECT_GT(refusals, 1) << "the sweep failed more than the first allocation";
    }
}

// Without a device, or while a lost one has let go of its buffers, a shared
// box refits the other data slots' geometry all the same.
TEST_F(NativeControl, ASharedBoxRefitsTheOthersWithoutBuffers) {
    // Slot 1 holds 5.0 heights and slot 0 holds 9.0 heights, so a box shared by both spans z from
    // 5 to 9 with its centre at 7. The check reads slot 1's error code and axis mapping.
    const std::vector<double> low(15 * 15, 5.0), high(30 * 30, 9.0);
    const auto expectFittedToBoth = [&](const std::string& when) {
        int32_t code = -1;
        TalvexAxisMapping mapping{};
        ASSERT_EQ(talvex_get_slot_error(handle, 1, &code, nullptr, 0), 0);
        ASSERT_EQ(talvex_get_slot_axis_mapping(handle, 1, &mapping), 0);
        EXPECT_EQ(code, 0) << when;
        EXPECT_DOUBLE_EQ(mapping.centre[2], 7.0) << when << ": the box holds 5 .. 9";
    };
    // The shared box and both data sets are given before Init, when there is no device at all.
    ASSERT_EQ(talvex_set_shared_box(handle, 1), 0);
    ASSERT_EQ(talvex_set_grid(handle, 1, 15, 15, low.data(), nullptr, nullptr, nullptr, 0), 0);
    ASSERT_EQ(talvex_set_grid(handle, 0, 30, 30, high.data(), nullptr, nullptr, nullptr, 0), 0);
    expectFittedToBoth("before Init");

    ASSERT_EQ(Init(), 0);
    // Slot 0 first goes back to the low data. The later high data then has to refit slot 1 again
    // while the device is lost.
    ASSERT_EQ(talvex_set_grid(handle, 0, 15, 15, low.data(), nullptr, nullptr, nullptr, 0), 0);
    talvex::soft::InjectedFaults()->cooperativeLevels = {talvex::kDeviceLost};
    ASSERT_EQ(TALVEX_ControlSize(handle, 320, 240), 0);
    ASSERT_EQ(talvex_set_grid(handle, 0, 30, 30, high.data(), nullptr, nullptr, nullptr, 0), 0);
    expectFittedToBoth("while the device is lost");
}

// In a shared box new data refits the other data slots. Data is taken whole
// or not at all: once the slot has it, a slot that memory did not let follow
// the new box keeps its old fit and says so, and the next Calculate draws
// what a control that never ran out draws.
TEST_F(NativeControl, DataInASharedBoxIsTakenWholeWhenTheOthersCannotFollow) {
    constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);
    const std::vector<double> first(20 * 20, 1.0), second(15 * 15, 5.0), wider(30 * 30, 9.0);
    // The reference control gets the next child identifier on the same host. It receives the same
    // setup and the wider data with no allowance, and its picture is the expected one.
    const int32_t reference = TALVEX_ControlCreate();
    ASSERT_EQ(TALVEX_ControlInit(reference, host, nullptr, kChildId + 1), 0);
    ASSERT_EQ(Init(), 0);
    for (const int32_t h : {handle, reference}) {
        ASSERT_EQ(TALVEX_ControlSize(h, 96, 72), 0);
        ASSERT_EQ(talvex_set_shared_box(h, 1), 0);
        ASSERT_EQ(talvex_set_grid(h, 0, 20, 20, first.data(), nullptr, nullptr, nullptr, 0), 0);
        ASSERT_EQ(talvex_set_grid(h, 1, 15, 15, second.data(), nullptr, nullptr, nullptr, 0), 0);
    }
    ASSERT_EQ(talvex_set_grid(reference, 0, 30, 30, wider.data(), nullptr, nullptr, nullptr, 0), 0);
    int32_t result = kOutOfMemory;
    // Every failed attempt must return kOutOfMemory and leave slot 0 at 20 columns. Only a success
    // shows 30.
    for (int allowance = 0; result != 0 && allowance < 10000; ++allowance) {
        {
            RefusedAllocations refused(allowance);
            result = talvex_set_grid(handle, 0, 30, 30, wider.data(), nullptr, nullptr, nullptr, 0);
        }
        TalvexSlotData data{};
        ASSERT_EQ(talvex_get_slot_data(handle, 0, &data), 0);
        if (result != 0) {
            EXPECT_EQ(result, kOutOfMemory) << allowance << " allocations had";
        }
        EXPECT_EQ(data.columns, result == 0 ? 30 : 20) << allowance << " allocations had: a failure changes nothing";
    }
    ASSERT_EQ(result, 0);
    int32_t code = 0;
    char text[160] = "";
    ASSERT_EQ(talvex_get_slot_error(handle, 1, &code, text, sizeof text), 0);
    // At the first allowance that takes the data, slot 1's refit ran out of memory. Slot 1 reports
    // that code with text, and Calculate then refits it and clears the code.
    EXPECT_EQ(code, kOutOfMemory) << "the first allowance that took the data had nothing left for the refit";
    EXPECT_STRNE(text, "");
    EXPECT_EQ(TALVEX_ControlCalculate(handle), 0);
    ASSERT_EQ(talvex_get_slot_error(handle, 1, &code, nullptr, 0), 0);
    EXPECT_EQ(code, 0);
    std::vector<uint32_t> drawn(96 * 72), wanted(96 * 72);
    ASSERT_EQ(talvex_render_picture(reference, wanted.data(), 96, 72), 0);
    ASSERT_EQ(talvex_render_picture(handle, drawn.data(), 96, 72), 0);
    EXPECT_TRUE(drawn == wanted) << "the picture of a control that never ran out";
    // The reference was sized to 96 × 72, so Destroy returns 96.
    EXPECT_EQ(TALVEX_ControlDestroy(reference), 96);
}

// Whichever allocation of a call fails, the call says E_OUTOFMEMORY and the
// control goes on: each call is swept until it is had whole, and then the
// control draws what a control that never ran out draws (a device that
// could be reset to neither size is let go and made again by the next size).
TEST_F(NativeControl, CallsThatRunOutOfMemoryLeaveAControlThatDrawsOn) {
    // Starts from the default style, switches to the chart look and sets a title. The result of
    // set_style is returned for comparison.
    const auto chartStyle = [](int32_t h) {
        TalvexStyle style{};
        talvex_default_style(&style);
        style.look = TALVEX_LOOK_CHART;
        std::snprintf(style.title, sizeof style.title, "%s", "A title");
        return talvex_set_style(h, &style, nullptr, 0);
    };
    const std::vector<double> heights(12 * 9, 0.5);
    const struct {
        const char* what;
        std::function<int32_t(int32_t)> call;
    } calls[] = {
        {"set_script", [](int32_t h) { return talvex_set_script(h, 0, "z = sin(x)*cos(y)"); }},
        {"set_script of a curve", [](int32_t h) { return talvex_set_script(h, 1, "x = cos(t)\ny = sin(t)\nz = t/5"); }},
        {"Calculate", [](int32_t h) { return TALVEX_ControlCalculate(h); }},
        {"set_style", chartStyle},
        {"Size", [](int32_t h) { return TALVEX_ControlSize(h, 128, 96); }},
        {"set_grid", [&heights](int32_t h) { return talvex_set_grid(h, 2, 12, 9, heights.data(), nullptr, nullptr, nullptr, 0); }},
        {"SetSolid", [](int32_t h) { return TALVEX_ControlSetSolid(h, 0); }},
    };
    const int32_t reference = TALVEX_ControlCreate();
    ASSERT_EQ(TALVEX_ControlInit(reference, host, nullptr, kChildId + 1), 0);
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(TALVEX_ControlSize(reference, 96, 72), 0);
    ASSERT_EQ(TALVEX_ControlSize(handle, 96, 72), 0);
    // Each call runs once on the reference for its expected result, then is swept on handle until
    // it returns something other than kOutOfMemory, which must equal that result. Each call acts
    // on the state left by the earlier ones, so the final pictures are compared at the 128 × 96
    // given by the Size entry.
    for (const auto& c : calls) {
        const int32_t expected = c.call(reference);
        int32_t result = static_cast<int32_t>(0x8007000Eu);
        int refusals = 0;
        for (int allowance = 0; result == static_cast<int32_t>(0x8007000Eu) && allowance < 100000; ++allowance) {
            RefusedAllocations refused(allowance);
            result = c.call(handle);
            refusals += result == static_cast<int32_t>(0x8007000Eu) ? 1 : 0;
        }
        EXPECT_EQ(result, expected) << c.what << ", had whole after " << refusals << " refusals";
    }
    std::vector<uint32_t> drawn(128 * 96), wanted(128 * 96);
    ASSERT_EQ(talvex_render_picture(reference, wanted.data(), 128, 96), 0);
    ASSERT_EQ(talvex_render_picture(handle, drawn.data(), 128, 96), 0);
    EXPECT_TRUE(drawn == wanted) << "the picture of a control that never ran out";
    // The last size applied was 128 × 96, so Destroy returns 128.
    EXPECT_EQ(TALVEX_ControlDestroy(reference), 128);
}

TEST_F(SizedControl, SnapshotOfAFrameTheLostDeviceDidNotDrawFails) {
    const std::string path = ::testing::TempDir() + "talvex_lost_snapshot.bmp";
    std::remove(path.c_str());
    // The first frame is drawn and presented, the saved second one is lost.
    talvex::soft::InjectedFaults()->cooperativeLevels = {0, talvex::kDeviceLost};
    EXPECT_EQ(TALVEX_SaveBMP(handle, path.c_str()), talvex::kDeviceLost);
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr) << "no file";
    EXPECT_EQ(talvex::Trace().Indentation(), 0);
}

TEST_F(NativeControl, InitOnADestroyedParentIsRefusedAndMakesNothing) {
    const int32_t kInvalidHandle = static_cast<int32_t>(0x80070006u);
    // Made dead just before each use: a later window may take its address.
    const auto deadWindow = [] {
        TalvexWindow window = talvex_window_create(100, 100);
        talvex_window_destroy(window);
        return window;
    };
    // Init on a dead parent returns kInvalidHandle and makes no window, object or device.
    EXPECT_EQ(TALVEX_ControlInit(handle, deadWindow(), nullptr, kChildId), kInvalidHandle);
    EXPECT_EQ(control->Window(), nullptr) << "no window";
    EXPECT_EQ(control->Scene().direct3d, nullptr) << "no object";
    EXPECT_EQ(control->Scene().device, nullptr) << "no device";

    ASSERT_EQ(Init(), 0);
    TalvexWindow child = Child();
    talvex::render::Device* device = control->Scene().device;
    // After a good Init, a refused second Init lets nothing go. The same device and child remain,
    // and the child still routes a left-button-down to the control, which takes the capture.
    EXPECT_EQ(TALVEX_ControlInit(handle, deadWindow(), nullptr, kChildId), kInvalidHandle);
    EXPECT_EQ(control->Scene().device, device) << "a refused Init lets nothing go";
    EXPECT_EQ(Child(), child);
    EXPECT_EQ(talvex_window_send(child, kLeftButtonDown, 0, 0), 0);
    EXPECT_EQ(talvex_window_capture(), child) << "the window still reaches the control";
}

// The registry frees a control the host never destroyed when the library
// unloads: its device and buffers are released all the same, and its window,
// the host's now, no longer reaches it.
TEST_F(NativeControl, FreedWithoutDestroyReleasesItsDeviceAndLetsGoOfItsWindow) {
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(SetScript(0, "z = x*y"), 0);
    ASSERT_EQ(TALVEX_ControlCalculate(handle), 0);
    TalvexWindow child = Child();
    talvex::render::Device* device = control->Scene().device;
    talvex::render::VertexBuffer* vertices = control->Scene().slots[0].vertexBuffer;
    ASSERT_NE(device, nullptr);
    ASSERT_NE(vertices, nullptr);
    // The extra references keep the device and the buffer alive past the control's release.
    // Release returning 0 therefore shows that the control dropped its own references.
    device->AddRef();
    vertices->AddRef();

    talvex::registry::Free(handle);
    EXPECT_EQ(talvex::registry::Find(handle), nullptr);
    EXPECT_EQ(vertices->Release(), 0u) << "the slot's buffer was released with the control";
    EXPECT_EQ(device->Release(), 0u) << "and so was the device";
    EXPECT_EQ(Child(), child) << "the window is left to the host";
    // The freed control no longer handles the window's messages: the default result is 0 and no
    // capture is taken.
    EXPECT_EQ(talvex_window_send(child, kLeftButtonDown, 0, 0), 0) << "it gets the default handling";
    EXPECT_EQ(talvex_window_capture(), nullptr) << "and takes no capture for the freed control";
}

// Controls a host leaves at exit are freed with the library's static state:
// nothing they let go of may be gone before them.
TEST(ChartTeardown, ControlsLeftAtExitAreFreedWithTheLibrary) {
    // EXPECT_EXIT runs the block in a child process. Three controls are made, calculated and
    // painted, then std::exit(3) runs the static destructors with the controls still registered.
    // The test passes only if that teardown ends with exit code 3.
    EXPECT_EXIT(
        {
            TalvexWindow parent = talvex_window_create(320, 240);
            for (int i = 0; i < 3; ++i) {
                const int32_t control = TALVEX_ControlCreate();
                TALVEX_ControlInit(control, parent, nullptr, 10 + i);
                TALVEX_ControlShow(control, 5);
                TALVEX_ControlSetScript(control, 0, std::string("z = x*y\r\n").data());
                TALVEX_ControlCalculate(control);
                TALVEX_ControlInvalidate(control, nullptr, 0);
            }
            talvex_window_run_paints();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

// The host destroys a control's window itself and makes another: the new
// window never gets the old one's handle (as it would get a freed address
// from the allocator), and the first control's Destroy leaves it alone.
TEST_F(NativeControl, DestroyAfterTheHostDestroyedTheWindowLeavesTheNextWindowAlone) {
    ASSERT_EQ(Init(), 0);
    TalvexWindow old = Child();
    // The host destroys the first control's window itself, so the first control still holds a
    // handle to a destroyed window.
    talvex_window_destroy(old);

    const int32_t second = TALVEX_ControlCreate();
    ASSERT_NE(second, 0);
    ASSERT_EQ(TALVEX_ControlInit(second, host, nullptr, kChildId + 1), 0);
    TalvexWindow reusing = talvex_window_find_child(host, kChildId + 1);
    ASSERT_NE(reusing, nullptr);
    EXPECT_NE(reusing, old) << "a destroyed window's handle is never handed out again";
    TALVEX_ControlShow(second, 5);
    TALVEX_ControlCalculate(second);

    // The first control's Destroy must leave the second control's window alone. That window must
    // then still exist, take one paint and show the background colour.
    ASSERT_EQ(TALVEX_ControlDestroy(handle), 320);
    EXPECT_EQ(talvex_window_find_child(host, kChildId + 1), reusing) << "the second window stays";
    TALVEX_ControlSetBackgroundColor(second, 0x204060);
    TALVEX_ControlInvalidate(second, nullptr, 0);
    EXPECT_EQ(talvex_window_run_paints(), 1);
    uint32_t corner = 0;
    ASSERT_EQ(talvex_window_read_picture(reusing, &corner, 1), 1);
    // The mask drops the top byte, so only the 0x204060 colour bits of the first pixel are
    // compared.
    EXPECT_EQ(corner & 0xFFFFFFu, 0x204060u) << "the second control still paints";
    EXPECT_EQ(TALVEX_ControlDestroy(second), 320);
    // Destroying the second control removes its window from the host.
    EXPECT_EQ(talvex_window_find_child(host, kChildId + 1), nullptr);
}
