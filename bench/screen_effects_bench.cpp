// Milliseconds per frame of the screen effects at the engine's own 1200 x 800, on three scenes:
// an empty one, the 100 textured cubes of render_bench, and the demo scene (Data/, its script
// running). Each effect runs alone; its cost is the difference to the same scene without it.
//
// Floors: the same GL work issued directly, without the engine's effect code around it (its
// own textures, no table, no lookups, no state queries), driven from the same frame loop:
// "Raw" variants. Peer: Irrlicht 1.8 drawing the cubes plus the scene once more into a 512 x 512
// render-target texture that is then added over the frame; compare with the glow on the cubes.
//
// Needs a display; bench/screen_effects_compare.sh runs it under xvfb-run, interleaves the
// variants over several rounds and prints medians, costs and ratios (CPU time with Mesa's
// software rasteriser working on the drawing thread, see there).
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/render_scenes.h"
#include "commands/dispatch.h"
#include "core/camera.h"
#include "core/frame.h"
#include "core/startup.h"
#include "effects/screen_effects.h"
#include "platform/gl_extensions.h"
#include "platform/offscreen_buffers.h"
#include "scene/object_render.h"
#include "script/entity_class.h"

namespace {
// Times one effect at a time on one scene, with every case run through BM_Effect. StartScene
// supplies an engine, StartEffect switches on an engine effect by command, and the timed loop then
// calls either EngineFrame or, for the direct variants, RawFrame. RawFrame places hand-written GL
// passes around the engine's own BeginFrame, DrawScene and EndFrame, and these passes hand images
// on through the textures named in RawTextures. The demo scene's engine is shared by all its
// cases, so each case must remove its effect before it ends; the other scenes get a new engine per
// case.
enum Scene { kEmpty, kCubes, kDemo };
// The order matters: values travel as plain benchmark arguments, EffectArgs walks from kNone to
// kRawFade, and BM_Effect takes everything from kRawBlur on as direct GL work. A new engine effect
// belongs before kRawBlur, a new direct one after it.
enum Variant { kNone, kBlur, kGlow, kBloom, kBloomFullScreen, kFade,
               kRawBlur, kRawGlow, kRawBloom, kRawBloomFullScreen, kRawFade };

// The argument list is padded with zeros to five values, so callers name just the leading ones;
// anything past the fifth would be cut off.
int Command(Engine& engine, int classCode, const char* name, std::vector<float> args = {}) {
    args.resize(5, 0.0f);
    int result = 0;
    Dispatch(engine, classCode, name, args.data(), result);
    return result;
}

std::string DemoDirectory() { return std::string(KORVANE_SOURCE_DIR) + "/Data/"; }

// --- The same work as the effects, issued directly ------------------------------------------

constexpr int kTarget = 512, kCopies = 4, kOffset = 2;
// Weight of each blurred copy. The four copies of one pass add up to 4 x 0.3 = 1.2 times the
// source, so both passes together brighten an even area by up to 1.44, clamped at white.
constexpr float kAlpha = 0.3f;
// Subtracted from each colour channel in BrightPass, so channels at or below one half turn black.
constexpr float kThreshold[4] = {0.5f, 0.5f, 0.5f, 1.0f};

// GL names used by the direct variants; BM_Effect creates them once a context exists and leaves
// them 0 for the engine's variants.
struct RawTextures {
    GLuint target = 0, screen = 0;
    int screenWidth = 2048, screenHeight = 1024;   // 1200 x 800 rounded up
    // While this is 0, BindCorner selects the window's back buffer, and the pre-passes use its
    // lower left 512 x 512 pixels.
    GLuint corner = 0;                             // the off-screen corner the pre-passes draw in
};

// Sets the read buffer as well as the draw buffer, because Copy takes its pixels from the read
// buffer. Passing 0 returns to the window.
void BindCorner(GLuint framebuffer) {
    glExtensions.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glDrawBuffer(framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glReadBuffer(framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
}

// Storage is allocated without pixels, so the contents are undefined until the first Copy. The
// filter has to be set: GL's default minifying filter expects mipmaps, and without them the
// texture would be incomplete. The new texture stays bound.
GLuint MakeTexture(int width, int height) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    return name;
}

// Draws a rectangle around the origin with half sizes sx and sy, showing the texture from (0, 0)
// at the lower left to (u, v) at the upper right. The corners run clockwise, so callers that cull
// back faces must set glFrontFace(GL_CW) first.
void Quad(float sx, float sy, float u, float v) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, v);
    glVertex2f(-sx, sy);
    glTexCoord2f(u, v);
    glVertex2f(sx, sy);
    glTexCoord2f(u, 0);
    glVertex2f(sx, -sy);
    glTexCoord2f(0, 0);
    glVertex2f(-sx, -sy);
    glEnd();
}

// Leaves the modelview matrix current, which Blur relies on for its translations. Pairs must not
// nest, as GL guarantees a projection stack of just two entries.
void PushIdentity() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void PopIdentity() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// glClear ignores the viewport but obeys the scissor box, so the scissor keeps the clear inside
// the corner. With `black` the engine's clear colour is put back afterwards; otherwise the clear
// colour already set is used.
void ClearCorner(int size, bool black, const Engine& engine) {
    if (black) glClearColor(0, 0, 0, 0);
    glScissor(0, 0, size, size);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (black) glClearColor(engine.clearColor[0], engine.clearColor[1], engine.clearColor[2], 0);
}

// Reads from the lower left of the current read buffer into the lower left of the texture, which
// must be at least width x height. A 1200 x 800 frame in the 2048 x 1024 texture leaves the rest
// untouched, hence the partial texture coordinates where it is drawn.
void Copy(GLuint texture, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
}

// Blurs `target` in place, sideways and then upright, using the corner as scratch space. The
// caller must have enabled blending, called PushIdentity and set a 512 x 512 viewport.
void Blur(const Engine& engine, GLuint target) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 1, 1, kAlpha);
    glBindTexture(GL_TEXTURE_2D, target);
    // The copies sit whole texels apart: unfiltered, as the effects draw them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // One pixel in clip units: the viewport spans 2 units over 512 pixels, and 2 / 512 = 0.0039.
    // Starting one step back, the four copies land at -1, 0, +1 and +2 pixels.
    const float step = 1.0f / kTarget * kOffset;
    for (int upright = 0; upright < 2; ++upright) {
        ClearCorner(kTarget, true, engine);
        glLoadIdentity();
        glTranslatef(upright ? 0 : -step, upright ? -step : 0, 0);
        for (int i = 0; i < kCopies; ++i) {
            Quad(1, 1, 1, 1);
            glTranslatef(upright ? 0 : step, upright ? step : 0, 0);
        }
        // Hands the sideways result to the upright pass, which clears the corner before drawing
        // from the texture again.
        Copy(target, kTarget, kTarget);
    }
    // Filtering belongs to the texture, so it must be linear again before Composite stretches the
    // 512 x 512 image over the window.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Keeps the bright parts of `source` by subtracting the threshold and doubling the rest. The
// attribute push and pop confine the combine settings to this quad; left in place they would
// change whatever is drawn textured afterwards.
void BrightPass(GLuint source, float u, float v) {
    glPushAttrib(0xFFFFF);
    glBindTexture(GL_TEXTURE_2D, source);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_SUBTRACT);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, kThreshold);
    // The doubling comes after the subtraction has been clamped at 0: a channel of 0.75 gives
    // (0.75 - 0.5) x 2 = 0.5, 1.0 stays 1.0 and 0.4 gives 0.
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
    Quad(1, 1, u, v);
    glPopAttrib();
}

// Undoes the square viewport and the matrices that the pre-passes leave behind, so that the window
// is drawn at its full size again.
void WindowView(Engine& engine) {
    glViewport(0, 0, engine.width, engine.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(engine.fov, double(engine.width) / engine.height, engine.nearClip, engine.farClip);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Adds the texture to the finished picture at full strength. The depth test is off because the
// quad would otherwise be compared with the depth the scene has left. Culling stays enabled and
// the front face clockwise on return.
void Composite(GLuint texture) {
    glEnable(GL_TEXTURE_2D);
    PushIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    Quad(1, 1, 1, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    PopIdentity();
}

void DrawGlowLayers(Engine& engine) {
    // Slots may be empty, so each pointer is tested before its layer is drawn.
    for (int slot = 0; slot < engine.objects.count; ++slot)
        if (SceneObject* object = engine.objects.At(slot)) DrawLayer(engine, *object, 2, 0);
}

// The scene seen by the camera into the target's corner, then copied, as glow and bloom do.
void RenderCorner(Engine& engine, GLuint target, bool black, void (*draw)(Engine&)) {
    glViewport(0, 0, kTarget, kTarget);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The aspect ratio is the window's, not the square target's: 1200 / 800 = 1.5 squeezes the
    // picture sideways, and Composite's full-window quad stretches it back into place.
    gluPerspective(engine.fov, double(engine.width) / engine.height, engine.nearClip, engine.farClip);
    glMatrixMode(GL_MODELVIEW);
    ClearCorner(kTarget, black, engine);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    ApplyView(engine);
    UpdateFrustum(engine);
    draw(engine);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW);
    glColor4f(1, 1, 1, 1);
    // Must run while the corner is still bound, since the copy reads whichever buffer is selected.
    Copy(target, kTarget, kTarget);
}

// Draws the glow layers on black, so that pixels without glow add nothing in Composite, then blurs
// them. The view is invalidated last because the pre-pass has replaced the matrices with its own.
void RawGlowPre(Engine& engine, const RawTextures& raw) {
    BindCorner(raw.corner);
    RenderCorner(engine, raw.target, true, DrawGlowLayers);
    PushIdentity();
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    Blur(engine, raw.target);
    PopIdentity();
    BindCorner(0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    WindowView(engine);
    engine.InvalidateView();
}

// Blending is off for the bright pass so that it overwrites the cleared corner, and on for Blur,
// which sums its copies. `source` and `target` may be the same texture, because the result is
// built in the corner and copied over it afterwards.
void BrightAndBlur(const Engine& engine, GLuint target, GLuint source, float u, float v) {
    ClearCorner(kTarget, false, engine);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    BrightPass(source, u, v);
    Copy(target, kTarget, kTarget);
    glEnable(GL_BLEND);
    Blur(engine, target);
}

// Unlike the glow, it renders the whole scene a second time and keeps the normal clear colour, so
// a bright background passes the threshold too.
void RawBloomPre(Engine& engine, const RawTextures& raw) {
    BindCorner(raw.corner);
    RenderCorner(engine, raw.target, false, DrawScenePasses);
    PushIdentity();
    glFrontFace(GL_CW);
    BrightAndBlur(engine, raw.target, raw.target, 1, 1);
    PopIdentity();
    BindCorner(0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    WindowView(engine);
    engine.InvalidateView();
}

// Makes the bloom image from the frame copied into `screen` before the swap, so the next frame
// composites it, one frame late. No scene is rendered, so resetting the viewport is enough and
// WindowView is not needed.
void RawBloomAfterSwap(Engine& engine, const RawTextures& raw) {
    glEnable(GL_TEXTURE_2D);
    BindCorner(raw.corner);
    PushIdentity();
    glViewport(0, 0, kTarget, kTarget);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);
    BrightAndBlur(engine, raw.target, raw.screen, float(engine.width) / raw.screenWidth,
                  float(engine.height) / raw.screenHeight);
    PopIdentity();
    BindCorner(0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, engine.width, engine.height);
}

void RawBlurBackground(const Engine& engine, const RawTextures& raw) {
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    PushIdentity();
    glBindTexture(GL_TEXTURE_2D, raw.screen);
    // Halves the previous frame. As the finished frame is copied again, an image fades over
    // successive frames as 1, 0.5, 0.25. Without the depth test the quad writes no depth either,
    // so the scene draws over it.
    glColor4f(0.5f, 0.5f, 0.5f, 1);
    Quad(1, 1, float(engine.width) / raw.screenWidth, float(engine.height) / raw.screenHeight);
    PopIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
}

// Blends half-opaque black over the frame, which halves every channel. Texturing must be off, or
// the texture still bound would tint the quad.
void RawFade() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glFrontFace(GL_CW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    PushIdentity();
    glColor4f(0, 0, 0, 0.5f);
    Quad(1, 1, 1, 1);
    PopIdentity();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// One frame of the loop with the direct GL work of `variant` where the engine's hooks would
// run it (multisampling off around it, as the effects do).
void RawFrame(Engine& engine, Variant variant, const RawTextures& raw) {
    const bool multisample = engine.multisample != 0;
    auto off = [&] { if (multisample) glDisable(GL_MULTISAMPLE_ARB); };
    auto on = [&] { if (multisample) glEnable(GL_MULTISAMPLE_ARB); };
    PumpEvents(engine.window);
    glViewport(0, 0, engine.width, engine.height);
    // These passes render the scene or its glow layers themselves, so they come before the frame
    // proper and leave their result in raw.target for Composite.
    if (variant == kRawGlow || variant == kRawBloom) {
        off();
        if (variant == kRawGlow) RawGlowPre(engine, raw);
        else RawBloomPre(engine, raw);
        on();
    }
    if (!BeginFrame(engine)) return;
    // Goes between BeginFrame and DrawScene so that the old picture lies beneath the new one.
    if (variant == kRawBlur) {
        off();
        RawBlurBackground(engine, raw);
        on();
    }
    DrawScene(engine);
    off();
    if (variant == kRawGlow || variant == kRawBloom) Composite(raw.target);
    if (variant == kRawBloomFullScreen) {
        glEnable(GL_TEXTURE_2D);
        // The copy is taken before Composite adds the bloom. The other way round, each frame's
        // bloom would feed the next one and build up.
        Copy(raw.screen, engine.width, engine.height);
        Composite(raw.target);
    }
    if (variant == kRawBlur) {
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        // Here the copy does include the faded background, which is what makes the trail last for
        // more than one frame.
        Copy(raw.screen, engine.width, engine.height);
    }
    on();
    if (variant == kRawFade) {
        glViewport(0, 0, engine.width, engine.height);
        RawFade();
    }
    EndFrame(engine);
    // Runs after EndFrame, so drawing over the back buffer can no longer damage the frame just
    // shown.
    if (variant == kRawBloomFullScreen) {
        off();
        RawBloomAfterSwap(engine, raw);
        on();
    }
}

void EngineFrame(Engine& engine) {
    PumpEvents(engine.window);
    if (!engine.stereo) glViewport(0, 0, engine.width, engine.height);
    if (!BeginFrame(engine)) return;
    DrawScene(engine);
    EndFrame(engine);
}

// --- Scenes and effects ----------------------------------------------------------------------

// The demo scene's engine lives for the whole process: its script thread cannot be stopped, and
// a second script would share the command queue with it.
std::unique_ptr<Engine> demoEngine;

// Creates the engine on the first call and returns the same one afterwards. It is multisampled
// whatever the case asks for, which is why EffectArgs registers the demo with ms 1 alone.
Engine* DemoEngine(benchmark::State& state) {
    if (demoEngine) return demoEngine.get();
    demoEngine = StartKorvane(state, true, DemoDirectory(), true);
    if (!demoEngine) return nullptr;
    // The script loads six objects and two lights and fades them in (50 steps, at least one
    // frame each); measuring starts once the fade is over.
    using Clock = std::chrono::steady_clock;
    // The time limit keeps missing data from hanging the run. The engine is returned even when
    // time runs out; StartScene then checks the object count and skips the case.
    const auto giveUp = Clock::now() + std::chrono::seconds(120);
    while ((demoEngine->objects.count < 6 || demoEngine->lights.count < 2 || demoEngine->fadeActive) &&
           Clock::now() < giveUp)
        EngineFrame(*demoEngine);
    // StartKorvane has already set this rate, but the script has run since, so it is set again
    // before measuring.
    Command(*demoEngine, kClassScene, "wantfps", {1000});
    return demoEngine.get();
}

// The scene's engine: the demo's shared one, or a new one held by `own`.
Engine* StartScene(benchmark::State& state, Scene scene, std::unique_ptr<Engine>& own) {
    // `own` stays empty for the demo, which tells BM_Effect not to shut the shared engine down.
    if (scene == kDemo) {
        Engine* engine = DemoEngine(state);
        if (engine && engine->objects.count < 6) {
            state.SkipWithError("the demo scene did not load (Data/ missing?)");
            return nullptr;
        }
        return engine;
    }
    own = StartKorvane(state, state.range(2) != 0);
    if (own && scene == kCubes) AddKorvaneCubes(*own);
    return own.get();
}

// The raw variants and kNone reach the default branch and leave the engine without an effect. The
// fade is given the same 0, 0, 0, 0.5 that RawFade passes as its colour.
void StartEffect(Engine& engine, Variant variant) {
    switch (variant) {
    case kBlur:
        Command(engine, kClassNew, "cBlur");
        Command(engine, kClassBlur, "active", {0, 1});
        break;
    case kGlow:
        Command(engine, kClassNew, "cGlow");
        Command(engine, kClassGlow, "active", {0, 1});
        break;
    case kBloom:
    case kBloomFullScreen:
        Command(engine, kClassNew, "cBloom");
        Command(engine, kClassBloom, "fullscreen", {0, variant == kBloomFullScreen ? 1.0f : 0.0f});
        Command(engine, kClassBloom, "active", {0, 1});
        break;
    case kFade:
        Command(engine, kClassScene, "fade", {0, 0, 0, 0.5f, 0.0f});
        break;
    default:
        break;
    }
}

// Deletes all three classes whichever one was started, so the shared demo engine enters its next
// case without an effect.
void StopEffects(Engine& engine) {
    for (const char* name : {"cBlur", "cGlow", "cBloom"}) Command(engine, kClassDelete, name);
    engine.fadeActive = 0;   // no command ends a fade early
}

void BM_Effect(benchmark::State& state) {
    const Scene scene = Scene(state.range(0));
    const Variant variant = Variant(state.range(1));
    std::unique_ptr<Engine> own;
    Engine* engine = StartScene(state, scene, own);
    if (!engine) return;
    StartEffect(*engine, variant);
    RawTextures raw;
    const bool isRaw = variant >= kRawBlur;
    // Needs the GL context that StartScene has just created, so it cannot move further up.
    if (isRaw) {
        raw.target = MakeTexture(kTarget, kTarget);
        raw.screen = MakeTexture(raw.screenWidth, raw.screenHeight);
        OffscreenBuffers corner;
        if (glExtensions.framebufferObjects && MakeOffscreenBuffers(kTarget, GL_RGBA8, corner))
            raw.corner = corner.framebuffer;
    }
    auto frame = [&] {
        if (isRaw)
            RawFrame(*engine, variant, raw);
        else
            EngineFrame(*engine);
    };
    for (int warm = 0; warm < 5; ++warm) frame();
    // Waits for the warm-up frames, so that their queued GL work is not charged to the first timed
    // ones.
    glFinish();
    std::int64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    // The timer stops when the loop ends, so this wait is not part of the measured time.
    glFinish();
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    if (isRaw) {
        // The textures go before ShutdownEngine, while the context they belong to still exists.
        glDeleteTextures(1, &raw.target);
        glDeleteTextures(1, &raw.screen);
    }
    StopEffects(*engine);
    if (own) ShutdownEngine(std::move(own));
}

// Every scene and variant in the engine's multisampled window; the cubes also without
// multisampling, for the comparison with Irrlicht.
void EffectArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scene", "effect", "ms"});
    // 3 scenes x 11 variants, plus the 3 cases below, make 36. Each scene includes kNone, the
    // baseline from which an effect's cost is taken.
    for (int scene : {kEmpty, kCubes, kDemo})
        for (int variant = kNone; variant <= kRawFade; ++variant) b->Args({scene, variant, 1});
    for (int variant : {kNone, kGlow, kRawGlow}) b->Args({kCubes, variant, 0});
}
BENCHMARK(BM_Effect)->Apply(EffectArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

#ifdef KORVANE_HAVE_IRRLICHT
// The cubes drawn by Irrlicht, with (target 1) the scene drawn first into a 512 x 512
// render-target texture that is then added over the frame with one quad; ms: 4 samples or none.
void BM_IrrlichtCubes(benchmark::State& state) {
    // Target 0 draws the cubes once and target 1 twice plus a quad, so the difference between the
    // two is the price of the extra pass.
    const bool renderTarget = state.range(0) != 0;
    irr::IrrlichtDevice* device = StartIrrlicht(state, state.range(1) != 0);
    if (!device) return;
    AddIrrlichtCubes(device);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::scene::ISceneManager* scene = device->getSceneManager();
    irr::video::ITexture* target =
        driver->addRenderTargetTexture(irr::core::dimension2d<irr::u32>(kTarget, kTarget), "target");
    // Material for the quad that adds the target to the frame. Lighting is off so that the white
    // vertex colours leave the texture unchanged, and culling is off so that the winding of the
    // corners does not matter.
    irr::video::SMaterial add;
    add.MaterialType = irr::video::EMT_TRANSPARENT_ADD_COLOR;
    add.Lighting = false;
    add.ZBuffer = irr::video::ECFN_NEVER;
    add.ZWriteEnable = false;
    add.BackfaceCulling = false;
    add.setTexture(0, target);
    // The lower corners have texture v = 1 and the upper ones 0, the reverse of Quad, because
    // Irrlicht counts v downwards from the top of the image.
    const irr::video::S3DVertex corners[4] = {
        {-1, -1, 0, 0, 0, 1, irr::video::SColor(255, 255, 255, 255), 0, 1},
        {1, -1, 0, 0, 0, 1, irr::video::SColor(255, 255, 255, 255), 1, 1},
        {1, 1, 0, 0, 0, 1, irr::video::SColor(255, 255, 255, 255), 1, 0},
        {-1, 1, 0, 0, 0, 1, irr::video::SColor(255, 255, 255, 255), 0, 0},
    };
    const irr::u16 indices[6] = {0, 1, 2, 0, 2, 3};
    auto frame = [&] {
        if (!device->run()) return false;
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        if (renderTarget) {
            driver->setRenderTarget(target, true, true, irr::video::SColor(255, 0, 0, 0));
            scene->drawAll();
            // Switches back to the window without clearing, since beginScene has already cleared
            // it.
            driver->setRenderTarget(nullptr, false, false);
        }
        scene->drawAll();
        if (renderTarget) {
            // With all three matrices set to identity, the corners at -1 and 1 are clip
            // coordinates and the quad covers the whole window.
            const irr::core::matrix4 identity;
            driver->setTransform(irr::video::ETS_PROJECTION, identity);
            driver->setTransform(irr::video::ETS_VIEW, identity);
            driver->setTransform(irr::video::ETS_WORLD, identity);
            driver->setMaterial(add);
            driver->drawIndexedTriangleList(corners, 4, indices, 2);
        }
        driver->endScene();
        return true;
    };
    for (int warm = 0; warm < 5; ++warm) frame();
    std::int64_t frames = 0;
    for (auto _ : state)
        if (frame()) ++frames;
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    // closeDevice() only requests the end; one more run() lets the device handle that request
    // before drop() gives it back.
    device->closeDevice();
    device->run();
    device->drop();
}
BENCHMARK(BM_IrrlichtCubes)->ArgNames({"target", "ms"})->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
#endif
}

// Written out instead of BENCHMARK_MAIN so that the demo engine is shut down here, after the last
// case, and not left to the destruction of globals. The pointer is null if no demo case ran.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    ShutdownEngine(std::move(demoEngine));
    benchmark::Shutdown();
    return 0;
}
