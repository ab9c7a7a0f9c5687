#pragma once
#include <cstdint>

struct Engine;

// Changes one object a little at every step of its interval: scales its vertices, ramps its
// colour and opacity, spins it and drifts it. Each effect runs from the command that sets its
// rates until the deformer is deleted; rates and factors are used as given, without limits.
struct Deformer {
    bool active = false;
    Engine* engine = nullptr;
    std::int16_t object = -1;        // the object deformed
    std::int16_t interval = 10;      // ms between steps ("speed")
    std::uint32_t nextTick = 0;      // the next step is due at this tick
    float scale[3] = {1, 1, 1};      // per-step vertex factors; a factor of exactly 0 stays 0
    bool scaleOn = false;
    float scaleStep = 0.0f;          // added to every non-zero factor at each step
    bool blendOn = false;
    float blendRate[4] = {1, 1, 1, 1};   // added to the first material's RGBA at each step
    bool spinOn = false;
    float spinRate[3] = {0, 0, 0};   // degrees per step, script convention
    bool moveOn = false;
    float moveRate[3] = {0, 0, 0};   // units per step, script coordinates
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};

// Creation: the deformer acts on object `args[0]`.
void InitDeformer(Engine& engine, Deformer& deformer, const float* args);
// Runs one class-9 command: 0 when handled, 1 for an unknown name.
int DeformerCommand(Deformer& deformer, const char* name, const float* args);
// Per-frame step of every active deformer, in slot order, last among the updates: scale,
// colour, spin, drift.
void UpdateDeformers(Engine& engine);
