/*
 * Drives water surfaces by script commands on a headless engine and compares the resulting mesh
 * data, velocities and timers with values worked out by hand. The usual path is to add a grid mesh
 * as an object, create a cWater entity bound to it, configure it with Send, advance the manual
 * clock and let UpdateWaters write into the object's mesh. The water's own due ticks are held
 * against the clock, so an update without enough elapsed time changes nothing. In a grid of side
 * N, vertex v lies at column v % N of row v / N.
 */
#include "effects/water.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/engine.h"
#include "effects/surface_fixture.h"
#include "platform/random.h"
#include "support/manual_clock.h"
#include "support/script_poster.h"

namespace {
// 1 / sqrt(2), the weight of a spring between diagonal neighbours; springs along rows and columns
// weigh 1.
constexpr float kDiagonal = 0.70710677f;

// A headless engine on a hand-driven clock; each Step advances it and runs the water updates
// as the frame does.
class WaterSurface : public ::testing::Test {
protected:
    // Declared before the engine, so it is constructed first and still exists while the engine is
    // destroyed.
    ManualClock clock{100000};
    std::unique_ptr<Engine> engine = MakeHeadlessEngine();

    // A fatal failure here makes the test body be skipped, so no test dereferences a null engine.
    void SetUp() override { ASSERT_TRUE(engine); }

    // An active water on object 0, a side x side grid; waves of kind 9 (none) unless the test
    // asks for them.
    Water& MakeWater(int side, float springFactor = 0.02f) {
        // The returned reference points into the engine's slot and must not be used once the
        // entity is deleted. Several tests address this water as slot 0, which holds because it is
        // the first one created on a fresh engine.
        GridShape shape;
        shape.side = side;
        shape.vertices = side * side;
        AddGridObject(*engine, 0, shape);
        const int slot = NewEntity(*engine, "cWater", 0);
        EXPECT_EQ(slot, 0);
        Send(*engine, kClassWater, slot, "wave", {9, 30, springFactor});
        Send(*engine, kClassWater, slot, "active", {1});
        return *engine->waters.At(slot);
    }

    // frameTick has to follow the clock before the update runs. The default of 10 ms equals the
    // interval a freshly bound water has, so one plain Step is enough for one update.
    void Step(std::uint32_t ms = 10) {
        clock.Advance(ms);
        engine->frameTick = clock.Now();
        UpdateWaters(*engine);
    }

    float Y(int v) const { return HeightOf(*engine, 0, v); }
};
}

TEST_F(WaterSurface, SpringsPullFromBothSidesOfEveryInteriorPair) {
    Water& water = MakeWater(5);
    // Vertex 6 of the 5 x 5 grid. Its neighbours are 0, 1, 2, 5, 7, 10, 11 and 12, of which only
    // 7, 11 and 12 are interior and so pull a second time.
    const int b = 1 + 1 * 5;   // interior, next to the border
    SetHeight(*engine, 0, b, 1.0f);
    Step();
    const float s = 0.02f;
    // b gives force to its eight neighbours and takes it back from its three interior ones.
    const float forceB = -(4.0f + 4.0f * kDiagonal) - (2.0f + kDiagonal);
    // With b at height 1 the force is -(6 + 5 * 0.7071) = -9.5355, giving a velocity of about
    // -0.1907. The height then also loses one fifth of itself: 1 - 0.1907 - 0.2 = 0.6093.
    EXPECT_FLOAT_EQ(water.velocity[b], forceB * s);
    EXPECT_FLOAT_EQ(Y(b), (forceB * s - 1.0f / 5.0f) + 1.0f);
    struct Case { int v; float force; const char* what; };
    const Case cases[] = {
        {b + 1, 2.0f, "interior neighbour, counted from both sides"},
        {b - 5, 1.0f, "border neighbour, pulled by b only"},
        {b + 6, 2.0f * kDiagonal, "interior diagonal"},
        {b - 6, kDiagonal, "border diagonal"},
        {18, 0.0f, "not a neighbour"},
    };
    // These vertices start at height 0, so there is nothing to decay and the new height equals the
    // velocity. Vertex 7, for example, gets 2 * 0.02 = 0.04.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(water.velocity[c.v], c.force * s);
        EXPECT_FLOAT_EQ(Y(c.v), c.force * s);
    }
}

TEST_F(WaterSurface, WithoutSpringsHeightsDecayByOneNthPerStep) {
    Water& water = MakeWater(4, 0.0f);
    for (int v = 0; v < 16; ++v) SetHeight(*engine, 0, v, 1.0f + 0.5f * float(v));
    for (int step = 1; step <= 5; ++step) {
        Step();
        for (int v = 0; v < 16; ++v) {
            // On a side of 4 each step removes a quarter of the height, border vertices included:
            // vertex 0 goes 1, 0.75, 0.5625. The tolerance scales with the expected value because
            // rounding errors build up over the steps.
            const float expected = (1.0f + 0.5f * float(v)) * std::pow(0.75f, float(step));
            EXPECT_NEAR(Y(v), expected, 1e-5f * expected) << "vertex " << v << " step " << step;
            EXPECT_EQ(water.velocity[v], 0.0f);
        }
    }
}

TEST_F(WaterSurface, WaveKindsRaiseTheirVerticesAndNothingOutsideTheGrid) {
    MakeWater(8, 0.0f);
    struct Case { int kind, x, z; std::set<int> raised; };
    const Case cases[] = {
        {0, 3, 4, {35, 36, 43, 44}},   // 2 x 2 block at columns 3..4 of rows 4..5
        {1, 3, 4, {35, 36, 37, 38}},   // row 4 from column 3 to N - 2
        {2, 3, 4, {35}},
        {3, 3, 4, {}},                 // unknown kinds make no wave
        {0, 7, 7, {63}},               // the rest of the block lies outside the grid
        {0, 6, 7, {62, 63}},
        {1, 7, 2, {}},
        {2, 300, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " at " + std::to_string(c.x) + ", " + std::to_string(c.z));
        // Clears what the previous case raised, since all cases share one mesh.
        for (int v = 0; v < 64; ++v) SetHeight(*engine, 0, v, 0.0f);
        Send(*engine, kClassWater, 0, "wave", {float(c.kind), 2.0f, 0.0f});
        Send(*engine, kClassWater, 0, "coord", {float(c.x), float(c.z)});
        // Sets both timers anew from the current time for every case: the wave falls due after 5
        // ms and the update after 10, so the single Step below performs both. The wave lifts a
        // vertex to 2 and the same step takes off one eighth, which leaves 1.75.
        Send(*engine, kClassWater, 0, "speed", {10, 5});   // the wave is due before the step
        Step();
        for (int v = 0; v < 64; ++v)
            EXPECT_EQ(Y(v), c.raised.count(v) ? 2.0f - 2.0f / 8.0f : 0.0f) << "vertex " << v;
    }
}

TEST_F(WaterSurface, FlatGridNormalsPointAlongYWithTheSignOfTheRowDirection) {
    struct Case { float rowStep; float normalY; };
    for (const Case& c : {Case{1.0f, -1.0f}, Case{-1.0f, 1.0f}}) {
        SCOPED_TRACE(c.rowStep);
        GridShape shape;
        shape.rowStep = c.rowStep;
        AddGridObject(*engine, 0, shape);
        const int slot = NewEntity(*engine, "cWater", 0);
        Send(*engine, kClassWater, slot, "active", {1});
        std::vector<float>& normals = engine->ObjectAt(0)->meshGroups[0].normals;
        // No correct normal contains a 7, so a vertex the update skipped would show up below.
        for (float& n : normals) n = 7.0f;
        Step();
        for (int v = 0; v < 16; ++v) {
            EXPECT_EQ(normals[3 * v], 0.0f);
            EXPECT_EQ(normals[3 * v + 1], c.normalY) << "vertex " << v;
            EXPECT_EQ(normals[3 * v + 2], 0.0f);
            EXPECT_EQ(Y(v), 0.0f);
        }
        // Frees the water before the next case puts another mesh into object 0.
        RunCommand(*engine, kClassDelete, "cWater", {float(slot)});
    }
}

TEST_F(WaterSurface, SortTrianglesWritesNineQuadsThatRunOnAcrossRowEnds) {
    GridShape shape;
    shape.triangles = 18;
    AddGridObject(*engine, 0, shape);
    const int slot = NewEntity(*engine, "cWater", 0);
    ASSERT_EQ(Send(*engine, kClassWater, slot, "sorttriangles"), 0);
    std::vector<std::uint16_t> expected;
    // On the default 4 x 4 grid, quad k starts at vertex k with no skip at the end of a row. Quad
    // 0 is 0, 1, 5 and 0, 5, 4; quad 3 starts at the last vertex of row 0 and takes 4, the first
    // of row 1, as its second corner.
    for (int k = 0; k < 9; ++k)
        for (int index : {k, k + 1, k + 5, k, k + 5, k + 4}) expected.push_back(std::uint16_t(index));
    EXPECT_EQ(engine->ObjectAt(0)->meshGroups[0].faceGroups[0].indices, expected);
}

// Odd triangle counts, more triangles than the grid has quads, and a group without material:
// nothing is written past the index array and no index names a missing vertex.
TEST_F(WaterSurface, SortTrianglesStaysInsideTheIndexArrayAndTheVertices) {
    struct Case { int triangles; int quadsWritten; bool lastHalf; };
    // Five triangles hold 15 indices: two whole quads and the first triangle of a third. Forty
    // triangles have room for 20 quads, but quad 10 already uses vertex 15, the last one, so
    // writing ends after 11.
    const Case cases[] = {{5, 3, true}, {1, 1, true}, {40, 11, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triangles);
        GridShape shape;
        shape.triangles = c.triangles;
        AddGridObject(*engine, 0, shape);
        const int slot = NewEntity(*engine, "cWater", 0);
        std::vector<std::uint16_t>& indices = engine->ObjectAt(0)->meshGroups[0].faceGroups[0].indices;
        // A copy, because the command rewrites the array in place and the part after the last
        // written quad must keep its old values.
        const std::vector<std::uint16_t> before = indices;
        Send(*engine, kClassWater, slot, "sorttriangles");
        ASSERT_EQ(indices.size(), before.size());
        std::size_t written = 0;
        for (int k = 0; k < c.quadsWritten; ++k) {
            const int quad[6] = {k, k + 1, k + 5, k, k + 5, k + 4};
            const int count = (c.lastHalf && k == c.quadsWritten - 1) ? 3 : 6;
            for (int i = 0; i < count; ++i, ++written) EXPECT_EQ(indices[written], quad[i]) << "index " << written;
        }
        for (std::size_t i = written; i < indices.size(); ++i) EXPECT_EQ(indices[i], before[i]) << "index " << i;
        for (std::uint16_t index : indices) EXPECT_LT(index, 16);
        RunCommand(*engine, kClassDelete, "cWater", {float(slot)});
    }
    // Object 0 is still the mesh of the last case, and its water has been deleted, so a new one
    // can be bound to the emptied group.
    engine->ObjectAt(0)->meshGroups[0].faceGroups.clear();
    const int slot = NewEntity(*engine, "cWater", 0);
    EXPECT_EQ(Send(*engine, kClassWater, slot, "sorttriangles"), 0);
}

TEST_F(WaterSurface, BindingKeepsVelocitiesOnTheSamePairAndResetsThemElsewhere) {
    GridShape shape;
    shape.groups = 2;
    AddGridObject(*engine, 0, shape);
    const int slot = NewEntity(*engine, "cWater", 0);
    Water& water = *engine->waters.At(slot);
    ASSERT_TRUE(water.defined);
    EXPECT_EQ(water.gridSize, 4);
    EXPECT_EQ(water.vertexCount, 16);
    water.velocity[5] = 3.0f;
    // Binding again to the object and group already bound must leave the motion alone, so the
    // marker in velocity 5 survives.
    Send(*engine, kClassWater, slot, "defobj", {0, 0});
    EXPECT_EQ(water.velocity[5], 3.0f);
    Send(*engine, kClassWater, slot, "speed", {0, -4});
    // Another group is another surface: the velocities return to zero, and both intervals read 10
    // although 0 and -4 were sent just before.
    Send(*engine, kClassWater, slot, "defobj", {0, 1});
    EXPECT_EQ(water.group, 1);
    EXPECT_EQ(water.velocity[5], 0.0f);
    EXPECT_EQ(water.updateInterval, 10);
    EXPECT_EQ(water.waveInterval, 10);
}

TEST_F(WaterSurface, AGroupThatIsNoSquareGridIsReportedOnce) {
    struct Case { int vertices; int side; const char* message; };
    // The side is the largest whole number whose square fits the vertex count: 17 * 17 = 289 fits
    // into 300 and leaves 11 vertices outside the grid, while 256 is exactly 16 * 16 and prints
    // nothing.
    const Case cases[] = {
        {300, 17, "water 0: object 0 group 0 has 300 vertices; using a 17 x 17 grid\n"},
        {256, 16, ""},
        {3, 1, "water 0: object 0 group 0 has 3 vertices; a surface needs a grid of at least 2 x 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertices);
        GridShape shape;
        shape.vertices = c.vertices;
        shape.side = c.side;
        shape.triangles = 0;
        AddGridObject(*engine, 0, shape);
        // The message is printed while the entity is created and bound, so capturing has to begin
        // before NewEntity.
        testing::internal::CaptureStderr();
        const int slot = NewEntity(*engine, "cWater", 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(engine->waters.At(slot)->gridSize, c.side);
        // Steps stay inside the group; a grid below 2 x 2 does not move at all.
        Send(*engine, kClassWater, slot, "active", {1});
        Send(*engine, kClassWater, slot, "wave", {0, 1, 0.02f});
        for (int i = 0; i < 5; ++i) Step();
        RunCommand(*engine, kClassDelete, "cWater", {float(slot)});
    }
    // Reads the mesh of the last case, the one with 3 vertices, which five active steps with a
    // block wave must have left flat.
    EXPECT_EQ(HeightOf(*engine, 0, 0), 0.0f);
}

// A missing object leaves the surface unbound until "defobj" finds one; a mesh reloaded smaller
// into the bound slot stops the steps instead of being written past.
TEST_F(WaterSurface, MissingAndShrunkenMeshesAreNotWritten) {
    // An object that is not loaded, a negative number, a large one and one beyond the range of
    // int. Each still yields an entity, only an unbound one with no vertices, which must accept
    // commands and steps.
    for (float object : {5.0f, -1.0f, 5000.0f, 1e30f}) {
        const int slot = NewEntity(*engine, "cWater", object);
        ASSERT_GE(slot, 0);
        EXPECT_FALSE(engine->waters.At(slot)->defined);
        EXPECT_EQ(engine->waters.At(slot)->vertexCount, 0);
        Send(*engine, kClassWater, slot, "active", {1});
        Send(*engine, kClassWater, slot, "sorttriangles");
    }
    Step();
    AddGridObject(*engine, 5, GridShape{});
    Send(*engine, kClassWater, 0, "defobj", {5, 0});
    EXPECT_TRUE(engine->waters.At(0)->defined);
    Send(*engine, kClassWater, 0, "wave", {0, 1, 0.02f});
    Step();
    Step();

    RunCommand(*engine, kClassDelete, "cObject", {5});
    GridShape small;
    small.side = 2;
    small.vertices = 4;
    AddGridObject(*engine, 5, small);
    // The water was bound to 16 vertices and the slot now holds 4. An unchanged due tick after 100
    // ms shows that the steps were skipped entirely, not merely that they wrote nothing visible.
    const std::uint32_t next = engine->waters.At(0)->nextUpdateTick;
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(engine->waters.At(0)->nextUpdateTick, next);
    for (int v = 0; v < 4; ++v) EXPECT_EQ(HeightOf(*engine, 5, v), 0.0f);
}

TEST_F(WaterSurface, AHiddenObjectStopsTheSurfaceAndItsTimers) {
    Water& water = MakeWater(4);
    SetHeight(*engine, 0, 5, 1.0f);
    engine->ObjectAt(0)->visible = 0;
    const std::uint32_t next = water.nextUpdateTick;
    // 50 ms is well past the due time, yet the tick must not move. Because it stays in the past,
    // the first step after the object is shown again runs at once.
    Step(50);
    EXPECT_EQ(water.nextUpdateTick, next);
    EXPECT_EQ(Y(5), 1.0f);
    engine->ObjectAt(0)->visible = 1;
    Step();
    EXPECT_LT(Y(5), 1.0f);
}

TEST_F(WaterSurface, DeleteLeavesTheLastHeightsAndStatusFollowsActive) {
    MakeWater(4);
    SetHeight(*engine, 0, 5, 1.0f);
    Step();
    // Starts at a value neither answer uses, so a status that was never written would be noticed.
    int status = -1;
    RunCommand(*engine, kClassStatus, "cWater", {0}, &status);
    EXPECT_EQ(status, 1);
    // Deleting the water does not restore the mesh; the height reached so far must stay, even
    // after a further step.
    const float last = Y(5);
    RunCommand(*engine, kClassDelete, "cWater", {0});
    EXPECT_EQ(engine->waters.At(0), nullptr);
    Step();
    EXPECT_EQ(Y(5), last);
    RunCommand(*engine, kClassStatus, "cWater", {0}, &status);
    EXPECT_EQ(status, 0);
}

TEST_F(WaterSurface, SpeedSetsBothIntervalsFromNow) {
    Water& water = MakeWater(4, 0.0f);
    Send(*engine, kClassWater, 0, "speed", {20, 500});
    const std::uint32_t start = clock.Now();
    EXPECT_EQ(water.nextUpdateTick, start + 20);
    EXPECT_EQ(water.nextWaveTick, start + 500);
    SetHeight(*engine, 0, 5, 1.0f);
    Step();
    EXPECT_EQ(Y(5), 1.0f);   // 10 ms: not due yet
    Step();
    EXPECT_EQ(Y(5), 0.75f);
    // The update ran at start + 20 and set the next one a full interval later. With no springs and
    // no wave due before 500 ms, the height changed only by the decay of one quarter.
    EXPECT_EQ(water.nextUpdateTick, start + 40);
}

TEST_F(WaterSurface, CommandNamesMatchAsSubstringsInTableOrder) {
    MakeWater(4);
    struct Case { const char* name; int answer; };
    const Case cases[] = {{"active", 0}, {"defobj", 0}, {"speed", 0}, {"wave", 0}, {"waves", 0},
                          {"coord", 0}, {"sorttriangles", 0}, {"ripple", 1}, {"", 1}};
    // The answer says whether the name was recognised, not whether the command achieved anything:
    // "defobj" here names object 1, which the test never adds, and still answers 0. "waves" is
    // accepted because it contains "wave".
    for (const Case& c : cases) EXPECT_EQ(Send(*engine, kClassWater, 0, c.name, {1, 1, 0.02f}), c.answer) << c.name;
    EXPECT_EQ(Send(*engine, kClassWater, 42, "ripple"), 0);   // empty slot: handled, nothing done
}

namespace {
// Vertices after 60 steps of random waves on a fresh engine seeded with `seed`.
std::vector<float> SeededRun(std::uint32_t seed) {
    ManualClock clock(5000);
    std::unique_ptr<Engine> engine = MakeHeadlessEngine();
    GridShape shape;
    shape.side = 8;
    shape.vertices = 64;
    AddGridObject(*engine, 0, shape);
    Send(*engine, kClassWater, NewEntity(*engine, "cWater", 0), "active", {1});
    Send(*engine, kClassWater, 0, "speed", {10, 30});
    // Seeded after the setup and right before the loop, so random numbers drawn during setup
    // cannot shift the sequence the waves use.
    SeedRandom(seed);
    for (int i = 0; i < 60; ++i) {
        clock.Advance(10);
        engine->frameTick = clock.Now();
        UpdateWaters(*engine);
    }
    // Returns a copy, which outlives the engine destroyed at the end of this function.
    return engine->ObjectAt(0)->meshGroups[0].vertices;
}
}

TEST(WaterRandomWaves, AFixedSeedGivesTheSameSurface) {
    const std::vector<float> first = SeededRun(1234);
    EXPECT_EQ(SeededRun(1234), first);
    // A different seed must give a different surface; otherwise the equality above would also hold
    // for a water that ignores the generator.
    EXPECT_NE(SeededRun(99), first);
    float highest = 0.0f;
    // Vertices are stored as x, y, z, so starting at 1 and moving by 3 visits the heights only.
    for (std::size_t v = 1; v < first.size(); v += 3) highest = std::max(highest, first[v]);
    EXPECT_GT(highest, 1.0f);   // waves did land on the grid
}
