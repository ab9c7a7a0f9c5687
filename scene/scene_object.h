#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Engine;

constexpr int kFrontCw = 0x0900;    // GL_CW
constexpr int kFrontCcw = 0x0901;   // GL_CCW
constexpr int kNoCulling = 2;

// One entry of a face group's triangle neighbour table, built and used by the shadow volumes.
struct TriangleNeighbours {
    std::int32_t neighbours[3] = {-1, -1, -1};   // per edge e = (e, e + 1 mod 3); -1 open edge
    bool facing = false;                         // faces the light being processed
};

// The triangles of one mesh group that share a material. Texture fields hold texture-table
// indexes (0 none); layers are 0 base, 1 environment, 2 lightmap, 3 bump, 4 normal map.
struct FaceGroup {
    std::vector<std::uint16_t> indices;          // 3 per triangle
    std::vector<float> faceNormals;              // 3 per triangle
    std::int32_t faceCount = 0;
    float ambient[4] = {0, 0, 0, 0};
    float diffuse[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float shininess = 0.0f;
    std::int16_t baseTexture = 0;
    std::int16_t bumpTexture = 0;
    std::int16_t bumpInvTexture = 0;
    std::int16_t normalTexture = 0;
    std::int16_t specularTexture = 0;
    std::int16_t envTexture = 0;
    std::int16_t lightmapTexture = 0;
    bool transparent = false;
    std::vector<std::int32_t> lightmapCoords;    // (u, v, 0, size) per corner; empty: none
    std::vector<float> tangents;                 // 3 per corner; empty: none
    std::vector<float> binormals;
    std::vector<TriangleNeighbours> neighbours;  // one per triangle; empty: none
};

// One part of an object's mesh: a 3DS object, an OBJ vertex block or a cache-file group.
struct MeshGroup {
    std::vector<float> vertices;     // 3 per vertex, object space
    std::vector<float> texCoords;    // 2 per vertex at least, indexed by vertex
    std::vector<FaceGroup> faceGroups;
    std::vector<float> normals;      // 3 per vertex
    std::int32_t vertexCount = 0;
    std::int32_t texCoordCount = 0;  // pairs named by the file; texCoords may hold more
    std::int32_t faceGroupCount = 0;
    float localBox[8][3] = {};
    float worldBox[8][3] = {};
    std::int16_t visible = 0;
    std::int32_t blendMode = 0;
    char name[9] = {};               // at most 8 characters
};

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
    // the first that exists; then its cube map, bounds, placement and tangents. False when no
    // model file could be read; the object then keeps its defaults and has no mesh.
    bool Load(const std::string& modelName);
    // Model matrix = T(position) Rx Ry Rz as the GL matrix stack builds it; then every world box.
    void RebuildMatrix();
    // Frees the mesh. Programs and texture-table entries are shared and stay.
    void Destroy();
    // Called by delete and cleanup before the record is freed.
    void Release(Engine&) { Destroy(); }
};

// Copies at most 8 characters of `text` into a mesh group's name.
void SetMeshGroupName(MeshGroup& group, const char* text, std::size_t length);

// "draw" and the wireframe key: every object, and every object made later, draws triangles
// (`wireframe` false) or lines.
void SetDrawPrimitive(Engine& engine, bool wireframe);
