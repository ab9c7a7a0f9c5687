#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "examples/example_run.h"

namespace {
// Share of the pixels of rows fromRow..toRow-1 that pass `test`.
template <class Test>
double Share(const Picture& picture, int fromRow, int toRow, Test test) {
    std::size_t hits = 0;
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < picture.width; ++x) hits += test(picture.At(x, y)) ? 1 : 0;
    return double(hits) / (double(picture.width) * double(toRow - fromRow));
}

// The background colour the script sets, (0.18, 0.22, 0.32).
bool Background(const std::uint8_t* p) {
    return std::abs(p[0] - 46) <= 3 && std::abs(p[1] - 56) <= 3 && std::abs(p[2] - 82) <= 3;
}
bool Sand(const std::uint8_t* p) { return p[0] > p[2] + 40; }
bool Slate(const std::uint8_t* p) { return p[2] > p[0] + 15 && !Background(p); }
}

TEST(AnimationExample, GeneratorReproducesTheCommittedAssets) {
    std::string report;
    EXPECT_TRUE(GeneratorReproducesExample("animation", report)) << report;
}

// Wherever the flight has got to, the camera framer holds the camera above the floor looking
// down at the middle: background above, the lit sand and slate tiles fill the bottom of the
// picture. The engine's own camera (at the origin, level with the floor) would show no floor.
TEST(AnimationExample, RunsHeadlessWithTheCameraFlyingAboveTheFloor) {
    ExampleRun run;
    ASSERT_TRUE(run.Run("animation", 40)) << run.outcome.out << run.outcome.err;
    const Picture& picture = run.picture;
    ASSERT_GT(picture.height, 16);
    const int tenth = picture.height / 10;
    EXPECT_GT(Share(picture, 0, tenth, Background), 0.5);
    const int bottom = picture.height - picture.height / 4;
    EXPECT_LT(Share(picture, bottom, picture.height, Background), 0.01);
    EXPECT_GT(Share(picture, bottom, picture.height, Sand), 0.1);
    EXPECT_GT(Share(picture, bottom, picture.height, Slate), 0.1);
}
