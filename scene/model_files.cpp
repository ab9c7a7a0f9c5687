#include "scene/model_files.h"

#include <GL/gl.h>

#include <utility>

#include "assets/cube_map.h"
#include "assets/data_file.h"
#include "assets/file_lookup.h"
#include "assets/import_3ds.h"
#include "assets/import_obj.h"
#include "assets/mesh_cache.h"
#include "assets/model_data.h"
#include "assets/texture_sets.h"
#include "assets/texture_table.h"
#include "core/engine.h"
#include "platform/debug_channel.h"
#include "platform/numeric.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"

namespace {
// Texture set first, then the stored lightmap, face group by face group, so texture-table entries
// are taken in file order. A stored lightmap replaces one the set brought, even when its own
// image is missing (the face group then has none). Lightmaps are named after the object and both
// indexes written without a separator; the file lookup ignores case, so the lower-case name the
// radiosity pass writes is found too.
void AttachFaceGroupTextures(SceneObject& object, const FaceGroupTextures& pending) {
    if (!pending.textureName.empty())
        LoadFaceGroupTextures(object, int(pending.group), int(pending.faceGroup), pending.textureName.c_str());
    if (!pending.lightmap || !object.engine || !object.engine->lightmaps) return;
    const std::string name = LightmapTextureName(object.name, pending.group, pending.faceGroup, "_LITE");
    const int index = name.empty() ? 0 : LoadTexture(*object.engine, name.c_str(), GL_REPEAT);
    object.meshGroups[pending.group].faceGroups[pending.faceGroup].lightmapTexture =
        std::int16_t(IsTextureIndex(index) ? index : 0);
}

// Reads the file of `kind` into the object; `computedNormals` tells whether the normals had to
// be computed (then the tangents are stale as well).
bool ReadInto(SceneObject& object, ModelKind kind, const std::string& path, bool& computedNormals) {
    ModelData model;
    int major = kMeshCacheMajor;
    bool read = false;
    switch (kind) {
    case ModelKind::Cache: read = ReadMeshCacheFile(path, model, major); break;
    case ModelKind::Studio: read = Read3dsFile(path, model); break;
    case ModelKind::Wavefront: read = ReadObjFile(path, model); break;
    }
    if (!read) return false;
    computedNormals = !model.hasNormals;
    TakeModel(object, std::move(model));
    // Only a whole version-1 file is brought up to date; nothing else is ever written over.
    const bool upgrade = kind == ModelKind::Cache && major == 1;
    if (upgrade) {
        const std::string warning = "*** warning " + path + " will be updated ***";
        WriteDebugMessage(warning.c_str());
    }
    if (computedNormals) ComputeSurfaceNormals(object);
    // Over the file just read, whatever the case of its extension.
    if (upgrade) WriteFileAtomically(path, EncodeMeshCache(object));
    return true;
}

// The loaders in the order they are tried; the first whose file exists and reads wins.
struct ModelLoader {
    const char* extension;
    ModelKind kind;
};
constexpr ModelLoader kModelLoaders[] = {
    {"gfx", ModelKind::Cache}, {"3ds", ModelKind::Studio}, {"obj", ModelKind::Wavefront}};
}

void TakeModel(SceneObject& object, ModelData&& model) {
    object.meshGroups = std::move(model.groups);
    object.meshGroupCount = std::int32_t(object.meshGroups.size());
    for (const FaceGroupTextures& textures : model.textures) AttachFaceGroupTextures(object, textures);
}

bool ReadModelFile(SceneObject& object, ModelKind kind, const std::string& path) {
    bool computedNormals = false;
    return ReadInto(object, kind, path, computedNormals);
}

bool SceneObject::Load(const std::string& modelName) {
    name = modelName;
    if (!engine) return false;
    bool loaded = false;
    for (const ModelLoader& loader : kModelLoaders) {
        std::string path;
        if (!FindDataFile(engine->dataPath + modelName + "." + loader.extension, path)) continue;
        if (ReadModelFile(*this, loader.kind, path)) {
            loaded = true;
            break;
        }
    }
    if (!loaded) return false;
    cubeMap = LoadCubeMap(*engine, (modelName + "_CUBEMAP").c_str());
    ComputeBounds(*this);
    for (int axis = 0; axis < 3; ++axis) position[axis] = rotation[axis] = 0.0f;
    RebuildMatrix();
    changed = true;
    ComputeTangents(*this);
    return true;
}

bool Import3ds(SceneObject& object, const std::string& path) {
    if (!ReadModelFile(object, ModelKind::Studio, path)) return false;
    ComputeTangents(object);
    return true;
}

bool Import3dsBytes(SceneObject& object, const std::vector<std::uint8_t>& bytes) {
    ModelData model;
    if (!Read3dsBytes(bytes, model)) return false;
    TakeModel(object, std::move(model));
    ComputeNormals(object);
    return true;
}

bool ImportObj(SceneObject& object, const std::string& path) {
    if (!ReadModelFile(object, ModelKind::Wavefront, path)) return false;
    ComputeTangents(object);
    return true;
}

bool ReadMeshCache(SceneObject& object, const std::string& path) {
    bool computedNormals = false;
    if (!ReadInto(object, ModelKind::Cache, path, computedNormals)) return false;
    if (computedNormals) ComputeTangents(object);
    return true;
}

bool ReadMeshCacheBytes(SceneObject& object, const std::vector<std::uint8_t>& bytes, int& major) {
    ModelData model;
    if (!DecodeMeshCache(bytes, model, major)) return false;
    TakeModel(object, std::move(model));
    return true;
}

std::vector<std::uint8_t> EncodeMeshCache(const SceneObject& object) {
    return EncodeMeshCache(object.meshGroups, object.engine ? &object.engine->textures : nullptr);
}

bool WriteMeshCache(const SceneObject& object, const std::string& path, std::string* reason) {
    return WriteMeshCacheFile(object.meshGroups, object.engine ? &object.engine->textures : nullptr, path,
                              reason);
}
