/*
 * Turns a triangle count into texel positions in a square lightmap and does the arithmetic for
 * sample colours, sample counts, names and progress text. LayOutLightmap starts from the column
 * count LayoutColumns proposes, lets PlaceCells try it, and adds columns until the corners fit.
 * The corners come back unshrunk; ShrinkCells is a separate later step that uses the same offset
 * tables PlaceCells tested against. No function keeps state between calls.
 */
#include "lighting/radiosity_layout.h"

#include <cmath>
#include <cstdio>

#include "assets/mesh_cache.h"
#include "platform/numeric.h"

int LayoutColumns(int triangles) {
    const float c = std::sqrt((float(triangles) + 1.0f) * 0.5f);
    const float half = c * 0.5f;
    const int whole = TruncToInt(c);
    return half > float(TruncToInt(half)) ? whole + 1 : whole;
}

namespace {
// How finishing pulls each corner into its triangle (even and odd triangles of a pair).
const int kShrinkEven[3][2] = {{1, -1}, {-2, -1}, {1, 2}};
const int kShrinkOdd[3][2] = {{-1, 1}, {1, 1}, {-1, -1}};
}

bool PlaceCells(int triangles, int size, int columns, std::vector<std::int32_t>& coords) {
    coords.assign(12 * static_cast<std::size_t>(triangles > 0 ? triangles : 0), 0);
    if (columns < 1) return triangles <= 0;
    // 64-bit cursor: a layout that runs far past the lightmap must not wrap back into it.
    const std::int64_t a = size / columns;
    // x is the left edge of the current pair; y0 and y1 bound its row. With size 256 and 2
    // columns, a is 128 and the first even triangle is (0,129), (129,129), (0,0).
    std::int64_t x = 0, y0 = 1, y1 = y0 + a;
    for (int t = 0; t < triangles; ++t) {
        // Corner order matters: the shrink at finishing and the painting rely on it.
        std::int64_t uv[3][2];
        if (t % 2 == 0) {
            uv[0][0] = x, uv[0][1] = y1;
            uv[1][0] = x + a + 1, uv[1][1] = y1;
            uv[2][0] = x, uv[2][1] = y1 - a - 1;
        } else {
            uv[0][0] = x + a, uv[0][1] = y0;
            uv[1][0] = x, uv[1][1] = y0;
            uv[2][0] = x + a, uv[2][1] = y1;
        }
        std::int32_t* corner = &coords[12 * static_cast<std::size_t>(t)];
        const int(*shrink)[2] = t % 2 == 0 ? kShrinkEven : kShrinkOdd;
        for (int c = 0; c < 3; ++c) {
            // The corners that count are the ones drawn with, after finishing pulls them in by a
            // texel: a cell may touch row or column `size` before that and still fit.
            const std::int64_t u = uv[c][0] + shrink[c][0], v = uv[c][1] + shrink[c][1];
            if (u < 0 || u > size || v < 0 || v > size) return false;
            corner[4 * c] = std::int32_t(uv[c][0]);
            corner[4 * c + 1] = std::int32_t(uv[c][1]);
            corner[4 * c + 2] = 0;
            corner[4 * c + 3] = size;
        }
        // The odd triangle sits one texel right of its even partner, so a pair advances x by a + 1
        // in total. At size 256 with 2 columns x reaches 129, and 129 + 128 passes 256, so each
        // row holds a single pair.
        if (t % 2 == 0) {
            x += 1;
        } else {
            x += a;
            if (x + a > size) {
                x = 0;
                y0 += a;
                y1 += a;
            }
        }
    }
    return true;
}

// Tests the corners as they stand, so a layout PlaceCells accepted can fail here until ShrinkCells
// has run.
bool CellsFit(const std::vector<std::int32_t>& coords, int size) {
    for (std::size_t i = 0; i + 3 < coords.size(); i += 4)
        if (coords[i] < 0 || coords[i] > size || coords[i + 1] < 0 || coords[i + 1] > size) return false;
    return true;
}

bool LayOutLightmap(int triangles, int size, std::vector<std::int32_t>& coords) {
    if (triangles < 1 || size < 1) return false;
    // Terminates because size / columns falls as columns grows. Seven triangles at size 256 start
    // with 2 columns, run out of rows at the third pair, and fit with 3.
    for (int columns = LayoutColumns(triangles); columns >= 1 && size / columns >= 2; ++columns) {
        if (PlaceCells(triangles, size, columns, coords)) return true;
    }
    // Drops the partial corners of the last failed attempt.
    coords.clear();
    return false;
}

// Not idempotent: a second call moves the corners again, beyond what PlaceCells checked.
void ShrinkCells(std::vector<std::int32_t>& coords) {
    const std::size_t triangles = coords.size() / 12;
    for (std::size_t t = 0; t < triangles; ++t) {
        const int(*offsets)[2] = t % 2 == 0 ? kShrinkEven : kShrinkOdd;
        for (int c = 0; c < 3; ++c) {
            coords[12 * t + 4 * std::size_t(c)] += offsets[c][0];
            coords[12 * t + 4 * std::size_t(c) + 1] += offsets[c][1];
        }
    }
}

void StoreSample(const float average[3], int darkLevel, float litPower, std::uint8_t sample[3]) {
    float value[3] = {average[0], average[1], average[2]};
    // One bright channel amplifies all three, which keeps their ratio until clamping: level 10 and
    // power 2 turn (12, 5, 0) into (24, 10, 0).
    if (value[0] > float(darkLevel) || value[1] > float(darkLevel) || value[2] > float(darkLevel))
        for (float& v : value) v *= litPower;
    for (int c = 0; c < 3; ++c) {
        // Written so that NaN, which fails every comparison, lands on 0.
        const float v = value[c] > 0.0f ? value[c] : 0.0f;
        sample[c] = static_cast<std::uint8_t>(v >= 255.0f ? 255 : TruncToInt(v));
    }
}

int SampleLevel(int subdivision) { return subdivision < 1 ? 1 : subdivision; }

std::uint64_t SamplesPerTriangle(int level) {
    if (level < 1) level = 1;
    // Level 32 would shift a 64-bit value by 64, which is undefined.
    if (level > 31) return 0;
    return (std::uint64_t(1) << (2 * level)) - 1;
}

bool SampleBufferBytes(int level, int triangles, std::uint64_t& bytes) {
    if (level < 1) level = 1;
    if (level > 31 || triangles < 0) return false;
    const std::uint64_t perTriangle = std::uint64_t(1) << (2 * level);
    const std::uint64_t limit = UINT64_MAX / 3;
    // Dividing the limit avoids overflowing the product being tested; the zero check guards that
    // division.
    if (triangles != 0 && perTriangle > limit / std::uint64_t(triangles)) return false;
    bytes = perTriangle * std::uint64_t(triangles) * 3;
    return true;
}

std::string LightmapFileName(const std::string& objectName, int group, int faceGroup) {
    // A negative index would become a huge std::size_t in the casts below.
    if (group < 0 || faceGroup < 0) return std::string();
    return LightmapTextureName(objectName, std::size_t(group), std::size_t(faceGroup), "_lite");
}

std::string ProgressLine(const std::string& objectName, int group, int faceGroup, std::uint64_t done,
                         std::uint64_t total, std::uint32_t elapsedMs) {
    char line[512];
    const double percent = total != 0 ? 100.0 * double(done) / double(total) : 100.0;
    // Zero done would divide by zero below, and done above total would wrap the unsigned
    // subtraction.
    if (done == 0 || done > total) {
        std::snprintf(line, sizeof line, "radiosity: %s mesh %d material %d: %llu of %llu samples (%.0f%%)",
                      objectName.c_str(), group, faceGroup, static_cast<unsigned long long>(done),
                      static_cast<unsigned long long>(total), percent);
        return line;
    }
    // Assumes the remaining samples take as long as the average so far: 250 of 1000 after 5000 ms
    // gives 15 s.
    const double left = double(elapsedMs) / 1000.0 * double(total - done) / double(done);
    std::snprintf(line, sizeof line,
                  "radiosity: %s mesh %d material %d: %llu of %llu samples (%.0f%%), about %.0f s left",
                  objectName.c_str(), group, faceGroup, static_cast<unsigned long long>(done),
                  static_cast<unsigned long long>(total), percent, left);
    return line;
}
