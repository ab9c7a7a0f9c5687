#pragma once
#include <memory>
#include <string>

#include "core/engine.h"

struct ScriptProgram;

// Settings of one run of the program that the command line or the test harness may change.
struct StartOptions {
    std::string dataPath;   // empty: "Data/" next to the executable
    bool openWindow = true; // false: no window, no GL (unit tests of the record and commands)
    bool startScript = true;
    int samples = -1;       // samples per pixel (0: no multisampling); -1 keeps the default
};

// Start-up in the fixed order: record and defaults, paths, window and GL, script runner,
// then `running`. Returns null when an engine already exists or the window cannot be made.
std::unique_ptr<Engine> StartEngine(const StartOptions& options);
// Shutdown in the fixed order; each handle is released exactly once.
void ShutdownEngine(std::unique_ptr<Engine> engine);

// The settings a scene may change, as they stood at start-up; ReplaceScene puts them back. (The
// window size is taken from the window itself, as at start-up.)
#define KORVANE_SCENE_SETTINGS(X)                                                                  \
    X(wantFps) X(extraDelay) X(fps) X(frameCount) X(moveSpeed) X(turnSpeed) X(eyeAngle)           \
    X(eyeOffset) X(textureFilter) X(stereo) X(anisotropic) X(anisotropyLevel) X(trilinear)         \
    X(envMaps) X(shadowsEnabled) X(fogOn) X(offsetBump) X(dot3Bump) X(offscreenPass) X(transp)      \
    X(showInfo) X(geometry) X(lightmaps) X(collide) X(keybd) X(focus) X(fov) X(cameraPosition)     \
    X(cameraRotation) X(spinElevation) X(spinAzimuth) X(spinDistance) X(lastFpsTick)               \
    X(lastFrameTick) X(drawPrimitive) X(fogStart) X(fogEnd) X(clearColor) X(farClip) X(nearClip)   \
    X(fadeColor) X(fadeNextTick) X(fadeStep) X(fadeActive)

struct SceneSettings {
#define KORVANE_SETTING_FIELD(field) decltype(Engine::field) field;
    KORVANE_SCENE_SETTINGS(KORVANE_SETTING_FIELD)
#undef KORVANE_SETTING_FIELD

    void Capture(const Engine& engine);
    void Restore(Engine& engine) const;
};

// Replaces the running scene by `script` (parsed, free of errors) without restarting the
// program: stops the script thread at once, also while it sleeps or waits for a result (it posts
// nothing afterwards); releases what "cleanup" releases, then every texture, loaded program and
// off-screen buffer; loads the font again into entry 0; restores `settings` (those of start-up)
// with the projection, fog and viewport they give; starts `script` on a fresh thread.
void ReplaceScene(Engine& engine, const SceneSettings& settings, std::unique_ptr<ScriptProgram> script);

// Directory of the running executable, with a trailing '/'.
std::string ExecutableDirectory();
