#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "examples/example_run.h"

namespace {
// The brightest pixel (by the sum of its channels) in the box [x0, x1) x [y0, y1), rows from
// the top.
const std::uint8_t* Brightest(const Picture& picture, int x0, int x1, int y0, int y1) {
    const std::uint8_t* best = picture.At(x0, y0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = picture.At(x, y);
            if (p[0] + p[1] + p[2] > best[0] + best[1] + best[2]) best = p;
        }
    return best;
}

// How many pixels of the box are a light neutral grey, as the smoke is.
int GreyPixels(const Picture& picture, int x0, int x1, int y0, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = picture.At(x, y);
            const int low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
            count += high - low <= 12 && low >= 90 ? 1 : 0;
        }
    return count;
}
}

TEST(ParticlesExample, GeneratorReproducesTheCommittedAssets) {
    std::string report;
    EXPECT_TRUE(GeneratorReproducesExample("particles", report)) << report;
}

// Frame 40 of a fixed-step run (0.64 s in), the same in every run: drops being born at the
// fountain's foot and smoke puffs at the chimney's foot; the sky above.
TEST(ParticlesExample, RunsHeadlessAndShowsTheFountainAndTheSmoke) {
    ExampleRun run;
    ASSERT_TRUE(run.Run("particles", 40)) << run.outcome.out << run.outcome.err;
    const Picture& picture = run.picture;
    ASSERT_EQ(picture.width, 1200);
    ASSERT_EQ(picture.height, 800);
    // Fountain foot, seen at about (390, 510): additive blue-white drops, far brighter than the
    // grey paving around them.
    const std::uint8_t* drop = Brightest(picture, 370, 410, 490, 525);
    EXPECT_GT(drop[2], 200) << int(drop[0]) << "," << int(drop[1]) << "," << int(drop[2]);
    EXPECT_GE(drop[2], drop[0]);
    const std::uint8_t* paving = picture.At(390, 650);
    EXPECT_LT(paving[2], 150);
    // Chimney foot, at about (700, 470): grey puffs blended over ground and hills.
    EXPECT_GT(GreyPixels(picture, 670, 730, 440, 495), 200);
    // Sky at the top left: blue over red.
    const std::uint8_t* sky = picture.At(100, 60);
    EXPECT_GT(sky[2], sky[0] + 40);
}
