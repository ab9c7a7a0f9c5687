/*
 * Writes six face images to disk, loads them with LoadCubeMap into a real GL context, and reads
 * back texels, table entries and filter settings. kSuffixes, kTargets and kMirrored are indexed by
 * the same face number, so their rows must stay in the same order. The fixture occupies texture
 * entry 0 before a test runs, so the first cube map lands in entry 1 and a result of 0 can mean
 * failure.
 */
#include "assets/cube_map.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "assets/image_fixtures.h"
#include "core/engine.h"
#include "support/script_poster.h"

namespace {
const char* const kSuffixes[6] = {"_right", "_left", "_top", "_bottom", "_back", "_front"};
const GLenum kTargets[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                            GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                            GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
const bool kMirrored[6] = {true, true, false, false, true, true};

// Every texel of every face distinct: red follows x, green y, blue names the face.
PixelFill FaceFill(int face) {
    return [face](int x, int y) {
        // For 64 x 64 faces the largest values are 63 * 4 = 252 and 5 * 40 = 200, so nothing wraps
        // in a byte and no two texels look alike.
        return std::array<std::uint8_t, 4>{std::uint8_t(x * 4), std::uint8_t(y * 4), std::uint8_t(face * 40), 255};
    };
}

struct CubeMapTest : GlEngineFixture {
    void SetUp() override {
        GlEngineFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this test
        // the lines below would use a null engine.
        if (!engine) return;
        engine->textures.entries[0].inUse = true;   // the font's entry
        std::strcpy(engine->textures.entries[0].name, "font");
    }
    // A failed write ends this helper but not the test that called it.
    void WriteFaces(const std::string& name) {
        for (int face = 0; face < 6; ++face)
            ASSERT_TRUE(Write(name + kSuffixes[face] + ".png", 64, 64, 24, FaceFill(face)));
    }
    // Counts the font's entry too, so a table with no loaded cube map gives 1.
    int InUse() const {
        int count = 0;
        for (const TextureEntry& entry : engine->textures.entries) count += entry.inUse ? 1 : 0;
        return count;
    }
};
}

TEST_F(CubeMapTest, EachFaceIsRearrangedAsItsTableRowSays) {
    WriteFaces("env");
    const int index = LoadCubeMap(*engine, "env");
    ASSERT_EQ(index, 1);
    const TextureEntry& entry = engine->textures.entries[index];
    EXPECT_TRUE(entry.inUse);
    // The name follows the entry's index, not the requested "env".
    EXPECT_STREQ(entry.name, "CUBEMAP1");
    EXPECT_EQ(entry.width, 64);
    EXPECT_EQ(entry.height, 64);
    EXPECT_EQ(entry.components, 3);
    EXPECT_EQ(engine->sceneCubeMap, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, entry.glName);
    std::vector<std::uint8_t> texels(64 * 64 * 3);
    // Rows must follow one another without padding, as the offset (y * 64 + x) * 3 below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(kSuffixes[face]);
        glGetTexImage(kTargets[face], 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        for (int y : {0, 1, 30, 63})
            for (int x : {0, 2, 41, 63}) {
                // Texel (x, y) holds file pixel (63 - x, y) when mirrored, (x, 63 - y) when flipped.
                const int sourceX = kMirrored[face] ? 63 - x : x;
                // On the right face texel (2, 1) comes from file pixel (61, 1), colour 244, 4, 0;
                // on the top face it comes from (2, 62), colour 8, 248, 80.
                const int sourceY = kMirrored[face] ? y : 63 - y;
                const std::array<std::uint8_t, 4> expected = FaceFill(face)(sourceX, sourceY);
                const std::uint8_t* texel = &texels[(std::size_t(y) * 64 + x) * 3];
                EXPECT_EQ(texel[0], expected[0]) << "x " << x << " y " << y;
                EXPECT_EQ(texel[1], expected[1]) << "x " << x << " y " << y;
                EXPECT_EQ(texel[2], expected[2]) << "x " << x << " y " << y;
            }
    }
    GLint minFilter = 0, wrapR = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, &wrapR);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(wrapR, GL_CLAMP_TO_EDGE);
    // GL keeps an error until it is read, so one check here covers the calls above.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CubeMapTest, FilterModeComesBackAfterSuccessAndFailure) {
    WriteFaces("good");
    WriteFaces("bad");
    // Five faces stay readable, so one missing file is enough to fail the whole load.
    std::filesystem::remove(dir / "bad_front.png");
    for (int mode : {0, 4, 6}) {
        SCOPED_TRACE(mode);
        SetFilterMode(*engine, mode);
        // Taken after SetFilterMode, so they are the values this mode left behind.
        const std::uint8_t anisotropic = engine->anisotropic, trilinear = engine->trilinear;
        EXPECT_GT(LoadCubeMap(*engine, "good"), 0);
        EXPECT_EQ(engine->textureFilter, mode);
        EXPECT_EQ(LoadCubeMap(*engine, "bad"), 0);
        EXPECT_EQ(engine->textureFilter, mode);
        EXPECT_EQ(engine->anisotropic, anisotropic);
        EXPECT_EQ(engine->trilinear, trilinear);
    }
    // Three good loads took three entries: cube maps are never shared. The failures took none.
    EXPECT_EQ(InUse(), 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CubeMapTest, NothingWithoutEnvironmentMapsOrFaces) {
    WriteFaces("env");
    engine->envMaps = 0;
    EXPECT_EQ(LoadCubeMap(*engine, "env"), 0);
    engine->envMaps = 1;
    EXPECT_EQ(LoadCubeMap(*engine, "nothing"), 0);
    EXPECT_EQ(InUse(), 1);
    // Default settings and data path match the fixture's engine; the difference is that no window
    // is attached.
    Engine headless;
    headless.dataPath = dir.path;
    EXPECT_EQ(LoadCubeMap(headless, "env"), 0);
}

TEST_F(CubeMapTest, SceneCommandTwiceMakesTwoEntriesAndKeepsTheSecond) {
    // The command is given no name, so the faces are stored under the base name it looks for.
    WriteFaces("CUBEMAP");
    EXPECT_EQ(RunCommand(*engine, kClassScene, "cubemap", {}), 0);
    const int first = engine->sceneCubeMap;
    EXPECT_EQ(first, 1);
    EXPECT_EQ(RunCommand(*engine, kClassScene, "cubemap", {}), 0);
    EXPECT_EQ(engine->sceneCubeMap, 2);
    EXPECT_STREQ(engine->textures.entries[2].name, "CUBEMAP2");
    // Replacing the scene's cube map does not release the earlier one.
    EXPECT_TRUE(engine->textures.entries[first].inUse);
}
