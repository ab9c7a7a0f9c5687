// The demo scene's models, built from simple shapes and written in the three formats the loader
// reads: OBJ text, 3DS chunks and the engine's own mesh cache.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "assets/mesh_cache.h"
#include "core/engine.h"
#include "scene/mesh_preparation.h"
#include "assets/byte_reader.h"
#include "assets/data_file.h"
#include "scene/model_files.h"
#include "scene/scene_object.h"
#include "tools/asset_kit.h"
#include "tools/demo_data.h"

namespace {
// An open court: low walls of stone blocks around a 160-unit square with a gap in the middle
// of each side, a pillar of four blocks at each corner and a plinth in the centre.
Mesh Court() {
    Mesh mesh;
    const double edge = 80, height = 14, half = 2;
    for (int k = 0; k < 5; ++k) {
        if (k == 2) continue;   // the gap
        const double from = -edge + 32 * k, to = from + 32;
        AddBox(mesh, {from, 0, edge - half}, {to, height, edge + half});
        AddBox(mesh, {from, 0, -edge - half}, {to, height, -edge + half});
        AddBox(mesh, {edge - half, 0, from}, {edge + half, height, to});
        AddBox(mesh, {-edge - half, 0, from}, {-edge + half, height, to});
    }
    for (int corner = 0; corner < 4; ++corner) {
        const double x = corner % 2 ? edge : -edge, z = corner / 2 ? edge : -edge;
        for (int block = 0; block < 4; ++block)
            AddBox(mesh, {x - 6, 12.0 * block, z - 6}, {x + 6, 12.0 * (block + 1), z + 6});
    }
    AddBox(mesh, {-18, 0, -18}, {18, 5, 18});
    return mesh;
}

// 3DS chunks: a 16-bit id and a 32-bit length that counts the 6-byte header too.
std::vector<std::uint8_t> Chunk(std::uint16_t id, const std::vector<std::uint8_t>& content) {
    ByteWriter out;
    out.U16(id);
    out.U32(std::uint32_t(content.size() + 6));
    out.bytes.insert(out.bytes.end(), content.begin(), content.end());
    return std::move(out.bytes);
}

void Put(ByteWriter& out, const std::vector<std::uint8_t>& bytes) {
    out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
}

void PutName(ByteWriter& out, const std::string& name) { out.Text(name.c_str(), name.size() + 1); }

std::vector<std::uint8_t> ColourChunk(std::uint16_t id, int r, int g, int b) {
    ByteWriter rgb;
    rgb.U8(std::uint8_t(r));
    rgb.U8(std::uint8_t(g));
    rgb.U8(std::uint8_t(b));
    return Chunk(id, Chunk(0x0011, rgb.bytes));
}

// One material with a texture map (its extension is dropped by the reader) and one object
// whose faces all use it. Materials come first: faces find their material by name among
// those already read.
bool Write3ds(const std::string& path, const std::string& objectName, const std::string& material,
              const std::string& map, const Mesh& mesh) {
    ByteWriter materialBody;
    {
        ByteWriter name;
        PutName(name, material);
        Put(materialBody, Chunk(0xA000, name.bytes));
        Put(materialBody, ColourChunk(0xA020, 255, 255, 255));
        Put(materialBody, ColourChunk(0xA030, 64, 64, 64));
        ByteWriter mapName;
        PutName(mapName, map);
        Put(materialBody, Chunk(0xA200, Chunk(0xA300, mapName.bytes)));
    }

    ByteWriter vertices, coordinates, faces, faceMaterial, matrix;
    vertices.U16(std::uint16_t(mesh.positions.size()));
    for (const Vec& p : mesh.positions) {
        vertices.F32(float(p.x));
        vertices.F32(float(p.y));
        vertices.F32(float(p.z));
    }
    coordinates.U16(std::uint16_t(mesh.positions.size()));
    for (double uv : mesh.uvs) coordinates.F32(float(uv));
    for (int i = 0; i < 12; ++i) matrix.F32(i % 4 == i / 4 ? 1.0f : 0.0f);
    const std::size_t faceCount = mesh.triangles.size() / 3;
    PutName(faceMaterial, material);
    faceMaterial.U16(std::uint16_t(faceCount));
    for (std::size_t f = 0; f < faceCount; ++f) faceMaterial.U16(std::uint16_t(f));
    faces.U16(std::uint16_t(faceCount));
    for (std::size_t f = 0; f < faceCount; ++f) {
        for (int c = 0; c < 3; ++c) faces.U16(mesh.triangles[3 * f + std::size_t(c)]);
        faces.U16(0);
    }
    Put(faces, Chunk(0x4130, faceMaterial.bytes));

    ByteWriter triangleMesh;
    Put(triangleMesh, Chunk(0x4110, vertices.bytes));
    Put(triangleMesh, Chunk(0x4140, coordinates.bytes));
    Put(triangleMesh, Chunk(0x4160, matrix.bytes));
    Put(triangleMesh, Chunk(0x4120, faces.bytes));
    ByteWriter object;
    PutName(object, objectName);
    Put(object, Chunk(0x4100, triangleMesh.bytes));

    ByteWriter editor;
    Put(editor, Chunk(0xAFFF, materialBody.bytes));
    Put(editor, Chunk(0x4000, object.bytes));
    const std::vector<std::uint8_t> file = Chunk(0x4D4D, Chunk(0x3D3D, editor.bytes));
    if (WriteFileAtomically(path, file)) return true;
    std::fprintf(stderr, "make-demo-data: %s: cannot write the model\n", path.c_str());
    return false;
}

// The torus as the engine holds it in memory, written by the engine's own cache writer. The
// cache stores the base texture by its table name, so the table gets that one entry.
bool WriteTorusCache(const std::string& path, const Mesh& mesh) {
    auto engine = std::make_unique<Engine>();
    TextureEntry& chrome = engine->textures.entries[1];
    std::snprintf(chrome.name, sizeof chrome.name, "%s", "chrome");
    chrome.inUse = true;
    chrome.components = 3;

    SceneObject object(*engine);
    object.meshGroups.resize(1);
    object.meshGroupCount = 1;
    MeshGroup& group = object.meshGroups[0];
    SetMeshGroupName(group, "torus", 5);
    group.vertexCount = std::int32_t(mesh.positions.size());
    group.texCoordCount = group.vertexCount;
    for (const Vec& p : mesh.positions) group.vertices.insert(group.vertices.end(), {float(p.x), float(p.y), float(p.z)});
    for (double uv : mesh.uvs) group.texCoords.push_back(float(uv));
    group.faceGroups.resize(1);
    group.faceGroupCount = 1;
    FaceGroup& faces = group.faceGroups[0];
    faces.indices = mesh.triangles;
    faces.faceCount = std::int32_t(mesh.triangles.size() / 3);
    const float ambient[4] = {0.25f, 0.25f, 0.28f, 1.0f}, diffuse[4] = {0.75f, 0.77f, 0.82f, 1.0f},
                specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::copy(ambient, ambient + 4, faces.ambient);
    std::copy(diffuse, diffuse + 4, faces.diffuse);
    std::copy(specular, specular + 4, faces.specular);
    faces.baseTexture = 1;
    ComputeNormals(object);
    if (WriteMeshCache(object, path)) return true;
    std::fprintf(stderr, "make-demo-data: %s: cannot write the model\n", path.c_str());
    return false;
}
}

bool WriteDemoModels(const std::string& dir) {
    return WriteObj(dir + "grid.obj", "floor grid, 240 units square", Grid(240, 12)) &&
           WriteObj(dir + "sphere.obj", "sphere, radius 10", Sphere(10, 24, 16)) &&
           Write3ds(dir + "court.3ds", "court", "STONE", "stone.jpg", Court()) &&
           WriteTorusCache(dir + "torus.gfx", Torus(14, 5, 32, 16));
}
