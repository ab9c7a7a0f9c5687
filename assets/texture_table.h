#pragma once
#include <array>
#include <cstdint>

#include "core/numeric.h"

struct Engine;

// One texture of the program; texture fields elsewhere hold indexes into the table.
struct TextureEntry {
    std::uint32_t glName = 0;
    char name[255] = {};
    std::uint8_t components = 0;
    bool inUse = false;
    std::int16_t height = 0;
    std::int16_t width = 0;
};

// The engine's 255-entry texture table (index 0 is a real entry; 0 in a texture field means none).
struct TextureTable {
    std::array<TextureEntry, kTextureSlots> entries;

    TextureEntry* At(int index) { return IsTextureIndex(index) ? &entries[index] : nullptr; }
};

// Loads an image file by name (as given, then with ".jpg", then ".png") into the lowest free
// entry with the given wrap mode, or returns the entry already loaded under that name.
// Returns the entry index, 0 on failure.
int LoadTexture(Engine& engine, const char* name, int wrap);
// The emboss bump map of `name` and its inverted copy in two adjacent entries; the first index,
// 0 on failure.
int LoadBumpPair(Engine& engine, const char* name);
// The lowest in-use entry loaded under exactly `name`, -1 when none.
int FindTexture(const Engine& engine, const char* name);

// Frees entry `index` and its GL texture (no-op for an unused or out-of-range index).
void ReleaseTexture(Engine& engine, int index);
// Frees every entry; used at shutdown.
void ReleaseAllTextures(Engine& engine);
// "swaptex": exchanges the names and component counts of two entries.
void SwapTextureNames(Engine& engine, int a, int b);
// "tfilter": the filter mode for later uploads.
void SetFilterMode(Engine& engine, int mode);
