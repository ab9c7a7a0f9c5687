#include "hud/text_layout.h"

namespace {
constexpr int kCodes = 128;

PlacedGlyph Place(const Glyph& glyph, float sScale, float pageHeight) {
    PlacedGlyph placed;
    placed.xoffset = glyph.xoffset;
    placed.yoffset = glyph.yoffset;
    placed.width = glyph.width;
    placed.height = glyph.height;
    placed.xadvance = glyph.xadvance;
    placed.sLeft = float(glyph.x) * sScale;
    placed.sRight = float(glyph.x + glyph.width) * sScale;
    // The image's rows are stored bottom first, the descriptor counts from the top.
    placed.tTop = pageHeight - float(glyph.y);
    placed.tBottom = pageHeight - float(glyph.y) - float(glyph.height);
    return placed;
}
}

void FontLayout::Build(const FontDescriptor& font, int imageWidth, int imageHeight) {
    const bool pageStated = font.pageWidth > 0 && font.pageHeight > 0;
    const float width = float(pageStated ? font.pageWidth : imageWidth);
    const float height = float(pageStated ? font.pageHeight : imageHeight);
    // Without an image the coordinates are never sampled; keep them finite all the same.
    const bool sized = width > 0 && height > 0;
    texR = sized ? width : 1.0f;
    texQ = sized ? height : 1.0f;
    // One divisor serves both coordinates, so s is rescaled for a page that is not square.
    const float sScale = sized ? height / width : 1.0f;

    firstGlyph.fill(0);
    for (const Glyph& glyph : font.glyphs)
        if (glyph.id < kCodes) ++firstGlyph[std::size_t(glyph.id) + 1];
    for (int code = 0; code < kCodes; ++code) firstGlyph[std::size_t(code) + 1] += firstGlyph[std::size_t(code)];
    glyphs.assign(std::size_t(firstGlyph[kCodes]), PlacedGlyph());
    std::array<std::int32_t, kCodes> filled{};
    for (const Glyph& glyph : font.glyphs) {
        if (glyph.id >= kCodes) continue;
        const std::size_t at = std::size_t(firstGlyph[glyph.id]) + std::size_t(filled[glyph.id]++);
        glyphs[at] = Place(glyph, sScale, texQ);
    }

    // Written from the last pair to the first, so the first pair of a combination is what stays.
    kerning.fill(0);
    for (auto pair = font.kerning.rbegin(); pair != font.kerning.rend(); ++pair)
        if (pair->first < kCodes && pair->second < kCodes)
            kerning[std::size_t(pair->first) * kCodes + pair->second] = pair->amount;
}
