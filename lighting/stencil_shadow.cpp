#include "lighting/stencil_shadow.h"

#include <cstdint>

#include "core/engine.h"
#include "platform/numeric.h"

void InitShadow(Engine&, Shadow& shadow, const float* args) {
    shadow.transformObject = TruncToInt(args[0]);
    const int mesh = std::int16_t(TruncToInt(args[1]));
    shadow.meshObject = mesh < 0 ? shadow.transformObject : mesh;
}

int ShadowCommand(Shadow&, const char*, const float*) { return 0; }

void DrawShadowVolumes(Engine&) {}

void DarkenShadowedArea(Engine&) {}
