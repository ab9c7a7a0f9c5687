// Frame rate of the bare frame loop: an empty scene drawn frame by frame, and the whole loop
// with wantFps 1000 (no limiter) and the swap interval off. Needs a display; run it under
// xvfb-run -a -s "-screen 0 1600x1200x24" build/bench/frame_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "core/engine.h"
#include "core/startup.h"
#include "core/frame.h"
#include "platform/window.h"
#include "script/script_runner.h"

namespace {
std::unique_ptr<Engine> StartForBenchmark(benchmark::State& state) {
    StartOptions options;
    options.dataPath = "/nonexistent/";
    options.startScript = false;
    std::unique_ptr<Engine> engine = StartEngine(options);
    if (!engine) {
        state.SkipWithError("no window and GL context (run under xvfb-run)");
        return nullptr;
    }
    ScriptRunner::StartWithoutScript(*engine);
    SetSwapInterval(engine->window, false);
    engine->wantFps = 1000;
    return engine;
}

// One empty-scene frame per iteration: begin (drain, clear), scene, end (swap, statistics).
void BM_EmptySceneFrame(benchmark::State& state) {
    std::unique_ptr<Engine> engine = StartForBenchmark(state);
    if (!engine) return;
    std::int64_t frames = 0;
    for (auto _ : state) {
        PumpEvents(engine->window);
        if (BeginFrame(*engine)) {
            DrawScene(*engine);
            EndFrame(*engine);
            ++frames;
        }
    }
    state.SetItemsProcessed(frames);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    ShutdownEngine(std::move(engine));
}
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The main loop itself, 100 frames per iteration.
void BM_MainLoopWantFps1000(benchmark::State& state) {
    std::unique_ptr<Engine> engine = StartForBenchmark(state);
    if (!engine) return;
    std::int64_t frames = 0;
    for (auto _ : state) frames += RunMainLoop(*engine, 100);
    state.SetItemsProcessed(frames);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    ShutdownEngine(std::move(engine));
}
BENCHMARK(BM_MainLoopWantFps1000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_MAIN();
