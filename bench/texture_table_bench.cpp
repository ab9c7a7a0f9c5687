// Image reading and texture lookup costs: a scene loads hundreds of face groups, each probing up
// to fifteen texture-set names, so the misses and the shared hits must stay cheap.
#include <FreeImage.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "assets/file_lookup.h"
#include "assets/image_reader.h"
#include "assets/texture_table.h"
#include "core/engine.h"

namespace {
struct BenchDir {
    std::string path;
    BenchDir() {
        char pattern[] = "/tmp/korvane_bench_XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? std::string(made) + "/" : std::string();
    }
    ~BenchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

bool WriteNoise(const std::string& path, int width, int height, FREE_IMAGE_FORMAT format) {
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    if (!bitmap) return false;
    unsigned seed = 1;
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < width * 3; ++x) row[x] = BYTE((seed = seed * 1103515245u + 12345u) >> 16);
    }
    const bool saved = FreeImage_Save(format, bitmap, path.c_str(), 0) != 0;
    FreeImage_Unload(bitmap);
    return saved;
}

void ReadImageOf(benchmark::State& state, int width, int height, FREE_IMAGE_FORMAT format, const char* name) {
    BenchDir dir;
    if (!WriteNoise(dir.path + name, width, height, format)) {
        state.SkipWithError("cannot write the image");
        return;
    }
    Engine engine;
    Image image;
    for (auto _ : state) {
        if (!ReadImage(engine.textureSizeLimit, dir.path + name, image)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

void BM_ReadImagePngRescaled(benchmark::State& state) { ReadImageOf(state, 300, 200, FIF_PNG, "wall.png"); }
void BM_ReadImageJpeg1024(benchmark::State& state) { ReadImageOf(state, 1024, 1024, FIF_JPEG, "sky.jpg"); }

// A data directory of 500 files, last changed an hour ago as data directories usually are.
void FillDirectory(const BenchDir& dir) {
    for (int i = 0; i < 500; ++i) {
        std::FILE* file = std::fopen((dir.path + "Model" + std::to_string(i) + ".PNG").c_str(), "wb");
        if (file) std::fclose(file);
    }
    std::error_code ignored;
    std::filesystem::last_write_time(dir.path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1),
                                     ignored);
}

// A miss: the exact name, then the remembered listing.
void BM_FindDataFileMiss(benchmark::State& state) {
    BenchDir dir;
    FillDirectory(dir);
    std::string found;
    for (auto _ : state) benchmark::DoNotOptimize(FindDataFile(dir.path + "model499_LITE.png", found));
}

void BM_FindDataFileCaseFallback(benchmark::State& state) {
    BenchDir dir;
    FillDirectory(dir);
    std::string found;
    for (auto _ : state) benchmark::DoNotOptimize(FindDataFile(dir.path + "model499.png", found));
}

// A texture already in a nearly full table: found by name, never read again.
void BM_LoadTextureShared(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < kTextureSlots; ++i) {
        TextureEntry& entry = engine.textures.entries[i];
        entry.inUse = true;
        std::snprintf(entry.name, sizeof entry.name, "texture_%d", i);
    }
    for (auto _ : state) benchmark::DoNotOptimize(LoadTexture(engine, "texture_254", 0x2901));
}
}

BENCHMARK(BM_ReadImagePngRescaled);
BENCHMARK(BM_ReadImageJpeg1024);
BENCHMARK(BM_FindDataFileMiss);
BENCHMARK(BM_FindDataFileCaseFallback);
BENCHMARK(BM_LoadTextureShared);
BENCHMARK_MAIN();
