/*
 * Records one chart picture as draw records instead of pixels. RecordChartFrame resets the
 * caller's recording, points a process-wide Recorder at it and installs Record as the software
 * device's draw observer. It then renders into a scratch buffer, removes the observer and clears
 * the Recorder. Record appends each non-wireframe draw's vertices to one shared vertex array and
 * copies each distinct texel array once. Record dereferences the Recorder's pointer, so it must
 * only run between that install and removal.
 */
#include "chart_recording.h"

#include <cstddef>
#include <map>

#include "platform/soft/soft_faults.h"
#include "talvex_native.h"

namespace {

struct Recorder {
    ChartRecording* recording = nullptr;
    // Texel array address to its index in recording->textures; reset with every frame, so an index
    // names a texture of that frame only.
    std::map<const uint32_t*, int32_t> textureIndex;
};

Recorder& TheRecorder() {
    static Recorder recorder;
    return recorder;
}

void Record(const talvex::soft::DrawObservation& draw) {
    Recorder& recorder = TheRecorder();
    ChartRecording& out = *recorder.recording;
    // Wireframe draws return before anything is appended, so they add no vertices, textures or
    // draw.
    if (draw.wireframe) return;
    RecordedDraw recorded;
    recorded.type = draw.type;
    // Offset into the shared vertex array before this draw's vertices go in: after draws of 3 and
    // 6 vertices, the third starts at 9.
    recorded.firstVertex = static_cast<uint32_t>(out.vertices.size());
    recorded.vertexCount = static_cast<uint32_t>(draw.vertexCount);
    recorded.color = draw.color;
    recorded.blended = draw.blended ? 1 : 0;
    recorded.depthTest = draw.depthTest ? 1 : 0;
    // Cull is stored as 1 clockwise, 2 counter-clockwise and 0 for anything else.
    recorded.cull = draw.cull == talvex::soft::Cull::Clockwise          ? 1
                    : draw.cull == talvex::soft::Cull::CounterClockwise ? 2
                                                                        : 0;
    // Untextured draws leave recorded.texture as RecordedDraw sets it.
    if (draw.texels != nullptr) {
        const auto found = recorder.textureIndex.find(draw.texels);
        if (found != recorder.textureIndex.end()) {
            recorded.texture = found->second;
        } else {
            recorded.texture = static_cast<int32_t>(out.textures.size());
            recorder.textureIndex[draw.texels] = recorded.texture;
            // The texel count is multiplied in size_t, so 256 x 128 copies 32768 texels without an
            // int32 product.
            const size_t count = static_cast<size_t>(draw.textureWidth) * static_cast<size_t>(draw.textureHeight);
            out.textures.push_back({draw.textureWidth, draw.textureHeight, {draw.texels, draw.texels + count}});
        }
    }
    for (size_t i = 0; i < draw.vertexCount; ++i) {
        const talvex::soft::ClipVertex& v = draw.vertices[i];
        out.vertices.push_back({v.x, v.y, v.z, v.w, v.u, v.v});
    }
    out.draws.push_back(recorded);
}

}  // namespace

bool RecordChartFrame(int32_t handle, int32_t width, int32_t height, ChartRecording& recording) {
    // Cleared first so nothing from an earlier frame remains in the output.
    recording = ChartRecording{};
    recording.width = width;
    recording.height = height;
    Recorder& recorder = TheRecorder();
    recorder = Recorder{&recording, {}};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    // The observer is set only around the render call, and Record runs only inside it.
    talvex::soft::InjectedFaults()->drawObserver = Record;
    const bool drawn = talvex_render_picture(handle, pixels.data(), width, height) == 0;
    talvex::soft::InjectedFaults()->drawObserver = nullptr;
    // Drops the pointer to the caller's recording and the texture map once rendering is done.
    recorder = Recorder{};
    return drawn;
}
