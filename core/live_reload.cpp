#include "core/live_reload.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include "assets/texture_table.h"
#include "core/camera.h"
#include "core/gl_startup.h"
#include "hud/font.h"
#include "hud/overlays.h"
#include "lighting/gpu_programs.h"
#include "platform/file_activity.h"
#include "platform/ticks.h"
#include "platform/window.h"
#include "script/command_ring.h"
#include "script/script_runner.h"
#include "script/syntax_tree.h"

namespace {
template <class T>
void CopySetting(T& to, const T& from) {
    if constexpr (std::is_array_v<T>)
        std::copy(std::begin(from), std::end(from), std::begin(to));
    else
        to = from;
}

const char kScriptName[] = "script.txt";

// A change matters when it is the script, or a file the running scene read that the engine did
// not just write itself (a bake's lightmaps and caches, say).
bool Relevant(const std::string& path, void*) {
    if (std::filesystem::path(path).filename() == kScriptName) return true;
    return WasFileRead(path) && !IsOwnWrite(path);
}

int MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Everything the old scene holds goes: its script thread first (so nothing more is posted),
// then what "cleanup" releases, then every texture, loaded program and off-screen buffer.
// The font comes back into entry 0 and the settings are those of start-up.
void ReplaceScene(Engine& engine, std::unique_ptr<ScriptProgram> script) {
    if (engine.scriptRunner)
        engine.scriptRunner->Stop();
    else
        StopScriptThreads();   // a thread a "cleanup" left running ends too
    if (engine.HasContext()) MakeContextCurrent(engine);
    engine.Cleanup();
    ReleaseLoadedPrograms(engine);
    ReleaseAllTextures(engine);
    ForgetFilesRead();
    engine.liveReload->startSettings.Restore(engine);
    if (engine.HasContext()) {
        ApplyFixedGlState();
        glClearColor(engine.clearColor[0], engine.clearColor[1], engine.clearColor[2], engine.clearColor[3]);
        ApplyFog(engine);
        SetViewportSize(engine, 0.0f, -1, -1);
        LoadFont(engine);
    }
    engine.InvalidateView();
    engine.screenshotPending = false;
    engine.endDrain = false;
    engine.frameTick = TickCount();
    ScriptRunner::Start(engine, std::move(script));
}
}

void SceneSettings::Capture(const Engine& engine) {
#define KORVANE_CAPTURE(field) CopySetting(field, engine.field);
    KORVANE_SCENE_SETTINGS(KORVANE_CAPTURE)
#undef KORVANE_CAPTURE
}

void SceneSettings::Restore(Engine& engine) const {
#define KORVANE_RESTORE(field) CopySetting(engine.field, field);
    KORVANE_SCENE_SETTINGS(KORVANE_RESTORE)
#undef KORVANE_RESTORE
}

bool StartLiveReload(Engine& engine, bool watch) {
    engine.liveReload = std::make_unique<LiveReload>();
    engine.liveReload->startSettings.Capture(engine);
    if (!watch) return true;
    if (!engine.liveReload->watcher.Open(engine.dataPath)) {
        std::fprintf(stderr, "korvane: %s: cannot watch the data directory: %s\n", engine.dataPath.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

void RequestReload(Engine& engine) {
    if (engine.liveReload) engine.liveReload->requested = true;
}

bool ServiceLiveReload(Engine& engine) {
    LiveReload* live = engine.liveReload.get();
    if (!live) return false;
    const std::uint32_t now = TickCount();
    live->watcher.Poll(now, Relevant, nullptr);
    std::string cause;
    if (live->watcher.Settled(now)) {
        const bool lost = live->watcher.overflowed;
        std::vector<std::string> names = live->watcher.TakeChanges();
        if (std::find(names.begin(), names.end(), kScriptName) != names.end() || lost || names.empty())
            cause = kScriptName;
        else
            cause = names.front();
        cause += " changed";
    } else if (live->requested) {
        cause = std::string(kScriptName) + ": reload asked for";
    } else {
        return false;
    }
    live->requested = false;
    return ReloadScene(engine, cause);
}

bool ReloadScene(Engine& engine, const std::string& cause) {
    if (!engine.liveReload) StartLiveReload(engine, false);
    LiveReload& live = *engine.liveReload;
    const auto started = std::chrono::steady_clock::now();
    const std::string path = engine.dataPath + kScriptName;
    const int errors = ParseScriptFile(path);
    std::unique_ptr<ScriptProgram> script = TakeParsedScript();
    if (errors != 0) {
        live.errors.clear();
        if (errors < 0) {
            std::fprintf(stderr, "korvane: %s: cannot open the script, keeping the running scene\n", kScriptName);
            live.errors.push_back(std::string(kScriptName) + ": cannot open the script");
        } else {
            std::fprintf(stderr, "korvane: %s: %d error%s, keeping the running scene\n", kScriptName, errors,
                         errors == 1 ? "" : "s");
            live.errors.push_back(std::string(kScriptName) + ": " + std::to_string(errors) +
                                  (errors == 1 ? " error" : " errors"));
            if (script)
                for (const std::string& message : script->errorMessages) live.errors.push_back(message);
        }
        std::fflush(stderr);
        return false;
    }
    ReplaceScene(engine, std::move(script));
    live.errors.clear();
    ++live.reloads;
    std::fprintf(stderr, "korvane: %s: reloaded in %d ms\n", cause.c_str(), MillisecondsSince(started));
    std::fflush(stderr);
    return true;
}

void DrawReloadErrors(Engine& engine) {
    if (engine.liveReload) DrawErrorText(engine, engine.liveReload->errors);
}
