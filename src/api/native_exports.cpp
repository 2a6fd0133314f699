// The functions of talvex_native.h, exported by libtalvex.so alone: the
// slots' geometry, the chart's picture, the view's angles and handedness,
// each behind the same handle check as the 33 functions and with nothing
// thrown across the boundary; the codes' sentences, the version and the
// software device's number of threads.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "api/control_call.h"
#include "api/style_record.h"
#include "platform/soft/render_threads.h"
#include "script/lexer.h"
#include "talvex.h"
#include "talvex_native.h"

using talvex::ChartControl;
using talvex::api::Act;

namespace {

// Describe reinterprets the kept vertices as TalvexVertex, and this reinterpretation holds only
// while the two types have the same size.
static_assert(sizeof(TalvexVertex) == sizeof(talvex::graph::GraphVertex), "a kept vertex is a TalvexVertex");
// Describe stores the kind with a plain cast, so each GraphKind must equal its TALVEX_GRAPH_
// value.
static_assert(static_cast<int>(talvex::graph::GraphKind::Surface) == TALVEX_GRAPH_SURFACE &&
                  static_cast<int>(talvex::graph::GraphKind::Curve) == TALVEX_GRAPH_CURVE &&
                  static_cast<int>(talvex::graph::GraphKind::Point) == TALVEX_GRAPH_POINT &&
                  static_cast<int>(talvex::graph::GraphKind::None) == TALVEX_GRAPH_NONE &&
                  static_cast<int>(talvex::graph::GraphKind::Cloud) == TALVEX_GRAPH_CLOUD,
              "the graph kinds are the TALVEX_GRAPH_ values");

// The record that describes a kept geometry; it points into the slot's own
// storage, which later calculations overwrite in place (control/calculation.cpp).
TalvexSlotGeometry Describe(const talvex::graph::SlotGeometry& geometry) {
    // The record starts zeroed. For GraphKind::None only kind is set, which leaves every count at
    // 0 and every pointer null.
    TalvexSlotGeometry record{};
    record.kind = static_cast<int32_t>(geometry.kind);
    if (geometry.kind == talvex::graph::GraphKind::None) return record;
    record.samplesU = geometry.samplesU;
    record.samplesV = geometry.samplesV;
    record.vertexCount = geometry.VertexCount();
    // An empty vector's data() may be any pointer, so an empty geometry reports null instead.
    record.vertices = record.vertexCount > 0 ? reinterpret_cast<const TalvexVertex*>(geometry.vertices.data()) : nullptr;
    // indexCount always counts the 32-bit list, even when the 16-bit copy is absent and indices is
    // null.
    record.indexCount = static_cast<int32_t>(geometry.indices.size());
    // Null when a vertex's number does not fit 16 bits (talvex_get_slot_indices).
    record.indices = geometry.indices16.empty() ? nullptr : geometry.indices16.data();
    return record;
}

// A sentence into a host's buffer of size bytes (at least 1), cut to fit
// with its closing 0.
void CopySentence(const std::string& sentence, char* text, int32_t size) {
    // Callers guarantee that size is at least 1. For example, a 12-character sentence with size 5
    // copies 4 characters and puts the 0 at index 4. With size 1, only the 0 is written.
    const size_t length = std::min(sentence.size(), static_cast<size_t>(size) - 1);
    std::memcpy(text, sentence.data(), length);
    text[length] = '\0';
}

// The data functions' common path. The arrays are copied only once their
// sizes are known to fit a slot: sizes that do not are refused by their
// sizes alone, before anything is read.
int32_t SetSlotData(int32_t handle, int32_t slot, talvex::graph::DataShape shape, int32_t columns, int32_t rows,
                    const double* x, const double* y, const double* z, char* why, int32_t whySize) {
    // The checks run in a fixed order (slot, pointers, then the reason buffer), so an error code
    // names the first problem found.
    return Act(handle, [&](ChartControl& c) {
        if (slot < 0 || slot >= talvex::kSlotCount) return talvex::kBadSlot;
        const bool grid = shape == talvex::graph::DataShape::kGrid;
        // A grid needs only z, because its x and y are optional. Every other shape needs all three
        // arrays.
        if (z == nullptr || (!grid && (x == nullptr || y == nullptr))) return talvex::kPointer;
        if (why != nullptr && whySize < 1) return talvex::kInvalidArgument;
        talvex::graph::SlotData data;
        data.shape = shape;
        data.columns = columns;
        data.rows = rows;
        // The product is taken in 64 bits. For example, 70000 by 70000 is 4.9e9, which would wrap
        // in 32 bits but compares correctly against the capacity here. Sizes that fail this test
        // leave every array empty while keeping columns and rows.
        if (columns >= 1 && rows >= 1 &&
            static_cast<int64_t>(columns) * rows <= talvex::graph::kDataValueCapacity) {
            const auto count = static_cast<size_t>(columns) * static_cast<size_t>(rows);
            data.z.assign(z, z + count);
            if (grid) {
                // A grid's x holds one value per column and its y holds one value per row.
                if (x != nullptr) data.x.assign(x, x + columns);
                if (y != nullptr) data.y.assign(y, y + rows);
            } else {
                // Surfaces, curves and clouds carry one x and one y for each z value.
                data.x.assign(x, x + count);
                data.y.assign(y, y + count);
            }
        }
        std::string reason;
        // The data is moved into the control, which fills reason whether it accepts or refuses the
        // data.
        const talvex::Result result = c.SetData(slot, std::move(data), reason);
        // The reason is copied back on success as well as on failure.
        if (why != nullptr) CopySentence(reason, why, whySize);
        return result;
    });
}

}  // namespace

extern "C" {

// The checks run in order: slot, then text, then size. CopySentence is reached only when size is
// at least 1.
TALVEX_NATIVE_API int32_t talvex_get_slot_note(int32_t handle, int32_t slot, char* text, int32_t size) {
    return Act(handle, [&](ChartControl& c) {
        if (slot < 0 || slot >= talvex::kSlotCount) return talvex::kBadSlot;
        if (text == nullptr) return talvex::kPointer;
        if (size < 1) return talvex::kInvalidArgument;
        CopySentence(c.Slot(slot).geometry.note, text, size);
        return talvex::kOk;
    });
}

TALVEX_NATIVE_API int32_t talvex_get_slot_data(int32_t handle, int32_t slot, TalvexSlotData* out) {
    return Act(handle, [&](ChartControl& c) {
        if (slot < 0 || slot >= talvex::kSlotCount) return talvex::kBadSlot;
        if (out == nullptr) return talvex::kPointer;
        // A slot holding no data gets an all-zero record with null arrays.
        TalvexSlotData record{};
        const talvex::graph::SlotData* data = c.Slot(slot).data.get();
        if (data != nullptr) {
            using talvex::graph::DataShape;
            // Any shape other than grid, surface or curve is reported as TALVEX_DATA_POINTS.
            record.shape = data->shape == DataShape::kGrid      ? TALVEX_DATA_GRID
                           : data->shape == DataShape::kSurface ? TALVEX_DATA_SURFACE
                           : data->shape == DataShape::kCurve   ? TALVEX_DATA_CURVE
                                                                : TALVEX_DATA_POINTS;
            record.columns = data->columns;
            record.rows = data->rows;
            // The pointers lead into the slot's kept arrays; nothing is copied for the host.
            record.x = data->x.empty() ? nullptr : data->x.data();
            record.y = data->y.empty() ? nullptr : data->y.data();
            record.z = data->z.data();
        }
        *out = record;
        return talvex::kOk;
    });
}

// This function takes z before x and y; SetSlotData gets them back in its own order.
TALVEX_NATIVE_API int32_t talvex_set_grid(int32_t handle, int32_t slot, int32_t columns, int32_t rows, const double* z,
                                          const double* x, const double* y, char* why, int32_t whySize) {
    return SetSlotData(handle, slot, talvex::graph::DataShape::kGrid, columns, rows, x, y, z, why, whySize);
}

TALVEX_NATIVE_API int32_t talvex_set_surface(int32_t handle, int32_t slot, int32_t columns, int32_t rows,
                                             const double* x, const double* y, const double* z, char* why,
                                             int32_t whySize) {
    return SetSlotData(handle, slot, talvex::graph::DataShape::kSurface, columns, rows, x, y, z, why, whySize);
}

TALVEX_NATIVE_API int32_t talvex_set_curve(int32_t handle, int32_t slot, int32_t count, const double* x,
                                           const double* y, const double* z, char* why, int32_t whySize) {
    // A curve is passed on as count columns by a single row.
    return SetSlotData(handle, slot, talvex::graph::DataShape::kCurve, count, 1, x, y, z, why, whySize);
}

TALVEX_NATIVE_API int32_t talvex_set_points(int32_t handle, int32_t slot, int32_t count, const double* x,
                                            const double* y, const double* z, char* why, int32_t whySize) {
    // A point cloud goes through the kCloud shape as count by 1, in the same way as a curve.
    return SetSlotData(handle, slot, talvex::graph::DataShape::kCloud, count, 1, x, y, z, why, whySize);
}


// The record points into the slot's storage, as Describe's own comment explains.
TALVEX_NATIVE_API int32_t talvex_get_slot_geometry(int32_t handle, int32_t slot, TalvexSlotGeometry* out) {
    return Act(handle, [&](ChartControl& c) {
        if (slot < 0 || slot >= talvex::kSlotCount) return talvex::kBadSlot;
        if (out == nullptr) return talvex::kPointer;
        *out = Describe(c.Slot(slot).geometry);
        return talvex::kOk;
    });
}

// This returns the full 32-bit list, which is there even when Describe leaves the 16-bit indices
// null.
TALVEX_NATIVE_API int32_t talvex_get_slot_indices(int32_t handle, int32_t slot, const uint32_t** indices,
                                                  int32_t* count) {
    return Act(handle, [&](ChartControl& c) {
        if (slot < 0 || slot >= talvex::kSlotCount) return talvex::kBadSlot;
        if (indices == nullptr || count == nullptr) return talvex::kPointer;
        const std::vector<uint32_t>& kept = c.Slot(slot).geometry.indices;
        *indices = kept.empty() ? nullptr : kept.data();
        *count = static_cast<int32_t>(kept.size());
        return talvex::kOk;
    });
}

// The slot is not checked here; SetScript answers for a bad slot and for null text.
TALVEX_NATIVE_API int32_t talvex_set_script(int32_t handle, int32_t slot, const char* text) {
    return Act(handle, [&](ChartControl& c) {
        // The library's own copy, in the line ends it reads, is what the
        // compile lower-cases: the caller's text stays as it was.
        if (text == nullptr) return c.SetScript(slot, nullptr);
        std::string copy = talvex::script::WithScriptLineEnds(text);
        return c.SetScript(slot, copy.data());
    });
}

// code is required and text is optional. A null text returns after the code alone.
TALVEX_NATIVE_API int32_t talvex_get_slot_error(int32_t handle, int32_t slot, int32_t* code, char* text, int32_t size) {
    return Act(handle, [&](ChartControl& c) {
        if (slot < 0 || slot >= talvex::kSlotCount) return talvex::kBadSlot;
        if (code == nullptr) return talvex::kPointer;
        if (text != nullptr && size < 1) return talvex::kInvalidArgument;
        const talvex::ScriptSlot& kept = c.Slot(slot);
        *code = kept.lastFailure;
        if (text == nullptr) return talvex::kOk;
        // The kept sentence is copied as it is; one is made only for a
        // failure that had no memory for its own.
        if (kept.lastFailure != talvex::kOk && kept.lastFailureText.empty())
            CopySentence(c.SlotFailureText(slot), text, size);
        else
            CopySentence(kept.lastFailureText, text, size);
        return talvex::kOk;
    });
}

// When the three axis scales differ, scale is NaN, and the centre and flags are still filled in.
TALVEX_NATIVE_API int32_t talvex_get_slot_mapping(int32_t handle, int32_t slot, TalvexBoxMapping* out) {
    return Act(handle, [&](ChartControl& c) {
        if (slot < 0 || slot >= talvex::kSlotCount) return talvex::kBadSlot;
        if (out == nullptr) return talvex::kPointer;
        const talvex::graph::BoxMapping& mapping = c.Slot(slot).geometry.mapping;
        TalvexBoxMapping record{};
        // One number cannot say three scales: not a number then, rather
        // than one axis's scale taken for all.
        record.scale = mapping.OneScale() ? mapping.scale[0] : std::numeric_limits<double>::quiet_NaN();
        for (int axis = 0; axis < 3; ++axis) record.centre[axis] = mapping.centre[axis];
        record.zNegated = mapping.zNegated ? 1 : 0;
        record.trianglesReversed = mapping.trianglesReversed ? 1 : 0;
        *out = record;
        return talvex::kOk;
    });
}

TALVEX_NATIVE_API int32_t talvex_set_axis_range(int32_t handle, int32_t axis, double low, double high, char* why,
                                                int32_t whySize) {
    // The axis is not checked here; SetAxisRange judges it and gives the reason.
    return Act(handle, [&](ChartControl& c) {
        if (why != nullptr && whySize < 1) return talvex::kInvalidArgument;
        std::string reason;
        const talvex::Result result = c.SetAxisRange(axis, low, high, reason);
        if (why != nullptr) CopySentence(reason, why, whySize);
        return result;
    });
}

TALVEX_NATIVE_API int32_t talvex_get_axis_range(int32_t handle, int32_t axis, double* low, double* high) {
    return Act(handle, [&](ChartControl& c) {
        // Axes 0, 1 and 2 are the only ones allowed here.
        if (axis < 0 || axis > 2) return talvex::kInvalidArgument;
        if (low == nullptr || high == nullptr) return talvex::kPointer;
        c.GetAxisRange(axis, *low, *high);
        return talvex::kOk;
    });
}

TALVEX_NATIVE_API int32_t talvex_set_shared_box(int32_t handle, int32_t shared) {
    return Act(handle, [&](ChartControl& c) {
        // Any nonzero value counts here, unlike the low-byte rule of the 33 functions.
        c.SetSharedBox(shared != 0);
        return talvex::kOk;
    });
}

TALVEX_NATIVE_API int32_t talvex_get_shared_box(int32_t handle, int32_t* shared) {
    return Act(handle, [&](ChartControl& c) {
        if (shared == nullptr) return talvex::kPointer;
        *shared = c.SharedBox() ? 1 : 0;
        return talvex::kOk;
    });
}

// Unlike talvex_get_slot_mapping, this reports each axis's own scale, so no NaN is needed.
TALVEX_NATIVE_API int32_t talvex_get_slot_axis_mapping(int32_t handle, int32_t slot, TalvexAxisMapping* out) {
    return Act(handle, [&](ChartControl& c) {
        if (slot < 0 || slot >= talvex::kSlotCount) return talvex::kBadSlot;
        if (out == nullptr) return talvex::kPointer;
        const talvex::graph::BoxMapping& mapping = c.Slot(slot).geometry.mapping;
        TalvexAxisMapping record{};
        for (int axis = 0; axis < 3; ++axis) {
            record.scale[axis] = mapping.scale[axis];
            record.centre[axis] = mapping.centre[axis];
        }
        record.zNegated = mapping.zNegated ? 1 : 0;
        record.trianglesReversed = mapping.trianglesReversed ? 1 : 0;
        *out = record;
        return talvex::kOk;
    });
}

TALVEX_NATIVE_API int32_t talvex_render_picture(int32_t handle, uint32_t* pixels, int32_t width, int32_t height) {
    // The buffer and its size go to DrawPicture unchecked; it returns the result code.
    return Act(handle, [&](ChartControl& c) { return c.DrawPicture(pixels, width, height); });
}

TALVEX_NATIVE_API int32_t talvex_save_turntable(int32_t handle, const char* path, int32_t frames) {
    // The path and frame count are passed on unchecked; SaveTurntable returns the result.
    return Act(handle, [&](ChartControl& c) { return c.SaveTurntable(path, frames); });
}

// All three outputs must be given; if any is null, nothing is written.
TALVEX_NATIVE_API int32_t talvex_get_view_angles(int32_t handle, double* aboutX, double* aboutY, double* aboutZ) {
    return Act(handle, [&](ChartControl& c) {
        if (aboutX == nullptr || aboutY == nullptr || aboutZ == nullptr) return talvex::kPointer;
        c.GetAnglesInDegrees(*aboutX, *aboutY, *aboutZ);
        return talvex::kOk;
    });
}

TALVEX_NATIVE_API int32_t talvex_set_view_angles(int32_t handle, double aboutX, double aboutY, double aboutZ) {
    // The three angles go to SetAnglesInDegrees unchanged, and its result is returned as it is.
    return Act(handle, [&](ChartControl& c) { return c.SetAnglesInDegrees(aboutX, aboutY, aboutZ); });
}

TALVEX_NATIVE_API int32_t talvex_turn_view(int32_t handle, int32_t right, int32_t down) {
    return Act(handle, [&](ChartControl& c) {
        // Turn takes its arguments as down, then right, which is the reverse of this function's
        // order. This call always reports kOk.
        c.Turn(down, right);
        return talvex::kOk;
    });
}

// A null output pointer gives kPointer; otherwise 1 or 0 is written.
TALVEX_NATIVE_API int32_t talvex_get_left_handed(int32_t handle, int32_t* leftHanded) {
    return Act(handle, [&](ChartControl& c) {
        if (leftHanded == nullptr) return talvex::kPointer;
        *leftHanded = c.IsLeftHanded() ? 1 : 0;
        return talvex::kOk;
    });
}

TALVEX_NATIVE_API int32_t talvex_get_style(int32_t handle, TalvexStyle* out) {
    return Act(handle, [&](ChartControl& c) {
        if (out == nullptr) return talvex::kPointer;
        // The caller's size field is read before anything is written, and a record of another size
        // is refused untouched.
        if (out->size != TALVEX_STYLE_SIZE) return talvex::kInvalidArgument;
        *out = talvex::api::StyleRecord(c.Style());
        return talvex::kOk;
    });
}

TALVEX_NATIVE_API int32_t talvex_set_style(int32_t handle, const TalvexStyle* style, char* why, int32_t whySize) {
    return Act(handle, [&](ChartControl& c) {
        if (style == nullptr) return talvex::kPointer;
        if (why != nullptr && whySize < 1) return talvex::kInvalidArgument;
        std::string reason;
        talvex::render::ChartStyle wanted;
        // A record that StyleFromRecord rejects never reaches the control; it gives
        // kInvalidArgument, along with the reason StyleFromRecord wrote.
        const talvex::Result result = talvex::api::StyleFromRecord(*style, wanted, reason)
                                          ? c.SetStyle(wanted, reason)
                                          : talvex::kInvalidArgument;
        if (why != nullptr) CopySentence(reason, why, whySize);
        return result;
    });
}

// No handle or host-call check is made here; the record is a default-constructed ChartStyle.
TALVEX_NATIVE_API void talvex_default_style(TalvexStyle* out) {
    if (out != nullptr) *out = talvex::api::StyleRecord(talvex::render::ChartStyle{});
}

// No handle is involved, so the sentence comes straight from ResultText.
TALVEX_NATIVE_API const char* talvex_error_text(int32_t code) { return talvex::ResultText(code); }

// This needs no handle and returns the TALVEX_VERSION string.
TALVEX_NATIVE_API const char* talvex_version(void) { return TALVEX_VERSION; }

TALVEX_NATIVE_API int32_t talvex_set_render_threads(int32_t count) {
    // 0 is accepted; only negative counts and counts above kMaximumRenderThreads are refused.
    if (count < 0 || count > talvex::soft::kMaximumRenderThreads) return talvex::kInvalidArgument;
    talvex::soft::SetRenderThreads(count);
    return talvex::kOk;
}

}  // extern "C"
