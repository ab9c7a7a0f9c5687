#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/model_data.h"

// Model files as their readers handed them back, kept so that loading the same unchanged file
// again copies the parsed mesh instead of reading and parsing it once more. A file is known by
// its path and what the file system says about it: size, modification and change times, device
// and inode (a file replaced by renaming has a new inode). Each load takes its own copy, so every
// object still owns its arrays, and textures and preparation happen per object as before.

struct FileStamp {
    std::uint64_t size = 0, device = 0, inode = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;
};
// The stamp of the regular file at `path`; false when there is none.
bool StampFile(const std::string& path, FileStamp& stamp);
bool SameStamp(const FileStamp& a, const FileStamp& b);

struct ParsedModels {
    // Above this many bytes of arrays the oldest models are let go; a bigger model is not kept.
    static constexpr std::size_t kByteLimit = std::size_t(256) << 20;
    // A file changed less than this long ago (nanoseconds) may change again within the same time
    // stamp: it is not kept until it has stood still that long.
    std::int64_t settleNs = 1000000000;

    struct Entry {
        std::string path;
        int kind = 0;         // which reader parsed it
        FileStamp stamp;
        ModelData model;
        int major = 0;        // a cache file's version
        std::size_t bytes = 0;
    };
    std::vector<Entry> entries;   // oldest first
    std::size_t bytes = 0;

    // A copy of the model read from `path` by reader `kind`, when the file still has `stamp`.
    bool Find(const std::string& path, int kind, const FileStamp& stamp, ModelData& model, int& major) const;
    // Keeps a copy of `model`, read from `path` with `stamp` at `nowNs` (real time).
    void Keep(const std::string& path, int kind, const FileStamp& stamp, const ModelData& model, int major,
              std::int64_t nowNs);
    void Clear();
};

// Bytes held by the arrays of `model`.
std::size_t ModelBytes(const ModelData& model);
// Real time in nanoseconds, as file times are given.
std::int64_t RealTimeNs();
