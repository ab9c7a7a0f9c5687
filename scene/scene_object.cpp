#include "scene/scene_object.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "assets/cube_map.h"
#include "assets/file_lookup.h"
#include "assets/import_3ds.h"
#include "assets/import_obj.h"
#include "assets/mesh_cache.h"
#include "core/engine.h"
#include "platform/user_messages.h"
#include "scene/mesh_preparation.h"
#include "assets/byte_reader.h"
#include "assets/data_file.h"

std::uint64_t NextObjectSerial() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

SceneObject::SceneObject(Engine& owner) : primitive(owner.drawPrimitive), engine(&owner) {}

void SetMeshGroupName(MeshGroup& group, const char* text, std::size_t length) {
    const std::size_t kept = std::min(length, sizeof group.name - 1);
    std::copy(text, text + kept, group.name);
    std::fill(group.name + kept, group.name + sizeof group.name, '\0');
}

void SetDrawPrimitive(Engine& engine, bool wireframe) {
    engine.drawPrimitive = wireframe ? 1 : 4;
    for (int i = 0; i < engine.objects.count; ++i)
        if (SceneObject* object = engine.objects.At(i)) object->primitive = engine.drawPrimitive;
}

namespace {
// The loaders in the order they are tried; the first whose file exists and reads wins.
enum class ModelKind { Cache, Studio, Wavefront };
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
    case ModelKind::Wavefront: return "no face the OBJ reader understands (it reads v, vt, vn, f, g and usemtl lines)";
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

bool ReadModel(SceneObject& object, ModelKind kind, const std::string& path) {
    switch (kind) {
    case ModelKind::Cache: return ReadMeshCache(object, path);
    case ModelKind::Studio: return Import3ds(object, path);
    case ModelKind::Wavefront: return ImportObj(object, path);
    }
    return false;
}

// out = a * b, both column-major, summed in the order the GL matrix stack uses.
void Multiply(float out[16], const float a[16], const float b[16]) {
    float product[16];
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            product[column * 4 + row] = a[row] * b[column * 4] + a[4 + row] * b[column * 4 + 1] +
                                        a[8 + row] * b[column * 4 + 2] + a[12 + row] * b[column * 4 + 3];
        }
    }
    std::copy(product, product + 16, out);
}

// Rotation by `degrees` about unit axis `axis` (0 x, 1 y, 2 z) applied on the right, as
// glRotatef does; a zero angle leaves the matrix untouched.
void Rotate(float matrix[16], float degrees, int axis) {
    if (degrees == 0.0f) return;
    const double radians = degrees * M_PI / 180.0;
    const float s = float(std::sin(radians));
    const float c = float(std::cos(radians));
    float rotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    rotation[u * 4 + u] = c;
    rotation[v * 4 + v] = c;
    rotation[u * 4 + v] = s;    // column u, row v
    rotation[v * 4 + u] = -s;   // column v, row u
    Multiply(matrix, matrix, rotation);
}

void TransformBox(const float matrix[16], const float in[8][3], float out[8][3]) {
    for (int i = 0; i < 8; ++i) {
        const float x = in[i][0], y = in[i][1], z = in[i][2];
        out[i][0] = matrix[0] * x + matrix[4] * y + matrix[8] * z + matrix[12];
        out[i][1] = matrix[1] * x + matrix[5] * y + matrix[9] * z + matrix[13];
        out[i][2] = matrix[2] * x + matrix[6] * y + matrix[10] * z + matrix[14];
    }
}
}

bool SceneObject::Load(const std::string& modelName) {
    name = modelName;
    if (!engine) return false;
    bool loaded = false;
    for (const ModelLoader& loader : kModelLoaders) {
        std::string path;
        if (!FindDataFile(engine->dataPath + modelName + "." + loader.extension, path)) continue;
        if (ReadModel(*this, loader.kind, path)) {
            loaded = true;
            break;
        }
        TellUser("%scannot read %s: %s", CommandPrefix().c_str(), path.c_str(), ModelProblem(loader.kind, path).c_str());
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

void SceneObject::RebuildMatrix() {
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    matrix[12] = position[0];
    matrix[13] = position[1];
    matrix[14] = position[2];
    Rotate(matrix, rotation[0], 0);
    Rotate(matrix, rotation[1], 1);
    Rotate(matrix, rotation[2], 2);
    std::copy(matrix, matrix + 16, modelMatrix);
    TransformBox(modelMatrix, localBox, worldBox);
    for (MeshGroup& group : meshGroups) TransformBox(modelMatrix, group.localBox, group.worldBox);
}

void SceneObject::Destroy() {
    meshGroups.clear();
    meshGroups.shrink_to_fit();
    meshGroupCount = 0;
}
