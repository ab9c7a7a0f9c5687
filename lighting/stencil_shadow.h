#pragma once

struct Engine;

// A stencil shadow volume cast by one object's mesh from the scene's lights. The silhouette
// edges, as seen from each light, are extruded away from it into quads (no caps), all lights'
// quads in one display list; each frame the list is counted into the stencil (front faces add
// one, back faces take one away where the depth test passes) and one screen quad darkens
// every pixel whose count is not 0.
struct Shadow {
    Engine* engine = nullptr;
    bool allLights = false;          // volumes also for lights that are off
    bool active = false;
    bool showVolume = false;         // draw only the adding pass: the whole volume shows
    int meshObject = 0;              // object whose mesh gives the silhouette
    int transformObject = 0;         // object whose transform places the volume
    int extrudeLength = 100;
    unsigned volumeList = 0;         // display list of the volume, 0 none
    float color[4] = {0, 0, 0, 0.6f};
    // Deletes the volume's display list; the neighbour tables stay with the mesh, where
    // other shadows of it use them.
    void Release(Engine& owner);
};

// Creation: the volume is placed by object `args[0]` and shaped by object `args[1]` (taken in
// 16 bits; the first when negative). Builds the mesh's neighbour tables; the volume waits
// until the shadow is active.
void InitShadow(Engine& engine, Shadow& shadow, const float* args);
// Runs one class-13 command: 0 when handled, 1 for an unknown name.
int ShadowCommand(Shadow& shadow, const char* name, const float* args);
// Compiles the volume of every light into the shadow's display list, adding 2 to the
// engine's triangle count per quad. Only for an active shadow whose objects exist, with a GL
// context; a face group without a fitting neighbour table gets one first.
void BuildShadowVolume(Engine& engine, Shadow& shadow);
// Shadow pass: the volumes into the stencil, then the darkening of the shadowed area.
void DrawShadowVolumes(Engine& engine);
void DarkenShadowedArea(Engine& engine);
