/*
 * Lets a test post commands from a second thread while its own thread drains them, or dispatch one
 * directly without the ring.
 */
#include "support/script_poster.h"

#include "commands/dispatch.h"
#include "commands/drain.h"
#include "core/startup.h"
#include "script/script_runner.h"

void ScriptPoster::Begin(std::function<void()> body) {
    done = false;
    producer = std::thread([this, body = std::move(body)] {
        body();
        done = true;
    });
}

int ScriptPoster::PumpUntilDone(Engine& engine, int maxFrames) {
    CommandRing& ring = TheCommandRing();
    int frames = 0;
    for (; frames < maxFrames; ++frames) {
        // Read before the drain, so true means the body had already returned when this drain
        // began.
        bool finished = done.load();
        engine.frameTick += 10;
        DrainCommands(engine);
        if (finished && ring.LoadClass(ring.readIndex.load()) == kFreeSlot) break;
        std::this_thread::yield();
    }
    // Also reached when maxFrames runs out; it then blocks until the body returns, with nothing
    // draining meanwhile.
    Join();
    return frames;
}

std::unique_ptr<Engine> MakeHeadlessEngine() {
    StartOptions options;
    options.openWindow = false;
    options.startScript = false;
    options.dataPath = "/nonexistent/";
    std::unique_ptr<Engine> engine = StartEngine(options);
    if (engine) ScriptRunner::StartWithoutScript(*engine);
    return engine;
}

int PostAndWait(Engine& engine, int classCode, const char* name, std::vector<float> args) {
    int result = 0;
    ScriptPoster poster;
    // The lambda borrows this function's locals; PumpUntilDone joins the thread before returning,
    // so result is written before it is read.
    poster.Begin([&] { result = Post(MakeCommand(classCode, name, args.data(), int(args.size())), true); });
    poster.PumpUntilDone(engine);
    return result;
}

int RunCommand(Engine& engine, int classCode, const char* name, std::vector<float> args, int* result) {
    // Always five floats: {2, 3} becomes {2, 3, 0, 0, 0}, and a sixth is dropped.
    args.resize(5, 0.0f);
    int ignored = 0;
    return Dispatch(engine, classCode, name, args.data(), result ? *result : ignored);
}
