#pragma once

struct Engine;

// A stencil shadow volume cast by one object's mesh.
struct Shadow {
    Engine* engine = nullptr;
    bool allLights = false;          // volumes also for lights that are off
    bool active = false;
    bool showVolume = false;
    int meshObject = 0;              // object whose mesh gives the silhouette
    int transformObject = 0;         // object whose transform places the volume
    int extrudeLength = 100;
    unsigned volumeList = 0;         // display list of the volume, 0 none
    float color[4] = {0, 0, 0, 0.6f};
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};

// Creation: the volume is placed by object `args[0]` and shaped by object `args[1]` (the
// first when negative).
void InitShadow(Engine& engine, Shadow& shadow, const float* args);
// Runs one class-13 command: 0 when handled, 1 for an unknown name.
int ShadowCommand(Shadow& shadow, const char* name, const float* args);
// Shadow pass: the volumes into the stencil, then the darkening of the shadowed area.
void DrawShadowVolumes(Engine& engine);
void DarkenShadowedArea(Engine& engine);
