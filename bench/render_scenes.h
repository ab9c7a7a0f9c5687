#pragma once
// Scenes the drawing benchmarks share: the same meshes, camera and light built in Korvane and,
// when it is installed, in Irrlicht's OpenGL driver, in a window of the engine's own size.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_window.h"
#include "assets/skybox.h"
#include "assets/texture_table.h"
#include "bench/grid_mesh.h"
#include "core/engine.h"
#include "lighting/lights.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"

constexpr float kSphereDepth = 8.0f;
constexpr float kCubeDepth = 20.0f;
constexpr float kGridDepth = 150.0f;   // the whole grid's width in view, most of its height
constexpr float kLight[3] = {5.0f, 5.0f, 0.0f};
constexpr int kTextureSize = 64;

// One mesh group in engine coordinates (right-handed, the camera looks down -z).
using GroupData = MeshBlock;

// A sphere of radius 3 in four longitude bands, each a 160 x 160 grid: 51,200 triangles and
// 25,921 vertices per band, within the 16-bit index range.
inline std::vector<GroupData> SphereBands() {
    constexpr int kSteps = 160;
    constexpr float kPi = 3.14159265f;
    std::vector<GroupData> bands(4);
    for (int band = 0; band < 4; ++band) {
        GroupData& g = bands[band];
        for (int i = 0; i <= kSteps; ++i) {
            const float theta = kPi * float(i) / kSteps;
            for (int j = 0; j <= kSteps; ++j) {
                const float phi = kPi * 0.5f * (float(band) + float(j) / kSteps);
                const float n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
                for (float c : n) {
                    g.positions.push_back(3.0f * c);
                    g.normals.push_back(c);
                }
                g.uvs.push_back(float(j) / kSteps);
                g.uvs.push_back(float(i) / kSteps);
            }
        }
        for (int i = 0; i < kSteps; ++i)
            for (int j = 0; j < kSteps; ++j) {
                const std::uint16_t a = std::uint16_t(i * (kSteps + 1) + j), b = std::uint16_t(a + kSteps + 1);
                // Counter-clockwise seen from outside.
                for (std::uint16_t index : {a, std::uint16_t(a + 1), b, std::uint16_t(a + 1), std::uint16_t(b + 1), b})
                    g.indices.push_back(index);
            }
    }
    return bands;
}

// A unit cube with its own four corners per side: 24 vertices, 12 triangles.
inline GroupData Cube() {
    GroupData g;
    // Per side: the outward normal n and two axes u, v with u x v = n, so that the corners
    // below run counter-clockwise seen from outside.
    const float sides[6][3][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& side : sides) {
        const float* n = side[0];
        const float* u = side[1];
        const float* v = side[2];
        const std::uint16_t base = std::uint16_t(g.positions.size() / 3);
        for (const auto& c : corners) {
            for (int k = 0; k < 3; ++k) {
                g.positions.push_back(0.5f * (n[k] + c[0] * u[k] + c[1] * v[k]));
                g.normals.push_back(n[k]);
            }
            g.uvs.push_back(0.5f * (c[0] + 1));
            g.uvs.push_back(0.5f * (c[1] + 1));
        }
        for (int k : {0, 1, 2, 0, 2, 3}) g.indices.push_back(std::uint16_t(base + k));
    }
    return g;
}

// Where cube i of `count` stands, and how it is turned (degrees about x and y): up to 100 in the
// 10 x 10 grid at depth 20, more in a 37-wide wall at depth 45 (999 fill 37 x 27).
inline void CubePlace(int i, float position[3], float rotation[3], int count = 100) {
    const int columns = count <= 100 ? 10 : 37;
    const int rows = (count + columns - 1) / columns;
    position[0] = 1.5f * (float(i % columns) - 0.5f * float(columns - 1));
    position[1] = 1.5f * (float(i / columns) - 0.5f * float(rows - 1));
    position[2] = count <= 100 ? -kCubeDepth : -45.0f;
    rotation[0] = 30.0f + float(i);
    rotation[1] = 45.0f + 2.0f * float(i);
    rotation[2] = 0.0f;
}

// A 64 x 64 face image for skybox face `face`: a gradient of its own tint.
inline std::vector<std::uint8_t> SkyFace(int face) {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            rgb.push_back(std::uint8_t(40 + face * 20));
            rgb.push_back(std::uint8_t(80 + y));
            rgb.push_back(std::uint8_t(150 + x / 2));
        }
    return rgb;
}

inline std::vector<std::uint8_t> Checker() {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x) {
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            rgb.push_back(light ? 230 : 40);
            rgb.push_back(light ? 200 : 60);
            rgb.push_back(light ? 120 : 90);
        }
    return rgb;
}

// --- Korvane -----------------------------------------------------------------------------------

// The engine's window with or without its multisampled pixel format; both programs are
// compared with the same one (4 samples is what this stack offers). With `startScript` the
// script in `dataPath` runs (and its runner drains); otherwise the runner drains without one.
inline std::unique_ptr<Engine> StartKorvane(benchmark::State& state, bool multisample,
                                            const std::string& dataPath = "/nonexistent/",
                                            bool startScript = false) {
    std::unique_ptr<Engine> engine = StartBenchEngine(state, multisample, dataPath, startScript);
    if (engine) engine->wantFps = 1000;
    return engine;
}

inline void AddKorvaneObject(Engine& engine, const std::vector<GroupData>& groups, const float position[3],
                             const float rotation[3], int texture, bool lit = true) {
    auto object = std::make_unique<SceneObject>(engine);
    object->meshGroups.resize(groups.size());
    object->meshGroupCount = static_cast<std::int32_t>(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        MeshGroup& group = object->meshGroups[i];
        group.vertices = groups[i].positions;
        group.normals = groups[i].normals;
        group.texCoords = groups[i].uvs;
        group.vertexCount = group.texCoordCount = static_cast<std::int32_t>(group.vertices.size() / 3);
        group.faceGroups.resize(1);
        group.faceGroupCount = 1;
        FaceGroup& face = group.faceGroups[0];
        face.indices = groups[i].indices;
        face.faceCount = static_cast<std::int32_t>(face.indices.size() / 3);
        for (int c = 0; c < 4; ++c) face.diffuse[c] = face.ambient[c] = 1.0f;
        face.baseTexture = static_cast<std::int16_t>(texture);
    }
    ComputeBounds(*object);
    for (int k = 0; k < 3; ++k) {
        object->position[k] = position[k];
        object->rotation[k] = rotation[k];
    }
    object->RebuildMatrix();
    object->active = true;
    object->unlit = !lit;
    engine.objects.Add(std::move(object));
}

// Light 0, white, placed with the camera at the origin (its view is the identity).
inline void AddKorvaneLight(Engine& engine) {
    auto light = std::make_unique<Light>();
    light->engine = &engine;
    light->active = true;
    for (int k = 0; k < 3; ++k) light->position[k] = light->glPosition[k] = kLight[k];
    light->glPosition[3] = 1.0f;
    glLightfv(GL_LIGHT0, GL_AMBIENT, light->ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light->diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, light->specular);
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, light->glPosition);
    glEnable(GL_LIGHT0);
    engine.lights.Put(0, std::move(light));
}

inline int AddKorvaneTexture(Engine& engine) {
    const std::vector<std::uint8_t> rgb = Checker();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, kTextureSize, kTextureSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    TextureEntry& entry = engine.textures.entries[1];
    entry.glName = name;
    entry.inUse = true;
    entry.components = 3;
    entry.width = entry.height = kTextureSize;
    return 1;
}

// `count` textured cubes (100: the 10 x 10 grid), with the checker texture and light 0.
inline void AddKorvaneCubes(Engine& engine, int count = 100) {
    const int texture = AddKorvaneTexture(engine);
    const std::vector<GroupData> cube = {Cube()};
    for (int i = 0; i < count; ++i) {
        float position[3], rotation[3];
        CubePlace(i, position, rotation, count);
        AddKorvaneObject(engine, cube, position, rotation, texture);
    }
    AddKorvaneLight(engine);
}

// The skybox with its six gradient faces, drawn before the objects.
inline void AddKorvaneSkybox(Engine& engine) {
    CreateSkybox(engine);
    for (int face = 0; face < 6; ++face) {
        const std::vector<std::uint8_t> sky = SkyFace(face);
        engine.skybox->faceTextures[face] = std::int16_t(CreateTexture(engine, sky.data(), 64, 64, GL_CLAMP_TO_EDGE));
    }
    engine.skybox->active = true;
}

// --- Irrlicht ----------------------------------------------------------------------------------
#ifdef KORVANE_HAVE_IRRLICHT
// Irrlicht is left-handed and looks down +z: every z is mirrored, so each point lands at the
// same place on the screen and a triangle keeps its winding there. Irrlicht takes clockwise
// triangles as front faces, so each triangle's corners are given in the other order, else
// Irrlicht would cull the faces Korvane draws and draw the ones it culls.
inline irr::scene::SMesh* IrrlichtMesh(const std::vector<GroupData>& groups) {
    // Irrlicht objects are reference counted by Irrlicht: made with new, given back with drop().
    irr::scene::SMesh* mesh = new irr::scene::SMesh();
    for (const GroupData& g : groups) {
        irr::scene::SMeshBuffer* buffer = new irr::scene::SMeshBuffer();
        const std::size_t count = g.positions.size() / 3;
        buffer->Vertices.reallocate(irr::u32(count));
        for (std::size_t v = 0; v < count; ++v)
            buffer->Vertices.push_back(irr::video::S3DVertex(
                g.positions[3 * v], g.positions[3 * v + 1], -g.positions[3 * v + 2], g.normals[3 * v],
                g.normals[3 * v + 1], -g.normals[3 * v + 2], irr::video::SColor(255, 255, 255, 255), g.uvs[2 * v],
                g.uvs[2 * v + 1]));
        buffer->Indices.reallocate(irr::u32(g.indices.size()));
        for (std::size_t k = 0; k + 2 < g.indices.size(); k += 3)
            for (std::size_t corner : {k, k + 2, k + 1}) buffer->Indices.push_back(g.indices[corner]);
        buffer->recalculateBoundingBox();
        mesh->addMeshBuffer(buffer);
        buffer->drop();
    }
    mesh->recalculateBoundingBox();
    return mesh;
}

inline irr::IrrlichtDevice* StartIrrlicht(benchmark::State& state, bool multisample) {
    irr::IrrlichtDevice* device = StartBenchIrrlicht(state, multisample);
    if (!device) return nullptr;
    irr::scene::ISceneManager* scene = device->getSceneManager();
    AddBenchCamera(device, irr::core::vector3df(0, 0, 0), irr::core::vector3df(0, 0, 1));
    irr::scene::ILightSceneNode* light = scene->addLightSceneNode(
        nullptr, irr::core::vector3df(kLight[0], kLight[1], -kLight[2]), irr::video::SColorf(1, 1, 1, 1), 80000.0f);
    irr::video::SLight& data = light->getLightData();
    data.AmbientColor = irr::video::SColorf(1, 1, 1, 1);
    data.SpecularColor = irr::video::SColorf(1, 1, 1, 1);
    data.Attenuation = irr::core::vector3df(1, 0, 0);   // constant only, as the engine's light
    return device;
}

inline void SetMaterial(irr::scene::ISceneNode* node, irr::video::ITexture* texture, bool lit = true) {
    for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) {
        irr::video::SMaterial& material = node->getMaterial(i);
        material.Lighting = lit;
        material.setFlag(irr::video::EMF_BILINEAR_FILTER, false);
        material.setFlag(irr::video::EMF_TRILINEAR_FILTER, true);
        material.setTexture(0, texture);
    }
}

inline void AddIrrlichtCubes(irr::IrrlichtDevice* device, int count = 100) {
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    std::vector<std::uint8_t> rgb = Checker();
    irr::video::IImage* image = driver->createImageFromData(
        irr::video::ECF_R8G8B8, irr::core::dimension2d<irr::u32>(kTextureSize, kTextureSize), rgb.data(), false, false);
    irr::video::ITexture* texture = driver->addTexture("checker", image);
    image->drop();
    irr::scene::SMesh* mesh = IrrlichtMesh({Cube()});
    for (int i = 0; i < count; ++i) {
        float position[3], rotation[3];
        CubePlace(i, position, rotation, count);
        // Mirroring z turns rotations about x and y the other way.
        irr::scene::IMeshSceneNode* node = device->getSceneManager()->addMeshSceneNode(
            mesh, nullptr, -1, irr::core::vector3df(position[0], position[1], -position[2]),
            irr::core::vector3df(-rotation[0], -rotation[1], rotation[2]));
        SetMaterial(node, texture);
    }
    mesh->drop();
}

// Irrlicht's skybox with the same six faces (its order: top, bottom, left, right, front, back;
// the engine's back face is the one ahead of the camera, Irrlicht's front).
inline void AddIrrlichtSkybox(irr::IrrlichtDevice* device) {
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::video::ITexture* faces[6];
    for (int face = 0; face < 6; ++face) {
        std::vector<std::uint8_t> rgb = SkyFace(face);
        irr::video::IImage* image = driver->createImageFromData(
            irr::video::ECF_R8G8B8, irr::core::dimension2d<irr::u32>(64, 64), rgb.data(), false, false);
        faces[face] = driver->addTexture(("sky" + std::to_string(face)).c_str(), image);
        image->drop();
    }
    irr::scene::ISceneNode* sky =
        device->getSceneManager()->addSkyBoxSceneNode(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
    // The engine's default texture filtering, which its skybox faces get: trilinear with 2x
    // anisotropy (Irrlicht's skybox would otherwise filter bilinearly, a cheaper fill).
    for (irr::u32 i = 0; i < sky->getMaterialCount(); ++i) {
        irr::video::SMaterial& material = sky->getMaterial(i);
        material.setFlag(irr::video::EMF_BILINEAR_FILTER, false);
        material.setFlag(irr::video::EMF_TRILINEAR_FILTER, true);
        material.TextureLayer[0].AnisotropicFilter = 2;
    }
}
#endif
