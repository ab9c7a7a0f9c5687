#include "hud/font.h"

#include <GL/gl.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "assets/data_file.h"
#include "assets/file_lookup.h"
#include "assets/image_reader.h"
#include "assets/texture_table.h"
#include "core/engine.h"
#include "hud/default_font.h"
#include "hud/font_descriptor.h"
#include "hud/text_layout.h"

namespace {
// The font image and its descriptor share this base name in the data directory.
constexpr const char* kFontName = "font";

// The descriptor's tables, or none when the file is missing or unreadable.
FontDescriptor ReadDescriptor(const Engine& engine) {
    FontDescriptor font;
    std::string path;
    std::vector<std::uint8_t> bytes;
    if (FindDataFile(engine.dataPath + kFontName + ".fnt", path) && ReadFileBytes(path, bytes, kTextFileLimit))
        ReadFontDescriptor(bytes.data(), bytes.size(), font);
    return font;
}

// LoadTexture answers 0 both for a failure and for entry 0, which is where the font normally
// lands; the entry's name tells them apart.
bool ImageLoadedAt(Engine& engine, int index) {
    const TextureEntry* entry = engine.textures.At(index);
    return entry && entry->inUse && std::strcmp(entry->name, kFontName) == 0;
}

// The built-in font image in the lowest free entry (entry 0 at start-up) under the font's name.
int LoadDefaultFontImage(Engine& engine) {
    const std::vector<std::uint8_t> bytes(kDefaultFontImage, kDefaultFontImage + kDefaultFontImageSize);
    Image image;
    if (!DecodeImage(engine.textureSizeLimit, bytes, "font.png", image)) return -1;
    return AddTexture(engine, kFontName, image, GL_CLAMP_TO_EDGE);
}

GLint ClampToGl(std::int64_t value) {
    if (value < INT_MIN) return INT_MIN;
    return value > INT_MAX ? INT_MAX : GLint(value);
}
}

void FreeFontTables(Engine& engine) {
    std::vector<Glyph>().swap(engine.fontGlyphs);
    std::vector<KerningPair>().swap(engine.fontKerning);
    std::vector<PlacedGlyph>().swap(engine.fontLayout.glyphs);
    engine.fontLayout.firstGlyph.fill(0);
}

void LoadFont(Engine& engine) {
    // Nothing may treat the engine as running while its font is half there.
    const std::uint8_t wasRunning = engine.running;
    engine.running = 0;
    if (engine.fontImageLoaded) ReleaseTexture(engine, engine.fontTexture);
    FreeFontTables(engine);
    engine.fontTexture = 0;

    int index = LoadTexture(engine, kFontName, GL_CLAMP_TO_EDGE);
    engine.fontImageLoaded = ImageLoadedAt(engine, index);
    // Without a font image of its own the data folder gets the built-in font, image and
    // descriptor together: entry 0 always holds a font, and the first image a script loads is
    // entry 1 in every folder.
    const bool builtIn = !engine.fontImageLoaded;
    if (builtIn) {
        index = LoadDefaultFontImage(engine);
        engine.fontImageLoaded = ImageLoadedAt(engine, index);
    }
    engine.fontTexture = engine.fontImageLoaded ? index : 0;
    int imageWidth = 0, imageHeight = 0;
    if (engine.fontImageLoaded) {
        imageWidth = engine.textures.entries[std::size_t(index)].width;
        imageHeight = engine.textures.entries[std::size_t(index)].height;
    }

    FontDescriptor font;
    if (builtIn)
        ReadFontDescriptor(kDefaultFontDescriptor, std::size_t(kDefaultFontDescriptorSize), font);
    else
        font = ReadDescriptor(engine);
    engine.fontLayout.Build(font, imageWidth, imageHeight);
    engine.fontGlyphs = std::move(font.glyphs);
    engine.fontKerning = std::move(font.kerning);
    engine.running = wasRunning;
}

// Text pass: one textured quad per glyph under the caller's projection, added onto the frame.
// The quads lie in the plane of the translation: a label drawn "at" a point of the scene must not
// be pushed to twice the point's depth by giving its vertices that depth again.
// Expects blending enabled by the caller and 2D texturing on; leaves the font texture bound, the
// colour set and the blend function at source alpha / one.
void DrawText(Engine& engine, float x, float y, float z, float sx, float sy, const char* text, float r, float g,
              float b, float a) {
    if (engine.fontGlyphs.empty() || !text || !engine.HasContext()) return;
    const FontLayout& font = engine.fontLayout;
    // Without its image the font draws plain quads: texture 0 leaves the unit without a texture.
    const GLuint texture = engine.fontImageLoaded ? engine.textures.entries[std::size_t(engine.fontTexture)].glName : 0;
    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(r, g, b, a);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glTranslatef(x, y, z);
    glScalef(sx, sy, 1.0f);
    const float texR = font.texR, texQ = font.texQ;
    glBegin(GL_QUADS);
    const int quads = LayoutText(font, text, [&](std::int64_t left, const PlacedGlyph& glyph) {
        const GLint x0 = ClampToGl(left), x1 = ClampToGl(left + glyph.width);
        const GLint y0 = glyph.yoffset, y1 = glyph.yoffset + glyph.height;
        glTexCoord4f(glyph.sLeft, glyph.tTop, texR, texQ);
        glVertex2i(x0, y0);
        glTexCoord4f(glyph.sRight, glyph.tTop, texR, texQ);
        glVertex2i(x1, y0);
        glTexCoord4f(glyph.sRight, glyph.tBottom, texR, texQ);
        glVertex2i(x1, y1);
        glTexCoord4f(glyph.sLeft, glyph.tBottom, texR, texQ);
        glVertex2i(x0, y1);
    });
    glEnd();
    glPopMatrix();
    engine.triangleCount += 2 * quads;
}
