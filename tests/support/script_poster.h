#pragma once
#include <functional>
#include <thread>
#include <vector>

#include "core/engine.h"
#include "script/command_ring.h"

// Posts commands from a thread of its own, exactly as the script thread does, while the test
// drains on the main thread. Use Run() to post and pump until the producer finished.
struct ScriptPoster {
    std::thread producer;
    std::atomic<bool> done{false};

    ScriptPoster() = default;
    ScriptPoster(const ScriptPoster&) = delete;
    ScriptPoster& operator=(const ScriptPoster&) = delete;
    ~ScriptPoster() { Join(); }

    // Starts `body` on the producer thread; it calls Post as the interpreter would.
    void Begin(std::function<void()> body);
    void Join() {
        if (producer.joinable()) producer.join();
    }
    // Drains frames (advancing frameTick by 10 ms each) until the producer has finished and the
    // ring is empty, or `maxFrames` went by. Returns the number of frames drained.
    int PumpUntilDone(Engine& engine, int maxFrames = 100000);
};

// A headless engine with a runner that drains without a script: the record, the tables, the
// ring and dispatch, but no window.
std::unique_ptr<Engine> MakeHeadlessEngine();

// Posts one command from a second thread with waiting and pumps until it ran; returns its result.
int PostAndWait(Engine& engine, int classCode, const char* name, std::vector<float> args = {});
// Runs one command through Dispatch directly on this thread; returns the dispatch answer.
int RunCommand(Engine& engine, int classCode, const char* name, std::vector<float> args, int* result = nullptr);
