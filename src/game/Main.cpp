// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// ZEP: steer the figure across the board, mind the hidden bombs, reach the goal.
#include <memory>

#include "game/Game.h"
#include "game/StartUp.h"
#include "platform/Process.h"
#include "platform/sdl/SdlPlatform.h"

int main() {
    auto game = std::make_unique<TGame>();
    TSdlPlatform platform;
    std::string error;
    const std::string folder = ProgramFolder(error);
    if (folder.empty()) {
        ReportStartUpError(error);
        return 1;
    }
    if (!StartUp(*game, platform, folder, error)) {
        ReportStartUpError(error);
        return 1;
    }
    RunFrameLoop(*game, platform);
    return 0;
}
