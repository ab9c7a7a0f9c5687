/*
 * Keeps a running scene in step with its script by parsing the script again and swapping the scene
 * once it parses without errors. StartLiveReload hangs a LiveReload on the engine.
 * ServiceLiveReload then turns either a settled folder change or a pending request into one call
 * of ReloadScene. A failed parse leaves its messages in the shared error list, which
 * DrawReloadErrors paints until a good reload empties it. The engine holds a plain pointer, so the
 * LiveReload has to outlive the engine's use of it.
 */
#include "core/live_reload.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "hud/overlays.h"
#include "platform/file_activity.h"
#include "platform/ticks.h"
#include "script/script_runner.h"
#include "script/syntax_tree.h"

namespace {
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
}

LiveReload::~LiveReload() = default;

std::unique_ptr<LiveReload> StartLiveReload(Engine& engine, bool watch) {
    auto live = std::make_unique<LiveReload>();
    live->engine = &engine;
    live->startSettings.Capture(engine);
    engine.liveReload = live.get();
    if (watch && !live->watcher.Open(engine.dataPath))
        std::fprintf(stderr, "korvane: %s: cannot watch the data directory: %s\n", engine.dataPath.c_str(),
                     std::strerror(errno));
    return live;
}

bool ServiceLiveReload(Engine& engine) {
    LiveReload* live = engine.liveReload;
    if (!live) return false;
    const std::uint32_t now = TickCount();
    live->watcher.Poll(now, Relevant, nullptr);
    std::string cause;
    if (live->watcher.Settled(now)) {
        const bool lost = live->watcher.overflowed;
        std::vector<std::string> names = live->watcher.TakeChanges();
        // The cause only feeds the message on stderr, as the whole scene is reloaded either way.
        // After an overflow, or with no names at all, the script stands in for the unknown file;
        // otherwise the first name is used, giving "wall.png changed".
        if (std::find(names.begin(), names.end(), kScriptName) != names.end() || lost || names.empty())
            cause = kScriptName;
        else
            cause = names.front();
        cause += " changed";
    } else if (engine.reloadRequested) {
        cause = std::string(kScriptName) + ": reload asked for";
    } else {
        return false;
    }
    // Cleared for both causes and before the result is known: a request that coincides with a
    // settled change costs one reload, and a script with errors is not parsed again on every pass.
    engine.reloadRequested = false;
    return ReloadScene(*live, cause);
}

bool ReloadScene(LiveReload& live, const std::string& cause) {
    Engine& engine = *live.engine;
    const auto started = std::chrono::steady_clock::now();
    const std::string path = engine.dataPath + kScriptName;
    const int errors = ParseScriptFile(path);
    // Taken before the error check because a failed parse can still hand over a program with its
    // messages. The local pointer frees that program on the early return.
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
    ReplaceScene(engine, live.startSettings, std::move(script));
    live.errors.clear();
    ++live.reloads;
    std::fprintf(stderr, "korvane: %s: reloaded in %d ms\n", cause.c_str(), MillisecondsSince(started));
    std::fflush(stderr);
    return true;
}

void DrawReloadErrors(Engine& engine) {
    if (engine.liveReload) DrawErrorText(engine, engine.liveReload->errors);
}
