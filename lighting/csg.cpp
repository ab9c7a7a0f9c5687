#include "lighting/csg.h"

#include <cstdint>

#include "core/engine.h"
#include "platform/numeric.h"

void InitCsg(Engine&, Csg& csg, const float* args) {
    csg.objectA = std::int16_t(TruncToInt(args[0]));
    csg.objectB = TruncToInt(args[1]);
}

int CsgCommand(Csg&, const char*, const float*) { return 0; }

void DrawCsgPairs(Engine&) {}
