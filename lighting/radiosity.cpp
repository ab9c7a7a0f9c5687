#include "lighting/radiosity.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "assets/mesh_cache.h"
#include "assets/texture_table.h"
#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/camera.h"
#include "core/engine.h"
#include "lighting/radiosity_files.h"
#include "lighting/radiosity_layout.h"
#include "lighting/radiosity_sampling.h"
#include "platform/numeric.h"
#include "platform/window.h"
#include "scene/model_files.h"
#include "scene/scene_object.h"

bool ByteBuffer::Allocate(std::uint64_t bytes) {
    Reset();
    if (bytes == 0 || bytes > SIZE_MAX) return false;
    data.reset(static_cast<std::uint8_t*>(std::calloc(std::size_t(bytes), 1)));
    if (!data) return false;
    size = std::size_t(bytes);
    return true;
}

bool TakesPart(const SceneObject* object) {
    return object && !object->unlit && object->active && !object->meshGroups.empty();
}

namespace {
void Say(const char* text) {
    std::fprintf(stderr, "korvane: radiosity: %s\n", text);
    std::fflush(stderr);
}

void WarnOnce(bool& warned, const char* text) {
    if (warned) return;
    warned = true;
    Say(text);
}

FaceGroup* FaceAt(SceneObject& object, int group, int faceGroup) {
    if (group < 0 || std::size_t(group) >= object.meshGroups.size()) return nullptr;
    MeshGroup& mesh = object.meshGroups[std::size_t(group)];
    if (faceGroup < 0 || std::size_t(faceGroup) >= mesh.faceGroups.size()) return nullptr;
    return &mesh.faceGroups[std::size_t(faceGroup)];
}

// The object a prepared material belongs to, null when that object is gone (a new object in
// its slot has another serial).
SceneObject* PreparedObject(const Engine& engine, const PreparedLightmap& entry) {
    SceneObject* object = engine.ObjectAt(entry.objectSlot);
    return object && object->serial == entry.objectSerial ? object : nullptr;
}

FaceGroup* PreparedFace(const Engine& engine, const PreparedLightmap& entry) {
    SceneObject* object = PreparedObject(engine, entry);
    return object ? FaceAt(*object, entry.group, entry.faceGroup) : nullptr;
}

int FindPrepared(const Radiosity& radiosity, const SceneObject& object, int group, int faceGroup) {
    for (std::size_t i = 0; i < radiosity.lightmaps.size(); ++i) {
        const PreparedLightmap& entry = radiosity.lightmaps[i];
        if (entry.objectSerial == object.serial && entry.group == group && entry.faceGroup == faceGroup) return int(i);
    }
    return -1;
}

// Triangles of a face group that can be sampled: every index names a vertex that is there and
// every triangle has its face normal. 0 for an empty or inconsistent group, which gets no
// lightmap (and keeps its textures).
int SampledTriangles(const MeshGroup& mesh, const FaceGroup& face) {
    if (face.faceCount <= 0 || std::size_t(face.faceCount) * 3 != face.indices.size()) return 0;
    if (face.faceNormals.size() < face.indices.size() || mesh.vertexCount <= 0 ||
        mesh.vertices.size() < 3 * std::size_t(mesh.vertexCount))
        return 0;
    for (std::uint16_t index : face.indices)
        if (index >= mesh.vertexCount) return 0;
    return face.faceCount;
}

// A texture a face-group layer can show. Entry 0 means "none" in a layer, so when a new texture
// lands there (no font took it) it stays as a placeholder until finishing and another is made.
int CreateLayerTexture(Radiosity& radiosity, const std::uint8_t* pixels, int size) {
    Engine& engine = *radiosity.engine;
    const bool zeroFree = !engine.textures.entries[0].inUse;
    int index = CreateTexture(engine, pixels, size, size, GL_CLAMP);
    if (index == 0 && zeroFree && engine.textures.entries[0].inUse) {
        radiosity.holdsEntryZero = true;
        index = CreateTexture(engine, pixels, size, size, GL_CLAMP);
    }
    return index > 0 && IsTextureIndex(index) ? index : 0;
}

// --- preparation ------------------------------------------------------------------------------

// One material the calculation is about to prepare.
struct PlannedMaterial {
    SceneObject* object = nullptr;
    int slot = -1, group = 0, faceGroup = 0, number = 0, triangles = 0, level = 1;
    std::vector<std::int32_t> coords;
    ByteBuffer image;
    int existing = -1;               // index in `lightmaps` when an earlier run prepared it
    std::uint64_t sampleBytes = 0;
};

// Bytes of lightmap images the calculator holds.
std::uint64_t HeldImageBytes(const Radiosity& radiosity) {
    std::uint64_t bytes = 0;
    for (const PreparedLightmap& entry : radiosity.lightmaps) bytes += entry.image.size;
    return bytes;
}

// Layout, sample buffer and image of one material; false, with a line on stderr where the user
// can do something about it, when the material cannot have a lightmap.
bool PlanMaterial(Radiosity& radiosity, PlannedMaterial& m, std::uint64_t& imageBytes) {
    const int size = radiosity.lightmapSize;
    const MeshGroup& mesh = m.object->meshGroups[std::size_t(m.group)];
    m.triangles = SampledTriangles(mesh, mesh.faceGroups[std::size_t(m.faceGroup)]);
    if (m.triangles == 0) return false;
    char line[256];
    if (!LayOutLightmap(m.triangles, size, m.coords)) {
        std::snprintf(line, sizeof line, "%s mesh %d material %d: %d triangles do not fit a %d-texel lightmap",
                      m.object->name.c_str(), m.group, m.faceGroup, m.triangles, size);
        Say(line);
        return false;
    }
    m.level = SampleLevel(m.object->lightmapSubdivision);
    if (!SampleBufferBytes(m.level, m.triangles, m.sampleBytes) || m.sampleBytes > kSampleColourLimit) {
        std::snprintf(line, sizeof line, "%s mesh %d material %d: subdivision %d takes too many samples; skipped",
                      m.object->name.c_str(), m.group, m.faceGroup, m.object->lightmapSubdivision);
        Say(line);
        return false;
    }
    const std::uint64_t bytes = std::uint64_t(size) * std::uint64_t(size) * 3;
    if (imageBytes + bytes > kLightmapImageBudget || !m.image.Allocate(bytes)) {
        WarnOnce(radiosity.warnedMemory, "lightmap images would take too much memory; the remaining materials keep "
                                         "their textures (lower \"lmsize\")");
        return false;
    }
    imageBytes += bytes;
    return true;
}

// Preparation, first half: which materials get a lightmap this time, with their layouts and
// images. Nothing in the scene changes here, so a material that cannot be had is left as it is.
// Numbers count every material of every object that takes part, in slot, mesh, material order.
std::vector<PlannedMaterial> PlanLightmaps(Radiosity& radiosity) {
    Engine& engine = *radiosity.engine;
    std::vector<PlannedMaterial> plan;
    std::uint64_t imageBytes = HeldImageBytes(radiosity);
    int number = 0;
    for (int slot = 0; slot < engine.objects.count; ++slot) {
        SceneObject* object = engine.ObjectAt(slot);
        if (!TakesPart(object)) continue;
        for (std::size_t g = 0; g < object->meshGroups.size(); ++g) {
            for (std::size_t f = 0; f < object->meshGroups[g].faceGroups.size(); ++f) {
                ++number;
                if (number > kLastLightmapNumber) {
                    WarnOnce(radiosity.warnedNumbers, "more than 254 materials take part; from the 255th on they keep "
                                                      "their textures");
                    continue;
                }
                PlannedMaterial m;
                m.object = object;
                m.slot = slot;
                m.group = int(g);
                m.faceGroup = int(f);
                m.number = number;
                m.existing = FindPrepared(radiosity, *object, int(g), int(f));
                // A material prepared again gives its old image back.
                const std::uint64_t old = m.existing >= 0 ? radiosity.lightmaps[std::size_t(m.existing)].image.size : 0;
                imageBytes -= old;
                if (PlanMaterial(radiosity, m, imageBytes))
                    plan.push_back(std::move(m));
                else
                    imageBytes += old;
            }
        }
    }
    return plan;
}

// Preparation, second half: the textures and coordinates of every planned material. A material
// prepared by an earlier run already shows that run's lightmap and is not exchanged again; one
// with a lightmap and coordinates of its own (a loaded cache) shows that lightmap while it is
// sampled; any other gets a new black texture, its own texture waiting in the lightmap slot.
// Returns the indexes of the entries to sample, in number order.
std::vector<int> ApplyPlan(Radiosity& radiosity, std::vector<PlannedMaterial>& plan) {
    const int size = radiosity.lightmapSize;
    std::vector<int> run;
    for (PlannedMaterial& m : plan) {
        FaceGroup& face = *FaceAt(*m.object, m.group, m.faceGroup);
        int index = m.existing;
        if (index < 0) {
            int surface = 0;
            if (face.lightmapTexture != 0 && !face.lightmapCoords.empty()) {
                std::swap(face.baseTexture, face.lightmapTexture);
            } else {
                // The new image is all zeros: the black surface texture.
                surface = CreateLayerTexture(radiosity, m.image.data.get(), size);
                if (surface == 0) {
                    WarnOnce(radiosity.warnedTable, "the texture table is full; the remaining materials keep their "
                                                    "textures");
                    continue;
                }
                face.lightmapTexture = face.baseTexture;
                face.baseTexture = std::int16_t(surface);
            }
            PreparedLightmap entry;
            entry.objectSerial = m.object->serial;
            entry.objectSlot = m.slot;
            entry.group = m.group;
            entry.faceGroup = m.faceGroup;
            entry.surfaceTexture = surface;
            radiosity.lightmaps.push_back(std::move(entry));
            index = int(radiosity.lightmaps.size()) - 1;
        }
        PreparedLightmap& entry = radiosity.lightmaps[std::size_t(index)];
        entry.number = m.number;
        entry.name = LightmapFileName(m.object->name, m.group, m.faceGroup);
        entry.size = size;
        entry.image = std::move(m.image);
        entry.inRun = true;
        face.lightmapCoords = std::move(m.coords);
        run.push_back(index);
    }
    return run;
}

// --- sampling ---------------------------------------------------------------------------------

// The mesh group's vertices in world space, for sample views placed on them.
std::vector<float> WorldPositions(const SceneObject& object, const MeshGroup& mesh) {
    const float* m = object.modelMatrix;
    const std::size_t count = std::size_t(mesh.vertexCount);
    std::vector<float> world(3 * count);
    for (std::size_t v = 0; v < count; ++v) {
        const float* p = &mesh.vertices[3 * v];
        for (int axis = 0; axis < 3; ++axis)
            world[3 * v + std::size_t(axis)] = m[axis] * p[0] + m[4 + axis] * p[1] + m[8 + axis] * p[2] + m[12 + axis];
    }
    return world;
}

// Samples every triangle of one prepared material, looking from it along its transformed normal
// (a far point, translation included), then paints its lightmap.
void SampleMaterial(Radiosity& radiosity, const SceneObject& object, const std::vector<float>& world,
                    PreparedLightmap& entry, CalcProgress& progress) {
    Engine& engine = *radiosity.engine;
    const FaceGroup& face = object.meshGroups[std::size_t(entry.group)].faceGroups[std::size_t(entry.faceGroup)];
    const int triangles = face.faceCount;
    const int level = SampleLevel(object.lightmapSubdivision);
    progress.objectName = object.name;
    progress.group = entry.group;
    progress.faceGroup = entry.faceGroup;
    SampleRun run{engine, radiosity, radiosity.sampleColors.data.get(), radiosity.sampleColors.size / 3, 0, progress};
    const float* m = object.modelMatrix;
    for (int k = 0; k < triangles; ++k) {
        const float* n = &face.faceNormals[3 * std::size_t(k)];
        const float far[3] = {n[0] * 100000.0f, n[1] * 100000.0f, n[2] * 100000.0f};
        float target[3];
        for (int axis = 0; axis < 3; ++axis)
            target[axis] = m[axis] * far[0] + m[4 + axis] * far[1] + m[8 + axis] * far[2] + m[12 + axis];
        const float* corner[3];
        for (int c = 0; c < 3; ++c) corner[c] = &world[3 * std::size_t(face.indices[3 * std::size_t(k) + c])];
        SampleTriangle(run, corner[0], corner[1], corner[2], target, level);
    }
    PaintLightmap(face.lightmapCoords, triangles, run.samples, run.next, level, entry.size, entry.image.data.get());
}

// Every material of the run, object by object and mesh by mesh; the sample view is set up for
// each object and again after each material's painting.
void SampleAll(Radiosity& radiosity, const std::vector<int>& run, CalcProgress& progress) {
    Engine& engine = *radiosity.engine;
    std::size_t i = 0;
    while (i < run.size()) {
        const PreparedLightmap& first = radiosity.lightmaps[std::size_t(run[i])];
        const SceneObject* object = PreparedObject(engine, first);
        std::size_t end = i;
        while (end < run.size() && radiosity.lightmaps[std::size_t(run[end])].objectSerial == first.objectSerial) ++end;
        if (object) SetUpSampleView(engine, *object, radiosity.sampleSize);
        while (object && i < end) {
            const int group = radiosity.lightmaps[std::size_t(run[i])].group;
            const std::vector<float> world = WorldPositions(*object, object->meshGroups[std::size_t(group)]);
            for (; i < end && radiosity.lightmaps[std::size_t(run[i])].group == group; ++i) {
                SampleMaterial(radiosity, *object, world, radiosity.lightmaps[std::size_t(run[i])], progress);
                SetUpSampleView(engine, *object, radiosity.sampleSize);
            }
        }
        i = end;
    }
}

// The painted images become the surfaces' textures. Only textures this calculator made are
// released: a lightmap that came with a loaded cache may be shared with another object.
void ShowLightmaps(Radiosity& radiosity, const std::vector<int>& run) {
    Engine& engine = *radiosity.engine;
    for (int index : run) {
        PreparedLightmap& entry = radiosity.lightmaps[std::size_t(index)];
        FaceGroup* face = PreparedFace(engine, entry);
        if (!face || entry.image.Empty()) continue;
        const bool ours = entry.surfaceTexture != 0;
        if (ours) ReleaseTexture(engine, entry.surfaceTexture);
        const int created = CreateLayerTexture(radiosity, entry.image.data.get(), entry.size);
        entry.surfaceTexture = created;
        if (entry.surfaceTexture != 0)
            face->baseTexture = std::int16_t(created);
        else if (ours)
            face->baseTexture = 0;
        if (entry.surfaceTexture == 0)
            WarnOnce(radiosity.warnedTable, "the texture table is full; some lightmaps cannot be shown");
    }
}

void RefuseRun(const std::string& why) { Say((why + "; \"calc\" does nothing").c_str()); }
}

// Calculation: preparation, a sample view per triangle corner, painting, and the painted
// lightmaps put on the surfaces. Switches, camera, projection and viewport stay as the sample
// views left them until the calculator is finished.
void CalculateLightmaps(Radiosity& radiosity) {
    if (!radiosity.engine || !radiosity.engine->HasContext()) return;
    Engine& engine = *radiosity.engine;
    std::lock_guard<std::mutex> held(radiosity.lock);
    MakeContextCurrent(engine.window);
    const int sampleSize = radiosity.sampleSize, size = radiosity.lightmapSize;
    // Sizes, drawing target and buffers are settled before anything in the scene changes.
    std::string why;
    SampleTarget target;
    if (!SampleSizesUsable(sampleSize, size, why) || !target.Begin(engine, std::max(sampleSize, size), why)) {
        RefuseRun(why);
        return;
    }
    if (!radiosity.readback.Allocate(std::uint64_t(sampleSize) * std::uint64_t(sampleSize) * 3)) {
        RefuseRun("no memory for reading sample views back");
        return;
    }

    // Every object is drawn in every sample, wherever the view looks.
    for (int slot = 0; slot < engine.objects.count; ++slot) {
        if (SceneObject* object = engine.ObjectAt(slot)) {
            object->frustumTest = false;
            object->changed = true;
        }
    }
    std::vector<PlannedMaterial> plan = PlanLightmaps(radiosity);
    std::uint64_t sampleBytes = 0, samples = 0;
    for (const PlannedMaterial& m : plan) {
        sampleBytes = std::max(sampleBytes, m.sampleBytes);
        samples += SamplesPerTriangle(m.level) * std::uint64_t(m.triangles);
    }
    if (!plan.empty() && !radiosity.sampleColors.Allocate(sampleBytes)) {
        RefuseRun("no memory for the sample colours");
        return;
    }
    const std::vector<int> run = ApplyPlan(radiosity, plan);
    CalcProgress progress;
    progress.Start(samples);
    SampleAll(radiosity, run, progress);
    ShowLightmaps(radiosity, run);
    target.End();
    radiosity.sampleColors.Reset();
    for (PreparedLightmap& entry : radiosity.lightmaps) entry.inRun = false;
    progress.Finish();
}

// --- texreset ---------------------------------------------------------------------------------

namespace {
bool EndsWithLite(const char* name) {
    const std::size_t length = std::strlen(name);
    return length >= 5 && strcasecmp(name + length - 5, "_LITE") == 0;
}

// Whether entry `index` holds a lightmap that may go: one loaded under a "_LITE" name, or a
// generated texture shown as a lightmap with its own coordinates (what a calculation leaves).
bool IsLightmapEntry(Engine& engine, int index, bool withCoords) {
    const TextureEntry* entry = engine.textures.At(index);
    if (index < 1 || !entry || !entry->inUse) return false;
    if (EndsWithLite(entry->name)) return true;
    return withCoords && std::strncmp(entry->name, "BUF", 3) == 0;
}

// Whether any face group of any object still shows entry `index` in any layer.
bool ShownAnywhere(const Engine& engine, int index) {
    for (int slot = 0; slot < engine.objects.count; ++slot) {
        const SceneObject* object = engine.ObjectAt(slot);
        if (!object) continue;
        for (const MeshGroup& mesh : object->meshGroups)
            for (const FaceGroup& f : mesh.faceGroups)
                if (f.baseTexture == index || f.lightmapTexture == index || f.envTexture == index ||
                    f.bumpTexture == index || f.bumpInvTexture == index || f.normalTexture == index ||
                    f.specularTexture == index)
                    return true;
    }
    return false;
}
}

// Lightmaps come off every material. A material this calculator prepared gets its own texture
// back on the surface; every lightmap entry goes from the table once, and never an entry that
// some face group still shows (a base texture lives in the lightmap slot while results are live).
void ResetLightmaps(Radiosity& radiosity) {
    if (!radiosity.engine) return;
    Engine& engine = *radiosity.engine;
    std::vector<int> release;
    for (PreparedLightmap& entry : radiosity.lightmaps) {
        FaceGroup* face = PreparedFace(engine, entry);
        if (entry.surfaceTexture != 0) release.push_back(entry.surfaceTexture);
        if (!face) continue;
        if (entry.surfaceTexture == 0 && IsLightmapEntry(engine, face->baseTexture, true))
            release.push_back(face->baseTexture);
        face->baseTexture = face->lightmapTexture;
        face->lightmapTexture = 0;
        face->lightmapCoords.clear();
    }
    radiosity.lightmaps.clear();
    for (int slot = 0; slot < engine.objects.count; ++slot) {
        SceneObject* object = engine.ObjectAt(slot);
        if (!object) continue;
        for (MeshGroup& mesh : object->meshGroups) {
            for (FaceGroup& face : mesh.faceGroups) {
                if (IsLightmapEntry(engine, face.lightmapTexture, !face.lightmapCoords.empty()))
                    release.push_back(face.lightmapTexture);
                face.lightmapTexture = 0;
                face.lightmapCoords.clear();
                face.lightmapCoords.shrink_to_fit();
            }
        }
    }
    std::sort(release.begin(), release.end());
    release.erase(std::unique(release.begin(), release.end()), release.end());
    for (int index : release)
        if (index >= 1 && index <= kLastLightmapNumber && !ShownAnywhere(engine, index)) ReleaseTexture(engine, index);
}

// --- creation, commands, finishing --------------------------------------------------------------

int CreateRadiosity(Engine& engine) {
    if (engine.radiosity) {
        engine.radiosity->Release(engine);
        engine.radiosity.reset();
    }
    auto radiosity = std::make_unique<Radiosity>();
    radiosity->engine = &engine;
    radiosity->switchesSaved = true;
    radiosity->savedOffsetBump = engine.offsetBump;
    radiosity->savedLightmaps = engine.lightmaps;
    radiosity->savedMultisample = engine.multisample;
    radiosity->savedEnvMaps = engine.envMaps;
    radiosity->savedShadowsEnabled = engine.shadowsEnabled;
    radiosity->savedDot3Bump = engine.dot3Bump;
    for (int axis = 0; axis < 3; ++axis) {
        radiosity->savedCameraPosition[axis] = engine.cameraPosition[axis];
        radiosity->savedCameraRotation[axis] = engine.cameraRotation[axis];
    }
    for (int slot = 0; slot < engine.objects.count; ++slot) {
        if (SceneObject* object = engine.ObjectAt(slot)) {
            object->lightmapAngle = radiosity->defaultAngle;
            object->lightmapSubdivision = radiosity->defaultSubdivision;
        }
    }
    if (engine.HasContext()) {
        MakeContextCurrent(engine.window);
        glDisable(GL_LIGHTING);
        if (engine.multisample) glDisable(GL_MULTISAMPLE);
        // A "lambert" some other part of the scene loaded stays theirs at finishing.
        const bool known = FindTexture(engine, "lambert") >= 0;
        LoadTexture(engine, "lambert", GL_REPEAT);
        // Asked by name: a mask that landed in entry 0 is as good as any other.
        const int mask = FindTexture(engine, "lambert");
        radiosity->maskAvailable = mask >= 0;
        radiosity->maskTexture = mask >= 0 ? mask : 0;
        radiosity->maskLoadedHere = radiosity->maskAvailable && !known;
        if (radiosity->maskAvailable) radiosity->maskList = CompileMaskList();
    }
    engine.radiosity = std::move(radiosity);
    return 1;
}

namespace {
using RadiosityRun = void (*)(Radiosity& radiosity, const float* args);

void ForEachObject(Radiosity& radiosity, void (*set)(SceneObject&, int), int value) {
    if (!radiosity.engine) return;
    for (int slot = 0; slot < radiosity.engine->objects.count; ++slot)
        if (SceneObject* object = radiosity.engine->ObjectAt(slot)) set(*object, value);
}

void SetAngle(SceneObject& object, int degrees) { object.lightmapAngle = degrees; }
void SetSubdivision(SceneObject& object, int level) { object.lightmapSubdivision = level; }

SceneObject* ObjectArg(Radiosity& radiosity, const float* args) {
    return radiosity.engine ? radiosity.engine->ObjectAt(Int(args, 0)) : nullptr;
}

// Matched in this order, the first keyword found in the name wins. The calculator is a single
// instance: args[0] is a value, not a slot.
const CommandRow<RadiosityRun> kRadiosityRows[] = {
    {"calc", [](Radiosity& r, const float*) { CalculateLightmaps(r); }},
    {"litpower", [](Radiosity& r, const float* a) { r.litPower = a[0]; }},
    {"lmsize", [](Radiosity& r, const float* a) { r.lightmapSize = Int(a, 0); }},
    {"scrsize", [](Radiosity& r, const float* a) { r.sampleSize = Int(a, 0); }},
    {"lmangle", [](Radiosity& r, const float* a) {
         r.defaultAngle = Int(a, 0);
         ForEachObject(r, SetAngle, r.defaultAngle);
     }},
    {"lmoangle", [](Radiosity& r, const float* a) {
         if (SceneObject* object = ObjectArg(r, a)) object->lightmapAngle = Int(a, 1);
     }},
    {"polydiv", [](Radiosity& r, const float* a) {
         r.defaultSubdivision = Int(a, 0);
         ForEachObject(r, SetSubdivision, r.defaultSubdivision);
     }},
    {"polyodiv", [](Radiosity& r, const float* a) {
         if (SceneObject* object = ObjectArg(r, a)) object->lightmapSubdivision = Int(a, 1);
     }},
    {"darklevel", [](Radiosity& r, const float* a) { r.darkLevel = Int(a, 0); }},
    {"lowshadow", [](Radiosity& r, const float* a) { r.darkLevel = Int(a, 0); }},
    {"savemode", [](Radiosity& r, const float* a) { r.saveFiles = Int(a, 0) != 0; }},
    {"texreset", [](Radiosity& r, const float*) { ResetLightmaps(r); }},
};

// Finishing, materials: every recorded material whose object still exists gets its own texture
// back and the computed lightmap as its lightmap layer, its cells pulled one texel inwards, its
// image saved; then the cache of every such object. A material whose coordinates were released
// meanwhile keeps the lightmap as a plain layer and saves nothing (no cache would name it).
void FinishLightmaps(Radiosity& radiosity, Engine& engine) {
    std::vector<SceneObject*> objects;
    // Objects one of whose files could not be written: a later run would load them half baked.
    std::vector<std::string> incomplete;
    const auto missed = [&incomplete](const std::string& name) {
        if (std::find(incomplete.begin(), incomplete.end(), name) == incomplete.end()) incomplete.push_back(name);
    };
    for (PreparedLightmap& entry : radiosity.lightmaps) {
        SceneObject* object = PreparedObject(engine, entry);
        FaceGroup* face = object ? FaceAt(*object, entry.group, entry.faceGroup) : nullptr;
        if (!face) {
            // Nothing shows this calculator's texture any more.
            if (entry.surfaceTexture != 0) ReleaseTexture(engine, entry.surfaceTexture);
            continue;
        }
        std::swap(face->baseTexture, face->lightmapTexture);
        if (std::find(objects.begin(), objects.end(), object) == objects.end()) objects.push_back(object);
        if (face->lightmapCoords.empty()) continue;
        ShrinkCells(face->lightmapCoords);
        if (!radiosity.saveFiles || entry.image.Empty() || entry.name.empty()) continue;
        const std::string path = engine.dataPath + entry.name + ".png";
        std::string reason;
        if (WriteLightmapPng(path, entry.image.data.get(), entry.size, reason)) {
            Say(("wrote " + path).c_str());
        } else {
            Say(("cannot write " + path + ": " + reason).c_str());
            missed(object->name);
        }
    }
    radiosity.lightmaps.clear();
    if (!radiosity.saveFiles) return;
    for (const SceneObject* object : objects) {
        const std::string path = engine.dataPath + object->name + ".gfx";
        std::string reason;
        if (WriteMeshCache(*object, path, &reason)) {
            Say(("wrote " + path).c_str());
        } else {
            Say(("cannot write " + path + ": " + reason).c_str());
            missed(object->name);
        }
    }
    for (const std::string& name : incomplete)
        Say(("incomplete: not every file of " + name + " was written; a later run loads it half baked " +
             "until " + engine.dataPath + name + ".gfx is deleted or baked again").c_str());
}

// Finishing, engine: the switches and the camera as they were at creation, multisampling back
// on when it is on, the camera's projection and the window's viewport.
void RestoreEngine(const Radiosity& radiosity, Engine& engine) {
    if (radiosity.switchesSaved) {
        engine.offsetBump = radiosity.savedOffsetBump;
        engine.lightmaps = radiosity.savedLightmaps;
        engine.multisample = radiosity.savedMultisample;
        engine.envMaps = radiosity.savedEnvMaps;
        engine.shadowsEnabled = radiosity.savedShadowsEnabled;
        engine.dot3Bump = radiosity.savedDot3Bump;
        for (int axis = 0; axis < 3; ++axis) {
            engine.cameraPosition[axis] = radiosity.savedCameraPosition[axis];
            engine.cameraRotation[axis] = radiosity.savedCameraRotation[axis];
        }
    }
    if (engine.HasContext() && engine.multisample) glEnable(GL_MULTISAMPLE);
    SetProjection(engine, engine.nearClip, engine.farClip, engine.fov);
    if (engine.HasContext()) glViewport(0, 0, engine.width, engine.height);
    engine.viewport[0] = engine.viewport[1] = 0;
    engine.viewport[2] = engine.width;
    engine.viewport[3] = engine.height;
}
}

int RadiosityCommand(Radiosity& radiosity, const char* name, const float* args) {
    const auto* row = FirstKeyword(kRadiosityRows, name);
    if (!row) return 1;
    row->run(radiosity, args);
    return 0;
}

void Radiosity::Release(Engine& owner) {
    std::lock_guard<std::mutex> held(lock);
    if (owner.HasContext()) {
        MakeContextCurrent(owner.window);
        if (maskLoadedHere) ReleaseTexture(owner, maskTexture);
        if (maskList != 0) glDeleteLists(maskList, 1);
        if (holdsEntryZero && std::strcmp(owner.textures.entries[0].name, "BUF0") == 0) ReleaseTexture(owner, 0);
    }
    holdsEntryZero = false;
    maskTexture = 0;
    maskAvailable = false;
    maskList = 0;
    readback.Reset();
    FinishLightmaps(*this, owner);
    RestoreEngine(*this, owner);
}

KeywordList RadiosityKeywords() { return KeywordsOf(kRadiosityRows); }
