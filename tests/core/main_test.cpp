#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/picture.h"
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
    // Standard output comes first whatever the real order of writing, so the joined text says
    // nothing about which message was printed earlier.
    return {outcome.status, outcome.out + outcome.err};
}
}

TEST(CommandLine, HelpVersionAndUnknownOptions) {
    REQUIRE_PROGRAM();
    Combined help = RunKorvane("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--data", "--frames", "--screenshot", "--fixed-step", "--record", "--record-every",
                               "--samples", "--check", "--help", "--version"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    Combined version = RunKorvane("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("korvane 2.11", 0), 0u) << version.output;   // the commit follows (tests/package)
    EXPECT_EQ(RunKorvane("--bogus").status, 2);
    EXPECT_EQ(RunKorvane("--frames 0").status, 2);
    EXPECT_EQ(RunKorvane("--frames x").status, 2);
    EXPECT_EQ(RunKorvane("--screenshot").status, 2);
    for (const char* step : {"0", "-16", "x", "16ms", "nan"}) EXPECT_EQ(RunKorvane(std::string("--fixed-step ") + step).status, 2) << step;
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
    // The same directory given through --data, this time with a trailing slash, must pass as well.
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
    Combined outcome = RunKorvane("--data '" + dir.path + "' --fixed-step 16 --frames 3 --screenshot");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    // "korvane: 3 frames in S s, F frames/s" with two and one decimals. How fast the machine is
    // does not matter, only that the printed rate agrees with the printed seconds: the true
    // seconds lie within 0.005 of S, and F is 3 / seconds rounded to 0.05.
    const std::size_t line = outcome.output.find("korvane: 3 frames in ");
    ASSERT_NE(line, std::string::npos) << outcome.output;
    char secondsText[32] = {}, rateText[32] = {};
    ASSERT_EQ(std::sscanf(outcome.output.c_str() + line, "korvane: 3 frames in %31s s, %31s frames/s", secondsText,
                          rateText), 2) << outcome.output;
    const double seconds = std::atof(secondsText), rate = std::atof(rateText);
    EXPECT_GE(seconds, 0.0);
    EXPECT_GE(rate, 3.0 / (seconds + 0.005) - 0.05) << outcome.output;
    if (seconds > 0.005) {
        EXPECT_LE(rate, 3.0 / (seconds - 0.005) + 0.05) << outcome.output;
    }
    EXPECT_EQ(std::string(secondsText).find('.'), std::string(secondsText).size() - 3) << secondsText;
    EXPECT_EQ(std::string(rateText).find('.'), std::string(rateText).size() - 2) << rateText;
    EXPECT_NE(outcome.output.find("screenshot saved to " + dir.path + "/screen1.png"), std::string::npos)
        << outcome.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path + "/screen1.png"));
}

// A screenshot that was asked for and could not be written fails the run: here a file-size
// limit of 1 KiB (with the signal it raises ignored) leaves room for the messages, not the PNG.
TEST(CommandLine, AScreenshotThatCannotBeWrittenFailsTheRun) {
    REQUIRE_PROGRAM();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display: the suite runs under xvfb-run";
    TempDir dir;
    std::ofstream(dir.path + "/script.txt") << "\n";
    const Outcome outcome =
        RunProgram(KORVANE_PROGRAM, "--data '" + dir.path + "' --fixed-step 16 --frames 3 --screenshot",
                   "ulimit -f 2; trap '' XFSZ;");
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("no screenshot was saved"), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/screen1.png"));
}

// With a fixed step, frame n is n steps into the script, however fast the machine runs and
// however the two threads are scheduled: the script reads engine time, sleeps on it, waits a
// frame per waited statement, and a loop that never blocks still lets frames go on. Each case
// names the first frame that shows the script's red background and checks the frame before
// it too.
TEST(CommandLine, FixedStepFramesFollowTheScriptAndTheFrameNumberAlone) {
    REQUIRE_PROGRAM();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display: the suite runs under xvfb-run";
    struct Case {
        const char* what;
        const char* script;
        const char* step;
        int firstRedFrame;
    };
    const Case cases[] = {
        // Frame 5 of a 100 ms step is at 500 ms: the sleep that began at 0 ends there.
        {"sleep on engine time", "sleep 500; scene fogcolor(1, 0, 0);", "100", 5},
        // 1000/60 ms steps: frame 30 is at 500 ms, frame 29 at 483.
        {"fractional step", "sleep 500; scene fogcolor(1, 0, 0);", "16.6667", 30},
        // A busy wait on `time` never blocks; the loop allowance lets the frames (and time) go on.
        {"busy wait on time", "t0 = time; while (time < t0 + 100) { } scene fogcolor(1, 0, 0);", "20", 5},
        // Each waited statement takes one frame: the fifth answer comes in frame 5, and what the
        // script posts after it is drained in frame 6.
        {"waited statements", "for (i = 0; i < 5; i++) s = status cCamPX(0); scene fogcolor(1, 0, 0);", "16", 6},
        // A script that never blocks still lets the frames go on: it counts to a million in ten
        // allowances of 100000 loop passes (the first before frame 1), and the tenth runs out at
        // the last pass, so the fog colour is posted in frame 10.
        {"no blocking", "n = 0; while (n < 1000000) n++; scene fogcolor(1, 0, 0);", "16", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int frames : {c.firstRedFrame - 1, c.firstRedFrame}) {
            TempDir dir;
            std::ofstream(dir.path + "/script.txt") << c.script << "\n";
            Combined outcome = RunKorvane("--data '" + dir.path + "' --fixed-step " + c.step + " --frames " +
                                          std::to_string(frames) + " --screenshot");
            ASSERT_EQ(outcome.status, 0) << outcome.output;
            Picture picture;
            ASSERT_TRUE(LoadPicture(dir.path + "/screen1.png", picture)) << outcome.output;
            const std::uint8_t* middle = picture.At(picture.width / 2, picture.height / 2);
            EXPECT_EQ(int(middle[0]), frames == c.firstRedFrame ? 255 : 0) << "frame " << frames;
        }
    }
}

// Every option takes its value as "--name value" or "--name=value"; a missing or wrong value
// is told and ends the program with status 2 before anything starts.
TEST(CommandLine, OptionValuesAndTheirMistakes) {
    REQUIRE_PROGRAM();
    TempDir dir;
    std::ofstream(dir.path + "/script.txt") << "x = 1;\n";
    struct Case {
        std::string arguments;
        int status;
        std::string told;
    };
    const Case cases[] = {
        {"--frames", 2, "korvane: --frames needs a number: --frames N or --frames=N\n"},
        {"--frames --screenshot", 2, "korvane: --frames needs a number"},
        {"--frames=0", 2, "korvane: --frames wants a positive number, not '0'\n"},
        {"--data", 2, "korvane: --data needs a folder: --data DIR or --data=DIR\n"},
        {"--data '" + dir.path + "/missing' --check", 2,
         "korvane: " + dir.path + "/missing: no such folder (given with --data)\n"},
        {"--data='" + dir.path + "/script.txt'", 2, "script.txt: no such folder"},
        {"--data='" + dir.path + "' --check", 0, "korvane: " + dir.path + "/script.txt: ok\n"},
        {"--check='" + dir.path + "'", 0, "korvane: " + dir.path + "/script.txt: ok\n"},
        {"--trace=load,objet", 2, "korvane: --trace: 'objet' is no statement word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome outcome = RunProgram(KORVANE_PROGRAM, c.arguments, "env -u DISPLAY");
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find(c.told), std::string::npos) << outcome.err;
    }
}

TEST(CommandLine, HelpListsTheKeysAndTheExamples) {
    REQUIRE_PROGRAM();
    const Combined help = RunKorvane("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* text : {"--hud", "--trace", "--data=DIR", "examples/", "10 units a step", "  F ", "  I ", "  G ",
                             "  S ", "1 and 2", "  C ", "mouse", "Escape", "screen<n>.png"})
        EXPECT_NE(help.output.find(text), std::string::npos) << text;
}

// --trace shows every command with its line and every answer waited for; a word list keeps
// only those statements. The script ends the run itself, so no frame count matters.
TEST(CommandLine, TraceShowsEachCommandWithItsLine) {
    REQUIRE_PROGRAM();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display: the suite runs under xvfb-run";
    TempDir dir;
    std::ofstream(dir.path + "/script.txt") << "scene wantfps 50;\nl = new cLight(0);\n"
                                               "light l position(1, 2, 3);\nt = load(\"nothing\");\nscene stop;\n";
    std::ofstream(dir.path + "/nothing.png") << "x";
    const std::string file = dir.path + "/script.txt";
    const Outcome all = RunProgram(KORVANE_PROGRAM, "--data '" + dir.path + "' --fixed-step 16 --trace --frames 100000");
    EXPECT_EQ(all.status, 0) << all.err;
    for (const std::string& line : {"korvane: " + file + ":1: scene wantfps(50)\n",
                                    "korvane: " + file + ":2: new cLight(0) -> 0\n",
                                    "korvane: " + file + ":3: light 0 position(1, 2, 3)\n",
                                    "korvane: " + file + ":4: load \"nothing\" -> 0\n"})
        EXPECT_NE(all.err.find(line), std::string::npos) << line << all.err;
    const Outcome some = RunProgram(KORVANE_PROGRAM, "--data '" + dir.path + "' --fixed-step 16 --trace=light,load --frames 100000");
    EXPECT_EQ(some.err.find(":1: scene"), std::string::npos) << some.err;
    EXPECT_EQ(some.err.find(":2: new"), std::string::npos) << some.err;
    EXPECT_NE(some.err.find(file + ":3: light 0 position(1, 2, 3)\n"), std::string::npos) << some.err;
    EXPECT_NE(some.err.find(file + ":4: load \"nothing\" -> 0\n"), std::string::npos) << some.err;
}

// --hud starts with the statistics display shown: a headless picture shows its text in the
// top left corner, where the same frame without it is the clear colour.
TEST(CommandLine, HudShowsTheStatisticsFromTheFirstFrame) {
    REQUIRE_PROGRAM();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display: the suite runs under xvfb-run";
    int lit[2] = {0, 0};
    for (int hud = 0; hud < 2; ++hud) {
        TempDir dir;
        std::ofstream(dir.path + "/script.txt") << "\n";
        for (const char* font : {"font.png", "font.fnt"})
            std::filesystem::copy_file(std::string(KORVANE_SOURCE_DIR) + "/Data/" + font, dir.path + "/" + font);
        const Outcome run = RunProgram(KORVANE_PROGRAM, "--data '" + dir.path + "' --fixed-step 16 --frames 3 --screenshot" +
                                                            (hud ? " --hud" : ""));
        ASSERT_EQ(run.status, 0) << run.err;
        Picture picture;
        ASSERT_TRUE(LoadPicture(dir.path + "/screen1.png", picture));
        for (int y = 0; y < 40 && y < picture.height; ++y)
            for (int x = 0; x < 200 && x < picture.width; ++x) {
                const std::uint8_t* p = picture.At(x, y);
                if (p[0] + p[1] + p[2] > 150) ++lit[hud];
            }
    }
    EXPECT_EQ(lit[0], 0);
    EXPECT_GT(lit[1], 20);
}

// --record saves the frames as a screenshot captures them: every second frame of six makes
// frame00001..3.png in a directory made on the way, and the last of them is byte for byte the
// screenshot of frame 6.
TEST(CommandLine, RecordSavesEveryNthFrameAsTheScreenshotShowsIt) {
    REQUIRE_PROGRAM();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display: the suite runs under xvfb-run";
    TempDir dir;
    std::ofstream(dir.path + "/script.txt") << "while (1) { scene fogcolor(time / 200, 0.5, 0); sleep 16; }\n";
    const std::string frames = dir.path + "/out/frames";
    const Combined outcome = RunKorvane("--data '" + dir.path + "' --fixed-step 16 --frames 6 --screenshot --record '" +
                                        frames + "' --record-every 2");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("korvane: recorded 3 frames to " + frames + "/\n"), std::string::npos) << outcome.output;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(frames)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame00001.png", "frame00002.png", "frame00003.png"}));
    const std::string last = ReadWholeFile(frames + "/frame00003.png");
    EXPECT_FALSE(last.empty());
    EXPECT_TRUE(last == ReadWholeFile(dir.path + "/screen1.png")) << "frame 6 differs from its screenshot";
    EXPECT_FALSE(ReadWholeFile(frames + "/frame00001.png") == last) << "frame 2 shows another time than frame 6";

    EXPECT_EQ(RunKorvane("--record-every 2").status, 2);
    EXPECT_EQ(RunKorvane("--record '" + dir.path + "' --record-every 0").status, 2);
    EXPECT_EQ(RunKorvane("--record").status, 2);
}

// A video goes through ffmpeg, started without a shell; ffprobe counts its frames. Without
// ffmpeg on the PATH the program says so and stops with status 2 before it opens a window.
TEST(CommandLine, RecordMakesAVideoWithFfmpegOrSaysItIsMissing) {
    REQUIRE_PROGRAM();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display: the suite runs under xvfb-run";
    ASSERT_EQ(RunProgram("/bin/sh", "-c 'command -v ffmpeg && command -v ffprobe'").status, 0)
        << "ffmpeg and ffprobe are missing: scripts/install-deps installs them";
    TempDir dir;
    std::ofstream(dir.path + "/script.txt") << "while (1) { scene fogcolor(time / 200, 0.5, 0); sleep 16; }\n";
    struct Case {
        const char* file;
        const char* every;
        int frames;
    };
    for (const Case& c : {Case{"run.mp4", "1", 12}, Case{"run.webm", "3", 4}}) {
        SCOPED_TRACE(c.file);
        const std::string video = dir.path + "/" + c.file;
        const Combined outcome = RunKorvane("--data '" + dir.path + "' --fixed-step 16 --frames 12 --record '" + video +
                                            "' --record-every " + c.every);
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_FALSE(std::filesystem::exists(video + ".partial"));
        const Outcome probe = RunProgram("/usr/bin/env", "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                                         "stream=nb_read_frames,width,height -of csv=p=0 '" + video + "'");
        EXPECT_EQ(probe.out, "1200,800," + std::to_string(c.frames) + "\n") << probe.err;
    }
    const Combined missing = RunKorvane("--data '" + dir.path + "' --record '" + dir.path + "/x.mp4'", "env PATH=/nonexistent");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("needs ffmpeg on the PATH"), std::string::npos) << missing.output;
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/x.mp4"));
}

// On a terminal a run shows a progress line, rewritten in place once a second and ended with the
// final count however short the run was; piped, as everywhere else in these tests, it shows none.
TEST(CommandLine, ProgressLineOnlyOnATerminal) {
    REQUIRE_PROGRAM();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display: the suite runs under xvfb-run";
    TempDir dir;
    std::ofstream(dir.path + "/script.txt") << "\n";
    const std::string arguments = "--data '" + dir.path + "' --fixed-step 16 --frames 4 --record '" + dir.path + "/frames'";
    // script(1) runs the program on a pseudo-terminal and copies what it writes there.
    const Outcome terminal = RunProgram("/usr/bin/script", "-qec \"'" KORVANE_PROGRAM "' " + arguments + "\" /dev/null");
    EXPECT_EQ(terminal.status, 0) << terminal.out;
    EXPECT_NE(terminal.out.find("\rkorvane: frame 4 of 4, 4 recorded \r\n"), std::string::npos) << terminal.out;
    const Combined piped = RunKorvane(arguments);
    EXPECT_EQ(piped.status, 0) << piped.output;
    EXPECT_EQ(piped.output.find("\rkorvane: frame"), std::string::npos) << piped.output;
}
