/*
 * Carries out one scene command: SceneCommand looks the name up in an ordered keyword table and
 * calls the handler of the row it finds. Handlers get the engine, the name and a bare float array,
 * and use Int and Flag to turn floats into whole numbers and switches. Some only write engine
 * fields for other code to pick up; others pass the values on to the camera, texture, cube map and
 * GPU program functions.
 */
#include "commands/scene_commands.h"

#include "assets/cube_map.h"
#include "assets/texture_table.h"
#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/camera.h"
#include "core/engine.h"
#include "platform/numeric.h"
#include "lighting/gpu_programs.h"
#include "scene/scene_object.h"

namespace {
using SceneHandler = void (*)(Engine&, const char* name, const float* a);


void Start(Engine& e, const char*, const float*) { e.running = 1; }
void Stop(Engine& e, const char*, const float*) { e.running = 0; }

// The flag is inverted on the way: a set flag reaches SetDrawPrimitive as false.
void Draw(Engine& e, const char*, const float* a) { SetDrawPrimitive(e, !Flag(a[0])); }

// The range is stored first because ApplyFog reads it from the engine. Equal start and end values
// turn fog off.
void FogRange(Engine& e, const char*, const float* a) {
    e.fogStart = a[0];
    e.fogEnd = a[1];
    ApplyFog(e);
}

// Serves both "color" and "fogcolor", since fog is drawn in the clear colour.
void Color(Engine& e, const char*, const float* a) { SetClearColor(e, a[0], a[1], a[2], 0.0f); }
// SetProjection takes all three values, so Fov and Clip pass the current ones back for those they
// leave alone.
void Fov(Engine& e, const char*, const float* a) { SetProjection(e, e.nearClip, e.farClip, a[0]); }
void Clip(Engine& e, const char*, const float* a) { SetProjection(e, a[0], a[1], e.fov); }
void Camera(Engine& e, const char*, const float* a) { SetProjection(e, a[0], a[1], a[2]); }

void Fade(Engine& e, const char*, const float* a) {
    // A running fade is neither restarted nor recoloured: the new command is dropped until
    // fadeActive is cleared.
    if (e.fadeActive) return;
    e.fadeColor[0] = a[0];
    e.fadeColor[1] = a[1];
    e.fadeColor[2] = a[2];
    e.fadeColor[3] = a[3];
    e.fadeStep = a[4];
    e.fadeNextTick = 0;
    e.fadeActive = 1;
}

void Size(Engine& e, const char*, const float* a) {
    int width = Int(a[0]), height = Int(a[1]);
    // One negative side discards both, so 800 and -1 become -1 and -1, and SetViewportSize then
    // asks the window for its size.
    if (width < 0 || height < 0) width = height = -1;
    SetViewportSize(e, 0.0f, width, height);
}

// The frame drawn after this drain is the one saved; later commands wait for the next drain, so
// every "save" gets a frame and a file of its own.
void Save(Engine& e, const char*, const float*) {
    e.screenshotPending = true;
    e.endDrain = true;
}
void CleanupAll(Engine& e, const char*, const float*) { e.Cleanup(); }
void SwapTex(Engine& e, const char*, const float* a) { SwapTextureNames(e, Int(a[0]), Int(a[1])); }
void Geometry(Engine& e, const char*, const float* a) { e.geometry = Int(a[0]); }

void WantFps(Engine& e, const char*, const float* a) {
    e.wantFps = Int(a[0]);
    e.extraDelay = 0;
    e.fps = 0;
    e.frameCount = 0;
}

void SetSpinCommand(Engine& e, const char*, const float* a) { SetSpin(e, a[0], a[1]); }
void SpinCam(Engine& e, const char*, const float* a) { Spin(e, a[0], a[1]); }
void Position(Engine& e, const char*, const float* a) { SetCameraPosition(e, a[0], a[1], a[2]); }
void Rotation(Engine& e, const char*, const float* a) { SetCameraRotation(e, a[0], a[1], a[2]); }
void TFilter(Engine& e, const char*, const float* a) { SetFilterMode(e, Int(a[0])); }
void Transp(Engine& e, const char*, const float* a) { e.transp = a[0]; }
void Keybd(Engine& e, const char*, const float* a) { e.keybd = Flag(a[0]) ? 1 : 0; }

void Speed(Engine& e, const char*, const float* a) {
    e.moveSpeed = a[0];
    e.turnSpeed = a[1];
}

void Focus(Engine& e, const char*, const float* a) { e.focus = Int(a[0]); }
void Collide(Engine& e, const char*, const float* a) { e.collide = Flag(a[0]) ? 1 : 0; }
void CubeMap(Engine& e, const char*, const float*) { BuildSceneCubeMap(e); }

// "shader", "vprog", "fprog", "glsl": program selection for the scene or for one object.
void ProgramSelect(Engine& e, const char* name, const float* a) {
    // Here a[0] is not read; the program number is in a[1] for every keyword of this handler.
    if (NameHas(name, "glsl")) {
        UseGlslProgram(e, Int(a[1]));
        return;
    }
    int program = Int(a[1]);
    SceneObject* object = e.ObjectAt(Int(a[0]));
    if (!object || program == -1 || !e.gpuPrograms || program < 0) return;
    // Only "fprog" sets the fragment program; "shader" and "vprog" both set the vertex program.
    if (NameHas(name, "fprog"))
        object->fragmentProgram = program;
    else
        object->vertexProgram = program;
}

// "shadparm", "vpparm", "fpparm": local parameter 0 of an ARB program.
void ProgramParameter(Engine& e, const char* name, const float* a) {
    int program = Int(a[0]);
    if (!e.gpuPrograms || program == -1) return;
    // a[0] is the program number, so the parameter's values start at a[1].
    SetProgramParameter(e, NameHas(name, "fpparm"), program, a + 1);
}

// Tried in this order; the first keyword found inside the name wins.
const CommandRow<SceneHandler> kSceneKeywords[] = {
    {"start", Start},         {"stop", Stop},         {"draw", Draw},
    {"fogrange", FogRange},   {"fogcolor", Color},    {"fov", Fov},
    {"clip", Clip},           {"camera", Camera},     {"color", Color},
    {"fade", Fade},           {"size", Size},         {"save", Save},
    {"cleanup", CleanupAll},  {"swaptex", SwapTex},   {"geometry", Geometry},
    {"wantfps", WantFps},     {"setspin", SetSpinCommand}, {"spincam", SpinCam},
    {"position", Position},   {"rotation", Rotation}, {"tfilter", TFilter},
    {"transp", Transp},       {"keybd", Keybd},       {"speed", Speed},
    {"focus", Focus},         {"collide", Collide},   {"cubemap", CubeMap},
    {"shader", ProgramSelect}, {"vprog", ProgramSelect}, {"fprog", ProgramSelect},
    {"glsl", ProgramSelect},  {"shadparm", ProgramParameter}, {"vpparm", ProgramParameter},
    {"fpparm", ProgramParameter},
};
}

// Returns 1 when no keyword fits and 0 once a handler has run, even if that handler chose to do
// nothing. The result is 0 in both cases.
int SceneCommand(Engine& engine, const char* name, const float* args, int& result) {
    result = 0;
    // Table order decides between names that hold several keywords: "fadecolor" runs Color,
    // because "color" stands before "fade".
    const auto* row = FirstKeyword(kSceneKeywords, name);
    if (!row) return 1;
    // No argument count is passed on, so args must hold as many floats as the handler reads; Fade,
    // for instance, reads five.
    row->run(engine, name, args);
    return 0;
}

// Built from the table SceneCommand searches, so the listed keywords and those that run cannot
// drift apart.
KeywordList SceneKeywords() { return KeywordsOf(kSceneKeywords); }
