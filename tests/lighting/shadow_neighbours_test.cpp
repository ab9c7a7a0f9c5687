#include "lighting/shadow_neighbours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "scene/scene_object.h"

namespace {
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The pairwise search written out plainly: every pair of triangles k < m of the face group,
// every edge of each, end positions equal in either order, exact float comparison; a match
// writes both entries and later matches overwrite earlier ones.
void PairwiseNeighbours(const MeshGroup& group, FaceGroup& face) {
    const int count = face.faceCount;
    auto at = [&](int t, int corner) { return &group.vertices[3 * std::size_t(face.indices[3 * t + corner])]; };
    auto same = [](const float* p, const float* q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; };
    for (int k = 0; k < count - 1; ++k)
        for (int m = k + 1; m < count; ++m)
            for (int o = 0; o < 3; ++o)
                for (int w = 0; w < 3; ++w) {
                    const float* a = at(k, o);
                    const float* b = at(k, (o + 1) % 3);
                    const float* c = at(m, w);
                    const float* d = at(m, (w + 1) % 3);
                    if ((same(a, c) && same(b, d)) || (same(a, d) && same(b, c))) {
                        face.neighbours[std::size_t(k)].neighbours[o] = m;
                        face.neighbours[std::size_t(m)].neighbours[w] = k;
                    }
                }
}

struct Soup {
    MeshGroup group;
    FaceGroup& face() { return group.faceGroups[0]; }
};

Soup MakeSoup(std::vector<float> positions, std::vector<std::uint16_t> indices) {
    Soup soup;
    soup.group.vertexCount = std::int32_t(positions.size() / 3);
    soup.group.vertices = std::move(positions);
    soup.group.faceGroups.resize(1);
    soup.group.faceGroupCount = 1;
    FaceGroup& face = soup.group.faceGroups[0];
    face.faceCount = std::int32_t(indices.size() / 3);
    face.indices = std::move(indices);
    return soup;
}

// Both searches from the same starting table; every entry must agree.
void ExpectSameAsPairwise(Soup& soup, const std::vector<TriangleNeighbours>& start) {
    FaceGroup expected = soup.face();
    expected.neighbours = start;
    PairwiseNeighbours(soup.group, expected);
    soup.face().neighbours = start;
    FindNeighbours(soup.group, soup.face());
    ASSERT_EQ(soup.face().neighbours.size(), expected.neighbours.size());
    for (std::size_t t = 0; t < expected.neighbours.size(); ++t)
        for (int e = 0; e < 3; ++e)
            ASSERT_EQ(soup.face().neighbours[t].neighbours[e], expected.neighbours[t].neighbours[e])
                << "triangle " << t << " edge " << e;
}

std::vector<TriangleNeighbours> Table(std::size_t count, std::int32_t value) {
    std::vector<TriangleNeighbours> table(count);
    for (TriangleNeighbours& entry : table)
        for (std::int32_t& n : entry.neighbours) n = value;
    return table;
}

TEST(ShadowNeighbours, NamedMeshesMatchThePairwiseSearch) {
    struct Case {
        const char* name;
        std::vector<float> positions;
        std::vector<std::uint16_t> indices;
    };
    // A unit square split in two, with each triangle's corners stored apart.
    const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0};
    const Case cases[] = {
        {"square, no shared indices", square, {0, 1, 2, 3, 4, 5}},
        {"square, the shared edge reversed", square, {0, 2, 1, 3, 4, 5}},
        {"minus zero meets plus zero", {-0.0f, 0, 0, 1, 0, 0, 0, 1, 0, 0, -0.0f, 0, 1, -0.0f, 0, 0, -1, 0},
         {0, 1, 2, 3, 4, 5}},
        {"a NaN corner matches nothing", {kNaN, 0, 0, 1, 0, 0, 0, 1, 0, kNaN, 0, 0, 1, 0, 0, 0, -1, 0},
         {0, 1, 2, 3, 4, 5}},
        {"one edge shared by three triangles", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1},
         {0, 1, 2, 1, 0, 3, 0, 1, 4}},
        {"degenerate triangles", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 1, 1}},
        {"two faces on the same three corners", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 1}},
        {"one triangle", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Soup soup = MakeSoup(c.positions, c.indices);
        ExpectSameAsPairwise(soup, Table(c.indices.size() / 3, -1));
    }
}

TEST(ShadowNeighbours, LargestOtherTriangleWins) {
    // Triangles 0, 2 and 3 share the edge (0,0,0)-(1,0,0); 1 shares nothing.
    Soup soup = MakeSoup({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 5, 5, 5, 6, 5, 5, 5, 6, 5},
                         {0, 1, 2, 5, 6, 7, 1, 0, 3, 0, 1, 4});
    BuildNeighbourTable(soup.group, soup.face());
    const auto& table = soup.face().neighbours;
    EXPECT_EQ(table[0].neighbours[0], 3);
    EXPECT_EQ(table[2].neighbours[0], 3);
    EXPECT_EQ(table[3].neighbours[0], 2);   // its own index is the largest: the next below it
    EXPECT_EQ(table[1].neighbours[0], -1);
}

// Random soups built to collide: few distinct coordinates (0, -0, 1, -1, 0.5 and NaN), many
// vertices at equal positions under different indices, degenerate and repeated triangles, edges
// shared by any number of triangles, and a starting table of arbitrary values that unmatched
// edges must keep.
TEST(ShadowNeighbours, RandomSoupsMatchThePairwiseSearch) {
    std::mt19937 random(1234);
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, kNaN};
    for (int round = 0; round < 800; ++round) {
        const int vertexCount = 1 + int(random() % 40);
        const int triangles = 1 + int(random() % 120);
        const bool withNaN = round % 4 == 0;
        std::vector<float> positions;
        for (int v = 0; v < 3 * vertexCount; ++v) positions.push_back(values[random() % (withNaN ? 6 : 5)]);
        std::vector<std::uint16_t> indices;
        for (int i = 0; i < 3 * triangles; ++i) indices.push_back(std::uint16_t(random() % unsigned(vertexCount)));
        Soup soup = MakeSoup(positions, indices);
        std::vector<TriangleNeighbours> start(std::size_t(triangles), TriangleNeighbours{});
        for (TriangleNeighbours& entry : start)
            for (std::int32_t& n : entry.neighbours) n = std::int32_t(random() % 7) - 3;
        SCOPED_TRACE(round);
        ExpectSameAsPairwise(soup, start);
    }
}

// A closed, mostly manifold surface of realistic size: a grid of quads folded over a sphere,
// each triangle with its own three corners, so only positions can connect them.
TEST(ShadowNeighbours, UnsharedSphereMatchesThePairwiseSearch) {
    std::vector<float> positions;
    std::vector<std::uint16_t> indices;
    const int slices = 24, stacks = 12;
    auto corner = [&](int i, int j) {
        const float theta = 3.14159265f * float(i) / float(stacks);
        const float phi = 6.2831853f * float(j % slices) / float(slices);
        // The poles and the seam land on equal positions from different (i, j).
        const float s = i == 0 || i == stacks ? 0.0f : std::sin(theta);
        positions.insert(positions.end(), {s * std::cos(phi), std::cos(theta), s * std::sin(phi)});
        indices.push_back(std::uint16_t(positions.size() / 3 - 1));
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            corner(i, j), corner(i + 1, j), corner(i + 1, j + 1);
            corner(i, j), corner(i + 1, j + 1), corner(i, j + 1);
        }
    Soup soup = MakeSoup(positions, indices);
    ExpectSameAsPairwise(soup, Table(indices.size() / 3, -1));
}

TEST(ShadowNeighbours, RebuildForgetsEdgesThatNoLongerMatch) {
    Soup soup = MakeSoup({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 3, 4, 5});
    BuildNeighbourTable(soup.group, soup.face());
    EXPECT_EQ(soup.face().neighbours[0].neighbours[2], 1);
    soup.group.vertices[3 * 4] = 2.0f;   // the second triangle's copy of (1, 1, 0) moves away
    BuildNeighbourTable(soup.group, soup.face());
    for (const TriangleNeighbours& entry : soup.face().neighbours)
        for (std::int32_t n : entry.neighbours) EXPECT_EQ(n, -1);
}

TEST(ShadowNeighbours, IndexesPastTheVerticesAndShortIndexArraysAreSafe) {
    // Corner 7 is past the four vertices: its edges match nothing. The count claims a third
    // triangle whose indices are missing: the table covers the two that exist.
    Soup soup = MakeSoup({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3, 7, 2, 0});
    soup.face().faceCount = 4;
    BuildNeighbourTable(soup.group, soup.face());
    ASSERT_EQ(soup.face().neighbours.size(), 3u);
    EXPECT_TRUE(NeighbourTableFits(soup.face()));
    EXPECT_EQ(soup.face().neighbours[0].neighbours[2], 2);   // (1,1,0)-(0,0,0) also in triangle 2
    EXPECT_EQ(soup.face().neighbours[2].neighbours[0], -1);
    EXPECT_EQ(soup.face().neighbours[2].neighbours[2], -1);
    EXPECT_EQ(soup.face().neighbours[2].neighbours[1], 1);
}

TEST(ShadowNeighbours, EveryFaceGroupOfTheObjectGetsItsOwnTable) {
    SceneObject object;
    object.meshGroups.resize(2);
    for (MeshGroup& group : object.meshGroups) {
        group.vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
        group.vertexCount = 4;
        group.faceGroups.resize(2);
        group.faceGroups[0].indices = {0, 1, 2};
        group.faceGroups[0].faceCount = 1;
        group.faceGroups[1].indices = {0, 2, 3};
        group.faceGroups[1].faceCount = 1;
    }
    BuildNeighbourTables(object);
    for (const MeshGroup& group : object.meshGroups)
        for (const FaceGroup& face : group.faceGroups) {
            ASSERT_EQ(face.neighbours.size(), 1u);
            // The diagonal is shared with the other face group, which does not count.
            for (std::int32_t n : face.neighbours[0].neighbours) EXPECT_EQ(n, -1);
        }
}
}
