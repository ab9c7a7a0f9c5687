#include "assets/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "scene/scene_object.h"
#include "scene/scene_test_files.h"
#include "script/syntax_tree.h"

namespace {
// A file of `bytes` bytes that takes no disk space (a hole).
std::string Sparse(const TempDir& dir, const std::string& name, std::uint64_t bytes) {
    const std::string path = dir.path + name;
    dir.Write(name, "");
    std::filesystem::resize_file(path, bytes);
    return path;
}
}

// Each kind of file has its ceiling; one byte over is refused with a line naming the file and
// the limit, without reading it (a sparse file, so nothing large is ever allocated).
TEST(DataFile, FilesAboveTheirLimitAreRefusedAndNamed) {
    TempDir dir;
    struct Case {
        const char* name;
        std::uint64_t limit;
        const char* limitText;
    };
    const Case cases[] = {{"huge.gfx", kModelFileLimit, "1 GiB"}, {"huge.vp", kTextFileLimit, "16 MiB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Sparse(dir, c.name, c.limit + 1);
        std::vector<std::uint8_t> bytes{7};
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ReadFileBytes(path, bytes, c.limit));
        {
            const MappedFile mapped(path, c.limit);
            EXPECT_FALSE(mapped.ok);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("korvane: cannot read ") + path + ": larger than the limit of " + c.limitText),
                  std::string::npos) << said;
        EXPECT_EQ(bytes, std::vector<std::uint8_t>{7});
        // At the limit itself the file is read (checked on a small limit).
        std::filesystem::resize_file(path, 64);
        EXPECT_TRUE(ReadFileBytes(path, bytes, 64));
        EXPECT_EQ(bytes.size(), 64u);
    }
}

// A named pipe is never opened for a blocking read: the model readers, the cache and the
// script reader all answer at once (a hang here times the test out).
TEST(DataFile, NamedPipesAreRefusedWithoutWaiting) {
    TempDir dir;
    for (const char* name : {"pipe.gfx", "pipe.obj", "script.txt"})
        ASSERT_EQ(mkfifo((dir.path + name).c_str(), 0600), 0) << name;
    std::vector<std::uint8_t> bytes;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadFileBytes(dir.path + "pipe.gfx", bytes));
    const MappedFile mapped(dir.path + "pipe.obj");
    EXPECT_FALSE(mapped.ok);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("korvane: cannot read " + dir.path + "pipe.gfx: not a regular file"), std::string::npos)
        << said;
    std::string text;
    EXPECT_FALSE(ReadScriptFile(dir.path + "script.txt", text));
    Engine engine;
    engine.dataPath = dir.path;
    SceneObject object(engine);
    EXPECT_FALSE(object.Load("pipe"));
}
