#pragma once
#include <array>
#include <cstdint>

struct Engine;

constexpr int kEffectImages = 999;
// `target` codes besides the material slots 0..4.
constexpr int kEnvironmentTarget = 999;      // the six faces of the object's cube map
constexpr int kTableTargetBase = 1000;       // 1001 and above: texture-table entry target - 1000

// A texture effect on one material of one mesh group of an object: image animation (a list
// of texture-table entries put into one texture slot in turn), scrolling (an offset added to
// the group's texture coordinates at an interval) and render to texture (the scene seen from
// another viewpoint, into one 2D texture or into the six faces of the object's cube map).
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
    // Tick fields compare and add like the unsigned tick counter itself.
    std::uint32_t nextImageTick = 0;
    std::array<std::int16_t, kEffectImages> images{};
    std::int16_t imageIndex = 0;
    bool shifting = false;
    std::int16_t shiftInterval = 10;
    std::uint32_t nextShiftTick = 0;
    float shift[2] = {0, 0};
    bool renderEnabled = false;      // set by "position", "angle" or "reflect"; never cleared
    float position[3] = {0, 0, 0};
    float angle[3] = {0, 0, 0};
    int viewFov = -1;                // -1 keeps the scene's
    int renderInterval = 10;
    std::uint32_t nextRenderTick = 0;
    // The framebuffer the render pass draws into its texture with, and its depth and stencil
    // buffer of depthWidth x depthHeight (GL names, 0 none yet).
    std::uint32_t framebuffer = 0;
    std::uint32_t depthStencil = 0;
    int depthWidth = 0, depthHeight = 0;
    // Frees the framebuffer while the context is current. Images and render targets belong to
    // the texture table and stay.
    void Release(Engine& engine);
};

struct SceneObject;
struct MeshGroup;
struct FaceGroup;

// What an effect acts on this frame: its object, mesh group and material. Resolved only when
// the object exists and is visible, the group exists and has vertices and the material exists;
// otherwise the effect does nothing that frame.
struct EffectBinding {
    SceneObject* object = nullptr;
    MeshGroup* group = nullptr;
    FaceGroup* material = nullptr;
};
bool ResolveEffect(const Engine& engine, const TextureEffect& effect, EffectBinding& binding);

// Creation: the low 8 bits of `args[0]` name the object.
void InitTextureEffect(Engine& engine, TextureEffect& effect, const float* args);
// Runs one class-2 command: 0 when handled, 1 for an unknown name.
int TextureEffectCommand(TextureEffect& effect, const char* name, const float* args);
// Per-frame image animation and scrolling.
void UpdateTextureEffects(Engine& engine);
// Render-to-texture views, before the back buffer is cleared.
void RenderTextureEffects(Engine& engine);
