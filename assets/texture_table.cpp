/*
 * Fills, searches and empties the engine's texture table and sends the images to GL. A load looks
 * the name up first, then reads the file, takes a free entry, binds a new GL texture, uploads the
 * pixels and last records name and size, which is what marks the entry as used. Bump pairs and
 * square render targets follow the same path with their own preparation. Uploads act on the
 * texture bound at that moment and share the engine's filter switches, which they may rewrite.
 */
#include "assets/texture_table.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "assets/image_reader.h"
#include "core/engine.h"
#include "platform/gl_extensions.h"
#include "platform/window.h"

namespace {
// Level two is fixed, while the last value takes the level from the engine's anisotropyLevel.
enum Anisotropy { kNoAnisotropy, kAnisotropyTwo, kAnisotropyLevel };

// Filters per filter mode; a magnification filter of 0 leaves GL's default (GL_LINEAR).
struct FilterMode {
    GLint minFilter;
    GLint magFilter;
    Anisotropy anisotropy;
    bool mipmaps;
};

// Indexed by filter mode. Modes 3, 4 and 6 are the anisotropic twins of 1, 2 and 5, and the tables
// in NormaliseFilterMode and SetFilterMode depend on this order.
const FilterMode kFilterModes[7] = {
    {GL_NEAREST, GL_NEAREST, kNoAnisotropy, false},
    {GL_LINEAR, GL_LINEAR, kNoAnisotropy, false},
    {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, kNoAnisotropy, true},
    {GL_LINEAR, 0, kAnisotropyTwo, false},
    {GL_LINEAR_MIPMAP_NEAREST, 0, kAnisotropyLevel, true},
    {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, kNoAnisotropy, true},
    {GL_LINEAR_MIPMAP_LINEAR, 0, kAnisotropyLevel, true},
};

// The mode an upload really uses: the trilinear switch picks 5 or 6, and the anisotropic switch
// moves a mode to its twin with or without anisotropy. Stored back, so later uploads agree.
int NormaliseFilterMode(Engine& engine) {
    int mode = engine.textureFilter;
    if (engine.trilinear) mode = engine.anisotropic ? 6 : 5;
    static const int kWithout[7] = {0, 1, 2, 1, 2, 5, 5};
    static const int kWith[7] = {0, 3, 4, 3, 4, 6, 6};
    // With anisotropy on, mode 2 becomes 4; with it off, 4 goes back to 2. Mode 0 has no twin and
    // stays 0. A mode outside 0 to 6 would overrun the tables, so it passes through unchanged and
    // ApplyFilterMode then sets nothing.
    if (mode >= 0 && mode <= 6) mode = engine.anisotropic ? kWith[mode] : kWithout[mode];
    engine.textureFilter = mode;
    return mode;
}

// Sets the filters of `mode` on the bound texture; returns whether the mode wants mipmaps.
bool ApplyFilterMode(const Engine& engine, int mode, GLenum parameterTarget) {
    if (mode < 0 || mode > 6) return false;
    const FilterMode& filters = kFilterModes[mode];
    glTexParameteri(parameterTarget, GL_TEXTURE_MIN_FILTER, filters.minFilter);
    if (filters.magFilter != 0) glTexParameteri(parameterTarget, GL_TEXTURE_MAG_FILTER, filters.magFilter);
    if (filters.anisotropy != kNoAnisotropy && glExtensions.anisotropicFilter) {
        const float level = filters.anisotropy == kAnisotropyTwo ? 2.0f : float(engine.anisotropyLevel);
        // GL rejects an anisotropy below 1, so such a level is not sent.
        if (level >= 1.0f) glTexParameterf(parameterTarget, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
    }
    return filters.mipmaps;
}

// The six face targets have consecutive values. Images go to a single face, but filters belong to
// the whole cube map, so Upload needs to tell the two apart.
bool IsCubeFace(unsigned target) {
    return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
}

void SendImage(unsigned target, int components, int width, int height, unsigned format,
               const std::uint8_t* pixels, bool mipmaps) {
    // Rows are tightly packed; an even width keeps every row on a two-byte boundary.
    glPixelStorei(GL_UNPACK_ALIGNMENT, width % 2 == 0 ? 2 : 1);
    // Without mipmaps only level 0 exists, so the flag has to agree with the minification filter
    // set before: a filter that reads mipmaps would find the texture incomplete.
    if (mipmaps)
        gluBuild2DMipmaps(target, components, width, height, format, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage2D(target, 0, components, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
}

// Copies `name` into the entry's fixed name field; false when it does not fit.
bool FitsName(const char* name) { return std::strlen(name) < sizeof(TextureEntry::name); }

// Index 12 with the prefix "BUF" gives "BUF12"; as the index is part of it, two entries never get
// the same generated name from one prefix.
void NameGenerated(TextureEntry& entry, const char* prefix, int index) {
    std::snprintf(entry.name, sizeof entry.name, "%s%d", prefix, index);
}

void Record(TextureEntry& entry, const char* name, int components, int width, int height) {
    std::snprintf(entry.name, sizeof entry.name, "%s", name);
    entry.components = static_cast<std::uint8_t>(components);
    entry.width = static_cast<std::int16_t>(width);
    entry.height = static_cast<std::int16_t>(height);
    // From here on FindTexture can return the entry and FreeEntry passes it over; until then a
    // second search for a free entry would give the same one.
    entry.inUse = true;
}

// Generates and binds a 2D texture for `entry` with both wrap modes set.
void Begin2D(TextureEntry& entry, int wrap) {
    glGenTextures(1, &entry.glName);
    glBindTexture(GL_TEXTURE_2D, entry.glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, EdgeWrap(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, EdgeWrap(wrap));
}

// Every texture-creating operation needs the engine's context; without one there is nowhere to
// put the texture.
bool UseContext(Engine& engine) {
    if (!engine.HasContext()) return false;
    MakeContextCurrent(engine.window);
    return true;
}

// Lowest entry i such that i and i + 1 are both free, -1 when there is none.
int FreeEntryPair(const TextureTable& table) {
    // The loop stops one short of the end so that i + 1 stays inside the table. With entries 0 and
    // 2 used and the rest free, the answer is 3, because entry 1 has no free neighbour.
    for (int i = 0; i + 1 < kTextureSlots; ++i)
        if (!table.entries[i].inUse && !table.entries[i + 1].inUse) return i;
    return -1;
}

// The scale is GL state that acts on every later pixel transfer, so whoever lowers it must set it
// back to 1. Alpha is left unscaled.
void SetPixelScale(float scale) {
    glPixelTransferf(GL_RED_SCALE, scale);
    glPixelTransferf(GL_GREEN_SCALE, scale);
    glPixelTransferf(GL_BLUE_SCALE, scale);
}
}

// Plain GL_CLAMP lets linear filtering mix the border colour into the edges, which shows as seams;
// clamping to the edge does not.
int EdgeWrap(int wrap) { return wrap == GL_CLAMP ? GL_CLAMP_TO_EDGE : wrap; }

unsigned ImageFormat(int components) {
    if (components == 1) return GL_LUMINANCE;
    return components == 4 ? GL_RGBA : GL_RGB;
}

// Sends the pixels to the texture already bound for the target. Width and height are passed by
// reference and return the size really sent, so callers record them afterwards and must set them
// again before reusing them for another image.
void Upload(Engine& engine, const std::uint8_t* pixels, int components, unsigned format, int& width,
            int& height, unsigned target) {
    if (!pixels || components < 1 || components > 4 || width <= 0 || height <= 0) return;
    const int mode = NormaliseFilterMode(engine);
    const bool mipmaps = ApplyFilterMode(engine, mode, IsCubeFace(target) ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const int limit = engine.textureSizeLimit;
    // A limit of 0 or less means no limit. With a limit of 1024, an image of 2048 x 512 does not
    // pass and is sent as 1024 x 1024.
    if (limit <= 0 || (width <= limit && height <= limit)) {
        SendImage(target, components, width, height, format, pixels, mipmaps);
        return;
    }
    // Too large for the limit: squeezed to limit x limit, aspect ratio not kept. The scaled rows
    // are written tightly packed, whatever pack alignment the rest of the program uses.
    std::vector<std::uint8_t> scaled(std::size_t(limit) * limit * components);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // gluScaleImage reads its source rows with the unpack alignment, so this has to match the
    // tightly packed pixels just as in SendImage.
    glPixelStorei(GL_UNPACK_ALIGNMENT, width % 2 == 0 ? 2 : 1);
    const int failed = gluScaleImage(format, width, height, GL_UNSIGNED_BYTE, pixels, limit, limit,
                                     GL_UNSIGNED_BYTE, scaled.data());
    // Put back before the result is checked, so that a failed scaling leaves the pack alignment as
    // it was too.
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    if (failed) return;
    width = height = limit;
    SendImage(target, components, limit, limit, format, scaled.data(), mipmaps);
}

int LoadTexture(Engine& engine, const char* name, int wrap) {
    if (!name) return 0;
    const int known = FindTexture(engine, name);
    // A known name needs neither context nor file. The texture keeps the wrap mode of its first
    // load, whatever is asked for now.
    if (known >= 0) return known;
    if (!FitsName(name) || !UseContext(engine)) return 0;
    // Checked before the file is read, so a full table costs no decoding.
    if (engine.textures.FreeEntry() < 0) return 0;
    Image image;
    if (!ReadImage(engine.textureSizeLimit, engine.dataPath + name, image)) return 0;
    return AddTexture(engine, name, image, wrap);
}

// Failure is -1 here, not 0 as in LoadTexture. The name is not looked up first: adding one that is
// already present makes a second entry, and FindTexture keeps returning the lower of the two.
int AddTexture(Engine& engine, const char* name, const Image& image, int wrap) {
    if (!name || !FitsName(name) || !UseContext(engine)) return -1;
    const int index = engine.textures.FreeEntry();
    if (index < 0) return -1;
    TextureEntry& entry = engine.textures.entries[index];
    Begin2D(entry, wrap);
    int width = image.width, height = image.height;
    Upload(engine, image.pixels.data(), image.components, ImageFormat(image.components), width, height, GL_TEXTURE_2D);
    Record(entry, name, image.components, width, height);
    return index;
}

int LoadBumpPair(Engine& engine, const char* name) {
    if (!name) return 0;
    // Both maps are recorded under the same name, and the search runs upwards, so it meets the
    // plain map before its inverse.
    const int known = FindTexture(engine, name);
    if (known >= 0) return known;
    if (!FitsName(name) || !UseContext(engine)) return 0;
    const int index = FreeEntryPair(engine.textures);
    if (index < 0) return 0;
    Image image;
    if (!ReadImage(engine.textureSizeLimit, engine.dataPath + name, image)) return 0;
    const unsigned format = ImageFormat(image.components);
    // Both maps hold half intensity, so the emboss pass can add and subtract them without clamping.
    SetPixelScale(0.5f);
    TextureEntry& bump = engine.textures.entries[index];
    Begin2D(bump, GL_REPEAT);
    int width = image.width, height = image.height;
    Upload(engine, image.pixels.data(), image.components, format, width, height, GL_TEXTURE_2D);
    Record(bump, name, 1, width, height);
    // The pixels are inverted at the size they were read; the upload may have scaled its copy.
    for (std::uint8_t& value : image.pixels) value = static_cast<std::uint8_t>(255 - value);
    TextureEntry& inverted = engine.textures.entries[index + 1];
    // No wrap modes are set here: a new GL texture repeats by default, just as the bump map was
    // told to.
    glGenTextures(1, &inverted.glName);
    glBindTexture(GL_TEXTURE_2D, inverted.glName);
    // The first upload may have changed both to the size limit, but the pixels still have the size
    // that was read.
    width = image.width;
    height = image.height;
    Upload(engine, image.pixels.data(), image.components, format, width, height, GL_TEXTURE_2D);
    Record(inverted, name, 1, width, height);
    // Without this, every later texture would be uploaded at half brightness.
    SetPixelScale(1.0f);
    return index;
}

// For the last entry of the table there is no next one, so the result is 0, no texture.
int InvertedBumpIndex(int bumpIndex) { return IsTextureIndex(bumpIndex + 1) ? bumpIndex + 1 : 0; }

int FindTexture(const Engine& engine, const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kTextureSlots; ++i) {
        const TextureEntry& entry = engine.textures.entries[i];
        if (entry.inUse && std::strcmp(entry.name, name) == 0) return i;
    }
    return -1;
}

int CreateTexture(Engine& engine, const std::uint8_t* pixels, int width, int height, int wrap) {
    if (!UseContext(engine)) return 0;
    const int index = engine.textures.FreeEntry();
    if (index < 0) return 0;
    TextureEntry& entry = engine.textures.entries[index];
    Begin2D(entry, wrap);
    Upload(engine, pixels, 3, GL_RGB, width, height, GL_TEXTURE_2D);
    Record(entry, "", 3, width, height);
    NameGenerated(entry, "BUF", index);
    return index;
}

// Rebuilds the texture in the same entry, so indexes stored elsewhere stay valid, with an edge
// derived from the shorter side of the window.
bool RecreateSquareTarget(Engine& engine, int& index, bool cube) {
    TextureEntry* entry = engine.textures.At(index);
    if (!entry || !UseContext(engine)) return false;
    // A texture left by a failed rebuild is not in use but still a GL name: free it as well.
    if (entry->glName != 0) glDeleteTextures(1, &entry->glName);
    *entry = TextureEntry{};
    const int edge = PowerOfTwoEdge(engine.width < engine.height ? engine.width : engine.height);
    glGenTextures(1, &entry->glName);
    const std::size_t bytes = std::size_t(edge) * edge * 3;
    // Zeroed memory makes the new target start out black.
    std::unique_ptr<std::uint8_t, decltype(&std::free)> buffer(static_cast<std::uint8_t*>(std::calloc(bytes, 1)),
                                                               &std::free);
    if (!buffer) return false;
    // Mode 1 is linear without mipmaps. The other two switches must be cleared as well, or
    // NormaliseFilterMode would pick another mode during the upload. This comes after the last
    // early return, so no failure leaves the switches changed.
    const int savedMode = engine.textureFilter;
    engine.textureFilter = 1;
    engine.anisotropic = 0;
    engine.trilinear = 0;
    int width = edge, height = edge;
    if (cube) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, entry->glName);
        for (int face = 0; face < 6; ++face) {
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
            width = height = edge;
            Upload(engine, buffer.get(), 3, GL_RGB, width, height, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
        }
    } else {
        glBindTexture(GL_TEXTURE_2D, entry->glName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, EdgeWrap(GL_CLAMP));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, EdgeWrap(GL_CLAMP));
        Upload(engine, buffer.get(), 3, GL_RGB, width, height, GL_TEXTURE_2D);
    }
    Record(*entry, "", 3, width, height);
    NameGenerated(*entry, "BUF", index);
    SetFilterMode(engine, savedMode);
    return true;
}

// Rounds up to a power of two from 64: 10 becomes 64 and 100 becomes 128. A size above 4096 is
// refused and left as it is.
bool FitTargetSize(Engine& engine, int& size) {
    if (size > 4096) return false;
    int edge = 64;
    while (edge < size) edge *= 2;
    size = edge;
    GLint maxSize = 0;
    // Without a context maxSize stays 0 and the limit of the hardware is not applied.
    if (UseContext(engine)) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0 && maxSize < size) {
        // The size is lowered even though the result is false: 3000 rounds to 4096 and, where GL
        // allows 2048, comes back as 2048.
        size = maxSize;
        return false;
    }
    return true;
}

// Frees the entry for reuse. Texture fields that still hold this index are not touched, and a
// later load may put another image there.
void ReleaseTexture(Engine& engine, int index) {
    TextureEntry* entry = engine.textures.At(index);
    if (!entry) return;
    if (entry->glName != 0 && engine.HasContext()) {
        MakeContextCurrent(engine.window);
        glDeleteTextures(1, &entry->glName);
    }
    *entry = TextureEntry{};
}

void ReleaseAllTextures(Engine& engine) {
    for (int i = 0; i < kTextureSlots; ++i) ReleaseTexture(engine, i);
}

// Exchanges which image each name finds. The GL textures, sizes and indexes stay where they are,
// so fields that hold an index keep showing the same image.
void SwapTextureNames(Engine& engine, int a, int b) {
    TextureEntry* first = engine.textures.At(a);
    TextureEntry* second = engine.textures.At(b);
    if (!first || !second || first == second || !first->inUse || !second->inUse) return;
    std::swap(first->name, second->name);
    std::swap(first->components, second->components);
}

// Affects later uploads only; textures already sent keep their filters.
void SetFilterMode(Engine& engine, int mode) {
    // textureFilter, anisotropic, trilinear change together; unknown modes select 2.
    static const std::uint8_t kModes[7][2] = {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 1}, {1, 1}};
    if (mode < 0 || mode > 6) mode = 2;
    engine.textureFilter = mode;
    // The pairs are chosen so that NormaliseFilterMode returns the same mode: 6 sets both switches
    // and stays 6, while 4 sets only the anisotropic one and stays 4.
    engine.anisotropic = kModes[mode][0];
    engine.trilinear = kModes[mode][1];
}
