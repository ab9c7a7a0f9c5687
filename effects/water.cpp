#include "effects/water.h"

#include "core/engine.h"
#include "platform/numeric.h"

void InitWater(Engine& engine, Water& water, const float* args) {
    water.object = TruncToInt(args[0]);
    water.group = 0;
    water.nextWaveTick = water.nextUpdateTick = int(engine.frameTick + 10);
}

int WaterCommand(Water&, const char*, const float*) { return 0; }

void UpdateWaters(Engine&) {}
