#pragma once
#include <cstdint>
#include <vector>

struct Engine;

// Simulation state of one vertex of a fluid surface.
struct FluidNode {
    float velocity = 0.0f;
    float height = 0.0f;
    bool impulse = false;            // driven by its oscillator while impulses run
    float amplitude = 0.0f;
    float frequency = 0.0f;          // radians per unit of the surface's `time`
};

// A fluid surface: one mesh group of an object animated as an N x N height field by a discrete
// wave equation on the 4-neighbour Laplacian, with sine oscillators ("impulses") driving chosen
// vertices for a while. Heights and normals are written into the mesh itself.
struct Fluid {
    std::vector<FluidNode> nodes;    // vertexCount entries, allocated at creation
    Engine* engine = nullptr;
    // Tick fields compare and add like the unsigned tick counter; 0 = fixed at the next update.
    std::uint32_t impulseEnd = 0;
    std::uint32_t nextUpdateTick = 0;
    bool impulsesRunning = true;
    int updateInterval = 10;
    int object = 0;
    int group = 0;
    int vertexCount = 0;
    int gridSize = 0;                // N
    int duration = 2000;
    float waveWeight = 0.0002f;      // divisor of the Laplacian term
    float time = 0.0f;               // oscillator clock, advanced by waveTime at every update call
    float waveTime = 0.004f;
    bool defined = false;            // nodes exist; the binding made at creation is the only one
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
// One update of one surface, as the frame (or "update") runs it.
void UpdateFluid(Engine& engine, Fluid& fluid);
