/*
 * Checks the reader that turns a binary font descriptor into glyphs, kerning pairs and a page
 * size. The first tests build their input in memory with DescriptorBytes and pass it through Read;
 * the FontDescriptorReal tests load descriptors from disk. Built files allow exact control of
 * block sizes, so damaged, truncated and oddly ordered input can be tried. The disk tests compare
 * version-3 files with a text descriptor of the same font and, where there is one, with a twin in
 * the older layout. Both sides then go through Drawable or an equal id test, because the version-3
 * reading drops what is not drawn.
 */
#include "hud/font_descriptor.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assets/data_file.h"
#include "hud/descriptor_bytes.h"

namespace {
// The negative xoffset makes a reader that treats the offsets as unsigned fail the comparison.
const Glyph kA = MakeGlyph('A', 0, 0, 10, 12, -1, 3, 11);
const Glyph kV = MakeGlyph('V', 12, 0, 9, 12, 0, 3, 10);

// The example every reader must get right: a 4-byte header, an info block of size 30 (26 bytes of
// content), a glyph block of size 40 (two glyphs) and a kerning block of size 10 (one pair).
std::vector<std::uint8_t> ExampleFile() {
    DescriptorBytes file;
    file.Filler(1, 26).Glyphs({kA, kV}).Kerning({{'A', 'V', -2}});
    return file.Bytes();
}

// Passes on the reader's own return value through `found`, which says whether glyphs were read;
// the tables come back either way.
FontDescriptor Read(const std::vector<std::uint8_t>& bytes, bool* found = nullptr) {
    FontDescriptor font;
    const bool glyphs = ReadFontDescriptor(bytes.data(), bytes.size(), font);
    if (found) *found = glyphs;
    return font;
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The glyph block of kA and kV without the file header, and its content alone.
std::vector<std::uint8_t> GlyphBlockOnly() {
    // The builder writes the four header bytes in its constructor, so they are cut off again here.
    // What is left is one type byte, the four-byte size and 36 bytes of glyphs.
    DescriptorBytes block;
    block.Glyphs({kA, kV});
    return std::vector<std::uint8_t>(block.Bytes().begin() + 4, block.Bytes().end());
}

std::vector<std::uint8_t> GlyphContent() {
    const std::vector<std::uint8_t> block = GlyphBlockOnly();
    // Drops the type byte and the four-byte size as well, so that a case can wrap the two records
    // in a block with a size of its own.
    return std::vector<std::uint8_t>(block.begin() + 5, block.end());
}
}

TEST(FontDescriptor, BlockWalkTable) {
    const std::vector<std::uint8_t> header = {'B', 'M', 'F', 2};
    const std::vector<std::uint8_t> glyphs = GlyphBlockOnly();
    const std::vector<std::uint8_t> content = GlyphContent();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t glyphs, pairs;
    };
    auto with = [](DescriptorBytes& file) { return file.Bytes(); };
    // Builder calls append to the same buffer, so each case that builds a file needs its own
    // builder; a shared one would carry blocks over into the next case. The last one has 3 in its
    // header but keeps the older layout.
    DescriptorBytes tooSmall, zero, negative, pastEnd, pastEndLater, unknown, remainder, twice, header3(3);
    // Sizes here include their own four bytes, so anything below 4 cannot be stepped over and ends
    // the walk. The overlong glyph block states 41, that is 37 bytes of content where 36 follow,
    // and gives no glyphs at all. The overlong kerning block states two pairs but holds one. In
    // the type 7 case the walk resumes right after the size: five of the six filler bytes pass as
    // a type and a size, and the sixth becomes a type whose size swallows the glyph block's type
    // byte.
    const Case cases[] = {
        {"the four-block example", ExampleFile(), 2, 1},
        {"nothing but the header", header, 0, 0},
        {"shorter than the header", {'B', 'M'}, 0, 0},
        {"empty file", {}, 0, 0},
        {"size 3 stops before the glyphs", with(tooSmall.RawBlock(1, 3, {0, 0, 0}).Glyphs({kA})), 0, 0},
        {"size 0 stops", with(zero.RawBlock(3, 0, {}).Glyphs({kA})), 0, 0},
        {"negative size stops", with(negative.RawBlock(1, INT_MIN, {}).Glyphs({kA})), 0, 0},
        {"glyph block longer than the file", with(pastEnd.RawBlock(4, 4 + 2 * 18 + 1, content)), 0, 0},
        {"kerning past the end keeps the glyphs", with(pastEndLater.Glyphs({kA, kV}).RawBlock(5, 4 + 12, {1, 0, 2, 0, 3, 0})), 2, 0},
        // The bytes after an unknown block's size are the next block, whatever size it states.
        {"unknown type is not skipped", Concat({header, {9, 0xE8, 0x03, 0, 0}, glyphs}), 2, 0},
        {"unknown type with a huge size", Concat({header, {0, 0xFF, 0xFF, 0xFF, 0x7F}, glyphs}), 2, 0},
        {"unknown type's content read as blocks", with(unknown.Filler(7, 6).Glyphs({kA})), 0, 0},
        {"partial record ignored", with(remainder.Block(4, Concat({content, {1, 2, 3, 4, 5}})).Kerning({{'A', 'V', 1}})), 2, 1},
        {"a later glyph block replaces an earlier one", with(twice.Glyphs({kA, kV}).Glyphs({kV})), 1, 0},
        {"header version 3 with a glyph table reads as written", with(header3.Glyphs({kA, kV})), 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true so that the cases without glyphs prove the reader returned false.
        bool found = true;
        const FontDescriptor font = Read(c.bytes, &found);
        EXPECT_EQ(font.glyphs.size(), c.glyphs);
        EXPECT_EQ(font.kerning.size(), c.pairs);
        EXPECT_EQ(found, c.glyphs > 0);
    }
}

TEST(FontDescriptor, ExampleFieldsDecodeSignedAndUnsigned) {
    const FontDescriptor font = Read(ExampleFile());
    ASSERT_EQ(font.glyphs.size(), 2u);
    EXPECT_TRUE(SameGlyph(font.glyphs[0], kA));
    EXPECT_TRUE(SameGlyph(font.glyphs[1], kV));
    EXPECT_EQ(font.glyphs[0].xoffset, -1);
    ASSERT_EQ(font.kerning.size(), 1u);
    EXPECT_EQ(font.kerning[0].first, 'A');
    EXPECT_EQ(font.kerning[0].second, 'V');
    EXPECT_EQ(font.kerning[0].amount, -2);
    EXPECT_EQ(font.pageWidth, 0) << "no common block, no page size";
}

// Cut anywhere, the file gives the tables of the blocks that are wholly there and nothing else.
TEST(FontDescriptor, EveryTruncationKeepsOnlyWholeBlocks) {
    const std::vector<std::uint8_t> file = ExampleFile();
    // Header 4, info block 1 + 30, glyph block 1 + 40: the glyphs are complete at byte 76. The
    // kerning block adds 1 + 10 and ends the file at 87. The extra one in each block is the type
    // byte, which the size does not count.
    const std::size_t glyphsEnd = 4 + 31 + 41, kerningEnd = glyphsEnd + 11;
    ASSERT_EQ(file.size(), kerningEnd);
    // Runs from the empty file up to and including the full length, so both ends of each threshold
    // are tried.
    for (std::size_t length = 0; length <= file.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(length));
        const FontDescriptor font = Read(cut);
        EXPECT_EQ(font.glyphs.size(), length >= glyphsEnd ? 2u : 0u);
        EXPECT_EQ(font.kerning.size(), length >= kerningEnd ? 1u : 0u);
    }
}

TEST(FontDescriptor, CommonBlockGivesThePageSize) {
    DescriptorBytes file;
    file.Common(512, 256).Glyphs({kA});
    const FontDescriptor font = Read(file.Bytes());
    EXPECT_EQ(font.pageWidth, 512);
    EXPECT_EQ(font.pageHeight, 256);
    DescriptorBytes shortCommon;
    // Six bytes hold the line height, the base and the page width but not the page height. A
    // reader that took the width anyway would report 0x5A5A, 23130, instead of 0.
    shortCommon.Filler(2, 6).Glyphs({kA});
    EXPECT_EQ(Read(shortCommon.Bytes()).pageWidth, 0) << "too short to state a size";
}

TEST(FontDescriptor, Version3FilesAreReadInTheirOwnLayout) {
    const Glyph high = MakeGlyph(200, 0, 0, 5, 5, 0, 0, 6);
    const Glyph secondPage = MakeGlyph('B', 0, 0, 5, 5, 0, 0, 6, 1);
    // The first argument sets the header's version byte, the second the layout: ids of four bytes,
    // and block sizes that leave out their own field.
    DescriptorBytes v3(3, true);
    v3.Filler(1, 20).Common(256, 256).Filler(3, 9).Glyphs({kA, high, secondPage, kV}).Kerning(
        {{'A', 'V', -2}, {'A', 200, 5}, {'V', 'A', 1}});
    bool found = false;
    const FontDescriptor font = Read(v3.Bytes(), &found);
    EXPECT_TRUE(found);
    ASSERT_EQ(font.glyphs.size(), 2u) << "ids above 127 and other pages are never drawn";
    EXPECT_TRUE(SameGlyph(font.glyphs[0], kA));
    EXPECT_TRUE(SameGlyph(font.glyphs[1], kV));
    ASSERT_EQ(font.kerning.size(), 2u);
    EXPECT_EQ(font.kerning[0].amount, -2);
    EXPECT_EQ(font.kerning[1].first, 'V');
    EXPECT_EQ(font.pageWidth, 256);

    // The same bytes under another version number are read by the older layout alone.
    std::vector<std::uint8_t> relabelled = v3.Bytes();
    // Byte 3 is the version. The older layout takes the info block's size of 20 to include the
    // size field, so it resumes four bytes early, inside the filler, and never lines up with the
    // glyph block.
    relabelled[3] = 2;
    EXPECT_TRUE(Read(relabelled).glyphs.empty());
}

namespace {
std::string RealFontDir() { return std::string(KORVANE_TESTDATA_DIR) + "/fnt/"; }

// The result tells only whether the file could be read; callers check the tables themselves.
bool ReadReal(const std::string& name, FontDescriptor& font) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(RealFontDir() + name, bytes)) return false;
    ReadFontDescriptor(bytes.data(), bytes.size(), font);
    return true;
}

// The glyphs and pairs of a text descriptor ("char id=65 x=..." and "kerning first=..." lines).
void ReadTextDescriptor(const std::string& path, std::vector<Glyph>& glyphs, std::vector<KerningPair>& pairs) {
    // A file that cannot be opened leaves both lists empty, so the caller has to check for that
    // before comparing.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag, word;
        words >> tag;
        std::map<std::string, long> values;
        while (words >> word) {
            const std::size_t equals = word.find('=');
            // "x=12" is stored as 12 under "x"; words without an equals sign are passed over, and
            // text that is no number becomes 0. A key the line lacks also reads as 0 below.
            if (equals != std::string::npos) values[word.substr(0, equals)] = std::strtol(word.c_str() + equals + 1, nullptr, 10);
        }
        if (tag == "char")
            glyphs.push_back(MakeGlyph(std::uint16_t(values["id"]), std::uint16_t(values["x"]), std::uint16_t(values["y"]),
                                       std::uint16_t(values["width"]), std::uint16_t(values["height"]),
                                       std::int16_t(values["xoffset"]), std::int16_t(values["yoffset"]),
                                       std::int16_t(values["xadvance"]), std::uint8_t(values["page"])));
        // MakeGlyph sets the channel to 15, so the value from the file has to replace it
        // afterwards.
        if (tag == "char") glyphs.back().channel = std::uint8_t(values["chnl"]);
        if (tag == "kerning")
            pairs.push_back({std::uint16_t(values["first"]), std::uint16_t(values["second"]), std::int16_t(values["amount"])});
    }
}

// Repeats the version-3 reader's filter, ids up to 127 on page 0, and keeps the order, since the
// comparison goes index by index.
std::vector<Glyph> Drawable(const std::vector<Glyph>& glyphs) {
    std::vector<Glyph> kept;
    for (const Glyph& g : glyphs)
        if (g.id <= 127 && g.page == 0) kept.push_back(g);
    return kept;
}

void ExpectSameGlyphs(const std::vector<Glyph>& got, const std::vector<Glyph>& want) {
    // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test
    // carries on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(SameGlyph(got[i], want[i])) << "glyph " << i << " id " << want[i].id;
}
}

TEST(FontDescriptorReal, WrittenLayoutGivesTheListedCounts) {
    if (!std::filesystem::is_directory(RealFontDir())) GTEST_SKIP() << RealFontDir() << " is not there";
    struct Case {
        const char* file;
        std::size_t glyphs, pairs;
        int pageWidth;
    };
    const Case cases[] = {{"anton_a.fnt", 97, 3, 256}, {"lato32_a.fnt", 96, 590, 512}, {"arial32_a.fnt", 191, 91, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FontDescriptor font;
        ASSERT_TRUE(ReadReal(c.file, font));
        EXPECT_EQ(font.glyphs.size(), c.glyphs);
        EXPECT_EQ(font.kerning.size(), c.pairs);
        EXPECT_EQ(font.pageWidth, c.pageWidth);
        // The listed pages are square, so the width serves for both checks.
        EXPECT_EQ(font.pageHeight, c.pageWidth);
    }
}

TEST(FontDescriptorReal, Version3FilesMatchTheirTwinsFieldByField) {
    if (!std::filesystem::is_directory(RealFontDir())) GTEST_SKIP() << RealFontDir() << " is not there";
    struct Case {
        const char* v3;
        const char* twin;       // the same font in the written layout, or null
        const char* text;       // its text descriptor
    };
    const Case cases[] = {
        {"anton_a_v3.fnt", "anton_a.fnt", "anton_a_text.fnt"},
        {"lato32_a_v3.fnt", "lato32_a.fnt", "lato32_a_text.fnt"},
        {"arial32_v3_a.fnt", "arial32_a.fnt", "arial32_v3_a_text.fnt"},
        {"rs_medium_v3_a.fnt", nullptr, "rs_medium_v3_a_text.fnt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v3);
        FontDescriptor v3;
        ASSERT_TRUE(ReadReal(c.v3, v3));
        std::vector<Glyph> textGlyphs;
        std::vector<KerningPair> textPairs;
        ReadTextDescriptor(RealFontDir() + c.text, textGlyphs, textPairs);
        ASSERT_FALSE(textGlyphs.empty());
        ExpectSameGlyphs(v3.glyphs, Drawable(textGlyphs));
        std::size_t drawablePairs = 0;
        // Adds 1 for each pair whose two ids are both within 127; one id outside is enough to drop
        // the pair.
        for (const KerningPair& p : textPairs) drawablePairs += p.first <= 127 && p.second <= 127;
        EXPECT_EQ(v3.kerning.size(), drawablePairs);
        // Must come before the twin is loaded, because a null name cannot be made into a string.
        if (!c.twin) continue;
        FontDescriptor twin;
        ASSERT_TRUE(ReadReal(c.twin, twin));
        ExpectSameGlyphs(v3.glyphs, Drawable(twin.glyphs));
        EXPECT_EQ(v3.pageWidth, twin.pageWidth);
        EXPECT_EQ(v3.pageHeight, twin.pageHeight);
    }
}

TEST(FontDescriptorReal, BundledFontHasThePrintableCharactersAndKerning) {
    FontDescriptor font;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(std::string(KORVANE_SOURCE_DIR) + "/Data/font.fnt", bytes));
    ASSERT_TRUE(ReadFontDescriptor(bytes.data(), bytes.size(), font));
    // Codes 32 to 126 inclusive, 95 glyphs. Together with the id check below, this demands
    // ascending order without gaps or duplicates: index 0 is 32, index 94 is 126.
    ASSERT_EQ(font.glyphs.size(), std::size_t(126 - 32 + 1));
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
        const Glyph& g = font.glyphs[i];
        EXPECT_EQ(g.id, 32 + i);
        // A glyph may touch the right or bottom edge of the 256-pixel page but not cross it.
        EXPECT_LE(g.x + g.width, 256);
        EXPECT_LE(g.y + g.height, 256);
        EXPECT_GT(g.xadvance, 0);
    }
    EXPECT_FALSE(font.kerning.empty());
    EXPECT_EQ(font.pageWidth, 256);
    EXPECT_EQ(font.pageHeight, 256);
}
