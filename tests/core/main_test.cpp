#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
// The program as built beside the test binaries.
std::string ProgramPath() {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    self[length] = '\0';
    return (std::filesystem::path(self).parent_path().parent_path() / "korvane").string();
}

struct Outcome {
    int status = -1;
    std::string output;   // standard output and standard error together
};

Outcome RunProgram(const std::string& arguments, const std::string& environment = "") {
    Outcome outcome;
    const std::string command = environment + " '" + ProgramPath() + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) outcome.output += buffer;
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/korvane_main_XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

#define REQUIRE_PROGRAM()                                                                    \
    if (!std::filesystem::exists(ProgramPath())) GTEST_SKIP() << "korvane is not built at " << ProgramPath()
}

TEST(CommandLine, HelpVersionAndUnknownOptions) {
    REQUIRE_PROGRAM();
    Outcome help = RunProgram("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--data", "--frames", "--screenshot", "--check", "--help", "--version"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    Outcome version = RunProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "korvane 2.11\n");
    EXPECT_EQ(RunProgram("--bogus").status, 2);
    EXPECT_EQ(RunProgram("--frames 0").status, 2);
    EXPECT_EQ(RunProgram("--frames x").status, 2);
    EXPECT_EQ(RunProgram("--screenshot").status, 2);
}

TEST(CommandLine, CheckParsesTheScriptOnly) {
    REQUIRE_PROGRAM();
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::ofstream(dir.path + "/script.txt") << "\n";
    Outcome good = RunProgram("--check '" + dir.path + "'", "env -u DISPLAY");   // needs no display
    EXPECT_EQ(good.status, 0) << good.output;
    Outcome viaData = RunProgram("--data '" + dir.path + "/' --check");
    EXPECT_EQ(viaData.status, 0) << viaData.output;
    Outcome missing = RunProgram("--check '" + dir.path + "/nowhere'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("nowhere/script.txt"), std::string::npos) << missing.output;
}

TEST(CommandLine, NoDisplayIsAClearErrorWithStatusOne) {
    REQUIRE_PROGRAM();
    TempDir dir;
    Outcome outcome = RunProgram("--data '" + dir.path + "' --frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("korvane: cannot create the window"), std::string::npos) << outcome.output;
}

TEST(CommandLine, FramesRendersHeadlessReportsTheRateAndSavesTheLastFrame) {
    REQUIRE_PROGRAM();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempDir dir;
    std::ofstream(dir.path + "/script.txt") << "\n";
    Outcome outcome = RunProgram("--data '" + dir.path + "' --frames 3 --screenshot");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    // "korvane: 3 frames in S s, F frames/s" with two and one decimals.
    const std::size_t line = outcome.output.find("korvane: 3 frames in ");
    ASSERT_NE(line, std::string::npos) << outcome.output;
    double seconds = -1, rate = -1;
    char secondsText[32] = {}, rateText[32] = {};
    ASSERT_EQ(std::sscanf(outcome.output.c_str() + line, "korvane: 3 frames in %31s s, %31s frames/s", secondsText,
                          rateText), 2) << outcome.output;
    seconds = std::atof(secondsText);
    rate = std::atof(rateText);
    EXPECT_GT(seconds, 0.0);
    EXPECT_NEAR(rate, 3.0 / seconds, 0.1 + 0.01 * rate);
    EXPECT_EQ(std::string(secondsText).find('.'), std::string(secondsText).size() - 3) << secondsText;
    EXPECT_EQ(std::string(rateText).find('.'), std::string(rateText).size() - 2) << rateText;
    EXPECT_NE(outcome.output.find("screenshot saved to " + dir.path + "/screen1.png"), std::string::npos)
        << outcome.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path + "/screen1.png"));
}
