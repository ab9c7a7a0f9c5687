#pragma once
#include <array>
#include <cstdint>

#include "effects/emit_points.h"

struct Engine;

// A lens flare marking a bright light: a camera-facing quad at the light, optionally animated
// through a list of images, plus lens elements (discs along the line through the screen centre
// and a glare over the whole view). Free-standing at `position`, or drawn once at each emission
// point of an object. With `test` 2 it fades in and out as the depth buffer hides or shows it.
struct LensFlare {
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
    std::array<std::int16_t, kEmitPoints> visibility{};   // 0..255, may pass it by less than a step
    std::int16_t visibilityStep = 25;
    std::array<std::array<float, 3>, kEmitPoints> emitOffsets{};
    int test = 2;   // 0 over everything, 1 depth-tested, 2 over everything and faded by a depth read
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};

// Creation: the flare follows object `args[0]` (-1 free).
void InitFlare(Engine& engine, LensFlare& flare, const float* args);
// Runs one class-5 command: 0 when handled, 1 for an unknown name.
int FlareCommand(LensFlare& flare, const char* name, const float* args);
// Every flare in slot order, inside the additive pass, before the particle systems.
void DrawFlares(Engine& engine);

// One lens disc: its place on the line from the screen centre (0) through the light (1), its
// radius factor and colour, and whether it sets the flare's solid-disc switch (-1 leaves it).
struct LensDisc {
    float place = 0.0f;
    float radius = 0.0f;
    float color[3] = {0, 0, 0};
    bool flareColor = false;   // takes the flare's own red, green and blue instead of `color`
    int solid = -1;
};

// The discs of lens preset `preset` in drawing order; `count` 0 for a preset without discs.
const LensDisc* LensPreset(int preset, int& count);
// Rim vertices of a disc of `segments`: the angle runs from 0 in steps of 2 pi / segments, summed
// in 32-bit floats, while it stays below 2 pi; 0 for segments <= 0.
int LensRimVertexCount(int segments);
