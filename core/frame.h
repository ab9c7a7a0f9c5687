#pragma once

struct Engine;

// One frame: events, tick, drain, updates, drawing, swap. Returns false once `running` is clear.
bool RunFrame(Engine& engine);
// Runs frames while `running` is set; stops after `maxFrames` rendered frames when > 0.
void RunMainLoop(Engine& engine, int maxFrames);
