#include "core/frame.h"

#include <GL/gl.h>

#include "core/engine.h"
#include "platform/ticks.h"
#include "platform/window.h"
#include "script/script_runner.h"

bool RunFrame(Engine& engine) {
    PumpEvents(engine);
    if (!engine.running) return false;
    engine.frameTick = TickCount();
    DrainCommands(engine);
    if (engine.HasContext()) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        SwapBuffers(engine);
    }
    return engine.running != 0;
}

void RunMainLoop(Engine& engine, int maxFrames) {
    int frames = 0;
    while (engine.running) {
        RunFrame(engine);
        if (maxFrames > 0 && ++frames >= maxFrames) break;
    }
}
