// Procedural images of the demo scene. Colours are computed in floating point from integer
// hashes (no library random generator), so every run writes the same pixels.
#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scene/model_files.h"
#include "tools/demo_data.h"

namespace {
struct Colour {
    double r = 0, g = 0, b = 0;
};
Colour Mix(Colour a, Colour b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Colour Scaled(Colour a, double s) { return {a.r * s, a.g * s, a.b * s}; }
Colour Added(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec Normalised(Vec v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0 ? Vec{v.x / length, v.y / length, v.z / length} : Vec{0, 1, 0};
}
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
double SmoothStep(double edge0, double edge1, double x) {
    const double t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// Lattice values from an integer hash; `period` > 0 wraps the lattice so textures tile.
double Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h & 0xffffffu) / double(0x1000000);
}

double ValueNoise(double x, double y, std::uint32_t seed, int period) {
    const double fx = std::floor(x), fy = std::floor(y);
    int x0 = int(fx), y0 = int(fy), x1 = x0 + 1, y1 = y0 + 1;
    if (period > 0) {
        auto wrap = [period](int v) { return ((v % period) + period) % period; };
        x0 = wrap(x0), x1 = wrap(x1), y0 = wrap(y0), y1 = wrap(y1);
    }
    const double tx = SmoothStep(0, 1, x - fx), ty = SmoothStep(0, 1, y - fy);
    const double top = Hash(x0, y0, seed) + (Hash(x1, y0, seed) - Hash(x0, y0, seed)) * tx;
    const double bottom = Hash(x0, y1, seed) + (Hash(x1, y1, seed) - Hash(x0, y1, seed)) * tx;
    return top + (bottom - top) * ty;
}

// Four octaves, about 0..1. With a period the noise tiles over `period` lattice cells.
double Fbm(double x, double y, std::uint32_t seed, int period = 0) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * ValueNoise(x, y, seed + std::uint32_t(octave), period);
        total += amplitude;
        x *= 2, y *= 2, amplitude *= 0.5;
        if (period > 0) period *= 2;
    }
    return sum / total;
}

// A pixel buffer with rows bottom first, as the image library stores them and the engine
// uploads them (v = 0 is the bottom row).
struct Image {
    int width = 0, height = 0, channels = 3;
    std::vector<Colour> pixels;

    Image(int w, int h, int c) : width(w), height(h), channels(c), pixels(std::size_t(w) * std::size_t(h)) {}
    Colour& At(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    double S(int x) const { return (x + 0.5) / width; }
    double T(int y) const { return (y + 0.5) / height; }
};

BYTE ToByte(double v) { return BYTE(std::lround(Clamp01(v) * 255.0)); }

// JPEG for detailed colour images, PNG for the rest; written to name.tmp, then renamed.
bool Save(const Image& image, const std::string& dir, const std::string& name, bool jpeg) {
    const std::string path = dir + name + (jpeg ? ".jpg" : ".png");
    const std::string temporary = path + ".tmp";
    FIBITMAP* bitmap = FreeImage_Allocate(image.width, image.height, image.channels == 1 ? 8 : 24);
    if (!bitmap) {
        std::fprintf(stderr, "make-demo-data: %s: out of memory\n", path.c_str());
        return false;
    }
    for (int y = 0; y < image.height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < image.width; ++x) {
            const Colour& c = image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)];
            if (image.channels == 1) {
                line[x] = ToByte(c.r);
            } else {
                line[3 * x + FI_RGBA_RED] = ToByte(c.r);
                line[3 * x + FI_RGBA_GREEN] = ToByte(c.g);
                line[3 * x + FI_RGBA_BLUE] = ToByte(c.b);
            }
        }
    }
    const bool saved = jpeg ? FreeImage_Save(FIF_JPEG, bitmap, temporary.c_str(), 88 | JPEG_OPTIMIZE)
                            : FreeImage_Save(FIF_PNG, bitmap, temporary.c_str(), PNG_Z_BEST_COMPRESSION);
    FreeImage_Unload(bitmap);
    if (!saved || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "make-demo-data: %s: cannot write the image\n", path.c_str());
        return false;
    }
    return true;
}

// The sky all around, in engine directions (y up, the first view looks along -z): a blue
// gradient with clouds, a low sun ahead and to the right, a ring of hazy hills and a ground.
const Vec kSun = Normalised({0.45, 0.32, -0.83});

Colour Sky(Vec d) {
    d = Normalised(d);
    const double e = d.y;
    Colour c;
    if (e >= 0) {
        c = Mix({0.13, 0.28, 0.66}, {0.80, 0.82, 0.86}, std::pow(1 - e, 5));
        if (e > 0.015) {
            const double u = d.x / e, v = d.z / e;
            const double cover = SmoothStep(0.48, 0.72, Fbm(u * 1.6 + 40, v * 1.6 + 40, 11));
            const double fade = SmoothStep(0.015, 0.2, e);
            const double shade = 0.82 + 0.18 * Fbm(u * 3.1 + 7, v * 3.1 + 7, 23);
            c = Mix(c, Scaled({1.0, 0.98, 0.96}, shade), cover * fade * 0.9);
        }
        const double s = std::max(0.0, Dot(d, kSun));
        c = Added(c, Scaled({1.0, 0.80, 0.55}, 0.35 * std::pow(s, 6) + 1.2 * std::pow(s, 300)));
        if (s > 0.9994) c = {1.0, 0.98, 0.92};
        // Hills: a periodic height around the horizon, hazier the higher they reach.
        const double azimuth = std::atan2(d.x, -d.z);
        const double hill =
            0.015 + 0.11 * SmoothStep(0.3, 0.8, Fbm(std::cos(azimuth) * 3 + 20, std::sin(azimuth) * 3 + 20, 5));
        // A soft edge: the skybox magnifies its texels several times.
        const double cover = SmoothStep(hill + 0.006, hill - 0.006, e);
        if (cover > 0) {
            const double rock = Fbm(azimuth * 40, e * 120, 31);
            const Colour near = Mix({0.22, 0.30, 0.22}, {0.30, 0.34, 0.30}, rock);
            c = Mix(c, Mix(near, {0.55, 0.62, 0.70}, 0.25 + 0.5 * std::min(1.0, e / hill)), cover);
        }
    } else {
        const double grain = Fbm(d.x / -e * 4 + 3, d.z / -e * 4 + 3, 41);
        c = Mix({0.34, 0.38, 0.28}, {0.16, 0.20, 0.13}, std::min(1.0, -e * 2.5));
        c = Scaled(c, 0.85 + 0.3 * grain);
    }
    return c;
}

// Skybox squares: corner positions in the order of the texture corners (0,1), (1,1), (1,0),
// (0,0), for the faces top, bottom, left, right, back, front.
struct SkyFace {
    const char* suffix;
    int corners[4][3];
};
constexpr SkyFace kSkyFaces[] = {
    {"_top", {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}}},
    {"_bottom", {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}},
    {"_left", {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}},
    {"_right", {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}}},
    {"_back", {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}},
    {"_front", {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}}},
};

bool WriteSkybox(const std::string& dir, const std::string& set, int size) {
    for (const SkyFace& face : kSkyFaces) {
        Image image(size, size, 3);
        const int* c0 = face.corners[0];
        const int* c2 = face.corners[2];
        const int* c3 = face.corners[3];
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const double s = image.S(x), t = image.T(y);
                const Vec d = {c3[0] + s * (c2[0] - c3[0]) + t * (c0[0] - c3[0]),
                               c3[1] + s * (c2[1] - c3[1]) + t * (c0[1] - c3[1]),
                               c3[2] + s * (c2[2] - c3[2]) + t * (c0[2] - c3[2])};
                image.At(x, y) = Sky(d);
            }
        }
        if (!Save(image, dir, set + face.suffix, true)) return false;
    }
    return true;
}

// Cube-map faces: the direction of each texel as the GL cube-map lookup sees it; the loader
// mirrors the side faces left-right and flips top and bottom, so the files hold the inverse.
bool WriteCubeMap(const std::string& dir, const std::string& set, int size) {
    const char* suffixes[6] = {"_right", "_left", "_top", "_bottom", "_back", "_front"};
    for (int face = 0; face < 6; ++face) {
        Image image(size, size, 3);
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size; ++column) {
                const double sc = 2 * image.S(column) - 1, tc = 2 * image.T(row) - 1;
                Vec d;
                switch (face) {
                case 0: d = {1, -tc, -sc}; break;
                case 1: d = {-1, -tc, sc}; break;
                case 2: d = {sc, 1, tc}; break;
                case 3: d = {sc, -1, -tc}; break;
                case 4: d = {sc, -tc, 1}; break;
                default: d = {-sc, -tc, -1}; break;
                }
                const bool flipped = face == 2 || face == 3;
                const int x = flipped ? column : size - 1 - column;
                const int y = flipped ? size - 1 - row : row;
                image.At(x, y) = Sky(d);
            }
        }
        if (!Save(image, dir, set + suffixes[face], true)) return false;
    }
    return true;
}

// Sandstone bricks, four courses of two, every other course offset by half a brick. The same
// layout gives the bump heights. Returns the mortar weight 0..1 at (s, t) and the brick's id.
double Mortar(double s, double t, int& brick) {
    const double courses = 4, perCourse = 2, joint = 0.022;
    const int course = int(std::floor(t * courses));
    double u = s * perCourse + (course % 2 ? 0.5 : 0.0);
    const int column = int(std::floor(u));
    brick = course * 7 + (column % int(perCourse));
    const double fu = u - column, fv = t * courses - course;
    const double edge = std::min(std::min(fu, 1 - fu) / perCourse, std::min(fv, 1 - fv) / courses);
    return 1 - SmoothStep(joint * 0.5, joint * 1.5, edge);
}

bool WriteStone(const std::string& dir) {
    Image base(256, 256, 3);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const double s = base.S(x), t = base.T(y);
            int brick = 0;
            const double mortar = Mortar(s, t, brick);
            const double grain = Fbm(s * 16, t * 16, 51, 16);
            const Colour tone = Mix({0.70, 0.52, 0.36}, {0.58, 0.44, 0.34}, Hash(brick, 3, 61));
            const Colour brickColour = Scaled(tone, 0.8 + 0.4 * grain);
            const Colour mortarColour = Scaled({0.72, 0.70, 0.64}, 0.85 + 0.2 * grain);
            base.At(x, y) = Mix(brickColour, mortarColour, mortar);
        }
    }
    Image bump(128, 128, 1);
    Image light(128, 128, 1);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const double s = bump.S(x), t = bump.T(y);
            int brick = 0;
            const double height = 0.78 - 0.5 * Mortar(s, t, brick) + 0.12 * (Fbm(s * 16, t * 16, 51, 16) - 0.5);
            bump.At(x, y) = {height, height, height};
            // Baked shading of a wall face: darker towards the ground and at the side edges.
            const double ground = 0.55 + 0.45 * SmoothStep(0.0, 0.45, t);
            const double sides = 0.85 + 0.15 * SmoothStep(0.0, 0.12, std::min(s, 1 - s));
            const double value = ground * sides;
            light.At(x, y) = {value, value, value};
        }
    }
    return Save(base, dir, "stone", true) && Save(bump, dir, "stone_BUMP", false) &&
           Save(light, dir, "stone_LITE", false);
}

// Floor tiles: an 8 x 8 board of cream and slate marble with dark joints, and a lightmap with
// a pool of light in the middle of the court.
bool WriteTiles(const std::string& dir) {
    Image base(256, 256, 3);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const double s = base.S(x), t = base.T(y);
            const int tx = int(s * 8), ty = int(t * 8);
            const double fu = s * 8 - tx, fv = t * 8 - ty;
            const double joint = 1 - SmoothStep(0.02, 0.06, std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv)));
            const double vein = std::fabs(std::sin((s * 9 + t * 5) * 3.14159 + 6 * Fbm(s * 8, t * 8, 71, 8)));
            const bool light = (tx + ty) % 2 == 0;
            Colour c = light ? Mix({0.86, 0.82, 0.74}, {0.74, 0.70, 0.64}, vein)
                             : Mix({0.26, 0.30, 0.36}, {0.40, 0.44, 0.50}, vein);
            c = Scaled(c, 0.92 + 0.16 * Hash(tx, ty, 77));
            base.At(x, y) = Mix(c, {0.12, 0.12, 0.12}, joint);
        }
    }
    Image light(128, 128, 1);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const double dx = light.S(x) - 0.5, dy = light.T(y) - 0.5;
            const double value = 0.5 + 0.5 * std::exp(-(dx * dx + dy * dy) / (0.28 * 0.28));
            light.At(x, y) = {value, value, value};
        }
    }
    return Save(base, dir, "tiles", true) && Save(light, dir, "floor_LITE", false);
}

// Brushed dark steel for the torus, and a sphere map of the sky as its environment image
// (used for reflections when no cube map is available).
bool WriteChrome(const std::string& dir) {
    Image base(128, 128, 3);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const double streak = Fbm(base.S(x) * 2, base.T(y) * 64, 81, 2);
            base.At(x, y) = Scaled({0.30, 0.31, 0.34}, 0.75 + 0.5 * streak);
        }
    }
    Image env(64, 64, 3);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            double nx = 2 * env.S(x) - 1, ny = 2 * env.T(y) - 1;
            const double r2 = nx * nx + ny * ny;
            if (r2 > 1) nx /= std::sqrt(r2), ny /= std::sqrt(r2);
            const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
            env.At(x, y) = Sky({2 * nz * nx, 2 * nz * ny, 2 * nz * nz - 1});
        }
    }
    return Save(base, dir, "chrome", true) && Save(env, dir, "chrome_ENV", false);
}

// Pale blue veined marble for the glass ball.
bool WriteMarble(const std::string& dir) {
    Image base(256, 128, 3);
    for (int y = 0; y < base.height; ++y) {
        for (int x = 0; x < base.width; ++x) {
            const double s = base.S(x), t = base.T(y);
            const double turbulence = Fbm(s * 8, t * 4, 91, 8);
            const double vein = std::pow(std::fabs(std::sin((s * 4 + t * 2) * 3.14159 * 2 + 7 * turbulence)), 0.3);
            base.At(x, y) = Mix({0.95, 0.97, 1.0}, {0.35, 0.62, 0.90}, vein);
        }
    }
    return Save(base, dir, "marble", true);
}

// The HUD font: a 5 x 7 pixel face drawn three times as large, white on black (the HUD adds it
// onto the frame), with the binary descriptor the font loader reads: a 4-byte header, then one
// block of type 4 holding an 18-byte record per glyph. Only what the HUD and the debug overlays
// print is drawn.
struct FontGlyph {
    char id;
    const char* rows[7];
};
const FontGlyph kFontGlyphs[] = {
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'@', {".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".###."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'b', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####."}},
    {'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'j', {"...#.", ".....", "..##.", "...#.", "...#.", "#..#.", ".##.."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
    {'n', {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'p', {".....", ".....", "####.", "#...#", "####.", "#....", "#...."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'y', {".....", ".....", "#...#", "#...#", ".####", "....#", ".###."}},
};

bool WriteFont(const std::string& dir) {
    constexpr int kSize = 128, kPixel = 3, kCellWidth = 16, kCellHeight = 22, kPerRow = kSize / kCellWidth;
    Image image(kSize, kSize, 1);
    ByteWriter glyphs;
    int index = 0;
    for (const FontGlyph& glyph : kFontGlyphs) {
        const int left = (index % kPerRow) * kCellWidth, top = (index / kPerRow) * kCellHeight;
        ++index;
        for (int row = 0; row < 7 * kPixel; ++row)
            for (int column = 0; column < 5 * kPixel; ++column) {
                const bool on = glyph.rows[row / kPixel][column / kPixel] == '#';
                image.At(left + column, kSize - 1 - (top + row)) = on ? Colour{1, 1, 1} : Colour{};
            }
        glyphs.U16(std::uint16_t(glyph.id));
        glyphs.U16(std::uint16_t(left));
        glyphs.U16(std::uint16_t(top));
        glyphs.U16(5 * kPixel);
        glyphs.U16(7 * kPixel);
        glyphs.U16(0);                         // x offset
        glyphs.U16(0);                         // y offset
        glyphs.U16(5 * kPixel + kPixel);       // advance: one pixel of space
        glyphs.U8(0);                          // page
        glyphs.U8(15);                         // channels
    }
    ByteWriter descriptor;
    for (std::uint8_t byte : {'B', 'M', 'F', '\x02'}) descriptor.U8(byte);
    descriptor.U8(4);
    descriptor.U32(std::uint32_t(4 + glyphs.bytes.size()));
    descriptor.bytes.insert(descriptor.bytes.end(), glyphs.bytes.begin(), glyphs.bytes.end());
    if (!Save(image, dir, "font", false)) return false;
    if (WriteFileAtomically(dir + "font.fnt", descriptor.bytes)) return true;
    std::fprintf(stderr, "make-demo-data: %sfont.fnt: cannot write the font descriptor\n", dir.c_str());
    return false;
}
}

bool WriteDemoImages(const std::string& dir) {
    return WriteFont(dir) && WriteSkybox(dir, "sky", 256) && WriteCubeMap(dir, "CUBEMAP", 128) && WriteStone(dir) &&
           WriteTiles(dir) && WriteChrome(dir) && WriteMarble(dir);
}
