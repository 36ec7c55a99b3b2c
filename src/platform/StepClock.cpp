// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/StepClock.h"

TStepClock::TStepClock(int stepsPerSecond)
    : period_(1'000'000'000LL / stepsPerSecond), slack_(period_ / kSlackDivisor), early_(slack_) {}

int TStepClock::StepsDue(int64_t now) {
    const int64_t elapsed = last_ < 0 ? period_ : now - last_;
    last_ = now;
    // The first frame, and the first after a gap, take one step.
    owed_ = elapsed > kMaxGap || elapsed < 0 ? period_ : owed_ + elapsed;
    int steps = 0;
    while (owed_ >= period_ - early_ && steps < kMaxSteps) {
        owed_ -= period_;
        ++steps;
    }
    if (steps == kMaxSteps && owed_ > 0) {
        // What a slow machine could not step is dropped, not saved up.
        owed_ = 0;
    } else if (steps >= 2) {
        early_ = slack_ + kHysteresis; // a step was made up: owed_ is at the bottom
    } else if (steps == 0) {
        early_ = slack_ - kHysteresis; // one was put off: owed_ is at the top
    } else if (owed_ >= kHysteresis - slack_ && owed_ < period_ - slack_ - kHysteresis) {
        early_ = slack_; // clear of both ends again
    }
    return steps;
}

void TStepClock::Restart(int64_t now) {
    last_ = now;
    owed_ = 0;
    early_ = slack_;
}
