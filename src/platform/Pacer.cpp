// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/Pacer.h"

#include <algorithm>

#include "platform/Clock.h"

TPacer::TPacer(int stepsPerSecond) : period_(1'000'000'000LL / stepsPerSecond) {}

int64_t TPacer::Budget() const {
    if (costCount_ == 0) return kFirstBudget;
    // The sixth worst of the last second (its 90th percentile): a frame that
    // costs more for a while (H showing every bomb, a burst of sparks) makes
    // its beat, while the hiccups of a busy machine (another program taking
    // the processor for a few ms) do not make every frame read its keys
    // earlier; the few frames they delay are paid back as for any late one.
    std::array<int64_t, 6> worst{};
    for (int k = 0; k < costCount_; ++k) {
        int64_t c = costs_[size_t(k)];
        for (int64_t& w : worst)
            if (c > w) std::swap(c, w);
    }
    const int64_t cost = worst[size_t(std::min(costCount_, int(worst.size())) - 1)];
    // Never more than most of a step: the frame must still start after the
    // previous present.
    return std::clamp(cost + kMargin, kMinBudget, period_ - kCatchUp);
}

int64_t TPacer::FrameStart(int64_t now) {
    const int64_t budget = Budget();
    if (beat_ < 0) beat_ = grid_ = now + budget;
    // The cost runs from the planned wake-up, so a late wake-up is learnt
    // too; a frame that could only start later starts its count then.
    wake_ = std::max(beat_ - budget, now);
    return beat_ - budget;
}

int64_t TPacer::FrameReady(int64_t now) {
    if (wake_ >= 0) {
        costs_[size_t(costNext_)] = now - wake_;
        costNext_ = (costNext_ + 1) % int(costs_.size());
        costCount_ = std::min(costCount_ + 1, int(costs_.size()));
        wake_ = -1;
    }
    if (beat_ < 0) beat_ = grid_ = now;
    return beat_;
}

void TPacer::StepDone(int64_t now) {
    // The grid holds the beats of an exact 60 steps a second. A present that
    // came late leaves a debt to it, paid back by presenting at most kCatchUp
    // early each step until the beats are on the grid again: no interval is
    // ever much shorter than a period, and the game keeps 60 steps a second.
    // A debt larger than kMaxLag (the end-of-game card, a stall) is dropped:
    // the grid starts again from this present, with no rush to make it up.
    if (now - grid_ > kMaxLag) grid_ = now;
    grid_ += period_;
    beat_ = std::max(grid_, now + period_ - kCatchUp);
}

void TPacer::WaitForFrame() {
    const int64_t now = SteadyNanoseconds();
    const int64_t wake = FrameStart(now);
    SleepUntilNanoseconds(std::max(wake, now)); // once a step, even when already due
}

void TPacer::WaitForBeat(bool present) {
    const int64_t beat = FrameReady(SteadyNanoseconds());
    if (present) {
        // Relative, so that only WaitForFrame's sleep marks a step.
        for (int64_t left = beat - SteadyNanoseconds(); left > 0; left = beat - SteadyNanoseconds())
            SleepForNanoseconds(left);
    }
    StepDone(SteadyNanoseconds());
}
