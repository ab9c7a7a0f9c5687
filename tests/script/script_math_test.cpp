/*
 * Checks that script truth and remainder work on floats cut to integers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "script/script_math.h"

// Truncation itself is the engine-wide helper, tested with it.
TEST(ScriptMath, TruthIsByTruncation) {
    EXPECT_FALSE(ScriptTruth(0.5f));
    EXPECT_TRUE(ScriptTruth(-1.0f));
    EXPECT_TRUE(ScriptTruth(std::nanf("")));
}

TEST(ScriptMath, RemainderTruncatesBothSidesAndNeverTraps) {
    struct Case { float a, b, expected; };
    // 7.9 and 2.5 become 7 % 2 = 1. A divisor of 0.5 cuts to 0 and yields 0. NaN becomes
    // INT32_MIN, and -2147483648 % 3 is -2.
    const Case cases[] = {{7, 3, 1},   {-7, 3, -1}, {7, -3, 1},   {-7, -3, -1}, {7.9f, 2.5f, 1}, {5, 0, 0},
                          {5, 0.5f, 0}, {-2147483648.0f, -1, 0}, {std::nanf(""), 3, -2}, {3, std::nanf(""), 3}};
    for (const Case& c : cases) EXPECT_EQ(ScriptRemainder(c.a, c.b), c.expected) << c.a << " % " << c.b;
    EXPECT_EQ(ScriptRemainderBy(-7.0f, 3), -1.0f);
}
