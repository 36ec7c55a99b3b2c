// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
/* The order of the game's start-up, seen from the libraries it calls:
 * loaded with LD_PRELOAD, it passes each call below on and appends one line
 * per event to the file named by ZEP_START_ORDER_LOG:
 *   present            the first SDL_RenderPresent (later ones are not noted)
 *   sound-device-open  SDL_OpenAudioDevice
 *   sound-plays        SDL_PauseAudioDevice(device, 0): playback starts
 *   decode-held        the first ov_read, if it came before the first present
 *   decode-hold-timeout  ... and no present came within the hold
 * A decode held back until the first present shows whether that first
 * frame waits for the music: every ov_read (vorbisfile's decoding) waits
 * until the first present is made, for ZEP_START_ORDER_HOLD seconds at most
 * (default 10). A game whose first frame needs any of the music decoded
 * first presents only after that time, and the log says so. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static atomic_int presented; /* the first present has been made */
static atomic_int held;      /* 1: a decode has been held; 2: and its hold ran out */

static void Note(const char* event) {
    const char* path = getenv("ZEP_START_ORDER_LOG");
    if (!path || !*path) return;
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char line[64];
    int n = snprintf(line, sizeof line, "%s\n", event);
    if (n > 0 && write(fd, line, (size_t)n) < 0) { /* nothing to do about it */ }
    close(fd);
}

/* The function of that name further down the chain (the real one). */
static void* Next(const char* name) { return dlsym(RTLD_NEXT, name); }

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))Next("SDL_RenderPresent");
    real(renderer);
    if (atomic_exchange(&presented, 1) == 0) Note("present");
}

uint32_t SDL_OpenAudioDevice(const char* device, int capture, const void* want, void* have, int changes) {
    static uint32_t (*real)(const char*, int, const void*, void*, int);
    if (!real) real = (uint32_t(*)(const char*, int, const void*, void*, int))Next("SDL_OpenAudioDevice");
    Note("sound-device-open");
    return real(device, capture, want, have, changes);
}

void SDL_PauseAudioDevice(uint32_t device, int pause) {
    static void (*real)(uint32_t, int);
    if (!real) real = (void (*)(uint32_t, int))Next("SDL_PauseAudioDevice");
    if (!pause) Note("sound-plays");
    real(device, pause);
}

static double Now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

long ov_read(void* file, char* buffer, int length, int bigendian, int word, int sign, int* link) {
    static long (*real)(void*, char*, int, int, int, int, int*);
    static _Atomic double until; /* the end of the hold, set by the first call held */
    if (!real) real = (long (*)(void*, char*, int, int, int, int, int*))Next("ov_read");
    if (!atomic_load(&presented)) {
        int none = 0;
        if (atomic_compare_exchange_strong(&held, &none, 1)) {
            const char* hold = getenv("ZEP_START_ORDER_HOLD");
            atomic_store(&until, Now() + (hold && *hold ? atof(hold) : 10.0));
            Note("decode-held");
        }
        while (!atomic_load(&presented) && (atomic_load(&until) == 0 || Now() < atomic_load(&until))) {
            struct timespec tick = {0, 5 * 1000 * 1000};
            nanosleep(&tick, NULL);
        }
        if (!atomic_load(&presented) && atomic_exchange(&held, 2) == 1) Note("decode-hold-timeout");
    }
    return real(file, buffer, length, bigendian, word, sign, link);
}
