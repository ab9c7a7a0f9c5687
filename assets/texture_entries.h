#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/numeric.h"

// Longest texture name the table can hold (its entries keep 254 characters and a terminator).
constexpr std::size_t kTextureNameLimit = 254;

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
    const TextureEntry* At(int index) const { return IsTextureIndex(index) ? &entries[index] : nullptr; }
    // Lowest entry not in use, -1 when the table is full.
    int FreeEntry() const {
        for (int i = 0; i < kTextureSlots; ++i)
            if (!entries[i].inUse) return i;
        return -1;
    }
};
