#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "core/engine.h"
#include "core/startup.h"
#include "core/frame.h"
#include "platform/window.h"
#include "script/script_runner.h"

namespace {
const char kUsage[] =
    "usage: korvane [--data DIR] [--frames N [--screenshot]] [--check [DIR]] [--help] [--version]\n"
    "\n"
    "Runs the scene script DIR/script.txt (DIR defaults to Data/ next to the executable).\n"
    "Every model and image the script names is looked up in DIR too. Without DIR/script.txt\n"
    "the window opens on an empty scene.\n"
    "\n"
    "  --data DIR     data directory: the script, models, images; screenshots are saved here\n"
    "  --frames N     stop after N rendered frames, shut down normally and print\n"
    "                 \"korvane: N frames in S s, F frames/s\" on standard error\n"
    "  --screenshot   with --frames: save the last frame as screen<n>.png in the data\n"
    "                 directory (the first free number) and print its path\n"
    "  --check [DIR]  only parse DIR/script.txt (default: the data directory); exit status 0\n"
    "                 when it has no errors, 1 otherwise\n"
    "  --help         show this text\n"
    "  --version      show the version\n";

struct Options {
    StartOptions start;
    int frames = 0;
    bool screenshot = false;
    bool check = false;
    std::string checkDir;
};

// A positive frame count, or 0 for anything else.
int ParseFrames(const char* text) {
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value <= 0 || value > 1000000000L) return 0;
    return static_cast<int>(value);
}

// Returns -1 to go on, otherwise the exit status.
int ParseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!std::strcmp(arg, "--version")) {
            std::puts("korvane 2.11");
            return 0;
        } else if (!std::strcmp(arg, "--data") && i + 1 < argc) {
            options.start.dataPath = argv[++i];
        } else if (!std::strcmp(arg, "--frames") && i + 1 < argc) {
            options.frames = ParseFrames(argv[++i]);
            if (options.frames == 0) {
                std::fprintf(stderr, "korvane: --frames wants a positive number, not '%s'\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(arg, "--screenshot")) {
            options.screenshot = true;
        } else if (!std::strcmp(arg, "--check")) {
            options.check = true;
            if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) options.checkDir = argv[++i];
        } else {
            std::fprintf(stderr, "korvane: unknown option '%s'\n%s", arg, kUsage);
            return 2;
        }
    }
    if (options.screenshot && options.frames == 0) {
        std::fprintf(stderr, "korvane: --screenshot needs --frames N\n");
        return 2;
    }
    return -1;
}

// Parses the script without running anything.
int CheckScript(const Options& options) {
    std::string dir = options.checkDir;
    if (dir.empty()) dir = options.start.dataPath.empty() ? ExecutableDirectory() + "Data" : options.start.dataPath;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const std::string path = dir + "/script.txt";
    const int errors = ParseScriptFile(path);
    if (errors == 0) return 0;
    if (errors < 0)
        std::fprintf(stderr, "korvane: %s: cannot open the script\n", path.c_str());
    else
        std::fprintf(stderr, "korvane: %s: %d error%s\n", path.c_str(), errors, errors == 1 ? "" : "s");
    return 1;
}

// A missing script is not an error (the scene is just empty), but a new user should learn
// which file the engine looked for instead of staring at a black window.
void ReportMissingScript(const std::string& dataPath) {
    const std::string script = dataPath + "script.txt";
    struct stat info;
    if (stat(script.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return;
    const bool hasDirectory = stat(dataPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    std::fprintf(stderr, "korvane: %s: %s; showing an empty scene (--data DIR names another data directory)\n",
                 script.c_str(), hasDirectory ? "no scene script" : "no data directory");
}
}

int main(int argc, char** argv) {
    Options options;
    const int status = ParseArguments(argc, argv, options);
    if (status >= 0) return status;
    if (options.check) return CheckScript(options);

    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<Engine> engine = StartEngine(options.start);
    if (!engine) {
        const char* reason = LastWindowError();
        std::fprintf(stderr, "korvane: cannot create the window and its OpenGL context%s%s\n",
                     reason[0] ? ": " : "", reason);
        return 1;
    }
    ReportMissingScript(engine->dataPath);
    const int frames = RunMainLoop(*engine, options.frames, options.screenshot);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string screenshot = engine->lastScreenshotPath;
    ShutdownEngine(std::move(engine));
    if (options.frames > 0) {
        std::fprintf(stderr, "korvane: %d frames in %.2f s, %.1f frames/s\n", frames, seconds,
                     seconds > 0.0 ? frames / seconds : 0.0);
        if (options.screenshot) {
            if (screenshot.empty())
                std::fprintf(stderr, "korvane: no screenshot was saved\n");
            else
                std::fprintf(stderr, "korvane: screenshot saved to %s\n", screenshot.c_str());
        }
    }
    return 0;
}
