#include <gtest/gtest.h>

#include <string>

#include "examples/example_run.h"

// The example opens on overlay 1: the objects' boxes as yellow lines over a dark background.
TEST(HudExample, OpensWithTheObjectBoxesDrawn) {
    ExampleRun run;
    ASSERT_TRUE(run.Run("hud", 40)) << run.outcome.err;
    EXPECT_EQ(run.outcome.err.find("script error"), std::string::npos) << run.outcome.err;
    int yellow = 0, blue = 0;
    for (int y = 0; y < run.picture.height; ++y)
        for (int x = 0; x < run.picture.width; ++x) {
            const std::uint8_t* p = run.picture.At(x, y);
            // Lines are multisampled: count the strong, clearly yellow pixels only.
            if (p[0] > 180 && p[1] > 180 && p[2] < 90) ++yellow;
            if (p[2] > p[0] + 20 && p[2] > 120) ++blue;
        }
    EXPECT_GT(yellow, 500) << "box edges";
    EXPECT_GT(blue, 5000) << "the lit plinth";
}

TEST(HudExample, GeneratorReproducesTheCommittedAssets) {
    std::string report;
    EXPECT_TRUE(GeneratorReproducesExample("hud", report)) << report;
}
