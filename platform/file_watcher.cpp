#include "platform/file_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
// Written and closed, renamed into the folder (a save through a temporary file), created, or
// written to (a long write keeps the change from settling until it is done).
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY;
}

bool FileWatcher::Open(const std::string& directory) {
    Close();
    folder = directory.empty() ? "./" : directory;
    if (folder.back() != '/') folder += '/';
    descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) return false;
    if (inotify_add_watch(descriptor, folder.c_str(), kEvents | IN_ONLYDIR) < 0) {
        const int error = errno;
        Close();
        errno = error;
        return false;
    }
    return true;
}

void FileWatcher::Close() {
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
    changed.clear();
    overflowed = false;
}

void FileWatcher::Poll(std::uint32_t now, Relevance relevant, void* context) {
    if (descriptor < 0) return;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = read(descriptor, buffer, sizeof buffer);
        if (length <= 0) return;   // EAGAIN: nothing more waiting (or the descriptor failed)
        for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (offset > length) break;   // a record cut short: never read past what came
            if (event->mask & IN_Q_OVERFLOW) {
                overflowed = true;
                lastChangeTick = now;
                continue;
            }
            if (event->len == 0 || (event->mask & IN_ISDIR)) continue;
            const std::string name(event->name, strnlen(event->name, event->len));
            if (relevant && !relevant(folder + name, context)) continue;
            if (std::find(changed.begin(), changed.end(), name) == changed.end()) changed.push_back(name);
            lastChangeTick = now;
        }
    }
}

bool FileWatcher::Settled(std::uint32_t now) const {
    return (overflowed || !changed.empty()) && now - lastChangeTick >= kSettleMs;
}

std::vector<std::string> FileWatcher::TakeChanges() {
    std::vector<std::string> names;
    names.swap(changed);
    overflowed = false;
    return names;
}
