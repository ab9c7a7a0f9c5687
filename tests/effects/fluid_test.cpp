/*
 * Checks the water-like surface that a fluid entity computes on a grid mesh. Tests create the
 * entity and steer it through script commands, then call Frame, which runs UpdateFluids at the new
 * tick, and read the heights back from the mesh. Vertices are numbered row * side + column. The
 * first call after activation only sets up the timing, so tests that need one step run two frames.
 * The entity's nodes hold heights of their own beside those in the mesh, and several expected
 * values depend on that difference.
 */
#include "effects/fluid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "effects/surface_fixture.h"
#include "support/manual_clock.h"
#include "support/script_poster.h"

namespace {
// A headless engine on a hand-driven clock; each Frame advances it and runs the fluid updates
// as the frame does.
class FluidSurface : public ::testing::Test {
protected:
    ManualClock clock{100000};
    std::unique_ptr<Engine> engine = MakeHeadlessEngine();

    void SetUp() override { ASSERT_TRUE(engine); }

    // The grid object has to be there before the entity that binds to it. The tests address the
    // fluid as slot 0, so one that calls this again must delete the earlier fluid first.
    Fluid& MakeFluid(int side) {
        GridShape shape;
        shape.side = side;
        shape.vertices = side * side;
        AddGridObject(*engine, 0, shape);
        const int slot = NewEntity(*engine, "cFluide", 0);
        EXPECT_EQ(slot, 0);
        Send(*engine, kClassFluid, slot, "active", {1});
        return *engine->fluids.At(slot);
    }

    void Frame(std::uint32_t ms = 10) {
        clock.Advance(ms);
        engine->frameTick = clock.Now();
        UpdateFluids(*engine);
    }

    float Y(int v) const { return HeightOf(*engine, 0, v); }
};

// The oscillator value the surface computes at clock value t.
float Oscillator(float amplitude, float frequency, float t) {
    // The product is rounded as a float and only the sine is taken in double; at amplitude 5,
    // frequency 100 and t = 0.008 this gives 5 * sin(0.8), about 3.587.
    return static_cast<float>(std::sin(static_cast<double>(frequency * t)) * amplitude);
}
}

TEST_F(FluidSurface, BorderImpulseFollowsItsSineUntilTheDurationEnds) {
    Fluid& fluid = MakeFluid(16);
    Send(*engine, kClassFluid, 0, "addimpulse", {0, 3, 5, 100});   // row 0, column 3: vertex 3
    float t = 0.0f;
    float last = 0.0f;
    // Call n runs at tick 100000 + 10n, so the end is fixed at 102010. Call 201 falls exactly on
    // it and still oscillates; calls 202 to 260 must leave the height alone.
    for (int call = 1; call <= 260; ++call) {
        Frame();
        t += 0.004f;
        SCOPED_TRACE("call " + std::to_string(call));
        if (call == 1) {
            // The first call fixes the end of the impulses and the first step; no step yet.
            EXPECT_EQ(fluid.impulseEnd, clock.Now() + 2000);
            EXPECT_EQ(Y(3), 0.0f);
        } else if (clock.Now() <= fluid.impulseEnd) {
            ASSERT_NEAR(Y(3), Oscillator(5, 100, t), 1e-6f);
            last = Y(3);
        } else {
            EXPECT_FALSE(fluid.impulsesRunning);
            ASSERT_EQ(Y(3), last);   // a border vertex moves only by its oscillator
        }
    }
    // The surface's time went on growing after the impulses ended, so the restarted sine carries
    // on at t = 1.044 and not from 0.
    EXPECT_FLOAT_EQ(fluid.time, t);
    // "duration" starts the impulses again, from the next call on.
    Send(*engine, kClassFluid, 0, "duration", {100});
    Frame();
    t += 0.004f;
    EXPECT_TRUE(fluid.impulsesRunning);
    EXPECT_NEAR(Y(3), Oscillator(5, 100, t), 1e-6f);
}

TEST_F(FluidSurface, TheClockRunsPerCallAndStepsFollowSpeed) {
    Fluid& fluid = MakeFluid(8);
    Send(*engine, kClassFluid, 0, "speed", {50});
    EXPECT_EQ(fluid.nextUpdateTick, clock.Now() + 50);
    int steps = 0;
    float t = 0.0f;
    for (int call = 0; call < 100; ++call) {
        // A step shows as a change of the next update tick. The 100 calls cover 1000 ms, which at
        // 50 ms apart makes 20 changes, while the time grows at every call.
        const std::uint32_t before = fluid.nextUpdateTick;
        Frame();
        t += 0.004f;
        if (fluid.nextUpdateTick != before) ++steps;
    }
    EXPECT_EQ(steps, 20);
    // Exact equality holds because t was summed by the same float additions; 100 * 0.004f could
    // round differently.
    EXPECT_EQ(fluid.time, t);
    // "update" runs one more call at once, on the same tick.
    Send(*engine, kClassFluid, 0, "update");
    EXPECT_EQ(fluid.time, t + 0.004f);
}

TEST_F(FluidSurface, LaplacianGainIsWaveTimeOverWaveWeight) {
    struct Case { std::vector<float> weights; float gain; };
    // With a gain of 10 at weight 0.0004 the wave time is 0.004, and the default gain of 20 then
    // means a default weight of 0.0002. The zero in the last case is ignored, so the gain stays
    // 10.
    const Case cases[] = {{{}, 20.0f}, {{0.0004f}, 10.0f}, {{0.0004f, 0.0f}, 10.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        Fluid& fluid = MakeFluid(5);
        for (float weight : c.weights) Send(*engine, kClassFluid, 0, "waveweight", {weight});
        Send(*engine, kClassFluid, 0, "addperturb", {2, 2, 1});   // vertex 12, the centre
        Frame();
        Frame();
        // Each of the four direct neighbours sees a height difference of 1, which gives velocity
        // 20 and height 20 * 0.004 = 0.08 at the default weight. The diagonal ones, 6, 8, 16 and
        // 18, are not part of the sum and stay at 0.
        for (int v : {7, 11, 13, 17}) {
            EXPECT_FLOAT_EQ(fluid.nodes[v].velocity, c.gain) << "vertex " << v;
            EXPECT_FLOAT_EQ(Y(v), c.gain * 0.004f) << "vertex " << v;
        }
        EXPECT_FLOAT_EQ(fluid.nodes[12].velocity, -4.0f * c.gain);
        // The result is -0.32 and not 1 - 0.32: the perturbation raised only the mesh height,
        // while the step adds to the node's own height, which was still 0.
        EXPECT_FLOAT_EQ(Y(12), -4.0f * c.gain * 0.004f);
        for (int v : {0, 2, 6, 8, 16, 18, 24}) EXPECT_EQ(Y(v), 0.0f) << "vertex " << v;
        RunCommand(*engine, kClassDelete, "cFluide", {0});
    }
}

TEST_F(FluidSurface, ABorderPerturbationActsOnlyThroughItsInteriorNeighbour) {
    Fluid& fluid = MakeFluid(5);
    Send(*engine, kClassFluid, 0, "addperturb", {0, 2, 3});   // row 0, column 2: vertex 2
    EXPECT_EQ(Y(2), 3.0f);
    Frame();
    Frame();
    // Vertex 7 lies just inside the border, below vertex 2. It sees a difference of 3, so its
    // velocity is 3 * 20 = 60 and its height 60 * 0.004 = 0.24.
    EXPECT_FLOAT_EQ(fluid.nodes[7].velocity, 60.0f);
    EXPECT_FLOAT_EQ(Y(7), 0.24f);
    EXPECT_EQ(Y(2), 0.0f);   // the copy puts the border's own (node) height back
    EXPECT_EQ(Y(1), 0.0f);
    EXPECT_EQ(Y(3), 0.0f);
}

TEST_F(FluidSurface, TheFirstStepReplacesTheMeshHeightsAndBindingPointsNormalsUp) {
    GridShape shape;
    AddGridObject(*engine, 0, shape);
    std::vector<float>& vertices = engine->ObjectAt(0)->meshGroups[0].vertices;
    std::vector<float>& normals = engine->ObjectAt(0)->meshGroups[0].normals;
    // Heights of 5 and normals along x are values that neither binding nor a step would produce,
    // so whatever is found later shows who wrote it.
    for (std::size_t v = 0; v < 16; ++v) {
        vertices[3 * v + 1] = 5.0f;
        normals[3 * v] = 1.0f;
        normals[3 * v + 1] = 0.0f;
    }
    const int slot = NewEntity(*engine, "cFluide", 0);
    // No frame has run yet, so it is the binding alone that turned the normals.
    for (std::size_t v = 0; v < 16; ++v) {
        EXPECT_EQ(normals[3 * v], 0.0f);
        EXPECT_EQ(normals[3 * v + 1], 1.0f);
        EXPECT_EQ(normals[3 * v + 2], 0.0f);
    }
    Send(*engine, kClassFluid, slot, "defobj", {2, 1});   // accepted, changes nothing
    EXPECT_EQ(engine->fluids.At(slot)->object, 0);
    EXPECT_EQ(engine->fluids.At(slot)->group, 0);
    Send(*engine, kClassFluid, slot, "active", {1});
    Frame();
    Frame();
    for (int v = 0; v < 16; ++v) EXPECT_EQ(HeightOf(*engine, 0, v), 0.0f) << "vertex " << v;
}

TEST_F(FluidSurface, AHiddenObjectStopsTheClock) {
    Fluid& fluid = MakeFluid(4);
    Frame();
    // Without the stop the two frames that follow would bring the time to 0.012.
    engine->ObjectAt(0)->visible = 0;
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(fluid.time, 0.004f);
}

// Coordinates a script should not give, a zero weight, a missing object, a mesh reloaded
// smaller and odd triangle counts: nothing is written outside the arrays (the sanitizer build
// runs this too).
TEST_F(FluidSurface, BadInputStaysInsideTheArrays) {
    Fluid& fluid = MakeFluid(16);
    struct Case { float row, column; int vertex; };
    // The vertex is row * 16 + column: (-1, 20) gives 4 and is accepted, (100, 100) gives 1700 and
    // is not. A value such as 1e30 does not fit an int, and converting it would be undefined
    // behaviour.
    const Case cases[] = {
        {-1, -1, -1}, {1e30f, 0, -1}, {0, 1e9f, -1}, {-1e30f, -1e30f, -1}, {100, 100, -1},
        {16, 0, -1},  // vertex 256: one past the last
        {-1, 20, 4},  // only the vertex number is checked
        {15, 15, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + ", " + std::to_string(c.column));
        // Clears the impulse left by the case before, so that only this case's vertex may be set.
        for (FluidNode& node : fluid.nodes) node = FluidNode{};
        Send(*engine, kClassFluid, 0, "addimpulse", {c.row, c.column, 1, 1});
        Send(*engine, kClassFluid, 0, "addperturb", {c.row, c.column, 2});
        for (int v = 0; v < 256; ++v) EXPECT_EQ(fluid.nodes[v].impulse, v == c.vertex) << "vertex " << v;
        if (c.vertex >= 0) {
            EXPECT_EQ(Y(c.vertex), 2.0f);
        }
    }
    // The step divides by the weight, so a zero that got through would soon fill the surface with
    // infinities and NaN.
    const float weight = fluid.waveWeight;
    Send(*engine, kClassFluid, 0, "waveweight", {0});
    EXPECT_EQ(fluid.waveWeight, weight);
    for (int i = 0; i < 20; ++i) Frame();
    for (int v = 0; v < 256; ++v) ASSERT_FALSE(std::isnan(Y(v))) << "vertex " << v;

    // A full 16 x 16 grid has 2 * 15 * 15 = 450 triangles; these counts are empty, too few, odd
    // and too many for it.
    for (int triangles : {0, 1, 7, 2000}) {
        engine->ObjectAt(0)->meshGroups[0].faceGroups[0].faceCount = triangles;
        engine->ObjectAt(0)->meshGroups[0].faceGroups[0].indices.assign(3 * std::size_t(triangles), 0);
        Send(*engine, kClassFluid, 0, "sortfaces");
        for (std::uint16_t index : engine->ObjectAt(0)->meshGroups[0].faceGroups[0].indices) ASSERT_LT(index, 256);
    }

    // The fluid outlives its object and keeps 256 nodes, while object 0 now has only 9 vertices.
    // It must then stand still: the time does not move and no height is written, even by a direct
    // command.
    RunCommand(*engine, kClassDelete, "cObject", {0});
    GridShape small;
    small.side = 3;
    small.vertices = 9;
    AddGridObject(*engine, 0, small);
    const float time = fluid.time;
    for (int i = 0; i < 5; ++i) Frame();
    Send(*engine, kClassFluid, 0, "addperturb", {1, 1, 9});
    Send(*engine, kClassFluid, 0, "update");
    EXPECT_EQ(fluid.time, time);
    for (int v = 0; v < 9; ++v) EXPECT_EQ(HeightOf(*engine, 0, v), 0.0f);

    // Object 77 does not exist. The entity is still created, but without nodes, and its commands
    // must answer 0 like those of a bound one.
    const int unbound = NewEntity(*engine, "cFluide", 77);
    ASSERT_GE(unbound, 0);
    EXPECT_FALSE(engine->fluids.At(unbound)->defined);
    EXPECT_TRUE(engine->fluids.At(unbound)->nodes.empty());
    for (const char* name : {"active", "addimpulse", "addperturb", "sortfaces", "update"})
        EXPECT_EQ(Send(*engine, kClassFluid, unbound, name, {1, 1, 1, 1}), 0) << name;
    Frame();
}

TEST_F(FluidSurface, CommandNamesMatchAsSubstringsInTableOrder) {
    Fluid& fluid = MakeFluid(4);
    struct Case { const char* name; int answer; };
    const Case cases[] = {{"wavetime", 0}, {"waveweight", 0}, {"update", 0}, {"splash", 1}};
    // An answer of 0 means that the name was found, 1 that it was not.
    for (const Case& c : cases) EXPECT_EQ(Send(*engine, kClassFluid, 0, c.name, {0.001f}), c.answer) << c.name;
    // The value sent differs from both defaults, so a command that reached the wrong setting would
    // leave one of these two unchanged.
    EXPECT_EQ(fluid.waveTime, 0.001f);
    EXPECT_EQ(fluid.waveWeight, 0.001f);
    int status = -1;
    RunCommand(*engine, kClassStatus, "cFluide", {0}, &status);
    EXPECT_EQ(status, 1);
    RunCommand(*engine, kClassDelete, "cFluide", {0});
    RunCommand(*engine, kClassStatus, "cFluide", {0}, &status);
    EXPECT_EQ(status, 0);
}

TEST_F(FluidSurface, AGroupThatIsNoSquareGridIsReported) {
    GridShape shape;
    shape.vertices = 300;
    shape.side = 17;
    shape.triangles = 0;
    AddGridObject(*engine, 0, shape);
    testing::internal::CaptureStderr();
    const int slot = NewEntity(*engine, "cFluide", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "fluid 0: object 0 group 0 has 300 vertices; using a 17 x 17 grid\n");
    // The root of 300 is about 17.3, rounded down to 17. The grid covers 289 vertices, yet the 11
    // left over have nodes as well.
    EXPECT_EQ(engine->fluids.At(slot)->gridSize, 17);
    EXPECT_EQ(engine->fluids.At(slot)->nodes.size(), 300u);
}
