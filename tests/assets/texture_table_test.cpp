/*
 * Checks the engine's texture table against real OpenGL textures: which entry a load takes, what
 * the entry records and what the GL object behind it holds. Tests write small images, load or
 * create textures through the engine and read sizes, parameters and texels back from the texture
 * bound at that moment. The filter mode, its anisotropic and trilinear switches and the size limit
 * live in the engine and take effect at upload, so they must be set before a load. Names are
 * shared: loading a known name returns its existing entry, which is why tests use a new name or
 * release the old one when they need a fresh upload.
 */
#include "assets/texture_table.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "assets/image_fixtures.h"
#include "assets/image_reader.h"
#include "core/engine.h"
#include "platform/gl_extensions.h"
#include "support/script_poster.h"

namespace {
// Entry 0 is normally the font's; tests keep it taken so that 0 only ever means failure.
struct TextureTest : GlEngineFixture {
    void SetUp() override {
        GlEngineFixture::SetUp();
        // Without an engine from the base fixture there is no table to prepare, and the next line
        // would dereference null.
        if (!engine) return;
        // The entry is marked as taken but gets no GL texture, so its glName stays 0 and a first
        // load lands in entry 1.
        TextureEntry& font = engine->textures.entries[0];
        font.inUse = true;
        std::strcpy(font.name, "font");
    }
    // Counts the font as well: 1 means that nothing has been loaded.
    int InUse() const {
        int count = 0;
        for (const TextureEntry& entry : engine->textures.entries) count += entry.inUse ? 1 : 0;
        return count;
    }
    const TextureEntry& Entry(int index) const { return engine->textures.entries[index]; }
    // Has to come before LevelWidth, LevelHeight, Parameter and 2D reads with Texels, which query
    // whatever texture is bound.
    void Bind(int index) { glBindTexture(GL_TEXTURE_2D, Entry(index).glName); }
};

// A level that was never uploaded reports 0, which lets tests use level 1 to see whether mipmaps
// exist.
GLint LevelWidth(int level) {
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    return width;
}

GLint LevelHeight(int level) {
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    return height;
}

GLint Parameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// Reads level 0 of the bound texture. The caller must pass its true size, since glGetTexImage
// writes the whole level whatever the vector holds.
std::vector<std::uint8_t> Texels(GLenum target, int width, int height, GLenum format, int components) {
    std::vector<std::uint8_t> texels(std::size_t(width) * height * components);
    // Packs rows without padding. With GL's default of 4, a row of 25 RGB texels would take 76
    // bytes instead of 75 and run past the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, 0, format, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}
}

TEST_F(TextureTest, LoadedSizesArePowersOfTwoWithinTheLimit) {
    struct Case { const char* name; int width, height, limit, expectedWidth, expectedHeight; };
    // Sides go down to a power of two but not below 64: 300 by 200 becomes 256 by 128, and 40
    // becomes 64. A limit of 0 sets no cap here, while 128 caps each side by itself, so 512 by 256
    // ends up square.
    const Case cases[] = {
        {"wide", 300, 200, 0, 256, 128}, {"small", 40, 40, 0, 64, 64},
        {"strip", 5000, 100, 0, 4096, 64}, {"limited", 512, 256, 128, 128, 128},
    };
    // Mode 1 with both switches off stays mode 1 through an upload, which leaves plain linear
    // filtering without mipmaps.
    engine->textureFilter = 1;
    engine->anisotropic = engine->trilinear = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Write(std::string(c.name) + ".png", c.width, c.height, 24, GradientFill()));
        engine->textureSizeLimit = static_cast<std::int16_t>(c.limit);
        const int index = LoadTexture(*engine, c.name, GL_REPEAT);
        ASSERT_GT(index, 0);
        EXPECT_EQ(Entry(index).width, c.expectedWidth);
        EXPECT_EQ(Entry(index).height, c.expectedHeight);
        EXPECT_EQ(Entry(index).components, 3);
        EXPECT_STREQ(Entry(index).name, c.name);
        Bind(index);
        // The entry's recorded size must match what GL really stores, not the size of the image
        // file.
        EXPECT_EQ(LevelWidth(0), c.expectedWidth);
        EXPECT_EQ(LevelHeight(0), c.expectedHeight);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureTest, NameFoundWithPngAppendedLoadsOnceAndIsShared) {
    ASSERT_TRUE(Write("brick.png", 64, 64, 24, SolidFill(200, 100, 50)));
    const int index = LoadTexture(*engine, "brick", GL_REPEAT);
    // The lowest free entry is used, which is 1 because the font holds 0.
    ASSERT_EQ(index, 1);
    EXPECT_STREQ(Entry(index).name, "brick");
    EXPECT_EQ(FindTexture(*engine, "brick"), index);
    // Lookup is case-sensitive and answers -1 for an unknown name, unlike a load, which answers 0
    // on failure.
    EXPECT_EQ(FindTexture(*engine, "Brick"), -1);
    // Gone from disk: a second load must not read it again.
    std::filesystem::remove(dir / "brick.png");
    EXPECT_EQ(LoadTexture(*engine, "brick", GL_CLAMP), index);
    // The font and one brick: the second load took no entry of its own.
    EXPECT_EQ(InUse(), 2);
    Bind(index);
    EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);   // keeps its first wrap mode
}

TEST_F(TextureTest, WrapModesWithClampTakenAsClampToEdge) {
    struct Case { const char* name; int wrap, expected; };
    // Under linear filtering GL_CLAMP mixes the border colour into the outermost texels, while
    // GL_CLAMP_TO_EDGE stays within the image, so the two differ visibly at seams.
    const Case cases[] = {{"r", GL_REPEAT, GL_REPEAT}, {"c", GL_CLAMP, GL_CLAMP_TO_EDGE},
                          {"e", GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Write(std::string(c.name) + ".png", 64, 64, 24, SolidFill(1, 2, 3)));
        const int index = LoadTexture(*engine, c.name, c.wrap);
        ASSERT_GT(index, 0);
        Bind(index);
        EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_S), c.expected);
        EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_T), c.expected);
    }
}

TEST_F(TextureTest, ThirtyTwoBitImagesRecordFourComponents) {
    ASSERT_TRUE(Write("glass.png", 64, 64, 32, SolidFill(10, 20, 30, 128)));
    ASSERT_TRUE(Write("grey.png", 64, 64, 8, SolidFill(90, 0, 0)));
    const int glass = LoadTexture(*engine, "glass", GL_REPEAT);
    const int grey = LoadTexture(*engine, "grey", GL_REPEAT);
    ASSERT_GT(glass, 0);
    ASSERT_GT(grey, 0);
    EXPECT_EQ(Entry(glass).components, 4);
    // Components follow the bit depth of the file: 8 bits give 1, 24 give 3 and 32 give 4.
    EXPECT_EQ(Entry(grey).components, 1);
    Bind(glass);
    const std::vector<std::uint8_t> texels = Texels(GL_TEXTURE_2D, 64, 64, GL_RGBA, 4);
    // Red 10 comes first and blue 30 third; with the channels reversed the two would trade places.
    EXPECT_EQ(texels[0], 10);
    EXPECT_EQ(texels[2], 30);
    EXPECT_EQ(texels[3], 128);
}

// A failed load must return 0 and leave neither a taken entry nor a GL name behind, whether the
// file is absent, is no image or stops halfway.
TEST_F(TextureTest, FailedLoadsLeaveNothingInTheTable) {
    const std::uint8_t garbage[] = "not an image";
    WriteBytes(dir / "garbage.png", garbage, sizeof garbage);
    ASSERT_TRUE(Write("whole.png", 64, 64, 24, GradientFill()));
    const std::vector<std::uint8_t> bytes = ReadBytes(dir / "whole.png");
    // Half the bytes keep the start of a real image, so reading gets further than with plain
    // garbage before it fails.
    WriteBytes(dir / "cut.png", bytes.data(), bytes.size() / 2);
    for (const char* name : {"missing", "garbage", "cut"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadTexture(*engine, name, GL_REPEAT), 0);
        EXPECT_EQ(LoadBumpPair(*engine, name), 0);
        EXPECT_EQ(InUse(), 1);
        // The font's entry passes too, since the fixture gave it a name but no GL texture.
        for (const TextureEntry& entry : engine->textures.entries) EXPECT_EQ(entry.glName, 0u);
    }
    // A name this long must fail like a missing file, and without raising a GL error.
    const std::string tooLong(300, 'a');
    EXPECT_EQ(LoadTexture(*engine, tooLong.c_str(), GL_REPEAT), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureTest, FullTableOrNoContextGivesZero) {
    ASSERT_TRUE(Write("late.png", 64, 64, 24, SolidFill(1, 1, 1)));
    // Marking the entries is enough to fill the table: the search for a free one goes by the flag
    // and needs no textures.
    for (TextureEntry& entry : engine->textures.entries) entry.inUse = true;
    EXPECT_EQ(LoadTexture(*engine, "late", GL_REPEAT), 0);
    EXPECT_EQ(CreateTexture(*engine, nullptr, 64, 64, GL_REPEAT), 0);
    // Frees the table again, the font's entry included, so nothing after this line may rely on
    // entry 0 being taken.
    for (TextureEntry& entry : engine->textures.entries) entry.inUse = false;

    // This engine has no GL context of its own. It points at the folder that holds the image, so
    // the 0 does not come from a missing file.
    Engine headless;
    headless.dataPath = dir.path;
    EXPECT_EQ(LoadTexture(headless, "late", GL_REPEAT), 0);
    // Here 0 is an index, not a failure: this table has no font entry, and the refused load left
    // its first entry free.
    EXPECT_EQ(headless.textures.FreeEntry(), 0);
}

TEST_F(TextureTest, EachFilterModeSetsItsFiltersAndMipmaps) {
    struct Case { int mode; GLint minFilter, magFilter; float anisotropy; bool mipmaps; };
    // Modes 3, 4 and 6 are modes 1, 2 and 5 with anisotropy added. Mipmaps exist just where the
    // minifying filter reads them.
    const Case cases[] = {
        {0, GL_NEAREST, GL_NEAREST, 1.0f, false},
        {1, GL_LINEAR, GL_LINEAR, 1.0f, false},
        {2, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, 1.0f, true},
        {3, GL_LINEAR, GL_LINEAR, 2.0f, false},
        {4, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, 2.0f, true},   // anisotropyLevel 2
        {5, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 1.0f, true},
        {6, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 2.0f, true},
    };
    // Modes 3, 4 and 6 expect an anisotropy of 2, which the driver can report only with this
    // extension.
    ASSERT_TRUE(glExtensions.anisotropicFilter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new name for each mode: a repeated one would return the earlier texture with the
        // filters of its own upload.
        const std::string name = "mode" + std::to_string(c.mode);
        ASSERT_TRUE(Write(name + ".png", 64, 64, 24, GradientFill()));
        SetFilterMode(*engine, c.mode);
        const int index = LoadTexture(*engine, name.c_str(), GL_REPEAT);
        ASSERT_GT(index, 0);
        EXPECT_EQ(engine->textureFilter, c.mode);
        Bind(index);
        EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), c.minFilter);
        EXPECT_EQ(Parameter(GL_TEXTURE_MAG_FILTER), c.magFilter);
        GLfloat anisotropy = 0.0f;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        EXPECT_FLOAT_EQ(anisotropy, c.anisotropy);
        // Level 1 of a 64 texel image is 32 wide when mipmaps were built and 0 when they were not.
        EXPECT_EQ(LevelWidth(1), c.mipmaps ? 32 : 0);
        GLint envMode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
        EXPECT_EQ(envMode, GL_MODULATE);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The command stores 2 in place of 9 and turns both switches off, so the following load has
// nothing to adjust. A 9 written straight into the engine would stay 9 through an upload, as the
// test below shows.
TEST_F(TextureTest, TfilterNineBehavesAsTwo) {
    int result = -1;
    EXPECT_EQ(RunCommand(*engine, kClassScene, "tfilter", {9}, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(engine->textureFilter, 2);
    EXPECT_EQ(engine->anisotropic, 0);
    EXPECT_EQ(engine->trilinear, 0);
    ASSERT_TRUE(Write("nine.png", 64, 64, 24, GradientFill()));
    const int index = LoadTexture(*engine, "nine", GL_REPEAT);
    ASSERT_GT(index, 0);
    EXPECT_EQ(engine->textureFilter, 2);
    Bind(index);
    EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(LevelWidth(1), 32);
}

// An upload rewrites the stored mode to agree with the switches. Trilinear on forces 5, or 6 with
// anisotropy. With trilinear off, anisotropy raises 1 to 3, 2 to 4 and 5 to 6, and its absence
// lowers them again. Trilinear off does not take a mode out of 5 or 6, and with it off, 0 stays 0.
TEST_F(TextureTest, UploadNormalisesTheModeAgainstTheSwitches) {
    struct Case { int mode; std::uint8_t anisotropic, trilinear; int expected; };
    const Case cases[] = {
        {6, 0, 1, 5}, {5, 1, 1, 6}, {0, 0, 1, 5}, {3, 0, 0, 1}, {4, 0, 0, 2}, {6, 0, 0, 5},
        {1, 1, 0, 3}, {2, 1, 0, 4}, {5, 1, 0, 6}, {0, 1, 0, 0}, {0, 0, 0, 0}, {9, 0, 0, 9},
    };
    const std::uint8_t pixel[4 * 4 * 3] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " a" << int(c.anisotropic) << " t" << int(c.trilinear));
        engine->textureFilter = c.mode;
        engine->anisotropic = c.anisotropic;
        engine->trilinear = c.trilinear;
        // Set afresh for each row because Upload takes both by reference and may change them.
        int width = 4, height = 4;
        Upload(*engine, pixel, 3, GL_RGB, width, height, GL_TEXTURE_2D);
        EXPECT_EQ(engine->textureFilter, c.expected);
    }
}

// The first upload stores 5 over the initial 6, and the second starts from that 5 and keeps it;
// the original choice is not remembered.
TEST_F(TextureTest, WithoutAnisotropyModeSixBecomesFiveForGood) {
    // What start-up leaves when the driver lacks anisotropic filtering.
    engine->anisotropic = 0;
    engine->anisotropyLevel = 0;
    ASSERT_EQ(engine->textureFilter, 6);
    ASSERT_TRUE(Write("first.png", 64, 64, 24, GradientFill()));
    ASSERT_TRUE(Write("second.png", 64, 64, 24, GradientFill()));
    const int first = LoadTexture(*engine, "first", GL_REPEAT);
    ASSERT_GT(first, 0);
    EXPECT_EQ(engine->textureFilter, 5);
    EXPECT_GT(LoadTexture(*engine, "second", GL_REPEAT), 0);
    EXPECT_EQ(engine->textureFilter, 5);
    Bind(first);
    EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    GLfloat anisotropy = 0.0f;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    // 1 is GL's own default, so no anisotropy was requested for this texture.
    EXPECT_FLOAT_EQ(anisotropy, 1.0f);
}

TEST_F(TextureTest, UploadSqueezesToTheLimitWithoutKeepingTheAspect) {
    struct Case { int width, height, limit, components; };
    // Once a side exceeds the limit, both sides become the limit: 100 by 50 with 64 gives 64 by
    // 64, and 200 by 10 with 33 even stretches the height from 10 to 33. The limit need not be a
    // power of two.
    const Case cases[] = {{100, 50, 64, 3}, {101, 51, 75, 3}, {64, 32, 25, 1}, {200, 10, 33, 4}};
    engine->textureFilter = 1;
    engine->anisotropic = engine->trilinear = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " limit " << c.limit);
        // With one value throughout, scaling cannot alter it, so a different texel afterwards
        // means that pixels were read or written in the wrong place.
        std::vector<std::uint8_t> pixels(std::size_t(c.width) * c.height * c.components, 77);
        engine->textureSizeLimit = static_cast<std::int16_t>(c.limit);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        // Upload gets no texture name, just a target, so the texture to fill must be bound first.
        glBindTexture(GL_TEXTURE_2D, texture);
        int width = c.width, height = c.height;
        Upload(*engine, pixels.data(), c.components, ImageFormat(c.components), width, height, GL_TEXTURE_2D);
        // The caller's variables now hold the stored size, which is how a load learns what to
        // record in its entry.
        EXPECT_EQ(width, c.limit);
        EXPECT_EQ(height, c.limit);
        EXPECT_EQ(LevelWidth(0), c.limit);
        const std::vector<std::uint8_t> texels = Texels(GL_TEXTURE_2D, c.limit, c.limit, GL_RGBA, 4);
        EXPECT_EQ(texels[0], 77);
        EXPECT_EQ(texels[texels.size() - 4], 77);   // red of the last texel
        glDeleteTextures(1, &texture);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureTest, SwaptexExchangesNamesAndComponentsOnly) {
    // The images differ in width as well as in depth, so the checks can tell which fields moved
    // and which stayed.
    ASSERT_TRUE(Write("rgb.png", 128, 64, 24, SolidFill(1, 2, 3)));
    ASSERT_TRUE(Write("rgba.png", 64, 64, 32, SolidFill(4, 5, 6, 7)));
    const int a = LoadTexture(*engine, "rgb", GL_REPEAT);
    const int b = LoadTexture(*engine, "rgba", GL_REPEAT);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // Copies, not references: the comparisons below need the state from before the swaps.
    const TextureEntry before[2] = {Entry(a), Entry(b)};

    // Swapping an entry with itself must leave it identical byte for byte.
    EXPECT_EQ(RunCommand(*engine, kClassScene, "swaptex", {float(a), float(a)}), 0);
    EXPECT_EQ(std::memcmp(&Entry(a), &before[0], sizeof(TextureEntry)), 0);
    SwapTextureNames(*engine, a, 254);   // unused entry: nothing
    SwapTextureNames(*engine, a, 300);
    EXPECT_EQ(std::memcmp(&Entry(a), &before[0], sizeof(TextureEntry)), 0);

    // The names and component counts change places while GL names and sizes stay, so a lookup by
    // name now leads to the other image.
    EXPECT_EQ(RunCommand(*engine, kClassScene, "swaptex", {float(a), float(b)}), 0);
    EXPECT_STREQ(Entry(a).name, "rgba");
    EXPECT_STREQ(Entry(b).name, "rgb");
    EXPECT_EQ(Entry(a).components, 4);
    EXPECT_EQ(Entry(b).components, 3);
    EXPECT_EQ(Entry(a).glName, before[0].glName);
    EXPECT_EQ(Entry(a).width, 128);
    EXPECT_EQ(Entry(b).glName, before[1].glName);
    // The name "rgb" now finds entry b, whose GL texture still holds the 64 by 64 image with
    // alpha.
    EXPECT_EQ(FindTexture(*engine, "rgb"), b);
}

TEST_F(TextureTest, BumpPairHoldsHalfIntensityAndItsInverse) {
    // Entry 2 taken: the pair goes to the lowest two adjacent free entries, 3 and 4.
    engine->textures.entries[2].inUse = true;
    std::strcpy(engine->textures.entries[2].name, "other");
    engine->textureFilter = 1;
    engine->anisotropic = engine->trilinear = 0;
    // Red grows with x, green falls with y and blue is constant, so a mixed-up row, column or
    // channel gives a wrong value.
    auto fill = [](int x, int y) {
        const std::uint8_t v = std::uint8_t(x * 4);
        return std::array<std::uint8_t, 4>{v, std::uint8_t(255 - y), 128, 255};
    };
    ASSERT_TRUE(Write("rock_BUMP.png", 64, 64, 24, fill));
    const int bump = LoadBumpPair(*engine, "rock_BUMP");
    ASSERT_EQ(bump, 3);
    EXPECT_EQ(InvertedBumpIndex(bump), 4);
    for (int index : {3, 4}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(Entry(index).inUse);
        // One component is recorded although the file has 24 bits and the texture holds three
        // different channels.
        EXPECT_EQ(Entry(index).components, 1);
        EXPECT_STREQ(Entry(index).name, "rock_BUMP");
        EXPECT_EQ(Entry(index).width, 64);
        Bind(index);
        const std::vector<std::uint8_t> texels = Texels(GL_TEXTURE_2D, 64, 64, GL_RGB, 3);
        for (int y : {0, 40})
            for (int x : {0, 17, 63}) {
                const std::array<std::uint8_t, 4> source = fill(x, y);
                const std::uint8_t* texel = &texels[(std::size_t(y) * 64 + x) * 3];
                for (int channel = 0; channel < 3; ++channel) {
                    // At x 17 and y 40 red is 68: entry 3 holds half of it, 34, and entry 4 half
                    // of 255 - 68, which is 93.5. The tolerance of 1 allows for such halves being
                    // rounded either way.
                    const int value = index == 3 ? source[channel] : 255 - source[channel];
                    EXPECT_NEAR(texel[channel], value / 2.0, 1.0) << "x " << x << " y " << y << " channel " << channel;
                }
            }
    }
    // Both entries carry the same name; the lookup returns the lower one, which is the bump
    // itself, and the inverse is reached by adding 1.
    EXPECT_EQ(FindTexture(*engine, "rock_BUMP"), 3);
    EXPECT_EQ(LoadBumpPair(*engine, "rock_BUMP"), 3);
    // The scales are back to 1: a later upload stores full intensity.
    ASSERT_TRUE(Write("plain.png", 64, 64, 24, SolidFill(200, 200, 200)));
    Bind(LoadTexture(*engine, "plain", GL_REPEAT));
    // A scale of one half left over from the pair would give about 100 here.
    EXPECT_EQ(Texels(GL_TEXTURE_2D, 64, 64, GL_RGB, 3)[0], 200);
}

// The inverse sits one entry above its bump. Index 254 is the last entry, so the answer is 0 for
// none instead of 255, which lies outside the table.
TEST(TextureIndexes, InvertedBumpOfTheLastEntryIsNone) {
    struct Case { int bump, expected; };
    const Case cases[] = {{1, 2}, {100, 101}, {253, 254}, {254, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bump);
        EXPECT_EQ(InvertedBumpIndex(c.bump), c.expected);
    }
}

TEST_F(TextureTest, CreateTextureNamesItsEntryAfterItsIndex) {
    std::vector<std::uint8_t> pixels(64 * 32 * 3);
    // Every third byte, the red one, is 250 and the rest are 5, so texels read back in a different
    // channel order would show.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i % 3 == 0 ? 250 : 5);
    engine->textureFilter = 1;
    engine->anisotropic = engine->trilinear = 0;
    const int index = CreateTexture(*engine, pixels.data(), 64, 32, GL_CLAMP);
    ASSERT_EQ(index, 1);
    // A texture made from pixels has no file name; it is called "BUF" followed by its index, here
    // 1.
    EXPECT_STREQ(Entry(index).name, "BUF1");
    EXPECT_EQ(Entry(index).components, 3);
    EXPECT_EQ(Entry(index).width, 64);
    EXPECT_EQ(Entry(index).height, 32);
    Bind(index);
    EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    const std::vector<std::uint8_t> texels = Texels(GL_TEXTURE_2D, 64, 32, GL_RGB, 3);
    EXPECT_EQ(texels[0], 250);
    EXPECT_EQ(texels[1], 5);
}

TEST_F(TextureTest, SquareTargetsFollowTheSmallerWindowSide) {
    struct Case { int width, height; bool cube; int edge; };
    // The edge is the largest power of two within the smaller side, but at least 64: 200 gives
    // 128, 800 gives 512, and 40 gives 64 even though that is larger than the window.
    const Case cases[] = {{300, 200, false, 128}, {1200, 800, false, 512}, {50, 40, true, 64}, {1200, 800, true, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.cube ? " cube" : " 2D"));
        engine->width = static_cast<std::int16_t>(c.width);
        engine->height = static_cast<std::int16_t>(c.height);
        // Restores mode 6 and derives the switches from it, so the checks after the recreation
        // start from a known state.
        SetFilterMode(*engine, 6);
        int index = 5;
        ASSERT_TRUE(Write("old.png", 64, 64, 24, SolidFill(1, 1, 1)));
        // Puts an ordinary texture into entry 1, so that the recreation has something to replace.
        ASSERT_EQ(LoadTexture(*engine, "old", GL_REPEAT), 1);
        const GLuint oldName = Entry(1).glName;
        index = 1;
        ASSERT_TRUE(RecreateSquareTarget(*engine, index, c.cube));
        EXPECT_EQ(index, 1);
        // GL may hand the freed number out again. An equal name therefore proves nothing, and the
        // failure is an old name that is still alive beside a different new one.
        EXPECT_FALSE(glIsTexture(oldName) && oldName != Entry(1).glName);
        EXPECT_TRUE(Entry(1).inUse);
        EXPECT_STREQ(Entry(1).name, "BUF1");
        EXPECT_EQ(Entry(1).components, 3);
        EXPECT_EQ(Entry(1).width, c.edge);
        EXPECT_EQ(Entry(1).height, c.edge);
        // The filter mode is back, switches re-derived from it.
        EXPECT_EQ(engine->textureFilter, 6);
        EXPECT_EQ(engine->anisotropic, 1);
        EXPECT_EQ(engine->trilinear, 1);
        // Level sizes are asked of a single cube face, here the last of the six, while parameters
        // belong to the cube map as a whole and use its own target below.
        const GLenum target = c.cube ? GL_TEXTURE_CUBE_MAP_NEGATIVE_Z : GL_TEXTURE_2D;
        glBindTexture(c.cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, Entry(1).glName);
        GLint width = 0, minFilter = 0, wrap = 0;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexParameteriv(c.cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(c.cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(width, c.edge);
        // Mode 6 would read mipmaps; the target gets plain linear filtering, which needs level 0
        // alone.
        EXPECT_EQ(minFilter, GL_LINEAR);
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
        // Frees entry 1 for the next row, whose load of "old" must land there again.
        ReleaseTexture(*engine, 1);
        std::filesystem::remove(dir / "old.png");
    }
    // A variable because the index is passed by reference; 255 is one past the last entry and must
    // be refused.
    int outside = 255;
    EXPECT_FALSE(RecreateSquareTarget(*engine, outside, false));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureTest, TargetSizesRiseToSupportedPowersOfTwo) {
    struct Case { int size; bool fits; int expected; };
    // Sizes go up here, whereas loaded images go down: 65 becomes 128 and 1 becomes 64. Beyond
    // 4096 the answer is false and the caller's size stays as it was, so 4097 is not rounded.
    const Case cases[] = {{1, true, 64}, {64, true, 64}, {65, true, 128}, {1000, true, 1024},
                          {4096, true, 4096}, {4097, false, 4097}, {100000, false, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        int size = c.size;
        EXPECT_EQ(FitTargetSize(*engine, size), c.fits);
        EXPECT_EQ(size, c.expected);
    }
}

TEST_F(TextureTest, ReleaseClearsTheEntryAndFreesItsTexture) {
    ASSERT_TRUE(Write("gone.png", 64, 64, 24, SolidFill(1, 1, 1)));
    const int index = LoadTexture(*engine, "gone", GL_REPEAT);
    ASSERT_GT(index, 0);
    // Saved before the release, which sets the entry's own copy to 0.
    const GLuint name = Entry(index).glName;
    ASSERT_TRUE(glIsTexture(name));
    // Indexes outside the table, below and above, are ignored and must not disturb the entry that
    // is in use.
    ReleaseTexture(*engine, 255);
    ReleaseTexture(*engine, -1);
    ReleaseTexture(*engine, 1000);
    EXPECT_TRUE(Entry(index).inUse);
    ReleaseTexture(*engine, index);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_FALSE(Entry(index).inUse);
    // With name, flag and GL name cleared, the entry counts as free again and the lookup below no
    // longer finds it.
    EXPECT_EQ(Entry(index).glName, 0u);
    EXPECT_STREQ(Entry(index).name, "");
    EXPECT_EQ(FindTexture(*engine, "gone"), -1);
}
