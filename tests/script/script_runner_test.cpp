/*
 * Runs a script file through engine startup, without a window, and checks whether a script thread
 * results. Each test writes into its own temporary directory, starts the engine on it and reads
 * the runner's flags; the test that runs a script also plays the frame loop, since its commands
 * take effect only when drained. The last test parses files with no engine at all.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "commands/drain.h"
#include "core/engine.h"
#include "core/startup.h"
#include "script/script_runner.h"
#include "script/syntax_tree.h"

namespace {
// A data directory of its own with an optional "script.txt".
struct DataDir {
    // Ends in a slash, so file names are appended directly.
    std::string path;
    DataDir() {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char name[] = "/tmp/korvane_data_XXXXXX";
        if (mkdtemp(name)) path = std::string(name) + "/";
    }
    ~DataDir() {
        // rmdir removes only an empty directory, so the script goes first. Some tests write none,
        // and the result is ignored.
        std::remove((path + "script.txt").c_str());
        rmdir(path.c_str());
    }
    void WriteScript(const std::string& text) {
        std::ofstream out(path + "script.txt", std::ios::binary);
        out << text;
    }
};

std::unique_ptr<Engine> StartWithData(const DataDir& data, std::string* out) {
    StartOptions options;
    options.dataPath = data.path;
    options.openWindow = false;
    options.startScript = true;
    testing::internal::CaptureStdout();
    std::unique_ptr<Engine> engine = StartEngine(options);
    *out = testing::internal::GetCapturedStdout();
    return engine;
}

// Plays frames until `done` holds or the script has had ample time.
template <typename Done>
bool PumpUntil(Engine& engine, Done done) {
    // The bound counts frames, not time; yielding after each drain gives the script thread a
    // chance to run.
    for (int frame = 0; frame < 2000000; ++frame) {
        if (done()) return true;
        engine.frameTick += 10;
        DrainCommands(engine);
        std::this_thread::yield();
    }
    return done();
}
}

TEST(ScriptRunner, MissingScriptMeansNoThreadAndNoMessage) {
    DataDir data;
    std::string out;
    std::unique_ptr<Engine> engine = StartWithData(data, &out);
    ASSERT_TRUE(engine);
    // The runner exists even without a script; only its flags show that nothing was started.
    ASSERT_TRUE(engine->scriptRunner);
    EXPECT_EQ(engine->scriptRunner->active, 0);
    EXPECT_EQ(engine->scriptRunner->threadStarted, 0);
    EXPECT_EQ(out, "");
    ShutdownEngine(std::move(engine));
}

TEST(ScriptRunner, SyntaxErrorsStopTheScriptBeforeItStarts) {
    DataDir data;
    data.WriteScript("scene wantfps 30;\r\nscene wantfps = ;\r\n");
    std::string out;
    std::unique_ptr<Engine> engine = StartWithData(data, &out);
    ASSERT_TRUE(engine);
    EXPECT_EQ(out, "Script error\nline 2: syntax error\n");
    EXPECT_EQ(engine->scriptRunner->active, 0);
    EXPECT_EQ(engine->scriptRunner->threadStarted, 0);
    ShutdownEngine(std::move(engine));
}

TEST(ScriptRunner, ScriptRunsOnItsThreadAndTheEngineOutlivesIt) {
    DataDir data;
    data.WriteScript("i = 0;\r\nwhile (i < 3) i++;\r\nscene wantfps 10 * i;\r\n");
    std::string out;
    std::unique_ptr<Engine> engine = StartWithData(data, &out);
    ASSERT_TRUE(engine);
    EXPECT_EQ(out, "");
    EXPECT_EQ(engine->scriptRunner->active, 1);
    EXPECT_EQ(engine->scriptRunner->threadStarted, 1);
    // The loop leaves i at 3, so the script posts 10 * 3 = 30.
    EXPECT_TRUE(PumpUntil(*engine, [&] { return engine->wantFps == 30; }));
    // The script has ended; frames go on draining an empty ring.
    engine->frameTick += 10;
    DrainCommands(*engine);
    // The flag stays 1 after the last command, so it does not tell whether the script is still
    // running.
    EXPECT_EQ(engine->scriptRunner->active, 1);
    ShutdownEngine(std::move(engine));
}

TEST(ScriptRunner, ParseScriptFileReportsWithoutAnEngine) {
    DataDir data;
    EXPECT_EQ(ParseScriptFile(data.path + "script.txt"), -1);
    // A directory gives -1 like a missing file, not 0 errors.
    EXPECT_EQ(ParseScriptFile(data.path), -1);
    data.WriteScript("x = 1;\n\ny = ;\nf(1);\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ParseScriptFile(data.path + "script.txt"), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Script error\nline 3: syntax error\n");
    // The fixed argument-count report, and beside it each error at its file:line:column.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Korvane 2.11 - script error\nline 4\nwrong number of arguments in call to 'f' (1 instead of 0)\n"),
              std::string::npos) << err;
    EXPECT_NE(err.find("korvane: " + data.path + "script.txt:3:5: error: syntax error, unexpected ';'"), std::string::npos)
        << err;
    EXPECT_NE(err.find("korvane: " + data.path + "script.txt:4:1: error: 'f' takes 0 arguments"), std::string::npos) << err;
    data.WriteScript("x = 1;\n");
    EXPECT_EQ(ParseScriptFile(data.path + "script.txt"), 0);
    std::unique_ptr<ScriptProgram> program = TakeParsedScript();
    EXPECT_TRUE(program);
    // The first call handed over ownership, so a second finds nothing.
    EXPECT_FALSE(TakeParsedScript());
}
