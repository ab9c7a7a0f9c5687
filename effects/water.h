#pragma once
#include <cstdint>
#include <vector>

struct Engine;

// A water surface bound to a grid object.
struct Water {
    bool active = false;
    int object = 0;
    int group = 0;
    std::int16_t gridSize = 16;
    std::int16_t updateInterval = 10;
    std::int16_t waveInterval = 10;
    std::int16_t waveX = -1;         // negative: random each time
    std::int16_t waveY = -1;
    std::int16_t waveKind = 0;
    float waveHeight = 30.0f;
    Engine* engine = nullptr;
    int vertexCount = 0;
    int nextWaveTick = 0;
    int nextUpdateTick = 0;
    bool defined = false;
    float springFactor = 0.02f;
    std::vector<float> velocity;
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
