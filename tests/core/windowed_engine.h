#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/engine.h"
#include "core/startup.h"
#include "core/frame.h"
#include "script/script_runner.h"

// A started engine with its real window and context (under Xvfb in the test run), a data
// directory of its own and a runner that drains what the test posts. Start() fails the test
// when no window can be made; `samples` asks for that many samples per pixel (0 none), -1 for
// the default.
struct WindowedEngine {
    std::unique_ptr<Engine> engine;
    std::string dataDir;

    bool Start(int samples = -1) {
        char pattern[] = "/tmp/korvane_window_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) {
            ADD_FAILURE() << "cannot make a data directory";
            return false;
        }
        dataDir = std::string(made) + "/";
        StartOptions options;
        options.dataPath = dataDir;
        options.startScript = false;
        options.samples = samples;
        engine = StartEngine(options);
        if (!engine) {
            ADD_FAILURE() << "no window and GL context (is a display or Xvfb there?)";
            return false;
        }
        ScriptRunner::StartWithoutScript(*engine);
        return true;
    }

    // One whole frame as the loop runs it; false when the frame was not drawn.
    bool Frame() {
        if (!BeginFrame(*engine)) return false;
        DrawScene(*engine);
        EndFrame(*engine);
        return true;
    }

    ~WindowedEngine() {
        if (engine) ShutdownEngine(std::move(engine));
        std::error_code ignored;
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ignored);
    }
};
