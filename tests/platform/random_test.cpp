#include "platform/random.h"

#include <gtest/gtest.h>

TEST(Random, SequenceFromSeedOneIsTheScriptsReferenceSequence) {
    SeedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) EXPECT_EQ(NextRandom(), value);
}

TEST(Random, RandomBelowTakesTheRemainderAndZeroForZero) {
    SeedRandom(1);
    EXPECT_EQ(RandomBelow(7), 41 % 7);
    EXPECT_EQ(RandomBelow(0), 0);             // no division; 18467 is drawn all the same
    EXPECT_EQ(RandomBelow(100), 6334 % 100);
    EXPECT_EQ(RandomBelow(-10), 26500 % -10); // C remainder: the sign of the drawn value
    EXPECT_EQ(RandomBelow(1), 0);
}
