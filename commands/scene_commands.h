#pragma once

struct Engine;

// Class 0: the scene's own commands (camera, projection, fog, pacing, filters, screenshots).
// Same contract as Dispatch.
int SceneCommand(Engine& engine, const char* name, const float* args, int& result);
