// Plain OpenGL through GLFW, no engine code: the 200,000-triangle grid of grid_mesh.h drawn
// from client arrays (vertex, normal and texture-coordinate arrays, one glDrawElements per
// block, as the engine draws a loaded grid) in a 1200 x 800 window, under each fixed-function
// state an object can be drawn with:
//   Lit            lighting and colour material on (a "lighted" object);
//   Unlit          lighting off, colour material on (what the engine draws unlit objects with);
//   UnlitPlain     lighting and colour material off;
//   UnlitNoNormals lighting off, colour material on, the normal array off.
// The first argument is multisampling (1: 4 samples, 0: none). The second is the heap: 0
// leaves the C library's defaults, 1 raises its trim threshold as the engine does at start-up
// (platform/heap.cpp), so that freed heap memory stays with the process. Besides the frame rate
// each case reports processor time and page faults per frame; which cases fault depends on
// where earlier allocations landed, so for a clean picture run each case in a process of its
// own (--benchmark_filter). Needs a display: run under xvfb-run.
#include <benchmark/benchmark.h>

#include <GLFW/glfw3.h>
#include <GL/gl.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/grid_mesh.h"
#include "bench/process_usage.h"

namespace {
constexpr int kWidth = 1200, kHeight = 800;
constexpr float kGridDepth = 150.0f;   // the whole grid's width in view, most of its height
constexpr int kKeptHeapBytes = 256 << 20;   // as kKeptHeapBytes in platform/heap.cpp

enum class DrawState { Lit, Unlit, UnlitPlain, UnlitNoNormals };

GLFWwindow* OpenWindow(bool multisample) {
    if (!glfwInit()) return nullptr;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_SAMPLES, multisample ? 4 : 0);
    GLFWwindow* window = glfwCreateWindow(kWidth, kHeight, "unlit state", nullptr, nullptr);
    if (!window) {
        glfwTerminate();
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    return window;
}

// The fixed state the engine draws objects in: depth test, back faces culled, smooth shading,
// normalised normals, one white positional light with a local viewer, no texture.
void SetUpView() {
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double top = std::tan(30.0 * 3.14159265358979 / 180.0);
    glFrustum(-top * kWidth / kHeight, top * kWidth / kHeight, -top, top, 1.0, 80000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat white[4] = {1, 1, 1, 1}, position[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, white);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 1);
    glTranslatef(0.0f, 0.0f, -kGridDepth);
}

void DrawGrid(const std::vector<MeshBlock>& blocks, DrawState which) {
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.7f, 0.5f, 1}, none[4] = {0, 0, 0, 1};
    if (which == DrawState::Lit)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    if (which == DrawState::UnlitPlain)
        glDisable(GL_COLOR_MATERIAL);
    else
        glEnable(GL_COLOR_MATERIAL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (which == DrawState::UnlitNoNormals)
        glDisableClientState(GL_NORMAL_ARRAY);
    else
        glEnableClientState(GL_NORMAL_ARRAY);
    for (const MeshBlock& block : blocks) {
        glTexCoordPointer(2, GL_FLOAT, 0, block.uvs.data());
        glNormalPointer(GL_FLOAT, 0, block.normals.data());
        glVertexPointer(3, GL_FLOAT, 0, block.positions.data());
        glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        glMaterialfv(GL_FRONT, GL_SPECULAR, none);
        glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
        glColor4fv(diffuse);
        glDrawElements(GL_TRIANGLES, GLsizei(block.indices.size()), GL_UNSIGNED_SHORT, block.indices.data());
    }
}

void RunCase(benchmark::State& state, DrawState which) {
    if (state.range(1) != 0) mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
    GLFWwindow* window = OpenWindow(state.range(0) != 0);
    if (!window) {
        state.SkipWithError("no window and GL context (run under xvfb-run)");
        return;
    }
    const std::vector<MeshBlock> blocks = GridBlocks();
    SetUpView();
    auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawGrid(blocks, which);
        glfwSwapBuffers(window);
        glfwPollEvents();
    };
    for (int warm = 0; warm < 3; ++warm) frame();
    std::int64_t frames = 0;
    const ProcessUsage before = ProcessUsage::Now();
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const ProcessUsage after = ProcessUsage::Now();
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["samples"] = samples;
    if (frames > 0) {
        state.counters["cpu_ms/frame"] = (after.cpuMs - before.cpuMs) / double(frames);
        state.counters["faults/frame"] = double(after.faults - before.faults) / double(frames);
    }
    glfwDestroyWindow(window);
    glfwTerminate();
}

void BM_GlGridLit(benchmark::State& state) { RunCase(state, DrawState::Lit); }
void BM_GlGridUnlit(benchmark::State& state) { RunCase(state, DrawState::Unlit); }
void BM_GlGridUnlitPlain(benchmark::State& state) { RunCase(state, DrawState::UnlitPlain); }
void BM_GlGridUnlitNoNormals(benchmark::State& state) { RunCase(state, DrawState::UnlitNoNormals); }

// The heap setting cannot be taken back within a process, so every case with the C library's
// defaults is registered (and runs) before the first one that keeps the heap.
void DefaultHeap(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->ArgNames({"ms", "keepheap"});
    b->Args({1, 0})->Args({0, 0});
}
void KeptHeap(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->ArgNames({"ms", "keepheap"});
    b->Args({1, 1})->Args({0, 1});
}
BENCHMARK(BM_GlGridLit)->Apply(DefaultHeap);
BENCHMARK(BM_GlGridUnlit)->Apply(DefaultHeap);
BENCHMARK(BM_GlGridUnlitPlain)->Apply(DefaultHeap);
BENCHMARK(BM_GlGridUnlitNoNormals)->Apply(DefaultHeap);
BENCHMARK(BM_GlGridLit)->Apply(KeptHeap);
BENCHMARK(BM_GlGridUnlit)->Apply(KeptHeap);
BENCHMARK(BM_GlGridUnlitPlain)->Apply(KeptHeap);
BENCHMARK(BM_GlGridUnlitNoNormals)->Apply(KeptHeap);
}

BENCHMARK_MAIN();
