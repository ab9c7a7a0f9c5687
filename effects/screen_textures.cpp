#include "effects/screen_textures.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "assets/image_reader.h"
#include "assets/texture_table.h"
#include "core/engine.h"
#include "effects/screen_passes.h"

namespace {
constexpr int kLargestScreenSide = 4096;

int MaxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

// While an effect texture is made: filter mode 1 (linear, no mipmaps) without anisotropy or
// trilinear filtering, and no size limit below GL's own. The engine's settings come back, all
// four exactly, when the scope ends.
struct PlainUploads {
    Engine& engine;
    const std::int32_t filter;
    const std::uint8_t anisotropic, trilinear;
    const std::int16_t sizeLimit;

    PlainUploads(Engine& engine, int maxSize)
        : engine(engine), filter(engine.textureFilter), anisotropic(engine.anisotropic),
          trilinear(engine.trilinear), sizeLimit(engine.textureSizeLimit) {
        engine.textureFilter = 1;
        engine.anisotropic = 0;
        engine.trilinear = 0;
        engine.textureSizeLimit = static_cast<std::int16_t>(std::min(maxSize, 32767));
    }
    ~PlainUploads() {
        engine.textureFilter = filter;
        engine.anisotropic = anisotropic;
        engine.trilinear = trilinear;
        engine.textureSizeLimit = sizeLimit;
    }
    PlainUploads(const PlainUploads&) = delete;
    PlainUploads& operator=(const PlainUploads&) = delete;
};

// A black RGB texture in the lowest free entry above 0; 0 when there is none. Entry 0 is
// held while the texture is made, so that a missing font does not hand it out.
int CreateBlackTexture(Engine& engine, int width, int height, int wrap, int maxSize) {
    const std::vector<std::uint8_t> black(std::size_t(width) * std::size_t(height) * 3);
    PlainUploads plain(engine, maxSize);
    TextureEntry& font = engine.textures.entries[0];
    const bool fontFree = !font.inUse;
    font.inUse = true;
    const int index = CreateTexture(engine, black.data(), width, height, wrap);
    if (fontFree) font.inUse = false;
    return index;
}
}

int ScreenTextureSide(int side) {
    if (side > kLargestScreenSide) return -1;
    int rounded = 64;
    while (rounded < side) rounded *= 2;
    return rounded;
}

Provided ProvideScreenTexture(Engine& engine, int& index, int none, int wrap) {
    if (const TextureEntry* entry = EffectEntry(engine, index))
        if (entry->width >= engine.width && entry->height >= engine.height) return Provided::Ready;
    ReleaseEffectTexture(engine, index, none);
    const int width = ScreenTextureSide(engine.width), height = ScreenTextureSide(engine.height);
    const int maxSize = MaxTextureSize();
    if (width < 0 || height < 0 || width > maxSize || height > maxSize) return Provided::TooLarge;
    const int made = CreateBlackTexture(engine, width, height, wrap, maxSize);
    if (made == 0) return Provided::TableFull;
    index = made;
    return Provided::Ready;
}

bool ProvideRenderTarget(Engine& engine, int& index, int targetSize) {
    // The edge a rebuild gives: the largest power of two from 64 to 4096 within the smaller side.
    const int windowEdge = PowerOfTwoEdge(std::min<int>(engine.width, engine.height));
    if (const TextureEntry* entry = EffectEntry(engine, index)) {
        const bool larger = entry->width > engine.width || entry->height > engine.height;
        // Below 64 pixels a rebuild would make the same 64 edge at every frame: keep it.
        if (!larger || (entry->width == windowEdge && entry->height == windowEdge)) return true;
        if (RecreateSquareTarget(engine, index, false)) return true;
        ReleaseEffectTexture(engine, index, 0);
        return false;
    }
    index = 0;
    const int maxSize = MaxTextureSize();
    if (targetSize < 1 || targetSize > maxSize) return false;
    int edge = targetSize;
    if (engine.textureSizeLimit > 0 && engine.textureSizeLimit < edge) edge = engine.textureSizeLimit;
    // A target larger than the window would copy pixels from outside it: it starts at the
    // edge the window allows instead of being rebuilt to it at the next frame.
    if (edge > engine.width || edge > engine.height) edge = windowEdge;
    index = CreateBlackTexture(engine, edge, edge, GL_CLAMP, maxSize);
    return index != 0;
}

void ReleaseEffectTexture(Engine& engine, int& index, int none) {
    if (index > 0) ReleaseTexture(engine, index);
    index = none;
}

void ReportWindowTooLarge(const Engine& engine, const char* effect) {
    const int largest = std::min(kLargestScreenSide, MaxTextureSize());
    std::fprintf(stderr, "korvane: %s switched off: a %d x %d window needs a screen texture above %d x %d\n",
                 effect, engine.width, engine.height, largest, largest);
}
