#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Watches one folder for files that are written, renamed over or created (inotify), without
// ever blocking: the frame loop polls it once per frame. Changes settle: a burst of events (an
// editor's save through a temporary file and a rename, a tool writing several files) counts
// once, when kSettleMs went by on the engine's tick source without a further relevant event.
struct FileWatcher {
    static constexpr std::uint32_t kSettleMs = 100;

    // Decides whether a change of `path` (folder + file name) matters; null: every file does.
    using Relevance = bool (*)(const std::string& path, void* context);

    int descriptor = -1;
    std::string folder;                 // ends with '/'
    std::vector<std::string> changed;   // relevant file names since the last TakeChanges, once each
    std::uint32_t lastChangeTick = 0;
    bool overflowed = false;            // events were lost: assume everything changed

    FileWatcher() = default;
    ~FileWatcher() { Close(); }
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Starts watching `directory`; false (errno kept) when it cannot be watched.
    bool Open(const std::string& directory);
    void Close();
    bool IsOpen() const { return descriptor >= 0; }

    // Reads every waiting event; a relevant one (re)starts the settling time at `now`.
    void Poll(std::uint32_t now, Relevance relevant = nullptr, void* context = nullptr);
    // True when something relevant changed and kSettleMs passed since the last such event.
    bool Settled(std::uint32_t now) const;
    // The changed names, emptying the list and clearing `overflowed` (read it first).
    std::vector<std::string> TakeChanges();
};
