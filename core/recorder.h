#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

struct Engine;

// --record: the frames of a run, each captured as a screenshot is (the finished back buffer just
// before the swap), saved as numbered PNG files in a directory or streamed to ffmpeg as a video.
// Also the progress line a long run shows on a terminal.
struct FrameRecorder {
    std::string directory;      // PNG frames: directory + "frame00001.png", ... ; ends in '/'
    std::string videoPath;      // or a video file (.mp4 or .webm) made by ffmpeg
    int every = 1;              // record frames every, 2 * every, ...
    double framesPerSecond = 60.0;   // the video's rate
    int expectedFrames = 0;     // --frames N, for the progress line; 0 when open-ended
    bool showProgress = false;  // standard error is a terminal

    int frames = 0;             // frames seen
    int saved = 0;              // frames written
    bool failed = false;        // a frame could not be written: the rest are not tried
    pid_t ffmpeg = -1;
    int pipeFd = -1;            // ffmpeg's standard input
    int width = 0, height = 0;  // of the video, fixed by its first frame
    std::uint32_t lastProgress = 0;
    bool progressStarted = false;
    bool progressShown = false;
};

// True for a --record target that names a video: it ends in ".mp4" or ".webm".
bool IsVideoTarget(const std::string& target);
// The full path of `program` found on the PATH (an executable file), or empty.
std::string FindOnPath(const char* program);

// Prepares `recorder` for `target`: a directory is created when missing (with its parents); a
// video needs ffmpeg on the PATH. False with `message` set (a whole line) when it cannot be.
bool OpenRecorder(FrameRecorder& recorder, const std::string& target, std::string& message);
// The frame loop's hook: called with every frame just before its swap.
void RecordFrame(Engine& engine, void* recorder);
// Ends the progress line (on a terminal: "korvane: frame N of M, K recorded" at least once), closes the video (ffmpeg finishes the file, which then replaces the
// target) and says what was recorded. False when any frame or the video failed.
bool CloseRecorder(FrameRecorder& recorder);
