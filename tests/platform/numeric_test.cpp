#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/numeric.h"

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

TEST(TextureIndex, OnlyTheTableRange) {
    EXPECT_TRUE(IsTextureIndex(0));
    EXPECT_TRUE(IsTextureIndex(254));
    EXPECT_FALSE(IsTextureIndex(255));
    EXPECT_FALSE(IsTextureIndex(-1));
}
