#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "demo/demo_run.h"

namespace {
const char kSavedPrefix[] = "korvane: screenshot saved to ";

// What a clean run prints: the frame statistics and the screenshot line, nothing else.
bool IsExpectedLine(const std::string& line) {
    return line.rfind("korvane: 300 frames in ", 0) == 0 || line.rfind(kSavedPrefix, 0) == 0;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;   // rows from the top

    const std::uint8_t* At(int x, int y) const { return &rgb[3 * (std::size_t(y) * std::size_t(width) + std::size_t(x))]; }
};

bool LoadPicture(const std::string& path, Picture& picture) {
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    if (!loaded) return false;
    FIBITMAP* bitmap = FreeImage_ConvertTo24Bits(loaded);
    FreeImage_Unload(loaded);
    if (!bitmap) return false;
    picture.width = int(FreeImage_GetWidth(bitmap));
    picture.height = int(FreeImage_GetHeight(bitmap));
    picture.rgb.resize(3 * std::size_t(picture.width) * std::size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const BYTE* line = FreeImage_GetScanLine(bitmap, picture.height - 1 - y);
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t* out = &picture.rgb[3 * (std::size_t(y) * std::size_t(picture.width) + std::size_t(x))];
            out[0] = line[3 * x + FI_RGBA_RED];
            out[1] = line[3 * x + FI_RGBA_GREEN];
            out[2] = line[3 * x + FI_RGBA_BLUE];
        }
    }
    FreeImage_Unload(bitmap);
    return true;
}

// Colours counted at 4 bits per channel, so that noise does not count as variety.
std::size_t DistinctColours(const Picture& picture, int fromRow, int toRow) {
    std::set<int> colours;
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.At(x, y);
            colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | p[2] >> 4);
        }
    return colours.size();
}

// Share of pixels in the rows that match `test`.
template <class Test>
double Share(const Picture& picture, int fromRow, int toRow, Test test) {
    std::size_t hits = 0;
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < picture.width; ++x) hits += test(picture.At(x, y)) ? 1 : 0;
    return double(hits) / (double(picture.width) * double(toRow - fromRow));
}
}

TEST(DemoScene, ScriptPassesTheCheck) {
    const Outcome check = RunProgram(KORVANE_PROGRAM, "--check '" + DemoDataDir() + "'");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(check.err, "");
}

// A few hundred frames without a display of one's own (the suite runs under a virtual X
// server): no script error, no warning, and a last frame that is far from uniform, with the
// sky above and the warm stone and tiles of the court below. The camera orbits at the pace of
// the script, so the checks hold from any angle.
TEST(DemoScene, RunsHeadlessCleanlyAndShowsSkyAndCourt) {
    TempDir data;
    ASSERT_TRUE(CopyDemoData(data.path + "/Data"));
    const Outcome run = RunProgram(KORVANE_PROGRAM, "--data '" + data.path + "/Data' --frames 300 --screenshot");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "") << "the script reported an error";
    std::string screenshot;
    for (const std::string& line : Lines(run.err)) {
        EXPECT_TRUE(IsExpectedLine(line)) << line;
        if (line.rfind(kSavedPrefix, 0) == 0) screenshot = line.substr(sizeof kSavedPrefix - 1);
    }
    ASSERT_FALSE(screenshot.empty()) << run.err;
    EXPECT_EQ(screenshot.rfind(data.path + "/Data/", 0), 0u) << "saved in the data directory: " << screenshot;

    Picture picture;
    ASSERT_TRUE(LoadPicture(screenshot, picture)) << screenshot;
    ASSERT_GT(picture.height, 16);
    const int top = picture.height / 4, middle = picture.height / 2;
    EXPECT_GT(DistinctColours(picture, 0, picture.height), 100u);
    // Sky: the skybox covers every pixel no object covers, so the background colour the
    // script sets (0.55, 0.65, 0.80) shows nowhere, and sky, clouds and hills vary the top.
    auto background = [](const std::uint8_t* p) {
        return std::abs(p[0] - 140) <= 3 && std::abs(p[1] - 166) <= 3 && std::abs(p[2] - 204) <= 3;
    };
    EXPECT_LT(Share(picture, 0, picture.height, background), 0.01);
    EXPECT_GT(DistinctColours(picture, 0, top), 20u);
    // Objects: stone, tiles and the lamp are warm (red over blue), which neither the sky nor
    // the green ground beyond the court is.
    EXPECT_GT(Share(picture, middle, picture.height, [](const std::uint8_t* p) { return p[0] > p[2] + 25 && p[0] >= p[1]; }),
              0.05);
}
