#pragma once
#include <filesystem>
#include <string>

#include "demo/demo_run.h"
#include "support/picture.h"
#include "support/run_time_files.h"

// Runs the example scene examples/<feature> the way a user opens it, on a copy of its folder:
// `korvane --data COPY --fixed-step 16 --frames N --screenshot`, under the suite's virtual X
// server. With the fixed step, frame N shows the scene 16 * N ms into the script whatever the
// machine's speed, the same in every run. The last frame is read back into `picture`.
struct ExampleRun {
    TempDir data;
    Outcome outcome;
    std::string screenshot;   // empty when none was saved
    Picture picture;

    // `more` adds options (already quoted), such as --record.
    // True when the program ran cleanly (status 0, nothing on standard output) and the
    // screenshot could be read; `outcome` keeps what it printed either way.
    bool Run(const std::string& feature, int frames, const std::string& more = "") {
        const std::string source = std::string(KORVANE_SOURCE_DIR) + "/examples/" + feature;
        const std::string copy = data.path + "/" + feature;
        if (!CopySceneFolder(source, copy)) return false;
        outcome = RunProgram(KORVANE_PROGRAM,
                             "--data '" + copy + "' --fixed-step 16 --frames " + std::to_string(frames) + " --screenshot " + more);
        const std::string prefix = "korvane: screenshot saved to ";
        for (const std::string& line : Lines(outcome.err))
            if (line.rfind(prefix, 0) == 0) screenshot = line.substr(prefix.size());
        return outcome.status == 0 && outcome.out.empty() && !screenshot.empty() &&
               LoadPicture(screenshot, picture);
    }
};

// The example's generator `make-<feature>-example` writes into a fresh folder exactly the
// assets committed under examples/<feature>/: true when every file it writes matches the
// committed one byte for byte, and the folder holds nothing else but script.txt and what the
// engine writes there at run time (screenshots, a bake's caches). `report` names the first
// difference.
inline bool GeneratorReproducesExample(const std::string& feature, std::string& report) {
    TempDir out;
    const Outcome run = RunProgram(std::string(KORVANE_TOOLS_DIR) + "/make-" + feature + "-example",
                                   "'" + out.path + "'");
    if (run.status != 0) {
        report = "generator failed: " + run.err;
        return false;
    }
    const std::string committed = std::string(KORVANE_SOURCE_DIR) + "/examples/" + feature;
    for (const auto& entry : std::filesystem::directory_iterator(out.path)) {
        const std::string name = entry.path().filename().string();
        if (!std::filesystem::exists(committed + "/" + name)) {
            report = name + " is generated but not committed";
            return false;
        }
        if (ReadWholeFile(committed + "/" + name) != ReadWholeFile(entry.path().string())) {
            report = name + " differs from what the generator writes";
            return false;
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(committed)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name == "script.txt" || IsRunTimeFile(committed, name)) continue;
        if (!std::filesystem::exists(out.path + "/" + name)) {
            report = name + " is committed but the generator does not make it";
            return false;
        }
    }
    return true;
}
