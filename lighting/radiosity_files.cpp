#include "lighting/radiosity_files.h"

#include <FreeImage.h>

#include <cstdio>
#include <vector>

#include "platform/file_activity.h"

static_assert(FI_RGBA_RED == 2 && FI_RGBA_BLUE == 0, "the image library keeps pixels in BGR order");

bool WriteLightmapPng(const std::string& path, const std::uint8_t* rgb, int size) {
    if (!rgb || size < 1) return false;
    const std::size_t pixels = std::size_t(size) * std::size_t(size);
    std::vector<std::uint8_t> bgr(3 * pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        bgr[3 * i] = rgb[3 * i + 2];
        bgr[3 * i + 1] = rgb[3 * i + 1];
        bgr[3 * i + 2] = rgb[3 * i];
    }
    // Rows bottom first are the image library's own order (not top-down).
    FIBITMAP* image = FreeImage_ConvertFromRawBits(bgr.data(), size, size, 3 * size, 24, FI_RGBA_RED_MASK,
                                                   FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
    if (!image) return false;
    const std::string temporary = path + ".tmp";
    const bool saved = FreeImage_Save(FIF_PNG, image, temporary.c_str(), PNG_Z_BEST_COMPRESSION) != FALSE;
    FreeImage_Unload(image);
    if (saved && std::rename(temporary.c_str(), path.c_str()) == 0) {
        NoteFileWritten(path);
        return true;
    }
    std::remove(temporary.c_str());
    return false;
}
