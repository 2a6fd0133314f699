// What a page needs of the WebAssembly module beyond the library's own
// functions: the chart's picture as the bytes a canvas takes (red, green,
// blue, alpha), converted here rather than pixel by pixel in JavaScript.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/result_codes.h"
#include "talvex_native.h"

// web/talvex-chart.js writes a style's fields at these places.
static_assert(sizeof(TalvexStyle) == 504 && offsetof(TalvexStyle, look) == 4 && offsetof(TalvexStyle, colorMap) == 8 &&
                  offsetof(TalvexStyle, colorBy) == 24 && offsetof(TalvexStyle, lighting) == 28 &&
                  offsetof(TalvexStyle, samples) == 32 && offsetof(TalvexStyle, axes) == 36 &&
                  offsetof(TalvexStyle, colorBar) == 40 && offsetof(TalvexStyle, equalAspect) == 44 &&
                  offsetof(TalvexStyle, textSize) == 48 && offsetof(TalvexStyle, title) == 56 &&
                  offsetof(TalvexStyle, axisNames) == 312,
              "the style's layout talvex-chart.js knows");

extern "C" {

// Draws the control's current view (as talvex_render_picture does) into
// width * height * 4 bytes at rgba, top row first, alpha 255. Returns
// talvex_render_picture's code; rgba is written only on success. The
// picture is drawn into rgba itself and its pixels turned into bytes where
// they lie: a second picture's worth of memory, which a large canvas may
// not have, would end the module instead of returning a code.
EMSCRIPTEN_KEEPALIVE int32_t talvex_web_picture(int32_t handle, uint8_t* rgba, int32_t width, int32_t height) {
    if (rgba == nullptr || width <= 0 || height <= 0) return talvex_render_picture(handle, nullptr, width, height);
    if (reinterpret_cast<uintptr_t>(rgba) % alignof(uint32_t) != 0) return talvex::kInvalidArgument;
    const int32_t result = talvex_render_picture(handle, reinterpret_cast<uint32_t*>(rgba), width, height);
    if (result != 0) return result;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, rgba + 4 * i, sizeof pixel);
        rgba[4 * i] = static_cast<uint8_t>(pixel >> 16);
        rgba[4 * i + 1] = static_cast<uint8_t>(pixel >> 8);
        rgba[4 * i + 2] = static_cast<uint8_t>(pixel);
        rgba[4 * i + 3] = 255;
    }
    return 0;
}

}  // extern "C"
