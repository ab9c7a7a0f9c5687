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
#include "scene/model_files.h"
#include "scene/scene_object.h"
#include "tools/demo_data.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Mul(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Positions and texture coordinates per vertex (the OBJ reader pairs them by index), and
// triangles counter-clockwise seen from outside, GL's default front face.
struct Mesh {
    std::vector<Vec> positions;
    std::vector<double> uvs;
    std::vector<std::uint16_t> triangles;

    int AddVertex(Vec p, double u, double v) {
        positions.push_back(p);
        uvs.push_back(u);
        uvs.push_back(v);
        return int(positions.size()) - 1;
    }
    // Keeps the triangle facing `outward`; drops triangles without area (at the poles).
    void AddTriangle(int a, int b, int c, Vec outward) {
        const Vec normal = Cross(Sub(positions[std::size_t(b)], positions[std::size_t(a)]),
                                 Sub(positions[std::size_t(c)], positions[std::size_t(a)]));
        if (Dot(normal, normal) < 1e-12) return;
        if (Dot(normal, outward) < 0) std::swap(b, c);
        triangles.insert(triangles.end(), {std::uint16_t(a), std::uint16_t(b), std::uint16_t(c)});
    }
};

// A flat square floor in the y = 0 plane, its texture once across the whole of it.
Mesh Grid(double size, int cells) {
    Mesh mesh;
    for (int row = 0; row <= cells; ++row)
        for (int column = 0; column <= cells; ++column)
            mesh.AddVertex({size * (double(column) / cells - 0.5), 0, size * (double(row) / cells - 0.5)},
                           double(column) / cells, 1 - double(row) / cells);
    const Vec up = {0, 1, 0};
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const int a = row * (cells + 1) + column, b = a + 1, c = a + cells + 1, d = c + 1;
            mesh.AddTriangle(a, c, b, up);
            mesh.AddTriangle(b, c, d, up);
        }
    }
    return mesh;
}

Mesh Sphere(double radius, int slices, int stacks) {
    Mesh mesh;
    for (int i = 0; i <= stacks; ++i) {
        const double phi = kPi * i / stacks;
        for (int j = 0; j <= slices; ++j) {
            const double theta = 2 * kPi * j / slices;
            mesh.AddVertex({radius * std::sin(phi) * std::cos(theta), radius * std::cos(phi),
                            -radius * std::sin(phi) * std::sin(theta)},
                           double(j) / slices, 1 - double(i) / stacks);
        }
    }
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            const int a = i * (slices + 1) + j, b = a + 1, c = a + slices + 1, d = c + 1;
            // The top row's triangles meet at the pole, vertex a, so the first face names vertex 0.
            if (i == 0) {
                mesh.AddTriangle(a, c, d, mesh.positions[std::size_t(c)]);
                continue;
            }
            mesh.AddTriangle(a, c, b, mesh.positions[std::size_t(a)]);
            mesh.AddTriangle(b, c, d, mesh.positions[std::size_t(b)]);
        }
    }
    return mesh;
}

Mesh Torus(double ringRadius, double tubeRadius, int ringSegments, int tubeSegments) {
    Mesh mesh;
    for (int i = 0; i <= ringSegments; ++i) {
        const double a = 2 * kPi * i / ringSegments;
        for (int j = 0; j <= tubeSegments; ++j) {
            const double b = 2 * kPi * j / tubeSegments;
            const double reach = ringRadius + tubeRadius * std::cos(b);
            mesh.AddVertex({reach * std::cos(a), tubeRadius * std::sin(b), reach * std::sin(a)},
                           2.0 * i / ringSegments, double(j) / tubeSegments);
        }
    }
    for (int i = 0; i < ringSegments; ++i) {
        for (int j = 0; j < tubeSegments; ++j) {
            const int a = i * (tubeSegments + 1) + j, b = a + 1, c = a + tubeSegments + 1, d = c + 1;
            const double angle = 2 * kPi * (i + 0.5) / ringSegments;
            const Vec centre = {ringRadius * std::cos(angle), 0, ringRadius * std::sin(angle)};
            mesh.AddTriangle(a, c, b, Sub(mesh.positions[std::size_t(a)], centre));
            mesh.AddTriangle(b, c, d, Sub(mesh.positions[std::size_t(d)], centre));
        }
    }
    return mesh;
}

// A box from `low` to `high` with its own four corners per face, so that each face carries the
// whole texture: u to the right and v upwards as seen from outside (on the top face v points
// away from the viewer, -z).
void AddBox(Mesh& mesh, Vec low, Vec high) {
    const Vec centre = Mul(Add(low, high), 0.5), half = Mul(Sub(high, low), 0.5);
    struct Face {
        Vec normal, up;
    };
    const Face faces[6] = {{{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
                           {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}}, {{0, -1, 0}, {0, 0, 1}}};
    auto reach = [&half](Vec axis) {
        return std::fabs(axis.x) * half.x + std::fabs(axis.y) * half.y + std::fabs(axis.z) * half.z;
    };
    for (const Face& face : faces) {
        const Vec right = Cross(face.up, face.normal);
        const Vec middle = Add(centre, Mul(face.normal, reach(face.normal)));
        const Vec r = Mul(right, reach(right)), u = Mul(face.up, reach(face.up));
        const int a = mesh.AddVertex(Sub(Sub(middle, r), u), 0, 0);
        const int b = mesh.AddVertex(Sub(Add(middle, r), u), 1, 0);
        const int c = mesh.AddVertex(Add(Add(middle, r), u), 1, 1);
        const int d = mesh.AddVertex(Add(Sub(middle, r), u), 0, 1);
        mesh.AddTriangle(a, b, c, face.normal);
        mesh.AddTriangle(a, c, d, face.normal);
    }
}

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

bool WriteText(const std::string& path, const std::string& text) {
    if (WriteFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()))) return true;
    std::fprintf(stderr, "make-demo-data: %s: cannot write the model\n", path.c_str());
    return false;
}

void Append(std::string& text, const char* format, double a, double b, double c = 0) {
    char line[96];
    std::snprintf(line, sizeof line, format, a, b, c);
    text += line;
}

// One block: positions, one texture pair per position in the same order, then faces. The
// reader rebases indices on the block's first face, which therefore names the first vertex.
bool WriteObj(const std::string& path, const char* title, Mesh mesh) {
    auto first = std::find(mesh.triangles.begin(), mesh.triangles.end(), std::uint16_t(0));
    if (first == mesh.triangles.end()) {
        std::fprintf(stderr, "make-demo-data: %s: no face uses the first vertex\n", path.c_str());
        return false;
    }
    const std::size_t triangle = std::size_t(first - mesh.triangles.begin()) / 3;
    std::swap_ranges(mesh.triangles.begin(), mesh.triangles.begin() + 3, mesh.triangles.begin() + 3 * triangle);
    while (mesh.triangles[0] != 0) std::rotate(mesh.triangles.begin(), mesh.triangles.begin() + 1, mesh.triangles.begin() + 3);

    std::string text = std::string("# ") + title + ", made by make-demo-data\n";
    for (const Vec& p : mesh.positions) Append(text, "v %.4f %.4f %.4f\n", p.x, p.y, p.z);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i)
        Append(text, "vt %.4f %.4f\n", mesh.uvs[2 * i], mesh.uvs[2 * i + 1]);
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        char line[96];
        const int a = mesh.triangles[t] + 1, b = mesh.triangles[t + 1] + 1, c = mesh.triangles[t + 2] + 1;
        std::snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d\n", a, a, b, b, c, c);
        text += line;
    }
    return WriteText(path, text);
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
