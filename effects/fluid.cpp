#include "effects/fluid.h"

#include "core/engine.h"
#include "platform/numeric.h"

void InitFluid(Engine&, Fluid& fluid, const float* args) {
    fluid.object = TruncToInt(args[0]);
    fluid.group = 0;
}

int FluidCommand(Fluid&, const char*, const float*) { return 0; }

void UpdateFluids(Engine&) {}
