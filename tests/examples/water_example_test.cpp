#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "examples/example_run.h"

namespace {
struct Box {
    int x0, y0, x1, y1;   // screenshot pixels, rows from the top, end exclusive
};

// Where the scene puts things in the 1200 x 800 window (fixed camera).
constexpr Box kBall = {440, 285, 470, 315};
constexpr Box kSign = {520, 105, 780, 165};
constexpr Box kPool = {330, 420, 600, 520};
constexpr Box kPond = {780, 400, 980, 485};

template <class Test>
int CountPixels(const Picture& picture, Box box, Test test) {
    int count = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            if (test(picture.At(x, y))) ++count;
    return count;
}

int Area(Box box) { return (box.x1 - box.x0) * (box.y1 - box.y0); }

bool Near(const std::uint8_t* p, int r, int g, int b, int tolerance) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// Mean brightness step between neighbouring pixels over the box: the ripple image and the
// light's fall-off change slowly, the facets of a wave sharply.
double Roughness(const Picture& picture, Box box) {
    double sum = 0;
    const auto value = [&](int x, int y) {
        const std::uint8_t* p = picture.At(x, y);
        return (p[0] + p[1] + p[2]) / 3.0;
    };
    for (int y = box.y0; y < box.y1 - 1; ++y)
        for (int x = box.x0; x < box.x1 - 1; ++x)
            sum += std::abs(value(x + 1, y) - value(x, y)) + std::abs(value(x, y + 1) - value(x, y));
    return sum / Area(box);
}

bool Blue(const std::uint8_t* p) { return p[2] > p[0] + 50 && p[2] > 110; }
bool Stone(const std::uint8_t* p) { return std::abs(p[0] - p[2]) < 25 && p[0] > 90; }

// Water pixels on the pool's stone rim: along rows crossing the left rim, the 20 pixels from
// where the stone begins (its top; the inner wall below it may be wet); along columns crossing the back rim (left and right of the mirror
// ball), the 12 pixels from where it begins. A wave higher than the rim covers the stone there.
int WaterOnTheRim(const Picture& picture) {
    int water = 0;
    for (int y = 340; y <= 540; y += 10)
        for (int x = 120; x < 340; ++x)
            if (Stone(picture.At(x, y))) {
                for (int k = x; k < x + 20; ++k) water += Blue(picture.At(k, y)) ? 1 : 0;
                break;
            }
    for (int x : {300, 320, 340, 360, 380, 530, 550, 570, 590, 610, 630, 650})
        for (int y = 280; y < 360; ++y)
            if (Stone(picture.At(x, y))) {
                for (int k = y; k < y + 12; ++k) water += Blue(picture.At(x, k)) ? 1 : 0;
                break;
            }
    return water;
}

// The pond's rings: the untextured pond is flat light blue when still; with rings spread over
// it, it measures about 6 (2.4 s in) to 11. (The earlier textured pond, whose rings did not show,
// measured 3.7 from its image alone.) The pool's waves stay below its rim.
void ExpectRingsInsideTheRims(const Picture& picture) {
    EXPECT_GT(Roughness(picture, kPond), 4.5) << "the pond shows no rings";
    EXPECT_EQ(WaterOnTheRim(picture), 0) << "the pool's waves rise over its rim";
}
}

TEST(WaterExample, RunsWithLiveReflectionsWavesAndAnAnimatedSign) {
    ExampleRun run;
    ASSERT_TRUE(run.Run("water", 150)) << run.outcome.out << run.outcome.err;
    ASSERT_EQ(run.picture.width, 1200);
    ASSERT_EQ(run.picture.height, 800);
    const Picture& picture = run.picture;

    // The ball's own cube map is plain magenta until the environment view renders the scene
    // into it; the ball must show the scene instead.
    const int magenta =
        CountPixels(picture, kBall, [](const std::uint8_t* p) { return p[0] > 170 && p[1] < 100 && p[2] > 170; });
    EXPECT_LT(magenta, Area(kBall) / 20) << "the mirror ball still shows its loaded cube map";

    // Whichever of its three images the sign shows, most of it is that image's colour.
    const int signColour = CountPixels(picture, kSign, [](const std::uint8_t* p) {
        return Near(p, 242, 140, 26, 30) || Near(p, 26, 178, 166, 30) || Near(p, 140, 64, 204, 30);
    });
    EXPECT_GT(signColour, Area(kSign) * 3 / 5) << "the sign shows none of its images";

    // A still pool measures about 2.1 here, one with waves 2.85 to 3.1 (waves of height 1.2, which
    // stay below the rim). The waves start one by one; frame 150 of the fixed-step run is 2.4 s
    // in, long enough for several.
    EXPECT_GT(Roughness(picture, kPool), 2.5) << "the pool looks still";
    ExpectRingsInsideTheRims(picture);
}

// Later too (the pond starts calm again every five seconds; 560 frames are 9 s in, four seconds
// after its first restart), the pond shows its rings and no wave of the pool rises over its rim.
TEST(WaterExample, ThePondRingsAndThePoolKeepsItsWavesInsideTheRimLaterOn) {
    ExampleRun run;
    ASSERT_TRUE(run.Run("water", 560)) << run.outcome.out << run.outcome.err;
    ASSERT_EQ(run.picture.width, 1200);
    ExpectRingsInsideTheRims(run.picture);
}

// Mean difference of the channels of two pictures over the box.
double MeanDifference(const Picture& a, const Picture& b, Box box) {
    double sum = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            for (int c = 0; c < 3; ++c) sum += std::abs(a.At(x, y)[c] - b.At(x, y)[c]);
    return sum / (3.0 * Area(box));
}

// Frames 140 and 150 of the fixed-step run (recorded with --record): the waves have moved on in
// the pool, while the basin's rim and the ground, which nothing moves, are the same pixels.
TEST(WaterExample, TheWavesMoveBetweenTwoFramesAndNothingElseDoes) {
    ExampleRun run;
    const std::string frames = run.data.path + "/frames";
    ASSERT_TRUE(run.Run("water", 150, "--record '" + frames + "' --record-every 10")) << run.outcome.out << run.outcome.err;
    Picture before, after;
    ASSERT_TRUE(LoadPicture(frames + "/frame00014.png", before)) << run.outcome.err;
    ASSERT_TRUE(LoadPicture(frames + "/frame00015.png", after)) << run.outcome.err;
    ASSERT_EQ(before.width, 1200);
    ASSERT_EQ(after.height, 800);
    const Box rim = {200, 595, 650, 620}, ground = {20, 700, 120, 780};
    EXPECT_GT(MeanDifference(before, after, kPool), 5.0);
    EXPECT_EQ(MeanDifference(before, after, rim), 0.0);
    EXPECT_EQ(MeanDifference(before, after, ground), 0.0);
}

TEST(WaterExample, GeneratorReproducesTheCommittedAssets) {
    std::string report;
    EXPECT_TRUE(GeneratorReproducesExample("water", report)) << report;
}
