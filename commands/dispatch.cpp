/*
 * Routes one command to the code of its class. The class code picks a table or a single instance
 * held by the engine, the first argument picks the slot, and the class's own handler then matches
 * the name. Commands aimed at an entity that does not exist answer 0, because DrainCommands stops
 * the script on a 1. The scene, skybox and lifecycle handlers can also write `result`, which the
 * drain copies back into the command slot.
 */
#include "commands/dispatch.h"

#include "animation/deformers.h"
#include "animation/keyframes.h"
#include "assets/skybox.h"
#include "commands/lifecycle_commands.h"
#include "commands/scene_commands.h"
#include "core/engine.h"
#include "platform/numeric.h"
#include "effects/fluid.h"
#include "effects/lens_flares.h"
#include "effects/particles.h"
#include "effects/screen_effects.h"
#include "effects/texture_effects.h"
#include "effects/water.h"
#include "lighting/csg.h"
#include "lighting/lights.h"
#include "lighting/radiosity.h"
#include "lighting/stencil_shadow.h"
#include "scene/object_commands.h"

namespace {
// An entity command on a table slot: an empty slot (or an index outside the table) answers 0.
template <class T, int N, class Run>
int OnSlot(EntityTable<T, N>& table, int slot, Run run, const char* name, const float* args) {
    T* entity = table.At(slot);
    return entity ? run(*entity, name, args) : 0;
}

// An instance that has not been created answers 0 like an empty slot, so addressing it does not
// stop the script.
template <class T, class Run>
int OnSingle(std::unique_ptr<T>& single, Run run, const char* name, const float* args) {
    return single ? run(*single, name, args) : 0;
}
}

int Dispatch(Engine& engine, int classCode, const char* name, const float* args, int& result) {
    // Handlers that are not passed `result` leave this 0, and that is what the command slot then
    // receives.
    result = 0;
    // Read before the class is looked at, so `args` must hold at least one value even for classes
    // that ignore the slot.
    const int slot = TruncToInt(args[0]);
    switch (classCode) {
    case kClassScene: return SceneCommand(engine, name, args, result);
    case kClassObject: {
        SceneObject* object = engine.ObjectAt(slot);   // null outside 0..998 as for an empty slot
        return object ? ObjectCommand(*object, name, args) : 0;
    }
    case kClassTexgfx: return OnSlot(engine.texgfx, slot, TextureEffectCommand, name, args);
    case kClassWater: return OnSlot(engine.waters, slot, WaterCommand, name, args);
    case kClassParticle: return OnSlot(engine.particles, slot, ParticleCommand, name, args);
    case kClassFlare: return OnSlot(engine.flares, slot, FlareCommand, name, args);
    case kClassLight: return OnSlot(engine.lights, slot, LightCommand, name, args);
    case kClassFramer: return OnSlot(engine.framers, slot, FramerCommand, name, args);
    case kClassDeform: return OnSlot(engine.deforms, slot, DeformerCommand, name, args);
    case kClassShadow: return OnSlot(engine.shadows, slot, ShadowCommand, name, args);
    case kClassCsg: return OnSlot(engine.csgs, slot, CsgCommand, name, args);
    case kClassFluid: return OnSlot(engine.fluids, slot, FluidCommand, name, args);
    case kClassSkybox: return engine.skybox ? SkyboxCommand(engine, *engine.skybox, name, args, result) : 0;
    case kClassRadiosity: return OnSingle(engine.radiosity, RadiosityCommand, name, args);
    case kClassBloom: return OnSingle(engine.bloom, BloomCommand, name, args);
    case kClassBlur: return OnSingle(engine.blur, BlurCommand, name, args);
    case kClassGlow: return OnSingle(engine.glow, GlowCommand, name, args);
    case kClassLoad:
    case kClassDelete:
    case kClassNew:
    case kClassStatus: return LifecycleCommand(engine, classCode, name, args, result);
    default: return 0;   // 17..49 and above 53 are ignored
    }
}
