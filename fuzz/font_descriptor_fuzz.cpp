// Font descriptor bytes in: the tables hold no more records than the file had bytes for, and text
// laid out with the lookups built from the tables lands exactly where scanning the tables, glyph
// by glyph and pair by pair, puts it (duplicates, undrawable codes and extreme advances included).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hud/font_descriptor.h"
#include "hud/text_layout.h"

namespace {
void Fail(const char* what) {
    std::fprintf(stderr, "font descriptor: %s\n", what);
    std::abort();
}

// The left edge of every quad, found by scanning the tables for each character.
std::vector<std::int64_t> Scan(const FontDescriptor& font, const char* text) {
    std::vector<std::int64_t> lefts;
    std::int64_t pen = 0;
    for (const char* at = text; *at; ++at) {
        const signed char c = static_cast<signed char>(*at);
        for (const Glyph& g : font.glyphs) {
            if (g.id != c) continue;
            lefts.push_back(pen + g.xoffset);
            pen += g.xadvance;
            if (at[1] == '\0') continue;
            for (const KerningPair& pair : font.kerning)
                if (pair.first == c && pair.second == static_cast<signed char>(at[1])) {
                    pen += pair.amount;
                    break;
                }
        }
    }
    return lefts;
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FontDescriptor font;
    const bool found = ReadFontDescriptor(data, size, font);
    if (found == font.glyphs.empty()) Fail("the answer disagrees with the glyph table");
    if (font.glyphs.size() > size / 18 || font.kerning.size() > size / 6) Fail("more records than bytes");

    FontLayout layout;
    layout.Build(font, 256, 128);
    static const char kText[] = "AV To 1234 @56 Eye 0.30 Len -0.40 obj 7 pos 12 \x01\x7f\x80\xc8\xff wAVA";
    const std::vector<std::int64_t> scanned = Scan(font, kText);
    std::size_t next = 0;
    const int quads = LayoutText(layout, kText, [&](std::int64_t left, const PlacedGlyph&) {
        if (next >= scanned.size() || scanned[next] != left) Fail("the lookups place a glyph elsewhere than scanning");
        ++next;
    });
    if (quads < 0 || std::size_t(quads) != scanned.size()) Fail("the lookups find other glyphs than scanning");
    return 0;
}
