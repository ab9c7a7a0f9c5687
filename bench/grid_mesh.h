#pragma once
// The flat grid the unlit/lit drawing benchmarks share: 200 x 200 units in the z = 0 plane,
// facing +z, centred on the origin, in four index blocks of 125 x 200 cells side by side (as
// an OBJ grid of that size loads: 50,000 triangles and 25,326 vertices a block, 200,000
// triangles in all, within the 16-bit index range).
#include <cstdint>
#include <vector>

struct MeshBlock {
    std::vector<float> positions, normals, uvs;
    std::vector<std::uint16_t> indices;
};

constexpr int kGridBlocks = 4, kGridCellsX = 125, kGridCellsY = 200;
constexpr float kGridSize = 200.0f;

inline std::vector<MeshBlock> GridBlocks() {
    std::vector<MeshBlock> blocks(kGridBlocks);
    const float blockWidth = kGridSize / kGridBlocks;
    for (int b = 0; b < kGridBlocks; ++b) {
        MeshBlock& block = blocks[b];
        for (int j = 0; j <= kGridCellsY; ++j)
            for (int i = 0; i <= kGridCellsX; ++i) {
                block.positions.insert(block.positions.end(),
                                       {-0.5f * kGridSize + blockWidth * (float(b) + float(i) / kGridCellsX),
                                        -0.5f * kGridSize + kGridSize * float(j) / kGridCellsY, 0.0f});
                block.normals.insert(block.normals.end(), {0.0f, 0.0f, 1.0f});
                block.uvs.insert(block.uvs.end(), {float(i) / kGridCellsX, float(j) / kGridCellsY});
            }
        for (int j = 0; j < kGridCellsY; ++j)
            for (int i = 0; i < kGridCellsX; ++i) {
                const auto a = std::uint16_t(j * (kGridCellsX + 1) + i), c = std::uint16_t(a + kGridCellsX + 1);
                // Counter-clockwise seen from +z.
                block.indices.insert(block.indices.end(), {a, std::uint16_t(a + 1), c, std::uint16_t(a + 1),
                                                           std::uint16_t(c + 1), c});
            }
    }
    return blocks;
}
