#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_program.h"

namespace {
// The program built with this test binary; a missing program is a failure, never a skip.
#define REQUIRE_PROGRAM() \
    ASSERT_TRUE(std::filesystem::is_regular_file(KORVANE_PROGRAM)) << "korvane is not built at " << KORVANE_PROGRAM

// Standard output and standard error together, as a user sees them on a terminal.
struct Combined {
    int status = -1;
    std::string output;
};

Combined RunKorvane(const std::string& arguments, const std::string& environment = "") {
    const Outcome outcome = RunProgram(KORVANE_PROGRAM, arguments, environment);
    return {outcome.status, outcome.out + outcome.err};
}
}

TEST(CommandLine, HelpVersionAndUnknownOptions) {
    REQUIRE_PROGRAM();
    Combined help = RunKorvane("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--data", "--frames", "--screenshot", "--samples", "--check", "--help", "--version"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    Combined version = RunKorvane("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "korvane 2.11\n");
    EXPECT_EQ(RunKorvane("--bogus").status, 2);
    EXPECT_EQ(RunKorvane("--frames 0").status, 2);
    EXPECT_EQ(RunKorvane("--frames x").status, 2);
    EXPECT_EQ(RunKorvane("--screenshot").status, 2);
    for (const char* samples : {"1", "3", "16", "-2", "x", "4x"}) {
        Combined bad = RunKorvane(std::string("--samples ") + samples);
        EXPECT_EQ(bad.status, 2) << samples;
        EXPECT_NE(bad.output.find("korvane: --samples wants 0, 2, 4 or 8"), std::string::npos) << bad.output;
    }
}

TEST(CommandLine, CheckParsesTheScriptOnly) {
    REQUIRE_PROGRAM();
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::ofstream(dir.path + "/script.txt") << "\n";
    Combined good = RunKorvane("--check '" + dir.path + "'", "env -u DISPLAY");   // needs no display
    EXPECT_EQ(good.status, 0) << good.output;
    Combined viaData = RunKorvane("--data '" + dir.path + "/' --check");
    EXPECT_EQ(viaData.status, 0) << viaData.output;
    Combined missing = RunKorvane("--check '" + dir.path + "/nowhere'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("nowhere/script.txt"), std::string::npos) << missing.output;
}

TEST(CommandLine, NoDisplayIsAClearErrorWithStatusOne) {
    REQUIRE_PROGRAM();
    TempDir dir;
    Combined outcome = RunKorvane("--data '" + dir.path + "' --frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("korvane: cannot create the window"), std::string::npos) << outcome.output;
}

TEST(CommandLine, FramesRendersHeadlessReportsTheRateAndSavesTheLastFrame) {
    REQUIRE_PROGRAM();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display: the suite runs under xvfb-run";
    TempDir dir;
    std::ofstream(dir.path + "/script.txt") << "\n";
    Combined outcome = RunKorvane("--data '" + dir.path + "' --frames 3 --screenshot");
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
