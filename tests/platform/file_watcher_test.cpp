#include "platform/file_watcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_activity.h"
#include "support/manual_clock.h"
#include "support/run_program.h"

namespace {
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool OnlyTheScript(const std::string& path, void*) {
    return std::filesystem::path(path).filename() == "script.txt";
}

struct WatchedFolder : ::testing::Test {
    TempDir dir;
    ManualClock clock{5000};
    FileWatcher watcher;
    void SetUp() override {
        ASSERT_FALSE(dir.path.empty());
        ASSERT_TRUE(watcher.Open(dir.path));
    }
    std::string File(const char* name) const { return dir.path + "/" + name; }
};
}

// A change counts once it has been quiet for the settling time, measured on the engine's clock:
// not before, whatever the wall clock did.
TEST_F(WatchedFolder, AWriteSettlesAfterTheQuietTimeOnTheEngineClock) {
    Write(File("script.txt"), "a = 1;\n");
    watcher.Poll(clock.Now());
    EXPECT_FALSE(watcher.Settled(clock.Now()));
    clock.Advance(FileWatcher::kSettleMs - 1);
    watcher.Poll(clock.Now());
    EXPECT_FALSE(watcher.Settled(clock.Now()));
    clock.Advance(1);
    watcher.Poll(clock.Now());
    ASSERT_TRUE(watcher.Settled(clock.Now()));
    EXPECT_EQ(watcher.TakeChanges(), std::vector<std::string>{"script.txt"});
    EXPECT_FALSE(watcher.Settled(clock.Now() + 1000));   // taken: nothing left
}

// Each further event in a burst starts the quiet time again, and the burst counts once.
TEST_F(WatchedFolder, ABurstOfWritesCountsOnceAfterItsLastEvent) {
    for (int i = 0; i < 5; ++i) {
        Write(File("script.txt"), "a = " + std::to_string(i) + ";\n");
        Write(File("tex.png"), std::string(10 + i, 'x'));
        watcher.Poll(clock.Now());
        clock.Advance(60);
        watcher.Poll(clock.Now());
        EXPECT_FALSE(watcher.Settled(clock.Now())) << i;
    }
    clock.Advance(40);
    watcher.Poll(clock.Now());
    ASSERT_TRUE(watcher.Settled(clock.Now()));
    std::vector<std::string> names = watcher.TakeChanges();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"script.txt", "tex.png"}));
}

// Editors save through a temporary file renamed over the original, or move the original away
// and create it anew; tools create files. Each is a change of the file it ends as.
TEST_F(WatchedFolder, SaveByRenameAndCreationAreChangesOfTheTargetFile) {
    struct Case {
        const char* how;
        void (*save)(const std::string& dir);
    } cases[] = {
        {"temporary renamed over", [](const std::string& d) {
             Write(d + "/.script.txt.swp", "b = 2;\n");
             std::rename((d + "/.script.txt.swp").c_str(), (d + "/script.txt").c_str());
         }},
        {"original moved away, new one written", [](const std::string& d) {
             std::rename((d + "/script.txt").c_str(), (d + "/script.txt~").c_str());
             Write(d + "/script.txt", "c = 3;\n");
         }},
        {"created", [](const std::string& d) {
             std::remove((d + "/script.txt").c_str());
             std::ofstream(d + "/script.txt").close();
         }},
    };
    Write(File("script.txt"), "a = 1;\n");
    watcher.Poll(clock.Now());
    watcher.TakeChanges();
    for (const Case& c : cases) {
        c.save(dir.path);
        watcher.Poll(clock.Now(), OnlyTheScript, nullptr);
        clock.Advance(FileWatcher::kSettleMs);
        watcher.Poll(clock.Now(), OnlyTheScript, nullptr);
        ASSERT_TRUE(watcher.Settled(clock.Now())) << c.how;
        EXPECT_EQ(watcher.TakeChanges(), std::vector<std::string>{"script.txt"}) << c.how;
    }
}

// Files that do not matter neither count nor hold back a change that does.
TEST_F(WatchedFolder, IrrelevantFilesAreIgnored) {
    Write(File("script.txt"), "a = 1;\n");
    watcher.Poll(clock.Now(), OnlyTheScript, nullptr);
    clock.Advance(FileWatcher::kSettleMs - 10);
    Write(File("screen1.png"), "not loaded by anyone");
    std::filesystem::create_directory(File("sub"));
    watcher.Poll(clock.Now(), OnlyTheScript, nullptr);
    clock.Advance(10);
    watcher.Poll(clock.Now(), OnlyTheScript, nullptr);
    ASSERT_TRUE(watcher.Settled(clock.Now()));
    EXPECT_EQ(watcher.TakeChanges(), std::vector<std::string>{"script.txt"});
    Write(File("screen2.png"), "x");
    watcher.Poll(clock.Now(), OnlyTheScript, nullptr);
    EXPECT_FALSE(watcher.Settled(clock.Now() + 1000));
}

TEST(FileWatcher, AFolderThatDoesNotExistCannotBeWatched) {
    FileWatcher watcher;
    EXPECT_FALSE(watcher.Open("/tmp/korvane_no_such_folder_for_watching/"));
    EXPECT_FALSE(watcher.IsOpen());
    watcher.Poll(0);   // harmless
    EXPECT_FALSE(watcher.Settled(1000));
}

// What the scene read is known by its file; what the engine wrote is its own only until
// someone else changes the file.
TEST(FileActivity, ReadsAreRememberedAndOwnWritesRecognisedUntilChanged) {
    TempDir dir;
    const std::string path = dir.path + "/room.gfx";
    ForgetFilesRead();
    EXPECT_FALSE(WasFileRead(path));
    NoteFileRead(dir.path + "//sub/../room.gfx");
    EXPECT_TRUE(WasFileRead(path));
    Write(path, "cache");
    EXPECT_FALSE(IsOwnWrite(path));
    NoteFileWritten(path);
    EXPECT_TRUE(IsOwnWrite(path));
    Write(path + ".tmp", "edited by hand");
    std::rename((path + ".tmp").c_str(), path.c_str());
    EXPECT_FALSE(IsOwnWrite(path));
    ForgetFilesRead();
    EXPECT_FALSE(WasFileRead(path));
    EXPECT_TRUE(FilesRead().empty());
}
