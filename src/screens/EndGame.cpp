// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The end of a game: a win goes into the best scores and the file, then the
// result card (black on white) stays for 2.5 seconds before the menu.
#include "game/Game.h"
#include "records/HighScores.h"
#include "screens/Screens.h"

namespace {

constexpr uint32_t kCardMilliseconds = 2500; // how long the result card shows

} // namespace

void EndGame(TGame& game, TPlatform& platform) {
    const int32_t row = int32_t(game.playerRow), col = int32_t(game.playerCol);
    const bool won = game.tiles[row][col] == kGoal;
    if (won) {
        for (int k = 0; k < 4; ++k)
            if (game.modeFlags[k] == 1) RecordWin(game, k, game.score);
        SaveHighScores(game); // after every win, even when no best was beaten
        game.scoreSaveTriedAt = platform.Milliseconds();
    }
    platform.FillRect(0, 0, game.screenWidth, game.screenHeight);
    platform.SetColor(0, 0, 0);
    platform.SetScale(5, 5);
    const double x = game.screenWidth / 2 - 200, y = game.screenHeight / 2 - 32;
    platform.DrawText(x, y, "GAME OVER");
    platform.DrawText(x, y + 64, game.lives > 0 ? "SCORES: " + std::to_string(game.score) : "YOU FAILED!");
    platform.SetScale(1, 1);
    platform.SetColor(255, 255, 255);
    platform.Present();
    // Nothing is read or drawn while the card shows; keys still held when it
    // ends are seen by the next frame's queries. A save waiting for another
    // process's lock goes on being tried meanwhile, in steps of its retry.
    // (The platform decides how it waits: the desktop sleeps, the browser's
    // page holds its frames back and the frames after it try the save.)
    platform.HoldPicture(kCardMilliseconds, kScoreSaveRetryMilliseconds,
                         [&] { KeepSavingHighScores(game, platform.Milliseconds()); });
    // The one frame between the card and the menu starts from black.
    platform.Clear();
    game.screenMode = 0;
}
