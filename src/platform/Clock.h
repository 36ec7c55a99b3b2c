// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The steady clock and the sleeps the pacer is made of. One implementation
// per operating system (posix/, win32/, ...), chosen by the build.
#pragma once

#include <cstdint>

// Steady clock in nanoseconds (since an arbitrary start, never going back).
int64_t SteadyNanoseconds();

// Sleeps until the steady clock reads `until` (at once when it is past),
// waking as close to it as the system can; a signal does not cut it short.
void SleepUntilNanoseconds(int64_t until);

// Sleeps for about `nanoseconds` (nothing for 0 or less); may return early
// after a signal.
void SleepForNanoseconds(int64_t nanoseconds);
