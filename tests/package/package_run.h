#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "support/picture.h"
#include "support/run_program.h"

// Helpers of the install and package tests: shell quoting, running installed programs from a
// directory of their own, several runs at once, and the look of a saved frame.

inline std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One run of an installed program: `program arguments` started in `directory`.
struct InstalledRun {
    std::string directory;
    std::string program;
    std::string arguments;   // already quoted
    Outcome outcome;

    // The path after "korvane: screenshot saved to ", or empty.
    std::string Screenshot() const {
        const std::string prefix = "korvane: screenshot saved to ";
        for (const std::string& line : Lines(outcome.err))
            if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
        return "";
    }
};

// Starts every run at once (they are independent programs) and waits for all of them, so the
// slowest one sets the time, not their sum.
inline void RunAllAtOnce(std::vector<InstalledRun>& runs) {
    TempDir scratch;
    std::string script;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string base = scratch.path + "/" + std::to_string(i);
        script += "( cd " + Quoted(runs[i].directory) + " && " + Quoted(runs[i].program) + " " + runs[i].arguments +
                  " >" + Quoted(base + ".out") + " 2>" + Quoted(base + ".err") + "; echo $? >" +
                  Quoted(base + ".status") + " ) &\n";
    }
    script += "wait\n";
    std::ofstream(scratch.path + "/runs.sh") << script;
    RunProgram("/bin/sh", Quoted(scratch.path + "/runs.sh"));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string base = scratch.path + "/" + std::to_string(i);
        runs[i].outcome.out = ReadWholeFile(base + ".out");
        runs[i].outcome.err = ReadWholeFile(base + ".err");
        const std::string status = ReadWholeFile(base + ".status");
        runs[i].outcome.status = status.empty() ? -1 : std::stoi(status);
    }
}

// Number of different colours in a saved frame: a scene that drew shows hundreds, an empty or
// black window one or two.
inline std::size_t ColourCount(const std::string& path) {
    Picture picture;
    if (!LoadPicture(path, picture)) return 0;
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
        colours.insert(std::uint32_t(picture.rgb[i]) << 16 | std::uint32_t(picture.rgb[i + 1]) << 8 |
                       picture.rgb[i + 2]);
    return colours.size();
}

// The example scenes of the source tree, by folder name.
inline std::vector<std::string> ExampleNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KORVANE_SOURCE_DIR) + "/examples"))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline bool CommandExists(const std::string& name) {
    return RunProgram("/bin/sh", "-c " + Quoted("command -v " + name + " >/dev/null")).status == 0;
}
