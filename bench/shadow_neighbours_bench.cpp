// Time to find the triangle neighbours of a shadow caster's mesh, the work done once per mesh
// when a shadow is created. Cases:
//   - one face group of about 10k and 100k triangles (a wavy grid sharing vertex indices);
//   - one face group of 1M triangles: ten copies of the 100k grid on the same positions, so
//     every edge is shared by twenty triangles (16-bit indices allow no more distinct vertices);
//   - an object of 1M triangles in ten face groups of 100k, as a large model arrives;
//   - the pairwise search over all triangle pairs for 2.5k, 5k and 10k triangles, for scale.
// No display needed: build/bench/shadow_neighbours_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "lighting/shadow_neighbours.h"
#include "scene/scene_object.h"

namespace {
// A grid of cells x cells squares (2 cells^2 triangles) on a gentle wave, in one face group,
// repeated `copies` times over the same vertices.
MeshGroup Grid(int cells, int copies) {
    MeshGroup group;
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j) {
            const float x = float(j) / float(cells), z = float(i) / float(cells);
            group.vertices.insert(group.vertices.end(), {x, 0.05f * std::sin(12 * x) * std::cos(9 * z), z});
        }
    group.vertexCount = std::int32_t(group.vertices.size() / 3);
    group.faceGroups.resize(1);
    group.faceGroupCount = 1;
    FaceGroup& face = group.faceGroups[0];
    for (int copy = 0; copy < copies; ++copy)
        for (int i = 0; i < cells; ++i)
            for (int j = 0; j < cells; ++j) {
                const auto a = std::uint16_t(i * (cells + 1) + j), b = std::uint16_t(a + cells + 1);
                face.indices.insert(face.indices.end(), {a, b, std::uint16_t(a + 1), std::uint16_t(a + 1), b,
                                                         std::uint16_t(b + 1)});
            }
    face.faceCount = std::int32_t(face.indices.size() / 3);
    return group;
}

// Cells for about `triangles` triangles in one grid.
int CellsFor(std::int64_t triangles) { return int(std::lround(std::sqrt(double(triangles) / 2))); }

void Report(benchmark::State& state, std::int64_t triangles) {
    state.counters["triangles"] = double(triangles);
    state.counters["triangles/s"] =
        benchmark::Counter(double(triangles) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_NeighboursOneFaceGroup(benchmark::State& state) {
    MeshGroup group = Grid(CellsFor(state.range(0)), 1);
    FaceGroup& face = group.faceGroups[0];
    for (auto _ : state) {
        BuildNeighbourTable(group, face);
        benchmark::DoNotOptimize(face.neighbours.data());
    }
    Report(state, face.faceCount);
}
BENCHMARK(BM_NeighboursOneFaceGroup)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);

void BM_NeighboursOneFaceGroupTenCopies(benchmark::State& state) {
    MeshGroup group = Grid(CellsFor(100000), 10);
    FaceGroup& face = group.faceGroups[0];
    for (auto _ : state) {
        BuildNeighbourTable(group, face);
        benchmark::DoNotOptimize(face.neighbours.data());
    }
    Report(state, face.faceCount);
}
BENCHMARK(BM_NeighboursOneFaceGroupTenCopies)->Unit(benchmark::kMillisecond);

void BM_NeighboursObject(benchmark::State& state) {
    SceneObject object;
    const int groups = int(state.range(0) / 100000);
    for (int g = 0; g < groups; ++g) object.meshGroups.push_back(Grid(CellsFor(100000), 1));
    object.meshGroupCount = groups;
    std::int64_t triangles = 0;
    for (const MeshGroup& group : object.meshGroups) triangles += group.faceGroups[0].faceCount;
    for (auto _ : state) {
        BuildNeighbourTables(object);
        benchmark::DoNotOptimize(object.meshGroups.data());
    }
    Report(state, triangles);
}
BENCHMARK(BM_NeighboursObject)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000);

// Every pair of triangles, every pair of their edges, positions compared exactly.
void PairwiseNeighbours(const MeshGroup& group, FaceGroup& face) {
    const int count = face.faceCount;
    auto at = [&](int t, int corner) { return &group.vertices[3 * std::size_t(face.indices[3 * t + corner])]; };
    auto same = [](const float* p, const float* q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; };
    for (int k = 0; k < count - 1; ++k)
        for (int m = k + 1; m < count; ++m)
            for (int o = 0; o < 3; ++o)
                for (int w = 0; w < 3; ++w) {
                    const float *a = at(k, o), *b = at(k, (o + 1) % 3), *c = at(m, w), *d = at(m, (w + 1) % 3);
                    if ((same(a, c) && same(b, d)) || (same(a, d) && same(b, c))) {
                        face.neighbours[std::size_t(k)].neighbours[o] = m;
                        face.neighbours[std::size_t(m)].neighbours[w] = k;
                    }
                }
}

void BM_NeighboursPairwise(benchmark::State& state) {
    MeshGroup group = Grid(CellsFor(state.range(0)), 1);
    FaceGroup& face = group.faceGroups[0];
    for (auto _ : state) {
        face.neighbours.assign(std::size_t(face.faceCount), TriangleNeighbours{});
        PairwiseNeighbours(group, face);
        benchmark::DoNotOptimize(face.neighbours.data());
    }
    Report(state, face.faceCount);
}
BENCHMARK(BM_NeighboursPairwise)->Unit(benchmark::kMillisecond)->Arg(2500)->Arg(5000)->Arg(10000)->Iterations(1);
}

BENCHMARK_MAIN();
