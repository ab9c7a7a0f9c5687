#include "effects/texture_effects.h"

#include "core/engine.h"
#include "platform/numeric.h"

void InitTextureEffect(Engine& engine, TextureEffect& effect, const float* args) {
    effect.object = TruncToInt(args[0]) & 0xFF;
    effect.nextImageTick = effect.nextShiftTick = effect.nextRenderTick = int(engine.frameTick + 10);
}

int TextureEffectCommand(TextureEffect&, const char*, const float*) { return 0; }

void UpdateTextureEffects(Engine&) {}

void RenderTextureEffects(Engine&) {}
