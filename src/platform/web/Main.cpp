// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// ZEP in a web page: the game starts as on the desktop, then the browser's
// animation frames run it (WebPlatform.h) after main has returned.
#include "game/Game.h"
#include "game/StartUp.h"
#include "platform/Process.h"
#include "platform/web/WebPlatform.h"

int main() {
    // Both live as long as the page: the frames run them after main returns.
    auto* game = new TGame;
    auto* platform = new TWebPlatform;
    std::string error;
    const std::string folder = ProgramFolder(error);
    if (folder.empty() || !StartUp(*game, *platform, folder, error)) {
        ReportStartUpError(error);
        return 1;
    }
    platform->RunSteps([game, platform] {
        RunFrame(*game, *platform);
        return game->running;
    });
    return 0;
}
