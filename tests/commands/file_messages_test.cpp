/*
 * Runs single commands on a headless engine and checks the exact words they leave on standard
 * output and standard error. One test calls commands directly through RunAtLine7, which sets the
 * script line a message will name. The other posts to the command ring and lets DrainCommands run
 * them, so the line travels with each posted command. Command origin, posting line and ring are
 * shared beyond one engine, so they are put back after use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/drain.h"
#include "core/engine.h"
#include "platform/user_messages.h"
#include "scene/scene_test_files.h"
#include "script/command_ring.h"
#include "script/entity_class.h"
#include "script/script_runner.h"
#include "support/engine_window.h"
#include "support/gl_context.h"
#include "support/mesh_cache_builder.h"
#include "support/script_poster.h"
#include "support/test_meshes.h"

namespace {
// The handled field starts at -1, which differs from both answers expected here: 0 for a
// recognised command and 1 for one nothing took.
struct Told {
    int handled = -1;
    std::string out;
    std::string err;
};

// Runs one command as if script line 7 had posted it.
Told RunAtLine7(Engine& engine, int classCode, const char* name) {
    Told told;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    SetCommandOrigin(&engine.dataPath, 7);
    told.handled = RunCommand(engine, classCode, name, {-1});
    SetCommandOrigin(nullptr, 0);
    told.out = testing::internal::GetCapturedStdout();
    told.err = testing::internal::GetCapturedStderr();
    return told;
}

// Gives the bytes of a one-square model that names the given texture. Saved as crate.gfx, it loads
// as a model and then sends the engine looking for 'wood'.
std::vector<std::uint8_t> CacheNaming(Engine& engine, const std::string& texture) {
    SceneObject object(engine);
    object.meshGroups.push_back(SquareGroup());
    // The count is kept apart from the vector, so code that adds a group by hand must raise it
    // too.
    object.meshGroupCount = 1;
    return BuildCache(object, 2, false, {texture});
}
}

// Every file the engine looks for and does not get is told on standard error with the script
// line that asked; a file that exists but cannot be read is told with the reason.
TEST(FileMessages, EachFileLookedForAndNotGotIsTold) {
    GlContext gl;
    ASSERT_TRUE(gl.Create()) << "needs a display: the suite runs under xvfb-run";
    TempDir dir;
    auto engine = MakeHeadlessEngine();
    AttachToWindow(*engine, gl, 64, 64, false);
    engine->dataPath = dir.path;
    const std::string at = dir.path + "script.txt:7: ";
    dir.Write("crate.gfx", CacheNaming(*engine, "wood"));
    // The first two bytes, 'g' (0x67) and 'a' (0x61), read as a little-endian 16-bit chunk number
    // give the 0x6167 expected in the message.
    dir.Write("junk.3ds", std::string("garbage"));
    dir.Write("broken.png", std::string("not an image"));
    dir.Write("empty.obj", std::string(""));

    // A row expects handled to be 1 when no file answers the name, and 0 when a file was found,
    // even if reading it then failed.
    struct Case {
        const char* mistake;
        int classCode;
        const char* name;
        int handled;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"missing model", kClassLoad, "cubes", 1,
         {at + "load(\"cubes\"): no file cubes.gfx, cubes.3ds, cubes.obj, cubes.png, cubes.jpg, cubes.vp, cubes.fp, "
               "cubes.vert, cubes.frag in " + dir.path + "\n"}},
        {"texture named by a model", kClassLoad, "crate", 0,
         {at + "model 'crate' names the texture 'wood', but there is no wood, wood.jpg or wood.png in " + dir.path + "\n"}},
        {"garbage model file", kClassLoad, "junk", 0,
         {at + "cannot read " + dir.path + "junk.3ds: not a 3DS file: the first chunk is 0x6167\n"}},
        {"image the reader refuses", kClassLoad, "broken", 0, {at + "cannot read the image " + dir.path + "broken.png: "}},
        {"skybox set without its faces", kClassSkybox, "night", 1,
         {at + "the skybox set 'night' needs the face 'night_top', but there is no night_top, night_top.jpg or "
               "night_top.png in " + dir.path + "\n",
          at + "the skybox set 'night' needs the face 'night_front'"}},
    };
    // The skybox is created before the loop because the last row sends a skybox command.
    RunCommand(*engine, kClassNew, "cSkybox", {-1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mistake);
        Told told = RunAtLine7(*engine, c.classCode, c.name);
        EXPECT_EQ(told.handled, c.handled);
        EXPECT_EQ(told.out, "");   // the fixed report belongs to the drain
        // Searches for each text instead of comparing the whole output: the image row leaves the
        // reader's own reason open, and the skybox row names two faces only.
        for (const std::string& text : c.told) EXPECT_NE(told.err.find("korvane: " + text), std::string::npos) << text << "\n" << told.err;
    }
    // A file that reads but holds nothing to draw gives an object nobody can see.
    dir.Write("notes.obj", std::string("these are my notes\nabout a model\n"));
    // Both files are found, so the command counts as handled. Here the whole error text is
    // compared, so a second message would fail the test.
    for (const char* name : {"empty", "notes"}) {
        const Told told = RunAtLine7(*engine, kClassLoad, name);
        EXPECT_EQ(told.handled, 0);
        EXPECT_EQ(told.err, "korvane: " + at + dir.path + name + ".obj holds no triangle to draw; the object is empty "
                                                     "(an OBJ file is read for its v, vt and f lines)\n");
    }
    // The engine goes while gl, declared before it, still exists.
    DetachAndDrop(engine);
}

// The ring carries each command's script line, so the fixed report of an unrecognised command
// is followed by where it came from and that command processing has stopped.
TEST(FileMessages, AnUnrecognisedCommandNamesItsLineAndTheStop) {
    auto engine = MakeHeadlessEngine();
    CommandRing& ring = TheCommandRing();
    SetPostingLine(12);
    ASSERT_EQ(Post(MakeCommand(kClassScene, "fov", nullptr, 0), false), 0);
    SetPostingLine(13);
    ASSERT_EQ(Post(MakeCommand(kClassScene, "wnatfps", nullptr, 0), false), 0);
    SetPostingLine(0);
    // Slots 0 and 1 are right only if the ring was empty when the test began, which is why the
    // test resets it at the end.
    EXPECT_EQ(ring.lines[0], 12);
    EXPECT_EQ(ring.lines[1], 13);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    engine->frameTick += 100;
    DrainCommands(*engine);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "script error\nunrecognized command: <wnatfps>\n");
    EXPECT_EQ(err, "korvane: " + engine->dataPath + "script.txt:13: command processing has stopped at 'wnatfps', "
                   "which nothing recognised; no later command of the script runs (korvane --check finds such "
                   "mistakes before a run)\n");
    EXPECT_EQ(engine->scriptRunner->active, 0);
    TheCommandRing().Reset();
}
