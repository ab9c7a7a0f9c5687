#include "tools/lambert_mask.h"

#include <FreeImage.h>

#include <cmath>
#include <cstdio>

#include "tools/asset_kit.h"

namespace {
constexpr int kMaskSize = 128;
// The calculator's default field of view; the mask is drawn over the whole view whatever the
// angle, so other angles weigh directions a little differently.
constexpr double kHalfAngle = 60.0;
}

bool WriteLambertMask(const std::string& dir) {
    const std::string path = dir + "lambert.png";
    const std::string temporary = path + ".tmp";
    FIBITMAP* bitmap = FreeImage_Allocate(kMaskSize, kMaskSize, 32);
    if (!bitmap) {
        std::fprintf(stderr, "%s: %s: out of memory\n", toolName, path.c_str());
        return false;
    }
    const double reach = std::tan(kHalfAngle * kPi / 180.0);
    for (int y = 0; y < kMaskSize; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < kMaskSize; ++x) {
            // Pixel centres in -1..1 across the view, then the ray's tangent plane offsets.
            const double u = (2.0 * x + 1.0) / kMaskSize - 1.0, v = (2.0 * y + 1.0) / kMaskSize - 1.0;
            const double cosine = 1.0 / std::sqrt(1.0 + reach * reach * (u * u + v * v));
            BYTE* pixel = line + 4 * x;
            pixel[FI_RGBA_RED] = pixel[FI_RGBA_GREEN] = pixel[FI_RGBA_BLUE] = 0;
            pixel[FI_RGBA_ALPHA] = BYTE(std::lround(255.0 * (1.0 - cosine)));
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, temporary.c_str(), PNG_Z_BEST_COMPRESSION) != FALSE;
    FreeImage_Unload(bitmap);
    if (!saved || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "%s: %s: cannot write the image\n", toolName, path.c_str());
        return false;
    }
    return true;
}
