/*
 * Runs the script commands that load, delete, create and query the engine's entities.
 * LifecycleCommand picks a handler by class code: loading goes by the files found on disk, while
 * the other three classes search a table of rows and call the row's function. The entities live in
 * Engine, either in slot tables or as single owned instances. The slot number a load or a creation
 * puts in `result` is what later commands pass back as their first argument. Deletion releases an
 * entity's resources while Engine still holds it, and only then drops it.
 */
#include "commands/lifecycle_commands.h"

#include <GL/gl.h>

#include <string>
#include <type_traits>

#include "animation/deformers.h"
#include "animation/keyframes.h"
#include "assets/file_lookup.h"
#include "assets/skybox.h"
#include "assets/texture_table.h"
#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/engine.h"
#include "core/picking.h"
#include "core/input.h"
#include "platform/numeric.h"
#include "platform/user_messages.h"
#include "effects/fluid.h"
#include "effects/lens_flares.h"
#include "effects/particles.h"
#include "effects/screen_effects.h"
#include "effects/texture_effects.h"
#include "effects/water.h"
#include "lighting/csg.h"
#include "lighting/gpu_programs.h"
#include "lighting/lights.h"
#include "lighting/radiosity.h"
#include "lighting/stencil_shadow.h"
#include "assets/byte_reader.h"
#include "assets/data_file.h"
#include "scene/scene_object.h"

namespace {
// One row of a class's name table: the first row whose name occurs in the command name runs.
using LifecycleRun = int (*)(Engine& engine, const float* args);
using LifecycleRow = CommandRow<LifecycleRun>;

template <std::size_t N>
int Run(const LifecycleRow (&rows)[N], Engine& engine, const char* name, const float* args, int& result) {
    // Row order matters because the first keyword contained in the name wins. An unmatched name
    // returns 1 and leaves `result` at the 0 that LifecycleCommand stored.
    const LifecycleRow* row = FirstKeyword(rows, name);
    if (!row) return 1;
    result = row->run(engine, args);
    return 0;
}


// The `active` flag of records that have one; records without it answer 0.
template <class T, class = void>
struct HasActive : std::false_type {};
// Chosen by the compiler only when T has a member called `active`; otherwise the substitution
// fails quietly and the false primary template applies. T must be a complete type here, so its
// header has to be included.
template <class T>
struct HasActive<T, std::void_t<decltype(std::declval<T&>().active)>> : std::true_type {};

// The same detection for an `engine` member, which lets CreateSingle serve records that keep no
// back pointer.
template <class T, class = void>
struct HasEngine : std::false_type {};
template <class T>
struct HasEngine<T, std::void_t<decltype(std::declval<T&>().engine)>> : std::true_type {};

template <class T>
int ActiveFlag(const T* entity) {
    // The `if constexpr` is required: a plain `if` would still compile `entity->active` for
    // records without that member. A null entity, meaning an empty slot or an absent single
    // instance, answers 0.
    if constexpr (HasActive<T>::value) return entity && entity->active ? 1 : 0;
    else return 0;
}

template <class T>
void ClearActive(T& entity) {
    // Does nothing for records without the flag, so Delete and DeleteSingle can call it on every
    // type.
    if constexpr (HasActive<T>::value) entity.active = false;
}

// Creates a record in the lowest free slot; -1 when the table is full.
template <class T, int N, class Init>
int Create(Engine& engine, EntityTable<T, N>& table, Init init) {
    const int slot = table.FreeSlot();
    if (slot < 0) return -1;
    auto entity = std::make_unique<T>();
    entity->engine = &engine;
    // The record is initialised before Put, so the table does not hold it yet while `init` runs;
    // an `init` that needs its own number must use the slot passed to it.
    init(*entity, slot);
    table.Put(slot, std::move(entity));
    return slot;
}

// Creates a single instance only when none exists: 1 created, 0 one existed.
template <class T>
int CreateSingle(Engine& engine, std::unique_ptr<T>& single) {
    // An existing instance is kept as it is, settings included; a script that wants a fresh one
    // has to delete it first.
    if (single) return 0;
    single = std::make_unique<T>();
    if constexpr (HasEngine<T>::value) single->engine = &engine;
    return 1;
}

template <class T, int N>
int Delete(Engine& engine, EntityTable<T, N>& table, int slot) {
    // Release runs while the record is still in its slot, and Take empties the slot afterwards;
    // the other way round, `entity` could dangle during Release. The answer is 1 even when At
    // finds nothing, so deleting twice is no error for the script.
    if (T* entity = table.At(slot)) {
        ClearActive(*entity);
        entity->Release(engine);
        table.Take(slot);
    }
    return 1;
}

template <class T>
int DeleteSingle(Engine& engine, std::unique_ptr<T>& single) {
    // Same order as Delete: the instance stays reachable through the engine until its Release has
    // returned, and reset() then destroys it.
    if (single) {
        ClearActive(*single);
        single->Release(engine);
        single.reset();
    }
    return 1;
}

// --- class 50: load ---------------------------------------------------------------------------

enum class FileKind { Mesh, Texture, ArbProgram, GlslProgram };
// Ties a file extension, written without its dot, to the loader LoadCommand calls for it.
struct LoadExtension {
    const char* extension;
    FileKind kind;
};
// Tried in this order; the first file found decides the kind.
constexpr LoadExtension kLoadExtensions[] = {
    {"gfx", FileKind::Mesh},        {"3ds", FileKind::Mesh},        {"obj", FileKind::Mesh},
    {"png", FileKind::Texture},     {"jpg", FileKind::Texture},     {"vp", FileKind::ArbProgram},
    {"fp", FileKind::ArbProgram},   {"vert", FileKind::GlslProgram}, {"frag", FileKind::GlslProgram},
};

int LoadMesh(Engine& engine, const char* name) {
    const int slot = engine.objects.FreeSlot();
    if (slot < 0) return -1;
    auto object = std::make_unique<SceneObject>(engine);
    // The radiosity defaults are copied into the object once, before its mesh is loaded. Without a
    // radiosity instance the object keeps the values it was constructed with.
    if (engine.radiosity) {
        object->lightmapAngle = engine.radiosity->defaultAngle;
        object->lightmapSubdivision = engine.radiosity->defaultSubdivision;
    }
    // The reference is taken before the move, because `object` is null once Put has been given the
    // pointer.
    SceneObject& loaded = *object;
    engine.objects.Put(slot, std::move(object));
    loaded.Load(name);   // the slot stays filled whether or not the mesh could be read
    return slot;
}

// Here `name` is a file name without extension, not a keyword. With both "wall.3ds" and "wall.png"
// present, load("wall") makes a mesh, since "3ds" comes earlier in the table.
int LoadCommand(Engine& engine, const char* name, int& result) {
    for (const LoadExtension& entry : kLoadExtensions) {
        std::string found;
        if (!FindDataFile(engine.dataPath + name + "." + entry.extension, found)) continue;
        // The loaders want different names: mesh and texture loading get the script's bare name,
        // an ARB program gets the path actually found, and a GLSL program gets the path without
        // extension, so finding either its "vert" or its "frag" file leads to the same call.
        switch (entry.kind) {
        case FileKind::Mesh: result = LoadMesh(engine, name); break;
        case FileKind::Texture: result = LoadTexture(engine, name, GL_REPEAT); break;
        case FileKind::ArbProgram: result = LoadArbProgram(engine, found.c_str()); break;
        case FileKind::GlslProgram: result = LoadGlslProgram(engine, (engine.dataPath + name).c_str()); break;
        }
        // Finding a file counts as handled even if its loader fails; a failure such as a full
        // object table shows only in `result`, as -1.
        return 0;
    }
    // Builds the list for the message, for example "wall.gfx, wall.3ds, wall.obj" and so on. The 1
    // returned below is the same answer an unknown command name gives.
    std::string tried;
    for (const LoadExtension& entry : kLoadExtensions) tried += (tried.empty() ? "" : ", ") + std::string(name) + "." + entry.extension;
    TellUser("%sload(\"%s\"): no file %s in %s", CommandPrefix().c_str(), name, tried.c_str(),
             engine.dataPath.c_str());
    return 1;
}

// --- class 51: delete -------------------------------------------------------------------------

int DeleteCsg(Engine& engine, const float* args) {
    // Both operands must be unmarked before Delete, because their slot numbers are stored only in
    // the Csg record about to go. Otherwise they would stay flagged as owned by a Csg that no
    // longer exists. An operand already deleted is skipped.
    if (Csg* csg = engine.csgs.At(Int(args, 0))) {
        for (int slot : {csg->objectA, csg->objectB})
            if (SceneObject* object = engine.ObjectAt(slot)) object->csgOwned = false;
    }
    return Delete(engine, engine.csgs, Int(args, 0));
}

// "all" stands last, so a name that also contains a class name deletes just that entity. Rows for
// single instances ignore the arguments; the others read the slot from the first one.
const LifecycleRow kDeleteRows[] = {
    {"cObject", [](Engine& e, const float* a) { return Delete(e, e.objects, Int(a, 0)); }},
    {"cShadow", [](Engine& e, const float* a) { return Delete(e, e.shadows, Int(a, 0)); }},
    {"cBlur", [](Engine& e, const float*) { return DeleteSingle(e, e.blur); }},
    {"cGlow", [](Engine& e, const float*) { return DeleteSingle(e, e.glow); }},
    {"cBloom", [](Engine& e, const float*) { return DeleteSingle(e, e.bloom); }},
    {"cCSG", DeleteCsg},
    {"cLight", [](Engine& e, const float* a) { return Delete(e, e.lights, Int(a, 0)); }},
    {"cFlare", [](Engine& e, const float* a) { return Delete(e, e.flares, Int(a, 0)); }},
    {"cWater", [](Engine& e, const float* a) { return Delete(e, e.waters, Int(a, 0)); }},
    {"cFluide", [](Engine& e, const float* a) { return Delete(e, e.fluids, Int(a, 0)); }},
    {"cTexgfx", [](Engine& e, const float* a) { return Delete(e, e.texgfx, Int(a, 0)); }},
    {"cParticle", [](Engine& e, const float* a) { return Delete(e, e.particles, Int(a, 0)); }},
    {"cSkybox", [](Engine& e, const float*) { return DeleteSingle(e, e.skybox); }},
    {"cDeform", [](Engine& e, const float* a) { return Delete(e, e.deforms, Int(a, 0)); }},
    {"cFramer", [](Engine& e, const float* a) { return Delete(e, e.framers, Int(a, 0)); }},
    {"cRadio", [](Engine& e, const float*) { return DeleteSingle(e, e.radiosity); }},
    {"all", [](Engine& e, const float*) { e.Cleanup(); return 1; }},
};

// --- class 52: new ----------------------------------------------------------------------------

int NewLight(Engine& engine, const float* args) { return CreateLight(engine, Int(args, 0)); }

// A table entity made by `init` from the command's arguments; -1 when the table is full.
template <class T, int N>
int CreateWith(Engine& engine, EntityTable<T, N>& table, void (*init)(Engine&, T&, const float*),
               const float* args) {
    // The lambda adapts `init`, which takes the command's arguments, to the entity-and-slot form
    // Create calls, and drops the slot number.
    return Create(engine, table, [&](T& entity, int) { init(engine, entity, args); });
}

// Table entities made through CreateWith answer their slot or -1, while single instances made
// through CreateSingle answer 1 or 0. There is no "cObject" row because objects come from the load
// command. The short "cRad" also matches "cRadio", the name used for deletion.
const LifecycleRow kNewRows[] = {
    {"cFramer", [](Engine& e, const float* a) { return CreateWith(e, e.framers, InitFramer, a); }},
    {"cDeform", [](Engine& e, const float* a) { return CreateWith(e, e.deforms, InitDeformer, a); }},
    {"cParticle", [](Engine& e, const float* a) { return CreateWith(e, e.particles, InitParticleSystem, a); }},
    {"cLight", NewLight},
    {"cFlare", [](Engine& e, const float* a) { return CreateWith(e, e.flares, InitFlare, a); }},
    {"cWater", [](Engine& e, const float* a) { return CreateWith(e, e.waters, InitWater, a); }},
    {"cBloom", [](Engine& e, const float*) { return CreateSingle(e, e.bloom); }},
    {"cGlow", [](Engine& e, const float*) { return CreateSingle(e, e.glow); }},
    {"cBlur", [](Engine& e, const float*) { return CreateSingle(e, e.blur); }},
    {"cShadow", [](Engine& e, const float* a) { return CreateWith(e, e.shadows, InitShadow, a); }},
    {"cCSG", [](Engine& e, const float* a) { return CreateWith(e, e.csgs, InitCsg, a); }},
    {"cFluide", [](Engine& e, const float* a) { return CreateWith(e, e.fluids, InitFluid, a); }},
    {"cTexgfx", [](Engine& e, const float* a) { return CreateWith(e, e.texgfx, InitTextureEffect, a); }},
    {"cSkybox", [](Engine& e, const float*) { return CreateSkybox(e) ? 1 : 0; }},
    {"cRad", [](Engine& e, const float*) { return CreateRadiosity(e); }},
};

// --- class 53: status -------------------------------------------------------------------------

template <int Axis>
int ObjectPosition(Engine& e, const float* a) {
    // The fraction is cut off toward zero: 12.9 answers 12 and -0.5 answers 0. An empty slot
    // answers 0 as well, so a script cannot tell it from an object at the origin.
    const SceneObject* object = e.ObjectAt(Int(a, 0));
    return object ? TruncToInt(object->position[Axis]) : 0;
}

template <int Axis>
int ObjectRotation(Engine& e, const float* a) {
    // Truncated like the position, with the same 0 for a missing object.
    const SceneObject* object = e.ObjectAt(Int(a, 0));
    return object ? TruncToInt(object->rotation[Axis]) : 0;
}

template <int Axis>
int CameraPosition(Engine& e, const float*) { return TruncToInt(e.cameraPosition[Axis]); }

template <int Axis>
int CameraRotation(Engine& e, const float*) { return TruncToInt(e.cameraRotation[Axis]); }

// Activity rows answer 0 both for a missing entity and for an inactive one. "keystate" passes its
// argument on as the raw float, unlike the rows that truncate theirs to a slot number.
const LifecycleRow kStatusRows[] = {
    {"cFramer", [](Engine& e, const float* a) { return ActiveFlag(e.framers.At(Int(a, 0))); }},
    {"cDeform", [](Engine& e, const float* a) { return ActiveFlag(e.deforms.At(Int(a, 0))); }},
    {"cParticle", [](Engine& e, const float* a) { return ActiveFlag(e.particles.At(Int(a, 0))); }},
    {"cLight", [](Engine& e, const float* a) { return ActiveFlag(e.lights.At(Int(a, 0))); }},
    {"cFlare", [](Engine& e, const float* a) { return ActiveFlag(e.flares.At(Int(a, 0))); }},
    {"cWater", [](Engine& e, const float* a) { return ActiveFlag(e.waters.At(Int(a, 0))); }},
    {"cFluide", [](Engine& e, const float* a) { return ActiveFlag(e.fluids.At(Int(a, 0))); }},
    {"cBloom", [](Engine& e, const float*) { return ActiveFlag(e.bloom.get()); }},
    {"cGlow", [](Engine& e, const float*) { return ActiveFlag(e.glow.get()); }},
    {"cBlur", [](Engine& e, const float*) { return ActiveFlag(e.blur.get()); }},
    {"cShadow", [](Engine& e, const float* a) { return ActiveFlag(e.shadows.At(Int(a, 0))); }},
    {"cCSG", [](Engine& e, const float* a) { return ActiveFlag(e.csgs.At(Int(a, 0))); }},
    {"cTextgfx", [](Engine& e, const float* a) { return ActiveFlag(e.texgfx.At(Int(a, 0))); }},
    {"cSkybox", [](Engine& e, const float*) { return ActiveFlag(e.skybox.get()); }},
    {"cObject", [](Engine& e, const float* a) { return ActiveFlag(e.ObjectAt(Int(a, 0))); }},
    {"cObjPX", ObjectPosition<0>},
    {"cObjPY", ObjectPosition<1>},
    {"cObjPZ", ObjectPosition<2>},
    {"cObjRX", ObjectRotation<0>},
    {"cObjRY", ObjectRotation<1>},
    {"cObjRZ", ObjectRotation<2>},
    {"cCamPX", CameraPosition<0>},
    {"cCamPY", CameraPosition<1>},
    {"cCamPZ", CameraPosition<2>},
    {"cCamRX", CameraRotation<0>},
    {"cCamRY", CameraRotation<1>},
    {"cCamRZ", CameraRotation<2>},
    {"keystate", [](Engine& e, const float* a) { return KeyState(e, a[0]); }},
    {"selection", [](Engine& e, const float*) { return Pick(e); }},
};
}

int LifecycleCommand(Engine& engine, int classCode, const char* name, const float* args, int& result) {
    // Cleared first so that `result` is defined on every path, including an unknown name or class
    // code.
    result = 0;
    switch (classCode) {
    case kClassLoad: return LoadCommand(engine, name, result);
    case kClassDelete: return Run(kDeleteRows, engine, name, args, result);
    case kClassNew: return Run(kNewRows, engine, name, args, result);
    case kClassStatus: return Run(kStatusRows, engine, name, args, result);
    default: return 1;
    }
}

KeywordList DeleteClassNames() { return KeywordsOf(kDeleteRows); }
KeywordList NewClassNames() { return KeywordsOf(kNewRows); }
KeywordList StatusQueryNames() { return KeywordsOf(kStatusRows); }
// The load table has its own row type, so KeywordsOf cannot read it and the extensions are
// gathered by hand, in the order LoadCommand tries them.
KeywordList LoadExtensionNames() {
    KeywordList extensions;
    for (const LoadExtension& entry : kLoadExtensions) extensions.push_back(entry.extension);
    return extensions;
}
