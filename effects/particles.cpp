#include "effects/particles.h"

#include "core/engine.h"
#include "platform/numeric.h"

void InitParticleSystem(Engine& engine, ParticleSystem& system, const float* args) {
    system.object = TruncToInt(args[0]);
    system.nextUpdateTick = engine.frameTick + 10;
}

int ParticleCommand(ParticleSystem&, const char*, const float*) { return 0; }

void DrawParticleSystems(Engine&) {}
