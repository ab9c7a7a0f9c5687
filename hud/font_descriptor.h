#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The binary font descriptor "font.fnt": which part of the font image each character is and how
// it is placed on the line. Pure data; the GL side is hud/font.h.

// One character of the font, as the descriptor stores it.
struct Glyph {
    std::uint16_t id = 0;                 // character code
    std::uint16_t x = 0, y = 0;           // left and top edge in the font image, texels from the top
    std::uint16_t width = 0, height = 0;  // texels, and output units
    std::int16_t xoffset = 0;             // quad offset from the pen
    std::int16_t yoffset = 0;             // downward: text y grows toward the bottom of the line
    std::int16_t xadvance = 0;            // pen advance
    std::uint8_t page = 0, channel = 0;   // not used for drawing
};

// Extra pen movement after `first` when `second` follows it.
struct KerningPair {
    std::uint16_t first = 0, second = 0;
    std::int16_t amount = 0;
};

// What one descriptor gives: both tables in file order (duplicate ids and pairs kept, since each
// duplicate glyph draws and the first matching pair wins) and the page size its common block
// states, 0 x 0 when it states none.
struct FontDescriptor {
    std::vector<Glyph> glyphs;            // empty: no glyph table, no text
    std::vector<KerningPair> kerning;
    int pageWidth = 0, pageHeight = 0;
};

// Reads a descriptor. The layout we write and read (BMFont binary versions 1 and 2): a 4-byte
// header that is not looked at, then blocks of a type byte and an int32 size that counts its own
// four bytes. Types 1 (info) and 3 (pages) are skipped, 2 (common) gives the page size, 4 holds
// 18-byte glyphs, 5 holds 6-byte kerning pairs, and a later block of a type replaces an earlier
// one. The content of an unknown type is not skipped: the bytes after its size are read as the
// next block. Reading stops at a block whose size is below 4 or runs past the end; the tables of
// the complete blocks before it are kept.
// Files that say "BMF" version 3 and give no glyph table that way are read in the version-3
// layout that current tools write (sizes without the size field, 20-byte glyphs with 32-bit ids,
// 10-byte pairs); its glyphs and pairs that can never be drawn (ids above 127, pages other than
// the first) are left out.
// Returns true when a glyph table was found.
bool ReadFontDescriptor(const std::uint8_t* data, std::size_t size, FontDescriptor& font);
