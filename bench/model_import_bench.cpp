// Load time and peak memory of the model importers on generated files, beside the Open Asset
// Import Library and tinyobjloader reading the same files when they are installed.
//   (a) OBJ: about 1,000,000 triangles in 16 blocks of 32,400 vertices, with coordinates;
//   (b) 3DS: about 600,000 triangles in 12 meshes under one material.
// Before any benchmark runs, each load also runs once in a child forked from the still small
// process; its peak resident size is reported as peak_MB (baseline_MB: a child loading nothing).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/import_3ds.h"
#include "assets/import_obj.h"
#include "assets/parsed_models.h"
#include "core/engine.h"
#include "scene/model_files.h"
#include "scene/scene_object.h"

#ifdef KORVANE_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif
#ifdef KORVANE_HAVE_TINYOBJ
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>
#endif

namespace {
// 180 x 180 gives 32,400 vertices a block, below the 65,536 that a 16-bit index can reach.
constexpr int kObjBlocks = 16, kObjSide = 180;      // 16 x 2 x 179 x 179 = 1,025,312 triangles
// The 3DS file stores vertex and face counts in 16 bits, so both must stay below 65,536. A side of
// 160 gives 25,600 vertices and 2 x 159 x 159 = 50,562 faces a mesh; the face count is the first
// to overflow, from a side of 183 (66,248).
constexpr int kStudioMeshes = 12, kStudioSide = 160; // 12 x 2 x 159 x 159 = 606,744 triangles

std::string BenchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Writes the file on the first call and returns the stored path afterwards. A file already there
// is taken by its name alone, so a change to the geometry only takes effect under a new name or
// once the old file is deleted.
const std::string& ObjFile() {
    static const std::string path = [] {
        const std::string file = BenchFile("korvane_bench_grid_v1.obj");
        if (std::filesystem::exists(file)) return file;
        std::FILE* out = std::fopen(file.c_str(), "w");
        long base = 0;
        for (int block = 0; block < kObjBlocks; ++block) {
            std::fprintf(out, "o block%d\n", block);
            // The height rises by at most 0.01 x 179 x 179 / 180, about 1.78, so blocks 3.0 apart
            // never touch.
            for (int y = 0; y < kObjSide; ++y)
                for (int x = 0; x < kObjSide; ++x)
                    std::fprintf(out, "v %.4f %.4f %.4f\n", x * 0.5, block * 3.0 + 0.01 * x * y / kObjSide, y * 0.5);
            for (int y = 0; y < kObjSide; ++y)
                for (int x = 0; x < kObjSide; ++x)
                    std::fprintf(out, "vt %.5f %.5f\n", double(x) / (kObjSide - 1), double(y) / (kObjSide - 1));
            for (int y = 0; y + 1 < kObjSide; ++y)
                for (int x = 0; x + 1 < kObjSide; ++x) {
                    // OBJ indices start at 1 and run on through the whole file, hence the + 1 and
                    // `base`. The first cell of block 1 has base 32,400 and gets a = 32,401, b =
                    // 32,402, c = 32,581, d = 32,582. Each vertex has its own vt line in the same
                    // order, so one number serves for both.
                    const long a = base + y * kObjSide + x + 1, b = a + 1, c = a + kObjSide, d = c + 1;
                    // The order a, c, b turns the face towards +y; the second triangle b, c, d
                    // keeps that winding.
                    std::fprintf(out, "f %ld/%ld %ld/%ld %ld/%ld\n", a, a, c, c, b, b);
                    std::fprintf(out, "f %ld/%ld %ld/%ld %ld/%ld\n", b, b, c, c, d, d);
                }
            base += long(kObjSide) * kObjSide;
        }
        std::fclose(out);
        return file;
    }();
    return path;
}

// Builds nested 3DS chunks in memory: a 16-bit id, a 32-bit length, then the content, low byte
// first. `open` is a stack of the start offsets of unfinished chunks, so each Begin needs its End,
// innermost first.
struct ChunkFile {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> open;
    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v) { U8(std::uint8_t(v)), U8(std::uint8_t(v >> 8)); }
    void U32(std::uint32_t v) { U16(std::uint16_t(v)), U16(std::uint16_t(v >> 16)); }
    void F32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // The + 1 keeps the terminating zero, which marks the end of a name in the file.
    void Str(const char* s) { bytes.insert(bytes.end(), s, s + std::strlen(s) + 1); }
    void Begin(std::uint16_t id) {
        open.push_back(bytes.size());
        U16(id);
        // Holds the place of the length, which is unknown until End fills it in.
        U32(0);
    }
    void End() {
        const std::size_t start = open.back();
        open.pop_back();
        // The length counts the 6 header bytes and all nested chunks: the chunk holding "Grey" is
        // 6 + 5 = 11 bytes long.
        const std::uint32_t length = std::uint32_t(bytes.size() - start);
        std::memcpy(&bytes[start + 2], &length, 4);
    }
};

const std::string& StudioFile() {
    static const std::string path = [] {
        ChunkFile f;
        f.Begin(0x4D4D);
        f.Begin(0x3D3D);
        f.Begin(0xAFFF);
        f.Begin(0xA000), f.Str("Grey"), f.End();
        f.Begin(0xA020), f.Begin(0x0011), f.U8(128), f.U8(128), f.U8(128), f.End(), f.End();
        f.End();
        const int faces = 2 * (kStudioSide - 1) * (kStudioSide - 1);
        for (int mesh = 0; mesh < kStudioMeshes; ++mesh) {
            char name[16];
            std::snprintf(name, sizeof name, "Grid%d", mesh);
            f.Begin(0x4000), f.Str(name), f.Begin(0x4100);
            f.Begin(0x4110), f.U16(kStudioSide * kStudioSide);
            for (int y = 0; y < kStudioSide; ++y)
                for (int x = 0; x < kStudioSide; ++x) f.F32(x * 0.5f), f.F32(mesh * 3.0f), f.F32(y * 0.5f);
            f.End();
            f.Begin(0x4140), f.U16(kStudioSide * kStudioSide);
            for (int y = 0; y < kStudioSide; ++y)
                for (int x = 0; x < kStudioSide; ++x) f.F32(float(x) / kStudioSide), f.F32(float(y) / kStudioSide);
            f.End();
            f.Begin(0x4120), f.U16(std::uint16_t(faces));
            for (int y = 0; y + 1 < kStudioSide; ++y)
                for (int x = 0; x + 1 < kStudioSide; ++x) {
                    // Indices here start at 0 again in each mesh, unlike in the OBJ file; the
                    // largest is 25,599. Every face takes four 16-bit words, the last one written
                    // as zero.
                    const int a = y * kStudioSide + x, b = a + 1, c = a + kStudioSide, d = c + 1;
                    f.U16(std::uint16_t(a)), f.U16(std::uint16_t(c)), f.U16(std::uint16_t(b)), f.U16(0);
                    f.U16(std::uint16_t(b)), f.U16(std::uint16_t(c)), f.U16(std::uint16_t(d)), f.U16(0);
                }
            // This chunk sits inside the face chunk, which is still open. It must repeat the
            // material name written above, and it lists every face of the mesh.
            f.Begin(0x4130), f.Str("Grey"), f.U16(std::uint16_t(faces));
            for (int i = 0; i < faces; ++i) f.U16(std::uint16_t(i));
            f.End();
            f.End();
            f.End(), f.End();
        }
        f.End();
        f.End();
        const std::string file = BenchFile("korvane_bench_grid_v1.3ds");
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(f.bytes.data(), 1, f.bytes.size(), out);
        std::fclose(out);
        return file;
    }();
    return path;
}

// Peak resident size in MB of a child process that runs `load` once.
double ChildPeakMb(const std::function<void()>& load) {
    // Otherwise the child would inherit pending output and could write it a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        load();
        // Leaves without running the exit handlers and static destructors copied from the parent.
        _exit(0);
    }
    int status = 0;
    rusage usage {};
    // wait4 reports the usage of this one child, so earlier children do not raise the figure; -1
    // means that the fork or the wait failed.
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1.0;
    // Linux gives ru_maxrss in kilobytes.
    return double(usage.ru_maxrss) / 1024.0;
}

struct Loader {
    const char* name;
    std::function<std::size_t()> load;
    double peakMb = 0.0;
};

// main keeps references to the elements, so nothing may be added once it starts registering
// benchmarks.
std::vector<Loader>& Loaders() {
    static std::vector<Loader> loaders;
    return loaders;
}

double& BaselineMb() {
    static double baseline = 0.0;
    return baseline;
}

// The triangle count comes from the last iteration and shows whether the loaders read the same
// model; a failed load shows as 0.
void Measure(benchmark::State& state, const Loader& loader) {
    std::size_t triangles = 0;
    for (auto _ : state) {
        triangles = loader.load();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = double(triangles);
    state.counters["peak_MB"] = loader.peakMb;
    state.counters["baseline_MB"] = BaselineMb();
}

void Add(const char* name, std::function<std::size_t()> load) { Loaders().push_back({name, std::move(load)}); }

std::size_t KorvaneLoad(bool studio) {
    // Shared by all calls in a process, so only the first load pays for constructing it.
    static Engine engine;
    engine.parsedModels.reset();   // every load parses: a parse is what is measured here
    SceneObject object(engine);
    if (studio ? !Import3ds(object, StudioFile()) : !ImportObj(object, ObjFile())) return 0;
    std::size_t triangles = 0;
    for (const MeshGroup& group : object.meshGroups)
        for (const FaceGroup& faces : group.faceGroups) triangles += std::size_t(faces.faceCount);
    return triangles;
}


#ifdef KORVANE_HAVE_ASSIMP
std::size_t AssimpLoad(const std::string& path) {
    Assimp::Importer importer;
    // Flags of 0 ask for no post-processing. The importer owns the scene and frees it on return.
    const aiScene* scene = importer.ReadFile(path, 0);
    std::size_t triangles = 0;
    if (scene)
        for (unsigned i = 0; i < scene->mNumMeshes; ++i) triangles += scene->mMeshes[i]->mNumFaces;
    return triangles;
}
#endif

#ifdef KORVANE_HAVE_TINYOBJ
std::size_t TinyObjLoad() {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings, errors;
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warnings, &errors, ObjFile().c_str())) return 0;
    std::size_t triangles = 0;
    // Holds one entry per face, and the generated file has only triangles.
    for (const tinyobj::shape_t& shape : shapes) triangles += shape.mesh.num_face_vertices.size();
    return triangles;
}
#endif
}

int main(int argc, char** argv) {
    // Both files are made up front, so that writing them counts in no load time or child peak.
    ObjFile();
    StudioFile();
    Add("KorvaneObj", [] { return KorvaneLoad(false); });
    Add("Korvane3ds", [] { return KorvaneLoad(true); });
#ifdef KORVANE_HAVE_ASSIMP
    Add("AssimpObj", [] { return AssimpLoad(ObjFile()); });
    Add("Assimp3ds", [] { return AssimpLoad(StudioFile()); });
#endif
#ifdef KORVANE_HAVE_TINYOBJ
    Add("TinyObjLoaderObj", [] { return TinyObjLoad(); });
#endif
    BaselineMb() = ChildPeakMb([] {});
    for (Loader& loader : Loaders()) {
        loader.peakMb = ChildPeakMb([&] { loader.load(); });
        // The reference is to the element in the static vector, which outlives the run, and its
        // peakMb is already set. Five fixed iterations give every loader the same number of loads,
        // however slow it is.
        benchmark::RegisterBenchmark(loader.name, [&loader](benchmark::State& state) { Measure(state, loader); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
