/*
 * Checks the particle systems from the script command down to the pixel. The command tests send
 * names and float arguments to an engine without drawing and read the stored fields back. The
 * drawing tests build a scene, mostly through RedSystem, run it frame by frame and look at pixels,
 * triangle counts or the pool itself. Frames matter as steps: in these scenes a frame admits up to
 * two more particles, and a particle first moves at a due step after its birth. Tests that expect
 * exact random numbers seed right before the draws, because one extra draw would shift the rest.
 */
#include "effects/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "effects/effects_scene.h"
#include "platform/random.h"

namespace {
// The fourth component is 0 in the colours expected here, the opaque ones included.
const Rgba kBlack = {0, 0, 0, 0};
const Rgba kRed = {255, 0, 0, 0};

// A free system of `total` red particles of half-size `size` at script position (x, y, z),
// switched on. Nothing moves unless the test says so.
int RedSystem(EffectsScene& s, std::vector<float> at, float size = 0.3f, float total = 1) {
    const int slot = s.New("cParticle");
    s.Particle(slot, "total", {total});
    s.Particle(slot, "size", {size});
    // Both ends of the colour run are red, so a pixel check doesn't depend on the particle's age.
    s.Particle(slot, "rgb1", {1, 0, 0});
    s.Particle(slot, "rgb2", {1, 0, 0});
    s.Particle(slot, "position", at);
    s.Particle(slot, "active", {1});
    return slot;
}

// --- commands, no drawing --------------------------------------------------------------------

TEST(ParticleCommands, StoreWhatTheScriptGaveWithTheirConversions) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    int slot = -1;
    RunCommand(*engine, kClassNew, "cParticle", {-1}, &slot);
    ASSERT_EQ(slot, 0);
    ParticleSystem& p = *engine->particles.At(slot);
    // Puts the slot in front of the arguments, as the class commands expect it. The vector is
    // taken by value, so the insertion works on the lambda's own copy.
    auto run = [&](const char* name, std::vector<float> args) {
        args.insert(args.begin(), float(slot));
        return RunCommand(*engine, kClassParticle, name, args);
    };
    EXPECT_EQ(p.PoolSize(), 50);
    // Eight floats a particle: four corners with two texture coordinates each.
    EXPECT_EQ(p.texCoords.size(), 8u * 50u);
    EXPECT_EQ(p.object, -1);

    // A return of 0 means the command ran. The script's z is stored negated, so 3 becomes -3.
    EXPECT_EQ(run("position", {1, 2, 3}), 0);
    EXPECT_EQ(p.position[2], -3.0f);
    // The first argument picks the entry, the rest are its x, y, z. Fractions are cut towards zero
    // (1.9 gives 1, -2.5 gives -2) and values wrap at 16 bits: 70000 - 65536 = 4464. Unlike the
    // position, z keeps its sign.
    run("offset", {0, 1.9f, -2.5f, 70000});
    EXPECT_EQ(p.emitOffsets[0][0], 1.0f);
    EXPECT_EQ(p.emitOffsets[0][1], -2.0f);
    EXPECT_EQ(p.emitOffsets[0][2], 4464.0f);
    run("blend", {0.5f});
    EXPECT_EQ(p.blend, 0);   // truncated before the test
    run("dead", {0.5f});
    EXPECT_EQ(p.dead, 1);    // compared as a float
    run("space", {0});
    EXPECT_TRUE(p.worldSpace);   // the inverted sense
    run("space", {1});
    EXPECT_FALSE(p.worldSpace);
    // Stored doubled, as the full extent: the script's 1 and 3 become 2 and 6.
    run("volume", {1, 2, 3});
    EXPECT_EQ(p.volume[0], 2.0f);
    EXPECT_EQ(p.volume[2], 6.0f);
    // The 2 must leave the field at the 0 set just before.
    run("test", {0});
    run("test", {2});
    EXPECT_EQ(p.test, 0);
    // Wraps at 16 bits as the offsets do: 65536 comes out as 0, and the 70000 below as 4464.
    run("life", {65536});
    EXPECT_EQ(p.life, 0);
    run("speed", {70000});
    EXPECT_EQ(p.speed, 4464);
    // Three components are enough; alpha is then 1.
    run("rgb2", {0, 0, 1});
    EXPECT_EQ(p.rgb2[3], 1.0f);
    run("rotation", {10, 20, 30});
    EXPECT_EQ(p.rotation[2], 30.0f);

    // "add" attaches; points past 998 and offsets outside 0..998 are ignored.
    run("add", {7, 1, 2});
    EXPECT_EQ(p.object, 7);
    EXPECT_EQ(p.emitCount, 1);
    EXPECT_EQ(p.emitPoints[0].group, 1);
    EXPECT_EQ(p.emitPoints[0].vertex, 2);
    EXPECT_EQ(p.emitOffsets[0][0], 0.0f);   // cleared by the add
    // One point is already there, so 1100 more would make 1101; the count stops at 998, which
    // fills entries 0 to 997.
    for (int i = 0; i < 1100; ++i) run("add", {7, 0, 0});
    EXPECT_EQ(p.emitCount, 998);
    run("offset", {-1, 5, 5, 5});
    run("offset", {999, 5, 5, 5});
    // Offset index 998 is still accepted, one beyond the last emit point, so the two limits differ
    // by one.
    run("offset", {998, 6, 6, 6});
    EXPECT_EQ(p.emitOffsets[998][0], 6.0f);

    // An unknown name gives 1 on a slot that holds a system, but 0 on the empty slot tried at the
    // end.
    EXPECT_EQ(run("bogus", {}), 1);
    EXPECT_EQ(run("myactive", {1}), 0);   // a keyword inside the name runs it
    EXPECT_TRUE(p.active);
    int empty = 0;
    EXPECT_EQ(RunCommand(*engine, kClassParticle, "bogus", {5}, &empty), 0);   // empty slot
}

TEST(ParticleCommands, TotalRebuildsThePoolAndNegativeSizesGiveNone) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    int slot = -1;
    RunCommand(*engine, kClassNew, "cParticle", {-1}, &slot);
    ParticleSystem& p = *engine->particles.At(slot);
    struct Case { float total; int pool; };
    // The total is taken as a signed 16-bit number: 40000 becomes -25536 and so an empty pool,
    // 65537 wraps to 1, NaN gives 0, and 32767 is the largest that survives as it is.
    const Case cases[] = {{10, 10}, {0, 0}, {40000, 0}, {-1, 0}, {65537, 1}, {std::nanf(""), 0}, {32767, 32767}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        RunCommand(*engine, kClassParticle, "total", {float(slot), c.total});
        EXPECT_EQ(p.PoolSize(), c.pool);
        EXPECT_EQ(p.pool.size(), std::size_t(c.pool));
        // Four corners a particle: 4 x 3 coordinates here, 4 x 4 colour components and 4 x 2
        // texture coordinates below.
        EXPECT_EQ(p.vertices.size(), 12u * std::size_t(c.pool));
        EXPECT_EQ(p.colors.size(), 16u * std::size_t(c.pool));
        // An assert, not an expect: the loop below reads the last particle's eight values and
        // would run past a shorter array.
        ASSERT_EQ(p.texCoords.size(), 8u * std::size_t(c.pool));
        // With an empty pool there is no last particle, and c.pool - 1 would turn into a huge
        // index.
        if (c.pool > 0) {
            const float corners[8] = {0, 1, 1, 1, 1, 0, 0, 0};
            for (int k = 0; k < 8; ++k) EXPECT_EQ(p.texCoords[8 * std::size_t(c.pool - 1) + std::size_t(k)], corners[k]);
        }
    }
}

TEST(ParticleCommands, SinglePlacesOneParticleAndStaysInSingleMode) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    int slot = -1;
    RunCommand(*engine, kClassNew, "cParticle", {-1}, &slot);
    ParticleSystem& p = *engine->particles.At(slot);
    RunCommand(*engine, kClassParticle, "position", {float(slot), 1, 1, -1});
    RunCommand(*engine, kClassParticle, "rgb1", {float(slot), 1, 0, 0});
    // Index 3, then an offset from the system's centre. The centre's z was stored as +1 and the
    // offset's z is added without negation, so z is 1 + 3 = 4 and x is 1 + 1 = 2.
    RunCommand(*engine, kClassParticle, "single", {float(slot), 3, 1, 2, 3});
    EXPECT_TRUE(p.single);
    EXPECT_EQ(p.pool[3].position[0], 2.0f);
    EXPECT_EQ(p.pool[3].position[2], 4.0f);
    EXPECT_GE(p.pool[3].lifeLeft, 1);
    EXPECT_EQ(p.pool[3].color[0], 1.0f);
    // Outside 0..total-1: nothing happens.
    RunCommand(*engine, kClassParticle, "single", {float(slot), 50, 9, 9, 9});
    RunCommand(*engine, kClassParticle, "single", {float(slot), -1, 9, 9, 9});
    EXPECT_EQ(p.pool[0].position[0], 0.0f);
}

TEST(ParticleRandom, BelowZeroAndNegativeBoundsStayDefined) {
    SeedRandom(1);
    EXPECT_EQ(RandomBelow(0), 0);        // draws 41 and gives 0
    EXPECT_EQ(RandomBelow(100), 67);     // 18467 % 100: the draw above was consumed
    // The remainder takes the sign of the drawn number, so a negative bound still gives a value
    // from 0 up: 6334 % -5 is 4. The lowest int is larger in size than the draw, which therefore
    // comes back whole.
    EXPECT_EQ(RandomBelow(-5), 6334 % -5);
    EXPECT_EQ(RandomBelow(std::numeric_limits<int>::min()), 26500);
}

// --- drawing ---------------------------------------------------------------------------------

TEST(ParticleDraw, ASystemAheadShowsAtTheCentreAndOneBehindShowsNothing) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    const int slot = RedSystem(s, {0, 0, 5});
    s.Frame();
    ExpectColour(s.Pixel(), kRed);
    ExpectColour(s.Pixel(5, 5), kBlack);
    // One particle is a square of two triangles.
    EXPECT_EQ(s.engine->triangleCount, 2);
    // The script's z is negated: +5 is ahead of the camera, -5 behind it.
    s.Particle(slot, "position", {0, 0, -5});
    s.Particle(slot, "total", {1});   // born again at the new centre
    s.Frame();
    ExpectColour(s.Pixel(), kBlack);
    // Culled without drawing or simulating when tested against the view.
    s.Particle(slot, "test", {0});
    s.Frame();
    EXPECT_EQ(s.engine->triangleCount, 0);
}

TEST(ParticleDraw, OneParticleMovesOnceAnUpdateStepAndSpeedPacesTheSteps) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    const int slot = RedSystem(s, {0, 0, 5});
    // A particle that died early would be born again at the centre and upset the positions
    // expected below.
    s.Particle(slot, "life", {1000});
    // The velocity added at each step: half a unit along x.
    s.Particle(slot, "direct", {0.5f, 0, 0});
    ParticleSystem& p = s.System(slot);
    s.Frame();
    EXPECT_EQ(p.pool[0].position[0], 0.0f);   // born this frame, moved at the next step
    s.Frame();
    EXPECT_EQ(p.pool[0].position[0], 0.5f);
    ExpectColour(s.Pixel(37, 32), kRed);     // 0.5 to the right at depth 5 is 5.5 pixels
    ExpectColour(s.Pixel(28, 32), kBlack);

    // With 50 ms between steps and a frame every 10 ms, every fifth frame moves.
    s.Particle(slot, "speed", {50});
    std::vector<float> xs;
    s.Frame();   // this due step still ran with the old pace; the next is 50 ms on
    for (int frame = 0; frame < 11; ++frame) {
        s.Frame();
        xs.push_back(p.pool[0].position[0]);
    }
    // Counted from the last due step, the frames at 10 to 40 ms hold 1.0, those at 50 to 90 ms
    // hold 1.5, and those at 100 and 110 ms hold 2.0.
    const std::vector<float> expected = {1.0f, 1.0f, 1.0f, 1.0f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 2.0f, 2.0f};
    EXPECT_EQ(xs, expected);
}

TEST(ParticleDraw, ColourRunsFromRgb1ToRgb2OverTheLife) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    const int slot = RedSystem(s, {0, 0, 5});
    s.Particle(slot, "rgb2", {0, 0, 1});
    // A life of 1 leaves a single step, so birth, death and rebirth fall on three frames in a row.
    s.Particle(slot, "life", {1});
    s.Frame();
    ExpectColour(s.Pixel(), kRed);
    s.Frame();   // its one step: dead, drawn once more in the death colour
    ExpectColour(s.Pixel(), {0, 0, 255, 0});
    s.Frame();   // born again
    ExpectColour(s.Pixel(), kRed);

    // A longer life goes in equal steps and ends exactly on rgb2, alpha staying 1.
    s.Particle(slot, "life", {6});
    // Still plays out the old one-step life, because a new life setting is only picked up at a
    // birth.
    s.Frame();
    s.Frame();   // reborn with the new life
    ParticleSystem& p = s.System(slot);
    // The life drawn at birth is random up to the setting, so the loop follows the number actually
    // drawn. With 4, for example, the first step leaves red at 0.75 and blue at 0.25.
    const int life = p.pool[0].lifeLeft;
    ASSERT_GE(life, 1);
    for (int step = 1; step <= life; ++step) {
        s.Frame();
        SCOPED_TRACE(step);
        // Compared with a tolerance because thirds or sixths have no exact float and the rounding
        // may differ along the way.
        EXPECT_NEAR(p.pool[0].color[0], 1.0f - float(step) / float(life), 1e-5);
        EXPECT_NEAR(p.pool[0].color[2], float(step) / float(life), 1e-5);
        EXPECT_EQ(p.pool[0].color[3], 1.0f);
    }
    EXPECT_EQ(p.pool[0].lifeLeft, 0);
}

TEST(ParticleDraw, AdditiveBlendingAddsToTheGreyBehindAndAlphaBlendingCoversIt) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    // At depth 8 with half-size 3 the grey reaches about 20 pixels from the centre, so the pixel
    // at x = 14 shows it without the particle.
    s.AddSquare(0, 0, 0, -8, {0.5f, 0.5f, 0.5f, 1}, 3);
    const int slot = RedSystem(s, {0, 0, 5});
    s.Particle(slot, "rgb1", {0.5f, 0, 0});
    s.Particle(slot, "rgb2", {0.5f, 0, 0});
    s.Frame();
    // Red adds up, 0.5 + 0.5, to full 255; green and blue keep the grey's 128 because the particle
    // adds nothing there.
    ExpectColour(s.Pixel(), {255, 128, 128, 0});
    ExpectColour(s.Pixel(14, 32), {128, 128, 128, 0});
    s.Particle(slot, "blend", {0});
    s.Frame();
    // Alpha is 1, so with blending by alpha nothing of the grey is left.
    ExpectColour(s.Pixel(), {128, 0, 0, 0});
}

TEST(ParticleDraw, DepthTestedParticlesHideBehindAWallUntestedOnesShowOverIt) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    // The wall stands at depth 3, in front of the particle at depth 5.
    s.AddSquare(0, 0, 0, -3, {0.5f, 0.5f, 0.5f, 1}, 1);
    const int slot = RedSystem(s, {0, 0, 5});
    s.Frame();
    ExpectColour(s.Pixel(), {128, 128, 128, 0});
    s.Particle(slot, "test", {0});
    s.Frame();
    // Still additive: the red saturates over the wall's 128, while green and blue stay as the wall
    // left them.
    ExpectColour(s.Pixel(), {255, 128, 128, 0});
}

// A birth offset is a whole number below the truncated doubled volume plus one, less the volume.
// For 1.5 that is 0 to 3 less 1.5, giving four places; for 0.4 the doubled 0.8 truncates to 0,
// leaving only -0.4.
TEST(ParticleDraw, VolumeSpreadsBirthsOverWholeNumberOffsets) {
    struct Case { std::vector<float> volume; int axis; std::set<float> offsets; };
    const Case cases[] = {
        {{2, 0, 0}, 0, {-2, -1, 0, 1, 2}},
        {{0.4f, 0, 0}, 0, {-0.4f}},
        {{0, 1.5f, 0}, 1, {-1.5f, -0.5f, 0.5f, 1.5f}},
        {{0, 0, 0}, 2, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        EffectsScene s;
        ASSERT_TRUE(s.Start());
        const int slot = RedSystem(s, {0, 0, 5}, 0.1f, 50);
        s.Particle(slot, "volume", c.volume);
        s.Particle(slot, "life", {1000});
        s.Particle(slot, "dead", {0});
        // Two births a frame fill the pool of 50 in 25 frames; the last one is spare.
        for (int frame = 0; frame < 26; ++frame) s.Frame();
        const ParticleSystem& p = s.System(slot);
        ASSERT_EQ(p.liveCount, 50);
        std::set<float> seen;
        const float centre[3] = {0, 0, -5};
        for (const Particle& particle : p.pool) {
            // Exact float comparison works because the spread axes have their centre at 0, so
            // adding and removing it rounds nothing. No velocity is set, so the birth places
            // stand.
            seen.insert(particle.position[c.axis] - centre[c.axis]);
            for (int k = 0; k < 3; ++k) {
                if (k != c.axis) {
                    EXPECT_EQ(particle.position[k], centre[k]);
                }
            }
        }
        EXPECT_EQ(seen, c.offsets);
    }
}

TEST(ParticleDraw, RotationTurnsAboutTheWorldOriginAndTheCullTestsTheUnturnedCentre) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    // Starts 16 pixels right of the centre, so half a turn about the origin lands on x = 16, while
    // a turn about itself would leave it at x = 48.
    const int slot = RedSystem(s, ScriptPointAt(16, 0, 5));
    s.Particle(slot, "rotation", {0, 0, 180});
    s.Frame();
    ExpectColour(s.Pixel(16, 32), kRed);     // half a turn about the origin puts it on the left
    ExpectColour(s.Pixel(48, 32), kBlack);   // not turned about its own centre

    // Behind the camera, turned to the front: shown when depth-tested, culled when tested
    // against the view, because the cull looks at the centre before the turn.
    s.Particle(slot, "position", {0, 0, -5});
    s.Particle(slot, "rotation", {0, 180, 0});
    // Rebuilds the pool so that the particle is born at the new position; the old one would keep
    // its place.
    s.Particle(slot, "total", {1});
    s.Frame();
    ExpectColour(s.Pixel(), kRed);
    s.Particle(slot, "test", {0});
    s.Frame();
    ExpectColour(s.Pixel(), kBlack);
}

// Two particles join a frame, so the triangles grow by 4 until ten particles make 20.
TEST(ParticleDraw, TrianglesFollowTheRampAndTheTotal) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    const int slot = RedSystem(s, {0, 0, 5}, 0.3f, 10);
    std::vector<int> triangles;
    for (int frame = 0; frame < 6; ++frame) {
        s.Frame();
        triangles.push_back(s.engine->triangleCount);
    }
    EXPECT_EQ(triangles, (std::vector<int>{4, 8, 12, 16, 20, 20}));
    s.Particle(slot, "total", {4});   // smaller: the count is cut to the pool at once
    s.Frame();
    EXPECT_EQ(s.engine->triangleCount, 8);
    // An empty pool brings the live count to 0, so the next total starts the ramp afresh with two
    // particles instead of showing ten at once.
    s.Particle(slot, "total", {0});
    s.Frame();
    EXPECT_EQ(s.engine->triangleCount, 0);
    EXPECT_EQ(s.System(slot).liveCount, 0);
    s.Particle(slot, "total", {10});
    s.Frame();
    EXPECT_EQ(s.engine->triangleCount, 4);
}

TEST(ParticleDraw, FirstBirthsWithSeedOneDrawTheirNumbersInTheFixedOrder) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    const int slot = RedSystem(s, {0, 0, 5}, 0.1f, 50);
    s.Particle(slot, "volume", {10, 4, 0});   // spans 21, 9 and 1
    s.Particle(slot, "radius", {1});
    // Seeded after the set-up and directly before the frame, so that the first number drawn
    // belongs to the first birth.
    SeedRandom(1);
    s.Frame();
    // The generator's first values after seed 1; each birth takes life, x, y, z, then the three
    // velocity components.
    const int r[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464, 5705, 28145, 23281, 16827};
    const ParticleSystem& p = s.System(slot);
    ASSERT_EQ(p.liveCount, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Seven numbers a birth, so the second particle starts at 29358. For the first, 41 % 20 +
        // 1 is a life of 2, and 18467 % 21 - 10 puts x at -2.
        const int* v = r + 7 * i;
        const Particle& q = p.pool[std::size_t(i)];
        EXPECT_EQ(q.lifeLeft, v[0] % 20 + 1);
        EXPECT_EQ(q.position[0], float(v[1] % 21) - 10.0f);
        EXPECT_EQ(q.position[1], float(v[2] % 9) - 4.0f);
        // A span of 1 can only give 0, yet its number is still drawn: v[3] is used up and the
        // velocity begins at v[4].
        EXPECT_EQ(q.position[2], -5.0f);
        // 0 to 99 maps to -1 up to 0.98; 19169 ends in 69, which gives 0.38.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(q.velocity[k], float(v[4 + k] % 100) / 50.0f - 1.0f);
    }
}

TEST(ParticleDraw, ACasualColourIsDrawnRightAfterTheLifeAndBecomesTheSystems) {
    EffectsScene t;
    ASSERT_TRUE(t.Start());
    const int casual = RedSystem(t, {0, 0, 5});
    t.Particle(casual, "casual", {1});
    SeedRandom(1);
    t.Frame();
    const ParticleSystem& c = t.System(casual);
    // The life takes 41, then red, green and blue take the next three numbers as hundredths from 0
    // to 1: 0.85, 0.72 and 0.38.
    EXPECT_EQ(c.rgb1[0], float(18467 % 101) / 100.0f);
    EXPECT_EQ(c.rgb1[2], float(26500 % 101) / 100.0f);
    EXPECT_EQ(c.pool[0].color[1], float(6334 % 101) / 100.0f);
}

// --- attached systems ------------------------------------------------------------------------

// An invisible square at depth 5 to emit from: its corner 1 is at (1, -1) in its own space,
// 11 pixels right of and below the centre.
struct AttachedScene {
    EffectsScene s;
    int slot = -1;

    bool Start(float total = 2) {
        if (!s.Start()) return false;
        // Zero colour and alpha keep the square itself out of the pixel checks; it becomes object
        // 0, which the add commands name.
        s.AddSquare(0, 0, 0, -5, {0, 0, 0, 0});
        slot = RedSystem(s, {0, 0, 0}, 0.3f, total);
        s.Particle(slot, "life", {1000});
        s.Particle(slot, "dead", {0});
        return true;
    }
};

TEST(ParticleAttached, EmitsAtAVertexAndLocalSpaceFollowsTheObjectWhileWorldSpaceStays) {
    // The default total of two is admitted whole in the first frame, so no later birth at the
    // moved corner can blur the difference between the two spaces.
    for (bool world : {false, true}) {
        SCOPED_TRACE(world ? "world space" : "local space");
        AttachedScene a;
        ASSERT_TRUE(a.Start());
        a.s.Particle(a.slot, "add", {0, 0, 1});
        a.s.Particle(a.slot, "space", {world ? 0.0f : 1.0f});
        a.s.Frame();
        ExpectColour(a.s.Pixel(43, 21), kRed);
        ExpectColour(a.s.Pixel(), kBlack);
        // One unit to the right is 11 more pixels.
        a.s.MoveObject(0, 1, 0, -5);
        a.s.Frame();
        // Local particles go along from 43 to 54; world particles stay where they were born.
        ExpectColour(a.s.Pixel(54, 21), world ? kBlack : kRed);
        ExpectColour(a.s.Pixel(43, 21), world ? kRed : kBlack);
    }
}

TEST(ParticleAttached, EachUsablePointDrawsThePoolAndBadPointsAreSkipped) {
    struct Case { const char* what; std::vector<std::vector<float>> points; int triangles; };
    // Six frames fill the pool of ten, 20 triangles, and the whole pool is drawn once for each
    // usable point. In the third row only vertex 2 of group 0 exists, so four points are skipped
    // and one pool remains.
    const Case cases[] = {
        {"one point", {{0, 0, 1}}, 20},
        {"two points", {{0, 0, 1}, {0, 0, 3}}, 40},
        {"bad group and vertices", {{0, 5, 0}, {0, 0, 99}, {0, 0, -1}, {0, -1, 0}, {0, 0, 2}}, 20},
        {"missing object", {{5000, 0, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttachedScene a;
        ASSERT_TRUE(a.Start(10));
        for (const auto& point : c.points) a.s.Particle(a.slot, "add", point);
        for (int frame = 0; frame < 6; ++frame) a.s.Frame();
        EXPECT_EQ(a.s.engine->triangleCount, c.triangles);
    }
}

TEST(ParticleAttached, ADeletedObjectLeavesTheSystemDrawingNothing) {
    AttachedScene a;
    ASSERT_TRUE(a.Start());
    a.s.Particle(a.slot, "add", {0, 0, 1});
    // Raises point 0 by 2, from (1, -1) to (1, 1), which is 11 pixels right of and above the
    // centre.
    a.s.Particle(a.slot, "offset", {0, 0, 2, 0});   // up to corner 2
    a.s.Frame();
    ExpectColour(a.s.Pixel(43, 43), kRed);
    int result = 0;
    RunCommand(*a.s.engine, kClassDelete, "cObject", {0}, &result);
    a.s.Frame();
    EXPECT_EQ(a.s.engine->triangleCount, 0);
    ExpectColour(a.s.Pixel(43, 43), kBlack);
}

// --- hostile input ---------------------------------------------------------------------------

TEST(ParticleDraw, BadArgumentsNeverBreakAFrame) {
    const float nan = std::nanf("");
    struct Case { const char* name; std::vector<float> args; };
    const Case cases[] = {
        {"life", {0}},          {"life", {65536}},       {"life", {-7}},          {"volume", {-0.5f, -0.5f, -0.5f}},
        {"total", {40000}},     {"total", {0}},          {"texture", {300}},      {"texture", {-1}},
        {"add", {5000, 0, 0}},  {"offset", {-1, 1, 1, 1}}, {"offset", {999, 1, 1, 1}}, {"speed", {0}},
        {"speed", {-50}},       {"single", {-1, 0, 0, 0}}, {"single", {9999, 0, 0, 0}}, {"size", {nan}},
        {"position", {nan, nan, nan}}, {"volume", {nan, nan, nan}}, {"life", {nan}}, {"radius", {nan}},
        {"rotation", {nan, 0, 0}}, {"total", {nan}}, {"add", {nan, nan, nan}}, {"rgb1", {nan, nan, nan}},
    };
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    // Object 0 exists, so an add that resolves to it has a mesh to emit from.
    s.AddSquare(0, 0, 0, -8, {0, 0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int slot = RedSystem(s, {0, 0, 5}, 0.3f, 20);
        // Radius and volume make the births use their random spreads, so a bad setting meets that
        // arithmetic too.
        s.Particle(slot, "radius", {1});
        s.Particle(slot, "volume", {1, 1, 1});
        // Bad values don't make the command itself report an error; the frames afterwards must
        // cope with them.
        EXPECT_EQ(s.Particle(slot, c.name, c.args), 0);
        for (int frame = 0; frame < 3; ++frame) s.Frame();
        // The live count must stay within the pool even when the total shrinks it, as with 40000,
        // which leaves no particles at all.
        EXPECT_LE(s.System(slot).liveCount, s.System(slot).PoolSize());
        int result = 0;
        RunCommand(*s.engine, kClassDelete, "cParticle", {float(slot)}, &result);
    }
}
}

// Particles are admitted, born and moved once a frame, by the frame's own pass: a bloom that
// adds nothing, a stereo frame or an off-screen view of the scene (a texture effect, a
// radiosity sample) draws them again as they stand, so the fountain grows and moves exactly as
// without them.
TEST(ParticleDraw, ExtraScenePassesDoNotMoveOrGrowTheParticles) {
    enum Extra { kNone, kBloom, kStereo, kOffscreenView };
    // Runs four frames with one kind of extra pass and returns the live count after each, followed
    // by the positions of the whole pool, so one comparison covers both growth and movement.
    const auto run = [](Extra extra) {
        EffectsScene s;
        // An ASSERT can't be used here, because it returns nothing and the lambda returns a
        // vector.
        EXPECT_TRUE(s.Start());
        const int slot = RedSystem(s, {0, 0, 5}, 0.1f, 50);
        // Gives the births random velocities, so a pass that drew extra random numbers would show
        // up in the positions too.
        s.Particle(slot, "radius", {0.05f});
        s.Particle(slot, "life", {30});
        if (extra == kBloom) {
            RunCommand(*s.engine, kClassNew, "cBloom", {});
            RunCommand(*s.engine, kClassBloom, "color", {0, 2, 2, 2, 1});   // nothing is that bright
            RunCommand(*s.engine, kClassBloom, "active", {0, 1});
        }
        s.engine->stereo = extra == kStereo ? 1 : 0;
        std::vector<float> state;
        for (int frame = 0; frame < 4; ++frame) {
            // The frame is driven by hand so that the off-screen view can be drawn between its
            // beginning and its own pass.
            s.clock.Advance(20);
            EXPECT_TRUE(BeginFrame(*s.engine));
            if (extra == kOffscreenView) {
                // Raised only around the extra view. Left at 1, it would mark the frame's own pass
                // as off-screen as well, and that is the pass that moves the particles.
                s.engine->offscreenPass = 1;
                DrawScenePasses(*s.engine);
                s.engine->offscreenPass = 0;
            }
            DrawSceneOrEyes(*s.engine);
            const ParticleSystem& system = s.System(slot);
            state.push_back(float(system.liveCount));
        }
        for (const Particle& p : s.System(slot).pool) state.insert(state.end(), p.position, p.position + 3);
        return state;
    };
    const std::vector<float> alone = run(kNone);
    // Four frames of two births. Without this check the comparisons below could also pass on
    // systems that never grew.
    ASSERT_EQ(alone[3], 8.0f) << "two more particles a frame";
    for (Extra extra : {kBloom, kStereo, kOffscreenView}) {
        SCOPED_TRACE(extra);
        EXPECT_EQ(run(extra), alone);
    }
}
