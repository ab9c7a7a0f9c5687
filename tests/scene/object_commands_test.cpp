/*
 * Runs object commands by name against one small hand-built object and checks the fields they
 * change. The fixture stores the object in `kSlot` of the engine's table and keeps a plain pointer
 * to it; `Run` puts that slot in front of the arguments, sends the command and checks its result,
 * and the test then reads the object directly. A group, vertex or texture index outside its range
 * is expected to change nothing while the command still answers 0. State carries over between the
 * commands of a test until it calls `SetUp` again for a fresh object.
 */
#include "scene/object_commands.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/engine.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"
#include "support/script_poster.h"

namespace {
constexpr int kSlot = 3;
constexpr int kTexture = 5;   // in use
constexpr int kUnused = 6;    // empty entry

// Group 0: a unit quad with texture coordinates, one triangle in each of two face groups.
// Group 1: one triangle without texture coordinates.
MeshGroup Quad() {
    MeshGroup group;
    group.vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    group.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    group.vertexCount = 4;
    group.texCoordCount = 4;
    group.faceGroups.resize(2);
    group.faceGroups[0].indices = {0, 1, 2};
    group.faceGroups[1].indices = {0, 2, 3};
    for (FaceGroup& faces : group.faceGroups) {
        faces.faceCount = 1;
        // Alpha starts at 0.5 while `transparent` is left alone, so tests can tell the colour
        // value from the flag.
        faces.diffuse[0] = faces.diffuse[1] = faces.diffuse[2] = faces.diffuse[3] = 0.5f;
        faces.bumpInvTexture = 9;
        faces.lightmapCoords = {0, 0, 0, 16, 1, 0, 0, 16, 1, 1, 0, 16};
    }
    group.faceGroupCount = 2;
    return group;
}

MeshGroup Triangle() {
    MeshGroup group;
    group.vertices = {0, 0, 0, 2, 0, 0, 0, 2, 0};
    // The coordinates are there but `texCoordCount` is not set, and that is what makes this group
    // count as untextured in the layer test.
    group.texCoords.assign(6, 0.0f);
    group.vertexCount = 3;
    group.faceGroups.resize(1);
    group.faceGroups[0].indices = {0, 1, 2};
    group.faceGroups[0].faceCount = 1;
    group.faceGroupCount = 1;
    return group;
}

// Tests may call `SetUp` again to start over. That renews the object but not the engine, so
// switches such as `dot3Bump` keep their value, and references into the earlier object must not be
// used afterwards.
struct ObjectCommands : ::testing::Test {
    Engine engine;
    SceneObject* object = nullptr;

    void SetUp() override {
        auto made = std::make_unique<SceneObject>(engine);
        made->meshGroups.push_back(Quad());
        made->meshGroups.push_back(Triangle());
        made->meshGroupCount = 2;
        ComputeBounds(*made);
        made->RebuildMatrix();
        ComputeNormals(*made);
        made->active = true;
        // The pointer is taken before the move, which hands ownership to the table and leaves
        // `made` null.
        object = made.get();
        engine.objects.Put(kSlot, std::move(made));
        engine.textures.entries[kTexture].inUse = true;
    }

    // The dispatch answer; the command's own result must always be 0.
    int Run(const char* name, std::vector<float> args = {}) {
        args.insert(args.begin(), float(kSlot));
        // -7 is not an expected result, so a command that leaves the result unwritten fails the
        // check.
        int result = -7;
        const int answer = RunCommand(engine, kClassObject, name, args, &result);
        EXPECT_EQ(result, 0) << name;
        return answer;
    }

    FaceGroup& Faces(int group, int faces) { return object->meshGroups[group].faceGroups[faces]; }
};
}

TEST_F(ObjectCommands, SwitchesFollowTheirArgumentConversion) {
    struct Case {
        const char* name;
        float value;
        int (*read)(const SceneObject&);
        int expected;
    };
    // The rows run in order on one object, so a row can start from what an earlier one left:
    // `active` is switched off by 0.5, then on by -2. In the `fixed` row, 65538 is 65536 + 2,
    // which leaves 2 in 16 bits.
    const Case cases[] = {
        {"active", 0.5f, [](const SceneObject& o) { return int(o.active); }, 0},   // truncated
        {"active", -2.0f, [](const SceneObject& o) { return int(o.active); }, 1},
        {"alpha", 0.5f, [](const SceneObject& o) { return int(o.hasTransparency); }, 1},   // not 0.0
        {"lighted", 0.0f, [](const SceneObject& o) { return int(o.unlit); }, 1},
        {"lighted", 0.1f, [](const SceneObject& o) { return int(o.unlit); }, 0},
        {"smooth", 0.0f, [](const SceneObject& o) { return int(o.smooth); }, 0},
        {"fogcolor", 0.0f, [](const SceneObject& o) { return int(o.fog); }, 0},   // matches "fog"
        {"drawmode", 0.0f, [](const SceneObject& o) { return o.primitive; }, GL_LINES},
        {"drawmode", 1.0f, [](const SceneObject& o) { return o.primitive; }, GL_TRIANGLES},
        {"lmmode", 1.0f, [](const SceneObject& o) { return int(o.lightmapModulate); }, 1},
        {"envmode", 0.0f, [](const SceneObject& o) { return int(o.envAdd); }, 0},
        {"test", 0.0f, [](const SceneObject& o) { return int(o.frustumTest); }, 0},
        {"mask", 0.0f, [](const SceneObject& o) { return int(o.depthWrite); }, 0},
        {"transp", 0.25f, [](const SceneObject& o) { return int(o.alphaTest); }, 1},
        {"fixed", 65538.0f, [](const SceneObject& o) { return int(o.fixed); }, 2},   // kept in 16 bits
        {"fixed", -1.0f, [](const SceneObject& o) { return int(o.fixed); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.value);
        EXPECT_EQ(Run(c.name, {c.value}), 0);
        EXPECT_EQ(c.read(*object), c.expected);
    }
    object->changed = false;
    EXPECT_EQ(Run("update"), 0);
    EXPECT_TRUE(object->changed);
    EXPECT_EQ(Run("bumplevel", {0.25f}), 0);
    EXPECT_FLOAT_EQ(object->bumpLevel, 0.25f);
    EXPECT_EQ(Run("range", {1, 2, 3}), 0);
    EXPECT_EQ(Run("matrix", {1, 2, 3, 4}), 0);
    // The value 1 directly after the slot is not part of the scale: 2, 3 and 4 are, so
    // `drawScale[0]` is 2.
    EXPECT_TRUE(object->drawScaleOn);
    EXPECT_EQ(object->drawScale[0], 2.0f);
    EXPECT_EQ(object->drawScale[2], 4.0f);
}

TEST_F(ObjectCommands, UnknownNamesAndMissingObjects) {
    EXPECT_EQ(Run("wobble"), 1);
    // Every index outside the table, and an empty slot, is handled as "nothing there".
    const float slots[] = {0, 998, 999, 5000, 70000, -1, -2, NAN, 1e10f};
    for (float slot : slots) {
        SCOPED_TRACE(slot);
        int result = -7;
        // An unknown name answers 1 when the object exists but 0 here, so the missing object is
        // settled before the name can count as an error.
        EXPECT_EQ(RunCommand(engine, kClassObject, "wobble", {slot, 1}, &result), 0);
        EXPECT_EQ(RunCommand(engine, kClassObject, "x_array", {slot, 0, 3, 1}, &result), 0);
        EXPECT_EQ(result, 0);
    }
}

TEST_F(ObjectCommands, ColoursAndBlendReachEveryFaceGroup) {
    EXPECT_EQ(Run("diffuse", {1, 0.25f, 0.125f}), 0);
    EXPECT_EQ(Run("ambient", {0.1f, 0.2f, 0.3f}), 0);
    EXPECT_EQ(Run("specular", {0.7f, 0.8f, 0.9f}), 0);
    for (auto [group, faces] : {std::pair{0, 0}, {0, 1}, {1, 0}}) {
        const FaceGroup& f = Faces(group, faces);
        EXPECT_EQ(f.diffuse[0], 1.0f);
        EXPECT_EQ(f.diffuse[2], 0.125f);
        EXPECT_EQ(f.diffuse[3], group == 0 ? 0.5f : 0.0f);   // alpha untouched
        EXPECT_EQ(f.ambient[1], 0.2f);
        EXPECT_EQ(f.specular[2], 0.9f);
    }

    EXPECT_EQ(Run("blend", {0.5f}), 0);
    EXPECT_TRUE(object->hasTransparency);
    EXPECT_TRUE(Faces(1, 0).transparent);
    EXPECT_EQ(Faces(0, 1).diffuse[3], 0.5f);
    // Opaque again in colour, but still drawn in the blended pass.
    EXPECT_EQ(Run("blend", {1}), 0);
    EXPECT_EQ(Faces(0, 0).diffuse[3], 1.0f);
    EXPECT_TRUE(Faces(0, 0).transparent);
    EXPECT_TRUE(object->hasTransparency);
}

TEST_F(ObjectCommands, SetLayerFillsOneLayerOfTexturedGroups) {
    struct Case {
        const char* name;
        std::vector<float> args;
        std::int16_t FaceGroup::*field;
    };
    // `texture` and `texture2` fill the same field as layer 0, and the unknown layer 17 falls back
    // to it too.
    const Case cases[] = {
        {"texture", {kTexture}, &FaceGroup::baseTexture},
        {"texture2", {kTexture}, &FaceGroup::baseTexture},
        {"deftex", {kTexture, 0}, &FaceGroup::baseTexture},
        {"deftex", {kTexture, 1}, &FaceGroup::envTexture},
        {"deftex", {kTexture, 2}, &FaceGroup::lightmapTexture},
        {"deftex", {kTexture, 3}, &FaceGroup::bumpTexture},
        {"deftex", {kTexture, 4}, &FaceGroup::normalTexture},
        {"deftex", {kTexture, 17}, &FaceGroup::baseTexture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " layer " << (c.args.size() > 1 ? c.args[1] : 0));
        // Each row gets a fresh object, so a field filled by an earlier row cannot pass for this
        // one's work.
        SetUp();
        // This keeps the layer 4 row from asking for tangents; the next test covers that case.
        engine.dot3Bump = 0;
        EXPECT_EQ(Run(c.name, c.args), 0);
        EXPECT_EQ(Faces(0, 0).*c.field, kTexture);
        EXPECT_EQ(Faces(0, 1).*c.field, kTexture);
        EXPECT_EQ(Faces(1, 0).*c.field, 0);   // no texture coordinates
        EXPECT_EQ(Faces(0, 0).bumpInvTexture, 9);
        EXPECT_FALSE(object->needsTangents);
    }
    // Unusable indexes change nothing.
    for (float index : {float(kUnused), 255.0f, -1.0f, 1e9f}) {
        SCOPED_TRACE(index);
        // The object is the one from the layer 17 row, so `baseTexture` already holds `kTexture`
        // and `envTexture` is still 0; both must stay so.
        EXPECT_EQ(Run("texture", {index}), 0);
        EXPECT_EQ(Run("deftex", {index, 1}), 0);
        EXPECT_EQ(Faces(0, 0).baseTexture, kTexture);
        EXPECT_EQ(Faces(0, 0).envTexture, 0);
    }
}

TEST_F(ObjectCommands, NormalMapLayerBuildsTangentsWhenDot3IsUsable) {
    engine.dot3Bump = 1;
    EXPECT_EQ(Run("deftex", {kTexture, 4}), 0);
    EXPECT_TRUE(object->needsTangents);
    // Three corners of three floats make 9: tangents are kept per triangle corner, as the group's
    // four vertices would need 12.
    EXPECT_EQ(Faces(0, 0).tangents.size(), 9u);
    EXPECT_EQ(Faces(0, 1).binormals.size(), 9u);
}

TEST_F(ObjectCommands, FaceGroupTextureAndColourWithRangeChecks) {
    EXPECT_EQ(Run("mattex", {0, 1, kTexture}), 0);
    EXPECT_EQ(Faces(0, 1).baseTexture, kTexture);
    EXPECT_EQ(Faces(0, 0).baseTexture, 0);
    for (float index : {float(kUnused), 300.0f, -1.0f}) EXPECT_EQ(Run("mattex", {0, 0, index}), 0);
    // Valid groups are 0 and 1, and the quad's face groups are 0 and 1 too, so each pair has one
    // index that is too large, negative or not a number.
    const std::pair<float, float> outside[] = {{0, 2}, {2, 0}, {-1, 0}, {0, -1}, {NAN, 0}, {0, 70000}};
    for (const auto& [group, faces] : outside) {
        EXPECT_EQ(Run("mattex", {group, faces, kTexture}), 0);
        EXPECT_EQ(Run("matcolr", {group, faces, 0.9f}), 0);
        EXPECT_EQ(Run("matcola", {group, faces, 0.1f}), 0);
    }
    EXPECT_FALSE(object->hasTransparency);
    EXPECT_EQ(Faces(0, 0).baseTexture, 0);
    EXPECT_EQ(Faces(0, 0).diffuse[0], 0.5f);

    EXPECT_EQ(Run("matcolr", {0, 1, 0.1f}), 0);
    EXPECT_EQ(Run("matcolg", {0, 1, 0.2f}), 0);
    EXPECT_EQ(Run("matcolb", {0, 1, 0.3f}), 0);
    EXPECT_EQ(Run("matcolr", {0, 1, -1}), 0);   // -1 keeps the component
    const float expected[] = {0.1f, 0.2f, 0.3f, 0.5f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Faces(0, 1).diffuse[i], expected[i]);
    EXPECT_FALSE(object->hasTransparency);

    EXPECT_EQ(Run("matcola", {0, 1, 1}), 0);
    EXPECT_FALSE(Faces(0, 1).transparent);
    // -1 must be taken as "keep", not as an alpha below 1, or the face group would turn
    // transparent.
    EXPECT_EQ(Run("matcola", {0, 1, -1}), 0);
    EXPECT_FALSE(Faces(0, 1).transparent);
    EXPECT_EQ(Faces(0, 1).diffuse[3], 1.0f);
    EXPECT_EQ(Run("matcola", {0, 1, 0.25f}), 0);
    EXPECT_TRUE(Faces(0, 1).transparent);
    EXPECT_FALSE(Faces(0, 0).transparent);
    EXPECT_TRUE(object->hasTransparency);
    EXPECT_EQ(Faces(0, 1).diffuse[3], 0.25f);
}

TEST_F(ObjectCommands, CullingSwitchesWindingOrTurnsCullingOff) {
    // A new object is counter-clockwise, so asking for it again turns culling off.
    EXPECT_EQ(Run("cull", {0}), 0);
    EXPECT_EQ(object->frontFace, kNoCulling);
    EXPECT_FALSE(object->frustumTest);

    // The test starts over because the first `cull` left culling and `frustumTest` off; the check
    // further down needs `frustumTest` still on.
    SetUp();
    const float normalZ = Faces(0, 0).faceNormals[2];
    ASSERT_NE(normalZ, 0.0f);
    EXPECT_EQ(Run("cull", {1}), 0);
    EXPECT_EQ(object->frontFace, kFrontCw);
    EXPECT_EQ(Faces(0, 0).faceNormals[2], -normalZ);   // normals rebuilt for the new winding
    EXPECT_EQ(Run("cull", {0}), 0);
    EXPECT_EQ(object->frontFace, kFrontCcw);
    EXPECT_EQ(Faces(0, 0).faceNormals[2], normalZ);
    EXPECT_TRUE(object->frustumTest);

    EXPECT_EQ(Run("cull", {2}), 0);
    EXPECT_EQ(object->frontFace, kNoCulling);
    EXPECT_EQ(Run("cull", {1}), 0);   // from no culling a winding can be chosen again
    EXPECT_EQ(object->frontFace, kFrontCw);
}

TEST_F(ObjectCommands, BlendModePerGroupOrAll) {
    EXPECT_EQ(Run("tmode", {-1, 3}), 0);
    EXPECT_EQ(object->meshGroups[0].blendMode, 3);
    EXPECT_EQ(object->meshGroups[1].blendMode, 3);
    EXPECT_EQ(Run("tmode", {1, 6}), 0);
    EXPECT_EQ(object->meshGroups[0].blendMode, 3);
    EXPECT_EQ(object->meshGroups[1].blendMode, 6);
    // Mode 9 is refused for one group as for all, and so are group 2, past the end, and -2, which
    // unlike -1 does not mean all groups.
    for (const std::vector<float>& args : {std::vector<float>{-1, 9}, {0, 9}, {2, 1}, {-2, 1}}) {
        EXPECT_EQ(Run("tmode", args), 0);
    }
    EXPECT_EQ(object->meshGroups[0].blendMode, 3);
    EXPECT_EQ(object->meshGroups[1].blendMode, 6);
}

TEST_F(ObjectCommands, PositionRotationAndScale) {
    object->changed = false;
    EXPECT_EQ(Run("position", {0, 0, 10}), 0);
    // z is stored with its sign turned, and element 14 is the z translation of the column-major
    // matrix.
    EXPECT_EQ(object->position[2], -10.0f);
    EXPECT_EQ(object->modelMatrix[14], -10.0f);
    EXPECT_TRUE(object->changed);

    object->changed = false;
    EXPECT_EQ(Run("rotation", {0, 90, 0}), 0);
    EXPECT_EQ(object->rotation[1], 90.0f);
    EXPECT_TRUE(object->changed);
    // Element 8 opens the third column; its value is the sine of 90 degrees, which is 1.
    EXPECT_NEAR(object->modelMatrix[8], 1.0f, 1e-6f);   // x of the rotated z axis
    EXPECT_EQ(Run("rotation", {0, 0, 30}), 0);
    EXPECT_EQ(object->rotation[2], -30.0f);

    EXPECT_EQ(Run("rotation", {0, 0, 0}), 0);
    object->changed = false;
    EXPECT_EQ(Run("scale", {2}), 0);
    EXPECT_EQ(Run("scale", {2}), 0);   // accumulates
    EXPECT_TRUE(object->changed);
    // Two scalings by 2 make 4: x goes from 1 to 4 in the quad, and y from 2 to 8 in the triangle.
    EXPECT_EQ(object->meshGroups[0].vertices[3], 4.0f);
    EXPECT_EQ(object->meshGroups[1].vertices[7], 8.0f);
    EXPECT_EQ(object->meshGroups[0].localBox[1][0], 4.0f);   // max x
    EXPECT_EQ(object->localBox[0][1], 8.0f);                  // max y over both groups
    EXPECT_EQ(object->worldBox[0][2], -10.0f);                // moved with the matrix
    EXPECT_FLOAT_EQ(Faces(0, 0).faceNormals[2], 1.0f);
}

TEST_F(ObjectCommands, LightmapResetDropsTheCoordinates) {
    // `Quad` gave both of its face groups coordinates, so empty arrays show that the command
    // removed them.
    EXPECT_EQ(Run("lmreset"), 0);
    EXPECT_TRUE(Faces(0, 0).lightmapCoords.empty());
    EXPECT_TRUE(Faces(0, 1).lightmapCoords.empty());
}

TEST_F(ObjectCommands, VertexCommandsEditTheFirstGroupOnly) {
    object->changed = false;
    // The normals and the box limit are copies of the starting state, while `v` below is a
    // reference to the live positions.
    const std::vector<float> normals = object->meshGroups[0].normals;
    const float boxX = object->meshGroups[0].localBox[1][0];
    std::vector<float>& v = object->meshGroups[0].vertices;

    // Vertex n starts at float 3n: vertex 1 covers floats 3 to 5, and vertex 2 below covers floats
    // 6 to 8.
    EXPECT_EQ(Run("vertex", {1, 7, 8, 9}), 0);
    EXPECT_EQ(v[3], 7.0f);
    EXPECT_EQ(v[5], 9.0f);
    EXPECT_EQ(Run("x_value", {2, -1}), 0);
    EXPECT_EQ(Run("y_value", {2, -2}), 0);
    EXPECT_EQ(Run("z_value", {2, -3}), 0);
    EXPECT_EQ(v[6], -1.0f);
    EXPECT_EQ(v[7], -2.0f);
    EXPECT_EQ(v[8], -3.0f);

    EXPECT_EQ(Run("x_array", {5, 5, 1}), 0);   // empty range
    // The arguments are first vertex, end and value, with the end left out: 0 to 3 changes
    // vertices 0, 1 and 2, and x of vertex 3 (float 9) stays 0.
    EXPECT_EQ(Run("x_array", {0, 3, 1}), 0);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[3], 1.0f);
    EXPECT_EQ(v[6], 1.0f);
    EXPECT_EQ(v[9], 0.0f);
    // An end of 4 equals the vertex count and is still accepted.
    EXPECT_EQ(Run("y_array", {1, 4, 5}), 0);
    EXPECT_EQ(Run("z_array", {0, 1, 6}), 0);
    EXPECT_EQ(v[10], 5.0f);
    EXPECT_EQ(v[2], 6.0f);

    // Out of range: nothing at all.
    const std::vector<float> before = v;
    // A range with one bad end changes nothing, not even its valid part: 2 to 5 would otherwise
    // touch vertices 2 and 3. As a float, 2147483647 rounds to 2147483648, one more than a 32-bit
    // int holds.
    const std::pair<const char*, std::vector<float>> outside[] = {
        {"vertex", {4, 1, 1, 1}},   {"vertex", {-1, 1, 1, 1}}, {"x_value", {4, 1}},   {"y_value", {1e10f, 1}},
        {"z_value", {NAN, 1}},      {"x_array", {2, 5, 1}},    {"y_array", {-1, 2, 1}}, {"z_array", {3, 2, 1}},
        {"x_array", {0, 2147483647.0f, 1}}};
    for (const auto& [name, args] : outside) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Run(name, args), 0);
    }
    EXPECT_EQ(v, before);
    EXPECT_EQ(object->meshGroups[1].vertices[0], 0.0f);
    // The vertex commands leave the normals, the box and `changed` as they were, although the
    // positions moved.
    EXPECT_EQ(object->meshGroups[0].normals, normals);
    EXPECT_EQ(object->meshGroups[0].localBox[1][0], boxX);
    EXPECT_FALSE(object->changed);

    SetUp();
    // With no first group to edit, the commands still answer 0.
    object->meshGroups.clear();
    object->meshGroupCount = 0;
    EXPECT_EQ(Run("vertex", {0, 1, 1, 1}), 0);
    EXPECT_EQ(Run("x_array", {0, 1, 1}), 0);
}

TEST_F(ObjectCommands, ProgramSelection) {
    // A negative handle is not ignored here: -5 is stored as -1. The vertex program below differs,
    // as -1 leaves its 3 in place.
    EXPECT_EQ(Run("glsl", {-5}), 0);
    EXPECT_EQ(object->glslProgram, -1);
    EXPECT_EQ(Run("glsl", {7}), 0);
    EXPECT_EQ(object->glslProgram, 7);
    EXPECT_EQ(Run("vprog", {-1}), 0);
    EXPECT_EQ(object->vertexProgram, -1);
    EXPECT_EQ(Run("vprog", {3}), 0);
    EXPECT_EQ(Run("vprog", {-1}), 0);   // a negative handle changes nothing
    EXPECT_EQ(object->vertexProgram, 3);
    EXPECT_EQ(Run("fprog", {4}), 0);
    EXPECT_EQ(object->fragmentProgram, 4);
    EXPECT_EQ(object->vertexProgram, 3);
    // `shader` sets the same field as `vprog`.
    EXPECT_EQ(Run("shader", {5}), 0);
    EXPECT_EQ(object->vertexProgram, 5);

    // This switches off the capability that `vprog` and `fprog` depend on, so 6 is dropped and the
    // earlier 5 and 4 remain.
    engine.gpuPrograms = 0;
    EXPECT_EQ(Run("vprog", {6}), 0);
    EXPECT_EQ(Run("fprog", {6}), 0);
    EXPECT_EQ(object->vertexProgram, 5);
    EXPECT_EQ(object->fragmentProgram, 4);
    EXPECT_EQ(Run("glsl", {8}), 0);   // no GL call here, so no capability test either
    EXPECT_EQ(object->glslProgram, 8);
}
