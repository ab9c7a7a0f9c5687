/*
 * Keeps one process-wide record, guarded by a mutex, of the paths read and of a stat stamp for
 * each file the engine wrote. Paths are normalised before they become keys, so a note and a later
 * query meet despite different spellings. A file counts as the engine's own write while a fresh
 * stamp equals the stored one; forgetting the reads leaves those stamps in place.
 */
#include "platform/file_activity.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace {
struct Stamp {
    long long seconds = 0, nanoseconds = 0, size = -1;
    bool operator==(const Stamp& other) const {
        return seconds == other.seconds && nanoseconds == other.nanoseconds && size == other.size;
    }
};

struct Activity {
    std::mutex lock;
    // The set answers membership and the vector keeps first-read order; both change together under
    // the lock.
    std::set<std::string> read;
    std::vector<std::string> readOrder;
    std::map<std::string, Stamp> written;
};

// Never destroyed: a reader on another thread may still note a file at process exit.
Activity& TheActivity() {
    static Activity* activity = new Activity;
    return *activity;
}

// One spelling per file: "dir//a/../b" and "dir/b" are the same file to a watcher.
std::string Normal(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

bool StampOf(const std::string& path, Stamp& stamp) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    // Status change time, not modification time: setting a file's modification time back still
    // moves it, and so does a chmod.
    stamp.seconds = info.st_ctim.tv_sec;
    stamp.nanoseconds = info.st_ctim.tv_nsec;
    stamp.size = info.st_size;
    return true;
}
}

void NoteFileRead(const std::string& path) {
    Activity& activity = TheActivity();
    std::string normal = Normal(path);
    std::lock_guard<std::mutex> hold(activity.lock);
    // `second` is true only for a new path, so reading a, b, a leaves the order a, b.
    if (activity.read.insert(normal).second) activity.readOrder.push_back(normal);
}

void NoteFileWritten(const std::string& path) {
    Stamp stamp;
    if (!StampOf(path, stamp)) return;
    Activity& activity = TheActivity();
    std::lock_guard<std::mutex> hold(activity.lock);
    activity.written[Normal(path)] = stamp;
}

bool WasFileRead(const std::string& path) {
    Activity& activity = TheActivity();
    const std::string normal = Normal(path);
    std::lock_guard<std::mutex> hold(activity.lock);
    return activity.read.count(normal) != 0;
}

bool IsOwnWrite(const std::string& path) {
    Activity& activity = TheActivity();
    const std::string normal = Normal(path);
    Stamp now;
    // The disk is queried before the lock is taken, so a slow stat holds up no other thread.
    const bool exists = StampOf(normal, now);
    std::lock_guard<std::mutex> hold(activity.lock);
    auto found = activity.written.find(normal);
    return exists && found != activity.written.end() && found->second == now;
}

std::vector<std::string> FilesRead() {
    Activity& activity = TheActivity();
    std::lock_guard<std::mutex> hold(activity.lock);
    return activity.readOrder;
}

void ForgetFilesRead() {
    Activity& activity = TheActivity();
    std::lock_guard<std::mutex> hold(activity.lock);
    activity.read.clear();
    activity.readOrder.clear();
}
