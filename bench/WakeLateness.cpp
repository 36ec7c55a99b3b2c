// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// How late this machine wakes a program that sleeps to a 60 Hz beat, with
// nothing of the game in it: the floor under the game's present intervals.
// Sleeps to absolute times 1/60 s apart (as the game's pacer does), does a
// little work after each wake-up, and prints how many wake-ups came more
// than 1, 5 and 15 ms late and the latest.
//   zep-wake-lateness [SECONDS]    (default 20)
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const long period = 1000000000L / 60;
    timespec beat{};
    clock_gettime(CLOCK_MONOTONIC, &beat);
    std::vector<long> late;
    for (int i = 0; i < seconds * 60; ++i) {
        beat.tv_nsec += period;
        if (beat.tv_nsec >= 1000000000L) {
            beat.tv_nsec -= 1000000000L;
            ++beat.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &beat, nullptr);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        late.push_back((now.tv_sec - beat.tv_sec) * 1000000000L + (now.tv_nsec - beat.tv_nsec));
        volatile double work = 0; // about a frame's worth of drawing
        for (int k = 0; k < 200000; ++k) work = work + k;
    }
    auto over = [&](long ns) { return std::count_if(late.begin(), late.end(), [&](long l) { return l > ns; }); };
    std::printf("wake-ups %zu: more than 1 ms late %ld, 5 ms %ld, 15 ms %ld; latest %.1f ms\n", late.size(),
                long(over(1000000)), long(over(5000000)), long(over(15000000)),
                *std::max_element(late.begin(), late.end()) / 1e6);
    return 0;
}
