// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The isometric mapping and board building.
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "board/Board.h"
#include "board/Iso.h"
#include "game/Game.h"

namespace {

// One mapping case: the camera offset, the last row and column index of the board, a screen point,
// and the cell expected under it; what names the case in output and test names.
struct TMapCase {
    const char* what;
    float camX, camY;
    int32_t last;
    int32_t sx, sy;
    int32_t row, col;
};

// GoogleTest finds this overload and prints a failing parameter by its description instead of its
// raw bytes.
void PrintTo(const TMapCase& c, std::ostream* os) { *os << c.what; }

class MappingCases : public testing::TestWithParam<TMapCase> {};

TEST_P(MappingCases, GivesTheCellUnderThePoint) {
    const TMapCase& c = GetParam();
    EXPECT_EQ(ScreenToRow(c.sx, c.sy, c.camX, c.camY, c.last), c.row) << c.what;
    EXPECT_EQ(ScreenToCol(c.sx, c.sy, c.camX, c.camY, c.last), c.col) << c.what;
}

// The cases pin truncation toward zero rather than floor, and clamping into 0 to last. For
// example, sx 64, sy 0 gives a row quotient of -1, which clamps to row 0. With last 0, every point
// maps to cell (0, 0).
INSTANTIATE_TEST_SUITE_P(
    Iso, MappingCases,
    testing::Values(
        TMapCase{"origin", 0, 0, 20, 0, 0, 0, 0},
        TMapCase{"centre of cell (0, 0)", 0, 0, 20, 0, 16, 0, 0},
        // (2y - x) / 64 = -0.9 truncates to 0 like 0.5 does; floor would give -1.
        TMapCase{"row quotient -0.9", 0, 0, 20, 0, -29, 0, 0},
        TMapCase{"row quotient 0.5", 0, 0, 20, 0, 16, 0, 0},
        TMapCase{"row quotient -1 clamps to 0", 0, 0, 20, 64, 0, 0, 1},
        TMapCase{"row quotient -35 clamps to 0, column 35 to 20", 0, 0, 20, 2240, 0, 0, 20},
        TMapCase{"row quotient exactly 20", 0, 0, 20, 0, 640, 20, 20},
        TMapCase{"row quotient 35.7", 0, 0, 20, 0, 1142, 20, 20},
        TMapCase{"far right gives lastCol", 0, 0, 20, 100000, 0, 0, 20},
        TMapCase{"no board: always 0", 0, 0, 0, 700, 500, 0, 0},
        TMapCase{"no board, far away", -400, -300, 0, -9999, 9999, 0, 0},
        TMapCase{"camera moves the board", 32, 16, 20, 0, 0, 0, 1},
        TMapCase{"fractional camera", -0.5f, 0.25f, 50, 400, 300, 3, 15},
        TMapCase{"just above the next row", 0, 0, 20, 0, 31, 0, 0},
        TMapCase{"bottom vertex belongs to the next cells", 0, 0, 20, 0, 32, 1, 1}),
    [](const testing::TestParamInfo<TMapCase>& info) { return CaseName(info.index, info.param.what); });

// Every cell's top vertex, and points inside its diamond, map back to it,
// with the camera put so that the vertex sits at the screen centre.
TEST(Iso, EveryCellOfTheLargestBoardMapsBack) {
    // Indices run from 0 to n inclusive, so 51 by 51 cells are checked.
    const int32_t n = 50;
    for (int32_t i = 0; i <= n; ++i) {
        for (int32_t j = 0; j <= n; ++j) {
            const float camX = float(CellWorldX(i, j) - 400), camY = float(CellWorldY(i, j) - 300);
            // The points are the vertex itself, points 16 below it and to the left and right, and
            // a point 31 below it. That last one is just short of the bottom vertex at 32, which
            // belongs to the next cells.
            const int32_t inside[][2] = {{400, 300}, {400, 316}, {370, 315}, {430, 315}, {400, 331}};
            for (const auto& p : inside) {
                ASSERT_EQ(ScreenToRow(p[0], p[1], camX, camY, n), i) << i << "," << j << " at " << p[0] << "," << p[1];
                ASSERT_EQ(ScreenToCol(p[0], p[1], camX, camY, n), j) << i << "," << j << " at " << p[0] << "," << p[1];
            }
        }
    }
}

// A game record with a board of size n whose start cell is under the centre.
std::unique_ptr<TGame> GameWithBoard(int32_t n, uint64_t seed, int32_t startX, int32_t startY) {
    auto game = std::make_unique<TGame>();
    // Seeding makes each board reproducible, since NewBoard draws every cell from gameRandom.
    game->gameRandom.Seed(seed);
    game->lastRow = game->lastCol = n;
    // This camera puts the world point (startX, startY) under the screen centre (400, 300); the
    // tests then expect NewBoard to record that point as the start.
    game->camX = float(startX - 400);
    game->camY = float(startY - 300);
    NewBoard(*game);
    return game;
}

class BoardSizes : public testing::TestWithParam<int32_t> {};

// For 300 seeds per size, a fresh board has 3 lives, score 0 and every cell unvisited. Every ring
// cell is a bomb except the single goal.
TEST_P(BoardSizes, RingIsAllBombsAndStartIsFloorOnEveryBoard) {
    const int32_t n = GetParam();
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        // A start point inside the board, as the menu would place it.
        const int32_t startX = int32_t(seed % 17) * n / 20 - 4 * n, startY = 9 * n;
        // Example for n = 20 and seed 5: startX = 5 * 20 / 20 - 80 = -75 and startY = 180, so the
        // start point moves with the seed while staying within the span the menu uses.
        auto game = GameWithBoard(n, seed, startX, startY);
        const TGame& g = *game;
        EXPECT_EQ(g.lives, 3);
        EXPECT_EQ(g.score, 0);
        EXPECT_EQ(g.startX, startX);
        EXPECT_EQ(g.startY, startY);
        int goals = 0;
        for (int32_t i = 0; i <= n; ++i) {
            for (int32_t j = 0; j <= n; ++j) {
                const int32_t t = g.tiles[i][j];
                ASSERT_EQ(g.marks[i][j], kUnvisited);
                ASSERT_TRUE(t >= kFloor && t <= kHelper);
                goals += t == kGoal;
                const bool ring = i == 0 || j == 0 || i == n || j == n;
                if (ring && t != kGoal) {
                    ASSERT_EQ(t, kBomb) << "seed " << seed << " cell " << i << "," << j;
                }
            }
        }
        EXPECT_EQ(goals, 1) << "seed " << seed;
        // The cell under the screen centre is the start cell, which must be floor or the goal.
        const int32_t sr = ScreenToRow(g, 400, 300), sc = ScreenToCol(g, 400, 300);
        EXPECT_TRUE(g.tiles[sr][sc] == kFloor || g.tiles[sr][sc] == kGoal) << "seed " << seed;
    }
}

TEST_P(BoardSizes, ConsumesTwoDrawsPerCellAndTwoForTheGoal) {
    const int32_t n = GetParam();
    auto game = GameWithBoard(n, 42, 0, 9 * n);
    TRandom expected;
    expected.Seed(42);
    // Replays the draws NewBoard should make: two per cell, so 882 for n = 20, then two more to
    // place the goal. Matching the next value proves there is no extra or missing draw.
    for (int32_t k = 0; k < 2 * (n + 1) * (n + 1); ++k) expected.Int(1, 10);
    expected.Int(0, n);
    expected.Int(0, n);
    EXPECT_EQ(expected.Next(), game->gameRandom.Next());
}

INSTANTIATE_TEST_SUITE_P(Board, BoardSizes, testing::Values(20, 30, 40, 50));

TEST(Board, InnerCellsAreBombsAndHelpersInTheirProportions) {
    const int32_t n = 50;
    long bombs = 0, helpers = 0, cells = 0;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        auto game = GameWithBoard(n, seed, 0, 9 * n);
        const int32_t sr = ScreenToRow(*game, 400, 300), sc = ScreenToCol(*game, 400, 300);
        for (int32_t i = 1; i < n; ++i) {
            for (int32_t j = 1; j < n; ++j) {
                const int32_t t = game->tiles[i][j];
                // Ring cells, the goal and the start cell are fixed by the rules, so only the
                // randomly chosen inner cells enter the proportions.
                if (t == kGoal || (i == sr && j == sc)) continue;
                ++cells;
                bombs += t == kBomb;
                helpers += t == kHelper;
            }
        }
    }
    // The expected shares are 39/400 = 0.0975 bombs and 1/40 = 0.025 helpers, measured over about
    // 480,000 cells.
    EXPECT_NEAR(double(bombs) / cells, 39.0 / 400, 0.003);
    EXPECT_NEAR(double(helpers) / cells, 1.0 / 40, 0.0015);
}

TEST(Board, CellsBeyondASmallerBoardKeepTheirOldValues) {
    auto game = GameWithBoard(50, 3, 0, 450);
    // Snapshot of the full size-50 board, taken to compare against after rebuilding a smaller one
    // over it.
    const TGrid before = game->tiles;
    game->marks[45][45] = kVisited;
    game->lastRow = game->lastCol = 20;
    game->camX = -400;
    // Puts world point (0, 180), that is 9 * 20, under the centre, the same start placement the
    // size-20 boards use.
    game->camY = 180 - 300;
    NewBoard(*game);
    for (int32_t i = 0; i < kGridSize; ++i)
        for (int32_t j = 0; j < kGridSize; ++j)
            if (i > 20 || j > 20) {
                // NewBoard writes only rows and columns 0 to 20; everything beyond keeps the
                // size-50 values.
                ASSERT_EQ(game->tiles[i][j], before[i][j]) << i << "," << j;
            }
    // Marks outside the smaller board are not cleared either.
    EXPECT_EQ(game->marks[45][45], kVisited);
}

} // namespace
