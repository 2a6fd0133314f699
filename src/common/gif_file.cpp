/*
 * Turns a series of 32-bit pictures into one animated GIF held in memory. ColorHistogram gathers
 * pixel counts and channel sums over 5-bit-per-channel cells across every picture added. Palette
 * then cuts those cells by median cut into at most 256 boxes and takes each box's mean as a
 * colour. EncodeAnimatedGif asks the FrameSource for each frame in turn, maps it to the palette
 * through DitherFrame and feeds giflib, while AppendBytes gathers giflib's output in a vector. The
 * caller gets all the bytes, or none along with a reason.
 */
#include "common/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace talvex::render {

namespace {

// Channel 0 is red (bits 16 to 23), 1 is green and 2 is blue, so channel 1 of 0x123456 is 0x34.
int Channel(uint32_t color, int channel) { return static_cast<int>((color >> (16 - 8 * channel)) & 0xFF); }

// A box of the colour space, over the histogram's cells (5 bits a channel).
struct Box {
    std::vector<uint32_t> cells;  // cell numbers r << 10 | g << 5 | b, with pixels in them
    int widest = 0;               // the channel the box spans most
    int span = 0;
};

// span starts at -1, so a single cell gets span 0 on channel 0, while a box with no cells keeps
// span -1.
void Measure(Box& box) {
    int low[3] = {31, 31, 31}, high[3] = {0, 0, 0};
    for (uint32_t cell : box.cells)
        for (int c = 0; c < 3; ++c) {
            const int value = static_cast<int>((cell >> (10 - 5 * c)) & 31);
            low[c] = std::min(low[c], value);
            high[c] = std::max(high[c], value);
        }
    box.span = -1;
    for (int c = 0; c < 3; ++c)
        if (high[c] - low[c] > box.span) {
            box.span = high[c] - low[c];
            box.widest = c;
        }
}

// giflib's output function: appends to the std::vector<uint8_t> the file was
// opened with. Nothing may be thrown through giflib's C: memory that runs
// out is a short write, which giflib reports as a failed write.
int AppendBytes(GifFileType* gif, const GifByteType* data, int length) {
    // UserData is the vector passed to EGifOpen. Returning fewer bytes than length is how giflib
    // learns the write failed.
    auto* bytes = static_cast<std::vector<uint8_t>*>(gif->UserData);
    try {
        bytes->insert(bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return length;
}

}  // namespace

// One entry for each 15-bit colour: a pixel count and three channel sums.
ColorHistogram::ColorHistogram() : count_(32768, 0), sum_(32768, {0, 0, 0}) {}

void ColorHistogram::Add(const std::vector<uint32_t>& pixels) {
    for (uint32_t pixel : pixels) {
        // Keeps the top 5 bits of each channel: 0xFF8040 gives r 31, g 16, b 8, which is cell 31
        // << 10 | 16 << 5 | 8 = 32264.
        const uint32_t cell = ((pixel >> 9) & 0x7C00) | ((pixel >> 6) & 0x3E0) | ((pixel >> 3) & 0x1F);
        ++count_[cell];
        // The sums keep the full 8-bit channels, so a palette colour is the true mean rather than
        // a cell's corner.
        for (int c = 0; c < 3; ++c) sum_[cell][static_cast<size_t>(c)] += static_cast<uint64_t>(Channel(pixel, c));
    }
}

std::vector<uint32_t> ColorHistogram::Palette() const {
    const std::vector<uint64_t>& count = count_;
    const std::vector<std::array<uint64_t, 3>>& sum = sum_;
    // The first box holds every non-empty cell. If no pixels were added it holds none, and the
    // palette is all black.
    std::vector<Box> boxes(1);
    for (uint32_t cell = 0; cell < 32768; ++cell)
        if (count[cell] > 0) boxes[0].cells.push_back(cell);
    Measure(boxes[0]);
    // Cut the box of the widest span at the median of its pixels along it.
    while (boxes.size() < 256) {
        auto widest = std::max_element(boxes.begin(), boxes.end(),
                                       [](const Box& a, const Box& b) { return a.span < b.span; });
        // Stops once every box spans no more than one value on every channel. The palette then has
        // fewer real colours, and the rest are padded with black.
        if (widest->span <= 0 || widest->cells.size() < 2) break;
        const int shift = 10 - 5 * widest->widest;
        std::sort(widest->cells.begin(), widest->cells.end(),
                  [shift](uint32_t a, uint32_t b) { return ((a >> shift) & 31) < ((b >> shift) & 31); });
        uint64_t total = 0, half = 0;
        for (uint32_t cell : widest->cells) total += count[cell];
        size_t cut = 0;
        // The loop takes cells while the running count stays within half the total. For counts 1,
        // 1, 5 (total 7, half limit 3) it stops with cut 2. The cut + 1 bound keeps at least one
        // cell in the upper box, and the max with 1 keeps one in the lower.
        while (cut + 1 < widest->cells.size() && half + count[widest->cells[cut]] <= total / 2)
            half += count[widest->cells[cut++]];
        cut = std::max<size_t>(cut, 1);
        Box upper;
        upper.cells.assign(widest->cells.begin() + static_cast<std::ptrdiff_t>(cut), widest->cells.end());
        widest->cells.resize(cut);
        Measure(*widest);
        Measure(upper);
        boxes.push_back(std::move(upper));
    }
    std::vector<uint32_t> palette;
    // A box's colour is its rounded mean. Sums of 10 over 3 pixels give (10 + 1) / 3 = 3, and the
    // max with 1 avoids dividing by zero in an empty box.
    for (const Box& box : boxes) {
        uint64_t pixels = 0, channels[3] = {0, 0, 0};
        for (uint32_t cell : box.cells) {
            pixels += count[cell];
            for (int c = 0; c < 3; ++c) channels[c] += sum[cell][static_cast<size_t>(c)];
        }
        uint32_t color = 0;
        for (int c = 0; c < 3; ++c)
            color |= static_cast<uint32_t>((channels[c] + pixels / 2) / std::max<uint64_t>(pixels, 1)) << (16 - 8 * c);
        palette.push_back(color);
    }
    // Padded to exactly 256 entries, which EncodeAnimatedGif requires.
    palette.resize(256, 0);
    return palette;
}

std::vector<uint8_t> DitherFrame(const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                                 const std::vector<uint32_t>& palette) {
    // The nearest colour of each histogram cell, found once.
    std::vector<int16_t> nearest(32768, -1);
    // The distance is measured from the cell's centre (value >> 3) * 8 + 4 rather than from the
    // exact colour, so every colour in a cell shares one index. On a tie the lower index wins.
    const auto closest = [&](int r, int g, int b) {
        const uint32_t cell = static_cast<uint32_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        if (nearest[cell] < 0) {
            int best = 0, bestDistance = 1 << 30;
            for (size_t i = 0; i < palette.size(); ++i) {
                const int dr = Channel(palette[i], 0) - ((r >> 3) * 8 + 4), dg = Channel(palette[i], 1) - ((g >> 3) * 8 + 4),
                          db = Channel(palette[i], 2) - ((b >> 3) * 8 + 4);
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = static_cast<int>(i);
                }
            }
            nearest[cell] = static_cast<int16_t>(best);
        }
        return nearest[cell];
    };
    std::vector<uint8_t> indices(static_cast<size_t>(width) * static_cast<size_t>(height));
    // The error carried to this row and the next, in sixteenths, per channel.
    std::vector<std::array<int, 3>> here(static_cast<size_t>(width) + 2), next(static_cast<size_t>(width) + 2);
    for (int y = 0; y < height; ++y) {
        std::fill(next.begin(), next.end(), std::array<int, 3>{0, 0, 0});
        // Pixel x's carried error sits at entry x + 1. The spare entry at each end lets x - 1 and
        // x + 1 be written at the row's edges.
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            int wanted[3];
            for (int c = 0; c < 3; ++c)
                wanted[c] = std::clamp(Channel(pixel, c) + here[static_cast<size_t>(x) + 1][static_cast<size_t>(c)] / 16, 0, 255);
            const int16_t index = closest(wanted[0], wanted[1], wanted[2]);
            indices[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = static_cast<uint8_t>(index);
            for (int c = 0; c < 3; ++c) {
                const int error = wanted[c] - Channel(palette[static_cast<size_t>(index)], c);
                // Floyd-Steinberg weights: 7 to the right, 3 below-left, 5 below and 1
                // below-right. An error of 16 adds 112 here, which is 7 once divided.
                here[static_cast<size_t>(x) + 2][static_cast<size_t>(c)] += error * 7;
                next[static_cast<size_t>(x)][static_cast<size_t>(c)] += error * 3;
                next[static_cast<size_t>(x) + 1][static_cast<size_t>(c)] += error * 5;
                next[static_cast<size_t>(x) + 2][static_cast<size_t>(c)] += error;
            }
        }
        // After the swap, here holds the error for the next row, and the old row is cleared at the
        // top of the loop before it is reused.
        std::swap(here, next);
    }
    return indices;
}

std::vector<uint8_t> EncodeAnimatedGif(int32_t width, int32_t height, int32_t count, const FrameSource& frame,
                                       const std::vector<uint32_t>& palette, int delayHundredths,
                                       std::string* reason) {
    std::vector<uint8_t> bytes;
    const auto fail = [&](const std::string& why) {
        if (reason != nullptr) *reason = why;
        return std::vector<uint8_t>();
    };
    // Closed however the encoding ends, a failed allocation's unwinding too.
    struct GifCloser {
        // Lets an early return free giflib's state; the close's own error is ignored there.
        void operator()(GifFileType* file) const {
            int ignored = 0;
            EGifCloseFile(file, &ignored);
        }
    };
    if (count < 1) return fail("no frame to write");
    if (palette.size() != 256) return fail("a palette of 256 colours is needed");
    int error = 0;
    // Into memory: the file is then written whole or not at all.
    std::unique_ptr<GifFileType, GifCloser> file(EGifOpen(&bytes, AppendBytes, &error));
    if (file == nullptr) return fail(GifErrorString(error));
    GifFileType* gif = file.get();
    // Selects GIF89, which the extension blocks written below need.
    EGifSetGifVersion(gif, true);
    GifColorType colors[256];
    for (size_t i = 0; i < 256; ++i)
        colors[i] = {static_cast<GifByteType>(Channel(palette[i], 0)), static_cast<GifByteType>(Channel(palette[i], 1)),
                     static_cast<GifByteType>(Channel(palette[i], 2))};
    ColorMapObject* map = GifMakeMapObject(256, colors);
    const bool screen = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    // The map is freed whether or not the screen descriptor was written.
    GifFreeMapObject(map);
    if (!screen) return fail(GifErrorString(gif->Error));
    // NETSCAPE2.0: loop forever.
    const GifByteType loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK || EGifPutExtensionBlock(gif, 3, loop) != GIF_OK ||
        EGifPutExtensionTrailer(gif) != GIF_OK)
        return fail(GifErrorString(gif->Error));
    std::vector<uint32_t> pixels;
    for (int32_t f = 0; f < count; ++f) {
        // Zeroed and sized to the frame before each call. A source that leaves it another size is
        // refused.
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        if (!frame(f, pixels)) return fail("frame " + std::to_string(f) + " could not be had");
        if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
            return fail("frames of different sizes");
        GraphicsControlBlock control{};
        control.DelayTime = delayHundredths;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        // Dithered before any of the frame's blocks are written, so a throw from here leaves no
        // half-written frame.
        std::vector<uint8_t> indices = DitherFrame(pixels, width, height, palette);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK ||
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_OK)
            return fail(GifErrorString(gif->Error));
        for (int y = 0; y < height; ++y)
            if (EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * static_cast<size_t>(width), width) != GIF_OK)
                return fail(GifErrorString(gif->Error));
    }
    // release passes the file to this close so the closer cannot close it a second time. A failure
    // here, such as a short write, empties the result.
    if (EGifCloseFile(file.release(), &error) != GIF_OK) return fail(GifErrorString(error));
    return bytes;
}

}  // namespace talvex::render
