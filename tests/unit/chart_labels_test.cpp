// Where the chart look puts its panes and words, over a sweep of views: the
// panes behind the graph are the faces away from the eye, and the numbers
// stay inside the picture, apart from each other and off the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "render/chart_labels.h"
#include "render/chart_vectors.h"

namespace talvex::render {
namespace {

struct Point {
    float x, y;
};

// The convex hull of the picture positions (Andrew's monotone chain),
// counter-clockwise on the picture as y grows downwards.
std::vector<Point> Hull(std::vector<Point> points) {
    std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    const auto turn = [](Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Point> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

// Whether a text box and a convex polygon share an inside point: no
// separating axis among the box's two and the polygon's edge normals.
bool Intersects(const TextBox& box, const std::vector<Point>& polygon) {
    const std::array<Point, 4> corners{{{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}}};
    std::vector<Point> axes{{1, 0}, {0, 1}};
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        axes.push_back({b.y - a.y, a.x - b.x});
    }
    for (const Point axis : axes) {
        float lowBox = 1e30f, highBox = -1e30f, lowPolygon = 1e30f, highPolygon = -1e30f;
        for (const Point p : corners) {
            const float d = p.x * axis.x + p.y * axis.y;
            lowBox = std::min(lowBox, d);
            highBox = std::max(highBox, d);
        }
        for (const Point p : polygon) {
            const float d = p.x * axis.x + p.y * axis.y;
            lowPolygon = std::min(lowPolygon, d);
            highPolygon = std::max(highPolygon, d);
        }
        if (highBox <= lowPolygon || highPolygon <= lowBox) return false;
    }
    return true;
}

TEST(ChartLabels, OverASweepOfViewsThePanesAreBehindAndTheNumbersApartInsideAndOffTheBox) {
    constexpr int32_t kWidth = 640, kHeight = 480;
    View view;
    view.style.look = Look::Chart;
    view.style.title = "A title";
    ChartBox box;
    box.low = {-3.0, -3.0, -1.0};
    box.high = {3.0, 3.0, 1.0};
    int numbered = 0;
    for (int azimuth = -180; azimuth < 180; azimuth += 10)
        for (float elevation : {-60.0f, -20.0f, 10.0f, 30.0f, 75.0f}) {
            view.azimuth = static_cast<float>(azimuth);
            view.elevation = elevation;
            const ChartCamera camera = MakeChartCamera(view, box, kWidth, kHeight);
            std::vector<Point> corners;
            for (int c = 0; c < 8; ++c) {
                Vector3 corner{};
                for (int axis = 0; axis < 3; ++axis)
                    SetComponent(corner, axis, ((c >> axis) & 1 ? 1.0f : -1.0f) * box.extent[static_cast<size_t>(axis)]);
                Point p;
                camera.ToPicture(corner, p.x, p.y);
                corners.push_back(p);
            }
            const std::vector<Point> outline = Hull(corners);
            for (int axis = 0; axis < 3; ++axis) {
                // The back face's middle lies on the far side of the box (or
                // level with its centre when the face is seen edge on).
                Vector3 middle{0.0f, 0.0f, 0.0f};
                SetComponent(middle, axis, BackSide(box, camera, axis));
                EXPECT_LE(Dot(middle, camera.toEye), 0.0f) << azimuth << ", " << elevation << ", axis " << axis;
            }
            const ChartLabels labels = PlaceChartLabels(view.style, box, camera, kWidth, kHeight, true);
            int numbers = 0;
            for (size_t i = 0; i < labels.texts.size(); ++i) {
                const PlacedText& text = labels.texts[i];
                const std::string where = std::to_string(azimuth) + ", " + std::to_string(elevation) + ": '" + text.text + "'";
                EXPECT_GE(text.box.left, 0.0f) << where;
                EXPECT_GE(text.box.top, 0.0f) << where;
                EXPECT_LE(text.box.right, kWidth) << where;
                EXPECT_LE(text.box.bottom, kHeight) << where;
                EXPECT_FALSE(Intersects(text.box, outline)) << where << " covers the box";
                for (size_t j = i + 1; j < labels.texts.size(); ++j)
                    EXPECT_FALSE(Overlap(text.box, labels.texts[j].box)) << where << " and '" << labels.texts[j].text << "'";
                numbers += text.number ? 1 : 0;
            }
            // Two edges at least are seen side on from every one of these views.
            EXPECT_GE(numbers, 6) << azimuth << ", " << elevation;
            numbered += numbers;
        }
    EXPECT_GT(numbered, 36 * 5 * 10);
}

// The distance from a point to a segment of the picture.
float DistanceToSegment(float x, float y, const PictureLine& line) {
    const float dx = line.x1 - line.x0, dy = line.y1 - line.y0;
    const float lengthSquared = dx * dx + dy * dy;
    const float t = lengthSquared > 0.0f ? std::clamp(((x - line.x0) * dx + (y - line.y0) * dy) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return std::hypot(x - (line.x0 + t * dx), y - (line.y0 + t * dy));
}

// Each tick's mark starts on a numbered edge or at the side of the colour
// bar between its ends, also for ranges too narrow for their magnitude, whose
// ticks come from a wider range.
TEST(ChartLabels, EveryMarkIsOnItsEdgeOrBesideTheBar) {
    constexpr int32_t kWidth = 640, kHeight = 480;
    const struct {
        int axis;  // the one with the narrow range; z is the colour bar's
        double low, high;
    } cases[] = {
        {0, -3.0, 3.0},
        {0, 1e15 + 0.1, 1e15 + 1.1},
        {1, -1e15 - 1.1, -1e15 - 0.1},
        {2, 1e15 + 0.1, 1e15 + 1.1},
        {2, 2.0 + 1e-12, 2.0 + 3e-12},
    };
    View view;
    view.style.look = Look::Chart;
    const ChartCamera camera = MakeChartCamera(view, ChartBox{}, kWidth, kHeight);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "axis " << c.axis << ": " << c.low << " .. " << c.high);
        ChartBox box;
        box.low[static_cast<size_t>(c.axis)] = c.low;
        box.high[static_cast<size_t>(c.axis)] = c.high;
        const ChartLabels labels = PlaceChartLabels(view.style, box, camera, kWidth, kHeight, true);
        ASSERT_TRUE(labels.colorBar);
        ASSERT_FALSE(labels.marks.empty());
        for (const PlacedText& text : labels.texts) EXPECT_FALSE(text.text.empty()) << "a number without its digits";
        for (const PictureLine& mark : labels.marks) {
            const std::string where = std::to_string(mark.x0) + ", " + std::to_string(mark.y0);
            const bool besideTheBar = mark.x0 == labels.barRight && mark.y0 >= labels.barTop - 0.5f &&
                                      mark.y0 <= labels.barBottom + 0.5f;
            float nearest = 1e30f;
            for (const PictureLine& edge : labels.edges) nearest = std::min(nearest, DistanceToSegment(mark.x0, mark.y0, edge));
            EXPECT_TRUE(besideTheBar || nearest <= 1.5f) << "the mark at " << where << " is " << nearest << " pixels off";
        }
    }
}

}  // namespace
}  // namespace talvex::render
