/*
 * Builds meshes and noise-based sky pictures and writes them to disk for small generator programs.
 * RunGenerator checks the command line, then calls the program's write function between
 * FreeImage's start and end, so SaveImage finds the library ready. Meshes go from Grid, Sphere,
 * Torus or AddBox into WriteObj and on to WriteText. WriteSkybox and WriteCubeMap turn each texel
 * into a direction, Sky colours it with the help of Fbm, and SaveImage stores the picture. Error
 * messages start with the shared toolName.
 */
#include "tools/asset_kit.h"

#include <FreeImage.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "assets/data_file.h"

// Also named in the title line of models. RunGenerator stores just the pointer, so the name it is
// given must outlive the run.
const char* toolName = "make-demo-data";

int RunGenerator(int argc, char** argv, const char* name, const char* what, bool (*write)(const std::string& dir)) {
    toolName = name;
    // The count is tested first, so argv[1] is read only when it exists. Asking for help exits
    // with 0, a wrong count with 2.
    if (argc != 2 || !std::strcmp(argv[1], "--help")) {
        std::fprintf(stderr, "usage: %s DIR\nWrites %s into DIR.\n", name, what);
        return argc == 2 ? 0 : 2;
    }
    std::string dir = argv[1];
    // An empty argument means the current directory, and back() below needs at least one
    // character. The closing slash lets the writers append file names directly.
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "%s: %s: not a directory\n", name, dir.c_str());
        return 1;
    }
    FreeImage_Initialise(FALSE);
    const bool written = write(dir);
    FreeImage_DeInitialise();
    return written ? 0 : 1;
}

bool CopyBundledFont(const std::string& dir) {
    for (const char* name : {"font.png", "font.fnt", "font-LICENSE.txt"}) {
        std::vector<std::uint8_t> bytes;
        const std::string from = std::string(KORVANE_SOURCE_DIR) + "/Data/" + name;
        // The first failure ends the copying; files copied before it stay in place.
        if (!ReadFileBytes(from, bytes) || !WriteFileAtomically(dir + name, bytes)) {
            std::fprintf(stderr, "%s: cannot copy %s to %s\n", toolName, from.c_str(), dir.c_str());
            return false;
        }
    }
    return true;
}

Vec Normalised(Vec v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector has no direction, so it becomes +y instead of a division by zero.
    return length > 0 ? Vec{v.x / length, v.y / length, v.z / length} : Vec{0, 1, 0};
}

// A flat square floor in the y = 0 plane, its texture once across the whole of it.
Mesh Grid(double size, int cells) {
    Mesh mesh;
    // One more vertex than cells each way: size 10 with 2 cells gives x = -5, 0, 5. cells must be
    // at least 1, as it is a divisor.
    for (int row = 0; row <= cells; ++row)
        for (int column = 0; column <= cells; ++column)
            mesh.AddVertex({size * (double(column) / cells - 0.5), 0, size * (double(row) / cells - 0.5)},
                           double(column) / cells, 1 - double(row) / cells);
    const Vec up = {0, 1, 0};
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            // A row holds cells + 1 vertices. With 2 cells, row 1, column 0 gives a = 3, b = 4, c
            // = 6, d = 7. Both triangles run counter-clockwise seen from above.
            const int a = row * (cells + 1) + column, b = a + 1, c = a + cells + 1, d = c + 1;
            mesh.AddTriangle(a, c, b, up);
            mesh.AddTriangle(b, c, d, up);
        }
    }
    return mesh;
}

Mesh Sphere(double radius, int slices, int stacks) {
    Mesh mesh;
    for (int i = 0; i <= stacks; ++i) {
        const double phi = kPi * i / stacks;
        for (int j = 0; j <= slices; ++j) {
            const double theta = 2 * kPi * j / slices;
            // The minus on z makes u run to the right as seen from outside. Column `slices`
            // repeats the position of column 0 with u = 1, so the last slice does not run its
            // texture backwards to 0.
            mesh.AddVertex({radius * std::sin(phi) * std::cos(theta), radius * std::cos(phi),
                            -radius * std::sin(phi) * std::sin(theta)},
                           double(j) / slices, 1 - double(i) / stacks);
        }
    }
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            const int a = i * (slices + 1) + j, b = a + 1, c = a + slices + 1, d = c + 1;
            // The top row's triangles meet at the pole, vertex a, so the first face names vertex 0.
            if (i == 0) {
                // Here a and b share the pole's position, so a triangle a, c, b would have no
                // area. A vertex position serves as the outward direction because the sphere is
                // centred on the origin.
                mesh.AddTriangle(a, c, d, mesh.positions[std::size_t(c)]);
                continue;
            }
            mesh.AddTriangle(a, c, b, mesh.positions[std::size_t(a)]);
            mesh.AddTriangle(b, c, d, mesh.positions[std::size_t(b)]);
        }
    }
    return mesh;
}

Mesh Torus(double ringRadius, double tubeRadius, int ringSegments, int tubeSegments) {
    Mesh mesh;
    for (int i = 0; i <= ringSegments; ++i) {
        const double a = 2 * kPi * i / ringSegments;
        for (int j = 0; j <= tubeSegments; ++j) {
            const double b = 2 * kPi * j / tubeSegments;
            const double reach = ringRadius + tubeRadius * std::cos(b);
            mesh.AddVertex({reach * std::cos(a), tubeRadius * std::sin(b), reach * std::sin(a)},
                           2.0 * i / ringSegments, double(j) / tubeSegments);
        }
    }
    for (int i = 0; i < ringSegments; ++i) {
        for (int j = 0; j < tubeSegments; ++j) {
            const int a = i * (tubeSegments + 1) + j, b = a + 1, c = a + tubeSegments + 1, d = c + 1;
            const double angle = 2 * kPi * (i + 0.5) / ringSegments;
            const Vec centre = {ringRadius * std::cos(angle), 0, ringRadius * std::sin(angle)};
            // Outward is measured from the tube's middle, not the origin. With radii 2 and 0.5, an
            // inner vertex near (1.5, 0, 0) gives about (-0.5, 0, 0), towards the hole, while its
            // own position would point into the tube. The order a, c, b is clockwise from outside,
            // so this argument alone tells the outer side.
            mesh.AddTriangle(a, c, b, Sub(mesh.positions[std::size_t(a)], centre));
            mesh.AddTriangle(b, c, d, Sub(mesh.positions[std::size_t(d)], centre));
        }
    }
    return mesh;
}

// A box from `low` to `high` with its own four corners per face, so that each face carries the
// whole texture: u to the right and v upwards as seen from outside (on the top face v points
// away from the viewer, -z).
void AddBox(Mesh& mesh, Vec low, Vec high) {
    const Vec centre = Mul(Add(low, high), 0.5), half = Mul(Sub(high, low), 0.5);
    struct Face {
        Vec normal, up;
    };
    const Face faces[6] = {{{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
                           {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}}, {{0, -1, 0}, {0, 0, 1}}};
    auto reach = [&half](Vec axis) {
        // Half the box's extent along an axis; fabs keeps it positive for the axes that point the
        // negative way.
        return std::fabs(axis.x) * half.x + std::fabs(axis.y) * half.y + std::fabs(axis.z) * half.z;
    };
    for (const Face& face : faces) {
        // For a box from (0, 0, 0) to (4, 2, 6), the +x face has right = -z and middle (4, 1, 3),
        // so a is (4, 0, 6) and c is (4, 2, 0). Right, up and normal are right-handed, so a, b, c
        // runs counter-clockwise from outside.
        const Vec right = Cross(face.up, face.normal);
        const Vec middle = Add(centre, Mul(face.normal, reach(face.normal)));
        const Vec r = Mul(right, reach(right)), u = Mul(face.up, reach(face.up));
        const int a = mesh.AddVertex(Sub(Sub(middle, r), u), 0, 0);
        const int b = mesh.AddVertex(Sub(Add(middle, r), u), 1, 0);
        const int c = mesh.AddVertex(Add(Add(middle, r), u), 1, 1);
        const int d = mesh.AddVertex(Add(Sub(middle, r), u), 0, 1);
        mesh.AddTriangle(a, b, c, face.normal);
        mesh.AddTriangle(a, c, d, face.normal);
    }
}

bool WriteText(const std::string& path, const std::string& text) {
    if (WriteFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()))) return true;
    std::fprintf(stderr, "%s: %s: cannot write the model\n", toolName, path.c_str());
    return false;
}

namespace {
void Append(std::string& text, const char* format, double a, double b, double c = 0) {
    char line[96];
    std::snprintf(line, sizeof line, format, a, b, c);
    text += line;
}

}

// One block: positions, one texture pair per position in the same order, then faces. The
// reader rebases indices on the block's first face, which therefore names the first vertex.
bool WriteObj(const std::string& path, const char* title, Mesh mesh) {
    auto first = std::find(mesh.triangles.begin(), mesh.triangles.end(), std::uint16_t(0));
    if (first == mesh.triangles.end()) {
        std::fprintf(stderr, "%s: %s: no face uses the first vertex\n", toolName, path.c_str());
        return false;
    }
    const std::size_t triangle = std::size_t(first - mesh.triangles.begin()) / 3;
    // Whole triangles trade places, then the first is rotated until 0 leads. From (5,6,7) (2,0,3)
    // this makes (0,3,2) (5,6,7). Rotation keeps the winding, which swapping two corners would
    // reverse. The mesh is a copy, so the caller's order stays.
    std::swap_ranges(mesh.triangles.begin(), mesh.triangles.begin() + 3, mesh.triangles.begin() + 3 * triangle);
    while (mesh.triangles[0] != 0) std::rotate(mesh.triangles.begin(), mesh.triangles.begin() + 1, mesh.triangles.begin() + 3);

    std::string text = std::string("# ") + title + ", made by " + toolName + "\n";
    for (const Vec& p : mesh.positions) Append(text, "v %.4f %.4f %.4f\n", p.x, p.y, p.z);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i)
        Append(text, "vt %.4f %.4f\n", mesh.uvs[2 * i], mesh.uvs[2 * i + 1]);
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        char line[96];
        // OBJ counts from 1. One number serves position and texture pair because both lists have
        // the same order.
        const int a = mesh.triangles[t] + 1, b = mesh.triangles[t + 1] + 1, c = mesh.triangles[t + 2] + 1;
        std::snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d\n", a, a, b, b, c, c);
        text += line;
    }
    return WriteText(path, text);
}

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
double SmoothStep(double edge0, double edge1, double x) {
    // The edges must differ, but may be reversed to get a falling step, as Sky does for its hills.
    // A quarter of the way gives 0.0625 * 2.5 = 0.15625.
    const double t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// Lattice values from an integer hash; `period` > 0 wraps the lattice so textures tile.
double Hash(int x, int y, std::uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates are fine and the same input
    // gives the same texture on each run.
    std::uint32_t h = std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 24 bits over 2^24 give 0 up to just below 1.
    return double(h & 0xffffffu) / double(0x1000000);
}

double ValueNoise(double x, double y, std::uint32_t seed, int period) {
    const double fx = std::floor(x), fy = std::floor(y);
    int x0 = int(fx), y0 = int(fy), x1 = x0 + 1, y1 = y0 + 1;
    if (period > 0) {
        // % keeps the sign of v, hence the second step: with period 4, -1 becomes -1, then 3. Cell
        // 3 has x1 = 4, which wraps to 0 and closes the tile.
        auto wrap = [period](int v) { return ((v % period) + period) % period; };
        x0 = wrap(x0), x1 = wrap(x1), y0 = wrap(y0), y1 = wrap(y1);
    }
    // The fractions come from the unwrapped coordinates. Smoothed weights are flat at lattice
    // points, which hides creases between cells.
    const double tx = SmoothStep(0, 1, x - fx), ty = SmoothStep(0, 1, y - fy);
    const double top = Hash(x0, y0, seed) + (Hash(x1, y0, seed) - Hash(x0, y0, seed)) * tx;
    const double bottom = Hash(x0, y1, seed) + (Hash(x1, y1, seed) - Hash(x0, y1, seed)) * tx;
    return top + (bottom - top) * ty;
}

// Four octaves, about 0..1. With a period the noise tiles over `period` lattice cells.
double Fbm(double x, double y, std::uint32_t seed, int period) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * ValueNoise(x, y, seed + std::uint32_t(octave), period);
        total += amplitude;
        x *= 2, y *= 2, amplitude *= 0.5;
        // The period must grow with the coordinates: 4, 8, 16, 32 cells all cover the same stretch
        // of the original x, so the octaves tile together.
        if (period > 0) period *= 2;
    }
    // The weights add up to 0.9375; dividing by them restores the full range.
    return sum / total;
}

namespace {
BYTE ToByte(double v) { return BYTE(std::lround(Clamp01(v) * 255.0)); }

}

bool SaveImage(const Image& image, const std::string& dir, const std::string& name, bool jpeg) {
    const std::string path = dir + name + (jpeg ? ".jpg" : ".png");
    const std::string temporary = path + ".tmp";
    FIBITMAP* bitmap = FreeImage_Allocate(image.width, image.height, image.channels == 1 ? 8 : 24);
    if (!bitmap) {
        std::fprintf(stderr, "%s: %s: out of memory\n", toolName, path.c_str());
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
    // The rename is tried only after a good save and replaces the target in one step, so a failed
    // save leaves an earlier picture whole.
    if (!saved || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "%s: %s: cannot write the image\n", toolName, path.c_str());
        return false;
    }
    return true;
}

namespace {
const Vec kSun = Normalised({0.45, 0.32, -0.83});
}

// The sky all around, in engine directions (y up, the first view looks along -z): a blue
// gradient with clouds, a low sun ahead and to the right, a ring of hazy hills and a ground.

Colour Sky(Vec d) {
    // Callers pass points on a cube, of varying length. At unit length, y is the sine of the
    // elevation and the dot product with kSun a cosine.
    d = Normalised(d);
    const double e = d.y;
    Colour c;
    if (e >= 0) {
        c = Mix({0.13, 0.28, 0.66}, {0.80, 0.82, 0.86}, std::pow(1 - e, 5));
        if (e > 0.015) {
            // Projects the direction onto a flat cloud layer at height 1, so clouds shrink towards
            // the horizon. The bound of 0.015 keeps u and v below about 67, and the fade starts
            // from the same value, so no edge shows.
            const double u = d.x / e, v = d.z / e;
            const double cover = SmoothStep(0.48, 0.72, Fbm(u * 1.6 + 40, v * 1.6 + 40, 11));
            const double fade = SmoothStep(0.015, 0.2, e);
            const double shade = 0.82 + 0.18 * Fbm(u * 3.1 + 7, v * 3.1 + 7, 23);
            c = Mix(c, Scaled({1.0, 0.98, 0.96}, shade), cover * fade * 0.9);
        }
        // Without the floor at 0, the even powers would light a second sun on the opposite side.
        // Power 6 makes the wide glow, power 300 the tight halo: at s = 0.99 they give about 0.94
        // and 0.05.
        const double s = std::max(0.0, Dot(d, kSun));
        c = Added(c, Scaled({1.0, 0.80, 0.55}, 0.35 * std::pow(s, 6) + 1.2 * std::pow(s, 300)));
        if (s > 0.9994) c = {1.0, 0.98, 0.92};
        // Hills: a periodic height around the horizon, hazier the higher they reach.
        const double azimuth = std::atan2(d.x, -d.z);
        // Noise is sampled along a circle, so the ridge meets itself where the azimuth jumps from
        // pi to -pi. Its height stays within 0.015 to 0.125, so the division by hill below is
        // never by zero.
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
        // e is negative here, so -e is a positive divisor; this projects onto a plane below the
        // viewer, as the clouds do above.
        const double grain = Fbm(d.x / -e * 4 + 3, d.z / -e * 4 + 3, 41);
        c = Mix({0.34, 0.38, 0.28}, {0.16, 0.20, 0.13}, std::min(1.0, -e * 2.5));
        c = Scaled(c, 0.85 + 0.3 * grain);
    }
    return c;
}

// Skybox squares: corner positions in the order of the texture corners (0,1), (1,1), (1,0),
// (0,0), for the faces top, bottom, left, right, back, front.
namespace {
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
}

bool WriteSkybox(const std::string& dir, const std::string& set, int size) {
    for (const SkyFace& face : kSkyFaces) {
        Image image(size, size, 3);
        const int* c0 = face.corners[0];
        const int* c2 = face.corners[2];
        const int* c3 = face.corners[3];
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Three corners fix the square: c3 is the origin, c2 the end of s, c0 the end of
                // t. On the front face, s = 0.75 and t = 0.5 give (0.5, 0, -1). Neighbouring faces
                // share their edges, and Sky depends on direction alone, so the picture runs on
                // across them.
                const double s = image.S(x), t = image.T(y);
                const Vec d = {c3[0] + s * (c2[0] - c3[0]) + t * (c0[0] - c3[0]),
                               c3[1] + s * (c2[1] - c3[1]) + t * (c0[1] - c3[1]),
                               c3[2] + s * (c2[2] - c3[2]) + t * (c0[2] - c3[2])};
                image.At(x, y) = Sky(d);
            }
        }
        if (!SaveImage(image, dir, set + face.suffix, true)) return false;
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
                // Faces count in GL's order +x, -x, +y, -y, +z, -z, which the suffixes must match;
                // _front is therefore -z.
                switch (face) {
                case 0: d = {1, -tc, -sc}; break;
                case 1: d = {-1, -tc, sc}; break;
                case 2: d = {sc, 1, tc}; break;
                case 3: d = {sc, -1, -tc}; break;
                case 4: d = {sc, -tc, 1}; break;
                default: d = {-sc, -tc, -1}; break;
                }
                // Each mirroring undoes itself. At size 4, column 0 of row 1 is stored at (3, 1)
                // on a side face and at (0, 2) on top or bottom.
                const bool flipped = face == 2 || face == 3;
                const int x = flipped ? column : size - 1 - column;
                const int y = flipped ? size - 1 - row : row;
                image.At(x, y) = Sky(d);
            }
        }
        if (!SaveImage(image, dir, set + suffixes[face], true)) return false;
    }
    return true;
}
