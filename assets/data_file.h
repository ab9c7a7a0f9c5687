#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whole-file access shared by every reader and writer of the engine: models, the mesh cache,
// program files and fonts.

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;
// The largest files read: models and mesh caches; program texts and font descriptors.
constexpr std::uint64_t kModelFileLimit = kGiB;
constexpr std::uint64_t kTextFileLimit = 16 * kMiB;

// Reads the whole file into `bytes`; false when it cannot be opened or read. Only a regular file
// of at most `limit` bytes is read: anything else (a named pipe, a device, a larger file) is
// refused with "korvane: cannot read PATH: reason" on stderr, without waiting on it.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::uint64_t limit = kModelFileLimit);

// A whole file mapped read-only; large text models are parsed in place without a copy.
// Empty (data null) when the file cannot be mapped; an empty file maps to size 0.
struct MappedFile {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool ok = false;

    // The same files as ReadFileBytes reads, refused the same way.
    explicit MappedFile(const std::string& path, std::uint64_t limit = kModelFileLimit);
    ~MappedFile();
    // Gives back the pages wholly before `upTo`; reading them again faults them back in.
    void ReleaseBefore(const std::uint8_t* upTo) const;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
};

// Writes `bytes` to `path` through a temporary file of its own beside it ("<path>.tmpXXXXXX")
// and a rename, so a failure at any point leaves the old file as it was. Every write, the sync
// and the close are checked, and the file must read back at its full size before it replaces
// the old one (a full disk or a file-size limit is caught here). On failure the temporary file
// is removed and `reason`, when given, says why (the system's words).
bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                         std::string* reason = nullptr);
