#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "examples/example_run.h"

namespace {
// Pixels of the rectangle (fractions of the picture) that pass `test`.
template <class Test>
int Count(const Picture& picture, double left, double top, double right, double bottom, Test test) {
    int hits = 0;
    for (int y = int(top * picture.height); y < int(bottom * picture.height); ++y)
        for (int x = int(left * picture.width); x < int(right * picture.width); ++x) hits += test(picture.At(x, y)) ? 1 : 0;
    return hits;
}

// The lamp's light on the pale floor is warm: red above blue.
bool LitFloor(const std::uint8_t* p) { return p[0] > 150 && p[0] > p[2] + 10; }
// The shadows darken the floor to less than half and tint it blue (the colour the script gives
// its last shadow); the background sky is bluer and much brighter.
bool ShadowedFloor(const std::uint8_t* p) { return p[0] > 50 && p[0] < 150 && p[2] > p[0] + 8 && p[2] < p[0] + 50; }
// The ball's inside where it bites into the block.
bool Ball(const std::uint8_t* p) { return p[2] > 110 && p[2] > p[0] + 60; }
}

TEST(ShadowsExample, GeneratorReproducesTheCommittedAssets) {
    std::string report;
    EXPECT_TRUE(GeneratorReproducesExample("shadows", report)) << report;
}

// Wherever the lamp has got to on its circle, the crate, the ring and the canopy throw blue-grey
// shadows onto the lit floor, and the block on the right shows the ball only as the hollow cut
// into its corner: nothing of the ball outside the block.
TEST(ShadowsExample, RunsHeadlessWithShadowsAndTheCut) {
    ExampleRun run;
    ASSERT_TRUE(run.Run("shadows", 60)) << run.outcome.out << run.outcome.err;
    const Picture& picture = run.picture;
    ASSERT_GT(picture.height, 100);
    const int floorArea = (picture.width / 2) * (picture.height / 2);
    EXPECT_GT(Count(picture, 0.25, 0.35, 0.75, 0.85, LitFloor), floorArea / 2);
    EXPECT_GT(Count(picture, 0.2, 0.35, 0.6, 0.65, ShadowedFloor), 2000);

    // The block stands at about 61-72 % of the width and 38-54 % of the height.
    EXPECT_GT(Count(picture, 0.6, 0.37, 0.73, 0.55, Ball), 1000);
    EXPECT_EQ(Count(picture, 0.73, 0, 1, 1, Ball), 0);
    EXPECT_EQ(Count(picture, 0.5, 0, 1, 0.37, Ball), 0);
}
