/*
 * Runs the program from command line to exit status. ParseArguments fills an Options or ends the
 * run early, and --check goes to the script checker without opening a window. Otherwise main
 * prepares the recorder, starts the engine, attaches live reload and the frame hook, and runs the
 * main loop. Afterwards it takes the engine down before it closes the recording. The exit status
 * is 2 for bad arguments or an unusable recording target, and 1 for a window that cannot be
 * created or for requested output that was not written.
 */
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/data_directory.h"
#include "core/engine.h"
#include "core/startup.h"
#include "core/frame.h"
#include "core/live_reload.h"
#include "core/recorder.h"
#include "korvane_version.h"
#include "platform/ticks.h"
#include "platform/window.h"
#include "commands/script_check.h"
#include "script/script_runner.h"
#include "script/script_trace.h"

namespace {
const char kUsage[] =
    "usage: korvane [--data DIR] [--frames N [--screenshot]] [--fixed-step MS] [--samples N]\n"
    "               [--hud] [--record DIR|FILE.mp4|FILE.webm [--record-every N]] [--trace[=WORDS]]\n"
    "               [--watch] [--check [DIR]] [--help] [--version]\n"
    "\n"
    "Runs the scene script DIR/script.txt (DIR defaults to Data/ next to the executable).\n"
    "Every model and image the script names is looked up in DIR too. Without DIR/script.txt\n"
    "the window opens on an empty scene. The examples/ folder of the source holds a data\n"
    "folder per feature (korvane --data examples/tutorial). An installed korvane, with no\n"
    "Data/ beside it, runs the demo installed with it (share/korvane/demo).\n"
    "\n"
    "  --data DIR      data directory (also --data=DIR): the script, models, images;\n"
    "                  screenshots are saved here. It must be a folder.\n"
    "  --watch         reload the scene whenever script.txt or a file it loaded changes\n"
    "                  (F5 or Ctrl+R reload by hand, with or without --watch)\n"
    "  --frames N      stop after N rendered frames (also --frames=N), shut down normally and\n"
    "                  print \"korvane: N frames in S s, F frames/s\" on standard error\n"
    "  --screenshot    with --frames: save the last frame as screen<n>.png in the data\n"
    "                  directory (the first free number) and print its path\n"
    "  --fixed-step MS engine time moves exactly MS milliseconds per frame (16.667 for 60\n"
    "                  frames/s) whatever the clock says, and the script keeps step with the\n"
    "                  frames: two runs of the same data show the same frames\n"
    "  --samples N     samples per pixel (also --samples=N): 0 (no multisampling, the\n"
    "                  fastest), 2 (the default), 4 or 8; the driver may give more than asked\n"
    "  --record DIR    save every frame as it is shown: DIR/frame00001.png, frame00002.png, ...\n"
    "                  (DIR is made when missing); FILE.mp4 or FILE.webm makes a video with\n"
    "                  ffmpeg instead, which must be on the PATH. With --fixed-step the video\n"
    "                  plays at 1000/MS frames a second, else at 60\n"
    "  --record-every N  with --record: only every Nth frame\n"
    "  --hud           start with the statistics display shown (key F toggles it)\n"
    "  --trace[=WORDS] print every command the script posts, with its line, and every answer\n"
    "                  it waits for, on standard error; WORDS picks statement words\n"
    "                  (--trace=load,object)\n"
    "  --check [DIR]   check DIR/script.txt (default: the data directory) without running it:\n"
    "                  syntax, command and class names, files that \"load\" names; exit\n"
    "                  status 0 when clean, 1 otherwise\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "Keys while it runs (the script can switch them off):\n"
    "  up, down        walk forward and back, 10 units a step whatever the scene's size\n"
    "                  (the script's \"scene speed\" changes it)\n"
    "  left, right     turn\n"
    "  mouse drag      look around, turn the chosen object or orbit, as C chose; wheel: walk\n"
    "  C               what the mouse drags next: the object in the middle of the view,\n"
    "                  then an orbit round the scene, then looking around again\n"
    "  F               statistics display on and off\n"
    "  I               next debug overlay: bounding boxes, vertex numbers, triangle\n"
    "                  numbers, animation paths, none\n"
    "  D               wireframe on and off\n"
    "  G               save a screenshot as screen<n>.png in the data directory\n"
    "  S               stereo view on and off; 1 and 2 eye angle, 3 and 4 eye distance\n"
    "  F5, Ctrl+R      reload the scene\n"
    "  Escape          quit\n";

// Filled by ParseArguments and only read afterwards. Zero or an empty string means the option was
// not given, which is why the parsers refuse 0 as a value for --frames, --record-every and
// --fixed-step.
struct Options {
    StartOptions start;
    bool dataGiven = false;
    int frames = 0;
    bool screenshot = false;
    bool hud = false;
    bool check = false;
    bool watch = false;
    std::string checkDir;
    double fixedStep = 0.0;   // milliseconds per frame; 0: real time
    std::string record;       // --record target
    int recordEvery = 0;
};

// A positive frame count, or 0 for anything else.
int ParseFrames(const char* text) {
    // strtol sets errno on overflow but does not reset it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // The whole text has to be a number: "12x" stops at the x and gives 0, as do "" and "-5". The
    // upper limit keeps the value within an int before the cast.
    if (errno != 0 || end == text || *end != '\0' || value <= 0 || value > 1000000000L) return 0;
    return static_cast<int>(value);
}

// A positive, finite number of milliseconds (fractions allowed), or 0 for anything else.
double ParseMilliseconds(const char* text) {
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    // Written as !(value > 0.0) so that "nan", which strtod accepts, is refused as well; "inf"
    // falls to the upper limit of 3600000.
    if (errno != 0 || end == text || *end != '\0' || !(value > 0.0) || value > 3600000.0) return 0.0;
    return value;
}

// The value of "--name=value" or "--name value"; null when none was given. `i` moves past a
// separate value.
const char* OptionValue(int argc, char** argv, int& i, const char* name) {
    // With --frames=240 the result points at "240" inside the same argument. With --frames 240 it
    // is the next argument, and i advances so that the caller's loop does not read 240 as an
    // option. An empty value, as in --data=, comes back as an empty string and not as null, so
    // callers that need text test for both.
    const char* arg = argv[i];
    const std::size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) != 0) return nullptr;
    if (arg[length] == '=') return arg + length + 1;
    if (arg[length] != '\0') return nullptr;
    // Only a leading "--" marks the next argument as another option. In "--check --hud" the value
    // is therefore null and --hud is still parsed, while "--frames -5" passes "-5" on to be
    // refused by ParseFrames with a message that quotes it.
    if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) return argv[++i];
    return nullptr;
}

bool Is(const char* arg, const char* name) {
    // The name must end at a terminator or an equals sign. That keeps "--record-every" from
    // matching "--record", since the character after the shorter name is a dash, so the order of
    // the two tests in ParseArguments does not matter.
    const std::size_t length = std::strlen(name);
    return std::strncmp(arg, name, length) == 0 && (arg[length] == '\0' || arg[length] == '=');
}

bool IsDirectory(const std::string& path) {
    // stat follows symbolic links, so a link to a folder counts as one.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// 0, 2, 4 or 8 samples per pixel, or -1 for anything else.
int ParseSamples(const char* text) {
    // Compares the text itself, so "04" or "4x" is refused and atoi sees nothing but the four
    // listed strings.
    for (const char* allowed : {"0", "2", "4", "8"})
        if (!std::strcmp(text, allowed)) return std::atoi(text);
    return -1;
}

// Returns -1 to go on, otherwise the exit status.
int ParseArguments(int argc, char** argv, Options& options) {
    // Arguments are handled left to right and the first one that decides the outcome returns. A
    // --help therefore wins over mistakes after it but not over mistakes before it. When an option
    // is repeated, the later value replaces the earlier one.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!std::strcmp(arg, "--version")) {
            std::puts(KORVANE_VERSION_LINE);
            return 0;
        } else if (Is(arg, "--data")) {
            const char* dir = OptionValue(argc, argv, i, "--data");
            if (!dir || !*dir) {
                std::fprintf(stderr, "korvane: --data needs a folder: --data DIR or --data=DIR\n");
                return 2;
            }
            // Checked here so that a mistyped folder ends the run with a message; further on, a
            // missing folder would merely lead to an empty scene.
            if (!IsDirectory(dir)) {
                std::fprintf(stderr, "korvane: %s: no such folder (given with --data)\n", dir);
                return 2;
            }
            options.start.dataPath = dir;
            options.dataGiven = true;
        } else if (Is(arg, "--frames")) {
            const char* count = OptionValue(argc, argv, i, "--frames");
            if (!count) {
                std::fprintf(stderr, "korvane: --frames needs a number: --frames N or --frames=N\n");
                return 2;
            }
            // A result of 0 must not be let through, because 0 frames is also the default that
            // means no frame count was given.
            options.frames = ParseFrames(count);
            if (options.frames == 0) {
                std::fprintf(stderr, "korvane: --frames wants a positive number, not '%s'\n", count);
                return 2;
            }
        } else if (!std::strcmp(arg, "--watch")) {
            options.watch = true;
        } else if (Is(arg, "--record")) {
            const char* target = OptionValue(argc, argv, i, "--record");
            if (!target || !*target) {
                std::fprintf(stderr, "korvane: --record needs a directory or a .mp4/.webm file\n");
                return 2;
            }
            options.record = target;
        } else if (Is(arg, "--record-every")) {
            const char* count = OptionValue(argc, argv, i, "--record-every");
            // A missing value is turned into the same 0 as a bad one, so a single test and message
            // cover both.
            options.recordEvery = count ? ParseFrames(count) : 0;
            if (options.recordEvery == 0) {
                std::fprintf(stderr, "korvane: --record-every wants a positive number, not '%s'\n", count ? count : "");
                return 2;
            }
        } else if (Is(arg, "--fixed-step")) {
            const char* step = OptionValue(argc, argv, i, "--fixed-step");
            options.fixedStep = step ? ParseMilliseconds(step) : 0.0;
            if (options.fixedStep == 0.0) {
                std::fprintf(stderr, "korvane: --fixed-step wants a positive number of milliseconds, not '%s'\n",
                             step ? step : "");
                return 2;
            }
        } else if (Is(arg, "--samples")) {
            const char* count = OptionValue(argc, argv, i, "--samples");
            // Zero is a valid choice here, so -1 marks both a missing and a bad value. The range
            // test has to be "below zero" for the same reason.
            options.start.samples = count ? ParseSamples(count) : -1;
            if (options.start.samples < 0) {
                std::fprintf(stderr, "korvane: --samples wants 0, 2, 4 or 8, not '%s'\n", count ? count : "");
                return 2;
            }
        } else if (!std::strcmp(arg, "--screenshot")) {
            options.screenshot = true;
        } else if (!std::strcmp(arg, "--hud")) {
            options.hud = true;
        } else if (Is(arg, "--trace")) {
            std::string bad;
            // "--trace" is seven characters long, so arg[7] is either the equals sign or the
            // terminator that Is accepted. Words are taken only after an equals sign: in "--trace
            // load" the second argument is parsed by itself and ends as an unknown option.
            if (!EnableTrace(arg[7] == '=' ? arg + 8 : "", bad)) {
                std::fprintf(stderr, "korvane: --trace: '%s' is no statement word (object, scene, load, new, ...)\n",
                             bad.c_str());
                return 2;
            }
        } else if (Is(arg, "--check")) {
            options.check = true;
            // The folder is optional, so a null value is no error and leaves checkDir empty for
            // CheckScript to fill in.
            if (const char* dir = OptionValue(argc, argv, i, "--check")) options.checkDir = dir;
        } else {
            std::fprintf(stderr, "korvane: unknown option '%s'\n%s", arg, kUsage);
            return 2;
        }
    }
    // Conditions between options wait until the loop has seen all arguments, so that "--screenshot
    // --frames 10" works as well as the other order.
    if (options.screenshot && options.frames == 0) {
        std::fprintf(stderr, "korvane: --screenshot needs --frames N\n");
        return 2;
    }
    if (options.recordEvery > 0 && options.record.empty()) {
        std::fprintf(stderr, "korvane: --record-every needs --record DIR or --record FILE.mp4\n");
        return 2;
    }
    return -1;
}

// Checks the script without running anything.
int CheckScript(const Options& options) {
    // The folder given with --check comes first, then the one from --data, then the default beside
    // the executable. The checker's result is used as the exit status.
    std::string dir = options.checkDir;
    if (dir.empty()) dir = options.start.dataPath.empty() ? DefaultDataPath(ExecutableDirectory())
                                                          : options.start.dataPath;
    return CheckScriptFile(dir);
}

// A missing script is not an error (the scene is just empty), but a new user should learn
// which file the engine looked for instead of staring at a black window.
void ReportMissingScript(const std::string& dataPath) {
    // The file name is appended directly, so dataPath has to end in a slash, as it must in
    // ReloadScene.
    const std::string script = dataPath + "script.txt";
    struct stat info;
    if (stat(script.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return;
    // Looks at the folder separately to tell a folder without a script from a folder that does not
    // exist. The info of the first stat is overwritten, as it is no longer needed.
    const bool hasDirectory = stat(dataPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    std::fprintf(stderr, "korvane: %s: %s; showing an empty scene (--data DIR names another data directory)\n",
                 script.c_str(), hasDirectory ? "no scene script" : "no data directory");
}
}

int main(int argc, char** argv) {
    Options options;
    const int status = ParseArguments(argc, argv, options);
    // Zero is a real exit status, for --help and --version, so only a negative value means that
    // the run goes on.
    if (status >= 0) return status;
    if (options.check) return CheckScript(options);

    // Recording, and the progress line of a long run on a terminal.
    FrameRecorder recorder;
    std::string recordProblem;
    // Opened before the engine, so that a missing ffmpeg or a folder that cannot be made ends the
    // run before a window appears.
    if (!options.record.empty() && !OpenRecorder(recorder, options.record, recordProblem)) {
        std::fprintf(stderr, "%s\n", recordProblem.c_str());
        return 2;
    }
    // RecordFrame takes the frame number modulo this value, so it must not stay 0 when
    // --record-every was not given.
    recorder.every = options.recordEvery > 0 ? options.recordEvery : 1;
    // Dividing by the interval keeps the video at the speed of the run. A fixed step of 20 ms
    // gives 50 frames a second, and with --record-every 2 the video holds half the frames at 25 a
    // second. This line needs recorder.every to be set first.
    recorder.framesPerSecond = (options.fixedStep > 0.0 ? 1000.0 / options.fixedStep : 60.0) / recorder.every;
    recorder.expectedFrames = options.frames;
    // The line is rewritten in place with a carriage return, which would only clutter a log file,
    // hence the terminal test.
    recorder.showProgress = isatty(STDERR_FILENO) && (options.frames > 0 || !options.record.empty());

    if (options.fixedStep > 0.0) UseFixedStep(options.fixedStep);
    // Taken before StartEngine, so the reported time and frame rate include start-up as well as
    // the frames themselves.
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<Engine> engine = StartEngine(options.start);
    if (!engine) {
        const char* reason = LastWindowError();
        std::fprintf(stderr, "korvane: cannot create the window and its OpenGL context%s%s\n",
                     reason[0] ? ": " : "", reason);
        return 1;
    }
    // Falling back to no multisampling is reported but does not stop the run. With 0 samples asked
    // for there is nothing to report.
    if (options.start.samples > 0 && !engine->multisample)
        std::fprintf(stderr, "korvane: no multisampled pixel format with %d samples here; drawing without\n",
                     options.start.samples);
    ReportMissingScript(engine->dataPath);
    if (options.hud) engine->showInfo = 1;
    // Needs a started engine, since it captures the start-up settings and the data path. The
    // result is kept in main until the end, beyond ShutdownEngine, so the engine's plain pointer
    // to it stays valid through the loop and the shutdown.
    const std::unique_ptr<LiveReload> liveReload = StartLiveReload(*engine, options.watch);
    // The hook receives the address of the local recorder. It is taken off again after the loop,
    // so that no further frame reaches a recorder about to be closed.
    SetFrameHook(RecordFrame, &recorder);
    const int frames = RunMainLoop(*engine, options.frames, options.screenshot);
    SetFrameHook(nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Has to be read before the next statement, which gives the engine away and leaves the pointer
    // null.
    const bool screenshotSaved = !engine->lastScreenshotPath.empty();
    ShutdownEngine(std::move(engine));
    // Waits for ffmpeg to finish the video. The time was measured before this, so that wait does
    // not lower the printed frame rate.
    const bool recorded = CloseRecorder(recorder);
    if (options.frames > 0) {
        std::fprintf(stderr, "korvane: %d frames in %.2f s, %.1f frames/s\n", frames, seconds,
                     seconds > 0.0 ? frames / seconds : 0.0);
        // A saved screenshot has told its path already.
        if (options.screenshot && !screenshotSaved) std::fprintf(stderr, "korvane: no screenshot was saved\n");
    }
    // A screenshot or a recording that was asked for and not written is a failed run.
    return recorded && (!options.screenshot || screenshotSaved) ? 0 : 1;
}
