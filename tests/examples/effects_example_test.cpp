#include <gtest/gtest.h>

#include <array>
#include <string>

#include "examples/example_run.h"

namespace {
using Mean = std::array<double, 3>;

// Mean colour of the box from (x0, y0) to (x1, y1), rows counted from the top.
Mean MeanOf(const Picture& picture, int x0, int y0, int x1, int y1) {
    Mean sum = {0, 0, 0};
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = picture.At(x, y);
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
            ++count;
        }
    for (double& channel : sum) channel /= count;
    return sum;
}

std::string Show(const Mean& m) {
    return "(" + std::to_string(int(m[0])) + ", " + std::to_string(int(m[1])) + ", " + std::to_string(int(m[2])) + ")";
}
}

TEST(EffectsExample, GeneratorReproducesTheCommittedAssets) {
    std::string report;
    EXPECT_TRUE(GeneratorReproducesExample("effects", report)) << report;
}

// The example opened as a user opens it, headless. Its camera stands still, the pillars and the
// lamp stand still, and the ring circles well away from both, so the halos are where the
// script puts them whatever the frame rate; 60 frames are more than the fade-in needs.
TEST(EffectsExample, RunsCleanlyAndShowsTheHalos) {
    ExampleRun run;
    ASSERT_TRUE(run.Run("effects", 60)) << run.outcome.out << run.outcome.err;
    const Picture& picture = run.picture;
    ASSERT_EQ(picture.width, 1200);
    ASSERT_EQ(picture.height, 800);
    const Mean background = MeanOf(picture, 40, 80, 140, 180);
    // Beside the near pillar's neon edge (its front face spans x 257..300): cyan light from
    // the glow (and the bloom) on what is otherwise the dark background.
    const Mean pillarHalo = MeanOf(picture, 243, 380, 252, 420);
    // Right of the lamp (centre x 860, radius about 43): the bloom's warm halo.
    const Mean lampHalo = MeanOf(picture, 908, 340, 916, 356);
    const Mean lamp = MeanOf(picture, 850, 340, 870, 356);
    SCOPED_TRACE("background " + Show(background) + ", pillar halo " + Show(pillarHalo) + ", lamp halo " +
                 Show(lampHalo) + ", lamp " + Show(lamp));
    EXPECT_LT(background[0] + background[1] + background[2], 90.0);
    EXPECT_GT(pillarHalo[1], background[1] + 30);
    EXPECT_GT(pillarHalo[2], pillarHalo[0] + 30);
    EXPECT_GT(lampHalo[0], background[0] + 30);
    EXPECT_GT(lampHalo[0], lampHalo[2] + 15);
    EXPECT_GT(lamp[0], 200.0);   // the fade-in is over
}
