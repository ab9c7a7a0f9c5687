#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "hud/font_descriptor.h"

// Placing the characters of a text on a line, kept free of GL so that it can be tested and timed
// on its own. The font's tables are turned into lookups once, when the font loads: debug
// overlays lay out tens of thousands of labels a frame, and scanning every glyph and kerning pair
// per character would cost more than drawing them.

// A glyph as text drawing uses it: its quad relative to the pen, in output units (vertex y grows
// with yoffset, so text reads correctly under a projection whose y axis points down), and the
// numerators of its homogeneous texture coordinates.
struct PlacedGlyph {
    std::int32_t xoffset = 0, yoffset = 0, width = 0, height = 0, xadvance = 0;
    float sLeft = 0, sRight = 0;    // left and right edges
    float tTop = 0, tBottom = 0;    // top and bottom edges; t counts from the image's bottom row
};

struct FontLayout {
    // Glyphs whose id is c (0..127) are glyphs[firstGlyph[c]] up to glyphs[firstGlyph[c + 1]],
    // in file order: a descriptor may list an id more than once, and each of them is drawn.
    std::vector<PlacedGlyph> glyphs;
    std::array<std::int32_t, 129> firstGlyph{};
    // The amount of the first pair (first, second) in file order, at [first * 128 + second];
    // 0 where there is none, which moves the pen exactly as no pair does.
    std::array<std::int16_t, 128 * 128> kerning{};
    // Third and fourth texture coordinate of every corner: GL divides s and t by texQ.
    float texR = 1, texQ = 1;

    // Builds the lookups from a descriptor's tables. Texture coordinates are divided by the page
    // size the descriptor states, else by the font image's size, so that a page the image reader
    // had to rescale still maps right.
    void Build(const FontDescriptor& font, int imageWidth, int imageHeight);
};

// Walks `text` and calls emit(left, glyph) for every quad, in order: `left` is the quad's left
// edge (pen plus the glyph's x offset). Characters are compared as signed 8-bit values, so codes
// of 128 and above match no glyph; a character without a glyph neither draws nor advances. After
// each drawn glyph the pen moves by its advance and, unless the character is the last, by the
// kerning amount of the character and the one after it. Returns the number of quads.
template <class Emit>
int LayoutText(const FontLayout& font, const char* text, Emit&& emit) {
    std::int64_t pen = 0;   // a hostile font's advances may add up past any int
    int quads = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        const int code = static_cast<signed char>(*at);
        if (code < 0) continue;
        const int next = static_cast<signed char>(at[1]);
        const int kerning = next > 0 ? font.kerning[std::size_t(code) * 128 + std::size_t(next)] : 0;
        const std::int32_t end = font.firstGlyph[std::size_t(code) + 1];
        for (std::int32_t k = font.firstGlyph[std::size_t(code)]; k < end; ++k) {
            const PlacedGlyph& glyph = font.glyphs[std::size_t(k)];
            emit(pen + glyph.xoffset, glyph);
            ++quads;
            pen += glyph.xadvance + kerning;
        }
    }
    return quads;
}
