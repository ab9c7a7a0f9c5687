#pragma once
#include <cstdint>

struct Engine;

// A mesh deformer acting on one object.
struct Deformer {
    bool active = false;
    Engine* engine = nullptr;
    std::int16_t object = -1;
    std::int16_t interval = 10;      // ms between steps
    std::uint32_t nextTick = 0;
    float scale[3] = {1, 1, 1};
    bool scaleOn = false;
    float scaleStep = 0.0f;
    bool blendOn = false;
    float blendRate[4] = {1, 1, 1, 1};
    bool spinOn = false;
    float spinRate[3] = {0, 0, 0};
    bool moveOn = false;
    float moveRate[3] = {0, 0, 0};
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};

// Creation: the deformer acts on object `args[0]`.
void InitDeformer(Engine& engine, Deformer& deformer, const float* args);
// Runs one class-9 command: 0 when handled, 1 for an unknown name.
int DeformerCommand(Deformer& deformer, const char* name, const float* args);
// Per-frame step of every active deformer, last among the updates.
void UpdateDeformers(Engine& engine);
