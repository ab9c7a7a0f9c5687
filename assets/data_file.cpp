#include "assets/data_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/file_activity.h"

namespace {
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    std::vector<std::uint8_t> read(static_cast<std::size_t>(length));
    if (!read.empty() && std::fread(read.data(), 1, read.size(), file.get()) != read.size()) return false;
    bytes = std::move(read);
    NoteFileRead(path);
    return true;
}

MappedFile::MappedFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        NoteFileRead(path);
        size = static_cast<std::size_t>(info.st_size);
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
    }
    close(fd);
}

MappedFile::~MappedFile() {
    if (data) munmap(const_cast<std::uint8_t*>(data), size);
}

void MappedFile::ReleaseBefore(const std::uint8_t* upTo) const {
    if (!data || upTo <= data) return;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = std::min<std::size_t>(static_cast<std::size_t>(upTo - data), size) / page * page;
    if (bytes > 0) madvise(const_cast<std::uint8_t*>(data), bytes, MADV_DONTNEED);
}

bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    if (ok) NoteFileWritten(path);
    return ok;
}
