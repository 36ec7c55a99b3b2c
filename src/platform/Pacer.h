// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Holds the game at 60 steps a second on a steady beat, and reads the
// player's hand as late as it can.
//
// Each step has a beat, the moment its picture is presented; beats are one
// period apart. Before a step the pacer sleeps until the beat minus a budget
// learned from recent steps (the time from waking to a drawn picture: the
// screen routine, the drawing, the lateness of the wake-up itself), plus a
// margin. The frame then runs, reading keys and mouse as it goes, the
// picture is drawn, and the pacer sleeps again until the beat before it is
// presented. So a key taken by the frame reaches the screen about a budget
// later, not a whole step, and presents land on the beat whatever the frame
// cost, as long as it fits the budget.
//
// A present that comes late (a slow frame, a busy machine) is not made up
// by a burst: the steps after it come at most kCatchUp sooner than a period
// each until the beat is back on the grid of exact 60 steps a second. After
// a stall (the end-of-game card, a suspended process) the beat starts again
// from the present, with nothing to make up. The pacer never spins: it only
// sleeps. A present may return at once (no vsync, as under Xvfb) or at the
// display's refresh (vsync): the beat alone decides the pace, so a faster
// display does not run the game faster.
#pragma once

#include <array>
#include <cstdint>

class TPacer {
public:
    explicit TPacer(int stepsPerSecond = 60);

    // --- The real clock ---------------------------------------------------
    // Before a step's frame: sleeps until its beat minus the budget. Sleeps
    // exactly once a step with an absolute SleepUntilNanoseconds (Clock.h),
    // even when the time is already past (the benchmarks count steps by that
    // call; the other sleeps here are relative and do not count).
    void WaitForFrame();
    // The step's picture is drawn and about to be presented: learns what the
    // frame cost, then (when `present`) sleeps until the beat. Then books the
    // next beat. Call once per present, or once per step that presents nothing.
    void WaitForBeat(bool present);

    // --- The logic on its own, for tests (times in ns, steady clock) --------
    // A step begins at `now`: returns the time to wake at (may be <= now).
    int64_t FrameStart(int64_t now);
    // The picture is ready at `now`: learns the frame's cost (if a FrameStart
    // began it) and returns the beat to present at (may be <= now).
    int64_t FrameReady(int64_t now);
    // The present was issued (or skipped) at `now`: books the next beat.
    void StepDone(int64_t now);
    // What a frame is given now, from waking to its picture.
    int64_t Budget() const;

    static constexpr int64_t kMargin = 1'500'000;      // beyond the recent worst
    static constexpr int64_t kFirstBudget = 4'000'000; // before anything is learnt
    static constexpr int64_t kMinBudget = 2'000'000;
    // The most a step comes sooner than a period, paying back a late
    // present: at most 5 % faster, never a burst.
    static constexpr int64_t kCatchUp = 900'000;
    // A present later than this behind the grid is a stall: not made up.
    static constexpr int64_t kMaxLag = 100'000'000;

private:
    int64_t period_;           // ns per step
    int64_t beat_ = -1;        // the current step's beat; -1 before the first
    int64_t grid_ = -1;        // where it would be at exactly 60 steps a second
    int64_t wake_ = -1;        // when the current frame was meant to start; -1: none
    std::array<int64_t, 60> costs_{}; // a second of recent frame costs
    int costCount_ = 0, costNext_ = 0;
};
