#pragma once
#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/file_watcher.h"

// Live editing: the scene is reloaded when its script or a file it loaded changes (with
// --watch), or when the user asks for it (F5, Ctrl+R). A reload compiles the new script first
// and keeps the running scene when it has errors, which are then shown over the scene until
// the next good save.

// The engine's settings a scene may change, as they stood at start-up; a reload puts them back.
// (The window size is taken from the window itself, as at start-up.)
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

struct LiveReload {
    FileWatcher watcher;                 // open only with --watch
    SceneSettings startSettings;
    std::vector<std::string> errors;     // shown over the scene until the next good reload
    bool requested = false;              // F5 or Ctrl+R since the last frame
    int reloads = 0;                     // successful reloads so far
};

// Right after start-up, before the first frame: remembers the start-up settings and, with
// `watch`, watches the data folder. False (with a message on stderr) when the folder cannot
// be watched; the engine then runs without watching.
bool StartLiveReload(Engine& engine, bool watch);
// F5 or Ctrl+R: the next ServiceLiveReload reloads (nothing without StartLiveReload).
void RequestReload(Engine& engine);
// The main loop, once per pass before the frame: reads the folder's changes and reloads when a
// relevant change settled or a reload was asked for. True when the scene was reloaded.
bool ServiceLiveReload(Engine& engine);
// Reloads at once: compiles the script; with errors prints them (as a start-up compile does),
// keeps the running scene and shows them on screen. Else stops the script thread, releases
// the scene as "cleanup" does together with every texture, loaded program and off-screen
// buffer, loads the font again into entry 0, restores the start-up settings and starts the
// new script on a fresh thread. `cause` names what changed (for the line on stderr).
bool ReloadScene(Engine& engine, const std::string& cause);
// The kept errors over the scene: red text with the HUD font at the top left.
void DrawReloadErrors(Engine& engine);
