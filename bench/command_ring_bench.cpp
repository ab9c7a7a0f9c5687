// Throughput of the command ring and round-trip time of a waiting post, with the main thread
// draining as the frame loop does (at most every 10 ms of frame time, once per frame).
//   build/bench/command_ring_bench
#include <chrono>
#include <cstdio>
#include <thread>

#include "commands/drain.h"
#include "core/engine.h"
#include "core/startup.h"
#include "platform/ticks.h"
#include "script/command_ring.h"
#include "script/script_runner.h"

namespace {
using Clock = std::chrono::steady_clock;

// Runs frames at `fps` (0 = as fast as possible) while `producer` posts; returns seconds taken.
template <class Producer>
double RunFrames(Engine& engine, int fps, Producer producer) {
    std::atomic<bool> done{false};
    auto start = Clock::now();
    std::thread thread([&] {
        producer();
        done = true;
    });
    auto frame = std::chrono::microseconds(fps > 0 ? 1000000 / fps : 0);
    auto next = Clock::now();
    while (!done) {
        engine.frameTick = TickCount();
        DrainCommands(engine);
        next += frame;
        if (fps > 0) std::this_thread::sleep_until(next);
    }
    thread.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}
}

int main() {
    StartOptions options;
    options.openWindow = false;
    options.startScript = false;
    auto engine = StartEngine(options);
    const int frameRates[] = {60, 1000};
    for (int fps : frameRates) {
        ScriptRunner::StartWithoutScript(*engine);
        const int count = 20000;
        double seconds = RunFrames(*engine, fps, [&] {
            const float args[] = {1, 2};
            for (int i = 0; i < count; ++i) Post(MakeCommand(0, "speed", args, 2), false);
        });
        std::printf("fire-and-forget at %4d frames/s: %9.0f commands/s\n", fps, count / seconds);

        ScriptRunner::StartWithoutScript(*engine);
        const int waits = fps >= 1000 ? 200 : 60;
        seconds = RunFrames(*engine, fps, [&] {
            for (int i = 0; i < waits; ++i) Post(MakeCommand(0, "transp"), true);
        });
        std::printf("waiting post at %4d frames/s: %6.2f ms round trip\n", fps, 1000.0 * seconds / waits);
    }
    ShutdownEngine(std::move(engine));
    return 0;
}
