/*
 * Keeps parsed models in memory so an unchanged file need not be parsed again. An entry answers
 * only for the same path, kind and file stamp; a caller takes the stamp, asks Find, and after a
 * parse of its own hands the result to Keep. `bytes` is the sum of the entries' sizes and must
 * change with every insertion and removal, as the size limit rests on it.
 */
#include "assets/parsed_models.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

namespace {
std::int64_t Nanoseconds(const timespec& t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

template <class T>
std::size_t ArrayBytes(const std::vector<T>& array) {
    // Counts elements in use, not reserved capacity, so the sum is an estimate of the memory held.
    return array.size() * sizeof(T);
}
}

bool StampFile(const std::string& path, FileStamp& stamp) {
    struct stat info;
    // Only regular files get a stamp; on failure `stamp` is left untouched.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    stamp.size = std::uint64_t(info.st_size);
    stamp.device = std::uint64_t(info.st_dev);
    stamp.inode = std::uint64_t(info.st_ino);
    stamp.modifiedNs = Nanoseconds(info.st_mtim);
    stamp.changedNs = Nanoseconds(info.st_ctim);
    return true;
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
    // Size and modification time alone would miss a file replaced by another of equal size and
    // time; the inode and change time tell those apart.
    return a.size == b.size && a.device == b.device && a.inode == b.inode && a.modifiedNs == b.modifiedNs &&
           a.changedNs == b.changedNs;
}

// Wall-clock time, because it is compared with file times.
std::int64_t RealTimeNs() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

std::size_t ModelBytes(const ModelData& model) {
    std::size_t bytes = ArrayBytes(model.groups) + ArrayBytes(model.textures);
    for (const MeshGroup& group : model.groups) {
        bytes += ArrayBytes(group.vertices) + ArrayBytes(group.texCoords) + ArrayBytes(group.normals) +
                 ArrayBytes(group.faceGroups);
        for (const FaceGroup& faces : group.faceGroups)
            bytes += ArrayBytes(faces.indices) + ArrayBytes(faces.faceNormals) + ArrayBytes(faces.lightmapCoords) +
                     ArrayBytes(faces.tangents) + ArrayBytes(faces.binormals) + ArrayBytes(faces.neighbours);
    }
    for (const FaceGroupTextures& textures : model.textures) bytes += textures.textureName.size();
    return bytes;
}

bool ParsedModels::Find(const std::string& path, int kind, const FileStamp& stamp, ModelData& model,
                        int& major) const {
    for (const Entry& entry : entries)
        if (entry.kind == kind && entry.path == path && SameStamp(entry.stamp, stamp)) {
            // The stored model is copied, so the caller may alter its own freely. A hit does not
            // move the entry, so age since insertion decides what goes first.
            model = entry.model;
            major = entry.major;
            return true;
        }
    return false;
}

void ParsedModels::Keep(const std::string& path, int kind, const FileStamp& stamp, const ModelData& model, int major,
                        std::int64_t nowNs) {
    // The file's own older parse, if any, is of contents it no longer has.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].kind == kind && entries[i].path == path) {
            bytes -= entries[i].bytes;
            entries.erase(entries.begin() + std::ptrdiff_t(i));
            break;
        }
    // A file changed moments ago could change again within the same timestamp step and keep its
    // stamp, so its parse is not kept yet.
    if (nowNs - std::max(stamp.modifiedNs, stamp.changedNs) < settleNs) return;
    const std::size_t size = ModelBytes(model);
    // Checked before evicting, as a model over the limit would empty the list and still not fit.
    if (size > kByteLimit) return;
    // New entries go to the back, so the front is the oldest.
    while (!entries.empty() && bytes + size > kByteLimit) {
        bytes -= entries.front().bytes;
        entries.erase(entries.begin());
    }
    entries.push_back(Entry{path, kind, stamp, model, major, size});
    bytes += size;
}

void ParsedModels::Clear() {
    entries.clear();
    bytes = 0;
}
