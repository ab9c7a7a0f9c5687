/*
 * Checks the lookups that FontLayout builds against a plain reading of the descriptor. Layout
 * records the quads LayoutText reports, Scan works out the same quads by walking the glyph and
 * kerning lists, and the two must agree. Further tests pin kerning and texture coordinates to
 * fixed numbers, so that a mistake shared by both routes would still show.
 */
#include "hud/text_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hud/descriptor_bytes.h"

namespace {
struct Quad {
    std::int64_t left;
    std::int32_t yoffset, width, height;
    bool operator==(const Quad& o) const {
        return left == o.left && yoffset == o.yoffset && width == o.width && height == o.height;
    }
};

std::vector<Quad> Layout(const FontLayout& layout, const std::string& text) {
    std::vector<Quad> quads;
    const int count = LayoutText(layout, text.c_str(), [&](std::int64_t left, const PlacedGlyph& g) {
        quads.push_back({left, g.yoffset, g.width, g.height});
    });
    EXPECT_EQ(count, int(quads.size()));
    return quads;
}

// Text drawing as the tables read: for each character every glyph with its id, then the first
// pair of the character and the next one.
std::vector<Quad> Scan(const FontDescriptor& font, const std::string& text) {
    std::vector<Quad> quads;
    std::int64_t pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Codes of 128 or more turn negative: \xC8 is -56 here and cannot match the glyph with id
        // 200.
        const signed char c = static_cast<signed char>(text[i]);
        for (const Glyph& g : font.glyphs) {
            // The loop does not stop at the first match, so a glyph listed twice is drawn twice
            // and kerning is added after each. With AwkwardFont, "AV" puts the two A quads at 0
            // and 6 and V at 7: the pen goes 0 + 6 - 2 = 4, then 4 + 4 - 2 = 6, and V is offset by
            // 1.
            if (g.id != c) continue;
            quads.push_back({pen + g.xoffset, g.yoffset, g.width, g.height});
            pen += g.xadvance;
            if (font.kerning.empty() || i + 1 == text.size()) continue;
            for (const KerningPair& pair : font.kerning)
                if (pair.first == c && pair.second == static_cast<signed char>(text[i + 1])) {
                    pen += pair.amount;
                    break;
                }
        }
    }
    return quads;
}

// A font with the awkward cases: an id listed twice, ids that can never be drawn, two pairs for
// the same combination, pairs naming undrawable codes, a negative advance.
FontDescriptor AwkwardFont() {
    FontDescriptor font;
    // Cut to a byte, 0x141 would be 'A', so its glyph and its pair would disturb the quads if an
    // id were narrowed.
    font.glyphs = {MakeGlyph('A', 0, 0, 4, 8, 0, 0, 6), MakeGlyph('V', 8, 0, 4, 8, 1, 2, 6),
                   MakeGlyph('A', 16, 0, 3, 5, 2, 1, 4), MakeGlyph(200, 0, 16, 4, 4, 0, 0, 5),
                   MakeGlyph(0x141, 0, 16, 4, 4, 0, 0, 5), MakeGlyph('-', 24, 0, 2, 1, 0, 4, -3),
                   MakeGlyph(' ', 0, 0, 0, 0, 0, 0, 3), MakeGlyph('0', 32, 0, 4, 8, 0, 0, 5)};
    // The extreme amounts carry the pen far out and back: in "0-0" the quads start at 0, 32772 and
    // 1.
    font.kerning = {{'A', 'V', -2}, {'A', 'V', -7}, {'V', 'A', 1}, {200, 'A', 9}, {'A', 200, 9},
                    {'0', '-', 32767}, {'-', '0', -32768}, {'A', 0x141, 4}};
    return font;
}
}

TEST(TextLayout, LookupsGiveWhatScanningGives) {
    const FontDescriptor font = AwkwardFont();
    FontLayout layout;
    layout.Build(font, 64, 64);
    const std::string texts[] = {"AV", "VA", "AVA V-0-0", "A\xC8V", "\xC8", "", "A", "0-0-0-0-0-0",
                                 "\x41\x41\x56\x56", std::string("A\x01V"), "zzAzz"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Layout(layout, text), Scan(font, text));
    }
    // Every character and every pair of characters, including the codes no glyph can have.
    for (int a = 1; a < 256; ++a)
        for (int b = 1; b < 256; b += 7) {
            // Codes start at 1 because a zero would end the text. The closing 'A' shows whether
            // the pen is right after the second character.
            const std::string text = {char(a), char(b), 'A'};
            ASSERT_EQ(Layout(layout, text), Scan(font, text)) << a << " " << b;
        }
}

TEST(TextLayout, KerningDuplicatesAndUndrawableCodes) {
    FontDescriptor font;
    font.glyphs = {MakeGlyph('A', 0, 0, 4, 8, 0, 0, 6), MakeGlyph('V', 8, 0, 4, 8, 0, 0, 6)};
    FontLayout plain;
    plain.Build(font, 64, 64);
    font.kerning = {{'A', 'V', -2}, {'A', 'V', -5}};
    FontLayout kerned;
    kerned.Build(font, 64, 64);
    EXPECT_EQ(Layout(plain, "AV")[1].left, 6);
    // 6 - 2 = 4; the second pair would give 1.
    EXPECT_EQ(Layout(kerned, "AV")[1].left, 4) << "the first pair wins";
    EXPECT_EQ(Layout(kerned, "VA")[1].left, 6);
    const std::vector<Quad> skipped = Layout(kerned, "A\xC8V");
    ASSERT_EQ(skipped.size(), 2u) << "a code of 128 or more draws nothing";
    EXPECT_EQ(skipped[1].left, 6) << "and A is not kerned against it";
    EXPECT_TRUE(Layout(kerned, "BCD").empty()) << "characters without a glyph draw nothing";
}

// Texture coordinates are divided by the page size the descriptor states, else by the image's.
TEST(TextLayout, TextureCoordinatesFollowThePageSize) {
    FontDescriptor font;
    font.glyphs = {MakeGlyph('A', 16, 32, 8, 4, 0, 0, 9)};
    struct Case {
        const char* name;
        int pageWidth, pageHeight, imageWidth, imageHeight;
        float sLeft, sRight, tTop, tBottom;   // after the division by q
    };
    // Glyph positions count from the top of the page while t runs upward, hence 1 - 32 / 128 =
    // 0.75 at the glyph's top. In the second case the stated 128 counts, not the image's 64.
    const Case cases[] = {
        {"image size", 0, 0, 128, 128, 16 / 128.f, 24 / 128.f, 1 - 32 / 128.f, 1 - 36 / 128.f},
        {"stated page rescaled to 64", 128, 128, 64, 64, 16 / 128.f, 24 / 128.f, 1 - 32 / 128.f, 1 - 36 / 128.f},
        {"page wider than high", 256, 64, 256, 64, 16 / 256.f, 24 / 256.f, 1 - 32 / 64.f, 1 - 36 / 64.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        font.pageWidth = c.pageWidth;
        font.pageHeight = c.pageHeight;
        FontLayout layout;
        layout.Build(font, c.imageWidth, c.imageHeight);
        ASSERT_EQ(layout.glyphs.size(), 1u);
        const PlacedGlyph& g = layout.glyphs[0];
        // The stored coordinates share the divisor texQ, so they can be compared only after
        // dividing by it.
        EXPECT_FLOAT_EQ(g.sLeft / layout.texQ, c.sLeft);
        EXPECT_FLOAT_EQ(g.sRight / layout.texQ, c.sRight);
        EXPECT_FLOAT_EQ(g.tTop / layout.texQ, c.tTop);
        EXPECT_FLOAT_EQ(g.tBottom / layout.texQ, c.tBottom);
    }
    FontLayout untextured;
    // The whole descriptor is replaced, so the page size of the last case does not linger.
    untextured.Build(font = FontDescriptor{{MakeGlyph('A', 1, 1, 1, 1, 0, 0, 1)}, {}, 0, 0}, 0, 0);
    EXPECT_EQ(untextured.texQ, 1.0f) << "no image and no page size: nothing is sampled, nothing divides by 0";
}
