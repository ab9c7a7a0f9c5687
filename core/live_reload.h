#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/startup.h"
#include "platform/file_watcher.h"

// Live editing: the scene is reloaded when its script or a file it loaded changes (with
// --watch), or when the user asks for it (F5, Ctrl+R). A reload compiles the new script first
// and keeps the running scene when it has errors, which are then shown over the scene until
// the next good save.
struct LiveReload {
    Engine* engine = nullptr;
    FileWatcher watcher;                 // open only with --watch
    SceneSettings startSettings;
    std::vector<std::string> errors;     // shown over the scene until the next good reload
    int reloads = 0;                     // successful reloads so far

    LiveReload() = default;
    ~LiveReload();
    LiveReload(const LiveReload&) = delete;
    LiveReload& operator=(const LiveReload&) = delete;
};

// Right after start-up, before the first frame: remembers the start-up settings and, with
// `watch`, watches the data folder (a message on stderr when it cannot; the scene then runs
// unwatched, F5 still reloads). The engine points to the result while it lives.
std::unique_ptr<LiveReload> StartLiveReload(Engine& engine, bool watch);
// The main loop, once per pass before the frame: reads the folder's changes and reloads when a
// relevant change settled or a reload was asked for. True when the scene was reloaded.
bool ServiceLiveReload(Engine& engine);
// Reloads at once: compiles the script; with errors prints them (as a start-up compile does),
// keeps the running scene and shows them on screen. Else replaces the scene (ReplaceScene in
// core/startup.h) by the new script. `cause` names what changed, for the line on stderr.
bool ReloadScene(LiveReload& live, const std::string& cause);
// The kept errors over the scene: red text with the HUD font at the top left.
void DrawReloadErrors(Engine& engine);
