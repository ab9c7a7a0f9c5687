#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "scene/mesh_group.h"

struct Engine;

constexpr int kFrontCw = 0x0900;    // GL_CW
constexpr int kFrontCcw = 0x0901;   // GL_CCW
constexpr int kNoCulling = 2;

// A number no object made before in this run of the program had. Records that must outlive a
// slot's occupant (the radiosity calculator's prepared materials) know an object by it: a new
// object loaded into the same slot is another object.
std::uint64_t NextObjectSerial();

// A loaded mesh with its materials, transform and render switches.
struct SceneObject {
    float drawScale[3] = {1, 1, 1};
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    float modelMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float specularThreshold[4] = {0.75f, 0.75f, 0.75f, 1.0f};
    std::int32_t meshGroupCount = 0;
    std::vector<MeshGroup> meshGroups;
    int primitive = 4;               // GL_TRIANGLES or GL_LINES ("draw")
    bool active = false;
    Engine* engine = nullptr;
    bool drawScaleOn = false;
    int vertexProgram = -1;          // ARB program ids, -1 none
    int fragmentProgram = -1;
    int glslProgram = -1;
    std::int32_t lightmapAngle = 120;      // written by the radiosity calculation
    std::int32_t lightmapSubdivision = 1;
    bool frustumTest = true;
    bool depthWrite = true;
    bool alphaTest = false;
    bool unlit = true;
    bool envAdd = true;
    bool lightmapModulate = false;
    bool fog = true;
    bool smooth = true;
    std::int16_t visible = 0;
    bool hasTransparency = false;
    bool needsTangents = false;
    bool csgOwned = false;
    std::int16_t fixed = 0;
    std::int32_t cubeMap = 0;
    std::int32_t frontFace = kFrontCcw;
    float localBox[8][3] = {};
    float worldBox[8][3] = {};
    bool changed = true;             // per-frame dirty mark: the frustum test reruns while set
    // Left out of every draw while set, whatever the frustum test finds: an environment view
    // renders the scene around the object without the object itself.
    bool hiddenFromView = false;
    float bumpLevel = 0.008f;
    std::string name;                // model name, without directory or extension
    std::uint64_t serial = NextObjectSerial();

    SceneObject() = default;
    explicit SceneObject(Engine& owner);

    // Fills the object from "<name>.gfx", "<name>.3ds" or "<name>.obj" in the data directory,
    // the first that exists and reads (scene/model_files.cpp); then its cube map, bounds,
    // placement and tangents, each computed once. False when no model file could be read; the
    // object then keeps its defaults and has no mesh.
    bool Load(const std::string& modelName);
    // Model matrix = T(position) Rx Ry Rz as the GL matrix stack builds it; then every world box.
    void RebuildMatrix();
    // Frees the mesh. Programs and texture-table entries are shared and stay.
    void Destroy();
    // Called by delete and cleanup before the record is freed.
    void Release(Engine&) { Destroy(); }
};

// "draw" and the wireframe key: every object, and every object made later, draws triangles
// (`wireframe` false) or lines.
void SetDrawPrimitive(Engine& engine, bool wireframe);
