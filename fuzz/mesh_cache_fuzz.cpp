// Cache bytes in: a refused file leaves the object untouched; an accepted one is sound and
// writes back to bytes that read and write again unchanged.
#include <cstdint>
#include <vector>

#include "assets/mesh_cache.h"
#include "fuzz/mesh_check.h"
#include "scene/mesh_preparation.h"
#include "scene/model_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    SceneObject object;
    int major = -1;
    if (!ReadMeshCacheBytes(object, bytes, major)) {
        if (!object.meshGroups.empty() || object.meshGroupCount != 0) {
            std::fprintf(stderr, "refused cache file kept a mesh\n");
            std::abort();
        }
        return 0;
    }
    RequireSoundMesh(object, "cache reader");
    if (major < kMeshCacheMajor) ComputeNormals(object);
    ComputeBounds(object);

    // A nameless group reads back under its default name, so the bytes settle after one
    // write and read; from then on writing and reading must change nothing.
    std::vector<std::uint8_t> written = EncodeMeshCache(object);
    for (int round = 0; round < 2; ++round) {
        SceneObject again;
        int againMajor = -1;
        if (!ReadMeshCacheBytes(again, written, againMajor) || againMajor != kMeshCacheMajor) {
            std::fprintf(stderr, "cache reader refused what the writer wrote\n");
            std::abort();
        }
        std::vector<std::uint8_t> rewritten = EncodeMeshCache(again);
        if (round == 1 && rewritten != written) {
            std::fprintf(stderr, "cache round trip changed the bytes\n");
            std::abort();
        }
        written = std::move(rewritten);
    }
    return 0;
}
