// The chart look's box: the graphs' finite ranges per axis, or the host's
// range where it set one.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "render/chart_frame.h"

namespace talvex::render {
namespace {

// A slot of two vertices at the given values (box units equal to values).
graph::SlotGeometry TwoPoints(float low, float high) {
    graph::SlotGeometry geometry;
    geometry.kind = graph::GraphKind::Curve;
    geometry.mapping.scale[0] = geometry.mapping.scale[1] = geometry.mapping.scale[2] = 100.0;
    geometry.vertices = {{low, low, low, 0, 0, 0, 0, 0}, {high, high, high, 0, 0, 0, 0, 0}};
    geometry.indices = {0, 1};
    return geometry;
}

TEST(ChartBox, SpansTheGraphsOrTheHostsRange) {
    const graph::SlotGeometry geometry = TwoPoints(-3.0f, 5.0f);
    std::array<SlotDraw, kSlotCount> slots{};
    slots[0].scripted = true;
    slots[0].kind = geometry.kind;
    slots[0].geometry = &geometry;
    View view;
    const ChartBox own = MeasureChartBox(view, slots);
    EXPECT_DOUBLE_EQ(own.low[2], -3.0);
    EXPECT_DOUBLE_EQ(own.high[2], 5.0);

    view.rangeLow[2] = 0.0;
    view.rangeHigh[2] = 2.0;
    const ChartBox ranged = MeasureChartBox(view, slots);
    EXPECT_DOUBLE_EQ(ranged.low[2], 0.0) << "the host's range, though the graph goes beyond it";
    EXPECT_DOUBLE_EQ(ranged.high[2], 2.0);
    EXPECT_DOUBLE_EQ(ranged.low[0], -3.0) << "the other axes keep the graph's";
}

// Ranges whose width no double holds: the data's ends are kept, a value
// lands where it lies between them, and one scale for all axes stays a number.
TEST(ChartBox, RangesNearTheLargestDoubles) {
    const double most = std::numeric_limits<double>::max();
    const struct {
        double low, high;  // the data's ends along every axis
        bool hostRange;    // set as the host's range rather than the data's
        bool equalAspect;
    } cases[] = {
        {-1e307, 1e307, false, false},
        {-1e307, 1e307, false, true},
        {-1e308, 1e308, true, false},
        {-most, most, true, true},
        {1.7e308, 1.7e308, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.low << " .. " << c.high << (c.hostRange ? " host" : " data")
                                          << (c.equalAspect ? " equal aspect" : ""));
        graph::SlotGeometry geometry = TwoPoints(-100.0f, 100.0f);
        for (double& scale : geometry.mapping.scale) scale = c.high / 2 - c.low / 2 > 0 ? c.high / 2 - c.low / 2 : 1.0;
        for (double& centre : geometry.mapping.centre) centre = c.low / 2 + c.high / 2;
        if (c.low == c.high) geometry.vertices = {{0, 0, 0, 0, 0, 0, 0, 0}};
        std::array<SlotDraw, kSlotCount> slots{};
        slots[0].scripted = true;
        slots[0].kind = geometry.kind;
        slots[0].geometry = &geometry;
        View view;
        view.style.equalAspect = c.equalAspect;
        if (c.hostRange) {
            view.rangeLow[1] = c.low;
            view.rangeHigh[1] = c.high;
        }
        const ChartBox box = MeasureChartBox(view, slots);
        for (int axis = 0; axis < 3; ++axis) {
            const auto a = static_cast<size_t>(axis);
            ASSERT_TRUE(std::isfinite(box.low[a]) && std::isfinite(box.high[a])) << "axis " << axis;
            EXPECT_LE(box.low[a], c.low) << "axis " << axis;
            EXPECT_GE(box.high[a], c.high) << "axis " << axis;
            if (c.low != c.high) {
                EXPECT_DOUBLE_EQ(box.low[a], c.low) << "axis " << axis;
                EXPECT_DOUBLE_EQ(box.high[a], c.high) << "axis " << axis;
            }
            EXPECT_FLOAT_EQ(box.extent[a], c.equalAspect ? 1.0f : ChartBox{}.extent[a]) << "axis " << axis;
            EXPECT_FLOAT_EQ(box.ToWorld(axis, box.high[a]), box.extent[a]) << "axis " << axis;
            const float middle = box.ToWorld(axis, c.low / 2 + c.high / 2);
            EXPECT_TRUE(std::isfinite(middle) && std::abs(middle) < box.extent[a]) << "axis " << axis << ": " << middle;
            if (c.low != c.high) {
                EXPECT_NEAR(middle, 0.0f, 1e-6f) << "axis " << axis;
            }
        }
    }
}

}  // namespace
}  // namespace talvex::render
