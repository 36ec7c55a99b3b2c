// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The game's random sources. A small generator of our own (splitmix64
// seeding xoshiro256**) so the same seed gives the same game on every
// compiler and machine.
//
// Two streams, seeded together at start-up from the millisecond clock
// (SeedStreams), so that what only decorates a game never changes what
// decides one:
//   TGame::gameRandom      what decides a game: the start point (StartUp and
//                          the menu's START GAME) and the board with its
//                          goal (NewBoard). A board depends only on the seed
//                          and on the games started before it.
//   TGame::cosmeticRandom  what only decorates it: the figure's tint
//                          (PlayFrame) and the sparks (SpawnParticles). How
//                          long a game lasts, or how many sparks it throws,
//                          never reaches the next board.
// Nothing else draws from either.
#pragma once

#include <cstdint>

struct TRandom {
    uint64_t s[4] = {0, 0, 0, 0};

    void Seed(uint64_t seed);
    uint64_t Next();
    // Uniform integer in [low, high], both included; low when high < low.
    int32_t Int(int32_t low, int32_t high);
    // Uniform real in [low, high).
    double Real(double low, double high);
};

// Seeds both streams from one seed (the clock at start-up).
void SeedStreams(uint64_t seed, TRandom& gameRandom, TRandom& cosmeticRandom);
