#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "examples/example_run.h"
#include "support/run_time_files.h"

namespace {
// The script blocks (```c) of the tutorial, section 2 of the script language reference.
std::vector<std::string> TutorialBlocks() {
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/docs/script-language.md", std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    const std::size_t begin = text.find("\n## 2. Tutorial");
    const std::size_t end = text.find("\n## 3. ", begin);
    std::vector<std::string> blocks;
    if (begin == std::string::npos || end == std::string::npos) return blocks;
    const std::string tutorial = text.substr(begin, end - begin);
    const std::regex block("```c\n([^`]*)```");
    for (auto match = std::sregex_iterator(tutorial.begin(), tutorial.end(), block); match != std::sregex_iterator();
         ++match)
        blocks.push_back((*match)[1]);
    return blocks;
}

template <class Test>
int Count(const Picture& picture, double left, double top, double right, double bottom, Test test) {
    int hits = 0;
    for (int y = int(top * picture.height); y < int(bottom * picture.height); ++y)
        for (int x = int(left * picture.width); x < int(right * picture.width); ++x) hits += test(picture.At(x, y)) ? 1 : 0;
    return hits;
}

bool Paint(const std::uint8_t* p) { return p[0] > 90 && p[0] > p[1] + 50 && p[0] > p[2] + 50; }
bool Sky(const std::uint8_t* p) { return p[2] > 120 && p[2] > p[0] + 20; }
}

TEST(TutorialExample, GeneratorReproducesTheCommittedAssets) {
    std::string report;
    EXPECT_TRUE(GeneratorReproducesExample("tutorial", report)) << report;
}

// The folder's script is the tutorial's first step, word for word.
TEST(TutorialExample, TheFolderHoldsTheFirstStep) {
    const std::vector<std::string> blocks = TutorialBlocks();
    ASSERT_GE(blocks.size(), 3u);
    EXPECT_EQ(ReadWholeFile(std::string(KORVANE_SOURCE_DIR) + "/examples/tutorial/script.txt"), blocks[0]);
}

// Every script block of the tutorial, as written, in the tutorial's folder: it passes --check
// and runs headless without a message, and the first two show the painted car and the sky.
TEST(TutorialExample, EveryStepChecksAndRunsAsWritten) {
    const std::vector<std::string> blocks = TutorialBlocks();
    ASSERT_GE(blocks.size(), 3u);
    for (std::size_t step = 0; step < blocks.size(); ++step) {
        SCOPED_TRACE("block " + std::to_string(step + 1) + ":\n" + blocks[step]);
        ExampleRun run;
        const std::string copy = run.data.path + "/tutorial";
        // As committed: a screenshot a run of the example left there would be screen1.png.
        ASSERT_TRUE(CopySceneFolder(std::string(KORVANE_SOURCE_DIR) + "/examples/tutorial", copy));
        std::ofstream(copy + "/script.txt", std::ios::binary) << blocks[step];

        const Outcome check = RunProgram(KORVANE_PROGRAM, "--check '" + copy + "'");
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_EQ(check.err, "korvane: " + copy + "/script.txt: ok\n");

        const Outcome ran = RunProgram(KORVANE_PROGRAM, "--data '" + copy + "' --fixed-step 16 --frames 40 --screenshot");
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.out, "");
        for (const std::string& line : Lines(ran.err))
            EXPECT_TRUE(line.rfind("korvane: screenshot saved to ", 0) == 0 || line.rfind("korvane: 40 frames in ", 0) == 0)
                << line;
        Picture picture;
        ASSERT_TRUE(LoadPicture(copy + "/screen1.png", picture));
        if (step == 0) {
            EXPECT_GT(Count(picture, 0.3, 0.3, 0.7, 0.7, Paint), 2000) << "the painted car";
        } else if (step == 1) {
            EXPECT_GT(Count(picture, 0, 0, 1, 1, Sky), picture.width * picture.height / 4) << "the sky";
        }
    }
}
