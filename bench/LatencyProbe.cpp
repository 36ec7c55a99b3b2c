// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Preloaded into the real game by bench/latency (LD_PRELOAD): timestamps,
// from inside the game but without changing it,
//   - each key press the game takes from SDL (SDL_PollEvent returning a
//     key-down that is not an auto-repeat),
//   - each SDL_RenderPresent, on entry and on return (the software renderer
//     has handed the picture to the X server once it returns),
//   - each step: the game's pacer makes one absolute clock_nanosleep on
//     CLOCK_MONOTONIC a step, on the main thread (bench/PresentCount.cpp
//     counts steps the same way).
// Records go into a mapped file (ZEP_LATENCY_FILE) that bench/latency reads
// while the game runs: uint64 [0] the number of records, then from [1] on
// records of three uint64: kind (1 key, 2 present, 3 step), and two
// CLOCK_MONOTONIC times in ns (for a present, entry and return; otherwise
// both the same).
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kFileBytes = 32u << 20; // about 1.4 million records
constexpr uint64_t kMaxRecords = (kFileBytes / 8 - 1) / 3;

volatile uint64_t* records = nullptr;

using TPoll = int (*)(SDL_Event*);
using TPresent = void (*)(SDL_Renderer*);
using TSleep = int (*)(clockid_t, int, const timespec*, timespec*);
TPoll realPoll = nullptr;
TPresent realPresent = nullptr;
TSleep realSleep = nullptr;

uint64_t Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

bool MainThread() { return syscall(SYS_gettid) == getpid(); }

// Appends a record; only the main thread writes, the count goes last so a
// reader never sees a half-written record.
void Add(uint64_t kind, uint64_t a, uint64_t b) {
    if (!records) return;
    const uint64_t n = records[0];
    if (n >= kMaxRecords) return;
    volatile uint64_t* r = records + 1 + 3 * n;
    r[0] = kind;
    r[1] = a;
    r[2] = b;
    std::atomic_thread_fence(std::memory_order_release);
    records[0] = n + 1;
}

__attribute__((constructor)) void Open() {
    const char* path = std::getenv("ZEP_LATENCY_FILE");
    if (!path) return;
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (ftruncate(fd, off_t(kFileBytes)) == 0) {
        void* map = mmap(nullptr, kFileBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) records = static_cast<volatile uint64_t*>(map);
    }
    close(fd);
}

} // namespace

extern "C" int SDL_PollEvent(SDL_Event* event) {
    if (!realPoll) realPoll = reinterpret_cast<TPoll>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    const int got = realPoll(event);
    if (got && event && event->type == SDL_KEYDOWN && event->key.repeat == 0) {
        const uint64_t t = Now();
        Add(1, t, t);
    }
    return got;
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    if (!realPresent) realPresent = reinterpret_cast<TPresent>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    const uint64_t entry = Now();
    realPresent(renderer);
    Add(2, entry, Now());
}

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* request, timespec* remain) {
    if (!realSleep) realSleep = reinterpret_cast<TSleep>(dlsym(RTLD_NEXT, "clock_nanosleep"));
    const int result = realSleep ? realSleep(clock, flags, request, remain) : 0;
    if (clock == CLOCK_MONOTONIC && flags == TIMER_ABSTIME && result == 0 && MainThread()) {
        const uint64_t t = Now();
        Add(3, t, t);
    }
    return result;
}
