// A chart turning once about its height axis, as an animated GIF: the frames
// are the pictures DrawPicture gives at evenly spaced turns, the file is
// written whole or not at all.
#include "control/chart_control.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#if defined(TALVEX_HAVE_GIF)
#include "common/file_replace.h"
#include "common/gif_file.h"
#endif

namespace talvex {

namespace {

// Up to two turntable frames a degree; more would only make the file larger.
constexpr int32_t kMostTurntableFrames = 720;
// The palette is chosen from every frame before the first is written, so a
// frame is needed twice. Frames are kept between the two while they take no
// more than this; the others are drawn again (the same picture: the same
// view), so that 720 frames of 1920 x 1080 do not ask for 6 GB.
constexpr size_t kKeptFrameBytes = size_t{256} << 20;

}  // namespace

Result ChartControl::SaveTurntable(const char* path, int32_t frames) {
    return SaveTurntable(path, frames, kKeptFrameBytes);
}

Result ChartControl::SaveTurntable(const char* path, int32_t frames, size_t keptBytes) {
    if (scene_.device == nullptr) return kFail;
    if (path == nullptr) return kPointer;
    if (frames < 1 || frames > kMostTurntableFrames) return kInvalidArgument;
#if defined(TALVEX_HAVE_GIF)
    // 6 hundredths of a second a frame: 36 frames turn once in about 2 s.
    constexpr int kTurntableDelay = 6;
    // The second angle is the azimuth in the chart look and the turn about
    // the vertical axis in the classic one: about the height axis in both.
    double first = 0, second = 0, third = 0;
    GetAnglesInDegrees(first, second, third);
    // The view as it was, whatever happens: a failed allocation while a frame
    // is drawn or the file encoded unwinds through here.
    struct ViewRestorer {
        ChartControl& control;
        double first, second, third;
        ~ViewRestorer() { static_cast<void>(control.SetAnglesInDegrees(first, second, third)); }
    } const restorer{*this, first, second, third};
    const int32_t width = width_, height = height_;
    const size_t frameBytes = std::max<size_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 1);
    const auto keptCount = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(frames), keptBytes / frameBytes));
    std::vector<std::vector<uint32_t>> kept(static_cast<size_t>(keptCount));
    const auto draw = [&](int32_t f, std::vector<uint32_t>& pixels) {
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        const Result turned = SetAnglesInDegrees(first, second + 360.0 * f / frames, third);
        return turned == kOk ? DrawPicture(pixels.data(), width, height) : turned;
    };
    render::ColorHistogram histogram;
    std::vector<uint32_t> pixels;
    Result result = kOk;
    for (int32_t f = 0; f < frames && result == kOk; ++f) {
        std::vector<uint32_t>& picture = f < keptCount ? kept[static_cast<size_t>(f)] : pixels;
        result = draw(f, picture);
        if (result == kOk) histogram.Add(picture);
    }
    // Given back before the encoder makes its own frame: one frame of the
    // largest pictures is gigabytes.
    std::vector<uint32_t>().swap(pixels);
    std::vector<uint8_t> file;
    if (result == kOk) {
        file = render::EncodeAnimatedGif(width, height, frames, [&](int32_t f, std::vector<uint32_t>& out) {
            if (f < keptCount) {
                out = std::move(kept[static_cast<size_t>(f)]);  // given back as the file grows
                return true;
            }
            result = draw(f, out);
            return result == kOk;
        }, histogram.Palette(), kTurntableDelay);
    }
    if (result != kOk) return result;
    if (file.empty()) return kOutOfMemory;
    return render::WriteWholeFile(path, file);
#else
    (void)keptBytes;
    return kNotAvailable;
#endif
}

}  // namespace talvex
