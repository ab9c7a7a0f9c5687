// make-font DIR [FONT_FILE]: renders the HUD font into DIR/font.png and DIR/font.fnt.
//
// The printable ASCII characters 32-126 of a TrueType font (DejaVu Sans from fonts-dejavu-core by
// default) are rendered with FreeType, anti-aliased, white on black, into one 256 x 256 greyscale
// page; the HUD adds the page onto the frame, so black is transparent. The descriptor is the
// binary layout the engine reads: a 4-byte header ("BMF" and version 2), then blocks of a type
// byte and an int32 size that counts its own four bytes: 1 info, 2 common, 3 pages, 4 glyphs of
// 18 bytes, 5 kerning pairs of 6 bytes taken from the font's kerning table.
//
// FreeType's rasteriser changes between versions, so the output is committed to Data/ and the
// build never remakes it. The font's licence is committed beside it (Data/font-LICENSE.txt).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <FreeImage.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/byte_reader.h"
#include "assets/data_file.h"
#include "tools/asset_kit.h"

namespace {
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kPage = 256;
constexpr int kFirstCode = 32, kLastCode = 126;
// Empty texels around each glyph, so that the smaller mipmap levels do not mix neighbours in.
constexpr int kPadding = 2;
// The largest size whose glyphs all fit on the page is used, starting here.
constexpr int kLargestSize = 32;

struct RenderedGlyph {
    int code = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    std::vector<std::uint8_t> coverage;   // width x height, rows from the top
};

struct RenderedFont {
    int pixelSize = 0, lineHeight = 0, base = 0;
    std::vector<RenderedGlyph> glyphs;
    std::vector<std::uint8_t> kerning;    // the kerning block's content
    int kerningPairs = 0;
};

int Pixels(FT_Pos value26_6) { return int((value26_6 + 32) >> 6); }

bool RenderGlyphs(FT_Face face, int pixelSize, RenderedFont& font) {
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) return false;
    font.pixelSize = pixelSize;
    font.base = Pixels(face->size->metrics.ascender);
    font.lineHeight = Pixels(face->size->metrics.height);
    font.glyphs.clear();
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER) != 0) return false;
        const FT_GlyphSlot slot = face->glyph;
        RenderedGlyph glyph;
        glyph.code = code;
        glyph.width = int(slot->bitmap.width);
        glyph.height = int(slot->bitmap.rows);
        glyph.xoffset = slot->bitmap_left;
        glyph.yoffset = font.base - slot->bitmap_top;   // down from the top of the line
        glyph.xadvance = Pixels(slot->advance.x);
        glyph.coverage.resize(std::size_t(glyph.width) * std::size_t(glyph.height));
        for (int row = 0; row < glyph.height; ++row)
            std::memcpy(&glyph.coverage[std::size_t(row) * std::size_t(glyph.width)],
                        slot->bitmap.buffer + std::ptrdiff_t(row) * slot->bitmap.pitch, std::size_t(glyph.width));
        font.glyphs.push_back(std::move(glyph));
    }
    return true;
}

// Rows of glyphs left to right, top to bottom; false when the page is too small.
bool Pack(RenderedFont& font) {
    int x = kPadding, y = kPadding, rowHeight = 0;
    for (RenderedGlyph& glyph : font.glyphs) {
        if (x + glyph.width + kPadding > kPage) {
            x = kPadding;
            y += rowHeight + kPadding;
            rowHeight = 0;
        }
        if (glyph.width + 2 * kPadding > kPage || y + glyph.height + kPadding > kPage) return false;
        glyph.x = x;
        glyph.y = y;
        x += glyph.width + kPadding;
        if (glyph.height > rowHeight) rowHeight = glyph.height;
    }
    return true;
}

// Every pair of the printable characters that the font's kerning table moves.
void ReadKerning(FT_Face face, RenderedFont& font) {
    if (!FT_HAS_KERNING(face)) return;
    ByteWriter pairs;
    for (int first = kFirstCode; first <= kLastCode; ++first) {
        const FT_UInt left = FT_Get_Char_Index(face, FT_ULong(first));
        for (int second = kFirstCode; second <= kLastCode; ++second) {
            FT_Vector delta{};
            const FT_UInt right = FT_Get_Char_Index(face, FT_ULong(second));
            if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) != 0) continue;
            const int amount = Pixels(delta.x);
            if (amount == 0) continue;
            pairs.U16(std::uint16_t(first));
            pairs.U16(std::uint16_t(second));
            pairs.U16(std::uint16_t(std::int16_t(amount)));
            ++font.kerningPairs;
        }
    }
    font.kerning = std::move(pairs.bytes);
}

void Block(ByteWriter& out, std::uint8_t type, const std::vector<std::uint8_t>& content) {
    out.U8(type);
    out.U32(std::uint32_t(content.size() + 4));   // the size counts its own four bytes
    out.bytes.insert(out.bytes.end(), content.begin(), content.end());
}

std::vector<std::uint8_t> Descriptor(const RenderedFont& font, const char* familyName) {
    ByteWriter out;
    for (std::uint8_t byte : {'B', 'M', 'F', '\x02'}) out.U8(byte);
    ByteWriter info;
    info.U16(std::uint16_t(font.pixelSize));
    info.U8(1);                              // smooth
    info.U8(0);                              // character set
    info.U16(100);                           // no vertical stretch
    info.U8(1);                              // no supersampling
    for (int side = 0; side < 4; ++side) info.U8(0);   // padding
    info.U8(kPadding);                       // spacing
    info.U8(kPadding);
    info.U8(0);                              // outline
    info.Text(familyName, std::strlen(familyName) + 1);
    Block(out, 1, info.bytes);
    ByteWriter common;
    common.U16(std::uint16_t(font.lineHeight));
    common.U16(std::uint16_t(font.base));
    common.U16(kPage);
    common.U16(kPage);
    common.U16(1);                           // pages
    common.U8(0);
    for (int channel = 0; channel < 4; ++channel) common.U8(0);
    Block(out, 2, common.bytes);
    ByteWriter pages;
    pages.Text("font.png", std::strlen("font.png") + 1);
    Block(out, 3, pages.bytes);
    ByteWriter glyphs;
    for (const RenderedGlyph& glyph : font.glyphs) {
        for (int value : {glyph.code, glyph.x, glyph.y, glyph.width, glyph.height}) glyphs.U16(std::uint16_t(value));
        for (int value : {glyph.xoffset, glyph.yoffset, glyph.xadvance}) glyphs.U16(std::uint16_t(std::int16_t(value)));
        glyphs.U8(0);                        // page
        glyphs.U8(15);                       // all channels
    }
    Block(out, 4, glyphs.bytes);
    Block(out, 5, font.kerning);
    return out.bytes;
}

bool WritePage(const RenderedFont& font, const std::string& dir) {
    Image page(kPage, kPage, 1);
    for (const RenderedGlyph& glyph : font.glyphs)
        for (int row = 0; row < glyph.height; ++row)
            for (int column = 0; column < glyph.width; ++column) {
                const double value = glyph.coverage[std::size_t(row) * std::size_t(glyph.width) + std::size_t(column)] / 255.0;
                // The image's rows are stored bottom first.
                page.At(glyph.x + column, kPage - 1 - (glyph.y + row)) = {value, value, value};
            }
    return SaveImage(page, dir, "font", false);
}

bool MakeFont(FT_Face face, const std::string& dir) {
    RenderedFont font;
    int size = kLargestSize;
    while (size > 0 && !(RenderGlyphs(face, size, font) && Pack(font))) --size;
    if (size == 0) {
        std::fprintf(stderr, "make-font: the characters do not fit on a %d x %d page at any size\n", kPage, kPage);
        return false;
    }
    ReadKerning(face, font);
    if (!WritePage(font, dir)) return false;
    if (!WriteFileAtomically(dir + "font.fnt", Descriptor(font, face->family_name ? face->family_name : ""))) {
        std::fprintf(stderr, "make-font: %sfont.fnt: cannot write the font descriptor\n", dir.c_str());
        return false;
    }
    std::printf("make-font: %s %s at %d pixels: %zu glyphs, %d kerning pairs, line height %d\n",
                face->family_name ? face->family_name : "?", face->style_name ? face->style_name : "", size,
                font.glyphs.size(), font.kerningPairs, font.lineHeight);
    return true;
}
}

int main(int argc, char** argv) {
    toolName = "make-font";
    if (argc < 2 || argc > 3 || !std::strcmp(argv[1], "--help")) {
        std::fprintf(stderr, "usage: make-font DIR [FONT_FILE]\n"
                             "Renders the HUD font into DIR/font.png and DIR/font.fnt (Data/ in the repository)\n"
                             "from FONT_FILE, by default %s.\n",
                     kDefaultFont);
        return argc == 2 ? 0 : 2;
    }
    std::string dir = argv[1];
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "make-font: %s: not a directory\n", dir.c_str());
        return 1;
    }
    const char* fontFile = argc == 3 ? argv[2] : kDefaultFont;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "make-font: cannot start FreeType\n");
        return 1;
    }
    if (FT_New_Face(library, fontFile, 0, &face) != 0) {
        std::fprintf(stderr, "make-font: %s: cannot read the font (is fonts-dejavu-core installed?)\n", fontFile);
        FT_Done_FreeType(library);
        return 1;
    }
    FreeImage_Initialise(FALSE);
    const bool made = MakeFont(face, dir);
    FreeImage_DeInitialise();
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return made ? 0 : 1;
}
