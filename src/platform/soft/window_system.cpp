// The in-process window system of the native platform: windows in a tree,
// classes with their procedures, user data, visibility, invalidation, the
// mouse capture and the asynchronous key state, as User32 offers them to the
// chart, plus the host side of talvex_window.h.
//
// Several threads may each drive their own windows at the same time: every
// piece of shared state is read and written under one lock, which is never
// held while a window procedure runs (a procedure calls back in). As in
// User32, a window belongs to the thread that created it, which alone gets
// its paint messages, and each thread has its own mouse capture.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/soft/large_pages.h"
#include "platform/soft/native_window.h"
#include "talvex_window.h"

#define NATIVE_EXPORT __attribute__((visibility("default")))

namespace {

// A window's state. Hosts and the chart know a window only by its handle, a
// serial number never handed out twice, so that a handle kept past its
// window's end names nothing instead of the next window made (as an address
// the allocator hands out again would).
struct Window {
    TalvexWindow handle = nullptr;
    std::string className;
    talvex::window::WindowProcedure procedure = nullptr;
    Window* parent = nullptr;
    std::vector<Window*> children;
    intptr_t id = 0;
    intptr_t userData = 0;
    std::thread::id owner = std::this_thread::get_id();
    bool visible = false;
    bool needsPaint = false;
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::vector<uint32_t> picture;
    int32_t pictureWidth = 0, pictureHeight = 0;
};

// Handles step by 16, so that they look like the aligned addresses hosts may
// take them for: 2^60 windows before they wrap with 64-bit addresses, 2^28
// with 32-bit ones (WebAssembly), after which a handle skips 0 and every one
// still in use.
constexpr uintptr_t kHandleStep = 16;

struct WindowSystem {
    std::mutex lock;
    std::map<std::string, talvex::window::WindowClass> classes;
    // By handle, so in the order the windows were made.
    std::map<uintptr_t, std::unique_ptr<Window>> windows;
    uintptr_t lastHandle = 0;
    // The window holding each thread's mouse capture.
    std::map<std::thread::id, Window*> captures;
    bool keys[256] = {};
};

// Never destroyed: controls the registry frees when the process ends still
// let go of their windows, and static objects end in no order that would
// keep this one alive for them.
WindowSystem& System() {
    static WindowSystem& system = *new WindowSystem;
    return system;
}

// Held by every operation on the shared state; the helpers below expect it.
using Locked = std::lock_guard<std::mutex>;
Locked Lock() { return Locked(System().lock); }

// The window of a handle, or null when it names none (any more).
Window* Find(TalvexWindow handle) {
    const auto found = System().windows.find(reinterpret_cast<uintptr_t>(handle));
    return found != System().windows.end() ? found->second.get() : nullptr;
}

TalvexWindow HandleOf(const Window* window) { return window != nullptr ? window->handle : nullptr; }

Window* CaptureOfThisThread() {
    const auto found = System().captures.find(std::this_thread::get_id());
    return found != System().captures.end() ? found->second : nullptr;
}

void Destroy(Window* window) {
    while (!window->children.empty()) Destroy(window->children.back());
    if (window->parent != nullptr) {
        auto& siblings = window->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), window));
    }
    auto& captures = System().captures;
    for (auto it = captures.begin(); it != captures.end();)
        it = it->second == window ? captures.erase(it) : std::next(it);
    System().windows.erase(reinterpret_cast<uintptr_t>(window->handle));
}

Window* Make(Window* parent) {
    auto window = std::make_unique<Window>();
    window->parent = parent;
    uintptr_t& last = System().lastHandle;
    do last += kHandleStep;
    while (last == 0 || System().windows.count(last) != 0);
    window->handle = reinterpret_cast<TalvexWindow>(last);
    Window* raw = window.get();
    // Room among the parent's children first: a window kept in the table but
    // not among them would outlive its parent, pointing at it.
    if (parent != nullptr && parent->children.size() == parent->children.capacity())
        parent->children.reserve(parent->children.size() * 2 + 4);
    System().windows.emplace(last, std::move(window));
    if (parent != nullptr) parent->children.push_back(raw);
    return raw;
}

}  // namespace

namespace talvex::window {

NATIVE_EXPORT uint16_t RegisterClass(const WindowClass& windowClass) {
    if (windowClass.className == nullptr) return 0;
    const auto lock = Lock();
    auto& classes = System().classes;
    if (classes.count(windowClass.className) != 0) return 0;  // already registered
    classes[windowClass.className] = windowClass;
    return static_cast<uint16_t>(classes.size());
}

NATIVE_EXPORT WindowHandle CreateWindowEx(uint32_t, const char* className, const char*, uint32_t, int32_t x,
                                          int32_t y, int32_t width, int32_t height, WindowHandle parent,
                                          intptr_t menuOrId, InstanceHandle, void*) {
    if (className == nullptr) return nullptr;
    const auto lock = Lock();
    auto found = System().classes.find(className);
    if (found == System().classes.end()) return nullptr;
    Window* parentWindow = Find(parent);
    if (parent != nullptr && parentWindow == nullptr) return nullptr;
    // Had before the window is: nothing after it may fail.
    std::string name = className;
    Window* window = Make(parentWindow);
    window->className = std::move(name);
    window->procedure = found->second.procedure;
    window->id = menuOrId;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    return window->handle;
}

NATIVE_EXPORT intptr_t SetUserData(WindowHandle handle, intptr_t value) {
    const auto lock = Lock();
    Window* window = Find(handle);
    if (window == nullptr) return 0;
    const intptr_t previous = window->userData;
    window->userData = value;
    return previous;
}

NATIVE_EXPORT intptr_t GetUserData(WindowHandle handle) {
    const auto lock = Lock();
    const Window* window = Find(handle);
    return window != nullptr ? window->userData : 0;
}

NATIVE_EXPORT int32_t ShowWindow(WindowHandle handle, int32_t command) {
    const auto lock = Lock();
    Window* window = Find(handle);
    if (window == nullptr) return 0;
    const bool wasVisible = window->visible;
    window->visible = command != kShowHide;
    if (window->visible && !wasVisible) window->needsPaint = true;
    return wasVisible ? 1 : 0;
}

NATIVE_EXPORT int32_t MoveWindow(WindowHandle handle, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t repaint) {
    const auto lock = Lock();
    Window* window = Find(handle);
    if (window == nullptr) return 0;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    if (repaint != 0) window->needsPaint = true;
    return 1;
}

NATIVE_EXPORT int32_t InvalidateRect(WindowHandle handle, const TalvexRect*, int32_t) {
    const auto lock = Lock();
    Window* window = Find(handle);
    if (window == nullptr) return 0;
    window->needsPaint = true;
    return 1;
}

NATIVE_EXPORT int32_t ValidateRect(WindowHandle handle, const TalvexRect*) {
    const auto lock = Lock();
    Window* window = Find(handle);
    if (window == nullptr) return 0;
    window->needsPaint = false;
    return 1;
}

NATIVE_EXPORT int32_t IsWindow(WindowHandle handle) {
    const auto lock = Lock();
    return Find(handle) != nullptr ? 1 : 0;
}

NATIVE_EXPORT int32_t DestroyWindow(WindowHandle handle) {
    const auto lock = Lock();
    Window* window = Find(handle);
    if (window == nullptr) return 0;
    Destroy(window);
    return 1;
}

NATIVE_EXPORT WindowHandle SetCapture(WindowHandle handle) {
    const auto lock = Lock();
    const TalvexWindow previous = HandleOf(CaptureOfThisThread());
    if (Window* window = Find(handle)) System().captures[std::this_thread::get_id()] = window;
    else System().captures.erase(std::this_thread::get_id());
    return previous;
}

NATIVE_EXPORT int32_t ReleaseCapture() {
    const auto lock = Lock();
    System().captures.erase(std::this_thread::get_id());
    return 1;
}

NATIVE_EXPORT WindowHandle GetCapture() {
    const auto lock = Lock();
    return HandleOf(CaptureOfThisThread());
}

NATIVE_EXPORT int16_t GetAsyncKeyState(int32_t key) {
    if (key < 0 || key > 255) return 0;
    const auto lock = Lock();
    return System().keys[key] ? static_cast<int16_t>(0x8000) : 0;
}

NATIVE_EXPORT LResult DefWindowProc(WindowHandle handle, uint32_t message, WParam, LParam) {
    // Painting validates the window, as BeginPaint and EndPaint would.
    const auto lock = Lock();
    Window* window = Find(handle);
    if (message == TALVEX_WM_PAINT && window != nullptr) window->needsPaint = false;
    return 0;
}

void PresentPicture(WindowHandle handle, std::vector<uint32_t>& picture, int32_t width, int32_t height) {
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (width <= 0 || height <= 0 || picture.size() != size) return;
    {
        // Frame after frame of one size the two buffers trade places.
        const auto lock = Lock();
        Window* window = Find(handle);
        if (window == nullptr) return;
        if (window->picture.size() == size) {
            window->picture.swap(picture);
            window->pictureWidth = width;
            window->pictureHeight = height;
            return;
        }
    }
    // Made outside the lock. The first picture of a window is the only one
    // copied: it is as large as the back buffer and as fresh.
    std::vector<uint32_t> copy;
    copy.reserve(size);
    talvex::soft::AdviseLargePages(copy.data(), size * sizeof(uint32_t));
    copy.assign(picture.begin(), picture.end());
    const auto lock = Lock();
    Window* window = Find(handle);
    if (window == nullptr) return;
    window->picture.swap(copy);
    window->pictureWidth = width;
    window->pictureHeight = height;
}

}  // namespace talvex::window

extern "C" {

NATIVE_EXPORT TalvexWindow talvex_window_create(int32_t width, int32_t height) {
    const auto lock = Lock();
    Window* window = Make(nullptr);
    window->className = "host";
    window->visible = true;
    window->width = width;
    window->height = height;
    return window->handle;
}

NATIVE_EXPORT void talvex_window_destroy(TalvexWindow handle) {
    const auto lock = Lock();
    if (Window* window = Find(handle)) Destroy(window);
}

NATIVE_EXPORT TalvexWindow talvex_window_find_child(TalvexWindow parent, int32_t id) {
    const auto lock = Lock();
    const Window* window = Find(parent);
    if (window == nullptr) return nullptr;
    // The newest child with the identifier, as a host that re-created it expects.
    for (auto it = window->children.rbegin(); it != window->children.rend(); ++it)
        if ((*it)->id == id) return (*it)->handle;
    return nullptr;
}

NATIVE_EXPORT intptr_t talvex_window_send(TalvexWindow handle, uint32_t message, TalvexWParam wParam,
                                          TalvexLParam lParam) {
    talvex::window::WindowProcedure procedure = nullptr;
    {
        const auto lock = Lock();
        const Window* window = Find(handle);
        if (window == nullptr) return 0;
        procedure = window->procedure;
    }
    // The procedure runs without the lock: it calls back into the window system.
    if (procedure == nullptr) return talvex::window::DefWindowProc(handle, message, wParam, lParam);
    return procedure(handle, message, wParam, lParam);
}

NATIVE_EXPORT int32_t talvex_window_run_paints(void) {
    std::vector<TalvexWindow> pending;
    {
        const auto lock = Lock();
        for (const auto& entry : System().windows) {
            const Window& w = *entry.second;
            if (w.owner == std::this_thread::get_id() && w.visible && w.needsPaint) pending.push_back(w.handle);
        }
    }
    int32_t sent = 0;
    for (TalvexWindow window : pending) {
        {
            // An earlier paint may have destroyed it.
            const auto lock = Lock();
            if (Find(window) == nullptr) continue;
        }
        talvex_window_send(window, TALVEX_WM_PAINT, 0, 0);
        ++sent;
    }
    return sent;
}

NATIVE_EXPORT void talvex_window_set_key_state(int32_t key, int32_t down) {
    if (key < 0 || key >= 256) return;
    const auto lock = Lock();
    System().keys[key] = down != 0;
}

NATIVE_EXPORT void talvex_window_picture_size(TalvexWindow handle, int32_t* width, int32_t* height) {
    const auto lock = Lock();
    const Window* window = Find(handle);
    if (width != nullptr) *width = window != nullptr ? window->pictureWidth : 0;
    if (height != nullptr) *height = window != nullptr ? window->pictureHeight : 0;
}

NATIVE_EXPORT int32_t talvex_window_read_picture(TalvexWindow handle, uint32_t* pixels, int32_t count) {
    if (pixels == nullptr || count <= 0) return 0;
    const auto lock = Lock();
    const Window* window = Find(handle);
    if (window == nullptr) return 0;
    const size_t n = std::min(window->picture.size(), static_cast<size_t>(count));
    std::memcpy(pixels, window->picture.data(), n * sizeof(uint32_t));
    return static_cast<int32_t>(n);
}

NATIVE_EXPORT int32_t talvex_window_is_visible(TalvexWindow handle) {
    const auto lock = Lock();
    const Window* window = Find(handle);
    return window != nullptr && window->visible ? 1 : 0;
}

NATIVE_EXPORT const char* talvex_window_class_name(TalvexWindow handle) {
    const auto lock = Lock();
    const Window* window = Find(handle);
    return window != nullptr ? window->className.c_str() : "";
}

NATIVE_EXPORT int32_t talvex_window_id(TalvexWindow handle) {
    const auto lock = Lock();
    const Window* window = Find(handle);
    return window != nullptr ? static_cast<int32_t>(window->id) : 0;
}

NATIVE_EXPORT void talvex_window_rect(TalvexWindow handle, int32_t* x, int32_t* y, int32_t* width,
                                      int32_t* height) {
    const auto lock = Lock();
    const Window* window = Find(handle);
    if (x != nullptr) *x = window != nullptr ? window->x : 0;
    if (y != nullptr) *y = window != nullptr ? window->y : 0;
    if (width != nullptr) *width = window != nullptr ? window->width : 0;
    if (height != nullptr) *height = window != nullptr ? window->height : 0;
}

NATIVE_EXPORT int32_t talvex_window_needs_paint(TalvexWindow handle) {
    const auto lock = Lock();
    const Window* window = Find(handle);
    return window != nullptr && window->needsPaint ? 1 : 0;
}

NATIVE_EXPORT TalvexWindow talvex_window_capture(void) {
    const auto lock = Lock();
    return HandleOf(CaptureOfThisThread());
}

}  // extern "C"
