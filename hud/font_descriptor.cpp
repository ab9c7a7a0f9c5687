#include "hud/font_descriptor.h"

#include <utility>

#include "assets/byte_reader.h"

namespace {
enum BlockType { kInfoBlock = 1, kCommonBlock = 2, kPagesBlock = 3, kGlyphBlock = 4, kKerningBlock = 5 };

constexpr std::size_t kGlyphBytes = 18, kKerningBytes = 6;
constexpr std::size_t kGlyphBytesV3 = 20, kKerningBytesV3 = 10;
// Only codes 0..127 can ever match a character of the text, which is compared as signed 8-bit.
constexpr std::uint32_t kHighestDrawnId = 127;

// Common block: line height, base, then the page's width and height (both uint16).
void ReadPageSize(ByteReader content, FontDescriptor& font) {
    std::uint16_t width = 0, height = 0;
    if (content.Skip(4) && content.ReadU16(width) && content.ReadU16(height)) {
        font.pageWidth = width;
        font.pageHeight = height;
    }
}

// The fields after the id, shared by both layouts: x, y, width, height, offsets, advance, page,
// channel. The caller made sure the record's bytes are there.
void ReadGlyphFields(ByteReader& in, Glyph& glyph) {
    std::uint16_t raw[7] = {};
    in.ReadU16s(raw, 7);
    glyph.x = raw[0];
    glyph.y = raw[1];
    glyph.width = raw[2];
    glyph.height = raw[3];
    glyph.xoffset = static_cast<std::int16_t>(raw[4]);
    glyph.yoffset = static_cast<std::int16_t>(raw[5]);
    glyph.xadvance = static_cast<std::int16_t>(raw[6]);
    in.ReadU8(glyph.page);
    in.ReadU8(glyph.channel);
}

std::vector<Glyph> ReadGlyphs(ByteReader content) {
    std::vector<Glyph> glyphs(content.Left() / kGlyphBytes);
    for (Glyph& glyph : glyphs) {
        content.ReadU16(glyph.id);
        ReadGlyphFields(content, glyph);
    }
    return glyphs;
}

std::vector<KerningPair> ReadKerning(ByteReader content) {
    std::vector<KerningPair> pairs(content.Left() / kKerningBytes);
    for (KerningPair& pair : pairs) {
        std::uint16_t amount = 0;
        content.ReadU16(pair.first);
        content.ReadU16(pair.second);
        content.ReadU16(amount);
        pair.amount = static_cast<std::int16_t>(amount);
    }
    return pairs;
}

// The layout we write: sizes count their own four bytes, unknown types are not skipped.
void ReadBlocks(ByteReader in, FontDescriptor& font) {
    std::uint8_t type = 0;
    std::int32_t blockSize = 0;
    while (in.ReadU8(type) && in.ReadI32(blockSize)) {
        const bool known = type >= kInfoBlock && type <= kKerningBlock;
        if (!known) continue;   // its size is never used: the next block starts right here
        if (blockSize < 4 || std::size_t(blockSize) - 4 > in.Left()) return;
        const ByteReader content(in.data + in.pos, std::size_t(blockSize) - 4);
        in.Skip(content.size);
        if (type == kCommonBlock) ReadPageSize(content, font);
        if (type == kGlyphBlock) font.glyphs = ReadGlyphs(content);
        if (type == kKerningBlock) font.kerning = ReadKerning(content);
    }
}

std::vector<Glyph> ReadGlyphsV3(ByteReader content) {
    std::vector<Glyph> glyphs;
    glyphs.reserve(content.size / kGlyphBytesV3);
    std::uint32_t id = 0;
    while (content.Left() >= kGlyphBytesV3 && content.ReadU32(id)) {
        Glyph glyph;
        ReadGlyphFields(content, glyph);
        if (id > kHighestDrawnId || glyph.page != 0) continue;
        glyph.id = static_cast<std::uint16_t>(id);
        glyphs.push_back(glyph);
    }
    return glyphs;
}

std::vector<KerningPair> ReadKerningV3(ByteReader content) {
    std::vector<KerningPair> pairs;
    pairs.reserve(content.size / kKerningBytesV3);
    std::uint32_t first = 0, second = 0;
    std::uint16_t amount = 0;
    while (content.ReadU32(first) && content.ReadU32(second) && content.ReadU16(amount)) {
        if (first > kHighestDrawnId || second > kHighestDrawnId) continue;
        pairs.push_back({static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second),
                         static_cast<std::int16_t>(amount)});
    }
    return pairs;
}

// Version 3: sizes do not count the size field, and any block is skipped by its size.
void ReadBlocksV3(ByteReader in, FontDescriptor& font) {
    std::uint8_t type = 0;
    std::int32_t blockSize = 0;
    while (in.ReadU8(type) && in.ReadI32(blockSize)) {
        if (blockSize < 0 || std::size_t(blockSize) > in.Left()) return;
        const ByteReader content(in.data + in.pos, std::size_t(blockSize));
        in.Skip(content.size);
        if (type == kCommonBlock) ReadPageSize(content, font);
        if (type == kGlyphBlock) font.glyphs = ReadGlyphsV3(content);
        if (type == kKerningBlock) font.kerning = ReadKerningV3(content);
    }
}

bool SaysVersion3(const std::uint8_t* data, std::size_t size) {
    return size >= 4 && data[0] == 'B' && data[1] == 'M' && data[2] == 'F' && data[3] == 3;
}
}

bool ReadFontDescriptor(const std::uint8_t* data, std::size_t size, FontDescriptor& font) {
    FontDescriptor read;
    ByteReader in(data, size);
    if (!in.Skip(4)) {
        font = std::move(read);
        return false;
    }
    ReadBlocks(in, read);
    if (read.glyphs.empty() && SaysVersion3(data, size)) {
        read = FontDescriptor();
        ReadBlocksV3(in, read);
    }
    font = std::move(read);
    return !font.glyphs.empty();
}
