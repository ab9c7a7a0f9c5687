#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The mesh records the model readers build and the scene draws: plain data, no operations
// beyond naming.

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

// Copies at most 8 characters of `text` into a mesh group's name.
inline void SetMeshGroupName(MeshGroup& group, const char* text, std::size_t length) {
    const std::size_t kept = std::min(length, sizeof group.name - 1);
    std::copy(text, text + kept, group.name);
    std::fill(group.name + kept, group.name + sizeof group.name, '\0');
}
