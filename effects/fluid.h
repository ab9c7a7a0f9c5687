#pragma once
#include <vector>

struct Engine;

// Simulation state of one vertex of a fluid surface.
struct FluidNode {
    float velocity = 0.0f;
    float height = 0.0f;
    bool impulse = false;
    float amplitude = 0.0f;
    float frequency = 0.0f;
};

// A fluid surface bound to a grid object.
struct Fluid {
    std::vector<FluidNode> nodes;
    Engine* engine = nullptr;
    int impulseEnd = 0;
    int nextUpdateTick = 0;
    bool impulsesRunning = true;
    int updateInterval = 10;
    int object = 0;
    int group = 0;
    int vertexCount = 0;
    int gridSize = 0;
    int duration = 2000;
    float waveWeight = 0.0002f;
    float time = 0.0f;
    float waveTime = 0.004f;
    bool defined = false;
    bool active = false;
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};

// Creation: binds the surface to object `args[0]`, mesh group 0.
void InitFluid(Engine& engine, Fluid& fluid, const float* args);
// Runs one class-15 command: 0 when handled, 1 for an unknown name.
int FluidCommand(Fluid& fluid, const char* name, const float* args);
// Per-frame step of every active fluid surface.
void UpdateFluids(Engine& engine);
