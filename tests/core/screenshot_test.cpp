#include "core/screenshot.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/engine.h"
#include "core/input.h"
#include "core/frame.h"
#include "core/windowed_engine.h"
#include "script/command_ring.h"
#include "support/file_size_limit.h"
#include "support/manual_clock.h"
#include "support/script_poster.h"

namespace {
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// The colour of pixel (x, y) of a saved image, counted from the bottom row.
RGBQUAD PixelOf(const std::string& path, int x, int y) {
    RGBQUAD colour{};
    FIBITMAP* image = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    // EXPECT is used because ASSERT cannot return from a function with a result. After a failed
    // load the caller gets black, with the failure already recorded.
    EXPECT_NE(image, nullptr) << path;
    if (!image) return colour;
    EXPECT_EQ(FreeImage_GetBPP(image), 24u);
    FreeImage_GetPixelColor(image, x, y, &colour);
    FreeImage_Unload(image);
    return colour;
}

void ExpectColour(const RGBQUAD& c, int r, int g, int b) {
    EXPECT_EQ(c.rgbRed, r);
    EXPECT_EQ(c.rgbGreen, g);
    EXPECT_EQ(c.rgbBlue, b);
}

struct Command {
    const char* name;
    std::vector<float> args;
};

// Posts `commands` in order as the script thread does (without waiting) and returns once they
// are all in the ring; nothing has run yet.
void PostAll(const std::vector<Command>& commands) {
    ScriptPoster poster;
    poster.Begin([&] {
        for (const Command& c : commands)
            Post(MakeCommand(kClassScene, c.name, c.args.data(), int(c.args.size())), false);
    });
    // The lambda holds `commands` by reference, so the posting has to be over before this function
    // returns. It also means that the first frame finds the whole batch waiting.
    poster.Join();
}

void ExpectImageSize(const std::string& path, unsigned width, unsigned height) {
    FIBITMAP* image = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(image, nullptr) << path;
    EXPECT_EQ(FreeImage_GetWidth(image), width);
    EXPECT_EQ(FreeImage_GetHeight(image), height);
    FreeImage_Unload(image);
}
}

// A "save" ends the drain it runs in: the frame drawn next is exactly the scene at the "save",
// and the commands after it wait for the next frame, so each save gets its own file.
TEST(ScreenshotGl, EachSaveCapturesTheSceneAsItWasAtTheSave) {
    ManualClock clock;
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    // The first frame runs red and "save", the second green and "save", the third blue alone.
    // Without the stop at each "save", one drain would run all five and the files could not
    // differ.
    PostAll({{"color", {1, 0, 0}}, {"save", {}}, {"color", {0, 1, 0}}, {"save", {}}, {"color", {0, 0, 1}}});
    // Three frames use up the batch; the fourth shows that no further capture follows, hence no
    // screen3.png.
    for (int frame = 0; frame < 4; ++frame) {
        clock.Advance(10);
        ASSERT_TRUE(run.Frame());
    }
    ExpectColour(PixelOf(run.dataDir + "screen1.png", 600, 400), 255, 0, 0);
    ExpectColour(PixelOf(run.dataDir + "screen2.png", 600, 400), 0, 255, 0);
    EXPECT_FALSE(std::filesystem::exists(run.dataDir + "screen3.png"));
    const float* clear = run.engine->clearColor;
    EXPECT_EQ(clear[2], 1.0f) << "the commands after the last save ran in the next frame";
}

// The loop ends with a capture pending: one last frame is drawn and saved before shutdown.
TEST(ScreenshotGl, SaveThenStopAndKeyGThenEscapeStillWriteTheFile) {
    {
        // Each block has its own engine and data directory, and the first is shut down before the
        // second starts, so both expect screen1.png.
        WindowedEngine run;
        ASSERT_TRUE(run.Start());
        PostAll({{"color", {1, 1, 0}}, {"save", {}}, {"stop", {}}});
        RunMainLoop(*run.engine);
        EXPECT_FALSE(run.engine->running);
        ExpectColour(PixelOf(run.dataDir + "screen1.png", 10, 10), 255, 255, 0);
    }
    {
        WindowedEngine run;
        ASSERT_TRUE(run.Start());
        RunCommand(*run.engine, kClassScene, "color", {0, 1, 1});
        OnKey(*run.engine, 71, true);   // G
        OnKey(*run.engine, 27, true);   // Escape, in the same batch of window events
        EXPECT_FALSE(run.engine->running);
        // The loop is entered with `running` already false, so the file can only come from the
        // last frame drawn for the pending capture.
        EXPECT_EQ(RunMainLoop(*run.engine), 0);
        ExpectColour(PixelOf(run.dataDir + "screen1.png", 10, 10), 0, 255, 255);
        EXPECT_FALSE(run.engine->screenshotPending);
    }
}

TEST(ScreenshotGl, TheImageHasTheViewportsSize) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    RunCommand(engine, kClassScene, "size", {640, 480});
    RunCommand(engine, kClassScene, "save", {});
    ASSERT_TRUE(run.Frame());
    ExpectImageSize(run.dataDir + "screen1.png", 640, 480);
    // A size of -1, -1 gives up the fixed 640 x 480, and the image is again 1200 x 800, as in the
    // tests that set no size.
    RunCommand(engine, kClassScene, "size", {-1, -1});
    RunCommand(engine, kClassScene, "save", {});
    ASSERT_TRUE(run.Frame());
    ExpectImageSize(run.dataDir + "screen2.png", 1200, 800);
}

TEST(Screenshot, TakesTheSmallestFreeNumber) {
    // A writable array, not a string literal, because mkdtemp replaces the six X characters in
    // place.
    char pattern[] = "/tmp/korvane_shots_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = std::string(pattern) + "/";
    EXPECT_EQ(NextScreenshotPath(dir), dir + "screen1.png");
    Touch(dir + "screen1.png");
    Touch(dir + "screen2.png");
    EXPECT_EQ(NextScreenshotPath(dir), dir + "screen3.png");
    // With 1 and 2 taken the next number is 3, but once 1 is gone it is handed out again. The
    // highest number is therefore not necessarily the newest picture.
    std::remove((dir + "screen1.png").c_str());
    EXPECT_EQ(NextScreenshotPath(dir), dir + "screen1.png");
    std::filesystem::remove_all(dir);
}

TEST(Screenshot, NeedsAContext) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    // An empty path is how a caller learns that nothing was saved.
    EXPECT_EQ(SaveScreenshot(*engine), "");
}

TEST(ScreenshotGl, SaveWritesTheClearColourOfTheFrame) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    RunCommand(engine, kClassScene, "color", {1, 0, 0});
    RunCommand(engine, kClassScene, "save", {});
    ASSERT_TRUE(run.Frame());
    const std::string first = run.dataDir + "screen1.png";
    ASSERT_TRUE(std::filesystem::is_regular_file(first));
    EXPECT_EQ(engine.lastScreenshotPath, first);
    ExpectColour(PixelOf(first, 600, 400), 255, 0, 0);
    ExpectColour(PixelOf(first, 0, 0), 255, 0, 0);
    // The centre and two opposite corners of the 1200 x 800 image together show that the clear
    // reaches its edges.
    ExpectColour(PixelOf(first, 1199, 799), 255, 0, 0);

    // "fogcolor" is the background too, with fog on or off.
    RunCommand(engine, kClassScene, "fogrange", {10, 100});
    RunCommand(engine, kClassScene, "fogcolor", {0, 0.5f, 1});
    RunCommand(engine, kClassScene, "save", {});
    ASSERT_TRUE(run.Frame());
    const std::string second = run.dataDir + "screen2.png";
    ASSERT_TRUE(std::filesystem::is_regular_file(second));
    const RGBQUAD c = PixelOf(second, 17, 500);
    EXPECT_EQ(c.rgbRed, 0);
    // 0.5 * 255 is 127.5, which may be stored as 127 or 128, so the green channel needs a
    // tolerance; 0 and 1 map exactly to 0 and 255.
    EXPECT_NEAR(c.rgbGreen, 128, 1);
    EXPECT_EQ(c.rgbBlue, 255);
    EXPECT_FALSE(engine.screenshotPending);
}

TEST(ScreenshotGl, KeyGSavesAtTheEndOfTheFrameAndSizeSetsTheImageSize) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    RunCommand(engine, kClassScene, "color", {0, 1, 0});
    RunCommand(engine, kClassScene, "size", {320, 200});
    OnKey(engine, 71, true);
    EXPECT_EQ(engine.lastScreenshotPath, "");   // not before the frame is finished
    ASSERT_TRUE(run.Frame());
    // ASSERT, since the path is loaded next and an empty one would make the later checks
    // meaningless.
    ASSERT_EQ(engine.lastScreenshotPath, run.dataDir + "screen1.png");
    FIBITMAP* image = FreeImage_Load(FIF_PNG, engine.lastScreenshotPath.c_str(), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(image), 320u);
    EXPECT_EQ(FreeImage_GetHeight(image), 200u);
    FreeImage_Unload(image);
    ExpectColour(PixelOf(engine.lastScreenshotPath, 5, 5), 0, 255, 0);
}

TEST(ScreenshotGl, AnUnwritableDirectorySavesNothing) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    // Changed only after the start, to a directory that nobody has created. The frame must still
    // succeed, and saving must not create the directory. Cleanup goes by `dataDir`, so it is
    // unaffected.
    engine.dataPath = run.dataDir + "missing/";
    RunCommand(engine, kClassScene, "save", {});
    ASSERT_TRUE(run.Frame());
    EXPECT_EQ(engine.lastScreenshotPath, "");
    EXPECT_FALSE(std::filesystem::exists(run.dataDir + "missing"));
}

// On a full disk nothing is saved and nothing claims it was: no screenshot file, no temporary
// file left behind, and one line naming the screenshot that could not be written. The limits
// cover an empty file, a cut header and a file cut just before its end.
TEST(ScreenshotGl, AFullDiskLeavesNoFileAndSaysWhichCouldNotBeWritten) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    RunCommand(engine, kClassScene, "color", {0.2f, 0.6f, 0.9f});
    RunCommand(engine, kClassScene, "save", {});
    ASSERT_TRUE(run.Frame());
    const std::string first = run.dataDir + "screen1.png";
    const auto whole = std::filesystem::file_size(first);
    ASSERT_GT(whole, 100u);
    const std::string second = run.dataDir + "screen2.png";
    for (rlim_t limit : {rlim_t(0), rlim_t(20), rlim_t(whole / 2), rlim_t(whole - 1)}) {
        SCOPED_TRACE(limit);
        RunCommand(engine, kClassScene, "save", {});
        std::string said;
        {
            StderrPipe err;
            FileSizeLimit full(limit);
            ASSERT_TRUE(full.Active());
            ASSERT_TRUE(run.Frame());
            said = err.Text();
        }
        EXPECT_FALSE(std::filesystem::exists(second));
        EXPECT_EQ(engine.lastScreenshotPath, "");
        EXPECT_NE(said.find("korvane: cannot write " + second + ": "), std::string::npos) << said;
        EXPECT_EQ(said.find(".tmp"), std::string::npos) << said;
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(run.dataDir)) {
            ++files;
            EXPECT_EQ(entry.path().string(), first);
        }
        EXPECT_EQ(files, 1);
    }
    RunCommand(engine, kClassScene, "save", {});
    ASSERT_TRUE(run.Frame());
    EXPECT_EQ(engine.lastScreenshotPath, second);
    EXPECT_EQ(std::filesystem::file_size(second), whole);
}
