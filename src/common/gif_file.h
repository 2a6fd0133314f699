// Animated GIF files: frames of one size under one palette chosen from all
// of them, dithered so that colour maps show no bands, looping forever.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talvex::render {

// A picture of 0x00RRGGBB pixels, top row first.
struct GifFrame {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// The 256 colours (0x00RRGGBB) that stand for the frames' pixels: the colour
// space cut at the median of its widest side until there are as many boxes,
// each box's mean a colour.
std::vector<uint32_t> ChoosePalette(const std::vector<GifFrame>& frames);

// A frame as indices into the palette, with Floyd-Steinberg dithering.
std::vector<uint8_t> DitherFrame(const GifFrame& frame, const std::vector<uint32_t>& palette);

// The whole file of the frames (at least one, all of the first's size) as a
// GIF that loops forever, delayHundredths between frames, encoded by giflib;
// empty on failure, and then reason (when given) says why.
std::vector<uint8_t> EncodeAnimatedGif(const std::vector<GifFrame>& frames, int delayHundredths,
                                       std::string* reason = nullptr);

}  // namespace talvex::render
