/*
 * Tests how the engine turns a driver's extension string, sample buffer count and texture limit
 * into its feature switches. The first group feeds hand-made GlProbe values to DecideCapabilities
 * and opens no window, so it can play drivers this machine does not have. The second group starts
 * a real context, works out the expected switches again from GL's own answers, and compares them
 * with the engine and the shared glExtensions table. That table outlives an engine, so the full
 * run ends by checking that shutdown has reset it.
 */
#include "platform/gl_extensions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/engine.h"
#include "core/startup.h"
#include "core/gl_startup.h"
#include "core/windowed_engine.h"
#include "platform/window.h"

namespace {
// The full set from which the cases remove one name at a time. Names are matched as substrings, so
// a name added here must not contain one that a case removes.
const char kEverything[] =
    "GL_ARB_multitexture GL_ARB_fragment_program GL_ARB_vertex_program GL_ARB_multisample "
    "GL_EXT_texture_filter_anisotropic GL_ARB_texture_env_combine GL_ARB_texture_env_dot3 "
    "GL_EXT_secondary_color";

// Cuts the first occurrence and leaves the spaces around it, which a substring search does not
// mind. The name must be in kEverything: otherwise find gives npos and erase throws
// std::out_of_range.
std::string Without(const char* name) {
    std::string all = kEverything;
    all.erase(all.find(name), std::strlen(name));
    return all;
}

// Filled by position in Decide and in the case table, so a reordered field must be reordered in
// both.
struct Flags {
    int gpuPrograms, multisample, anisotropic, anisotropyLevel, dot3Bump;
};

// Starts from a default Engine, whose switches must be on for a 1 to come out, since the decision
// does not turn on a switch that is off. The probe only borrows the characters of `extensions`,
// which outlives the call.
Flags Decide(const std::string& extensions, bool sampleBuffers) {
    Engine engine;
    GlProbe probe;
    probe.extensions = extensions.c_str();
    probe.maxTextureSize = 16384;
    probe.sampleBuffers = sampleBuffers;
    DecideCapabilities(engine, probe);
    return {engine.gpuPrograms, engine.multisample, engine.anisotropic, engine.anisotropyLevel, engine.dot3Bump};
}
}

TEST(GlExtensions, HasExtensionIsASubstringSearch) {
    EXPECT_TRUE(HasExtension("GL_A GL_ARB_multisample GL_B", "GL_ARB_multisample"));
    // A longer name that contains the wanted one counts as a match.
    EXPECT_TRUE(HasExtension("GL_ARB_multisample_extra", "GL_ARB_multisample"));
    EXPECT_FALSE(HasExtension("GL_ARB_multitexture", "GL_ARB_multisample"));
    EXPECT_FALSE(HasExtension(nullptr, "GL_ARB_multisample"));
}

TEST(GlExtensions, FlagsFollowTheExtensionString) {
    struct Case { const char* label; std::string extensions; bool sampleBuffers; Flags expected; };
    // Bump mapping needs both program extensions, combine, dot3 and secondary colour, so losing
    // any one clears the last flag. Multisampling needs its extension and a format with sample
    // buffers. Without GL_ARB_vertex_program the result is {0, 1, 1, 2, 0}: programs and bump
    // mapping go, the rest stays.
    const Case cases[] = {
        {"everything", kEverything, true, {1, 1, 1, 2, 1}},
        {"no fragment programs", Without("GL_ARB_fragment_program"), true, {0, 1, 1, 2, 0}},
        {"no vertex programs", Without("GL_ARB_vertex_program"), true, {0, 1, 1, 2, 0}},
        {"no multisample extension", Without("GL_ARB_multisample"), true, {1, 0, 1, 2, 1}},
        {"no multisampled format", kEverything, false, {1, 0, 1, 2, 1}},
        {"no anisotropy", Without("GL_EXT_texture_filter_anisotropic"), true, {1, 1, 0, 0, 1}},
        {"no combine", Without("GL_ARB_texture_env_combine"), true, {1, 1, 1, 2, 0}},
        {"no dot3", Without("GL_ARB_texture_env_dot3"), true, {1, 1, 1, 2, 0}},
        {"no secondary colour", Without("GL_EXT_secondary_color"), true, {1, 1, 1, 2, 0}},
        {"nothing", "", false, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Flags got = Decide(c.extensions, c.sampleBuffers);
        EXPECT_EQ(got.gpuPrograms, c.expected.gpuPrograms);
        EXPECT_EQ(got.multisample, c.expected.multisample);
        EXPECT_EQ(got.anisotropic, c.expected.anisotropic);
        EXPECT_EQ(got.anisotropyLevel, c.expected.anisotropyLevel);
        EXPECT_EQ(got.dot3Bump, c.expected.dot3Bump);
    }
}

TEST(GlExtensions, SwitchesAlreadyOffStayOff) {
    Engine engine;
    engine.gpuPrograms = engine.multisample = engine.dot3Bump = engine.anisotropic = 0;
    // With anisotropy already switched off the level is left at 2, unlike a missing extension,
    // which sets it to 0.
    engine.anisotropyLevel = 2;
    GlProbe probe;
    probe.extensions = kEverything;
    probe.sampleBuffers = true;
    DecideCapabilities(engine, probe);
    EXPECT_EQ(engine.gpuPrograms, 0);
    EXPECT_EQ(engine.multisample, 0);
    EXPECT_EQ(engine.dot3Bump, 0);
    EXPECT_EQ(engine.anisotropic, 0);
    EXPECT_EQ(engine.anisotropyLevel, 2);
}

TEST(GlExtensions, TextureSizeLimitIsLoweredToTheDriverMaximum) {
    struct Case { int limit, max, expected; };
    // The smaller value wins: 20000 against 16384 gives 16384, while 1024 stays. A limit of 0
    // remains 0. Limits here must fit in 16 signed bits, at most 32767, because of the cast below.
    const Case cases[] = {{0, 16384, 0}, {20000, 16384, 16384}, {1024, 16384, 1024}, {4096, 2048, 2048}};
    for (const Case& c : cases) {
        Engine engine;
        engine.textureSizeLimit = static_cast<std::int16_t>(c.limit);
        GlProbe probe;
        probe.maxTextureSize = c.max;
        DecideCapabilities(engine, probe);
        EXPECT_EQ(engine.textureSizeLimit, c.expected) << c.limit << " " << c.max;
    }
}

TEST(GlExtensionsGl, ContextHasTheRequestedFormatAndFlagsFollowTheProbe) {
    WindowedEngine run;
    ASSERT_TRUE(run.Start());
    Engine& engine = *run.engine;
    struct Bits { GLenum pname; int atLeast; const char* name; };
    const Bits bits[] = {{GL_RED_BITS, 8, "red"},     {GL_GREEN_BITS, 8, "green"},  {GL_BLUE_BITS, 8, "blue"},
                         {GL_ALPHA_BITS, 8, "alpha"}, {GL_DEPTH_BITS, 16, "depth"}, {GL_STENCIL_BITS, 8, "stencil"}};
    for (const Bits& b : bits) {
        // Stays 0 if the query fails, which then misses the minimum.
        GLint value = 0;
        glGetIntegerv(b.pname, &value);
        EXPECT_GE(value, b.atLeast) << b.name;
    }
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_TRUE(doubleBuffered);

    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // HasExtension answers false for null, so going on without a string would turn the
    // expectations below into "nothing supported".
    ASSERT_NE(extensions, nullptr);
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    const bool multisampled = sampleBuffers > 0 && HasExtension(extensions, "GL_ARB_multisample");
    EXPECT_EQ(engine.multisample, multisampled ? 1 : 0);
    EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE) == GL_TRUE, multisampled);
    const bool programs =
        HasExtension(extensions, "GL_ARB_fragment_program") && HasExtension(extensions, "GL_ARB_vertex_program");
    EXPECT_EQ(engine.gpuPrograms, programs ? 1 : 0);
    // Entry points must be present exactly when their switch is on, so code that tests the switch
    // can call them.
    EXPECT_EQ(glExtensions.glBindProgramARB != nullptr, programs);
    EXPECT_EQ(glExtensions.glUseProgram != nullptr, programs);
    const bool multitexture = HasExtension(extensions, "GL_ARB_multitexture");
    EXPECT_EQ(glExtensions.multitexture, multitexture);
    EXPECT_EQ(glExtensions.glActiveTextureARB != nullptr, multitexture);
    EXPECT_EQ(engine.dot3Bump != 0, glExtensions.glSecondaryColorPointerEXT != nullptr);
    EXPECT_NE(glExtensions.glGenBuffersARB, nullptr);
    EXPECT_NE(glExtensions.glGenFramebuffers, nullptr);
    EXPECT_EQ(glExtensions.framebufferObjects, HasExtension(extensions, "GL_ARB_framebuffer_object"));
    EXPECT_EQ(engine.anisotropic, HasExtension(extensions, "GL_EXT_texture_filter_anisotropic") ? 1 : 0);

    // Hands the engine over, so the `engine` reference must not be used after this. The GL queries
    // come before it because they need the context.
    ShutdownEngine(std::move(run.engine));
    EXPECT_EQ(glExtensions.glGenBuffersARB, nullptr);
    EXPECT_FALSE(glExtensions.multitexture);
    EXPECT_FALSE(glExtensions.framebufferObjects);
}

TEST(GlExtensionsGl, WithoutMultisamplingTheFormatHasNoSampleBuffers) {
    Engine engine;
    engine.running = 1;
    engine.multisample = 0;
    ASSERT_TRUE(OpenEngineWindow(engine, 10, 10, 200, 100)) << LastWindowError();
    // Starts at -1 so that a query that writes nothing cannot pass for 0 buffers.
    GLint sampleBuffers = -1;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    EXPECT_EQ(sampleBuffers, 0);
    EXPECT_EQ(engine.multisample, 0);
    // GL starts with GL_MULTISAMPLE enabled, so it must have been turned off explicitly.
    EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE));
    EXPECT_EQ(engine.width, 200);
    EXPECT_EQ(engine.height, 100);
    EXPECT_EQ(engine.viewport[2], 200);
    EXPECT_EQ(engine.viewport[3], 100);
    DestroyMainWindow(engine);
    EXPECT_FALSE(engine.HasContext());
}
