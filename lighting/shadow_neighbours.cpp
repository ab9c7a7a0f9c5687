#include "lighting/shadow_neighbours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scene/scene_object.h"

namespace {
// The face group's corners named by the positions they stand at: corners at equal positions
// share one number, -1 marks a corner whose vertex index is past the mesh group's vertices or
// whose position has a NaN (such a corner matches nothing). The numbers are dense, 0 to
// `count` - 1; the indices are 16-bit, so there are at most 65536 of them.
struct PositionNumbers {
    std::vector<std::int32_t> corners;   // 3 per triangle
    std::int32_t count = 0;
};

std::uint32_t Bits(float value) {
    if (value == 0.0f) value = 0.0f;   // -0 and +0 compare equal, so they must hash alike
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint32_t HashPosition(const float* p) {
    std::uint32_t h = Bits(p[0]) * 0x9E3779B1u;
    h = (h ^ (h >> 15)) + Bits(p[1]) * 0x85EBCA77u;
    h = (h ^ (h >> 13)) + Bits(p[2]) * 0xC2B2AE3Du;
    return h ^ (h >> 16);
}

PositionNumbers NumberPositions(const MeshGroup& group, const FaceGroup& face, int triangles) {
    PositionNumbers numbers;
    numbers.corners.assign(3 * std::size_t(triangles), -1);
    const std::size_t vertices =
        std::min(std::size_t(std::max(0, group.vertexCount)), group.vertices.size() / 3);
    const std::size_t distinctAtMost = std::min<std::size_t>(vertices, 3 * std::size_t(triangles));
    std::size_t capacity = 16;
    while (capacity < 2 * distinctAtMost) capacity *= 2;
    // Open addressing; a slot holds the vertex that first brought the position in, and its number.
    std::vector<std::int32_t> slotVertex(capacity, -1), slotNumber(capacity, -1);
    const std::size_t mask = capacity - 1;
    for (std::size_t corner = 0; corner < numbers.corners.size(); ++corner) {
        const std::size_t vertex = face.indices[corner];
        if (vertex >= vertices) continue;
        const float* p = &group.vertices[3 * vertex];
        if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) continue;
        std::size_t slot = HashPosition(p) & mask;
        for (;;) {
            const std::int32_t held = slotVertex[slot];
            if (held < 0) {
                slotVertex[slot] = std::int32_t(vertex);
                slotNumber[slot] = numbers.count++;
                break;
            }
            const float* q = &group.vertices[3 * std::size_t(held)];
            if (q[0] == p[0] && q[1] == p[1] && q[2] == p[2]) break;
            slot = (slot + 1) & mask;
        }
        numbers.corners[corner] = slotNumber[slot];
    }
    return numbers;
}

// One edge: its two position numbers, smaller first, in the high 32 bits, and 3 * triangle +
// edge in the low 32 bits.
std::uint64_t EdgeEntry(std::int32_t a, std::int32_t b, std::uint32_t code) {
    const std::uint32_t lo = std::uint32_t(std::min(a, b)), hi = std::uint32_t(std::max(a, b));
    return (std::uint64_t((lo << 16) | hi) << 32) | code;
}

// Stable counting sort of `from` into `to` by the 16-bit digit at `shift`.
void SortByDigit(const std::vector<std::uint64_t>& from, std::vector<std::uint64_t>& to, int shift,
                 std::vector<std::uint32_t>& starts) {
    std::fill(starts.begin(), starts.end(), 0u);
    for (std::uint64_t entry : from) ++starts[((entry >> shift) & 0xFFFFu) + 1];
    for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
    for (std::uint64_t entry : from) to[starts[(entry >> shift) & 0xFFFFu]++] = entry;
}
}

int NeighbourTriangles(const FaceGroup& face) {
    return std::max(0, std::min<int>(face.faceCount, int(face.indices.size() / 3)));
}

bool NeighbourTableFits(const FaceGroup& face) {
    return face.neighbours.size() == std::size_t(NeighbourTriangles(face));
}

// Every triangle is compared with every other through its edges: edges are sorted by their two
// position numbers (two stable radix passes keep each run of equal edges in triangle order), so
// all edges at the same two positions form one run. Pairwise, an edge of triangle k is written
// with each other triangle that shares it, the later write winning, and the last write is the
// largest such index. Within a run that is the run's last triangle, or for that triangle itself
// the last one before it.
void FindNeighbours(const MeshGroup& group, FaceGroup& face) {
    if (!NeighbourTableFits(face)) return;
    const int triangles = NeighbourTriangles(face);
    const PositionNumbers numbers = NumberPositions(group, face, triangles);
    std::vector<std::uint64_t> edges, sorted;
    edges.reserve(numbers.corners.size());
    for (int t = 0; t < triangles; ++t)
        for (int e = 0; e < 3; ++e) {
            const std::int32_t a = numbers.corners[3 * std::size_t(t) + std::size_t(e)];
            const std::int32_t b = numbers.corners[3 * std::size_t(t) + std::size_t((e + 1) % 3)];
            if (a >= 0 && b >= 0) edges.push_back(EdgeEntry(a, b, std::uint32_t(3 * t + e)));
        }
    sorted.resize(edges.size());
    std::vector<std::uint32_t> starts(0x10000 + 1);
    SortByDigit(edges, sorted, 32, starts);   // larger position number
    SortByDigit(sorted, edges, 48, starts);   // then smaller, keeping the order within

    for (std::size_t begin = 0; begin < edges.size();) {
        const std::uint32_t key = std::uint32_t(edges[begin] >> 32);
        std::size_t end = begin + 1;
        while (end < edges.size() && std::uint32_t(edges[end] >> 32) == key) ++end;
        const std::int32_t last = std::int32_t(std::uint32_t(edges[end - 1]) / 3);
        std::int32_t beforeLast = -1;
        for (std::size_t i = end - 1; i > begin; --i) {
            const std::int32_t t = std::int32_t(std::uint32_t(edges[i - 1]) / 3);
            if (t != last) {
                beforeLast = t;
                break;
            }
        }
        for (std::size_t i = begin; i < end; ++i) {
            const std::uint32_t code = std::uint32_t(edges[i]);
            const std::int32_t own = std::int32_t(code / 3);
            const std::int32_t other = own != last ? last : beforeLast;
            if (other >= 0) face.neighbours[code / 3].neighbours[code % 3] = other;
        }
        begin = end;
    }
}

void BuildNeighbourTable(const MeshGroup& group, FaceGroup& face) {
    face.neighbours.assign(std::size_t(NeighbourTriangles(face)), TriangleNeighbours{});
    FindNeighbours(group, face);
}

void BuildNeighbourTables(SceneObject& object) {
    for (MeshGroup& group : object.meshGroups)
        for (FaceGroup& face : group.faceGroups) BuildNeighbourTable(group, face);
}
