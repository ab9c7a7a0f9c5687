/*
 * Checks the arithmetic behind lightmap baking, with no GL context needed. Triangles are packed in
 * pairs into square cells: PlaceCells tries a given number of columns and reports whether the
 * result fits, and LayOutLightmap starts from LayoutColumns and takes more columns when that grid
 * does not fit. ShrinkCells then pulls the corners inward, and fitting is judged on the shrunk
 * cells. The remaining tests cover turning averaged light into stored bytes, sample counts and
 * buffer sizes near the 64-bit limit, file names and progress text.
 */
#include "lighting/radiosity_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {
// (u, v) of corner c of triangle t.
std::pair<int, int> Corner(const std::vector<std::int32_t>& coords, int t, int c) {
    // A triangle takes 12 integers, four per corner, of which u and v are the first two. Corner 2
    // of triangle 1 is therefore at 12 + 8 = 20 and 21.
    return {coords[12 * std::size_t(t) + 4 * std::size_t(c)], coords[12 * std::size_t(t) + 4 * std::size_t(c) + 1]};
}
}

TEST(RadiosityLayout, ColumnsRoundUpWhenHalfTheRootHasAFraction) {
    struct Case { int triangles, columns; };
    // Neighbouring counts pin where a column is added: 7 triangles give 2 columns and 8 give 3, 16
    // give 3 and 17 give 4, 31 give 4 and 32 give 5.
    const Case cases[] = {{1, 2}, {2, 2}, {3, 2}, {5, 2}, {7, 2}, {8, 3}, {13, 3}, {16, 3}, {17, 4}, {31, 4}, {32, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triangles);
        EXPECT_EQ(LayoutColumns(c.triangles), c.columns);
    }
}

TEST(RadiosityLayout, PairsShareACellOneTexelWiderThanTheGridStep) {
    std::vector<std::int32_t> coords;
    ASSERT_TRUE(PlaceCells(2, 256, 2, coords));
    ASSERT_EQ(coords.size(), 24u);
    // A = 128: the even triangle spans 129 texels from the top-left, the odd one fills the rest.
    EXPECT_EQ(Corner(coords, 0, 0), std::make_pair(0, 129));
    EXPECT_EQ(Corner(coords, 0, 1), std::make_pair(129, 129));
    EXPECT_EQ(Corner(coords, 0, 2), std::make_pair(0, 0));
    EXPECT_EQ(Corner(coords, 1, 0), std::make_pair(129, 1));
    EXPECT_EQ(Corner(coords, 1, 1), std::make_pair(1, 1));
    EXPECT_EQ(Corner(coords, 1, 2), std::make_pair(129, 129));
    for (int t = 0; t < 2; ++t)
        for (int c = 0; c < 3; ++c) {
            // The last two values of each corner are 0 and the lightmap's edge length, the same
            // for every corner.
            EXPECT_EQ(coords[12 * std::size_t(t) + 4 * std::size_t(c) + 2], 0);
            EXPECT_EQ(coords[12 * std::size_t(t) + 4 * std::size_t(c) + 3], 256);
        }
    // The row is full after one pair (129 + 128 > 256): the next pair starts at v = 129 and its
    // top row at 257 is pulled to 256 by the shrink, so it still fits; a third row would not.
    ASSERT_TRUE(PlaceCells(3, 256, 2, coords));
    EXPECT_EQ(Corner(coords, 2, 0), std::make_pair(0, 257));
    EXPECT_EQ(Corner(coords, 2, 2), std::make_pair(0, 128));
    EXPECT_FALSE(PlaceCells(5, 256, 2, coords));
    ASSERT_TRUE(PlaceCells(5, 256, 3, coords));
    // Three columns make the step 256 / 3 = 85 whole texels and the cell 86 wide, so the second
    // pair starts at u = 86 in the first row, whose bottom is v = 86.
    EXPECT_EQ(Corner(coords, 2, 0), std::make_pair(86, 86));
}

TEST(RadiosityLayout, EveryLayoutStaysInsideAndThoseThatFitAreUnchanged) {
    for (int size : {64, 250, 256, 1024}) {
        for (int triangles = 1; triangles <= 400; ++triangles) {
            SCOPED_TRACE(std::to_string(size) + " texels, " + std::to_string(triangles) + " triangles");
            std::vector<std::int32_t> laid, grid;
            const bool gridFits = PlaceCells(triangles, size, LayoutColumns(triangles), grid);
            // A refusal is acceptable only where the plain grid fails too; more columns may rescue
            // a layout but must not lose one.
            if (!LayOutLightmap(triangles, size, laid)) {
                EXPECT_FALSE(gridFits);
                continue;
            }
            ASSERT_EQ(laid.size(), 12 * std::size_t(triangles));
            // The shrink works in place, so it runs on a copy and the unshrunk layout can still be
            // compared with the grid.
            std::vector<std::int32_t> drawn = laid;
            ShrinkCells(drawn);
            EXPECT_TRUE(CellsFit(drawn, size));
            if (gridFits) {
                EXPECT_EQ(laid, grid);
            }
        }
    }
    // The grid alone puts these outside a 256-texel lightmap; the layout takes another column.
    for (int triangles : {5, 6, 7, 13, 14, 15, 16}) {
        SCOPED_TRACE(triangles);
        std::vector<std::int32_t> coords;
        EXPECT_FALSE(PlaceCells(triangles, 256, LayoutColumns(triangles), coords));
        EXPECT_TRUE(LayOutLightmap(triangles, 256, coords));
    }
    // These touch texel row 256 only before the shrink: the grid fits and is kept as it is, so
    // 3 triangles get cells of 128 texels, not 85.
    for (int triangles : {3, 4, 19, 20, 21, 22, 23, 24, 99, 100, 105, 111, 112}) {
        SCOPED_TRACE(triangles);
        std::vector<std::int32_t> grid, laid;
        EXPECT_TRUE(PlaceCells(triangles, 256, LayoutColumns(triangles), grid));
        ASSERT_TRUE(LayOutLightmap(triangles, 256, laid));
        EXPECT_EQ(laid, grid);
    }
    std::vector<std::int32_t> three;
    ASSERT_TRUE(LayOutLightmap(3, 256, three));
    EXPECT_EQ(Corner(three, 0, 1), std::make_pair(129, 129));
}

TEST(RadiosityLayout, CellsBelowTwoTexelsAreRefused) {
    struct Case { int triangles, size; bool fits; };
    // One triangle uses 2 columns, so 3 texels give cells of 3 / 2 = 1 and are refused, while 4
    // texels give exactly 2 and pass. Zero triangles and sizes of zero or less are refused as
    // well.
    const Case cases[] = {{1, 1, false}, {1, 3, false}, {1, 4, true}, {100, 8, false}, {0, 256, false},
                          {2, 0, false}, {2, -5, false}, {60000, 256, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.triangles) + " in " + std::to_string(c.size));
        std::vector<std::int32_t> coords;
        EXPECT_EQ(LayOutLightmap(c.triangles, c.size, coords), c.fits);
        if (!c.fits) {
            // A refused layout hands back no coordinates, so a caller cannot pick up a partial
            // one.
            EXPECT_TRUE(coords.empty());
        }
    }
}

TEST(RadiosityLayout, ShrinkMovesEveryCornerOneTexelIn) {
    std::vector<std::int32_t> coords;
    ASSERT_TRUE(PlaceCells(2, 256, 2, coords));
    ShrinkCells(coords);
    // The first triangle's corner (129, 129) goes to (127, 128), two texels in u but one in v,
    // because it also has to leave the shared diagonal. Both triangles end with legs of 126
    // texels: 127 - 1 and 128 - 2.
    const std::pair<int, int> expected[2][3] = {{{1, 128}, {127, 128}, {1, 2}}, {{128, 2}, {2, 2}, {128, 128}}};
    for (int t = 0; t < 2; ++t)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(Corner(coords, t, c), expected[t][c]) << t << "/" << c;
    // Only u and v move; the edge length stored beside them must stay as it was.
    EXPECT_EQ(coords[3], 256);
}

TEST(RadiosityLayout, SamplesAreAmplifiedAboveTheDarkLevelAndClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float average[3];
        int darkLevel;
        float litPower;
        int expected[3];
    };
    // One channel above the dark level is enough to multiply all three by the power. The result is
    // then cut to 0..255 and truncated: 63.9 x 4 = 255.6 gives 255 and 0.2 x 4 = 0.8 gives 0. NaN
    // becomes 0, and clamping applies to samples that were not amplified too.
    const Case cases[] = {
        {{1, 1, 1}, 1, 4.0f, {1, 1, 1}},          // at the dark level: stored as it is
        {{2, 1, 1}, 1, 4.0f, {8, 4, 4}},          // one channel above: all three amplified
        {{100, 0, 0}, 1, 4.0f, {255, 0, 0}},      // 400 clamps
        {{63.9f, 10.5f, 0.2f}, 1, 4.0f, {255, 42, 0}},
        {{5, 5, 5}, 5, 4.0f, {5, 5, 5}},          // "lowshadow"(5)
        {{6, 5, 5}, 5, 0.5f, {3, 2, 2}},          // truncated
        {{50, 50, 50}, 1, -1.0f, {0, 0, 0}},      // at or below 0 gives 0
        {{50, 50, 50}, 1, nan, {0, 0, 0}},
        {{50, 0, 50}, 1, inf, {255, 0, 255}},     // 0 x inf is NaN: 0
        {{nan, 20, 20}, 1, 1.0f, {0, 20, 20}},
        {{300, 300, 300}, 1000, 1.0f, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.average[0]) + " power " + std::to_string(c.litPower));
        // Starts at 7, a value no case expects, so a channel left unwritten fails.
        std::uint8_t sample[3] = {7, 7, 7};
        StoreSample(c.average, c.darkLevel, c.litPower, sample);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(sample[i], c.expected[i]) << "channel " << i;
    }
}

TEST(RadiosityLayout, SampleCountsAndBufferSizesCannotOverflow) {
    struct Case { int subdivision; std::uint64_t perTriangle; };
    // The count is 4 to the power of the level, less one: level 2 gives 15 and level 31 gives 2^62
    // - 1. Subdivisions below 1 count as 1, and 32 gives 0 because 4^32 does not fit in 64 bits.
    const Case counts[] = {{-3, 3}, {0, 3}, {1, 3}, {2, 15}, {3, 63}, {4, 255}, {31, (1ull << 62) - 1}, {32, 0}};
    for (const Case& c : counts) {
        SCOPED_TRACE(c.subdivision);
        EXPECT_EQ(SamplesPerTriangle(SampleLevel(c.subdivision)), c.perTriangle);
    }
    std::uint64_t bytes = 0;
    // The size is 4^level x 3 bytes x triangles, here 4 x 3 x 2 = 24.
    ASSERT_TRUE(SampleBufferBytes(1, 2, bytes));
    EXPECT_EQ(bytes, 24u);
    ASSERT_TRUE(SampleBufferBytes(0, 1, bytes));
    EXPECT_EQ(bytes, 12u);
    ASSERT_TRUE(SampleBufferBytes(15, 1, bytes));
    EXPECT_EQ(bytes, 3ull << 30);   // a 32-bit product would already have wrapped
    // 2^60 x 3 x 12 exceeds 64 bits, so the call reports failure instead of a wrapped size.
    EXPECT_FALSE(SampleBufferBytes(30, 12, bytes));
    EXPECT_FALSE(SampleBufferBytes(31, 3, bytes));
    EXPECT_FALSE(SampleBufferBytes(40, 1, bytes));
    EXPECT_FALSE(SampleBufferBytes(2, -1, bytes));
}

TEST(RadiosityLayout, NamesJoinTheIndexesWithoutASeparator) {
    struct Case { const char* object; int group, faceGroup; const char* name; };
    // The two indexes are written one after the other, so (1, 12) and (11, 2) both give
    // "room_112_lite". A negative index gives an empty name, as does an object name that is too
    // long.
    const Case cases[] = {{"room", 0, 12, "room_012_lite"}, {"wall", 1, 3, "wall_13_lite"},
                          {"room", 1, 12, "room_112_lite"}, {"room", 11, 2, "room_112_lite"}, {"x", -1, 0, ""}};
    for (const Case& c : cases) EXPECT_EQ(LightmapFileName(c.object, c.group, c.faceGroup), c.name);
    EXPECT_EQ(LightmapFileName(std::string(300, 'a'), 0, 0), "");
}

TEST(RadiosityLayout, ProgressNamesTheWorkAndTheTimeLeft) {
    // 250 samples in 5000 ms is 20 ms each, so the 750 still to do need 15 s.
    const std::string line = ProgressLine("room", 0, 3, 250, 1000, 5000);
    EXPECT_NE(line.find("room mesh 0 material 3"), std::string::npos) << line;
    EXPECT_NE(line.find("250 of 1000 samples (25%)"), std::string::npos) << line;
    EXPECT_NE(line.find("about 15 s left"), std::string::npos) << line;
    // With no sample done there is no rate to work from, so the time left is omitted.
    EXPECT_EQ(ProgressLine("room", 0, 0, 0, 10, 0).find("left"), std::string::npos);
}
