/*
 * Swaps a square RGB image into BGR bytes in a temporary copy and returns the PNG writer's result.
 */
#include "lighting/radiosity_files.h"

#include <FreeImage.h>

#include <vector>

#include "assets/png_file.h"

// The channel swap below is fixed, so a library built with RGB order must stop the build here.
static_assert(FI_RGBA_RED == 2 && FI_RGBA_BLUE == 0, "the image library keeps pixels in BGR order");

bool WriteLightmapPng(const std::string& path, const std::uint8_t* rgb, int size, std::string& reason) {
    if (!rgb || size < 1) {
        reason = "no image";
        return false;
    }
    // Widened before multiplying: a 32-bit int product would overflow from size 46341 up.
    const std::size_t pixels = std::size_t(size) * std::size_t(size);
    std::vector<std::uint8_t> bgr(3 * pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        bgr[3 * i] = rgb[3 * i + 2];
        bgr[3 * i + 1] = rgb[3 * i + 1];
        bgr[3 * i + 2] = rgb[3 * i];
    }
    // Rows bottom first are the image library's own order (not top-down).
    return WritePng24(path, bgr.data(), size, size, 3 * size, reason);
}
