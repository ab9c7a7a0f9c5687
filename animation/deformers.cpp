#include "animation/deformers.h"

#include "core/engine.h"
#include "platform/numeric.h"

void InitDeformer(Engine& engine, Deformer& deformer, const float* args) {
    deformer.object = std::int16_t(TruncToInt(args[0]));
    deformer.nextTick = engine.frameTick + 10;
}

int DeformerCommand(Deformer&, const char*, const float*) { return 0; }

void UpdateDeformers(Engine&) {}
