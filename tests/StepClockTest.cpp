// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The browser's frame loop: 60 steps a second whatever the display's rate,
// evenly spread, no burst after a hidden tab or a held picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/StepClock.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;

struct TDisplay {
    const char* name;
    double hz;        // the display's refresh rate
    int64_t jitterNs; // each callback runs up to this much after its beat
    int minSteps, maxSteps; // what any one frame may take
};

// Steps taken by each frame over `seconds` of a display's frames.
std::vector<int> RunDisplay(const TDisplay& display, int seconds) {
    TStepClock clock;
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> late(0, display.jitterNs);
    std::vector<int> steps;
    const double period = double(kSecond) / display.hz;
    for (int64_t k = 0; double(k) * period < double(seconds) * kSecond; ++k)
        steps.push_back(clock.StepsDue(int64_t(double(k) * period) + late(random)));
    return steps;
}

TEST(StepClock, SixtyStepsASecondWhateverTheDisplayRate) {
    const TDisplay displays[] = {
        {"60 Hz, steady", 60, 0, 1, 1},
        {"60 Hz, callbacks up to 3 ms late", 60, 3'000'000, 1, 1},
        {"59.94 Hz", 59.94, 1'000'000, 1, 2},
        {"60.06 Hz", 60.06, 1'000'000, 0, 1},
        {"75 Hz", 75, 1'000'000, 0, 1},
        {"120 Hz", 120, 1'000'000, 0, 1},
        {"144 Hz", 144, 1'000'000, 0, 1},
        {"30 fps (a busy software rasteriser)", 30, 2'000'000, 2, 2},
        {"27 fps", 27, 3'000'000, 2, 3},
    };
    for (const TDisplay& display : displays) {
        const std::vector<int> steps = RunDisplay(display, 60);
        int64_t total = 0;
        int fewest = 99, most = 0;
        // The first frame takes one step whatever the display.
        for (size_t k = 1; k < steps.size(); ++k) {
            fewest = std::min(fewest, steps[k]);
            most = std::max(most, steps[k]);
        }
        for (int s : steps) total += s;
        EXPECT_NEAR(double(total), 3600.0, 1.0) << display.name;
        EXPECT_GE(fewest, display.minSteps) << display.name;
        EXPECT_LE(most, display.maxSteps) << display.name;
    }
}

TEST(StepClock, ADisplayNearlyAtSixtyHertzStepsOnceAFrameAlmostAlways) {
    // 59.94 Hz falls behind the game by a step every 17 s, 60.06 Hz gets
    // ahead as often: one frame takes two steps, or none, and the wobble of
    // the frames after it round the same threshold does not repeat that.
    for (double hz : {59.94, 60.06}) {
        const std::vector<int> steps = RunDisplay({"", hz, 1'000'000, 0, 2}, 60);
        int other = 0;
        for (size_t k = 1; k < steps.size(); ++k) other += steps[k] != 1;
        EXPECT_LE(other, 5) << hz << " Hz: frames of a minute that took no step or two";
    }
}

TEST(StepClock, AtHighRatesTheStepsSpreadEvenly) {
    // At 120 Hz steps alternate; never two frames in a row without one.
    const std::vector<int> steps = RunDisplay({"120 Hz", 120, 1'000'000, 0, 1}, 10);
    for (size_t k = 1; k + 1 < steps.size(); ++k)
        EXPECT_GE(steps[k] + steps[k + 1], 1) << "frames " << k << " and " << k + 1;
}

TEST(StepClock, AGapIsNotMadeUp) {
    TStepClock clock;
    int64_t now = 0;
    for (int k = 0; k < 60; ++k, now += kSecond / 60) clock.StepsDue(now);
    // A tab hidden for ten seconds: its frames stopped.
    now += 10 * kSecond;
    EXPECT_EQ(clock.StepsDue(now), 1) << "the frame after the gap takes one step, not 600";
    EXPECT_EQ(clock.StepsDue(now + kSecond / 60), 1);
    // Just over the limit counts as a gap; just under is owed in full, up to the most a frame takes.
    EXPECT_EQ(clock.StepsDue(now + kSecond / 60 + TStepClock::kMaxGap + 1), 1);
    EXPECT_EQ(clock.StepsDue(now + kSecond / 60 + 2 * TStepClock::kMaxGap), TStepClock::kMaxSteps);
}

TEST(StepClock, RestartOwesOnlyTheTimeFromThere) {
    TStepClock clock;
    EXPECT_EQ(clock.StepsDue(0), 1);
    EXPECT_EQ(clock.StepsDue(kSecond / 60), 1);
    // The picture was held for 2.5 s; the frames went on, taking no steps.
    clock.Restart(kSecond / 60 + 2500'000'000);
    EXPECT_EQ(clock.StepsDue(kSecond / 60 + 2500'000'000 + kSecond / 60), 1);
}

TEST(StepClock, ASlowMachineSlowsTheGameInsteadOfBursting) {
    TStepClock clock;
    int64_t total = 0;
    const int64_t frame = 90'000'000; // 11 frames a second, each owing five steps and more
    for (int64_t now = 0; now < 10 * kSecond; now += frame) {
        const int steps = clock.StepsDue(now);
        EXPECT_LE(steps, TStepClock::kMaxSteps);
        total += steps;
    }
    EXPECT_LT(total, 600) << "the game runs slower";
    EXPECT_GE(total, 400) << "but takes the most each frame allows";
}

TEST(StepClock, ACallbackBeforeTheLastOneIsAGap) {
    // A clock that went backwards (it should not) restarts rather than owing a negative time for ever.
    TStepClock clock;
    clock.StepsDue(kSecond);
    EXPECT_EQ(clock.StepsDue(0), 1);
    EXPECT_EQ(clock.StepsDue(kSecond / 60), 1);
}

} // namespace
