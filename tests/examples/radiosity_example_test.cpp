#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "examples/example_run.h"

namespace {
const char kSavedPrefix[] = "korvane: screenshot saved to ";

std::string SavedScreenshot(const Outcome& outcome) {
    std::string path;
    for (const std::string& line : Lines(outcome.err))
        if (line.rfind(kSavedPrefix, 0) == 0) path = line.substr(sizeof kSavedPrefix - 1);
    return path;
}

double MeanDifference(const Picture& a, const Picture& b) {
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 255.0;
    double sum = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
}

int Brightness(const std::uint8_t* p) { return (int(p[0]) + int(p[1]) + int(p[2])) / 3; }
}

TEST(RadiosityExample, GeneratorReproducesTheCommittedAssets) {
    std::string report;
    EXPECT_TRUE(GeneratorReproducesExample("radiosity", report)) << report;
}

// The first run bakes the room's light and saves it; the second run on the same folder finds
// the caches, bakes nothing and shows the same picture. The camera does not move, so the two
// last frames can be compared pixel by pixel.
TEST(RadiosityExample, FirstRunBakesAndTheNextShowsTheSameLightFromTheCaches) {
    ExampleRun first;
    ASSERT_TRUE(first.Run("radiosity", 120)) << first.outcome.out << first.outcome.err;
    const std::string folder = first.data.path + "/radiosity/";
    for (const char* model : {"floor", "walls", "ceiling", "boxes"}) {
        SCOPED_TRACE(model);
        EXPECT_TRUE(std::filesystem::exists(folder + model + ".gfx"));
        EXPECT_TRUE(std::filesystem::exists(folder + model + "_00_lite.png"));
        EXPECT_NE(first.outcome.err.find("radiosity: wrote " + folder + model + ".gfx"), std::string::npos)
            << first.outcome.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "lamp.gfx")) << "the unlit lamp takes no part";

    const Picture& picture = first.picture;
    ASSERT_GT(picture.width, 100);
    ASSERT_GT(picture.height, 100);
    // The lamp panel, seen at the top of the view, and a lit room below it, darker at the
    // ceiling's edges than in the middle of the floor.
    EXPECT_GT(Brightness(picture.At(picture.width / 2, 2)), 230);
    EXPECT_GT(Brightness(picture.At(picture.width / 2, picture.height * 3 / 4)), 120);
    EXPECT_LT(Brightness(picture.At(picture.width / 2, picture.height / 12)), 60);

    const Outcome second = RunProgram(KORVANE_PROGRAM, "--data '" + folder + "' --fixed-step 16 --frames 60 --screenshot");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err.find("radiosity:"), std::string::npos) << "nothing is baked again: " << second.err;
    Picture again;
    ASSERT_TRUE(LoadPicture(SavedScreenshot(second), again)) << second.err;
    EXPECT_LT(MeanDifference(picture, again), 2.0);

    // A half-baked folder (here one lightmap gone, as a bake that could not write it leaves it)
    // is not taken for a baked one: the next run bakes the room again and writes every file.
    std::filesystem::remove(folder + "walls_00_lite.png");
    const Outcome third = RunProgram(KORVANE_PROGRAM, "--data '" + folder + "' --fixed-step 16 --frames 60 --screenshot");
    ASSERT_EQ(third.status, 0) << third.err;
    for (const char* model : {"floor", "walls", "ceiling", "boxes"}) {
        SCOPED_TRACE(model);
        EXPECT_NE(third.err.find("radiosity: wrote " + folder + model + "_00_lite.png"), std::string::npos)
            << third.err;
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "walls_00_lite.png"));
}
