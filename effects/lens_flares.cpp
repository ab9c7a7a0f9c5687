#include "effects/lens_flares.h"

#include "core/engine.h"
#include "platform/numeric.h"

void InitFlare(Engine& engine, Flare& flare, const float* args) {
    flare.object = TruncToInt(args[0]);
    flare.nextImageTick = flare.nextVisibilityTick = int(engine.frameTick + 10);
}

int FlareCommand(Flare&, const char*, const float*) { return 0; }

void DrawFlares(Engine&) {}
