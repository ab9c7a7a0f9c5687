#pragma once
#include <array>
#include <cstdint>

struct Engine;

constexpr int kEffectImages = 999;

// A texture effect: image animation, scrolling or render to texture.
struct TextureEffect {
    Engine* engine = nullptr;
    int object = 0;
    int group = 0;
    int material = 0;
    int target = 0;                  // 0..4 material slot, 999 cube map, 1001+ table entry - 1000
    bool active = false;
    bool animating = false;
    std::int16_t imageCount = 0;
    std::int16_t imageInterval = 10;
    int nextImageTick = 0;
    std::array<std::int16_t, kEffectImages> images{};
    std::int16_t imageIndex = 0;
    bool shifting = false;
    std::int16_t shiftInterval = 10;
    int nextShiftTick = 0;
    float shift[2] = {0, 0};
    bool renderEnabled = false;
    float position[3] = {0, 0, 0};
    float angle[3] = {0, 0, 0};
    int viewFov = -1;
    int renderInterval = 10;
    int nextRenderTick = 0;
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};

// Creation: the low 8 bits of `args[0]` name the object.
void InitTextureEffect(Engine& engine, TextureEffect& effect, const float* args);
// Runs one class-2 command: 0 when handled, 1 for an unknown name.
int TextureEffectCommand(TextureEffect& effect, const char* name, const float* args);
// Per-frame image animation and scrolling.
void UpdateTextureEffects(Engine& engine);
// Render-to-texture views, before the back buffer is cleared.
void RenderTextureEffects(Engine& engine);
