/*
 * Saves rendered frames either as numbered PNG files or as a video made by an ffmpeg child
 * process. OpenRecorder picks the mode by filling in the directory or the video path, and
 * RecordFrame then runs once per frame as the frame hook. In video mode ffmpeg starts with the
 * first recorded frame, because the picture size is not known before, and gets raw pixels through
 * a pipe. The first failure sets a flag that stops further recording but lets the engine run on.
 * CloseRecorder must come last: it ends the pipe, waits for ffmpeg and gives the video its final
 * name.
 */
#include "core/recorder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/png_file.h"
#include "core/screenshot.h"
#include "platform/ticks.h"

extern char** environ;

namespace {
bool EndsWith(const std::string& text, const char* suffix) {
    const std::size_t length = std::strlen(suffix);
    // The text must be longer than the suffix, so a target of just ".mp4" is not a video and is
    // treated as a directory name.
    return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

// mkdir -p.
bool MakeDirectories(const std::string& path, std::string& reason) {
    // Makes one level at each slash and the whole path at the end: "/a/b" gives "/a", then "/a/b".
    // Starting at 1 skips the root slash, which would give an empty name.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            reason = std::strerror(errno);
            return false;
        }
    }
    // EEXIST was accepted above for whatever has the name, a plain file included, so the end
    // result is checked for being a directory.
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        reason = "not a directory";
        return false;
    }
    return true;
}

// Writes all of `size` bytes; false when the reader went away or the pipe broke.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // A pipe may take only part of the data, so the loop goes on from where the last write
        // stopped. A signal that interrupts the call before anything was written just means
        // another try.
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// ffmpeg writes under this name beside the target, so an earlier video of the same name stays
// whole until CloseRecorder renames the finished one over it.
std::string TemporaryVideoPath(const FrameRecorder& recorder) { return recorder.videoPath + ".partial"; }

// ffmpeg reading raw blue-green-red frames, bottom row first, from its standard input, started
// without a shell: the arguments go to it as they are.
bool StartFfmpeg(FrameRecorder& recorder) {
    // The full path is needed because posix_spawn, unlike posix_spawnp, does not search the PATH.
    const std::string program = FindOnPath("ffmpeg");
    if (program.empty()) return false;
    char size[32], rate[32];
    // The true frame size is passed, since ffmpeg cuts the raw stream into frames by it. The pad
    // filter rounds up afterwards: 801x600 goes in and 802x600 is encoded.
    std::snprintf(size, sizeof size, "%dx%d", recorder.width, recorder.height);
    std::snprintf(rate, sizeof rate, "%.6g", recorder.framesPerSecond);
    const bool webm = EndsWith(recorder.videoPath, ".webm");
    const std::string output = TemporaryVideoPath(recorder);
    // Even sizes for the 4:2:0 chroma most players want.
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                     "-f", "rawvideo", "-pixel_format", "bgr24", "-video_size", size,
                                     "-framerate", rate, "-i", "pipe:0",
                                     "-vf", "vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2", "-pix_fmt", "yuv420p"};
    // The format is named with -f in both cases, because the output name ends in ".partial" and
    // tells ffmpeg nothing about the container.
    if (webm) {
        for (const char* a : {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "32", "-f", "webm"}) args.push_back(a);
    } else {
        for (const char* a : {"-c:v", "libx264", "-crf", "18", "-movflags", "+faststart", "-f", "mp4"}) args.push_back(a);
    }
    args.push_back(output);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change between here and the
    // spawn.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copy that dup2 puts on
    // descriptor 0 does not carry the flag. If ffmpeg inherited the write end, it would hold its
    // own input open and never see the end of it.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    // A reader that goes away makes write() fail instead of ending the engine.
    signal(SIGPIPE, SIG_IGN);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    pid_t pid = -1;
    // The result is the error number itself, 0 for success; errno is not the place to look.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The engine must not keep the read end: while it is open somewhere, a write after ffmpeg's
    // death would fill the pipe and block instead of failing.
    close(fds[0]);
    if (spawned != 0) {
        close(fds[1]);
        return false;
    }
    recorder.ffmpeg = pid;
    recorder.pipeFd = fds[1];
    return true;
}

// "korvane: frame 120 of 240, 120 recorded", rewritten in place once a second.
void ShowProgress(FrameRecorder& recorder, bool last) {
    if (!recorder.showProgress) return;
    const std::uint32_t now = WallClockMs();
    // The first call only starts the clock, so a run shorter than a second shows nothing until
    // CloseRecorder calls with last set.
    if (!recorder.progressStarted) {
        recorder.progressStarted = true;
        recorder.lastProgress = now;
    }
    if (!last && now - recorder.lastProgress < 1000) return;
    recorder.lastProgress = now;
    recorder.progressShown = true;
    char total[32] = "";
    if (recorder.expectedFrames > 0) std::snprintf(total, sizeof total, " of %d", recorder.expectedFrames);
    char saved[48] = "";
    if (!recorder.directory.empty() || !recorder.videoPath.empty())
        std::snprintf(saved, sizeof saved, ", %d recorded", recorder.saved);
    std::fprintf(stderr, "\rkorvane: frame %d%s%s ", recorder.frames, total, saved);
    std::fflush(stderr);
}
}

bool IsVideoTarget(const std::string& target) { return EndsWith(target, ".mp4") || EndsWith(target, ".webm"); }

std::string FindOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The bound includes the size itself, so a trailing colon still yields one more, empty entry.
    // An empty entry in PATH means the current directory.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        struct stat info;
        // Directories can carry the execute bit too, hence the test for a regular file.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

bool OpenRecorder(FrameRecorder& recorder, const std::string& target, std::string& message) {
    if (IsVideoTarget(target)) {
        // Looked up here just to fail early; StartFfmpeg searches again when the first frame
        // arrives.
        if (FindOnPath("ffmpeg").empty()) {
            message = "korvane: " + target + ": recording a video needs ffmpeg on the PATH (apt-get install ffmpeg), "
                      "or record PNG frames into a directory with --record DIR";
            return false;
        }
        recorder.videoPath = target;
        return true;
    }
    // Trailing slashes go and a single one is put back, so "shots//" is kept as "shots/" and file
    // names can be appended directly. The message still quotes the target as it was typed.
    std::string dir = target;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::string reason;
    if (!MakeDirectories(dir, reason)) {
        message = "korvane: " + target + ": cannot make the directory for the frames: " + reason;
        return false;
    }
    recorder.directory = dir + "/";
    return true;
}

void RecordFrame(Engine& engine, void* context) {
    FrameRecorder& recorder = *static_cast<FrameRecorder*>(context);
    ++recorder.frames;
    // The count runs over all frames, recorded or not. With every at 3, frames 3, 6 and 9 are
    // wanted, so a run of two frames records nothing.
    const bool wanted = (!recorder.directory.empty() || !recorder.videoPath.empty()) && !recorder.failed &&
                        recorder.frames % recorder.every == 0;
    if (wanted) {
        int width = 0, height = 0, pitch = 0;
        const std::vector<std::uint8_t> pixels = ReadBackFrame(engine, width, height, pitch);
        if (pixels.empty()) {
            recorder.failed = true;
            std::fprintf(stderr, "\nkorvane: frame %d could not be read back; recording stops\n", recorder.frames);
        } else if (!recorder.directory.empty()) {
            char name[32];
            // Numbered by saved frames and not by rendered ones, so the files run without gaps
            // from frame00001.png whatever the interval is.
            std::snprintf(name, sizeof name, "frame%05d.png", recorder.saved + 1);
            const std::string path = recorder.directory + name;
            std::string reason;
            if (WritePng24(path, pixels.data(), width, height, pitch, reason)) {
                ++recorder.saved;
            } else {
                recorder.failed = true;
                std::fprintf(stderr, "\nkorvane: cannot write %s: %s; recording stops\n", path.c_str(), reason.c_str());
            }
        } else {
            // A negative process id means ffmpeg has not been started. The size of this first
            // frame then becomes the size for the whole video.
            if (recorder.ffmpeg < 0) {
                recorder.width = width;
                recorder.height = height;
                if (!StartFfmpeg(recorder)) {
                    recorder.failed = true;
                    std::fprintf(stderr, "\nkorvane: %s: cannot start ffmpeg; recording stops\n", recorder.videoPath.c_str());
                }
            }
            // Raw video carries no size per frame, so rows of another width would shift every
            // picture after them.
            if (recorder.ffmpeg >= 0 && (width != recorder.width || height != recorder.height)) {
                recorder.failed = true;
                std::fprintf(stderr, "\nkorvane: %s: the window changed size to %dx%d; recording stops\n",
                             recorder.videoPath.c_str(), width, height);
            }
            if (recorder.ffmpeg >= 0 && !recorder.failed) {
                bool ok = true;
                // Rows go out one at a time because pitch may be larger than the three bytes per
                // pixel that ffmpeg expects; padding at the end of a row must not get into the
                // stream.
                for (int y = 0; y < height && ok; ++y)
                    ok = WriteAll(recorder.pipeFd, pixels.data() + std::size_t(y) * std::size_t(pitch), std::size_t(width) * 3);
                if (ok) {
                    ++recorder.saved;
                } else {
                    recorder.failed = true;
                    std::fprintf(stderr, "\nkorvane: %s: ffmpeg stopped reading; recording stops\n", recorder.videoPath.c_str());
                }
            }
        }
        std::fflush(stderr);
    }
    ShowProgress(recorder, false);
}

bool CloseRecorder(FrameRecorder& recorder) {
    // On a terminal the line ends with the final count, however short the run was.
    if (recorder.showProgress && recorder.frames > 0) {
        ShowProgress(recorder, true);
        std::fputc('\n', stderr);
    }
    // Happens when the run ended before the first wanted frame, for example 10 frames with
    // --record-every 20. It is reported but counts as success.
    if (!recorder.videoPath.empty() && recorder.ffmpeg < 0 && !recorder.failed) {
        std::fprintf(stderr, "korvane: %s: no frame was recorded, so no video was written\n", recorder.videoPath.c_str());
        std::fflush(stderr);
        return true;
    }
    bool ok = !recorder.failed;
    if (recorder.pipeFd >= 0) {
        // Must come before the wait: ffmpeg finishes its file when its input ends, so waiting with
        // the pipe open would leave both processes waiting for each other.
        close(recorder.pipeFd);
        recorder.pipeFd = -1;
    }
    if (recorder.ffmpeg >= 0) {
        int status = 0;
        while (waitpid(recorder.ffmpeg, &status, 0) < 0 && errno == EINTR) {
        }
        recorder.ffmpeg = -1;
        const std::string partial = TemporaryVideoPath(recorder);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "korvane: %s: ffmpeg failed (%s %d); no video was written\n", recorder.videoPath.c_str(),
                         WIFEXITED(status) ? "exit status" : "signal", WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
            ok = false;
        } else if (ok && std::rename(partial.c_str(), recorder.videoPath.c_str()) != 0) {
            std::fprintf(stderr, "korvane: %s: %s\n", recorder.videoPath.c_str(), std::strerror(errno));
            ok = false;
        }
        // After a failure the partial video is deleted even if ffmpeg itself ended well, as after
        // a change of window size. PNG frames already saved in a directory are kept, and their
        // count is still printed below.
        if (!ok) std::remove(partial.c_str());
    }
    if (!recorder.directory.empty())
        std::fprintf(stderr, "korvane: recorded %d frame%s to %s\n", recorder.saved, recorder.saved == 1 ? "" : "s",
                     recorder.directory.c_str());
    else if (!recorder.videoPath.empty() && ok)
        std::fprintf(stderr, "korvane: recorded %d frame%s to %s\n", recorder.saved, recorder.saved == 1 ? "" : "s",
                     recorder.videoPath.c_str());
    std::fflush(stderr);
    return ok;
}
