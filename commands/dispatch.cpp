#include "commands/dispatch.h"

#include <cstring>

#include "assets/skybox.h"
#include "commands/lifecycle_commands.h"
#include "commands/scene_commands.h"
#include "core/engine.h"
#include "core/numeric.h"

bool NameHas(const char* name, const char* keyword) { return std::strstr(name, keyword) != nullptr; }

namespace {
// Entity classes whose command tables are not built yet accept every name on an existing
// entity and do nothing.
int NoCommands() { return 0; }
}

int Dispatch(Engine& engine, int classCode, const char* name, const float* args, int& result) {
    result = 0;
    const int slot = TruncToInt(args[0]);
    switch (classCode) {
    case kClassScene: return SceneCommand(engine, name, args, result);
    case kClassObject: return engine.objects.At(slot) ? NoCommands() : 0;
    case kClassTexgfx: return engine.texgfx.At(slot) ? NoCommands() : 0;
    case kClassWater: return engine.waters.At(slot) ? NoCommands() : 0;
    case kClassParticle: return engine.particles.At(slot) ? NoCommands() : 0;
    case kClassFlare: return engine.flares.At(slot) ? NoCommands() : 0;
    case kClassLight: return engine.lights.At(slot) ? NoCommands() : 0;
    case kClassFramer: return engine.framers.At(slot) ? NoCommands() : 0;
    case kClassDeform: return engine.deforms.At(slot) ? NoCommands() : 0;
    case kClassShadow: return engine.shadows.At(slot) ? NoCommands() : 0;
    case kClassCsg: return engine.csgs.At(slot) ? NoCommands() : 0;
    case kClassFluid: return engine.fluids.At(slot) ? NoCommands() : 0;
    case kClassSkybox: return engine.skybox ? SkyboxCommand(engine, *engine.skybox, name, args, result) : 0;
    case kClassRadiosity: return engine.radiosity ? NoCommands() : 0;
    case kClassBloom: return engine.bloom ? NoCommands() : 0;
    case kClassBlur: return engine.blur ? NoCommands() : 0;
    case kClassGlow: return engine.glow ? NoCommands() : 0;
    case kClassLoad:
    case kClassDelete:
    case kClassNew:
    case kClassStatus: return LifecycleCommand(engine, classCode, name, args, result);
    default: return 0;   // 17..49 and above 53 are ignored
    }
}
