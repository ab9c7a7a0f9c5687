#include "effects/texture_effects.h"

#include <algorithm>
#include <cstddef>

#include "assets/texture_table.h"
#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/engine.h"
#include "platform/gl_extensions.h"
#include "platform/numeric.h"
#include "platform/ticks.h"
#include "scene/scene_object.h"

bool ResolveEffect(const Engine& engine, const TextureEffect& effect, EffectBinding& binding) {
    SceneObject* object = engine.ObjectAt(effect.object);
    if (!object || !object->visible) return false;
    if (effect.group < 0 || static_cast<std::size_t>(effect.group) >= object->meshGroups.size()) return false;
    MeshGroup& group = object->meshGroups[static_cast<std::size_t>(effect.group)];
    if (group.vertexCount <= 0) return false;
    if (effect.material < 0 || static_cast<std::size_t>(effect.material) >= group.faceGroups.size()) return false;
    binding.object = object;
    binding.group = &group;
    binding.material = &group.faceGroups[static_cast<std::size_t>(effect.material)];
    return true;
}

namespace {
// Puts `image` into the material slot `target` names. The emboss pass reads the inverted bump
// map from the entry after the bump map, so slot 3 moves both.
void PutImage(FaceGroup& material, int target, std::int16_t image) {
    switch (target) {
    case 1: material.envTexture = image; break;
    case 2: material.lightmapTexture = image; break;
    case 3:
        material.bumpTexture = image;
        material.bumpInvTexture = static_cast<std::int16_t>(InvertedBumpIndex(image));
        break;
    case 4: material.normalTexture = image; break;
    default: material.baseTexture = image; break;
    }
}

// The next image of the list. An empty list keeps the index at 0 (whose entry is 0, "none");
// entries outside the texture table are stepped over without touching the slot.
void AnimateImage(TextureEffect& effect, FaceGroup& material, std::uint32_t now) {
    if (effect.imageIndex < 0 || effect.imageIndex >= kEffectImages) effect.imageIndex = 0;
    const std::int16_t image = effect.images[static_cast<std::size_t>(effect.imageIndex)];
    if (IsTextureIndex(image)) PutImage(material, effect.target, image);
    effect.imageIndex = static_cast<std::int16_t>(effect.imageIndex + 1);
    if (effect.imageIndex >= effect.imageCount) effect.imageIndex = 0;
    effect.nextImageTick = now + static_cast<std::uint32_t>(effect.imageInterval);
}

// Every coordinate pair of the group moves, whatever material its vertex belongs to; the
// offsets accumulate in place.
void ScrollCoordinates(TextureEffect& effect, MeshGroup& group, std::uint32_t now) {
    const std::size_t pairs = std::min(static_cast<std::size_t>(group.vertexCount), group.texCoords.size() / 2);
    for (std::size_t v = 0; v < pairs; ++v) {
        group.texCoords[2 * v] += effect.shift[0];
        group.texCoords[2 * v + 1] += effect.shift[1];
    }
    effect.nextShiftTick = now + static_cast<std::uint32_t>(effect.shiftInterval);
}

void SetTarget(TextureEffect& effect, int target) {
    effect.target = target;
    // Without cube maps the environment view cannot exist; the effect falls back to slot 1.
    if (effect.engine && effect.engine->HasContext() && !glExtensions.textureCubeMap)
        effect.target = 1;
}

using EffectRun = void (*)(TextureEffect& effect, const float* args);

// Matched in this order, the first keyword found in the name wins. args[0] is the slot.
const CommandRow<EffectRun> kEffectRows[] = {
    {"active", [](TextureEffect& e, const float* a) { e.active = TruncToInt(a[1]) != 0; }},
    {"defobj", [](TextureEffect& e, const float* a) {
         e.object = TruncToInt(a[1]);
         e.group = TruncToInt(a[2]);
         e.material = TruncToInt(a[3]);
     }},
    {"shift", [](TextureEffect& e, const float* a) {
         e.shift[0] = a[1];
         e.shift[1] = a[2];
         e.shiftInterval = Int16(a[3]);
         e.shifting = true;
     }},
    // Recognised and ignored: render targets take their size from the window.
    {"size", [](TextureEffect&, const float*) {}},
    {"addtex", [](TextureEffect& e, const float* a) {
         if (e.imageCount >= kEffectImages) return;
         e.images[static_cast<std::size_t>(e.imageCount)] = Int16(a[1]);
         ++e.imageCount;
         e.animating = true;
     }},
    {"change", [](TextureEffect& e, const float* a) {
         e.animating = true;
         e.imageInterval = Int16(a[1]);
     }},
    {"position", [](TextureEffect& e, const float* a) {
         std::copy(a + 1, a + 4, e.position);
         e.renderEnabled = true;
     }},
    {"angle", [](TextureEffect& e, const float* a) {
         std::copy(a + 1, a + 4, e.angle);
         e.renderEnabled = true;
     }},
    {"reflect", [](TextureEffect& e, const float* a) {
         e.renderEnabled = true;
         e.renderInterval = TruncToInt(a[1]);
         e.viewFov = TruncToInt(a[3]);
     }},
    {"target", [](TextureEffect& e, const float* a) { SetTarget(e, TruncToInt(a[1])); }},
};
}

void InitTextureEffect(Engine& engine, TextureEffect& effect, const float* args) {
    effect.engine = &engine;
    // Only the low 8 bits are kept (300 binds object 44); "defobj" reaches the others.
    effect.object = TruncToInt(args[0]) & 0xFF;
    effect.nextImageTick = effect.nextShiftTick = effect.nextRenderTick = engine.frameTick + 10u;
}

int TextureEffectCommand(TextureEffect& effect, const char* name, const float* args) {
    const auto* row = FirstKeyword(kEffectRows, name);
    if (!row) return 1;
    row->run(effect, args);
    return 0;
}

// Image animation and scrolling; a hidden or missing object leaves the timers where they are.
void UpdateTextureEffects(Engine& engine) {
    const std::uint32_t now = engine.frameTick;
    for (int slot = 0; slot < engine.texgfx.count; ++slot) {
        TextureEffect* effect = engine.texgfx.At(slot);
        EffectBinding binding;
        if (!effect || !effect->active || !ResolveEffect(engine, *effect, binding)) continue;
        if (effect->animating && TickPassed(now, effect->nextImageTick)) AnimateImage(*effect, *binding.material, now);
        if (effect->shifting && TickPassed(now, effect->nextShiftTick)) ScrollCoordinates(*effect, *binding.group, now);
    }
}

KeywordList TexgfxKeywords() { return KeywordsOf(kEffectRows); }
