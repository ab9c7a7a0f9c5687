/*
 * Checks how a mesh's bounding boxes, normals and tangents are derived from its positions,
 * triangles and texture coordinates. A test gives `SetMesh` a few hand-made vertices and
 * triangles, runs `ComputeBounds` or `ComputeNormals`, and compares the arrays these leave in the
 * object, its mesh group and its face group. After a change of `frontFace`, `needsTangents` or
 * `dot3Bump`, the test calls `ComputeNormals` again before it looks at the result.
 */
#include "scene/mesh_preparation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/engine.h"
#include "scene/scene_object.h"

namespace {
// One mesh group with the given positions and one face group with the given triangles.
void SetMesh(SceneObject& object, std::vector<float> vertices, std::vector<std::uint16_t> indices) {
    object.meshGroups.resize(1);
    object.meshGroupCount = 1;
    MeshGroup& group = object.meshGroups[0];
    // The counts come from the vector sizes, so they must be taken before the vectors are moved
    // away.
    group.vertexCount = int(vertices.size() / 3);
    group.vertices = std::move(vertices);
    group.texCoords.assign(2 * std::size_t(group.vertexCount), 0.0f);
    group.texCoordCount = group.vertexCount;
    group.faceGroups.resize(1);
    group.faceGroupCount = 1;
    group.faceGroups[0].faceCount = int(indices.size() / 3);
    group.faceGroups[0].indices = std::move(indices);
}

std::vector<float> Normal(const MeshGroup& group, int vertex) {
    return {group.normals[3 * vertex], group.normals[3 * vertex + 1], group.normals[3 * vertex + 2]};
}
}

TEST(MeshPreparation, BoundsUseTruncatedCoordinates) {
    Engine engine;
    SceneObject object(engine);
    SetMesh(object, {-0.9f, 0.5f, 0.9f, 0.9f, -0.9f, -0.3f}, {});
    ComputeBounds(object);
    // Truncation goes toward zero, so -0.9 and 0.9 both become 0 and this small mesh gets a box of
    // no size.
    for (const auto& corner : object.localBox)
        for (float value : corner) EXPECT_EQ(value, 0.0f);
    SetMesh(object, {-1.5f, 2.7f, 3.2f, 4.9f, -6.1f, -7.8f}, {});
    ComputeBounds(object);
    // Corners 0 to 3 have the largest z and 4 to 7 the smallest; within each four, x runs min,
    // max, max, min and y runs max, max, min, min. The next test picks single limits out by these
    // positions.
    const float expected[8][3] = {{-1, 2, 3},  {4, 2, 3},  {4, -6, 3},  {-1, -6, 3},
                                  {-1, 2, -7}, {4, 2, -7}, {4, -6, -7}, {-1, -6, -7}};
    for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(object.localBox[i][axis], expected[i][axis]);
            EXPECT_EQ(object.meshGroups[0].localBox[i][axis], expected[i][axis]);
        }
}

TEST(MeshPreparation, EmptyGroupKeepsTheInvertedBoxAndDoesNotWidenTheObject) {
    Engine engine;
    SceneObject object(engine);
    SetMesh(object, {}, {});
    ComputeBounds(object);
    // With no vertex to narrow it, the box keeps its starting values: minimum x at 65535 and
    // maximum y at -65535.
    EXPECT_EQ(object.meshGroups[0].localBox[0][0], 65535.0f);
    EXPECT_EQ(object.meshGroups[0].localBox[0][1], -65535.0f);
    EXPECT_EQ(object.localBox[1][0], -65535.0f);
    object.meshGroups.resize(2);
    object.meshGroups[1].vertexCount = 1;
    object.meshGroups[1].vertices = {3, 4, 5};
    // The empty group's inverted limits lose against real coordinates, so the object's box shrinks
    // to the single point (3, 4, 5).
    ComputeBounds(object);
    EXPECT_EQ(object.localBox[0][0], 3.0f);
    EXPECT_EQ(object.localBox[0][1], 4.0f);
    EXPECT_EQ(object.localBox[0][2], 5.0f);
}

TEST(MeshPreparation, SharedEdgeOfPerpendicularFacesAveragesToSevenTenths) {
    Engine engine;
    SceneObject object(engine);
    // Triangle in z = 0 (normal +z) and triangle in y = 0 (normal +y), sharing vertices 0 and 1.
    SetMesh(object, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 1, 2, 0, 1, 3});
    ComputeNormals(object);
    const MeshGroup& group = object.meshGroups[0];
    EXPECT_EQ(group.faceGroups[0].faceNormals, (std::vector<float>{0, 0, 1, 0, 1, 0}));
    // This is the plain average of (0, 0, 1) and (0, 1, 0), not scaled back to length 1, which is
    // why the length below is the square root of 0.5.
    EXPECT_EQ(Normal(group, 0), (std::vector<float>{0, 0.5f, 0.5f}));
    const std::vector<float> n = Normal(group, 1);
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 0.7071, 1e-4);
    EXPECT_EQ(Normal(group, 2), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(Normal(group, 3), (std::vector<float>{0, 1, 0}));
}

TEST(MeshPreparation, ClockwiseFrontFacesFlipEveryNormal) {
    Engine engine;
    SceneObject object(engine);
    SetMesh(object, {0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 2, 0}, {0, 1, 2, 1, 3, 2});
    ComputeNormals(object);
    // These are copies, because the next `ComputeNormals` replaces the arrays they are compared
    // with.
    const std::vector<float> faces = object.meshGroups[0].faceGroups[0].faceNormals;
    const std::vector<float> vertices = object.meshGroups[0].normals;
    object.frontFace = kFrontCw;
    ComputeNormals(object);
    for (std::size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(object.meshGroups[0].faceGroups[0].faceNormals[i], -faces[i]);
    for (std::size_t i = 0; i < vertices.size(); ++i) EXPECT_EQ(object.meshGroups[0].normals[i], -vertices[i]);
    // Without culling, the face normals come out as for the starting winding; the flip seen for
    // `kFrontCw` does not apply.
    object.frontFace = kNoCulling;
    ComputeNormals(object);
    EXPECT_EQ(object.meshGroups[0].faceGroups[0].faceNormals, faces);
}

TEST(MeshPreparation, DegenerateAndUnusedVertices) {
    Engine engine;
    SceneObject object(engine);
    // Triangle 0 is proper (normal +z); triangle 1 names vertex 0 three times; vertex 3 is unused.
    SetMesh(object, {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5}, {0, 1, 2, 0, 0, 0});
    ComputeNormals(object);
    const MeshGroup& group = object.meshGroups[0];
    EXPECT_EQ(group.faceGroups[0].faceNormals, (std::vector<float>{0, 0, 1, 0, 0, 0}));
    // Triangle 0 adds (0, 0, 1) and triangle 1 adds nothing, divided by 2 faces. Counting vertex 0
    // once per corner would divide by 4 and give 0.25.
    EXPECT_EQ(Normal(group, 0), (std::vector<float>{0, 0, 0.5f}));   // pulled toward zero, counted once
    EXPECT_EQ(Normal(group, 1), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(Normal(group, 3), (std::vector<float>{0, 0, 0}));
}

TEST(MeshPreparation, TangentsOnlyWithDot3AndANormalMap) {
    Engine engine;
    SceneObject object(engine);
    object.engine = &engine;
    SetMesh(object, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    object.meshGroups[0].texCoords = {0, 0, 1, 0, 0, 1};
    ComputeNormals(object);
    EXPECT_TRUE(object.meshGroups[0].faceGroups[0].tangents.empty());
    object.needsTangents = true;
    engine.dot3Bump = 0;
    // Both conditions are needed: `needsTangents` is on, but with `dot3Bump` at 0 the arrays stay
    // empty.
    ComputeNormals(object);
    EXPECT_TRUE(object.meshGroups[0].faceGroups[0].tangents.empty());
    engine.dot3Bump = 1;
    ComputeNormals(object);
    const FaceGroup& faces = object.meshGroups[0].faceGroups[0];
    // One triangle has three corners with three floats each.
    ASSERT_EQ(faces.tangents.size(), 9u);
    ASSERT_EQ(faces.binormals.size(), 9u);
    // u runs along x and v along y, so the tangent follows x and the binormal y at every corner.
    for (int corner = 0; corner < 3; ++corner) {
        SCOPED_TRACE(corner);
        EXPECT_EQ(std::vector<float>(faces.tangents.begin() + 3 * corner, faces.tangents.begin() + 3 * corner + 3),
                  (std::vector<float>{1, 0, 0}));
        EXPECT_EQ(std::vector<float>(faces.binormals.begin() + 3 * corner, faces.binormals.begin() + 3 * corner + 3),
                  (std::vector<float>{0, 1, 0}));
    }
}
