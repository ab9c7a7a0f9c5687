#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "demo/demo_run.h"
#include "support/picture.h"

namespace {
const char kSavedPrefix[] = "korvane: screenshot saved to ";

// What a clean run prints: the frame statistics and the screenshot line, nothing else.
bool IsExpectedLine(const std::string& line) {
    return line.rfind("korvane: 300 frames in ", 0) == 0 || line.rfind(kSavedPrefix, 0) == 0;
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
    EXPECT_EQ(check.err, "korvane: " + DemoDataDir() + "/script.txt: ok\n");
}

namespace {
// A few hundred frames without a display of one's own (the suite runs under a virtual X
// server) with `options` added: no script error, no warning, and a last frame that is far from
// uniform, with the sky above and the warm stone and tiles of the court below. With the fixed
// step the last frame is the same in every run (4.8 s into the script); the checks would hold
// from any angle of the camera's orbit. The frame is left in `picture`.
void ExpectCleanRunWithSkyAndCourt(const std::string& options, Picture& picture) {
    TempDir data;
    ASSERT_TRUE(CopyDemoData(data.path + "/Data"));
    const Outcome run =
        RunProgram(KORVANE_PROGRAM, "--data '" + data.path + "/Data' --fixed-step 16 --frames 300 --screenshot" + options);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "") << "the script reported an error";
    std::string screenshot;
    for (const std::string& line : Lines(run.err)) {
        EXPECT_TRUE(IsExpectedLine(line)) << line;
        if (line.rfind(kSavedPrefix, 0) == 0) screenshot = line.substr(sizeof kSavedPrefix - 1);
    }
    ASSERT_FALSE(screenshot.empty()) << run.err;
    EXPECT_EQ(screenshot.rfind(data.path + "/Data/", 0), 0u) << "saved in the data directory: " << screenshot;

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
}

TEST(DemoScene, RunsHeadlessCleanlyAndShowsSkyAndCourt) {
    Picture picture;
    ExpectCleanRunWithSkyAndCourt("", picture);
}

// Without multisampling and with four samples the demo's passes (sky, lit, lightmapped and
// reflecting objects, the see-through ball, the screenshot read-back) give the same frame but
// for the smoothing of edges: nearly every pixel matches.
TEST(DemoScene, ShowsTheSameFrameWithoutAndWithMultisampling) {
    Picture none, four;
    ExpectCleanRunWithSkyAndCourt(" --samples 0", none);
    ExpectCleanRunWithSkyAndCourt(" --samples 4", four);
    ASSERT_EQ(none.width, four.width);
    ASSERT_EQ(none.height, four.height);
    std::size_t near = 0;
    for (int y = 0; y < none.height; ++y)
        for (int x = 0; x < none.width; ++x) {
            const std::uint8_t* a = none.At(x, y);
            const std::uint8_t* b = four.At(x, y);
            near += std::abs(a[0] - b[0]) <= 8 && std::abs(a[1] - b[1]) <= 8 && std::abs(a[2] - b[2]) <= 8;
        }
    EXPECT_GT(double(near) / (double(none.width) * double(none.height)), 0.95);
}
