// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The parts of the file services that are the same on every system, built
// on each system's own.
#include "platform/Files.h"

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    // Another save of the same file takes milliseconds; five seconds of it
    // means something is stuck.
    const auto sameBytes = [&bytes](std::string& out, std::string&) {
        out = bytes;
        return true;
    };
    const TReplaceOutcome outcome = ReplaceFileInTurn(path, sameBytes, 5000, error);
    if (outcome == TReplaceOutcome::Busy) error = "another save of this file is still going on";
    return outcome == TReplaceOutcome::Replaced;
}
