// The software graphics device: Direct3D 8's object, device, buffers,
// textures and surfaces as far as the chart uses them, drawing for real into
// a back buffer that Present hands to the native window. Points, lines and
// edges are drawn here; filled triangles go through the triangle pipeline.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/soft/large_pages.h"
#include "platform/soft/native_window.h"
#include "platform/soft/rasterizer.h"
#include "platform/soft/render_threads.h"
#include "platform/soft/soft_faults.h"
#include "platform/soft/triangle_pipeline.h"
#include "platform/soft/zeroed_bytes.h"
#include "common/bmp_file.h"
#include "common/graphics_device.h"

namespace talvex::soft {

namespace {

// Neither is ever destroyed: a thread still drawing when the process ends
// reads the faults under the lock.
Faults& TheFaults() {
    // The local static is initialised once even when several threads make the first call at the
    // same time, so every caller gets the same Faults object.
    static Faults& faults = *new Faults;
    return faults;
}

// Devices on any thread read the faults and use them up under one lock.
std::mutex& FaultsLock() {
    // Every FaultsInForce is built on this one mutex, so reads and changes of the faults from
    // different devices and threads are serialised against each other.
    static std::mutex& lock = *new std::mutex;
    return lock;
}

}  // namespace

// Each FaultsInForce pairs the one shared mutex with the one Faults object, so any two of them, on
// any thread, refer to the same state.
FaultsInForce::FaultsInForce() : lock_(FaultsLock()), faults_(TheFaults()) {}

namespace {
// Holds the flags of the most recent CreateDevice call that passed its checks, and stays 0 until
// one does.
std::atomic<uint32_t> lastBehaviorFlags{0};  // devices are created on any thread
// Versions of buffer contents, unique in the process: a buffer made where an
// old one was freed never passes for it.
std::atomic<uint64_t> lastVersion{0};
}  // namespace

// A creation whose allocation fails after its checks still counts, because CreateDevice stores the
// flags before it makes the device.
uint32_t LastBehaviorFlags() { return lastBehaviorFlags; }

namespace {

using namespace render;

// The colour a presented back buffer is left holding: its contents are
// undefined after Present, and a read of them must show.
constexpr uint32_t kPoison = 0xFFFF00FFu;

// Makes an object for the caller: memory that runs out is the device's
// refusal, as from a device whose memory is full, never an exception
// through the interface.
template <typename Made, typename Interface, typename... Arguments>
HResult MakeObject(Interface** made, HResult refusal, Arguments&&... arguments) {
    // Only std::bad_alloc becomes the refusal; any other exception from Made's constructor passes
    // through. On success the caller holds the object's first reference.
    try {
        *made = new Made(std::forward<Arguments>(arguments)...);
    } catch (const std::bad_alloc&) {
        *made = nullptr;
        return refusal;
    }
    return kOk;
}

// The largest side of a picture drawn with 4 samples per pixel: its samples
// are a target of twice that side, which must stay one a device can hold.
constexpr uint32_t kLargestMultisampledSide = static_cast<uint32_t>(render::kMaximumSide) / 2;


// Only no multisampling or 4 samples is accepted. A side of kLargestMultisampledSide + 1 passes
// without multisampling but is refused with 4 samples. A zero side passes.
bool TakesParameters(const PresentParameters& parameters) {
    constexpr auto kLimit = static_cast<uint32_t>(kMaximumSide);
    if (parameters.multiSampleType != kMultiSampleNone && parameters.multiSampleType != kMultiSample4) return false;
    const uint32_t limit = parameters.multiSampleType == kMultiSample4 ? kLargestMultisampledSide : kLimit;
    return parameters.backBufferWidth <= limit && parameters.backBufferHeight <= limit;
}

// The pixels of a target of 4 samples per pixel, each the rounded mean of
// its 2 x 2 samples with the first one's alpha, into target.resolved; kept
// there until the samples change, so that a frame read and then presented
// is averaged once.
HResult Resolve(Target& target) {
    // Clear, Draw, Present and Unpoison reset this flag, so the averaging reruns only after the
    // samples have changed.
    if (target.resolvedCurrent) return kOk;
    // The target's sides count samples, twice the picture's sides when there are 4 samples, so
    // halving them gives the picture.
    const int32_t width = target.width / 2, height = target.height / 2;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    try {
        // Memory is reserved only when the resolved buffer must grow, and the large-page advice is
        // given on the new block before resize first touches it. A buffer that is already big
        // enough keeps its memory.
        if (target.resolved.capacity() < count) {
            target.resolved.reserve(count);
            AdviseLargePages(target.resolved.data(), count * sizeof(uint32_t));
        }
        target.resolved.resize(count);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    uint32_t* pixels = target.resolved.data();
    // The pieces are rows, each piece at least enough rows to reach kPixelsWorthAThread pixels.
    // The max guards a zero width against division by zero, and the + 1 keeps the piece size at 1
    // or more. For a threshold T and width W the minimum is T / W + 1 rows, for example 5 rows for
    // T = 4096 and W = 1000.
    RunPieces(width, height, static_cast<size_t>(height), kPixelsWorthAThread / static_cast<size_t>(std::max(width, 1)) + 1,
              [&](size_t begin, size_t end) {
        for (size_t row = begin; row < end; ++row) {
            // Picture row r reads sample rows 2r and 2r + 1, and target.width is the sample row's
            // length.
            const uint32_t* top = target.color.data() + 2 * row * static_cast<size_t>(target.width);
            const uint32_t* bottom = top + target.width;
            uint32_t* out = pixels + row * static_cast<size_t>(width);
            // A pixel's two samples of a row read as one 64-bit word, two
            // channels summed in each 32 bits, each channel in 16 bits of its
            // own (four bytes add up to at most 1020).
            for (int32_t column = 0; column < width; ++column) {
                uint64_t upper, lower;
                // Each load takes two neighbouring samples as one word. The memcpy avoids
                // alignment and aliasing trouble. half() adds the word's two 32-bit halves, so it
                // does not matter which sample lands in which half.
                std::memcpy(&upper, top + 2 * column, sizeof upper);
                std::memcpy(&lower, bottom + 2 * column, sizeof lower);
                constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
                // The mask keeps bytes 0 and 2 of each sample, the blue and red channels of
                // A8R8G8B8, in separate 16-bit lanes. Adding the two rows gives each lane the sum
                // of two samples.
                const uint64_t redBlue = (upper & kLanes) + (lower & kLanes);
                // Shifting right by 8 brings the green and alpha bytes into the same lanes. The
                // alpha sum is computed but later masked away.
                const uint64_t alphaGreen = ((upper >> 8) & kLanes) + ((lower >> 8) & kLanes);
                // After this addition each lane holds the sum of all four samples, and the added 2
                // per lane makes the later division by 4 round to nearest. For blues of 10, 20, 30
                // and 41 the sum is 101, and (101 + 2) >> 2 = 25. A sum of 6 gives 2, so an exact
                // half rounds up. The largest lane value, 1022, cannot carry into the next lane.
                const auto half = [](uint64_t pair) {
                    return static_cast<uint32_t>(pair) + static_cast<uint32_t>(pair >> 32) + 0x00020002u;
                };
                // The shift by 2 divides each lane by 4. The 0x00FF00FF mask leaves red and blue
                // at their own byte positions, the low byte of the green lane moves back up by 8
                // bits, and alpha comes from the top-left sample.
                out[column] = (top[2 * column] & 0xFF000000u) | ((half(redBlue) >> 2) & 0x00FF00FFu) |
                              (((half(alphaGreen) >> 2) & 0xFFu) << 8);
            }
        }
    });
    // The result is marked current only after every row has been written.
    target.resolvedCurrent = true;
    return kOk;
}

// Gives a presented target's colours the poison colour they stand for.
void Unpoison(Target& target) {
    // Clear resets the flag without writing poison, because it overwrites every sample itself.
    if (!target.poisoned) return;
    // The samples are about to change, so any resolved copy is stale.
    target.resolvedCurrent = false;
    // For a multisampled target this fills every sample, which is four per picture pixel.
    RunPieces(target.width, target.height, target.color.size(), kPixelsWorthAThread, [&](size_t begin, size_t end) {
        std::fill(target.color.begin() + static_cast<ptrdiff_t>(begin), target.color.begin() + static_cast<ptrdiff_t>(end),
                  kPoison);
    });
    target.poisoned = false;
}

template <typename Interface>
class Counted : public Interface {
public:
    // Returns the count after the change.
    uint32_t AddRef() override { return ++references_; }
    // Deleting at zero means the object must come from new, which is the case for every object
    // this file creates.
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    // The first reference belongs to whoever created the object.
    uint32_t references_ = 1;
};

// The FaultsInForce lives until read returns, so read runs while the shared faults lock is held.
template <typename Read>
auto Consult(Read read) {
    FaultsInForce faults;
    return read(*faults);
}

// A positive count is used up one call at a time: failingBufferCreations = 2 makes the next two
// buffer creations fail and the third succeed. A count of zero or less never fails a call.
bool TakeFault(int Faults::*counter) {
    return Consult([counter](Faults& faults) {
        if (faults.*counter <= 0) return false;
        --(faults.*counter);
        return true;
    });
}

// The next of a queue of answers, then 0.
HResult TakeAnswer(std::deque<HResult> Faults::*queue) {
    // Each call consumes at most one answer, in the order they were queued.
    return Consult([queue](Faults& faults) {
        auto& answers = faults.*queue;
        if (answers.empty()) return kOk;
        const HResult answer = answers.front();
        answers.pop_front();
        return answer;
    });
}

// Unlike the counters and queues, the injected result is not used up: it answers every call until
// it is changed.
HResult InjectedResult(HResult Faults::*result) {
    return Consult([result](Faults& faults) { return faults.*result; });
}

template <typename Interface>
class SoftBuffer : public Counted<Interface> {
public:
    // The first version a buffer gets is at least 1, because the counter starts at 0 and is
    // incremented before use, so version 0 never names any buffer's contents.
    explicit SoftBuffer(uint32_t length) : bytes(length), version(++lastVersion) {}
    // The length argument is ignored; the pointer reaches to the buffer's end. Every lock, even
    // one that only reads, takes a new version, so anything derived from the old bytes counts as
    // stale.
    HResult Lock(uint32_t offset, uint32_t, uint8_t** data, uint32_t) override {
        // An offset equal to the size is accepted and yields the end pointer.
        if (data == nullptr || offset > bytes.size()) return kInvalidCall;
        *data = bytes.data() + offset;
        version = ++lastVersion;
        return kOk;
    }
    // Writes go straight into bytes, so there is nothing to copy back.
    HResult Unlock() override { return kOk; }
    ZeroedBytes bytes;  // as Direct3D's driver memory: zero until written
    uint64_t version;  // new at every lock: what a device derived from the bytes may be stale
};

using SoftVertexBuffer = SoftBuffer<VertexBuffer>;

// Indices of 16 bits, or of 32 for a large data set's vertices.
class SoftIndexBuffer : public SoftBuffer<IndexBuffer> {
public:
    // CreateIndexBuffer sets wide from the index format.
    SoftIndexBuffer(uint32_t length, bool wideIndices) : SoftBuffer<IndexBuffer>(length), wide(wideIndices) {}
    bool wide;
};

// The sides of a texture: powers of two, as the oldest Direct3D 8 devices
// ask, up to a side every one of them takes.
constexpr bool IsTextureSide(uint32_t side) {
    // side & (side - 1) clears the lowest set bit, leaving zero only for a power of two: 64 & 63 =
    // 0 is accepted, while 48 & 47 = 32 is refused. The side >= 1 test rules out 0, which would
    // also give zero.
    return side >= 1 && side <= static_cast<uint32_t>(kLargestTextureSide) && (side & (side - 1)) == 0;
}

class SoftTexture : public Counted<Texture> {
public:
    // The texels start at zero. The sides fit in int32_t because CreateTexture has already bounded
    // them by kLargestTextureSide.
    SoftTexture(uint32_t textureWidth, uint32_t textureHeight)
        : width(static_cast<int32_t>(textureWidth)), height(static_cast<int32_t>(textureHeight)),
          texels(static_cast<size_t>(textureWidth) * textureHeight, 0) {}
    // Only level 0 exists, and the rectangle is ignored, so a lock always gives the whole texture.
    // Rows are packed, so the pitch is 4 bytes per texel.
    HResult LockRect(uint32_t level, LockedRect* locked, const Rect*, uint32_t) override {
        if (level != 0 || locked == nullptr) return kInvalidCall;
        locked->pitch = width * 4;
        locked->bits = texels.data();
        return kOk;
    }
    HResult UnlockRect(uint32_t level) override { return level == 0 ? kOk : kInvalidCall; }
    int32_t width, height;
    std::vector<uint32_t> texels;
};

class SoftSurface : public Counted<Surface> {
public:
    // Sharing keeps the picture alive after a Reset replaces the device's target; the surface then
    // goes on showing the old picture.
    explicit SoftSurface(std::shared_ptr<Target> picture) : target(std::move(picture)) {}
    std::shared_ptr<Target> target;
};

class SoftDevice : public Counted<Device> {
public:
    // A std::bad_alloc from Resize leaves the constructor, and MakeObject in CreateDevice turns it
    // into kOutOfMemory.
    SoftDevice(window::WindowHandle window, const PresentParameters& parameters) : window_(window) {
        Resize(parameters);
    }

    HResult TestCooperativeLevel() override { return TakeAnswer(&Faults::cooperativeLevels); }
    HResult Reset(PresentParameters* parameters) override {
        const HResult injected = TakeAnswer(&Faults::resetResults);
        // An injected answer is returned before the parameters are looked at, so even an invalid
        // call uses one up.
        if (injected != kOk) return injected;
        if (parameters == nullptr || !TakesParameters(*parameters)) return kInvalidCall;
        // Resize builds the new target before it replaces the old one, so a
        // target that cannot be had leaves the device as it was.
        try {
            Resize(*parameters);
        } catch (const std::bad_alloc&) {
            return kOutOfMemory;
        }
        return kOk;
    }
    HResult Present() override {
        // After a previous Present the buffer is first filled with poison, so a frame presented
        // twice without redrawing shows the poison colour.
        Unpoison(*target_);
        if (target_->samplesPerSide == 1) {
            window::PresentPicture(window_, target_->color, target_->width, target_->height);
        } else {
            if (const HResult resolved = Resolve(*target_); resolved != kOk) return resolved;
            window::PresentPicture(window_, target_->resolved, target_->width / 2, target_->height / 2);
        }
        // The colours are only marked as poison here; Unpoison writes them when the target is next
        // used.
        target_->resolvedCurrent = false;
        target_->poisoned = true;
        return kOk;
    }
    // Usage, vertex format and pool are ignored; only the length is used.
    HResult CreateVertexBuffer(uint32_t length, uint32_t, uint32_t, uint32_t, VertexBuffer** buffer) override {
        return CreateBuffer<SoftVertexBuffer>(buffer, length);
    }
    HResult CreateIndexBuffer(uint32_t length, uint32_t, uint32_t format, uint32_t, IndexBuffer** buffer) override {
        if (format != kFormatIndex16 && format != kFormatIndex32) return kInvalidCall;
        return CreateBuffer<SoftIndexBuffer>(buffer, length, format == kFormatIndex32);
    }
    HResult CreateTexture(uint32_t width, uint32_t height, uint32_t, uint32_t, uint32_t format, uint32_t,
                          Texture** texture) override {
        // The out pointer is cleared before any other check, so the caller sees null on every
        // failure.
        if (texture == nullptr) return kInvalidCall;
        *texture = nullptr;
        if (!IsTextureSide(width) || !IsTextureSide(height) || format != kFormatA8R8G8B8) return kInvalidCall;
        // The fault is checked after validation, so invalid calls do not use it up.
        if (TakeFault(&Faults::failingTextureCreations)) return kOutOfVideoMemory;
        return MakeObject<SoftTexture>(texture, kOutOfVideoMemory, width, height);
    }
    HResult SetTransform(uint32_t state, const Matrix* matrix) override {
        if (matrix == nullptr) return kInvalidCall;
        // The three matrices are only stored here; Draw multiplies them as world * view *
        // projection.
        if (state == kTransformWorld) world_ = *matrix;
        else if (state == kTransformView) view_ = *matrix;
        else if (state == kTransformProjection) projection_ = *matrix;
        else return kInvalidCall;
        return kOk;
    }
    HResult SetRenderState(uint32_t state, uint32_t value) override {
        switch (state) {
        case kRenderStateCullMode: cull_ = value; break;
        // Any value other than kZBufferFalse turns the depth test on.
        case kRenderStateZEnable: depthTest_ = value != kZBufferFalse; break;
        case kRenderStateFillMode: fill_ = value; break;
        case kRenderStateAmbient: ambient_ = value; break;
        case kRenderStateAlphaBlendEnable: blend_ = value != 0; break;
        // Only the source's alpha over the rest is drawn: the one blend the
        // chart asks for.
        case kRenderStateSourceBlend: return value == kBlendSourceAlpha ? kOk : kInvalidCall;
        case kRenderStateDestinationBlend: return value == kBlendInverseSourceAlpha ? kOk : kInvalidCall;
        default: return kInvalidCall;
        }
        return kOk;
    }
    HResult SetMaterial(const Material* material) override {
        if (material == nullptr) return kInvalidCall;
        material_ = *material;
        return kOk;
    }
    // The rectangles are ignored and the whole target is cleared. Clearing the colour needs no
    // Unpoison, because every sample is overwritten.
    HResult Clear(uint32_t, const Rect*, uint32_t flags, uint32_t color, float z, uint32_t) override {
        if ((flags & kClearTarget) != 0) {
            Fill(target_->color, color);
            target_->resolvedCurrent = false;
            target_->poisoned = false;
        }
        if ((flags & kClearZBuffer) != 0) {
            // NaN clears to the near plane rather than to an undefined number.
            const float depthValue = z > 0.0f ? std::min(z, 1.0f) : 0.0f;
            // The depth is clamped to 0..1 and scaled to 16 bits: z = 0.5 gives lround(32767.5) =
            // 32768, and any z above 1 gives 65535.
            Fill(target_->depth, static_cast<uint16_t>(std::lround(depthValue * 65535.0f)));
        }
        return kOk;
    }
    HResult BeginScene() override { return kOk; }
    HResult EndScene() override { return kOk; }
    HResult SetVertexShader(uint32_t format) override {
        format_ = format;
        return kOk;
    }
    HResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) override {
        if (stream != 0) return kInvalidCall;
        // The cast relies on the buffer having come from CreateVertexBuffer. A null buffer
        // releases the one held before.
        Hold(stream_, static_cast<SoftVertexBuffer*>(buffer));
        stride_ = stride;
        return kOk;
    }
    HResult SetIndices(IndexBuffer* indices, uint32_t baseVertex) override {
        Hold(indices_, static_cast<SoftIndexBuffer*>(indices));
        baseVertex_ = baseVertex;
        return kOk;
    }
    HResult SetTexture(uint32_t stage, Texture* texture) override {
        if (stage != 0) return kInvalidCall;
        Hold(texture_, static_cast<SoftTexture*>(texture));
        return kOk;
    }
    HResult DrawPrimitive(uint32_t type, uint32_t start, uint32_t count) override {
        // The end is computed in 64 bits so that count times vertices per primitive cannot wrap,
        // then clamped. For example, start 10 with 4 triangles gives end 22, so vertices 10 to 21
        // are used.
        const uint64_t end = start + static_cast<uint64_t>(count) * (type == kTriangleList ? 3 : type == kLineList ? 2 : 1);
        return Draw(type, count, [start](uint32_t i) { return start + i; },
                    TriangleSource{nullptr, 0, start, 0, count, start, static_cast<uint32_t>(std::min<uint64_t>(end, UINT32_MAX))});
    }
    // The vertices from minIndex on, numVertices of them (after the base
    // vertex), are the ones the indices use, as Direct3D is told: only they
    // are transformed, and a triangle that reaches beyond them is not drawn.
    HResult DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                 uint32_t count) override {
        // An indexed draw without an index buffer is refused.
        if (indices_ == nullptr) return kInvalidCall;
        const ZeroedBytes& bytes = indices_->bytes;
        const uint32_t base = baseVertex_;
        // Both bounds are computed in 64 bits and clamped. For example, base 100, minIndex 5 and
        // numVertices 20 give the range 105 up to, but not including, 125.
        const TriangleSource source{
            indices_, indices_->version, startIndex, base, count,
            static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(base) + minIndex, UINT32_MAX)),
            static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(base) + minIndex + numVertices, UINT32_MAX))};
        // An index past the buffer's end names no vertex (UINT32_MAX).
        const auto reader = [&bytes, base, startIndex](auto width) {
            using Index = decltype(width);
            // The division rounds down, so a trailing partial index is ignored. For a 10-byte
            // buffer of 16-bit indices the count is 5: with startIndex 3, i = 2 falls at 5 and
            // names no vertex.
            const size_t indexCount = bytes.size() / sizeof(Index);
            return [&bytes, base, startIndex, indexCount](uint32_t i) -> uint32_t {
                const size_t at = static_cast<size_t>(startIndex) + i;
                if (at >= indexCount) return UINT32_MAX;
                Index index;
                std::memcpy(&index, bytes.data() + sizeof(Index) * at, sizeof(Index));
                const uint64_t vertex = static_cast<uint64_t>(base) + index;
                // A sum at or past UINT32_MAX becomes the same no-vertex value instead of
                // wrapping. For example, base 0xFFFFFFF0 plus index 0x20 gives UINT32_MAX.
                return vertex < UINT32_MAX ? static_cast<uint32_t>(vertex) : UINT32_MAX;
            };
        };
        // The tag's type selects the index width read from the buffer.
        if (indices_->wide) return Draw(type, count, reader(uint32_t{}), source);
        return Draw(type, count, reader(uint16_t{}), source);
    }
    HResult GetRenderTarget(Surface** surface) override {
        if (surface == nullptr) return kInvalidCall;
        *surface = nullptr;
        // Each call makes a new surface sharing the current target, and the caller owns its one
        // reference.
        return MakeObject<SoftSurface>(surface, kOutOfMemory, target_);
    }

    ~SoftDevice() override {
        // Passing null through Hold releases the stream, index and texture references the device
        // held.
        Hold(stream_, static_cast<SoftVertexBuffer*>(nullptr));
        Hold(indices_, static_cast<SoftIndexBuffer*>(nullptr));
        Hold(texture_, static_cast<SoftTexture*>(nullptr));
    }

private:
    // Fills a buffer of the back buffer's size, a piece per thread.
    template <typename Value>
    void Fill(std::vector<Value>& buffer, Value value) const {
        // The buffer holds one value per sample, so its size matches the target's sides, which
        // count samples.
        RunPieces(target_->width, target_->height, buffer.size(), kPixelsWorthAThread, [&](size_t begin, size_t end) {
            std::fill(buffer.begin() + static_cast<ptrdiff_t>(begin), buffer.begin() + static_cast<ptrdiff_t>(end), value);
        });
    }

    template <typename T>
    static void Hold(T*& slot, T* object) {
        // AddRef comes before Release, so setting the object a slot already holds cannot delete it
        // when the slot held its last reference.
        if (object != nullptr) object->AddRef();
        if (slot != nullptr) slot->Release();
        slot = object;
    }

    template <typename Buffer, typename Interface, typename... Arguments>
    static HResult CreateBuffer(Interface** buffer, Arguments... arguments) {
        if (buffer == nullptr) return kInvalidCall;
        *buffer = nullptr;
        // Arguments are taken by value, since they are only small integers and flags. The out
        // pointer is cleared first, so the caller sees null when the injected fault fails the
        // call.
        if (TakeFault(&Faults::failingBufferCreations)) return kOutOfVideoMemory;
        return MakeObject<Buffer>(buffer, kOutOfVideoMemory, arguments...);
    }

    void Resize(const PresentParameters& parameters) {
        // The new target is built completely before target_ is replaced, so a std::bad_alloc from
        // here leaves the old target in place.
        auto target = std::make_shared<Target>();
        target->samplesPerSide = parameters.multiSampleType == kMultiSample4 ? 2 : 1;
        target->width = static_cast<int32_t>(parameters.backBufferWidth) * target->samplesPerSide;
        target->height = static_cast<int32_t>(parameters.backBufferHeight) * target->samplesPerSide;
        const size_t pixels = static_cast<size_t>(target->width) * static_cast<size_t>(target->height);
        target->color.reserve(pixels);
        target->depth.reserve(pixels);
        // The large-page advice is given after reserve and before assign touches the pages.
        AdviseLargePages(target->color.data(), pixels * sizeof(uint32_t));
        AdviseLargePages(target->depth.data(), pixels * sizeof(uint16_t));
        target->color.assign(pixels, 0);
        // A depth of 0xFFFF is the farthest value, the same one a clear to z = 1 writes.
        target->depth.assign(pixels, 0xFFFF);
        target_ = std::move(target);
    }

    template <typename IndexOf>
    HResult Draw(uint32_t type, uint32_t count, IndexOf indexOf, const TriangleSource& source) {
        // Poison is written first so that drawing, and blending in particular, works on the
        // colours a presented buffer stands for.
        Unpoison(*target_);
        target_->resolvedCurrent = false;
        const Matrix transform = world_ * view_ * projection_;
        // Lighting is on with no light: ambient render state times the
        // material's ambient part, plus its emissive part.
        const Shading shading(((ambient_ >> 16) & 0xFF) / 255.0f * material_.ambient.r + material_.emissive.r,
                              ((ambient_ >> 8) & 0xFF) / 255.0f * material_.ambient.g + material_.emissive.g,
                              (ambient_ & 0xFF) / 255.0f * material_.ambient.b + material_.emissive.b,
                              texture_ != nullptr ? texture_->texels.data() : nullptr, depthTest_,
                              texture_ != nullptr ? texture_->width : 16, texture_ != nullptr ? texture_->height : 16,
                              blend_);
        Target& target = *target_;
        // Any cull value other than these two draws both faces.
        const Cull cull = cull_ == kCullClockwise        ? Cull::Clockwise
                          : cull_ == kCullCounterClockwise ? Cull::CounterClockwise
                                                           : Cull::None;
        // The observer is read under the lock but called after the lock is released, and it runs
        // before anything is drawn.
        if (const auto observer = Consult([](Faults& faults) { return faults.drawObserver; }); observer != nullptr)
            Observe(observer, type, count, indexOf, transform, shading, cull);
        const VertexStream stream = Stream();
        ClipVertex v[3];
        switch (type) {
        case kPointList:
            for (uint32_t i = 0; i < count; ++i)
                if (FetchVertex(stream, indexOf(i), transform, v[0])) DrawPoint(target, v[0], shading);
            return kOk;
        case kLineList:
            for (uint32_t i = 0; i < count; ++i)
                if (FetchVertex(stream, indexOf(2 * i), transform, v[0]) && FetchVertex(stream, indexOf(2 * i + 1), transform, v[1]))
                    DrawLine(target, v[0], v[1], shading);
            return kOk;
        case kTriangleList:
            // Wireframe triangles are drawn as edges here; solid ones go through the pipeline.
            if (fill_ == kFillWireframe) {
                for (uint32_t i = 0; i < count; ++i)
                    if (FetchVertex(stream, indexOf(3 * i), transform, v[0]) && FetchVertex(stream, indexOf(3 * i + 1), transform, v[1]) &&
                        FetchVertex(stream, indexOf(3 * i + 2), transform, v[2]))
                        DrawTriangleEdges(target, v[0], v[1], v[2], cull, shading);
                return kOk;
            }
            try {
                // The filler is read under the lock on every draw, so a change takes effect at the
                // next draw. An allocation failure in the pipeline becomes kOutOfMemory.
                pipeline_.Draw(target, stream, transform, count, indexOf, source, cull, shading,
                               Consult([](Faults& faults) { return faults.triangleFiller; }));
            } catch (const std::bad_alloc&) {
                return kOutOfMemory;
            }
            return kOk;
        default:
            return kInvalidCall;
        }
    }

    template <typename IndexOf>
    void Observe(void (*observer)(const DrawObservation&), uint32_t type, uint32_t count, IndexOf indexOf,
                 const Matrix& transform, const Shading& shading, Cull cull) const {
        const uint32_t perPrimitive = type == kTriangleList ? 3 : type == kLineList ? 2 : 1;
        std::vector<ClipVertex> vertices;
        // The count is a 64-bit loop counter, so count * 3 cannot overflow. A vertex that cannot
        // be fetched stays zero-initialised but is still pushed, so positions line up with the
        // draw's vertices.
        for (uint64_t i = 0; i < static_cast<uint64_t>(count) * perPrimitive; ++i) {
            ClipVertex v{};
            FetchVertex(Stream(), indexOf(static_cast<uint32_t>(i)), transform, v);
            vertices.push_back(v);
        }
        // The vertex pointer is valid only during the call, because the vector is local.
        observer({type, vertices.data(), vertices.size(), texture_ != nullptr ? texture_->texels.data() : nullptr,
                  texture_ != nullptr ? static_cast<int32_t>(texture_->width) : 0,
                  texture_ != nullptr ? static_cast<int32_t>(texture_->height) : 0, shading.flat, blend_,
                  depthTest_, fill_ == kFillWireframe, cull});
    }

    // The stream as the drawing reads it.
    VertexStream Stream() const {
        // With no stream, version 0 matches no buffer's contents.
        return stream_ != nullptr ? VertexStream{&stream_->bytes, stream_->version, format_, stride_}
                                  : VertexStream{nullptr, 0, format_, stride_};
    }

    window::WindowHandle window_;
    // Surfaces from GetRenderTarget share this target.
    std::shared_ptr<Target> target_;
    Matrix world_ = Matrix::Identity(), view_ = Matrix::Identity(), projection_ = Matrix::Identity();
    uint32_t cull_ = kCullCounterClockwise;  // Direct3D's default
    bool depthTest_ = true;
    bool blend_ = false;
    uint32_t fill_ = kFillSolid;
    uint32_t ambient_ = 0;
    Material material_{};
    uint32_t format_ = 0;
    SoftVertexBuffer* stream_ = nullptr;
    uint32_t stride_ = 0;
    SoftIndexBuffer* indices_ = nullptr;
    uint32_t baseVertex_ = 0;
    SoftTexture* texture_ = nullptr;
    // The same pipeline object serves every draw of this device.
    TrianglePipeline pipeline_;
};

class SoftDirect3D : public Counted<Direct3D> {
public:
    HResult GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) override {
        // An injected result is returned before the arguments are checked.
        if (const HResult injected = InjectedResult(&Faults::displayModeResult); injected != kOk) return injected;
        if (adapter != 0 || mode == nullptr) return kInvalidCall;
        *mode = {1024, 768, 60, kFormatX8R8G8B8};
        return kOk;
    }
    HResult GetDeviceCaps(uint32_t adapter, uint32_t type, DeviceCaps* caps) override {
        if (const HResult injected = InjectedResult(&Faults::capsResult); injected != kOk) return injected;
        if (adapter != 0 || type != kDeviceTypeHal || caps == nullptr) return kInvalidCall;
        // Only the hardware transform-and-lighting bit is ever reported, and only when the faults
        // ask for it.
        const bool transform = Consult([](Faults& faults) { return faults.hardwareTransformAndLight; });
        caps->devCaps = transform ? kDevCapsHardwareTransformAndLight : 0;
        return kOk;
    }
    HResult CreateDevice(uint32_t adapter, uint32_t type, window::WindowHandle window, uint32_t flags,
                         PresentParameters* parameters, Device** device) override {
        if (device == nullptr) return kInvalidCall;
        *device = nullptr;
        // The injected result comes before validation, but after the out pointer has been cleared.
        if (const HResult injected = InjectedResult(&Faults::createDeviceResult); injected != kOk) return injected;
        if (adapter != 0 || type != kDeviceTypeHal || parameters == nullptr || !TakesParameters(*parameters))
            return kInvalidCall;
        // At least one of the two vertex-processing flags must be set.
        if ((flags & (kCreateSoftwareVertexProcessing | kCreateHardwareVertexProcessing)) == 0) return kInvalidCall;
        lastBehaviorFlags = flags;
        return MakeObject<SoftDevice>(device, kOutOfMemory, window, *parameters);
    }
};

}  // namespace

}  // namespace talvex::soft

namespace talvex::render {

Direct3D* CreateDirect3D(uint32_t sdkVersion) {
    // The new object starts with one reference, owned by the caller.
    if (sdkVersion != kSdkVersion || soft::Consult([](soft::Faults& faults) { return faults.objectCreationFails; }))
        return nullptr;
    return new soft::SoftDirect3D();
}

HResult SaveSurfaceToFile(const char* path, uint32_t format, Surface* surface, const void*, const Rect* sourceRect) {
    // Only a BMP of the whole surface is written.
    if (surface == nullptr || format != kImageFileBmp || sourceRect != nullptr) return kInvalidCall;
    soft::Target& target = *static_cast<soft::SoftSurface*>(surface)->target;
    // A surface presented but not drawn since is saved in the poison colour; a multisampled
    // surface is saved at the picture's size.
    soft::Unpoison(target);
    if (target.samplesPerSide == 1) return WriteBmpFile(path, target.width, target.height, target.color.data(), target.width);
    if (const HResult resolved = soft::Resolve(target); resolved != kOk) return resolved;
    return WriteBmpFile(path, target.width / 2, target.height / 2, target.resolved.data(), target.width / 2);
}

HResult ReadSurfacePixels(Surface* surface, uint32_t* pixels, int32_t width, int32_t height) {
    if (surface == nullptr || pixels == nullptr) return kInvalidCall;
    soft::Target& target = *static_cast<soft::SoftSurface*>(surface)->target;
    const int32_t side = target.samplesPerSide;
    // The sizes must be the picture's, not the samples': a 4-sample target of 800 × 600 samples
    // accepts only 400 × 300. pixels must hold width * height values.
    if (target.width != width * side || target.height != height * side) return kInvalidCall;
    soft::Unpoison(target);
    if (side == 2)
        if (const HResult resolved = soft::Resolve(target); resolved != kOk) return resolved;
    const uint32_t* from = side == 2 ? target.resolved.data() : target.color.data();
    soft::RunPieces(width, height, static_cast<size_t>(width) * static_cast<size_t>(height), soft::kPixelsWorthAThread,
                    [&](size_t begin, size_t end) {
        // The mask clears the top byte, the alpha, of each pixel.
        for (size_t i = begin; i < end; ++i) pixels[i] = from[i] & 0xFFFFFFu;
    });
    return kOk;
}

}  // namespace talvex::render
