// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/Clock.h"

#include <cerrno>
#include <ctime>

namespace {

timespec ToTimespec(int64_t ns) {
    return timespec{time_t(ns / 1'000'000'000LL), long(ns % 1'000'000'000LL)};
}

} // namespace

int64_t SteadyNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// Absolute, on the clock SteadyNanoseconds reads: the benchmarks count the
// pacer's steps by this very call.
void SleepUntilNanoseconds(int64_t until) {
    const timespec ts = ToTimespec(until < 0 ? 0 : until);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void SleepForNanoseconds(int64_t nanoseconds) {
    if (nanoseconds <= 0) return;
    const timespec ts = ToTimespec(nanoseconds);
    clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, nullptr);
}
