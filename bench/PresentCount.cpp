// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Preloaded into the real game by bench/run (LD_PRELOAD): counts the game's
// steps and presents without touching the game, and keeps the figures in a
// small file that bench/run maps in and reads at any moment from outside,
// with no signal and no help from the game.
//
// Steps: the game's pacer sleeps once a step, even when the step is already
// due, with clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME), on the main
// thread; each such call there is one step (SDL's and the GL driver's own
// threads sleep too, and are not counted). Presents are no measure of steps (the game skips presenting a
// frame identical to the one on screen), but the first one marks the end of
// start-up.
//
// The file (ZEP_PRESENT_COUNT_FILE) holds uint64 values, times in
// CLOCK_REALTIME ns (what `date +%s%N` prints, so a script can compare):
//   [0] steps so far          [1] time of the first present
//   [2] time this library was loaded
//   [3] time the latest step's sleep ended   [4] presents so far
//   [5] the step count [0] is about to take (equal to [0] when [3] matches it)
//   start-up milestones, each the first time it is reached (0: not yet):
//   [6] video up (SDL_InitSubSystem)  [7] window made  [8] renderer made
//   [9] first image begun (png_create_read_struct)
//   [10] music file opened by vorbisfile (ov_open_callbacks)
//   [11] music wholly decoded (ov_clear)   [12] sound device open
// and from byte 256, the renderer that drew the first present as SDL names
// it (with the OpenGL driver's own name for OpenGL, and ", X11 framebuffer"
// for the software renderer when it draws into the window's plain surface),
// NUL-terminated.
// Two readings of [0] and [3] give the steps per second between two steps,
// exact whatever the moment of reading; a reading with [5] != [0] caught a
// step half-written, and is taken again.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile uint64_t* counters = nullptr;
using TSleep = int (*)(clockid_t, int, const timespec*, timespec*);
TSleep realSleep = nullptr;

uint64_t Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

__attribute__((constructor)) void Open() {
    const char* path = std::getenv("ZEP_PRESENT_COUNT_FILE");
    if (!path) return;
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (ftruncate(fd, 4096) == 0) {
        void* map = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) counters = static_cast<volatile uint64_t*>(map);
    }
    close(fd);
    if (counters) counters[2] = Now();
}

// The function of that name further down the chain (the real one).
template <typename TFunction>
TFunction Next(TFunction& cached, const char* name) {
    if (!cached) cached = reinterpret_cast<TFunction>(dlsym(RTLD_NEXT, name));
    return cached;
}

void Milestone(int slot) {
    if (counters && counters[slot] == 0) counters[slot] = Now();
}

// The renderer's name, asked of SDL through its own functions (the game's
// SDL, whatever its version) with no SDL header here: SDL_RendererInfo
// starts with the name, and the flags follow it.
void NoteRenderer(void* renderer) {
    using TInfo = int (*)(void*, void*);
    using TGetHint = const char* (*)(const char*);
    using TGetProc = void* (*)(const char*);
    auto info = reinterpret_cast<TInfo>(dlsym(RTLD_DEFAULT, "SDL_GetRendererInfo"));
    auto getHint = reinterpret_cast<TGetHint>(dlsym(RTLD_DEFAULT, "SDL_GetHint"));
    auto getProc = reinterpret_cast<TGetProc>(dlsym(RTLD_DEFAULT, "SDL_GL_GetProcAddress"));
    struct {
        const char* name;
        uint32_t flags;
        char rest[256];
    } data{};
    if (!info || info(renderer, &data) != 0 || !data.name) return;
    char text[64];
    std::snprintf(text, sizeof text, "%s", data.name);
    if (std::strncmp(data.name, "opengl", 6) == 0 && getProc) {
        using TGetString = const unsigned char* (*)(unsigned);
        auto getString = reinterpret_cast<TGetString>(getProc("glGetString"));
        const unsigned char* gl = getString ? getString(0x1F01) : nullptr; // GL_RENDERER
        if (gl) std::snprintf(text, sizeof text, "%s (%s)", data.name, reinterpret_cast<const char*>(gl));
    } else if (std::strcmp(data.name, "software") == 0 && getHint) {
        const char* hint = getHint("SDL_FRAMEBUFFER_ACCELERATION");
        if (hint && std::strcmp(hint, "0") == 0) std::snprintf(text, sizeof text, "software, X11 framebuffer");
    }
    std::memcpy(const_cast<uint64_t*>(counters) + 32, text, std::strlen(text) + 1);
}

} // namespace

extern "C" void SDL_RenderPresent(void* renderer) {
    using TPresent = void (*)(void*);
    static TPresent real = nullptr;
    Next(real, "SDL_RenderPresent")(renderer);
    if (!counters) return;
    if (counters[4] == 0) {
        counters[1] = Now();
        NoteRenderer(renderer);
    }
    counters[4] = counters[4] + 1;
}

extern "C" int SDL_InitSubSystem(uint32_t flags) {
    using TInit = int (*)(uint32_t);
    static TInit real = nullptr;
    const int result = Next(real, "SDL_InitSubSystem")(flags);
    if (flags & 0x20u) Milestone(6); // SDL_INIT_VIDEO
    return result;
}

extern "C" void* SDL_CreateWindow(const char* title, int x, int y, int w, int h, uint32_t flags) {
    using TCreate = void* (*)(const char*, int, int, int, int, uint32_t);
    static TCreate real = nullptr;
    void* window = Next(real, "SDL_CreateWindow")(title, x, y, w, h, flags);
    Milestone(7);
    return window;
}

extern "C" void* SDL_CreateRenderer(void* window, int index, uint32_t flags) {
    using TCreate = void* (*)(void*, int, uint32_t);
    static TCreate real = nullptr;
    void* renderer = Next(real, "SDL_CreateRenderer")(window, index, flags);
    if (counters) counters[8] = Now(); // the last one made
    return renderer;
}

extern "C" void* png_create_read_struct(const char* version, void* error, void* onError, void* onWarning) {
    using TCreate = void* (*)(const char*, void*, void*, void*);
    static TCreate real = nullptr;
    Milestone(9);
    return Next(real, "png_create_read_struct")(version, error, onError, onWarning);
}

// ov_callbacks is four pointers, passed by value.
struct TOvCallbacks {
    void* read;
    void* seek;
    void* close;
    void* tell;
};

extern "C" int ov_open_callbacks(void* source, void* file, const char* initial, long bytes, TOvCallbacks callbacks) {
    using TOpen = int (*)(void*, void*, const char*, long, TOvCallbacks);
    static TOpen real = nullptr;
    Milestone(10);
    return Next(real, "ov_open_callbacks")(source, file, initial, bytes, callbacks);
}

extern "C" int ov_clear(void* file) {
    using TClear = int (*)(void*);
    static TClear real = nullptr;
    const int result = Next(real, "ov_clear")(file);
    Milestone(11);
    return result;
}

extern "C" uint32_t SDL_OpenAudioDevice(const char* device, int capture, const void* want, void* have, int changes) {
    using TOpen = uint32_t (*)(const char*, int, const void*, void*, int);
    static TOpen real = nullptr;
    const uint32_t id = Next(real, "SDL_OpenAudioDevice")(device, capture, want, have, changes);
    Milestone(12);
    return id;
}

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* request, timespec* remain) {
    if (!realSleep) realSleep = reinterpret_cast<TSleep>(dlsym(RTLD_NEXT, "clock_nanosleep"));
    const int result = realSleep ? realSleep(clock, flags, request, remain) : 0;
    // The pacer repeats the call after a signal; only a finished sleep is a step.
    if (counters && clock == CLOCK_MONOTONIC && flags == TIMER_ABSTIME && result == 0 &&
        syscall(SYS_gettid) == getpid()) {
        const uint64_t steps = counters[0] + 1;
        counters[5] = steps;
        std::atomic_thread_fence(std::memory_order_release);
        counters[3] = Now();
        std::atomic_thread_fence(std::memory_order_release);
        counters[0] = steps;
    }
    return result;
}
