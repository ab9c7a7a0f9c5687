/*
 * Exercises loading, binding, drawing with and deleting GPU programs against a real GL context, so
 * results come from driver queries and pixels as well as from the engine's own fields. The fixture
 * gives each of its tests a 64 x 64 window, a headless engine drawing into it and a temporary data
 * folder. A typical test writes program text into that folder, loads it through a direct call or a
 * script command, then asks GL what is bound, compiled or linked. The drawing tests go on to read
 * the centre pixel, whose colour tells which program ran and with what parameter. The start-up
 * test stands apart, because StartEngine makes its own window.
 */
#include "lighting/gpu_programs.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/camera.h"
#include "core/engine.h"
#include "core/startup.h"
#include "core/frame.h"
#include "core/gl_startup.h"
#include "lighting/lights.h"
#include "platform/gl_extensions.h"
#include "scene/mesh_preparation.h"
#include "scene/object_render.h"
#include "scene/scene_object.h"
#include "support/test_meshes.h"
#include "support/gl_context.h"
#include "support/script_poster.h"

namespace {
// Queries the engine never makes, fetched for the checks only.
struct Queries {
    PFNGLGETPROGRAMIVARBPROC getProgramiv = nullptr;
    PFNGLISPROGRAMARBPROC isProgram = nullptr;
    PFNGLGETPROGRAMLOCALPARAMETERFVARBPROC getLocal = nullptr;
    PFNGLGETPROGRAMIVPROC getGlslProgramiv = nullptr;
    PFNGLGETATTACHEDSHADERSPROC getAttachedShaders = nullptr;
    PFNGLGETSHADERIVPROC getShaderiv = nullptr;

    // Needs a current GL context, since glfwGetProcAddress returns null without one. SetUp
    // therefore calls it only after gl.Create has succeeded.
    void Fetch() {
        getProgramiv = reinterpret_cast<PFNGLGETPROGRAMIVARBPROC>(glfwGetProcAddress("glGetProgramivARB"));
        isProgram = reinterpret_cast<PFNGLISPROGRAMARBPROC>(glfwGetProcAddress("glIsProgramARB"));
        getLocal = reinterpret_cast<PFNGLGETPROGRAMLOCALPARAMETERFVARBPROC>(
            glfwGetProcAddress("glGetProgramLocalParameterfvARB"));
        getGlslProgramiv = reinterpret_cast<PFNGLGETPROGRAMIVPROC>(glfwGetProcAddress("glGetProgramiv"));
        getAttachedShaders = reinterpret_cast<PFNGLGETATTACHEDSHADERSPROC>(glfwGetProcAddress("glGetAttachedShaders"));
        getShaderiv = reinterpret_cast<PFNGLGETSHADERIVPROC>(glfwGetProcAddress("glGetShaderiv"));
    }
};

// The output colour is simply local parameter 0, so a pixel drawn with this program shows the
// value last written there. The position-invariant option keeps the fixed-function transform, so
// the geometry lands where it would without a program.
constexpr char kVertexText[] = "!!ARBvp1.0\nOPTION ARB_position_invariant;\nMOV result.color, program.local[0];\nEND\n";
constexpr char kFragmentText[] = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
constexpr char kBlueShader[] = "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n";
constexpr char kPlainVertexShader[] = "void main() { gl_Position = ftransform(); }\n";

class GpuPrograms : public ::testing::Test {
protected:
    GlContext gl;
    std::unique_ptr<Engine> engine;
    std::string dir;
    Queries queries;

    // The order matters: the context must exist before any GL call, and ProbeExtensions must run
    // before gpuPrograms is checked or any program is made. A failed ASSERT leaves the remaining
    // steps undone, which is why TearDown tests engine and dir before using them.
    void SetUp() override {
        ASSERT_TRUE(gl.Create(64, 64)) << "no GL context (is Xvfb running?)";
        engine = MakeHeadlessEngine();
        ASSERT_TRUE(engine);
        engine->window = gl.window;
        ApplyFixedGlState();
        ProbeExtensions(*engine);
        ASSERT_TRUE(engine->gpuPrograms) << "ARB programs should be available on this driver";
        SetViewportSize(*engine, 0.0f, 64, 64);
        queries.Fetch();
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/korvane_programs_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        dir = std::string(made) + "/";
        engine->dataPath = dir;
    }

    // Programs are deleted while the context is still there, because gl is a member and outlives
    // this call. The window belongs to gl, so the engine's borrowed pointer is cleared before the
    // engine is destroyed.
    void TearDown() override {
        if (engine) {
            engine->Cleanup();
            ReleaseBuiltinPrograms(*engine);
            engine->window = nullptr;
            engine.reset();
            ClearExtensions();
        }
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }

    // The stream is a temporary that is flushed and closed at the end of its statement, so the
    // file is complete when the path is returned. Binary mode and the string's own length keep NUL
    // bytes and line ends exactly as given.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir + name, std::ios::binary) << text;
        return dir + name;
    }

    GLint Bound(GLenum target) {
        // Starts at -1 so that a query that writes nothing cannot be mistaken for 0, the name of
        // the default program.
        GLint name = -1;
        queries.getProgramiv(target, GL_PROGRAM_BINDING_ARB, &name);
        return name;
    }

    // Runs the script's load command with a name that has no extension and returns the handle the
    // command gives as its result. The file is looked for in the engine's data folder, which SetUp
    // points at the temporary one.
    int Load(const char* name) {
        int result = 0;
        EXPECT_EQ(RunCommand(*engine, kClassLoad, name, {-1}, &result), 0) << name;
        return result;
    }

    GLint CurrentGlsl() {
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        return program;
    }

    // A 2 x 2 square at depth 5 in front of the camera, drawn unlit in white.
    SceneObject& AddSquare() {
        MeshGroup group = SquareGroup(-1, 1);
        // White diffuse makes the plain square read back as 255, 255, 255, so any other colour
        // must come from a program.
        for (float& c : group.faceGroups[0].diffuse) c = 1;
        return PutObject(*engine, 0, std::move(group), 0, 0, -5);
    }

    // Puts the light in slot 0, the slot LightVector reads.
    void AddLight(float x, float y, float z) {
        auto light = std::make_unique<Light>();
        light->engine = engine.get();
        light->active = true;
        light->position[0] = x;
        light->position[1] = y;
        light->position[2] = z;
        engine->lights.Put(0, std::move(light));
    }

    // Draws one frame without ending it and reads the middle of the 64 x 64 window, where the
    // square from AddSquare lies. GL errors are checked before the read, so a failure there points
    // at the drawing.
    std::array<int, 3> DrawCentre() {
        EXPECT_TRUE(BeginFrame(*engine));
        DrawScene(*engine);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        std::uint8_t rgba[4] = {};
        ReadPixel(32, 32, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
};

TEST_F(GpuPrograms, BuiltinProgramsAreMadeInTheOrderOneZeroTwo) {
    BuildBuiltinPrograms(*engine);
    const int* ids = engine->builtinPrograms;
    for (int index = 0; index < 3; ++index) EXPECT_NE(ids[index], -1) << index;
    // The creation order is read from the ids, which works because the driver hands out rising
    // names.
    EXPECT_LT(ids[kDiffuseProgram], ids[kSpecularProgram]);
    EXPECT_LT(ids[kSpecularProgram], ids[kOffsetProgram]);
    EXPECT_TRUE(engine->dot3Bump);
    EXPECT_TRUE(engine->offsetBump);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GpuPrograms, AnEarlierGlErrorDoesNotFailTheBuiltins) {
    glEnd();   // outside glBegin: leaves GL_INVALID_OPERATION pending
    BuildBuiltinPrograms(*engine);
    // GL keeps an error until glGetError collects it. A builder that took the pending one for its
    // own failure would leave -1 in these slots.
    for (int index = 0; index < 3; ++index) EXPECT_NE(engine->builtinPrograms[index], -1) << index;
    EXPECT_TRUE(engine->dot3Bump);
}

TEST_F(GpuPrograms, WithoutProgramsTheBuiltinsAreMissingAndDot3IsOff) {
    engine->gpuPrograms = 0;
    BuildBuiltinPrograms(*engine);
    for (int index = 0; index < 3; ++index) EXPECT_EQ(engine->builtinPrograms[index], -1) << index;
    EXPECT_FALSE(engine->dot3Bump);
    EXPECT_TRUE(engine->offsetBump);   // the emboss pass then shifts coordinates itself
}

TEST_F(GpuPrograms, ReleaseDeletesEveryBuiltinProgram) {
    BuildBuiltinPrograms(*engine);
    int ids[3];
    // The ids are copied first because releasing overwrites the engine's entries with -1, and GL
    // still has to be asked about the old names.
    for (int index = 0; index < 3; ++index) ids[index] = engine->builtinPrograms[index];
    ReleaseBuiltinPrograms(*engine);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(engine->builtinPrograms[index], -1);
        EXPECT_FALSE(queries.isProgram(GLuint(ids[index])));
    }
}

TEST_F(GpuPrograms, TheHeaderDecidesTheTarget) {
    struct Case {
        const char* file;
        std::string text;
        GLenum target;   // 0: no program
    };
    // The text picks the target and the file extension does not: fragment text in a .vp file gives
    // a fragment program. When both headers occur the vertex one wins, even though the fragment
    // header comes first in the file.
    const Case cases[] = {
        {"vertex.vp", kVertexText, GL_VERTEX_PROGRAM_ARB},
        {"fragment.fp", kFragmentText, GL_FRAGMENT_PROGRAM_ARB},
        {"fragment_in_vp.vp", kFragmentText, GL_FRAGMENT_PROGRAM_ARB},
        {"both_headers.vp", std::string("# !!ARBfp\n") + kVertexText, GL_VERTEX_PROGRAM_ARB},
        {"no_header.vp", "MOV result.color, fragment.color;\nEND\n", 0},
        {"empty.fp", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const int handle = LoadArbProgram(*engine, Write(c.file, c.text).c_str());
        if (c.target == 0) {
            EXPECT_EQ(handle, -1);
            continue;
        }
        ASSERT_GT(handle, 0);
        EXPECT_EQ(Bound(c.target), handle);
        GLint errorPosition = 0;
        // GL reports -1 here when the last program string was accepted, so this separates a
        // compiled program from one that merely has a handle.
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
        EXPECT_EQ(errorPosition, -1);
    }
    EXPECT_EQ(LoadArbProgram(*engine, (dir + "missing.vp").c_str()), -1);
}

TEST_F(GpuPrograms, AProgramThatFailsToCompileStillGivesItsHandle) {
    // Both targets are switched on first, so the checks below prove that the load switched them
    // off again. A broken program left bound and enabled would make later draws fail.
    glEnable(GL_VERTEX_PROGRAM_ARB);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    const int handle = LoadArbProgram(*engine, Write("broken.vp", "!!ARBvp1.0\nNOT AN INSTRUCTION;\nEND\n").c_str());
    EXPECT_GT(handle, 0);
    EXPECT_EQ(Bound(GL_VERTEX_PROGRAM_ARB), handle);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
}

TEST_F(GpuPrograms, TheWholeFileIsTheTextAndNothingBeyondIt) {
    // The header at the very end of a file with no terminator, and bytes after a NUL.
    const int atEnd = LoadArbProgram(*engine, Write("tail.vp", "junk !!ARBfp").c_str());
    EXPECT_GT(atEnd, 0);
    EXPECT_EQ(Bound(GL_FRAGMENT_PROGRAM_ARB), atEnd);
    // The explicit length of 12 keeps the bytes after the NUL in the file. The text ends at that
    // NUL, leaving "!!ARBv", which is neither header, so no program is made.
    const int cut = LoadArbProgram(*engine, Write("cut.vp", std::string("!!ARBv\0p1.0\n", 12)).c_str());
    EXPECT_EQ(cut, -1);
}

TEST_F(GpuPrograms, NothingLoadsWithoutPrograms) {
    // This one flag gates GLSL as well as ARB programs.
    engine->gpuPrograms = 0;
    EXPECT_EQ(LoadArbProgram(*engine, Write("vertex.vp", kVertexText).c_str()), -1);
    Write("pair.frag", kBlueShader);
    EXPECT_EQ(LoadGlslProgram(*engine, (dir + "pair").c_str()), -1);
    const GLint before = CurrentGlsl();
    // 12345 names no program, so passing it on to GL would raise an error, which the last check of
    // this test would catch.
    UseGlslProgram(*engine, 12345);   // never reaches GL
    EXPECT_EQ(CurrentGlsl(), before);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GpuPrograms, LoadPrefersTheVertexProgramFile) {
    Write("both.vp", kVertexText);
    Write("both.fp", kFragmentText);
    const int handle = Load("both");
    ASSERT_GT(handle, 0);
    // With both files present the .vp is the one bound; the .fp is used only when no .vp exists,
    // as the second half shows.
    EXPECT_EQ(Bound(GL_VERTEX_PROGRAM_ARB), handle);
    Write("onlyfp.fp", kFragmentText);
    const int fragment = Load("onlyfp");
    ASSERT_GT(fragment, 0);
    EXPECT_EQ(Bound(GL_FRAGMENT_PROGRAM_ARB), fragment);
}

TEST_F(GpuPrograms, GlslLoadLinksWhatIsThereAndLeavesItCurrent) {
    struct Case {
        const char* name;
        bool vertex, fragment;
    };
    const Case cases[] = {{"pair", true, true}, {"fragonly", false, true}, {"vertonly", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.vertex) Write(std::string(c.name) + ".vert", kPlainVertexShader);
        if (c.fragment) Write(std::string(c.name) + ".frag", kBlueShader);
        const int program = Load(c.name);
        ASSERT_GT(program, 0);
        EXPECT_EQ(CurrentGlsl(), program);
        GLint linked = 0;
        queries.getGlslProgramiv(GLuint(program), GL_LINK_STATUS, &linked);
        EXPECT_TRUE(linked);
        GLsizei count = 0;
        GLuint shaders[4] = {};
        queries.getAttachedShaders(GLuint(program), 4, &count, shaders);
        // Only the stages whose files exist are attached: "pair" gives 1 + 1 = 2 and "fragonly"
        // gives 0 + 1 = 1.
        ASSERT_EQ(count, int(c.vertex) + int(c.fragment));
        GLint kind = 0;
        queries.getShaderiv(shaders[0], GL_SHADER_TYPE, &kind);
        // For "pair" the first shader listed must be the vertex shader, so this check also depends
        // on the order of attachment.
        EXPECT_EQ(kind, c.vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    }
    UseGlslProgram(*engine, 0);
}

TEST_F(GpuPrograms, RealProgramFilesLoad) {
    const std::filesystem::path root = KORVANE_TESTDATA_DIR;
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "no real test files at " << root;
    int arbFiles = 0, glslPairs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root / "arb")) {
        SCOPED_TRACE(entry.path().filename().string());
        const int handle = LoadArbProgram(*engine, entry.path().c_str());
        EXPECT_GT(handle, 0);
        GLint errorPosition = 0;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
        EXPECT_EQ(errorPosition, -1) << reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
        ++arbFiles;
    }
    for (const auto& entry : std::filesystem::directory_iterator(root / "glsl")) {
        // Each pair is found through its .vert file alone. Stripping the extension gives the base
        // name from which the loader finds both stages.
        if (entry.path().extension() != ".vert") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::filesystem::path base = entry.path();
        base.replace_extension();
        const int program = LoadGlslProgram(*engine, base.c_str());
        ASSERT_GT(program, 0);
        GLint linked = 0;
        queries.getGlslProgramiv(GLuint(program), GL_LINK_STATUS, &linked);
        EXPECT_TRUE(linked);
        ++glslPairs;
    }
    UseGlslProgram(*engine, 0);
    // Without these two counts, empty folders would pass, since the loops above would check
    // nothing.
    EXPECT_GT(arbFiles, 0);
    EXPECT_GT(glslPairs, 0);
    glGetError();   // compile failures of individual files were reported above
}

TEST_F(GpuPrograms, SceneProgramCommands) {
    SceneObject& object = AddSquare();
    const int vertex = LoadArbProgram(*engine, Write("vertex.vp", kVertexText).c_str());
    const int fragment = LoadArbProgram(*engine, Write("fragment.fp", kFragmentText).c_str());
    RunCommand(*engine, kClassScene, "vprog", {0, float(vertex)});
    RunCommand(*engine, kClassScene, "fprog", {0, float(fragment)});
    EXPECT_EQ(object.vertexProgram, vertex);
    EXPECT_EQ(object.fragmentProgram, fragment);
    // A program number of -1 is ignored and the object keeps the one it had.
    RunCommand(*engine, kClassScene, "vprog", {0, -1});
    EXPECT_EQ(object.vertexProgram, vertex);

    // The first value is the program and the other four go into its local parameter 0. The query
    // below reads from whatever program is bound, so it sees these values only because the command
    // leaves this program bound.
    RunCommand(*engine, kClassScene, "vpparm", {float(vertex), 1, 2, 3, 4});
    float local[4] = {};
    queries.getLocal(GL_VERTEX_PROGRAM_ARB, 0, local);
    EXPECT_EQ(Bound(GL_VERTEX_PROGRAM_ARB), vertex);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(local[i], float(i + 1));
    RunCommand(*engine, kClassScene, "fpparm", {float(fragment), 5, 6, 7, 8});
    queries.getLocal(GL_FRAGMENT_PROGRAM_ARB, 0, local);
    EXPECT_EQ(local[3], 8.0f);

    Write("blue.frag", kBlueShader);
    const int glsl = LoadGlslProgram(*engine, (dir + "blue").c_str());
    // Loading left the blue program current, so reading 0 afterwards shows that the command itself
    // switched it off.
    RunCommand(*engine, kClassScene, "glsl", {0, 0});
    EXPECT_EQ(CurrentGlsl(), 0);
    RunCommand(*engine, kClassScene, "glsl", {0, float(glsl)});
    EXPECT_EQ(CurrentGlsl(), glsl);
    UseGlslProgram(*engine, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GpuPrograms, LightVectorIsLightZeroInTheObjectsFrame) {
    SceneObject& object = AddSquare();
    // The nines make sure that the zeros come from LightVector writing all three values when slot
    // 0 is empty.
    float light[3] = {9, 9, 9};
    LightVector(*engine, object, light);   // no light in slot 0
    for (float value : light) EXPECT_EQ(value, 0.0f);

    object.position[0] = 2;
    object.position[2] = 0;
    object.rotation[1] = 90;   // the object's +x points along world -z
    object.RebuildMatrix();
    // The light is at (2, 0, -3) and the object at (2, 0, 0), so the world offset is (0, 0, -3).
    // With the object's +x turned onto world -z, that becomes (3, 0, 0) in its own frame.
    AddLight(2, 0, -3);
    LightVector(*engine, object, light);
    EXPECT_NEAR(light[0], 3, 1e-5);
    EXPECT_NEAR(light[1], 0, 1e-5);
    EXPECT_NEAR(light[2], 0, 1e-5);
}

TEST_F(GpuPrograms, ObjectProgramGetsTheLightVectorAtEveryDraw) {
    SceneObject& object = AddSquare();
    const int vertex = LoadArbProgram(*engine, Write("colour.vp", kVertexText).c_str());
    ASSERT_GT(vertex, 0);
    object.vertexProgram = vertex;
    // The program colours the square with parameter 0, so a zero light vector turns the white
    // square black.
    EXPECT_EQ(DrawCentre(), (std::array<int, 3>{0, 0, 0}));   // no light: L = 0

    AddLight(1, 0, -5);   // one unit along the object's +x
    const float green[4] = {0, 1, 0, 1};
    // If the draw did not write the light vector, the centre would stay green. The object is at
    // (0, 0, -5), so the vector is (1, 0, 0) and the pixel comes out red.
    SetProgramParameter(*engine, false, vertex, green);   // overwritten by the draw
    EXPECT_EQ(DrawCentre(), (std::array<int, 3>{255, 0, 0}));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
}

TEST_F(GpuPrograms, GlslProgramIsCurrentOnlyWhileItsObjectDraws) {
    SceneObject& object = AddSquare();
    Write("blue.frag", kBlueShader);
    object.glslProgram = LoadGlslProgram(*engine, (dir + "blue").c_str());
    ASSERT_GT(object.glslProgram, 0);
    EXPECT_EQ(DrawCentre(), (std::array<int, 3>{0, 0, 255}));
    // The load had left the program current, so 0 here shows that drawing the object resets it
    // afterwards.
    EXPECT_EQ(CurrentGlsl(), 0);
    object.glslProgram = -1;
    EXPECT_EQ(DrawCentre(), (std::array<int, 3>{255, 255, 255}));
}

// Programs are not owned by the objects that use them: several objects may hold the same handle,
// so releasing one must not delete it.
TEST_F(GpuPrograms, DeletingAnObjectLeavesItsProgramsToTheOthers) {
    SceneObject& first = AddSquare();
    const int vertex = LoadArbProgram(*engine, Write("shared.vp", kVertexText).c_str());
    Write("shared.frag", kBlueShader);
    const int glsl = LoadGlslProgram(*engine, (dir + "shared").c_str());
    first.vertexProgram = vertex;
    first.glslProgram = glsl;
    std::unique_ptr<SceneObject> taken = engine->objects.Take(0);
    taken->Release(*engine);
    taken.reset();
    EXPECT_TRUE(queries.isProgram(GLuint(vertex)));
    GLint linked = 0;
    queries.getGlslProgramiv(GLuint(glsl), GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    UseGlslProgram(*engine, 0);
}
}

namespace {
TEST(GpuProgramsStartUp, TheEngineBuildsTheBuiltinsWithItsContext) {
    StartOptions options;
    // The folder does not exist, so the built-in programs must come up without any data files.
    options.dataPath = "/nonexistent/";
    options.startScript = false;
    std::unique_ptr<Engine> engine = StartEngine(options);
    ASSERT_TRUE(engine) << "no window and GL context (is Xvfb running?)";
    for (int index = 0; index < 3; ++index) EXPECT_GT(engine->builtinPrograms[index], 0) << index;
    EXPECT_TRUE(engine->dot3Bump);
    EXPECT_TRUE(engine->offsetBump);
    ShutdownEngine(std::move(engine));
}
}
