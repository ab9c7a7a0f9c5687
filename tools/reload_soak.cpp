// `reload-soak DIR [RELOADS]` runs the scene in DIR, reloads it RELOADS times (200 unless given)
// the way F5 does, and checks that nothing piles up: after the last reload the texture table, the
// GL names (textures, programs, buffers, framebuffers, renderbuffers), the threads and the heap
// are what they were after the first. Prints those figures and the time each reload took
// (replacing the scene; and until the new scene stood complete again), medians over the first
// 20, beside the time a fresh start of the program took to the same point. Exit status 0 when nothing grew, 1 otherwise, 2 when it could not run. Needs a display
// (xvfb-run); DIR is written to (screenshots, lightmaps), so give it a copy.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GLFW/glfw3.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "commands/drain.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/gl_startup.h"
#include "core/live_reload.h"
#include "core/startup.h"
#include "platform/gl_extensions.h"
#include "platform/window.h"
#include "script/command_ring.h"
#include "script/script_runner.h"
#include "script/script_thread.h"

namespace {
using Clock = std::chrono::steady_clock;

struct Figures {
    int textures = 0;                      // texture-table entries in use
    int glTextures = 0, glPrograms = 0, glArbPrograms = 0, glBuffers = 0, glFramebuffers = 0,
        glRenderbuffers = 0;
    long rssKiB = 0;
    long heapKiB = 0;
    int threads = 0;         // besides the script threads
    int scriptThreads = 0;
};

long StatusField(const char* name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + std::string(name).size());
    return -1;
}

// Names in use, counted by asking GL about each one up to a bound far above what a scene makes.
template <class IsName>
int CountNames(IsName isName) {
    int count = 0;
    for (GLuint name = 1; name <= 20000; ++name) count += isName(name) ? 1 : 0;
    return count;
}

Figures Measure(Engine& engine) {
    Figures f;
    for (const TextureEntry& entry : engine.textures.entries) f.textures += entry.inUse ? 1 : 0;
    f.glTextures = CountNames([](GLuint n) { return glIsTexture(n) == GL_TRUE; });
    auto isProgram = reinterpret_cast<PFNGLISPROGRAMPROC>(glfwGetProcAddress("glIsProgram"));
    auto isArb = reinterpret_cast<PFNGLISPROGRAMARBPROC>(glfwGetProcAddress("glIsProgramARB"));
    auto isBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(glfwGetProcAddress("glIsBuffer"));
    auto isFramebuffer = reinterpret_cast<PFNGLISFRAMEBUFFERPROC>(glfwGetProcAddress("glIsFramebuffer"));
    auto isRenderbuffer = reinterpret_cast<PFNGLISRENDERBUFFERPROC>(glfwGetProcAddress("glIsRenderbuffer"));
    f.glPrograms = isProgram ? CountNames([&](GLuint n) { return isProgram(n) == GL_TRUE; }) : -1;
    f.glArbPrograms = isArb ? CountNames([&](GLuint n) { return isArb(n) == GL_TRUE; }) : -1;
    f.glBuffers = isBuffer ? CountNames([&](GLuint n) { return isBuffer(n) == GL_TRUE; }) : -1;
    f.glFramebuffers = isFramebuffer ? CountNames([&](GLuint n) { return isFramebuffer(n) == GL_TRUE; }) : -1;
    f.glRenderbuffers = isRenderbuffer ? CountNames([&](GLuint n) { return isRenderbuffer(n) == GL_TRUE; }) : -1;
    f.rssKiB = StatusField("VmRSS:");
    f.scriptThreads = RunningScriptThreads();
    f.threads = int(StatusField("Threads:")) - f.scriptThreads;
    malloc_trim(0);
    f.heapKiB = long(mallinfo2().uordblks / 1024);
    return f;
}

void Print(const char* when, const Figures& f) {
    std::printf("%-16s textures %3d | GL textures %3d, GLSL programs %2d, ARB programs %2d, buffers %2d, "
                "framebuffers %2d, renderbuffers %2d | threads %2d + script %d | RSS %7ld KiB | heap %7ld KiB\n",
                when, f.textures, f.glTextures, f.glPrograms, f.glArbPrograms, f.glBuffers, f.glFramebuffers,
                f.glRenderbuffers, f.threads, f.scriptThreads, f.rssKiB, f.heapKiB);
}

// What the scene has built so far: when it stops changing, the script's loading is done.
std::vector<long> Signature(const Engine& engine) {
    int textures = 0;
    for (const TextureEntry& entry : engine.textures.entries) textures += entry.inUse ? 1 : 0;
    const CommandRing& ring = TheCommandRing();
    return {textures, engine.objects.count, engine.lights.count, engine.shadows.count, engine.particles.count,
            engine.waters.count, engine.fluids.count, engine.texgfx.count, engine.flares.count,
            engine.framers.count, engine.deforms.count, long(bool(engine.radiosity)), long(bool(engine.skybox)),
            long(bool(engine.glow)), long(bool(engine.bloom)), long(bool(engine.blur)),
            long(ring.LoadClass(ring.readIndex.load()) != kFreeSlot)};
}

// Frames until the scene stood unchanged for `steadyFrames` frames, or `steadyFrames` frames
// after it first looked like `target` when one is given (at most `limit` frames), so every
// measurement is taken as long after the scene stood complete. `ready` gets the time it did.
// False when the scene stopped the program.
bool RunUntilSettled(Engine& engine, Clock::time_point& ready, const std::vector<long>* target = nullptr,
                     int steadyFrames = 20, int limit = 5000) {
    std::vector<long> last;
    int steady = 0, after = 0;
    bool reached = false;
    ready = Clock::now();
    for (int frame = 0; frame < limit && steady < steadyFrames; ++frame) {
        if (RunMainLoop(engine, 1) == 0 && !engine.running) return false;
        std::vector<long> now = Signature(engine);
        if (now != last && !reached) ready = Clock::now();
        steady = now == last ? steady + 1 : 0;
        if (target && now == *target && !reached) {
            reached = true;
            ready = Clock::now();
        }
        if (reached) ++after;
        if (after >= steadyFrames) break;
        last = std::move(now);
    }
    return engine.running;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: reload-soak DIR [RELOADS]\n");
        return 2;
    }
    const int reloads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    StartOptions options;
    options.dataPath = argv[1];
    const Clock::time_point started = Clock::now();
    std::unique_ptr<Engine> engine = StartEngine(options);
    if (!engine) {
        std::fprintf(stderr, "reload-soak: no window and GL context (run under xvfb-run)\n");
        return 2;
    }
    SetSwapInterval(engine->window, false);
    const std::unique_ptr<LiveReload> live = StartLiveReload(*engine, false);
    Clock::time_point ready;
    if (!RunUntilSettled(*engine, ready)) {
        std::fprintf(stderr, "reload-soak: %s: the scene stopped by itself before it could be reloaded\n", argv[1]);
        ShutdownEngine(std::move(engine));
        return 2;
    }
    const double firstLoadMs = Ms(ready - started);
    Print("first load", Measure(*engine));

    std::vector<double> replaceMs, readyMs;
    Figures afterFirst, afterHalf, afterLast;
    std::vector<long> built;   // the scene as the first reload built it
    for (int i = 1; i <= reloads; ++i) {
        const Clock::time_point start = Clock::now();
        if (!ReloadScene(*live, "reload-soak")) {
            std::fprintf(stderr, "reload-soak: reload %d failed\n", i);
            ShutdownEngine(std::move(engine));
            return 1;
        }
        const Clock::time_point replaced = Clock::now();
        if (!RunUntilSettled(*engine, ready, i == 1 ? nullptr : &built)) break;
        if (i == 1) built = Signature(*engine);
        if (replaceMs.size() < 20) {
            replaceMs.push_back(Ms(replaced - start));
            readyMs.push_back(Ms(ready - start));
        }
        if (i == 1) afterFirst = Measure(*engine);
        if (i == (reloads + 1) / 2) afterHalf = Measure(*engine);
        if (i == reloads) afterLast = Measure(*engine);
    }
    Print("after reload 1", afterFirst);
    char label[32];
    std::snprintf(label, sizeof label, "after reload %d", (reloads + 1) / 2);
    Print(label, afterHalf);
    std::snprintf(label, sizeof label, "after reload %d", reloads);
    Print(label, afterLast);
    std::printf("reload time, median of %zu: %.1f ms to replace the scene, %.1f ms until it stood complete "
                "again; a fresh start (window, GL, scene) took %.1f ms to the same point\n",
                replaceMs.size(), Median(replaceMs), Median(readyMs), firstLoadMs);
    ShutdownEngine(std::move(engine));

    const bool same = afterFirst.textures == afterLast.textures && afterFirst.glTextures == afterLast.glTextures &&
                      afterFirst.glPrograms == afterLast.glPrograms &&
                      afterFirst.glArbPrograms == afterLast.glArbPrograms &&
                      afterFirst.glBuffers == afterLast.glBuffers &&
                      afterFirst.glFramebuffers == afterLast.glFramebuffers &&
                      afterFirst.glRenderbuffers == afterLast.glRenderbuffers &&
                      afterFirst.threads == afterLast.threads && afterLast.scriptThreads <= 1;
    // The heap may move by what the allocator and the GL driver keep for reuse (the driver's
    // caches fill up over the first reloads and then stay), never by a scene's worth per reload:
    // the second half of the reloads may add at most 1 KiB a reload.
    const long heapGrowth = afterLast.heapKiB - afterHalf.heapKiB;
    const bool heapSteady = heapGrowth <= std::max(256L, long(reloads / 2));
    if (!same || !heapSteady) {
        std::printf("reload-soak: %s: grew over %d reloads%s%s\n", argv[1], reloads, same ? "" : " (names, textures or threads)",
                    heapSteady ? "" : " (heap)");
        return 1;
    }
    std::printf("reload-soak: %s: nothing grew over %d reloads\n", argv[1], reloads);
    return 0;
}
