// 3DS bytes in: the importer either fails with the object untouched or leaves a sound mesh.
#include <cstdint>
#include <vector>

#include "assets/import_3ds.h"
#include "fuzz/mesh_check.h"
#include "scene/mesh_preparation.h"
#include "scene/model_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    SceneObject object;
    if (!Import3dsBytes(object, bytes)) {
        if (!object.meshGroups.empty() || object.meshGroupCount != 0) {
            std::fprintf(stderr, "failed 3DS import kept a mesh\n");
            std::abort();
        }
        return 0;
    }
    RequireSoundMesh(object, "3DS importer");
    ComputeBounds(object);
    return 0;
}
