#pragma once
#include <array>
#include <cstdint>

#include "effects/particles.h"

struct Engine;

// A lens flare following a light or an object.
struct Flare {
    float position[3] = {0, 0, 0};
    bool active = false;
    Engine* engine = nullptr;
    float color[4] = {1, 1, 1, 1};
    float size = 0.0f;
    float lensIntensity = 0.0f;
    std::int16_t preset = 0;
    int object = -1;
    std::array<std::int16_t, kEmitPoints> images{};
    std::int16_t imageCount = 0;
    std::array<EmitPoint, kEmitPoints> emitPoints{};
    std::int16_t emitCount = 0;
    int nextImageTick = 0;
    std::int16_t imageInterval = 10;
    int nextVisibilityTick = 0;
    std::int16_t visibilityInterval = 10;
    std::int16_t imageIndex = 0;
    float glare = 1.0f;
    bool solidDiscs = false;
    std::int16_t segments = 6;
    std::array<std::int16_t, kEmitPoints> visibility{};
    std::int16_t visibilityStep = 25;
    std::array<std::array<float, 3>, kEmitPoints> emitOffsets{};
    int test = 2;
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};

// Creation: the flare follows object `args[0]` (-1 free).
void InitFlare(Engine& engine, Flare& flare, const float* args);
// Runs one class-5 command: 0 when handled, 1 for an unknown name.
int FlareCommand(Flare& flare, const char* name, const float* args);
// Inside the additive pass, before the particle systems.
void DrawFlares(Engine& engine);
