// A chart turning once about its height axis, as an animated GIF: the frames
// are the pictures DrawPicture gives at evenly spaced turns, the file is
// written whole or not at all.
#include "control/chart_control.h"

#if defined(TALVEX_HAVE_GIF)
#include "common/file_replace.h"
#include "common/gif_file.h"
#endif

namespace talvex {

namespace {

// Up to two turntable frames a degree; more would only make the file larger.
constexpr int32_t kMostTurntableFrames = 720;

}  // namespace

Result ChartControl::SaveTurntable(const char* path, int32_t frames) {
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
    std::vector<render::GifFrame> pictures(static_cast<size_t>(frames));
    Result result = kOk;
    for (int32_t f = 0; f < frames && result == kOk; ++f) {
        render::GifFrame& picture = pictures[static_cast<size_t>(f)];
        picture.width = width_;
        picture.height = height_;
        picture.pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
        result = SetAnglesInDegrees(first, second + 360.0 * f / frames, third);
        if (result == kOk) result = DrawPicture(picture.pixels.data(), width_, height_);
    }
    // The view as it was, whatever happened.
    SetAnglesInDegrees(first, second, third);
    if (result != kOk) return result;
    const std::vector<uint8_t> file = render::EncodeAnimatedGif(pictures, kTurntableDelay);
    if (file.empty()) return kOutOfMemory;
    return render::WriteWholeFile(path, file);
#else
    return kNotAvailable;
#endif
}

}  // namespace talvex
