// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The random streams must deal the same games on every compiler and machine.
#include <gtest/gtest.h>

#include <set>

#include "game/Random.h"

TEST(Random, FixedSeedGivesTheRecordedSequence) {
    // Recorded once; a change of generator or seeding changes every recorded game.
    TRandom r;
    r.Seed(1);
    EXPECT_EQ(r.Next(), 12966619160104079557ull);
    EXPECT_EQ(r.Next(), 9600361134598540522ull);
    EXPECT_EQ(r.Next(), 10590380919521690900ull);
    TRandom q;
    q.Seed(2026);
    // Each Int(1, 10) advances q, so this order is part of the record, and the Real draw below
    // checks q's state after these eight.
    const int32_t expected[] = {10, 3, 9, 7, 5, 7, 3, 10};
    for (int32_t v : expected) EXPECT_EQ(q.Int(1, 10), v);
    EXPECT_DOUBLE_EQ(q.Real(0, 3), 2.5830378980363764);
}

TEST(Random, IntegersCoverTheInclusiveRangeAndNothingElse) {
    struct TRange { int32_t low, high; };
    for (TRange range : {TRange{1, 10}, TRange{1, 40}, TRange{-400, 400}, TRange{0, 0}, TRange{40, 255},
                         TRange{INT32_MIN, INT32_MAX}}) {
        TRandom r;
        // The same seed for every range, so a failing range repeats exactly.
        r.Seed(7);
        std::set<int32_t> seen;
        for (int k = 0; k < 20000; ++k) {
            const int32_t v = r.Int(range.low, range.high);
            ASSERT_GE(v, range.low);
            ASSERT_LE(v, range.high);
            seen.insert(v);
        }
        // The width is taken in int64 because INT32_MAX minus INT32_MIN is 4294967295, which
        // overflows int32. Below 1000 values, 20000 draws must hit every one: 801 for -400..400,
        // and 1 for 0..0.
        if (int64_t(range.high) - range.low < 1000) {
            EXPECT_EQ(int64_t(seen.size()), int64_t(range.high) - range.low + 1) << range.low << ".." << range.high;
        }
    }
}

TEST(Random, RealsStayInTheHalfOpenRange) {
    TRandom r;
    r.Seed(9);
    // These start outside -5..5, so the first draw replaces both.
    double lowest = 10, highest = -10;
    for (int k = 0; k < 100000; ++k) {
        const double v = r.Real(-5, 5);
        ASSERT_GE(v, -5.0);
        ASSERT_LT(v, 5.0);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // Both ends coming within 0.01 of the bounds shows that the whole width is used.
    EXPECT_LT(lowest, -4.99);
    EXPECT_GT(highest, 4.99);
}
