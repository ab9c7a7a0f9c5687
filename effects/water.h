#pragma once
#include <cstdint>
#include <vector>

struct Engine;

// A water surface: one mesh group of an object animated as an N x N height field. Waves raise
// chosen vertices at an interval; at every step each interior vertex pulls on its eight
// neighbours by springs, velocities integrate the forces and every height is damped towards 0.
// Heights and normals are written into the mesh itself, so the object draws the surface.
struct Water {
    bool active = false;
    int object = 0;
    int group = 0;
    std::int16_t gridSize = 16;      // N
    std::int16_t updateInterval = 10;
    std::int16_t waveInterval = 10;
    std::int16_t waveX = -1;         // negative: random each time
    std::int16_t waveY = -1;
    std::int16_t waveKind = 0;       // 0 2 x 2 block, 1 row segment, 2 one vertex, other none
    float waveHeight = 30.0f;
    Engine* engine = nullptr;
    int vertexCount = 0;
    // Tick fields compare and add like the unsigned tick counter itself.
    std::uint32_t nextWaveTick = 0;
    std::uint32_t nextUpdateTick = 0;
    bool defined = false;            // velocity and force exist for (object, group)
    float springFactor = 0.02f;
    std::vector<float> velocity;     // vertexCount entries, sized once per binding
    std::vector<float> force;
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};

// Creation: binds the surface to object `args[0]`, mesh group 0.
void InitWater(Engine& engine, Water& water, const float* args);
// Runs one class-3 command: 0 when handled, 1 for an unknown name.
int WaterCommand(Water& water, const char* name, const float* args);
// Per-frame step of every active water surface.
void UpdateWaters(Engine& engine);

// Binds the surface to mesh group `group` of object `object` ("defobj"). Rebinding to the pair
// it already has keeps the velocities. A missing object or group leaves it unbound.
void BindWater(Water& water, int object, int group);
// One update of one surface, as the frame runs it.
void UpdateWater(Engine& engine, Water& water);
