#include "animation/keyframes.h"

#include "core/engine.h"
#include "platform/numeric.h"

void InitFramer(Engine& engine, Framer& framer, const float* args) {
    framer.target = TruncToInt(args[0]);
    framer.nextTick = engine.frameTick;
}

int FramerCommand(Framer&, const char*, const float*) { return 0; }

void UpdateFramers(Engine&) {}
