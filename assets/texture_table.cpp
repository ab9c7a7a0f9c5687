#include "assets/texture_table.h"

#include <GL/gl.h>

#include <cstring>
#include <utility>

#include "core/engine.h"

void ReleaseTexture(Engine& engine, int index) {
    TextureEntry* entry = engine.textures.At(index);
    if (!entry) return;
    if (entry->glName != 0 && engine.HasContext()) glDeleteTextures(1, &entry->glName);
    *entry = TextureEntry{};
}

void ReleaseAllTextures(Engine& engine) {
    for (int i = 0; i < kTextureSlots; ++i) ReleaseTexture(engine, i);
}

void SwapTextureNames(Engine& engine, int a, int b) {
    TextureEntry* first = engine.textures.At(a);
    TextureEntry* second = engine.textures.At(b);
    if (!first || !second || first == second) return;
    std::swap(first->glName, second->glName);
    std::swap(first->components, second->components);
}

void SetFilterMode(Engine& engine, int mode) {
    // textureFilter, anisotropic, trilinear change together; unknown modes select 2.
    static const std::uint8_t kModes[7][2] = {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 1}, {1, 1}};
    if (mode < 0 || mode > 6) mode = 2;
    engine.textureFilter = mode;
    engine.anisotropic = kModes[mode][0];
    engine.trilinear = kModes[mode][1];
}

int LoadTexture(Engine& engine, const char* name, int wrap) {
    (void)engine; (void)name; (void)wrap;
    return 0;
}

int LoadBumpPair(Engine& engine, const char* name) {
    (void)engine; (void)name;
    return 0;
}

int FindTexture(const Engine& engine, const char* name) {
    for (int i = 0; i < kTextureSlots; ++i) {
        const TextureEntry& entry = engine.textures.entries[i];
        if (entry.inUse && std::strcmp(entry.name, name) == 0) return i;
    }
    return -1;
}
