#pragma once
#include <memory>
#include <string>

#include "core/engine.h"

// Settings of one run of the program that the command line or the test harness may change.
struct StartOptions {
    std::string dataPath;   // empty: "Data/" next to the executable
    bool openWindow = true; // false: no window, no GL (unit tests of the record and commands)
    bool startScript = true;
    int samples = -1;       // samples per pixel (0: no multisampling); -1 keeps the default
};

// Start-up in the fixed order: record and defaults, paths, window and GL, script runner,
// then `running`. Returns null when an engine already exists or the window cannot be made.
std::unique_ptr<Engine> StartEngine(const StartOptions& options);
// Shutdown in the fixed order; each handle is released exactly once.
void ShutdownEngine(std::unique_ptr<Engine> engine);

// Directory of the running executable, with a trailing '/'.
std::string ExecutableDirectory();
