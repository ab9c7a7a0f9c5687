#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "assets/byte_reader.h"
#include "hud/font_descriptor.h"

// Font descriptors built byte by byte, in the layout the engine writes (block sizes count their
// own four bytes, 18-byte glyphs, 6-byte pairs) or in the version-3 layout of current tools.
struct DescriptorBytes {
    ByteWriter out;
    bool version3 = false;

    explicit DescriptorBytes(std::uint8_t version = 2, bool v3Layout = false) : version3(v3Layout) {
        for (std::uint8_t byte : {std::uint8_t('B'), std::uint8_t('M'), std::uint8_t('F'), version}) out.U8(byte);
    }
    // A block with its size as the layout states it.
    DescriptorBytes& Block(std::uint8_t type, const std::vector<std::uint8_t>& content) {
        return RawBlock(type, std::int32_t(content.size()) + (version3 ? 0 : 4), content);
    }
    // A block whose size field says `size`, whatever follows.
    DescriptorBytes& RawBlock(std::uint8_t type, std::int32_t size, const std::vector<std::uint8_t>& content) {
        out.U8(type);
        out.I32(size);
        out.bytes.insert(out.bytes.end(), content.begin(), content.end());
        return *this;
    }
    DescriptorBytes& Glyphs(std::initializer_list<Glyph> glyphs) {
        ByteWriter content;
        for (const Glyph& g : glyphs) {
            if (version3)
                content.U32(g.id);
            else
                content.U16(g.id);
            for (std::uint16_t value : {g.x, g.y, g.width, g.height}) content.U16(value);
            for (std::int16_t value : {g.xoffset, g.yoffset, g.xadvance}) content.U16(std::uint16_t(value));
            content.U8(g.page);
            content.U8(g.channel);
        }
        return Block(4, content.bytes);
    }
    DescriptorBytes& Kerning(std::initializer_list<KerningPair> pairs) {
        ByteWriter content;
        for (const KerningPair& p : pairs) {
            if (version3) {
                content.U32(p.first);
                content.U32(p.second);
            } else {
                content.U16(p.first);
                content.U16(p.second);
            }
            content.U16(std::uint16_t(p.amount));
        }
        return Block(5, content.bytes);
    }
    // The common block: line height, base, page width and height, pages, then five flag bytes.
    DescriptorBytes& Common(std::uint16_t pageWidth, std::uint16_t pageHeight) {
        ByteWriter content;
        for (std::uint16_t value : {std::uint16_t(32), std::uint16_t(26), pageWidth, pageHeight, std::uint16_t(1)})
            content.U16(value);
        for (int i = 0; i < 5; ++i) content.U8(0);
        return Block(2, content.bytes);
    }
    DescriptorBytes& Filler(std::uint8_t type, std::size_t bytes) {
        return Block(type, std::vector<std::uint8_t>(bytes, 0x5A));
    }
    const std::vector<std::uint8_t>& Bytes() const { return out.bytes; }
};

inline Glyph MakeGlyph(std::uint16_t id, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
                       std::int16_t xoffset, std::int16_t yoffset, std::int16_t xadvance, std::uint8_t page = 0) {
    Glyph g;
    g.id = id;
    g.x = x;
    g.y = y;
    g.width = width;
    g.height = height;
    g.xoffset = xoffset;
    g.yoffset = yoffset;
    g.xadvance = xadvance;
    g.page = page;
    g.channel = 15;
    return g;
}

inline bool SameGlyph(const Glyph& a, const Glyph& b) {
    return a.id == b.id && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           a.xoffset == b.xoffset && a.yoffset == b.yoffset && a.xadvance == b.xadvance && a.page == b.page &&
           a.channel == b.channel;
}
