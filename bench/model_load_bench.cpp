// Main-thread time of one `load` of a 20,000-triangle model (a 101 x 101 grid with texture
// coordinates, as OBJ and as 3DS): the first load reads and parses the file; a later load of the
// same unchanged file copies the mesh parsed then. Either way the object gets its own arrays and
// its mesh preparation (normals, tangents, bounds). Beside it, Irrlicht 1.8 (null driver) loading
// the same files with getMesh: a first load, and a later one taking its mesh cache's copy
// (createMeshCopy, so that each node owns its mesh as each of our objects does).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assets/parsed_models.h"
#include "core/engine.h"
#include "scene/scene_object.h"

#ifdef KORVANE_HAVE_IRRLICHT
#include <irrlicht.h>
#endif

namespace {
// The 3DS writer stores both counts in 16 bits, so the side may not pass 182: 101 gives 10,201
// vertices and 20,000 faces, but 183 would give 2 x 182 x 182 = 66,248 faces and wrap.
constexpr int kSide = 101;   // 2 x 100 x 100 = 20,000 triangles

const std::string& DataDir() {
    // Built once, on first use. The files below it outlive the run and are reused, so a change to
    // either writer shows only after the old files are deleted or the folder name changes.
    static const std::string dir = [] {
        const std::string path = (std::filesystem::temp_directory_path() / "korvane_bench_load_v1/").string();
        std::filesystem::create_directories(path);
        return path;
    }();
    return dir;
}

void WriteObj(const std::string& file) {
    std::FILE* out = std::fopen(file.c_str(), "w");
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) std::fprintf(out, "v %.4f %.4f %.4f\n", x * 0.5, 0.01 * x * y / kSide, y * 0.5);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) std::fprintf(out, "vt %.5f %.5f\n", double(x) / (kSide - 1), double(y) / (kSide - 1));
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            // OBJ counts vertices from 1, hence the + 1: the first cell is a = 1, b = 2, c = 102,
            // d = 103. Texture coordinates were written in the same order, so one number serves
            // for both.
            const long a = y * kSide + x + 1, b = a + 1, c = a + kSide, d = c + 1;
            // Both triangles wind so that their normals point to +y: from a, the edge to c runs
            // along +z and the edge to b along +x.
            std::fprintf(out, "f %ld/%ld %ld/%ld %ld/%ld\n", a, a, c, c, b, b);
            std::fprintf(out, "f %ld/%ld %ld/%ld %ld/%ld\n", b, b, c, c, d, d);
        }
    std::fclose(out);
}

// Builds nested chunks in memory. Begin notes where the chunk starts and writes its id with a
// length of zero; End closes the innermost open chunk and fills that length in. Every End needs an
// earlier Begin, as an empty `open` is not checked.
struct Chunks {
    std::vector<std::uint8_t> bytes;
    // Offsets, not pointers, because `bytes` may move as it grows.
    std::vector<std::size_t> open;
    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v) { U8(std::uint8_t(v)), U8(std::uint8_t(v >> 8)); }
    void U32(std::uint32_t v) { U16(std::uint16_t(v)), U16(std::uint16_t(v >> 16)); }
    void F32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // The + 1 keeps the terminating zero, which marks where the name ends.
    void Str(const char* s) { bytes.insert(bytes.end(), s, s + std::strlen(s) + 1); }
    void Begin(std::uint16_t id) {
        open.push_back(bytes.size());
        U16(id);
        U32(0);
    }
    void End() {
        const std::size_t start = open.back();
        open.pop_back();
        // The length covers the 6-byte header and all nested chunks: a chunk holding three U8
        // values gets 9.
        const std::uint32_t length = std::uint32_t(bytes.size() - start);
        std::memcpy(&bytes[start + 2], &length, 4);
    }
};

void Write3ds(const std::string& file) {
    Chunks f;
    f.Begin(0x4D4D), f.Begin(0x3D3D);
    f.Begin(0xAFFF), f.Begin(0xA000), f.Str("Grey"), f.End();
    // The three End calls close 0x0011, 0xA020 and 0xAFFF in that order; 0x3D3D and 0x4D4D stay
    // open until the end of the function.
    f.Begin(0xA020), f.Begin(0x0011), f.U8(128), f.U8(128), f.U8(128), f.End(), f.End(), f.End();
    const int faces = 2 * (kSide - 1) * (kSide - 1);
    f.Begin(0x4000), f.Str("Grid"), f.Begin(0x4100);
    f.Begin(0x4110), f.U16(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) f.F32(x * 0.5f), f.F32(0.01f * float(x * y) / kSide), f.F32(y * 0.5f);
    f.End();
    f.Begin(0x4140), f.U16(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) f.F32(float(x) / (kSide - 1)), f.F32(float(y) / (kSide - 1));
    f.End();
    f.Begin(0x4120), f.U16(std::uint16_t(faces));
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            // Indices count from 0 here, unlike in the OBJ file: the first cell is 0, 1, 101, 102.
            // The winding is the same.
            const int a = y * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
            f.U16(std::uint16_t(a)), f.U16(std::uint16_t(c)), f.U16(std::uint16_t(b)), f.U16(0);
            f.U16(std::uint16_t(b)), f.U16(std::uint16_t(c)), f.U16(std::uint16_t(d)), f.U16(0);
        }
    // Nested inside 0x4120, before its End. The name must match the "Grey" written above, and the
    // list assigns every face to it.
    f.Begin(0x4130), f.Str("Grey"), f.U16(std::uint16_t(faces));
    for (int i = 0; i < faces; ++i) f.U16(std::uint16_t(i));
    f.End(), f.End();
    f.End(), f.End();
    f.End(), f.End();
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::fwrite(f.bytes.data(), 1, f.bytes.size(), out);
    std::fclose(out);
}

// The model file of format `format` (0 OBJ, 1 3DS) in a folder of its own (load("name") tries
// .gfx, .3ds, .obj in turn), made once and then left alone: a file is only kept parsed once it has
// not changed for a second, so a freshly made one is waited for.
std::string ModelFile(int format) {
    const std::string dir = DataDir() + (format == 0 ? "obj/" : "3ds/");
    const std::string file = dir + (format == 0 ? "grid20k.obj" : "grid20k.3ds");
    std::filesystem::create_directories(dir);
    if (!std::filesystem::exists(file)) format == 0 ? WriteObj(file) : Write3ds(file);
    FileStamp stamp;
    // Made only to read the default settling time, so the wait follows that setting if it changes.
    const ParsedModels defaults;
    if (StampFile(file, stamp)) {
        // The later of the two times counts. With a settling time of 1 s and an age of 0.3 s, the
        // sleep is 0.7 s plus 1 ms of margin.
        const std::int64_t age = RealTimeNs() - std::max(stamp.modifiedNs, stamp.changedNs);
        if (age < defaults.settleNs)
            std::this_thread::sleep_for(std::chrono::nanoseconds(defaults.settleNs - age + 1000000));
    }
    return file;
}

// range(0): 0 OBJ, 1 3DS; `later`: the file was loaded before.
void KorvaneLoad(benchmark::State& state, bool later) {
    const std::string file = ModelFile(int(state.range(0)));
    Engine engine;
    engine.dataPath = std::filesystem::path(file).parent_path().string() + "/";
    // Declared after the engine, so the objects, which were built with a reference to it, are
    // destroyed first.
    std::vector<std::unique_ptr<SceneObject>> objects;
    // The warming object dies with this block; what later loads reuse is held by the engine.
    if (later) {
        auto warm = std::make_unique<SceneObject>(engine);
        warm->Load("grid20k");
    }
    std::size_t triangles = 0;
    for (auto _ : state) {
        if (!later) {
            state.PauseTiming();
            // Dropping the parsed models makes the next load read and parse again. It is done with
            // the clock stopped, so freeing them is not measured.
            engine.parsedModels.reset();
            state.ResumeTiming();
        }
        auto object = std::make_unique<SceneObject>(engine);
        if (!object->Load("grid20k")) state.SkipWithError("the model does not load");
        state.PauseTiming();
        triangles = 0;
        for (const MeshGroup& group : object->meshGroups)
            for (const FaceGroup& faces : group.faceGroups) triangles += std::size_t(faces.faceCount);
        // Keeping every object moves its destruction out of the timed loop, at the cost of holding
        // all of them in memory until the end.
        objects.push_back(std::move(object));
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(triangles);
    state.counters["kept"] = engine.parsedModels ? double(engine.parsedModels->entries.size()) : 0.0;
}

void BM_KorvaneFirstLoad(benchmark::State& state) { KorvaneLoad(state, false); }
void BM_KorvaneLaterLoad(benchmark::State& state) { KorvaneLoad(state, true); }
// The fixed iteration count also bounds how many loaded models pile up in memory.
BENCHMARK(BM_KorvaneFirstLoad)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(40);
BENCHMARK(BM_KorvaneLaterLoad)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(40);

#ifdef KORVANE_HAVE_IRRLICHT
void IrrlichtLoad(benchmark::State& state, bool later) {
    const std::string file = ModelFile(int(state.range(0)));
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_NULL;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (!device) {
        state.SkipWithError("no Irrlicht device");
        return;
    }
    // Keeps log output from adding to the measured time.
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    irr::scene::ISceneManager* scene = device->getSceneManager();
    std::vector<irr::scene::IMesh*> copies;
    if (later) scene->getMesh(file.c_str());
    std::size_t triangles = 0;
    for (auto _ : state) {
        irr::scene::IAnimatedMesh* mesh = scene->getMesh(file.c_str());
        if (!mesh) {
            state.SkipWithError("Irrlicht does not load the model");
            break;
        }
        if (later) {
            // The copy belongs to the caller, so it is kept here and dropped after the loop,
            // outside the timing.
            copies.push_back(scene->getMeshManipulator()->createMeshCopy(mesh->getMesh(0)));
        } else {
            state.PauseTiming();
            // Without this the next getMesh would return the cached mesh instead of reading the
            // file. `mesh` must not be used afterwards.
            scene->getMeshCache()->removeMesh(mesh);
            state.ResumeTiming();
        }
        triangles = 0;
    }
    // Counted after the loop, so it costs no measured time. In the first-load case the cache was
    // emptied, and this getMesh reads the file once more.
    if (irr::scene::IAnimatedMesh* mesh = scene->getMesh(file.c_str()))
        for (irr::u32 b = 0; b < mesh->getMesh(0)->getMeshBufferCount(); ++b)
            triangles += mesh->getMesh(0)->getMeshBuffer(b)->getIndexCount() / 3;
    state.counters["triangles"] = double(triangles);
    // The copies are released before the device that made them.
    for (irr::scene::IMesh* copy : copies) copy->drop();
    device->drop();
}

void BM_IrrlichtFirstLoad(benchmark::State& state) { IrrlichtLoad(state, false); }
void BM_IrrlichtLaterLoad(benchmark::State& state) { IrrlichtLoad(state, true); }
BENCHMARK(BM_IrrlichtFirstLoad)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(40);
BENCHMARK(BM_IrrlichtLaterLoad)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(40);
#endif
}

BENCHMARK_MAIN();
