// What a chart shows, whichever device drew it, read from each place a host
// finds its picture: the snapshot file, and on Linux the window's presented
// frame as well.
#include <algorithm>
#include <clocale>
#include <string>

#include "chart_fixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// Each test runs once per source. On Windows only the snapshot file is used, because the window
// reads are compiled only elsewhere.
enum class Source { kSnapshotFile, kWindow };

class Pictures : public Chart, public ::testing::WithParamInterface<Source> {
protected:
    // The control is shown for every test, so the window source can present paints.
    void SetUp() override {
        Chart::SetUp();
        TALVEX_ControlShow(handle, 5);
    }

    // Calculates, then draws the picture where the test's source takes it.
    BmpPicture Snapshot() {
        TALVEX_ControlCalculate(handle);
        return Draw();
    }

    // Draws the picture as the chart stands, without calculating.
    BmpPicture Draw() {
        // The snapshot path writes a BMP with TALVEX_SaveBMP and reads it back. The window path
        // paints and then reads the presented frame.
        if (GetParam() == Source::kSnapshotFile) {
            EXPECT_EQ(TALVEX_SaveBMP(handle, Path().c_str()), 0);
            return BmpPicture::Load(Path());
        }
        BmpPicture picture;
#if !defined(_WIN32)
        // Invalidating first ensures the run of paints has a paint to present.
        TALVEX_ControlInvalidate(handle, nullptr, 0);
        talvex_window_run_paints();
        talvex_window_picture_size(child, &picture.width, &picture.height);
        picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
        talvex_window_read_picture(child, picture.pixels.data(), picture.width * picture.height);
        // The top byte is cleared so window pixels compare as 0x00RRGGBB, as the BMP pixels do.
        for (uint32_t& pixel : picture.pixels) pixel &= 0xFFFFFF;
#endif
        return picture;
    }

    void HideGridAndAxes() {
        TALVEX_ControlSetPointVisible(handle, 0);
        TALVEX_ControlSetAxisVisible(handle, 0);
    }
    // Leftmost and rightmost columns holding black pixels.
    static std::pair<int, int> BlackColumns(const BmpPicture& p) {
        // When no pixel is black, the pair stays (width, -1).
        int left = p.width, right = -1;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.At(x, y) == 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return {left, right};
    }
};

TEST_P(Pictures, DefaultSceneShowsGridAndAxesOnWhite) {
    const BmpPicture p = Snapshot();
    ASSERT_EQ(p.width, 320);
    // The control is expected at 320 wide; the four corners must show the background.
    for (auto corner : {std::pair{0, 0}, std::pair{319, 0}, std::pair{0, 239}, std::pair{319, 239}})
        EXPECT_EQ(p.At(corner.first, corner.second), kWhite) << "background at the corners";
    EXPECT_EQ(p.At(160, 120), 0u) << "the axes cross at the centre";
    EXPECT_EQ(p.At(160, 60), 0u) << "the y axis runs up";
    EXPECT_EQ(p.At(100, 120), 0u) << "the x axis runs across";
    EXPECT_GT(p.Count(0), 441) << "grid points and axes in the point colour";
    // In the default scene only the white background and the black point colour may appear, with
    // no shading between them.
    EXPECT_EQ(p.Count(0) + p.Count(kWhite), 320 * 240) << "only background and point colour";
}

TEST_P(Pictures, HiddenPointsAndAxesLeaveOnlyTheBackground) {
    HideGridAndAxes();
    TALVEX_ControlSetBackgroundColor(handle, 0x204060);
    EXPECT_EQ(Snapshot().Count(0x204060), 320 * 240);
}

TEST_P(Pictures, SolidSurfaceBrightFromTheFrontHalfBrightWhenLeftHanded) {
    ASSERT_EQ(SetScript(0, "z = sin(x)*cos(y)"), 0);
    HideGridAndAxes();
    BmpPicture p = Snapshot();
    // The surface shows both of its pink shades, and none of the halved shade appears while
    // right-handed.
    EXPECT_GT(p.Count(0xFF0080), 1000);
    EXPECT_GT(p.Count(0xFF80C0), 1000);
    EXPECT_EQ(p.Count(0x7F0040), 0);
    TALVEX_ControlSetLeftHand(handle);
    p = Snapshot();
    // Worked value: 0xFF0080 becomes 0x7F0040, since 255 x 127/255 = 127 and 128 x 127/255 =
    // 63.75, which rounds to 0x40. Likewise 0xFF80C0 becomes 0x7F4060.
    EXPECT_GT(p.Count(0x7F0040), 1000) << "each channel times 127/255";
    EXPECT_GT(p.Count(0x7F4060), 1000);
    EXPECT_EQ(p.Count(0xFF0080), 0);
}

TEST_P(Pictures, WireframeShowsOnlyEdges) {
    ASSERT_EQ(SetScript(0, "z = sin(x)*cos(y)"), 0);
    HideGridAndAxes();
    TALVEX_ControlSetSolid(handle, 0);
    const BmpPicture p = Snapshot();
    EXPECT_GT(p.Count(0xFF0080), 500);
    // Without solid faces only the edge colour and white remain, and white must cover over half
    // the picture.
    EXPECT_EQ(p.Count(0xFF0080) + p.Count(kWhite), 320 * 240);
    EXPECT_GT(p.Count(kWhite), 320 * 240 / 2);
}

TEST_P(Pictures, CurveAndPointInTheirSlotColours) {
    ASSERT_EQ(SetScript(0, "z = sin(x)*cos(y)"), 0);
    ASSERT_EQ(SetScript(1, "x = 4*cos(t)\ny = 4*sin(t)\nz = 3"), 0);
    ASSERT_EQ(SetScript(2, "x = 0-4\ny = 4\nz = 4"), 0);
    const BmpPicture p = Snapshot();
    EXPECT_GT(p.Count(0x0080FF), 100) << "the curve, untinted after the surface";
    EXPECT_EQ(p.Count(0xD0D080), 1) << "the point";
    EXPECT_GT(p.Count(0), 50) << "grid and axes untinted";
}

TEST_P(Pictures, ZoomTwoDoublesTheGrid) {
    // With the axes hidden, the black columns are the grid's alone, so their spread measures the
    // grid's width.
    TALVEX_ControlSetAxisVisible(handle, 0);
    const auto normal = BlackColumns(Snapshot());
    TALVEX_ControlSetScale(handle, 100);
    const auto zoomed = BlackColumns(Snapshot());
    // Setting the scale to 100 must double that width, within 3 pixels of rounding.
    EXPECT_NEAR(zoomed.second - zoomed.first, 2 * (normal.second - normal.first), 3);
}

// Slots are drawn as a calculation made them: not before the first one, nor
// while a rebuild waits for the next; and a hidden control paints nothing.
TEST_P(Pictures, SlotsAreNotDrawnUntilCalculatedNorPaintedWhileHidden) {
    ASSERT_EQ(SetScript(0, "z = sin(x)*cos(y)"), 0);
    HideGridAndAxes();
    // Draw does not calculate, so this shows what the chart holds before its first calculation.
    const BmpPicture uncalculated = Draw();
    if (GetParam() == Source::kWindow) {
        EXPECT_EQ(uncalculated.width, 0) << "no paint before the first calculation";
#if !defined(_WIN32)
        EXPECT_EQ(talvex_window_needs_paint(child), 0) << "the default handling validated the window";
        TALVEX_ControlCalculate(handle);
        // The control is calculated but hidden when the paint is sent, so only the hiding can keep
        // the frame from being presented.
        TALVEX_ControlShow(handle, 0);
        host.Send(child, kPaint, 0, 0);
        int32_t w = -1, h = -1;
        talvex_window_picture_size(child, &w, &h);
        EXPECT_EQ(w, 0) << "a paint sent to the hidden control presents nothing";
        TALVEX_ControlShow(handle, 5);
#endif
    } else {
        EXPECT_EQ(uncalculated.Count(kWhite), 320 * 240) << "the snapshot draws no slot before the first calculation";
    }
    const BmpPicture before = Snapshot();
    // Switching handedness leaves the control waiting for a new calculation. Draw does not
    // calculate, so the window keeps its old frame and the snapshot draws no slot.
    TALVEX_ControlSetLeftHand(handle);
    const BmpPicture after = Draw();
    if (GetParam() == Source::kWindow)
        EXPECT_EQ(after.pixels, before.pixels) << "a control waiting for its calculation does not paint";
    else
        EXPECT_EQ(after.Count(kWhite), 320 * 240) << "the snapshot draws no stale geometry";
    EXPECT_GT(Snapshot().Count(0x7F0040), 1000) << "calculated, the left-handed surface";
}


// Geometry at NaN or zoomed beyond any pixel coordinate draws nothing or
// fills the picture, but never makes the drawing undefined (the asan preset
// checks the conversions to int).
TEST_P(Pictures, PointsAtNotANumberDrawNothing) {
    HideGridAndAxes();
    // exp(1000) overflows to infinity, and infinity times 0 is NaN, so the point has no position
    // and draws nothing.
    ASSERT_EQ(SetScript(2, "x = exp(1000)*0\ny = 0\nz = 0"), 0);
    EXPECT_EQ(Snapshot().Count(kWhite), 320 * 240);
    ASSERT_EQ(SetScript(2, "x = 1\ny = 2\nz = 3\nscale = 0"), 0);
    EXPECT_EQ(Snapshot().Count(kWhite), 320 * 240) << "a box of scale 0";
}

TEST_P(Pictures, ZoomBeyondEveryPixelCoordinate) {
    ASSERT_EQ(SetScript(0, "z = sin(x)*cos(y)"), 0);
    // At this scale, and at the largest int32 scale below, projected coordinates leave any pixel
    // range; the picture may hold only the known colours.
    TALVEX_ControlSetScale(handle, 127000000);
    BmpPicture p = Snapshot();
    ASSERT_EQ(p.width, 320);
    EXPECT_EQ(p.Count(kWhite) + p.Count(0) + p.Count(0xFF0080) + p.Count(0xFF80C0), 320 * 240);
    TALVEX_ControlDelScript(handle, 0);
    TALVEX_ControlSetScale(handle, 2147483647);
    p = Snapshot();
    ASSERT_EQ(p.width, 320);
    EXPECT_EQ(p.Count(kWhite) + p.Count(0), 320 * 240) << "axes and grid only";
}

// A host that switched its locale to a decimal comma gets the same numbers:
// «1.5» is one and a half, not one.
TEST_P(Pictures, NumbersDoNotFollowTheHostsLocale) {
    HideGridAndAxes();
    ASSERT_EQ(SetScript(2, "x = 1.5\ny = 0\nz = 0"), 0);
    const BmpPicture calm = Snapshot();
    ASSERT_EQ(SetScript(2, "x = 1\ny = 0\nz = 0"), 0);
    ASSERT_NE(Snapshot().pixels, calm.pixels) << "1.5 and 1 are told apart";

    // The locale is saved as a string so it can be restored both before a skip and after the
    // snapshot; later tests must not run with a decimal comma.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    bool decimalComma = false;
    // The first of these names that sets a locale with a comma as its decimal point is kept.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "de-DE"})
        if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
            decimalComma = true;
            break;
        }
    if (!decimalComma) {
        std::setlocale(LC_ALL, previous.c_str());
        GTEST_SKIP() << "no decimal-comma locale here (scripts/install-deps generates de_DE.UTF-8)";
    }
    ASSERT_EQ(SetScript(2, "x = 1.5\ny = 0\nz = 0"), 0);
    const BmpPicture comma = Snapshot();
    std::setlocale(LC_ALL, previous.c_str());
    // 1.5 under a comma locale must draw the same pixels as 1.5 did before, while 1 drew different
    // ones.
    EXPECT_EQ(comma.pixels, calm.pixels);
}

// Gives each instance a readable name in test output instead of an index.
std::string SourceName(const ::testing::TestParamInfo<Source>& info) {
    return info.param == Source::kSnapshotFile ? "SnapshotFile" : "Window";
}

#if defined(_WIN32)
INSTANTIATE_TEST_SUITE_P(From, Pictures, ::testing::Values(Source::kSnapshotFile), SourceName);
#else
INSTANTIATE_TEST_SUITE_P(From, Pictures, ::testing::Values(Source::kSnapshotFile, Source::kWindow), SourceName);
#endif

}  // namespace
