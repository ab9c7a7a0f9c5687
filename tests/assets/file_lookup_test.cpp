/*
 * Checks which path FindDataFile returns for names that match exactly, match only when case is
 * ignored, or match nothing, using real files in a TempDir made for each test. Touch creates most
 * of the files, and the returned path is compared with the spelling on disk. The tests need a
 * case-sensitive file system, since some of the files differ only in case.
 */
#include "assets/file_lookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "assets/data_file.h"
#include "assets/image_fixtures.h"

namespace {
void Touch(const std::string& path) {
    const std::uint8_t byte = 1;
    WriteBytes(path, &byte, 1);
}
}

TEST(FileLookup, ExactNameFirstThenIgnoringCase) {
    TempDir dir;
    Touch(dir / "Brick.PNG");
    Touch(dir / "exact.png");
    Touch(dir / "EXACT.png");
    struct Case { const char* asked; const char* expected; };
    // An exact spelling wins even when another file differs only in case, as exact.png and
    // EXACT.png show. Exact.PNG matches both of them only without case, and EXACT.png is expected,
    // the one that sorts first by byte value.
    const Case cases[] = {
        {"Brick.PNG", "Brick.PNG"}, {"brick.png", "Brick.PNG"}, {"BRICK.png", "Brick.PNG"},
        {"exact.png", "exact.png"}, {"EXACT.png", "EXACT.png"}, {"Exact.PNG", "EXACT.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        std::string found;
        ASSERT_TRUE(FindDataFile(dir / c.asked, found));
        EXPECT_EQ(found, dir / c.expected);
    }
}

TEST(FileLookup, OnlyRegularFilesCount) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sky");
    std::filesystem::create_directory(dir / "CLOUD");
    Touch(dir / "target");
    std::filesystem::create_symlink(dir / "target", dir / "link");
    // A marker value: the check after the four failed lookups shows that none of them wrote to
    // found.
    std::string found = "unchanged";
    EXPECT_FALSE(FindDataFile(dir / "sky", found));
    EXPECT_FALSE(FindDataFile(dir / "cloud", found));
    EXPECT_FALSE(FindDataFile(dir / "missing", found));
    EXPECT_FALSE(FindDataFile(dir.path, found));
    EXPECT_EQ(found, "unchanged");
    // The link counts because it leads to a regular file, and the result names the link, not its
    // target.
    EXPECT_TRUE(FindDataFile(dir / "LINK", found));
    EXPECT_EQ(found, dir / "link");
}

TEST(FileLookup, FilesAddedLaterAreFound) {
    TempDir dir;
    std::string found;
    EXPECT_FALSE(FindDataFile(dir / "late_lite.png", found));
    Touch(dir / "late_LITE.png");
    ASSERT_TRUE(FindDataFile(dir / "late_lite.png", found));
    EXPECT_EQ(found, dir / "late_LITE.png");
    std::filesystem::remove(dir / "late_LITE.png");
    EXPECT_FALSE(FindDataFile(dir / "late_lite.png", found));
}

TEST(FileLookup, OnlyTheLastComponentIgnoresCase) {
    TempDir dir;
    std::filesystem::create_directory(dir / "Maps");
    Touch(dir / "Maps/Stone.jpg");
    std::string found;
    EXPECT_TRUE(FindDataFile(dir / "Maps/stone.JPG", found));
    EXPECT_EQ(found, dir / "Maps/Stone.jpg");
    EXPECT_FALSE(FindDataFile(dir / "maps/Stone.jpg", found));
}

// A file the engine writes is found by the next lookup of the same run even when the folder's
// timestamp does not show the change (coarse or cached timestamps): the listing kept for
// case-insensitive matches is dropped by the writer.
TEST(FileLookup, FilesTheEngineWritesAreFoundAtOnce) {
    TempDir dir;
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(30);
    std::filesystem::last_write_time(dir.path, old);
    std::string found;
    EXPECT_FALSE(FindDataFile(dir / "wall_00_LITE.png", found));   // listed before the write
    ASSERT_TRUE(WriteFileAtomically(dir / "wall_00_lite.png", std::vector<std::uint8_t>{1, 2, 3}));
    // Writing the file moved the folder's time forward; setting it back makes the folder look
    // unchanged since the first lookup.
    std::filesystem::last_write_time(dir.path, old);
    ASSERT_TRUE(FindDataFile(dir / "wall_00_LITE.png", found));
    EXPECT_EQ(found, dir / "wall_00_lite.png");
}
