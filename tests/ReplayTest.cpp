// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Replays independent of cosmetics: the tint and the sparks draw from their
// own stream, so how long an earlier game lasted, or how many sparks it
// threw, never changes the board of a later one.
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

// What a game is dealt when it starts.
struct TDeal {
    int32_t lastRow = 0, startX = 0, startY = 0;
    float camX = 0, camY = 0;
    TGrid tiles{};
    bool operator==(const TDeal&) const = default;
};

TDeal DealOf(const TGame& g) { return {g.lastRow, g.startX, g.startY, g.camX, g.camY, g.tiles}; }

void ClickStartGame(THeadlessGame& t) {
    t.platform.MoveMouse(10, 500);
    t.platform.SetButton(true);
    t.Frame();
    t.platform.SetButton(false);
    t.platform.MoveMouse(780, 380);
    ASSERT_EQ(t.game->screenMode, 1);
}

// The first game: `frames` frames of play, steering round a square of four
// legs of `leg` frames each (0: standing still), then Escape unless it has
// ended. Returns the most sparks alive at once.
size_t PlayFirstGame(THeadlessGame& t, int frames, int leg) {
    const TKey legs[] = {TKey::D, TKey::W, TKey::A, TKey::S};
    size_t most = 0;
    for (int f = 0; f < frames && t.game->screenMode == 1; ++f) {
        if (leg > 0) {
            for (TKey k : legs) t.platform.SetKey(k, false);
            t.platform.SetKey(legs[(f / leg) % 4], true);
        }
        t.Frame();
        most = std::max(most, t.game->particles.size());
    }
    for (TKey k : legs) t.platform.SetKey(k, false);
    if (t.game->screenMode == 1) {
        t.platform.SetKey(TKey::Escape, true);
        t.Frame();
        t.platform.SetKey(TKey::Escape, false);
    }
    t.Frames(3); // a few menu frames
    return most;
}

TEST(Replay, SecondBoardDoesNotDependOnHowTheFirstGameWent) {
    THeadlessGame shortRun, longRun; // both seeded from the fake clock at 0
    ASSERT_TRUE(shortRun.started) << shortRun.error;
    ASSERT_TRUE(longRun.started) << longRun.error;

    ClickStartGame(shortRun);
    ClickStartGame(longRun);
    const TDeal firstDeal = DealOf(*shortRun.game);
    ASSERT_EQ(firstDeal, DealOf(*longRun.game)) << "the same seed deals the same first board";

    PlayFirstGame(shortRun, 50, 0);
    const size_t sparks = PlayFirstGame(longRun, 500, 24);
    EXPECT_GE(sparks, size_t(40)) << "the long game should have thrown many sparks (a death's burst at least)";
    EXPECT_NE(shortRun.game->cosmeticRandom.s, longRun.game->cosmeticRandom.s)
        << "the two first games should have drawn different amounts of cosmetics";

    ClickStartGame(shortRun);
    ClickStartGame(longRun);
    EXPECT_EQ(DealOf(*shortRun.game), DealOf(*longRun.game)) << "the second board must be the same";
    EXPECT_NE(DealOf(*shortRun.game), firstDeal) << "the second game should get a board of its own";
}

} // namespace
