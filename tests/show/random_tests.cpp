#include "show/random.h"

#include <gtest/gtest.h>

namespace {

TEST(ShowRandom, SequenceFromStateOne) {
    // state 1 -> 22695478 (0x015A4E36): bits 16..30 = 0x015A = 346.
    uint32_t state = 1;
    EXPECT_EQ(show::nextRandom(state), 346);
    EXPECT_EQ(state, 22695478u);
    // The next state wraps modulo 2^32; bit 31 never reaches the result.
    const uint32_t expected = uint32_t(uint64_t(22695478u) * 22695477u + 1u);
    EXPECT_EQ(show::nextRandom(state), int16_t((expected >> 16) & 0x7FFF));
    for (int i = 0; i < 1000; ++i) {
        const int16_t r = show::nextRandom(state);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

}  // namespace
