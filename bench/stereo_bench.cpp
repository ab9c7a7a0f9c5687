// Frame time of the side-by-side stereo view against the single view on the bundled demo scene
// (Data/, its script running as a user sees it), in the engine's own 1200 x 800 window with
// the swap interval off and no frame limit. Each iteration draws a block of single-view
// frames and then a block of stereo frames, so both see the same machine load; the counters
// give the milliseconds per frame of each and their ratio. Needs a display:
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bench/stereo_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/engine.h"
#include "core/startup.h"
#include "core/frame.h"
#include "platform/window.h"

namespace {
constexpr int kBlock = 5;   // frames per view and iteration

double MillisecondsPerFrame(Engine& engine, bool stereo) {
    engine.stereo = stereo ? 1 : 0;
    engine.InvalidateView();
    const auto start = std::chrono::steady_clock::now();
    const int frames = RunMainLoop(engine, kBlock);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / (frames > 0 ? frames : 1);
}

void BM_DemoStereoAgainstMono(benchmark::State& state) {
    StartOptions options;
    options.dataPath = std::string(KORVANE_SOURCE_DIR) + "/Data/";
    std::unique_ptr<Engine> engine = StartEngine(options);
    if (!engine) {
        state.SkipWithError("no window and GL context (run under xvfb-run)");
        return;
    }
    SetSwapInterval(engine->window, false);
    // The script loads its models and sets itself up in the first frames; it asks for 60
    // frames a second, which the comparison lifts.
    RunMainLoop(*engine, 60);
    engine->wantFps = 1000;
    engine->extraDelay = 0;
    double mono = 0, stereo = 0;
    for (auto _ : state) {
        mono += MillisecondsPerFrame(*engine, false);
        stereo += MillisecondsPerFrame(*engine, true);
    }
    engine->stereo = 0;
    const double n = double(state.iterations());
    state.counters["mono_ms"] = mono / n;
    state.counters["stereo_ms"] = stereo / n;
    state.counters["ratio"] = mono > 0 ? stereo / mono : 0;
    ShutdownEngine(std::move(engine));
}
BENCHMARK(BM_DemoStereoAgainstMono)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);
}

BENCHMARK_MAIN();
