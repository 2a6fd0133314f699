// Animated GIF files: frames of one size under one palette chosen from all
// of them, dithered so that colour maps show no bands, looping forever.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace talvex::render {

// The pixels of pictures counted over the colour space cut into 32768 cells
// (5 bits a channel), with their sums: what the palette is chosen from. The
// pictures are added one at a time, so that none of them need be kept.
class ColorHistogram {
public:
    ColorHistogram();
    void Add(const std::vector<uint32_t>& pixels);  // 0x00RRGGBB
    // The 256 colours (0x00RRGGBB) that stand for the pixels added: the
    // colour space cut at the median of its widest side until there are as
    // many boxes, each box's mean a colour.
    std::vector<uint32_t> Palette() const;

private:
    std::vector<uint64_t> count_;
    std::vector<std::array<uint64_t, 3>> sum_;
};

// A picture as indices into the palette, with Floyd-Steinberg dithering.
std::vector<uint8_t> DitherFrame(const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                                 const std::vector<uint32_t>& palette);

// Frame number f of an animation into pixels (0x00RRGGBB, top row first, of
// the animation's size); false when it cannot be had.
using FrameSource = std::function<bool(int32_t f, std::vector<uint32_t>& pixels)>;

// The whole file of frames 0 .. count - 1 (at least one) of width x height
// under the palette, as a GIF that loops forever, delayHundredths between
// frames, encoded by giflib; each frame is asked for once, when it is
// encoded. Empty on failure (or when a frame could not be had), and then
// reason (when given) says why.
std::vector<uint8_t> EncodeAnimatedGif(int32_t width, int32_t height, int32_t count, const FrameSource& frame,
                                       const std::vector<uint32_t>& palette, int delayHundredths,
                                       std::string* reason = nullptr);

}  // namespace talvex::render
