// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// How many game steps an animation frame owes, for a frame loop that the
// display drives (the browser calls the game once per frame it paints, at
// whatever rate the display has: 60, 75, 120, 144 Hz, or slower when the
// machine is busy). The game still takes exactly 60 steps a second.
//
// The time since the previous frame is added to what is owed; each whole
// step of it is taken, the rest carries over. A frame's own time wobbles (a
// callback runs a little early or late after the display's beat), so a step
// that is nearly due counts as due: the part not yet elapsed is owed back by
// the next frames. On a 60 Hz display every frame then takes exactly one
// step, and at 144 Hz the steps spread evenly over the frames, with never a
// burst; the long-run rate is exact either way. A display a little off 60 Hz
// (59.94) drifts against the game by a step every few seconds: the frame
// that makes the step up moves the threshold away for a while (hysteresis),
// so the frames after it, wobbling round that very threshold, do not take
// two steps and none in turn.
//
// A gap longer than kMaxGap (a hidden tab, whose frames the browser stops; a
// stall) is not made up: the frame after it takes one step, as after a
// Restart. A frame owing more than kMaxSteps (a machine too slow for 60
// steps) takes that many and forgets the rest: the game slows down rather
// than trying to catch up for ever.
#pragma once

#include <cstdint>

class TStepClock {
public:
    explicit TStepClock(int stepsPerSecond = 60);

    // The frame at `now` (ns, steady clock): how many steps to take.
    int StepsDue(int64_t now);
    // Nothing is owed from before `now` (after the game held its picture):
    // the next frame owes only the time from here.
    void Restart(int64_t now);

    static constexpr int64_t kMaxGap = 100'000'000;  // ns
    static constexpr int kMaxSteps = 4;
    // A step this close to due is taken now (a quarter of a step).
    static constexpr int64_t kSlackDivisor = 4;
    // How far the threshold moves after a frame of no step or of two.
    static constexpr int64_t kHysteresis = 2'000'000;

private:
    int64_t period_;    // ns per step
    int64_t slack_;     // period_ / kSlackDivisor
    int64_t last_ = -1; // the previous frame; -1 before the first
    int64_t owed_ = 0;  // ns of game time not yet stepped (may be a little negative)
    int64_t early_;     // a step is taken once owed_ reaches period_ - early_
};
