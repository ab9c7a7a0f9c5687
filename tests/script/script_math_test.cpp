/*
 * Checks the script language's truth test and remainder, which truncate their operands to int32
 * first. Fixed cases pin the edge results; then RemainderByConstant, built once per divisor, is
 * held against the dividing function over numerators from a fixed seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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
    // NaN truncates to INT32_MIN, hence -2147483648 % 3 = -2 and 3 % -2147483648 = 3. A divisor of
    // 0.5 becomes 0 and yields 0. INT32_MIN % -1 has a quotient beyond int32, yet must give 0.
    const Case cases[] = {{7, 3, 1},   {-7, 3, -1}, {7, -3, 1},   {-7, -3, -1}, {7.9f, 2.5f, 1}, {5, 0, 0},
                          {5, 0.5f, 0}, {-2147483648.0f, -1, 0}, {std::nanf(""), 3, -2}, {3, std::nanf(""), 3}};
    for (const Case& c : cases) EXPECT_EQ(ScriptRemainder(c.a, c.b), c.expected) << c.a << " % " << c.b;
    EXPECT_EQ(ScriptRemainderBy(-7.0f, 3), -1.0f);
}

// The multiply-based remainder agrees with the dividing one bit for bit, across both signs, the
// divisors with special cases (0, 1, -1, INT32_MIN) and numerators up to the int32 range.
TEST(ScriptMath, RemainderByAConstantAgreesWithTheDivision) {
    const std::int32_t divisors[] = {0, 1, -1, 2, -2, 3, 7, -7, 10, 1000, 65536, 65537, 16777217,
                                     2147483647, -2147483647, INT32_MIN};
    std::vector<float> numerators = {0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 6.0f, -6.0f, 7.0f, -7.0f, 16777216.0f,
                                     -16777216.0f, 2147483520.0f, -2147483648.0f, 3e9f, -3e9f, std::nanf(""), INFINITY,
                                     -INFINITY};
    std::uint32_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1664525u + 1013904223u;
        const float scale = (i % 3 == 0) ? 1.0f : (i % 3 == 1) ? 1000.0f : 3e6f;
        // The upper 24 bits fit a float exactly and map to [-1, 1), so the scales reach 1000, a
        // million and 3e9, the last beyond int32.
        numerators.push_back((static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 2.0f * scale * 1000.0f);
    }
    for (std::int32_t b : divisors) {
        const RemainderByConstant remainder(b);
        for (float a : numerators) {
            const float expected = ScriptRemainderBy(a, b), got = remainder.Of(a);
            // Comparing bytes tells -0.0 from 0.0, which == would not.
            EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << a << " % " << b << ": " << got;
        }
    }
}
