/*
 * LoadPicture decodes a PNG through FreeImage into packed RGB bytes, top row first, so that At
 * finds a pixel without padding or a flip.
 */
#pragma once
#include <FreeImage.h>

#include <cstdint>
#include <string>
#include <vector>

// A saved PNG (a screenshot, a lightmap) read back as RGB rows from the top, for pixel checks.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;   // rows from the top

    // x and y must lie inside the picture.
    const std::uint8_t* At(int x, int y) const { return &rgb[3 * (std::size_t(y) * std::size_t(width) + std::size_t(x))]; }
};

inline bool LoadPicture(const std::string& path, Picture& picture) {
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    if (!loaded) return false;
    // The conversion makes a new bitmap, so the loaded one is freed at once, even when converting
    // failed.
    FIBITMAP* bitmap = FreeImage_ConvertTo24Bits(loaded);
    FreeImage_Unload(loaded);
    if (!bitmap) return false;
    picture.width = int(FreeImage_GetWidth(bitmap));
    picture.height = int(FreeImage_GetHeight(bitmap));
    picture.rgb.resize(3 * std::size_t(picture.width) * std::size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const BYTE* line = FreeImage_GetScanLine(bitmap, picture.height - 1 - y);
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t* out = &picture.rgb[3 * (std::size_t(y) * std::size_t(picture.width) + std::size_t(x))];
            out[0] = line[3 * x + FI_RGBA_RED];
            out[1] = line[3 * x + FI_RGBA_GREEN];
            out[2] = line[3 * x + FI_RGBA_BLUE];
        }
    }
    FreeImage_Unload(bitmap);
    return true;
}
