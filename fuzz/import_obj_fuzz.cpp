// OBJ text in: the parser always yields a mesh, which must be sound and survive preparation.
#include <cstdint>

#include "assets/import_obj.h"
#include "fuzz/mesh_check.h"
#include "scene/mesh_preparation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SceneObject object;
    object.meshGroups = ParseObjText(reinterpret_cast<const char*>(data), size);
    object.meshGroupCount = std::int32_t(object.meshGroups.size());
    RequireSoundMesh(object, "OBJ parser");
    ComputeNormals(object);
    ComputeBounds(object);
    return 0;
}
