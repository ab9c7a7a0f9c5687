#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "demo/demo_run.h"

// A new user who starts the engine on a folder without its script sees an empty scene as
// before, and one line on standard error naming the script the engine looked for. A --data
// folder that does not exist is a mistake in the command line: exit status 2 and why.
TEST(FirstRun, MissingDataOrScriptIsNamedOnce) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string empty = dir.path + "/empty";
    const std::string withScript = dir.path + "/scene";
    std::filesystem::create_directory(empty);
    std::filesystem::create_directory(withScript);
    std::ofstream(withScript + "/script.txt") << "x = 1;\n";

    struct Case {
        std::string data;
        const char* expected;   // null: no message
    };
    const Outcome absent = RunProgram(KORVANE_PROGRAM, "--data '" + dir.path + "/absent' --frames 2");
    EXPECT_EQ(absent.status, 2);
    EXPECT_EQ(absent.out, "");
    EXPECT_EQ(absent.err, "korvane: " + dir.path + "/absent: no such folder (given with --data)\n");

    const Case cases[] = {
        {empty, "no scene script"},
        {empty + "/", "no scene script"},
        {withScript, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const Outcome run = RunProgram(KORVANE_PROGRAM, "--data '" + c.data + "' --fixed-step 16 --frames 2");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        std::string looked = c.data;
        if (looked.back() != '/') looked += '/';
        looked += "script.txt";
        int messages = 0;
        for (const std::string& line : Lines(run.err)) {
            if (line.find("script.txt") == std::string::npos) continue;
            ++messages;
            EXPECT_EQ(line.rfind("korvane: " + looked + ": ", 0), 0u) << line;
            if (c.expected) {
                EXPECT_NE(line.find(c.expected), std::string::npos) << line;
            }
        }
        EXPECT_EQ(messages, c.expected ? 1 : 0) << run.err;
        EXPECT_NE(run.err.find("korvane: 2 frames in "), std::string::npos) << "the empty scene still runs";
    }
}

TEST(FirstRun, HelpExplainsTheDataDirectory) {
    const Outcome help = RunProgram(KORVANE_PROGRAM, "--help");
    EXPECT_EQ(help.status, 0);
    for (const char* phrase : {"DIR/script.txt", "Data/ next to the executable", "looked up in DIR", "empty scene"})
        EXPECT_NE(help.out.find(phrase), std::string::npos) << phrase;
}
