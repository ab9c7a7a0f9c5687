#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/background_program.h"
#include "support/picture.h"
#include "support/run_program.h"

// Live editing, run the way a user meets it: `korvane --watch` on a folder whose files the
// test rewrites as an editor would, while the scene keeps running.

namespace {
namespace fs = std::filesystem;

// Written beside the target and renamed over it, as editors save.
void Save(const std::string& path, const std::string& text) {
    {
        std::ofstream(path + ".new", std::ios::binary) << text;
    }
    fs::rename(path + ".new", path);
}

// A 64 x 64 image of one colour, saved the same way.
bool SaveSolidPng(const std::string& path, int r, int g, int b) {
    FIBITMAP* bitmap = FreeImage_Allocate(64, 64, 24);
    if (!bitmap) return false;
    for (int y = 0; y < 64; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < 64; ++x) {
            row[3 * x + FI_RGBA_RED] = BYTE(r);
            row[3 * x + FI_RGBA_GREEN] = BYTE(g);
            row[3 * x + FI_RGBA_BLUE] = BYTE(b);
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, (path + ".new.png").c_str(), 0) != 0;
    FreeImage_Unload(bitmap);
    std::error_code error;
    if (saved) fs::rename(path + ".new.png", path, error);
    return saved && !error;
}

std::vector<std::string> Screenshots(const std::string& dir) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("screen", 0) == 0 && entry.path().extension() == ".png") found.push_back(entry.path().string());
    }
    return found;
}

// The screenshot written last, read back; false while there is none that reads.
bool LatestScreenshot(const std::string& dir, Picture& picture) {
    std::string latest;
    fs::file_time_type newest{};
    for (const std::string& path : Screenshots(dir)) {
        std::error_code error;
        const fs::file_time_type time = fs::last_write_time(path, error);
        if (!error && (latest.empty() || time >= newest)) latest = path, newest = time;
    }
    return !latest.empty() && LoadPicture(latest, picture);
}

void RemoveScreenshots(const std::string& dir) {
    for (const std::string& path : Screenshots(dir)) fs::remove(path);
}

bool Near(const std::uint8_t* pixel, int r, int g, int b) {
    return std::abs(pixel[0] - r) <= 8 && std::abs(pixel[1] - g) <= 8 && std::abs(pixel[2] - b) <= 8;
}

::testing::AssertionResult CentreIs(const Picture& picture, int r, int g, int b) {
    if (picture.width == 0) return ::testing::AssertionFailure() << "no picture";
    const std::uint8_t* p = picture.At(picture.width / 2, picture.height / 2);
    if (Near(p, r, g, b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "centre is (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2])
                                         << "), not (" << r << ", " << g << ", " << b << ")";
}

// Red text over the dark band at the top left: some pixels clearly red, the band itself dark.
bool ShowsRedTextTopLeft(const Picture& picture) {
    if (picture.width < 400 || picture.height < 40) return false;
    int red = 0;
    for (int y = 10; y < 34; ++y)
        for (int x = 10; x < 400; ++x) {
            const std::uint8_t* p = picture.At(x, y);
            if (p[0] > 160 && p[1] < 60 && p[2] < 60) ++red;
        }
    const std::uint8_t* band = picture.At(picture.width - 5, 4);
    return red > 20 && band[0] < 100 && band[1] < 40;
}

struct WatchedScene {
    TempDir dir;
    BackgroundProgram engine;

    WatchedScene() {
        for (const char* name : {"font.png", "font.fnt"})
            fs::copy_file(std::string(KORVANE_SOURCE_DIR) + "/examples/hud/" + name, dir.path + "/" + name);
    }
    std::string File(const char* name) const { return dir.path + "/" + name; }
    // On engine time: the scene, its sleeps and the settling of a change go by frames, not by
    // how fast this machine draws them.
    bool Start() { return engine.Start(KORVANE_PROGRAM, "--data '" + dir.path + "' --watch --fixed-step 16"); }
    bool ErrContains(const std::string& text) { return engine.Err().find(text) != std::string::npos; }
};

const char kRedScene[] =
    "scene color(1, 0, 0);\n"
    "while (1) {\n"
    "    scene save;\n"
    "    sleep 200;\n"
    "}\n";
const char kGreenScene[] =
    "scene color(0, 1, 0);\n"
    "sleep 100;\n"
    "scene save;\n"
    "sleep 100;\n"
    "scene stop;\n";
const char kBrokenScene[] =
    "scene color(0, 0, 1);\n"
    "scene color(0, 0, 1;\n";
}

// Red scene, then (in one case) an edit with a syntax error that is reported while the red
// scene keeps running with the error shown over it, then a good edit that takes over and stops.
TEST(LiveEditing, WatchReloadsTheEditedScriptAndKeepsTheSceneThroughAnError) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display: the suite runs under xvfb-run";
    for (bool brokenEditFirst : {false, true}) {
        SCOPED_TRACE(brokenEditFirst ? "with a broken edit in between" : "straight to the good edit");
        WatchedScene scene;
        Save(scene.File("script.txt"), kRedScene);
        ASSERT_TRUE(scene.Start());
        Picture picture;
        ASSERT_TRUE(WaitFor(scene.engine, [&] { return LatestScreenshot(scene.dir.path, picture); }))
            << scene.engine.Err();
        EXPECT_TRUE(CentreIs(picture, 255, 0, 0));

        if (brokenEditFirst) {
            Save(scene.File("script.txt"), kBrokenScene);
            ASSERT_TRUE(WaitFor(scene.engine, [&] { return scene.ErrContains("keeping the running scene"); }))
                << scene.engine.Err();
            EXPECT_TRUE(scene.ErrContains("korvane: script.txt: 1 error, keeping the running scene"))
                << scene.engine.Err();
            // Printed as a start-up compile and --check print it: the place as file:line:column.
            EXPECT_TRUE(scene.ErrContains(scene.File("script.txt") + ":2:20: error: syntax error"))
                << scene.engine.Err();
            EXPECT_NE(scene.engine.Out().find("Script error\nline 2: syntax error\n"), std::string::npos)
                << scene.engine.Out();
            // The red scene runs on: it saves new screenshots, now with the error over it.
            RemoveScreenshots(scene.dir.path);
            ASSERT_TRUE(WaitFor(scene.engine, [&] { return LatestScreenshot(scene.dir.path, picture); }))
                << scene.engine.Err();
            EXPECT_TRUE(CentreIs(picture, 255, 0, 0));
            EXPECT_TRUE(ShowsRedTextTopLeft(picture));
            EXPECT_FALSE(scene.ErrContains("reloaded")) << scene.engine.Err();
        }

        Save(scene.File("script.txt"), kGreenScene);
        EXPECT_EQ(WaitForExit(scene.engine), 0) << scene.engine.Err();
        EXPECT_TRUE(scene.ErrContains("korvane: script.txt changed: reloaded in ")) << scene.engine.Err();
        ASSERT_TRUE(LatestScreenshot(scene.dir.path, picture));
        EXPECT_TRUE(CentreIs(picture, 0, 255, 0));
        EXPECT_FALSE(ShowsRedTextTopLeft(picture));   // the good save took the error away
    }
}

// An image a model uses is rewritten: the scene reloads and shows the new image.
TEST(LiveEditing, AChangedImageOfAModelIsSeenAfterTheReload) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display: the suite runs under xvfb-run";
    WatchedScene scene;
    Save(scene.File("quad.obj"),
         "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
         "f 1/1/1 2/2/1 3/3/1 4/4/1\n");
    ASSERT_TRUE(SaveSolidPng(scene.File("tex.png"), 255, 0, 0));
    Save(scene.File("script.txt"),
         "q = load(\"quad\");\n"
         "t = load(\"tex\");\n"
         "object q texture t;\n"
         "object q diffuse(1, 1, 1);\n"
         "object q active 1;\n"
         "scene position(0, 0, -4);\n"
         "sleep 100;\n"
         "scene save;\n"
         "while (1) sleep 100;\n");
    ASSERT_TRUE(scene.Start());
    Picture picture;
    ASSERT_TRUE(WaitFor(scene.engine, [&] { return LatestScreenshot(scene.dir.path, picture); })) << scene.engine.Err();
    EXPECT_TRUE(CentreIs(picture, 255, 0, 0));

    RemoveScreenshots(scene.dir.path);
    ASSERT_TRUE(SaveSolidPng(scene.File("tex.png"), 0, 255, 0));
    ASSERT_TRUE(WaitFor(scene.engine, [&] { return LatestScreenshot(scene.dir.path, picture); })) << scene.engine.Err();
    EXPECT_TRUE(scene.ErrContains("korvane: tex.png changed: reloaded in ")) << scene.engine.Err();
    EXPECT_TRUE(CentreIs(picture, 0, 255, 0));
    const int besideCentre = picture.width / 2 + 130;   // inside the quad, outside the half-size one
    EXPECT_TRUE(Near(picture.At(besideCentre, picture.height / 2), 0, 255, 0));

    // The model, which the reload took from what it had parsed before, still counts as the
    // scene's: rewritten half the size, it is seen after the next reload.
    RemoveScreenshots(scene.dir.path);
    Save(scene.File("quad.obj"),
         "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
         "f 1/1/1 2/2/1 3/3/1 4/4/1\n");
    ASSERT_TRUE(WaitFor(scene.engine, [&] { return LatestScreenshot(scene.dir.path, picture); })) << scene.engine.Err();
    EXPECT_TRUE(scene.ErrContains("korvane: quad.obj changed: reloaded in ")) << scene.engine.Err();
    EXPECT_TRUE(CentreIs(picture, 0, 255, 0));
    EXPECT_TRUE(Near(picture.At(besideCentre, picture.height / 2), 0, 0, 0));

    // A file the scene never loaded changes nothing; the script's own change ends the run.
    Save(scene.File("notes.txt"), "not part of the scene\n");
    Save(scene.File("script.txt"), "scene stop;\n");
    EXPECT_EQ(WaitForExit(scene.engine), 0) << scene.engine.Err();
    EXPECT_EQ(scene.engine.Err().find("notes.txt"), std::string::npos) << scene.engine.Err();
}

// A recorded session shows each edit: the frames go on counting across the reload, the first
// ones red, the last ones green, numbered without a gap.
TEST(LiveEditing, ARecordingOfAWatchedSessionShowsTheEdit) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display: the suite runs under xvfb-run";
    WatchedScene scene;
    const std::string frames = scene.dir.path + "/recording";
    Save(scene.File("script.txt"), "scene color(1, 0, 0);\nwhile (1) sleep 100;\n");
    ASSERT_TRUE(scene.engine.Start(KORVANE_PROGRAM, "--data '" + scene.dir.path +
                                                        "' --watch --fixed-step 16 --record '" + frames +
                                                        "' --record-every 4"));
    ASSERT_TRUE(WaitFor(scene.engine, [&] { return fs::exists(frames + "/frame00003.png"); })) << scene.engine.Err();
    Save(scene.File("script.txt"), "scene color(0, 1, 0);\nsleep 400;\nscene stop;\n");
    ASSERT_EQ(WaitForExit(scene.engine), 0) << scene.engine.Err();
    EXPECT_TRUE(scene.ErrContains("korvane: script.txt changed: reloaded in ")) << scene.engine.Err();

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(frames)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 5u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "frame%05zu.png", i + 1);
        ASSERT_EQ(names[i], expected);
    }
    Picture first, last;
    ASSERT_TRUE(LoadPicture(frames + "/" + names.front(), first));
    ASSERT_TRUE(LoadPicture(frames + "/" + names.back(), last));
    EXPECT_TRUE(CentreIs(first, 255, 0, 0));
    EXPECT_TRUE(CentreIs(last, 0, 255, 0));
}
