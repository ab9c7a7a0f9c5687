#include "assets/data_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <memory>

#include "assets/file_lookup.h"
#include "platform/file_activity.h"

namespace {
std::string LimitText(std::uint64_t limit) {
    if (limit % kGiB == 0) return std::to_string(limit / kGiB) + " GiB";
    if (limit % kMiB == 0) return std::to_string(limit / kMiB) + " MiB";
    return std::to_string(limit) + " bytes";
}

void SayCannotRead(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "korvane: cannot read %s: %s\n", path.c_str(), why.c_str());
    std::fflush(stderr);
}

// Opens `path` for reading when it is a regular file of at most `limit` bytes; -1 otherwise
// (with a line on stderr for a file that is there but refused). A named pipe or a device is
// never opened for blocking reads, so it cannot hang the caller.
int OpenWithin(const std::string& path, std::uint64_t limit, std::uint64_t& size) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        SayCannotRead(path, "not a regular file");
        return -1;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    if (size > limit) {
        close(fd);
        SayCannotRead(path, "larger than the limit of " + LimitText(limit));
        return -1;
    }
    return fd;
}
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::uint64_t limit) {
    std::uint64_t size = 0;
    const int fd = OpenWithin(path, limit, size);
    if (fd < 0) return false;
    std::vector<std::uint8_t> read(static_cast<std::size_t>(size));
    std::size_t done = 0;
    bool ok = true;
    while (done < read.size()) {
        const ssize_t got = ::read(fd, read.data() + done, read.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = false;   // an error, or the file shrank while it was read
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    if (!ok) return false;
    bytes = std::move(read);
    NoteFileRead(path);
    return true;
}

MappedFile::MappedFile(const std::string& path, std::uint64_t limit) {
    std::uint64_t length = 0;
    const int fd = OpenWithin(path, limit, length);
    if (fd < 0) return;
    NoteFileRead(path);
    size = static_cast<std::size_t>(length);
    if (size == 0) {
        ok = true;
    } else {
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            madvise(mapped, size, MADV_SEQUENTIAL);
            madvise(mapped, size, MADV_WILLNEED);
            data = static_cast<const std::uint8_t*>(mapped);
            ok = true;
        } else {
            size = 0;
        }
    }
    close(fd);
}

MappedFile::~MappedFile() {
    if (data) munmap(const_cast<std::uint8_t*>(data), size);
}

void MappedFile::ReleaseBefore(const std::uint8_t* upTo) const {
    if (!data || upTo <= data) return;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds down to whole pages so the page still being parsed stays: with 4096-byte pages, 10000
    // bytes give 8192.
    const std::size_t bytes = std::min<std::size_t>(static_cast<std::size_t>(upTo - data), size) / page * page;
    if (bytes > 0) madvise(const_cast<std::uint8_t*>(data), bytes, MADV_DONTNEED);
}

namespace {
// Writes all of `bytes` at the file's start; false (errno set) on any short or failed write.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// The file on disk holds exactly `bytes`: its size, and both ends read back the same.
bool ReadsBackAs(int fd, const std::vector<std::uint8_t>& bytes) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return false;
    if (static_cast<std::uint64_t>(info.st_size) != bytes.size()) {
        errno = EIO;
        return false;
    }
    const std::size_t edge = std::min<std::size_t>(bytes.size(), 64);
    std::uint8_t back[64];
    const std::size_t offsets[2] = {0, bytes.size() - edge};
    for (std::size_t offset : offsets) {
        if (pread(fd, back, edge, static_cast<off_t>(offset)) != static_cast<ssize_t>(edge) ||
            !std::equal(back, back + edge, bytes.begin() + static_cast<std::ptrdiff_t>(offset))) {
            errno = EIO;
            return false;
        }
    }
    return true;
}
}

bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* reason) {
    // A name of its own beside the target, so two writers never share a temporary file.
    std::string temporary = path + ".tmpXXXXXX";
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    // The error of the step that failed; never 0, so a failure is never taken for success.
    const auto lastError = [] { return errno != 0 ? errno : EIO; };
    int failure = fd < 0 ? lastError() : 0;
    if (failure == 0 && !(WriteAll(fd, bytes) && fsync(fd) == 0 && ReadsBackAs(fd, bytes))) failure = lastError();
    if (fd >= 0) {
        // The temporary file starts private; the finished one is readable like any data file.
        if (failure == 0) fchmod(fd, 0644);
        if (close(fd) != 0 && failure == 0) failure = lastError();
        if (failure == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) failure = lastError();
        if (failure == 0) ForgetListing(path);
        if (failure == 0) NoteFileWritten(path);
        if (failure != 0) unlink(temporary.c_str());
    }
    if (failure != 0 && reason) *reason = std::strerror(failure);
    return failure == 0;
}
