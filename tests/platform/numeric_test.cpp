/*
 * Checks the edges of the number conversions and of the texture index range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/numeric.h"

// 2147483520 is the largest float below 2^31. For -2147483648.0f the exact result equals the
// out-of-range answer, so INT32_MIN alone doesn't tell a caller which case occurred.
TEST(TruncToInt, TowardZeroAndIntMinOutsideTheRange) {
    struct Case { float value; std::int32_t expected; };
    const Case cases[] = {
        {2.9f, 2}, {-2.9f, -2}, {0.5f, 0}, {-0.5f, 0}, {2147483520.0f, 2147483520},
        {2147483648.0f, INT32_MIN}, {-2147483648.0f, INT32_MIN}, {-3e9f, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MIN}, {std::nanf(""), INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TruncToInt(c.value), c.expected);
    }
}

// For example, -32769 ends in the bits 0x7FFF and becomes 32767, while 65535 ends in 0xFFFF and
// becomes -1.
TEST(WrapToInt16, KeepsTheLowSixteenBitsAsASignedNumber) {
    struct Case { std::int64_t value; std::int16_t expected; };
    const Case cases[] = {
        {0, 0}, {32767, 32767}, {32768, -32768}, {65535, -1}, {65536, 0}, {65537, 1},
        {-1, -1}, {-32768, -32768}, {-32769, 32767}, {INT32_MIN, 0}, {INT32_MAX, -1},
        {std::int64_t(INT32_MIN) - 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(WrapToInt16(c.value), c.expected);
    }
}

TEST(TextureIndex, OnlyTheTableRange) {
    EXPECT_TRUE(IsTextureIndex(0));
    EXPECT_TRUE(IsTextureIndex(254));
    EXPECT_FALSE(IsTextureIndex(255));
    EXPECT_FALSE(IsTextureIndex(-1));
}
