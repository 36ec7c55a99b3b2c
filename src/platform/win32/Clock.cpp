// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The steady clock and the sleeps on Windows. The clock is the performance
// counter. The sleeps wait on a waitable timer: the high-resolution kind
// (CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, Windows 10 1803 and later) wakes
// within a fraction of a millisecond; where Windows has none, a plain timer
// with the system's timer raised to 1 ms (timeBeginPeriod) takes its place,
// and where not even that can be made, Sleep. The pacer learns whatever
// lateness remains as part of a frame's budget.
#include "platform/Clock.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <mmsystem.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

int64_t CounterFrequency() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f); // never fails from Windows XP on
        return int64_t(f.QuadPart);
    }();
    return frequency;
}

// This thread's timer; a timer belongs to whoever waits on it.
class TTimer {
public:
    TTimer() {
        handle_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
        if (handle_ == nullptr) {
            static const bool raised = timeBeginPeriod(1) == TIMERR_NOERROR; // once, for the process
            (void)raised;
            handle_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        }
    }
    ~TTimer() {
        if (handle_ != nullptr) CloseHandle(handle_);
    }
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    // Waits about `nanoseconds` (> 0), never less.
    void Wait(int64_t nanoseconds) {
        if (handle_ != nullptr) {
            LARGE_INTEGER due{};
            due.QuadPart = -((nanoseconds + 99) / 100); // relative, in units of 100 ns
            if (SetWaitableTimer(handle_, &due, 0, nullptr, nullptr, FALSE) &&
                WaitForSingleObject(handle_, INFINITE) == WAIT_OBJECT_0)
                return;
        }
        Sleep(DWORD((nanoseconds + 999'999) / 1'000'000));
    }

private:
    HANDLE handle_ = nullptr;
};

TTimer& ThreadTimer() {
    thread_local TTimer timer;
    return timer;
}

} // namespace

int64_t SteadyNanoseconds() {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    const int64_t frequency = CounterFrequency();
    // In two parts, so that a counter of days does not overflow.
    return counter.QuadPart / frequency * 1'000'000'000LL + counter.QuadPart % frequency * 1'000'000'000LL / frequency;
}

// Absolute on the clock SteadyNanoseconds reads; a timer that fires a little
// early (on the system's coarse tick) is waited on again for the rest.
void SleepUntilNanoseconds(int64_t until) {
    for (int64_t left = until - SteadyNanoseconds(); left > 0; left = until - SteadyNanoseconds())
        ThreadTimer().Wait(left);
}

void SleepForNanoseconds(int64_t nanoseconds) {
    if (nanoseconds <= 0) return;
    ThreadTimer().Wait(nanoseconds);
}
