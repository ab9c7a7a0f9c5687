#include "hud/font.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/skybox.h"
#include "hud/default_font.h"
#include "hud/font_descriptor.h"
#include "hud/hud_fixture.h"
#include "script/entity_class.h"
#include "support/script_poster.h"

namespace {
// 'A' and 'V' as 4 x 8 boxes advancing 6; 'B' moved by its offsets (3, 5).
std::vector<std::uint8_t> TwoLetterFont(bool kerned) {
    DescriptorBytes file;
    file.Filler(1, 20).Glyphs({MakeGlyph('A', 0, 0, 4, 8, 0, 0, 6), MakeGlyph('V', 8, 0, 4, 8, 0, 0, 6),
                               MakeGlyph('B', 16, 0, 4, 8, 3, 5, 6)});
    if (kerned) file.Kerning({{'A', 'V', -2}});
    return file.Bytes();
}

using FontTest = HudTest;

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}

TEST_F(FontTest, LettersLightTheirColumnsAndKerningClosesTheGap) {
    ASSERT_TRUE(WritePage());
    WriteDescriptor(TwoLetterFont(false));
    ASSERT_TRUE(Open());
    EXPECT_TRUE(engine->fontImageLoaded);
    EXPECT_EQ(engine->fontTexture, 0) << "the font takes entry 0 at start-up";
    struct Case {
        const char* text;
        bool kerned;
        const char* row;   // columns 0..11 of a row inside the glyphs
        int triangles;
    };
    const Case cases[] = {
        {"AV", false, "####..####..", 4},
        {"AV", true, "########....", 4},
        {"VA", true, "####..####..", 4},
        {"A\xC8V", true, "####..####..", 4},   // 200 draws nothing, and A is not kerned against it
        {"\xC8\xE9", true, "............", 0},
        {"xyz", true, "............", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.kerned ? " kerned" : ""));
        WriteDescriptor(TwoLetterFont(c.kerned));
        LoadFont(*engine);   // a reload
        PixelView();
        const SharedState before = SharedState::Now();
        engine->triangleCount = 0;
        DrawText(*engine, 0, 0, 0, 1, 1, c.text, 1, 1, 1, 1);
        before.ExpectSameNow(false);
        const auto frame = Frame();
        EXPECT_EQ(Row(frame, 4, 12), c.row);
        EXPECT_EQ(Row(frame, 8, 12), "............") << "8 rows high";
        EXPECT_EQ(engine->triangleCount, c.triangles);
    }
}

TEST_F(FontTest, OffsetsPositionAndScaleMoveTheQuad) {
    ASSERT_TRUE(WritePage());
    WriteDescriptor(TwoLetterFont(false));
    ASSERT_TRUE(Open());
    PixelView();
    DrawText(*engine, 10, 20, 0, 1, 1, "B", 1, 1, 1, 1);
    auto frame = Frame();
    // The quad spans x 13..16 and y 25..32 (offsets 3 and 5 from the pen at (10, 20)).
    for (int y = 22; y < 36; ++y)
        for (int x = 9; x < 20; ++x)
            EXPECT_EQ(Lit(frame, x, y), x >= 13 && x <= 16 && y >= 25 && y <= 32) << x << "," << y;
    PixelView();
    DrawText(*engine, 0, 0, 0, 2, 0.5f, "A", 1, 1, 1, 1);
    frame = Frame();
    EXPECT_EQ(Row(frame, 2, 10), "########..");
    EXPECT_FALSE(Lit(frame, 2, 4)) << "half height";
}

// The glyph rectangle is read from the top of the image: a page whose upper half is white and
// lower half black lights a glyph cut from the top and leaves one cut from the bottom dark.
TEST_F(FontTest, GlyphsSampleTheirOwnRectangleOfThePage) {
    ASSERT_TRUE(WriteImage(dir / "font.png", 64, 64, 8, [](int, int y) {
        const std::uint8_t v = y >= 32 ? 255 : 0;   // rows counted from the bottom
        return std::array<std::uint8_t, 4>{v, v, v, 255};
    }));
    DescriptorBytes file;
    file.Glyphs({MakeGlyph('T', 8, 4, 8, 8, 0, 0, 10), MakeGlyph('b', 8, 44, 8, 8, 0, 0, 10)});
    WriteDescriptor(file.Bytes());
    ASSERT_TRUE(Open());
    PixelView();
    DrawText(*engine, 0, 0, 0, 1, 1, "Tb", 1, 1, 1, 1);
    const auto frame = Frame();
    EXPECT_EQ(Row(frame, 4, 20), "########............");
}

TEST_F(FontTest, AFontImageWithoutItsDescriptorDrawsNothing) {
    ASSERT_TRUE(WritePage());
    ASSERT_TRUE(Open());
    EXPECT_TRUE(engine->fontImageLoaded);
    EXPECT_TRUE(engine->fontGlyphs.empty());
    PixelView();
    const SharedState before = SharedState::Now();
    engine->triangleCount = 0;
    DrawText(*engine, 0, 0, 0, 1, 1, "AV", 1, 1, 1, 1);
    before.ExpectSameNow();
    EXPECT_EQ(Row(Frame(), 4, 12), "............");
    EXPECT_EQ(engine->triangleCount, 0);
}

// A data folder without a font image gets the font built into the engine, image and descriptor
// together (a descriptor of the folder's own is not paired with it): entry 0 holds it and HUD
// text draws in every folder. The built-in font is the bundled one, byte for byte.
TEST_F(FontTest, AFolderWithoutAFontImageGetsTheBuiltInFont) {
    const std::vector<std::uint8_t> bundledImage = ReadAll(std::string(KORVANE_SOURCE_DIR) + "/Data/font.png");
    const std::vector<std::uint8_t> bundledDescriptor = ReadAll(std::string(KORVANE_SOURCE_DIR) + "/Data/font.fnt");
    ASSERT_FALSE(bundledImage.empty());
    EXPECT_EQ(std::vector<std::uint8_t>(kDefaultFontImage, kDefaultFontImage + kDefaultFontImageSize), bundledImage);
    EXPECT_EQ(std::vector<std::uint8_t>(kDefaultFontDescriptor, kDefaultFontDescriptor + kDefaultFontDescriptorSize),
              bundledDescriptor);
    EXPECT_EQ(std::vector<std::uint8_t>(kDefaultFontLicence, kDefaultFontLicence + kDefaultFontLicenceSize),
              ReadAll(std::string(KORVANE_SOURCE_DIR) + "/Data/font-LICENSE.txt"));
    FontDescriptor bundled;
    ASSERT_TRUE(ReadFontDescriptor(bundledDescriptor.data(), bundledDescriptor.size(), bundled));
    for (bool ownDescriptor : {false, true}) {
        SCOPED_TRACE(ownDescriptor ? "the folder has only font.fnt" : "the folder has no font files");
        if (ownDescriptor) WriteDescriptor(TwoLetterFont(false));
        if (engine) ShutdownEngine(std::move(engine));
        ASSERT_TRUE(Open());
        EXPECT_TRUE(engine->fontImageLoaded);
        EXPECT_EQ(engine->fontTexture, 0);
        EXPECT_TRUE(engine->textures.entries[0].inUse);
        EXPECT_STREQ(engine->textures.entries[0].name, "font");
        EXPECT_EQ(engine->fontGlyphs.size(), bundled.glyphs.size());
        PixelView();
        engine->triangleCount = 0;
        DrawText(*engine, 0, 0, 0, 1, 1, "HUD", 1, 1, 1, 1);
        EXPECT_EQ(engine->triangleCount, 6);
        const auto frame = Frame();
        int lit = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x) lit += Lit(frame, x, y) ? 1 : 0;
        EXPECT_GT(lit, 20) << "the letters are drawn from the font image";
        EXPECT_LT(lit, 48 * 32 / 2) << "as letters, not as filled boxes";
    }
}

// Names written for a case-insensitive file system are found.
TEST_F(FontTest, FontFilesAreFoundWhateverTheirCase) {
    ASSERT_TRUE(WritePage("FONT.PNG"));
    WriteDescriptor(TwoLetterFont(false), "Font.FNT");
    ASSERT_TRUE(Open());
    EXPECT_TRUE(engine->fontImageLoaded);
    EXPECT_EQ(engine->fontGlyphs.size(), 3u);
}

TEST_F(FontTest, CleanupDropsTheFontForGood) {
    ASSERT_TRUE(WritePage());
    WriteDescriptor(TwoLetterFont(true));
    ASSERT_TRUE(Open());
    ASSERT_EQ(engine->fontGlyphs.size(), 3u);
    ASSERT_EQ(engine->fontKerning.size(), 1u);
    engine->Cleanup();
    EXPECT_TRUE(engine->fontGlyphs.empty());
    EXPECT_TRUE(engine->fontKerning.empty());
    EXPECT_FALSE(engine->textures.entries[0].inUse);
    PixelView();
    DrawText(*engine, 0, 0, 0, 1, 1, "AV", 1, 1, 1, 1);
    EXPECT_EQ(Row(Frame(), 4, 12), "............");
}

// With a font in entry 0, the script's images start at 1, where a model or a skybox can use
// them, in every data folder: with a font of its own, without one, or with only a descriptor.
TEST_F(FontTest, TheFirstScriptImageIsEntryOneInEveryFolder) {
    for (int folder = 0; folder < 3; ++folder) {
        SCOPED_TRACE(folder);
        if (folder == 0) {
            ASSERT_TRUE(WritePage());
            WriteDescriptor(BoxFont());
        } else {
            std::remove((dir / "font.png").c_str());
            if (folder == 2) std::remove((dir / "font.fnt").c_str());
        }
        for (const char* face : {"sky_top", "sky_bottom", "sky_left", "sky_right", "sky_back", "sky_front", "tiles"})
            ASSERT_TRUE(WriteImage(dir / (std::string(face) + ".png"), 64, 64, 24, SolidFill(90, 120, 200)));
        if (engine) ShutdownEngine(std::move(engine));
        ASSERT_TRUE(Open());
        int created = 0, loaded = -1;
        RunCommand(*engine, kClassNew, "cSkybox", {}, &created);
        ASSERT_EQ(created, 1);
        EXPECT_EQ(RunCommand(*engine, kClassSkybox, "sky", {}), 0) << "the skybox's top image counts as loaded";
        EXPECT_EQ(engine->skybox->faceTextures[0], 1);
        EXPECT_EQ(engine->skybox->faceTextures[5], 6);
        RunCommand(*engine, kClassLoad, "tiles", {}, &loaded);
        EXPECT_EQ(loaded, 7);
    }
}
