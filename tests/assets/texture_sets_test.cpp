/*
 * Checks how texture names are put together from a base and a suffix, and how the layers of a face
 * group are filled when no image can be found. The second test points the engine at an empty
 * directory, so each lookup fails without needing a GL context.
 */
#include "assets/texture_sets.h"

#include <gtest/gtest.h>

#include <string>

#include "core/engine.h"
#include "scene/scene_object.h"
#include "scene/scene_test_files.h"

TEST(TextureSets, NamesThatDoNotFitATextureEntryAreRefused) {
    struct Case {
        std::size_t baseLength;
        const char* suffix;
        bool fits;
    };
    // The longest accepted result is 254 characters. "_LITE" adds 5, so a base of 249 fits and 250
    // does not; "_SPECULAR" adds 9, which moves the border to 245.
    const Case cases[] = {{5, "_LITE", true}, {249, "_LITE", true}, {250, "_LITE", false},
                          {254, "", true},    {255, "", false},     {245, "_SPECULAR", true}, {246, "_SPECULAR", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseLength);
        char out[kTextureNameLimit + 1];
        const std::string base(c.baseLength, 'b');
        EXPECT_EQ(ComposeTextureName(out, base.c_str(), c.suffix), c.fits);
        // A refused name leaves a terminated empty string, never a shortened one that could match
        // another texture.
        EXPECT_EQ(std::string(out), c.fits ? base + c.suffix : std::string());
    }
}

TEST(TextureSets, MissingImagesLeaveEveryLayerEmpty) {
    TempDir dir;
    Engine engine;
    engine.dataPath = dir.path;
    SceneObject object(engine);
    object.meshGroups.resize(1);
    object.meshGroups[0].faceGroups.resize(1);
    FaceGroup& faces = object.meshGroups[0].faceGroups[0];
    // The stale non-zero indexes show that a failed load clears each layer instead of keeping the
    // old one.
    faces.baseTexture = faces.lightmapTexture = faces.envTexture = faces.normalTexture = 9;
    faces.specularTexture = faces.bumpTexture = faces.bumpInvTexture = 9;
    faces.transparent = true;
    LoadFaceGroupTextures(object, 0, 0, "BRICK");
    EXPECT_EQ(faces.baseTexture, 0);
    EXPECT_EQ(faces.lightmapTexture, 0);
    EXPECT_EQ(faces.envTexture, 0);
    EXPECT_EQ(faces.normalTexture, 0);
    EXPECT_EQ(faces.specularTexture, 0);
    EXPECT_EQ(faces.bumpTexture, 0);
    EXPECT_EQ(faces.bumpInvTexture, 0);
    EXPECT_FALSE(faces.transparent);
    EXPECT_FALSE(object.hasTransparency);
    EXPECT_FALSE(object.needsTangents);
    // Groups outside the mesh are ignored.
    LoadFaceGroupTextures(object, 1, 0, "BRICK");
    LoadFaceGroupTextures(object, 0, 1, "BRICK");
    LoadFaceGroupTextures(object, -1, -1, "BRICK");
    // This name is too long for a table entry and ends like a missing image, with the layer at 0.
    LoadFaceGroupTextures(object, 0, 0, std::string(400, 'x').c_str());
    EXPECT_EQ(faces.baseTexture, 0);
}
