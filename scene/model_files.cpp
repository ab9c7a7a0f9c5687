#include "scene/model_files.h"

#include <GL/gl.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "assets/cube_map.h"
#include "assets/data_file.h"
#include "assets/file_lookup.h"
#include "assets/import_3ds.h"
#include "assets/import_obj.h"
#include "assets/mesh_cache.h"
#include "assets/model_data.h"
#include "assets/parsed_models.h"
#include "assets/texture_sets.h"
#include "assets/texture_table.h"
#include "core/engine.h"
#include "platform/debug_channel.h"
#include "platform/file_activity.h"
#include "platform/numeric.h"
#include "platform/user_messages.h"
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
    if (index == 0 && !name.empty())
        ReportMissingImage(*object.engine, name.c_str(), ("the mesh cache of '" + object.name + "' names the lightmap").c_str());
    object.meshGroups[pending.group].faceGroups[pending.faceGroup].lightmapTexture =
        std::int16_t(IsTextureIndex(index) ? index : 0);
}

// The model in the file of `kind` at `path`. With an engine, a file it has parsed before and that
// has not changed since is copied from the engine's parsed models instead of being read again; a
// version-1 cache file is not kept, as it is about to be written again.
bool ReadModel(Engine* engine, ModelKind kind, const std::string& path, ModelData& model, int& major) {
    FileStamp stamp;
    const bool stamped = engine && StampFile(path, stamp);
    if (stamped && engine->parsedModels && engine->parsedModels->Find(path, int(kind), stamp, model, major)) {
        NoteFileRead(path);   // the scene uses the file as much as when it is read
        return true;
    }
    bool read = false;
    switch (kind) {
    case ModelKind::Cache: read = ReadMeshCacheFile(path, model, major); break;
    case ModelKind::Studio: read = Read3dsFile(path, model); break;
    case ModelKind::Wavefront: read = ReadObjFile(path, model); break;
    }
    if (!read) return false;
    if (stamped && !(kind == ModelKind::Cache && major == 1)) {
        if (!engine->parsedModels) engine->parsedModels = std::make_unique<ParsedModels>();
        engine->parsedModels->Keep(path, int(kind), stamp, model, major, RealTimeNs());
    }
    return true;
}

// Reads the file of `kind` into the object; `computedNormals` tells whether the normals had to
// be computed (then the tangents are stale as well).
bool ReadInto(SceneObject& object, ModelKind kind, const std::string& path, bool& computedNormals) {
    ModelData model;
    int major = kMeshCacheMajor;
    if (!ReadModel(object.engine, kind, path, model, major)) return false;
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

// Why a model file that exists could not be read, for the message that names it.
std::string ModelProblem(ModelKind kind, const std::string& path) {
    switch (kind) {
    case ModelKind::Cache: return "not a mesh cache this engine reads, or a damaged one";
    case ModelKind::Wavefront: return "the OBJ file cannot be read whole (too large, or not a regular file)";
    case ModelKind::Studio: break;
    }
    unsigned char first[2] = {0, 0};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    const std::size_t got = file ? std::fread(first, 1, 2, file) : 0;
    if (file) std::fclose(file);
    const unsigned chunk = unsigned(first[0]) | unsigned(first[1]) << 8;
    if (got < 2 || chunk != 0x4D4D) {
        char text[64];
        std::snprintf(text, sizeof text, "not a 3DS file: the first chunk is 0x%04X", chunk);
        return text;
    }
    return "the 3DS file is damaged or holds no mesh";
}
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
    std::string path;
    for (const ModelLoader& loader : kModelLoaders) {
        if (!FindDataFile(engine->dataPath + modelName + "." + loader.extension, path)) continue;
        if (ReadModelFile(*this, loader.kind, path)) {
            loaded = true;
            break;
        }
        TellUser("%scannot read %s: %s", CommandPrefix().c_str(), path.c_str(), ModelProblem(loader.kind, path).c_str());
    }
    if (!loaded) return false;
    // A file that reads but gives nothing to draw (an OBJ of other statements, text that is no
    // OBJ at all) makes an object nobody can see: say so.
    std::int64_t triangles = 0;
    for (const MeshGroup& group : meshGroups)
        for (const FaceGroup& faces : group.faceGroups) triangles += faces.faceCount;
    if (triangles == 0)
        TellUser("%s%s holds no triangle to draw; the object is empty (an OBJ file is read for its v, vt and f lines)",
                 CommandPrefix().c_str(), path.c_str());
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
