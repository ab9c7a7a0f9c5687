#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The arithmetic of the radiosity calculator, kept free of GL so it can be checked on its own:
// where each triangle's cell lies in its lightmap, how a sample's colour is stored, how many
// samples a subdivision level takes and what the files are called.

// Lightmap numbers 1..254 get an image; from 255 on the count goes on but nothing is made.
constexpr int kLastLightmapNumber = 254;

// Columns of the cell grid for a material of `triangles` triangles: c = sqrt((t + 1) / 2) as a
// float, rounded up when half of it has a fraction (1 triangle gives 2, 7 give 2, 17 give 4).
int LayoutColumns(int triangles);

// Lays `triangles` triangles out in pairs on a grid of `columns` columns of an edge-`size`
// lightmap: four ints (u, v, 0, size) per corner. A pair shares one square cell A + 1 texels
// wide, A = size / columns. Returns whether every corner, as finishing shrinks it (ShrinkCells),
// lies within 0..size: a cell may touch texel row `size` before the shrink and still fit. It
// stops at the first corner that does not, leaving the rest of `coords` zero.
bool PlaceCells(int triangles, int size, int columns, std::vector<std::int32_t>& coords);

// True when every stored (u, v) lies within 0..size.
bool CellsFit(const std::vector<std::int32_t>& coords, int size);

// The layout of a material: the grid above, and, when a cell would fall outside the lightmap
// (a row holds one pair fewer than the column count suggests), the same with one more column,
// until it fits. False when the cells would be smaller than 2 texels: the material gets no
// lightmap. Layouts that fit the first time are exactly the grid above.
bool LayOutLightmap(int triangles, int size, std::vector<std::int32_t>& coords);

// Pulls every corner one texel into its triangle, so a drawn lightmap samples only painted
// texels: even triangles move by (1, -1), (-2, -1), (1, 2), odd ones by (-1, 1), (1, 1), (-1, -1).
void ShrinkCells(std::vector<std::int32_t>& coords);

// One sample from the three channel averages of its view: amplified by `litPower` when any
// average is above `darkLevel`, then each channel clamped to 0..255 (at or below 0, and NaN,
// give 0) and truncated.
void StoreSample(const float average[3], int darkLevel, float litPower, std::uint8_t sample[3]);

// Subdivision level a triangle is sampled at: levels below 1 sample as 1.
int SampleLevel(int subdivision);
// Samples one triangle takes at `level` (>= 1): 4^level - 1, every corner of every
// sub-triangle; 0 when the count does not fit 64 bits.
std::uint64_t SamplesPerTriangle(int level);
// Bytes of a material's sample colours, 4^level x triangles x 3; false when that overflows
// 64 bits.
bool SampleBufferBytes(int level, int triangles, std::uint64_t& bytes);

// "<object>_<group><faceGroup>_lite", the indexes written without a separator; empty when it
// would not fit a texture name.
std::string LightmapFileName(const std::string& objectName, int group, int faceGroup);

// Progress as one line: object, material, samples done of all and the estimated time left from
// the time spent so far.
std::string ProgressLine(const std::string& objectName, int group, int faceGroup, std::uint64_t done,
                         std::uint64_t total, std::uint32_t elapsedMs);
