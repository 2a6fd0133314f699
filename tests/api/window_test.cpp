/*
 * Tests of the chart control's window side, mostly through the Chart fixture's host, child window,
 * handle and snapshots. Init makes a hidden child window with no client area while the control
 * keeps its own 320 x 240 picture size and scale 37. Show, Move and Invalidate hand back the
 * window system's results, drags and middle clicks turn and reset the view, and saves give fixed
 * file sizes and error codes. Sizes past 16384 are refused, and once a control or its window is
 * destroyed, calls and messages must reach no window. The Linux-only parts read the native window
 * layer directly to show that nothing was drawn or queued.
 */
#include "chart_fixture.h"

namespace {

#if defined(_WIN32)
// The numbers a Linux host sends are User32's own.
static_assert(TALVEX_WM_PAINT == WM_PAINT && TALVEX_WM_MOUSEMOVE == WM_MOUSEMOVE &&
              TALVEX_WM_LBUTTONDOWN == WM_LBUTTONDOWN && TALVEX_WM_LBUTTONUP == WM_LBUTTONUP &&
              TALVEX_WM_RBUTTONDOWN == WM_RBUTTONDOWN && TALVEX_WM_RBUTTONUP == WM_RBUTTONUP &&
              TALVEX_WM_MBUTTONDOWN == WM_MBUTTONDOWN && TALVEX_WM_MBUTTONUP == WM_MBUTTONUP &&
              TALVEX_WM_MOUSEWHEEL == WM_MOUSEWHEEL);
// The button flags in a mouse message's wParam and the virtual-key codes must match too, so a host
// may pass either set of numbers unchanged.
static_assert(TALVEX_MK_LBUTTON == MK_LBUTTON && TALVEX_MK_RBUTTON == MK_RBUTTON && TALVEX_MK_MBUTTON == MK_MBUTTON);
static_assert(TALVEX_VK_LBUTTON == VK_LBUTTON && TALVEX_VK_RBUTTON == VK_RBUTTON && TALVEX_VK_MBUTTON == VK_MBUTTON);
#endif

TEST_F(Chart, InitMakesAHiddenZeroSizedChartWindow) {
    EXPECT_EQ(host.ClassName(child), "chart");
    EXPECT_EQ(host.Id(child), kId);
    EXPECT_FALSE(host.IsVisible(child));
    // Starting at -1 means a ClientSize that writes nothing fails the zero checks below.
    int32_t w = -1, h = -1;
    host.ClientSize(child, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // These are the control's own picture size and scale, set apart from the window's zero client
    // area.
    EXPECT_EQ(TALVEX_ControlGetWidth(handle), 320);
    EXPECT_EQ(TALVEX_ControlGetHeight(handle), 240);
    EXPECT_EQ(TALVEX_ControlGetScale(handle), 37);
}

// How the window calls say true: User32's with any nonzero value, the native
// window system's with 1. The control hands their results on unchanged.
bool SaysTrue(int32_t result) {
#if defined(_WIN32)
    return result != 0;
#else
    return result == 1;
#endif
}

TEST_F(Chart, ShowMoveAndInvalidateReturnTheWindowCallsResults) {
    // As with ShowWindow, 5 shows and 0 hides, and the result is the visibility before the call: 0
    // while it was hidden.
    EXPECT_EQ(TALVEX_ControlShow(handle, 5), 0) << "was hidden";
    // A child counts as visible only while its parent is, so a hidden host passes either way.
    EXPECT_TRUE(host.IsVisible(child) || !host.IsVisible(host.handle())) << "shown within its parent";
    EXPECT_PRED1(SaysTrue, TALVEX_ControlShow(handle, 5)) << "was visible";
    EXPECT_PRED1(SaysTrue, TALVEX_ControlShow(handle, 0)) << "was visible";
    EXPECT_EQ(TALVEX_ControlShow(handle, 0), 0) << "was hidden";
    EXPECT_PRED1(SaysTrue, TALVEX_ControlMove(handle, 5, 6, 300, 200, 1));
    int32_t w = 0, h = 0;
    host.ClientSize(child, w, h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(TALVEX_ControlGetWidth(handle), 320) << "Move leaves the width";
    // Both erase values must give a true window-call result.
    for (const int32_t erase : {0, 1})
        EXPECT_PRED1(SaysTrue, TALVEX_ControlInvalidate(handle, nullptr, erase)) << "erase " << erase;
}

TEST_F(Chart, DragsTurnTheViewAndTheMiddleClickResetsIt) {
    ASSERT_EQ(SetScript(0, "z = sin(x)*cos(y)"), 0);
    TALVEX_ControlShow(handle, 5);
    const BmpPicture before = Snapshot();
    // 0x0001 is the left-button flag; the press takes the capture, and the held move 30 right and
    // 10 down from it is what turns the picture.
    host.Send(child, kLeftButtonDown, 0x0001, PointParam(100, 100));
    EXPECT_EQ(host.Capture(), child) << "the drag captures the mouse";
    host.Send(child, kMouseMove, 0x0001, PointParam(130, 110));
    host.Send(child, kLeftButtonUp, 0, PointParam(130, 110));
    EXPECT_NE(host.Capture(), child);
    const BmpPicture turned = Snapshot();
    EXPECT_NE(turned.pixels, before.pixels) << "the picture changes";
    host.Send(child, kMouseMove, 0, PointParam(10, 10));
    EXPECT_EQ(Snapshot().pixels, turned.pixels) << "moves without the capture change nothing";

    // Scale 90 marks a changed view, so the reset back to 37 can be seen.
    TALVEX_ControlSetScale(handle, 90);
    host.Send(child, kMiddleButtonDown, 0, PointParam(5, 5));
    EXPECT_EQ(TALVEX_ControlGetScale(handle), 90) << "the press does nothing";
    host.Send(child, kMiddleButtonUp, 0, PointParam(5, 5));
    EXPECT_EQ(TALVEX_ControlGetScale(handle), 37);
    const BmpPicture reset = Snapshot();
    TALVEX_ControlSetIsometricView(handle);
    EXPECT_EQ(Snapshot().pixels, reset.pixels) << "the isometric view";
    host.Send(child, kPaint, 0, 0);
    EXPECT_EQ(TALVEX_ControlGetScale(handle), 37) << "a paint leaves the view";
    EXPECT_EQ(Snapshot().pixels, reset.pixels);
}

TEST_F(Chart, SizesAndFiles) {
    TALVEX_ControlShow(handle, 5);
    EXPECT_EQ(TALVEX_SaveBMP(handle, Path().c_str()), 0) << "never calculated";
    // 54 header bytes, 240 rows of 320 * 3 = 960 bytes and 2 trailing bytes give 230456.
    EXPECT_EQ(BmpPicture::Load(Path()).fileSize, 230456);
    EXPECT_EQ(Snapshot().fileSize, 230456) << "calculated without scripts: background, grid and axes";
    TALVEX_ControlShow(handle, 0);
    EXPECT_EQ(Snapshot().fileSize, 230456) << "hidden";
    EXPECT_EQ(TALVEX_ControlSize(handle, 641, 480), 0);
    const BmpPicture wide = Snapshot();
    // 641 pixels take 1923 bytes a row, padded to 1924, the next multiple of 4.
    EXPECT_EQ(wide.fileSize, 54 + 480 * 1924 + 2);
    EXPECT_EQ(wide.width, 641);
    EXPECT_EQ(wide.At(0, 0), 0xFFFFFFu);
    // The negative width is answered with success yet changes nothing: the width stays 641.
    EXPECT_EQ(TALVEX_ControlSize(handle, -1, 5), 0);
    EXPECT_EQ(TALVEX_ControlGetWidth(handle), 641);
    EXPECT_EQ(TALVEX_SaveBMP(handle, nullptr), static_cast<int32_t>(0x8876086Cu)) << "D3DERR_INVALIDCALL";
    const std::string unwritable = ::testing::TempDir() + "no-such-folder/chart.bmp";
    EXPECT_EQ(TALVEX_SaveBMP(handle, unwritable.c_str()), static_cast<int32_t>(0x80070005u)) << "E_ACCESSDENIED";
    EXPECT_EQ(BmpPicture::Load(unwritable).fileSize, -1) << "no file";
    EXPECT_EQ(TALVEX_SaveBMP(handle, ::testing::TempDir().c_str()), TALVEX_E_NOT_A_FILE) << "a folder";
    EXPECT_EQ(Snapshot().width, 641) << "a picture over the last one";
    EXPECT_EQ(TALVEX_ControlDestroy(handle), 641) << "Destroy returns the width";
    handle = 0;
}

TEST_F(Chart, DestroyDestroysTheWindowAndLaterMessagesReachNothing) {
    // Destroy returns the picture width, still the 320 that Init set.
    ASSERT_EQ(TALVEX_ControlDestroy(handle), 320);
    handle = 0;
    EXPECT_EQ(host.FindChild(kId), nullptr) << "the window goes with its control";
    EXPECT_EQ(host.ClassName(child), "") << "the handle names no window";
    // child now names a destroyed window; no message sent to it may reach a control.
    host.Send(child, kLeftButtonDown, 0, PointParam(1, 1));
    EXPECT_NE(host.Capture(), child) << "no control takes the capture";
    host.Send(child, kMouseMove, 0, PointParam(5, 5));
    host.Send(child, kPaint, 0, 0);
#if !defined(_WIN32)
    EXPECT_EQ(host.Capture(), nullptr) << "nothing holds the capture";
    // On Linux the native layer can show that neither the press nor the paint left a repaint
    // queued.
    EXPECT_EQ(talvex_window_needs_paint(child), 0) << "nothing waits for a paint";
    int32_t w = -1, h = -1;
    talvex_window_picture_size(child, &w, &h);
    EXPECT_EQ(w * h, 0) << "and the paint presented nothing";
#endif
    // A middle-button release resets a live control's view; here it must ask for no repaint.
    host.Send(child, kMiddleButtonUp, 0, 0);
#if !defined(_WIN32)
    EXPECT_EQ(talvex_window_needs_paint(child), 0) << "no view was reset to be repainted";
#endif
}

// Sizes past the largest side are refused and change nothing; the largest
// side itself is taken.
TEST_F(Chart, SizeLimit) {
    const int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);
    const struct {
        int32_t width, height, result;
    } cases[] = {{16385, 100, kInvalidArgument}, {100, 16385, kInvalidArgument}, {100000, 100000, kInvalidArgument},
                 {16384, 1, 0},                  {1, 16384, 0}};
    for (const auto& c : cases) {
        // Each case starts from 320 x 240, so a refused size can be told from a taken one.
        ASSERT_EQ(TALVEX_ControlSize(handle, 320, 240), 0);
        EXPECT_EQ(TALVEX_ControlSize(handle, c.width, c.height), c.result) << c.width << " x " << c.height;
        const bool taken = c.result == 0;
        EXPECT_EQ(TALVEX_ControlGetWidth(handle), taken ? c.width : 320) << c.width << " x " << c.height;
        EXPECT_EQ(TALVEX_ControlGetHeight(handle), taken ? c.height : 240) << c.width << " x " << c.height;
    }
    ASSERT_EQ(TALVEX_ControlSize(handle, 320, 240), 0);
    ASSERT_EQ(TALVEX_ControlSize(handle, 16385, 100), kInvalidArgument);
    const BmpPicture kept = Snapshot();
    EXPECT_EQ(kept.width, 320) << "a refused size leaves the picture as it was";
    // The kept picture's corner is still the white background.
    EXPECT_EQ(kept.At(0, 0), 0xFFFFFFu);
}

TEST(ChartInit, DeadParentIsRefusedAndMakesNothing) {
    const int32_t kInvalidHandle = static_cast<int32_t>(0x80070006u);
    TalvexWindow dead = nullptr;
    {
        // gone's window is destroyed at the end of this block, leaving dead to name a window that
        // no longer exists.
        HostWindow gone;
        dead = gone.handle();
    }
    const int32_t handle = TALVEX_ControlCreate();
    ASSERT_NE(handle, 0);
    EXPECT_EQ(TALVEX_ControlInit(handle, dead, nullptr, 7), kInvalidHandle);
    // With Init refused there is no device, so SaveBMP fails with a general failure code.
    EXPECT_EQ(TALVEX_SaveBMP(handle, "never.bmp"), static_cast<int32_t>(0x80004005u)) << "no device";
    EXPECT_EQ(TALVEX_ControlGetWidth(handle), 0) << "nothing of Init happened";
    // Destroy reports width 0, since Init never set a size.
    EXPECT_EQ(TALVEX_ControlDestroy(handle), 0);
}

#if !defined(_WIN32)
// The host destroys a control's window itself, then a second control makes
// its window. The first control, still alive, must not reach the second's
// window through the handle it kept: showing, moving and drawing it leave
// the second window hidden, where it was made and without a picture.
TEST(ChartInit, ControlOfADestroyedWindowLeavesTheNextControlsWindowAlone) {
    HostWindow host;
    const int32_t first = TALVEX_ControlCreate(), second = TALVEX_ControlCreate();
    ASSERT_EQ(TALVEX_ControlInit(first, host.handle(), host.instance(), 1), 0);
    ASSERT_EQ(TALVEX_ControlSize(first, 320, 240), 0);
    std::string surface = "z = x*y";
    ASSERT_EQ(TALVEX_ControlSetScript(first, 0, &surface[0]), 0);
    // The window is destroyed through the native layer, while the first control stays alive.
    talvex_window_destroy(host.FindChild(1));
    // The second control's window is made after the first's is gone.
    ASSERT_EQ(TALVEX_ControlInit(second, host.handle(), host.instance(), 2), 0);
    const TalvexWindow window = host.FindChild(2);
    ASSERT_NE(window, nullptr);

    TALVEX_ControlShow(first, 5);
    TALVEX_ControlMove(first, 10, 20, 200, 100, 1);
    EXPECT_EQ(TALVEX_ControlCalculate(first), 0);
    TALVEX_ControlInvalidate(first, nullptr, 0);
    // Running the pending paints means a repaint the first control asked for would be drawn now.
    talvex_window_run_paints();

    EXPECT_FALSE(host.IsVisible(window)) << "the first control's Show";
    int32_t x = -1, y = -1, width = -1, height = -1;
    // Zero position and size show the first control's Move did not land on this window.
    talvex_window_rect(window, &x, &y, &width, &height);
    EXPECT_EQ(x, 0) << "the first control's Move";
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    int32_t pictureWidth = -1, pictureHeight = -1;
    talvex_window_picture_size(window, &pictureWidth, &pictureHeight);
    EXPECT_EQ(pictureWidth * pictureHeight, 0) << "the first control's picture";
    EXPECT_EQ(talvex_window_needs_paint(window), 0) << "the first control's Invalidate";

    // The first control still reports its 320 width, and destroying it must leave window 2 in
    // place.
    EXPECT_EQ(TALVEX_ControlDestroy(first), 320);
    EXPECT_EQ(host.FindChild(2), window) << "the first control's Destroy";
    TALVEX_ControlDestroy(second);
    EXPECT_EQ(host.FindChild(2), nullptr);
}
#endif

}  // namespace
