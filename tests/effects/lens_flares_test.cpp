#include "effects/lens_flares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/effects_scene.h"

namespace {
const Rgba kBlack = {0, 0, 0, 0};
const Rgba kWhite = {255, 255, 255, 0};
const Rgba kGrey = {64, 64, 64, 0};

// A white flare without images of half-size `size` at script position `at`, switched on.
int WhiteFlare(EffectsScene& s, std::vector<float> at, float size = 1.0f) {
    const int slot = s.New("cFlare");
    s.Flare(slot, "position", at);
    s.Flare(slot, "size", {size});
    s.Flare(slot, "active", {1});
    return slot;
}

// --- commands and the lens tables, no drawing -----------------------------------------------

TEST(FlareCommands, StoreWhatTheScriptGaveWithTheirConversions) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    int slot = -1;
    RunCommand(*engine, kClassNew, "cFlare", {-1}, &slot);
    ASSERT_EQ(slot, 0);
    LensFlare& f = *engine->flares.At(slot);
    auto run = [&](const char* name, std::vector<float> args) {
        args.insert(args.begin(), float(slot));
        return RunCommand(*engine, kClassFlare, name, args);
    };
    EXPECT_EQ(f.test, 2);
    EXPECT_EQ(f.object, -1);

    run("speed", {20});
    EXPECT_EQ(f.visibilityInterval, 20);
    EXPECT_EQ(f.visibilityStep, 12);
    for (float bad : {0.0f, -5.0f, 65536.0f, std::nanf("")}) {
        SCOPED_TRACE(bad);
        run("speed", {bad});
        EXPECT_EQ(f.visibilityInterval, 0);
        EXPECT_EQ(f.visibilityStep, 12);   // kept: there is no step for no interval
    }
    run("test", {1});
    run("test", {3});
    EXPECT_EQ(f.test, 1);
    run("position", {0, 10, 5});
    EXPECT_EQ(f.position[1], 10.0f);
    EXPECT_EQ(f.position[2], -5.0f);
    run("lens", {1, 0, 8, 1});
    EXPECT_EQ(f.lensIntensity, 1.0f);
    EXPECT_EQ(f.glare, 0.0f);
    EXPECT_EQ(f.segments, 8);
    EXPECT_TRUE(f.solidDiscs);
    run("offset", {0, 1.9f, -2.5f, 70000});
    EXPECT_EQ(f.emitOffsets[0][0], 1.0f);
    EXPECT_EQ(f.emitOffsets[0][1], -2.0f);
    EXPECT_EQ(f.emitOffsets[0][2], 4464.0f);
    EXPECT_EQ(f.preset, 0);   // "offset" is matched before "set"
    run("set", {5});
    EXPECT_EQ(f.preset, 5);
    run("offset", {998, 3, 3, 3});
    run("offset", {999, 4, 4, 4});
    run("offset", {-1, 4, 4, 4});
    EXPECT_EQ(f.emitOffsets[998][0], 3.0f);
    run("change", {70000});
    EXPECT_EQ(f.imageInterval, 4464);
    run("color", {0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(f.color[3], 0.4f);

    for (int i = 0; i < 1000; ++i) run("texture", {float(i)});
    EXPECT_EQ(f.imageCount, 999);
    EXPECT_EQ(f.images[998], 998);
    for (int i = 0; i < 1000; ++i) run("add", {3, 0, float(i)});
    EXPECT_EQ(f.emitCount, 999);
    EXPECT_EQ(f.object, 3);
    EXPECT_EQ(f.emitPoints[998].vertex, 998);
    EXPECT_EQ(f.emitOffsets[0][0], 0.0f);   // cleared by the add

    EXPECT_EQ(run("bogus", {}), 1);
    int empty = 0;
    EXPECT_EQ(RunCommand(*engine, kClassFlare, "bogus", {7}, &empty), 0);
}

TEST(LensTables, RimVerticesFollowFloatAccumulationAndPresetsHaveTheirDiscs) {
    struct Rim { int segments, vertices; };
    const Rim rims[] = {{4, 4}, {6, 7}, {7, 8}, {8, 9}, {12, 13}, {1, 1}, {0, 0}, {-6, 0}};
    for (const Rim& r : rims) {
        SCOPED_TRACE(r.segments);
        EXPECT_EQ(LensRimVertexCount(r.segments), r.vertices);
    }
    struct Preset { int preset, discs; };
    const Preset presets[] = {{0, 15}, {1, 8}, {2, 9}, {3, 7}, {4, 7}, {5, 10}, {6, 0}, {-1, 0}, {32767, 0}};
    for (const Preset& p : presets) {
        SCOPED_TRACE(p.preset);
        int count = -1;
        LensPreset(p.preset, count);
        EXPECT_EQ(count, p.discs);
    }
    // Preset 0 is preset 4 followed by preset 1.
    int zero = 0, four = 0, one = 0;
    const LensDisc* z = LensPreset(0, zero);
    const LensDisc* f = LensPreset(4, four);
    const LensDisc* o = LensPreset(1, one);
    EXPECT_EQ(z, f);
    EXPECT_EQ(z + four, o);
    EXPECT_EQ(o[7].place, 1.8f);
}

// --- drawing ---------------------------------------------------------------------------------

TEST(FlareDraw, TheFlareImageIsFlippedAgainstAParticleWithTheSameTexture) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    s.AddTexture(3, {{0, 255, 0, 255}, {255, 0, 0, 255}});   // green bottom row, red top row
    const int particle = s.New("cParticle");
    s.Particle(particle, "total", {1});
    s.Particle(particle, "size", {1});
    s.Particle(particle, "texture", {3});
    s.Particle(particle, "rgb2", {1, 1, 1});
    s.Particle(particle, "position", ScriptPointAt(-14, 0, 10));
    s.Particle(particle, "active", {1});
    const int flare = WhiteFlare(s, ScriptPointAt(14, 0, 10));
    s.Flare(flare, "texture", {3});
    s.Flare(flare, "test", {0});
    s.Frame();
    ExpectColour(s.Pixel(18, 35), {255, 0, 0, 0});   // the particle's top half shows the top row
    ExpectColour(s.Pixel(18, 29), {0, 255, 0, 0});
    ExpectColour(s.Pixel(46, 35), {0, 255, 0, 0});   // the flare's top half shows the bottom row
    ExpectColour(s.Pixel(46, 29), {255, 0, 0, 0});
    EXPECT_EQ(s.engine->triangleCount, 4);
}

// A flare at depth 10 behind a grey wall at depth 5, in each of the three test modes; then the
// wall goes and comes back.
TEST(FlareDraw, TestModesAgainstAWallWithAndWithoutMultisampling) {
    for (int samples : {0, 4}) {
        SCOPED_TRACE(samples);
        EffectsScene s;
        ASSERT_TRUE(s.Start(samples));
        GLint buffers = 0;
        glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
        EXPECT_EQ(buffers, samples > 0 ? 1 : 0);
        s.AddSquare(0, 0, 0, -5, {0.25f, 0.25f, 0.25f, 1});
        const int slot = WhiteFlare(s, {0, 0, 10});
        LensFlare& f = s.FlareAt(slot);

        s.Flare(slot, "test", {0});   // over everything
        s.Frame(11);
        ExpectColour(s.Pixel(), kWhite);
        s.Flare(slot, "test", {1});   // hidden by the depth test
        s.Frame(11);
        ExpectColour(s.Pixel(), kGrey);
        s.Flare(slot, "test", {2});   // hidden by the read-back, so never drawn
        for (int frame = 0; frame < 3; ++frame) s.Frame(11);
        EXPECT_EQ(f.visibility[0], 0);
        ExpectColour(s.Pixel(), kGrey);

        // The wall goes: the level climbs a step per interval, past 255 by less than a step.
        s.engine->ObjectAt(0)->active = false;
        std::vector<int> levels;
        for (int frame = 0; frame < 13; ++frame) {
            s.Frame(11);
            levels.push_back(f.visibility[0]);
            if (frame == 2) ExpectColour(s.Pixel(), {75, 75, 75, 0});   // drawn at alpha 75 / 255
        }
        EXPECT_EQ(levels, (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 275, 275, 275}));
        ExpectColour(s.Pixel(), kWhite);
        // It comes back: the level falls in the same steps and the flare is gone at 0.
        s.engine->ObjectAt(0)->active = true;
        s.engine->ObjectAt(0)->changed = true;
        levels.clear();
        for (int frame = 0; frame < 13; ++frame) {
            s.Frame(11);
            levels.push_back(f.visibility[0]);
        }
        EXPECT_EQ(levels, (std::vector<int>{250, 225, 200, 175, 150, 125, 100, 75, 50, 25, 0, 0, 0}));
        ExpectColour(s.Pixel(), kGrey);
    }
}

// The glare washes the whole view with the flare's colour at glare x intensity, and the
// intensity falls with the light's distance d from the centre: (1.2 - d) x lens intensity.
TEST(FlareDraw, GlareAtTheCornerFallsAsTheLightMovesOut) {
    struct Case { float dx; int corner; };
    const Case cases[] = {{0, 153}, {16, 89}, {30.4f, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        EffectsScene s;
        ASSERT_TRUE(s.Start());
        const int slot = WhiteFlare(s, ScriptPointAt(c.dx, 0, 10), 0);
        s.Flare(slot, "test", {0});
        s.Flare(slot, "lens", {0.5f, 1, 6, 0});
        s.Flare(slot, "set", {6});   // no discs
        s.Frame();
        ExpectColour(s.Pixel(0, 0), {c.corner, c.corner, c.corner, 0}, 3);
        ExpectColour(s.Pixel(63, 63), {c.corner, c.corner, c.corner, 0}, 3);
    }
}

TEST(FlareDraw, ALightBehindTheCameraDrawsNoLensElements) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    const int slot = WhiteFlare(s, {0, 0, -10}, 0);
    s.Flare(slot, "test", {0});
    s.Flare(slot, "lens", {0.5f, 1, 6, 1});
    s.Frame();
    ExpectColour(s.Pixel(0, 0), kBlack);
    ExpectColour(s.Pixel(), kBlack);
}

// Discs lie on the line from the light through the centre; most of them beyond the centre.
TEST(FlareDraw, DiscsLieOnTheFarSideOfTheCentre) {
    struct Case { float dx, dy; int litX, litY, darkX, darkY; };
    const Case cases[] = {{16, 0, 12, 32, 32, 12}, {0, 16, 32, 12, 12, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        EffectsScene s;
        ASSERT_TRUE(s.Start());
        const int slot = WhiteFlare(s, ScriptPointAt(c.dx, c.dy, 10), 0);
        s.Flare(slot, "test", {0});
        s.Flare(slot, "lens", {1, 0, 12, 1});
        s.Flare(slot, "set", {4});
        s.Frame();
        EXPECT_GT(s.Pixel(c.litX, c.litY)[0], 40);
        ExpectColour(s.Pixel(c.darkX, c.darkY), kBlack);
        ExpectColour(s.Pixel(0, 63), kBlack);   // no glare
    }
}

TEST(FlareDraw, PresetsThreeAndFiveLeaveRingsBehind) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    const int slot = WhiteFlare(s, ScriptPointAt(8, 0, 10), 0);
    s.Flare(slot, "test", {0});
    s.Flare(slot, "lens", {1, 0, 6, 1});
    s.Flare(slot, "set", {3});
    s.Frame();
    EXPECT_FALSE(s.FlareAt(slot).solidDiscs);
    s.Flare(slot, "lens", {1, 0, 6, 1});
    s.Flare(slot, "set", {4});
    s.Frame();
    EXPECT_TRUE(s.FlareAt(slot).solidDiscs);   // other presets use the switch as it is
}

// Flares on two corners of an invisible square at depth 10; a small wall at depth 5 hides one
// corner at a time, and each corner's level follows its own corner.
TEST(FlareDraw, AttachedPointsFadeIndependently) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    s.AddSquare(0, 0, 0, -10, {0, 0, 0, 0}, 2);
    s.AddSquare(1, 1, 1, -5, {0.25f, 0.25f, 0.25f, 1}, 0.5f);   // over corner 2
    const int slot = s.New("cFlare", 0);
    s.Flare(slot, "size", {0.5f});
    s.Flare(slot, "add", {0, 0, 0});
    s.Flare(slot, "add", {0, 0, 2});
    s.Flare(slot, "add", {0, 0, 77});   // no such vertex: skipped
    s.Flare(slot, "active", {1});
    LensFlare& f = s.FlareAt(slot);
    for (int frame = 0; frame < 4; ++frame) s.Frame(11);
    EXPECT_EQ(f.visibility[0], 100);
    EXPECT_EQ(f.visibility[1], 0);
    EXPECT_EQ(f.visibility[2], 0);
    EXPECT_GT(s.Pixel(21, 21)[0], 80);   // corner 0, 11 pixels down and left
    ExpectColour(s.Pixel(43, 43), kGrey);
    EXPECT_EQ(s.engine->triangleCount, 2 + 2);   // the wall and one flare quad

    s.MoveObject(1, -1, -1, -5);   // now over corner 0
    for (int frame = 0; frame < 2; ++frame) s.Frame(11);
    EXPECT_EQ(f.visibility[0], 50);
    EXPECT_EQ(f.visibility[1], 50);

    // The object goes: nothing is drawn and the levels hold.
    int result = 0;
    RunCommand(*s.engine, kClassDelete, "cObject", {0}, &result);
    s.Frame(11);
    EXPECT_EQ(s.engine->triangleCount, 2);
    EXPECT_EQ(f.visibility[1], 50);
}

TEST(FlareDraw, AnOffscreenPassDrawsTheQuadDepthTestedAndNoGlare) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    const int slot = WhiteFlare(s, {0, 0, 10});
    s.Flare(slot, "lens", {0.5f, 1, 6, 1});
    s.engine->offscreenPass = 1;
    s.Frame(11);
    ExpectColour(s.Pixel(), kWhite);          // full strength: no fading in such a view
    ExpectColour(s.Pixel(0, 0), kBlack);      // no glare
    EXPECT_EQ(s.FlareAt(slot).visibility[0], 0);
    EXPECT_EQ(s.FlareAt(slot).test, 2);       // the stored mode is kept
    s.AddSquare(0, 0, 0, -5, {0.25f, 0.25f, 0.25f, 1});
    s.Frame(11);
    ExpectColour(s.Pixel(), kGrey);           // and hidden by the depth test
    s.engine->offscreenPass = 0;
    s.engine->ObjectAt(0)->active = false;
    s.Frame(11);
    EXPECT_GT(s.Pixel(0, 0)[0], 0);           // the camera's own view has its glare
}

// Images change on the frame tick, visibility steps on the system tick.
TEST(FlareDraw, ImagesAnimateOnTheFrameTickAndFadingOnTheSystemTick) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    s.AddTexture(1, {{255, 0, 0, 255}});
    s.AddTexture(2, {{0, 0, 255, 255}});
    const int slot = WhiteFlare(s, {0, 0, 10});
    s.Flare(slot, "texture", {1});
    s.Flare(slot, "texture", {2});
    s.Flare(slot, "change", {20});
    s.Flare(slot, "speed", {255});   // a step of 1 per 255 ms
    LensFlare& f = s.FlareAt(slot);
    s.Frame(11);
    EXPECT_EQ(f.imageIndex, 1);
    EXPECT_EQ(f.visibility[0], 1);
    // The frame tick moves, the system tick does not: the image changes, the level holds.
    s.engine->frameTick += 100;
    DrawScene(*s.engine);
    EXPECT_EQ(f.imageIndex, 0);
    EXPECT_EQ(f.visibility[0], 1);
    s.engine->frameTick += 5;   // within the 20 ms
    DrawScene(*s.engine);
    EXPECT_EQ(f.imageIndex, 0);
    // The system tick moves, the frame tick does not: the level steps, the image holds.
    s.clock.Advance(300);
    DrawScene(*s.engine);
    EXPECT_EQ(f.imageIndex, 0);
    EXPECT_EQ(f.visibility[0], 2);
    s.ExpectBalancedState();

    // Full strength, to see which image shows.
    s.Flare(slot, "test", {0});
    s.Frame(11);
    ExpectColour(s.Pixel(), {0, 0, 255, 0});
    s.Frame(11);
    ExpectColour(s.Pixel(), {0, 0, 255, 0});
    s.Frame(11);
    ExpectColour(s.Pixel(), {255, 0, 0, 0});
}

TEST(FlareDraw, WithoutImagesTheIndexStaysAtZero) {
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    const int slot = WhiteFlare(s, {0, 0, 10});
    s.Flare(slot, "change", {1});
    for (int frame = 0; frame < 50; ++frame) s.Frame(2);
    EXPECT_EQ(s.FlareAt(slot).imageIndex, 0);
}

TEST(FlareDraw, BadArgumentsNeverBreakAFrame) {
    const float nan = std::nanf("");
    struct Case { const char* name; std::vector<float> args; };
    const Case cases[] = {
        {"speed", {0}},        {"speed", {-5}},        {"lens", {1, 1, -6, 1}},  {"lens", {1, 1, 0, 0}},
        {"set", {7}},          {"set", {-3}},          {"texture", {300}},       {"texture", {-1}},
        {"add", {5000, 0, 0}}, {"add", {0, -4, 9}},    {"offset", {-1, 1, 1, 1}}, {"offset", {999, 1, 1, 1}},
        {"size", {nan}},       {"position", {nan, nan, nan}}, {"color", {nan, nan, nan, nan}},
        {"lens", {nan, nan, nan, nan}}, {"change", {nan}}, {"speed", {nan}}, {"set", {nan}},
        {"add", {nan, nan, nan}}, {"offset", {0, nan, nan, nan}}, {"change", {-10}},
    };
    EffectsScene s;
    ASSERT_TRUE(s.Start());
    s.AddSquare(0, 0, 0, -10, {0, 0, 0, 0}, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int slot = WhiteFlare(s, ScriptPointAt(5, 5, 10));
        s.Flare(slot, "lens", {1, 0.5f, 6, 0});
        s.Flare(slot, "speed", {1});
        EXPECT_EQ(s.Flare(slot, c.name, c.args), 0);
        for (int frame = 0; frame < 3; ++frame) s.Frame(11);
        // The same settings on a flare attached to the square's corners.
        s.Flare(slot, "add", {0, 0, 1});
        s.Flare(slot, "add", {0, 0, 3});
        s.Flare(slot, c.name, c.args);
        for (int frame = 0; frame < 3; ++frame) s.Frame(11);
        int result = 0;
        RunCommand(*s.engine, kClassDelete, "cFlare", {float(slot)}, &result);
    }
}
}
