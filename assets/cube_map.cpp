/*
 * Builds an OpenGL cube map from six image files and records it in the engine's texture table. A
 * constant table drives the loop: each row pairs a file suffix with the GL face it fills and the
 * pixel rearrangement done in memory before upload. Loading changes the engine's filter settings
 * while it runs, so both exits after that point go through SetFilterMode. The texture entry is
 * filled in only once all six faces are uploaded.
 */
#include "assets/cube_map.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/image_reader.h"
#include "assets/texture_table.h"
#include "core/engine.h"
#include "platform/gl_extensions.h"
#include "platform/window.h"

namespace {
enum Rearrangement { kMirrorRows, kFlipRows };

// Face files in loading order with their GL face. Side images are drawn as seen from outside the
// cube, so they are mirrored; top and bottom only need turning upside down.
struct CubeFace {
    const char* suffix;
    GLenum target;
    Rearrangement rearrangement;
};

const CubeFace kCubeFaces[6] = {
    {"_right", GL_TEXTURE_CUBE_MAP_POSITIVE_X, kMirrorRows},
    {"_left", GL_TEXTURE_CUBE_MAP_NEGATIVE_X, kMirrorRows},
    {"_top", GL_TEXTURE_CUBE_MAP_POSITIVE_Y, kFlipRows},
    {"_bottom", GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, kFlipRows},
    {"_back", GL_TEXTURE_CUBE_MAP_POSITIVE_Z, kMirrorRows},
    {"_front", GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, kMirrorRows},
};

// Mirroring reverses the pixels of every row (the bytes of a pixel keep their order); flipping
// exchanges row r with row height - 1 - r.
void Rearrange(Image& image, Rearrangement rearrangement) {
    // Rows are taken as tightly packed: 4 pixels of 3 components make 12 bytes, with no padding.
    const std::size_t pixelBytes = std::size_t(image.components);
    const std::size_t rowBytes = pixelBytes * image.width;
    std::uint8_t* pixels = image.pixels.data();
    if (rearrangement == kFlipRows) {
        // With height 5, rows 0 and 4 then 1 and 3 trade places; row 2 stays. Stopping when the
        // indices meet keeps a row from being swapped with itself.
        for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(pixels + rowBytes * top, pixels + rowBytes * (top + 1), pixels + rowBytes * bottom);
        return;
    }
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* row = pixels + rowBytes * y;
        for (int left = 0, right = image.width - 1; left < right; ++left, --right)
            std::swap_ranges(row + pixelBytes * left, row + pixelBytes * (left + 1), row + pixelBytes * right);
    }
}
}

int LoadCubeMap(Engine& engine, const char* name, bool sceneDefault) {
    if (!name || !engine.HasContext()) return 0;
    MakeContextCurrent(engine.window);
    if (!engine.envMaps || !glExtensions.textureCubeMap) return 0;
    const int index = engine.textures.FreeEntry();
    if (index < 0) return 0;
    // Faces are filtered linearly without mipmaps; the caller's filter mode comes back afterwards.
    const int savedMode = engine.textureFilter;
    engine.textureFilter = 1;
    engine.anisotropic = 0;
    engine.trilinear = 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    Image image;
    int width = 0, height = 0;
    for (const CubeFace& face : kCubeFaces) {
        // For the name "CUBEMAP" the first path is dataPath followed by "CUBEMAP_right".
        if (!ReadImage(engine.textureSizeLimit, engine.dataPath + name + face.suffix, image)) {
            SetFilterMode(engine, savedMode);
            // The faces uploaded so far belong to this one texture name, so deleting it drops them
            // all.
            glDeleteTextures(1, &texture);
            return 0;
        }
        Rearrange(image, face.rearrangement);
        // Clamping keeps linear filtering at a face's border from blending in texels of its
        // opposite edge.
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        width = image.width;
        height = image.height;
        Upload(engine, image.pixels.data(), image.components, ImageFormat(image.components), width, height,
               face.target);
    }
    // Size and components are those of the last face read, "_front".
    TextureEntry& entry = engine.textures.entries[index];
    entry.glName = texture;
    entry.components = static_cast<std::uint8_t>(image.components);
    entry.width = static_cast<std::int16_t>(width);
    entry.height = static_cast<std::int16_t>(height);
    entry.inUse = true;
    // The name comes from the index, not from the files: entry 5 becomes "CUBEMAP5".
    std::snprintf(entry.name, sizeof entry.name, "CUBEMAP%d", index);
    SetFilterMode(engine, savedMode);
    if (sceneDefault) engine.sceneCubeMap = index;
    return index;
}

void BuildSceneCubeMap(Engine& engine) { LoadCubeMap(engine, "CUBEMAP", true); }
