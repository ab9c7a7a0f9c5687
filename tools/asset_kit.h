#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Building blocks of the generators that make the bundled scenes' files (the demo data and the
// example scenes): simple meshes written as OBJ, procedural images written as JPEG or PNG, a
// sky for skyboxes and cube maps. Everything is computed from integer hashes and fixed
// formulas, so two runs write byte-identical files. Writers go through name.tmp and a rename,
// and print one line naming `toolName` and the file when they fail.

extern const char* toolName;   // the generator's name, for messages and OBJ headers

// The command line every generator shares: `NAME DIR`, DIR an existing folder. Sets `toolName`,
// starts the image library and runs `write` with DIR ending in '/'. --help prints the usage
// (what it writes: `what`). Returns the process status: 0 when everything was written, 1 when
// a file could not be or DIR is not a folder, 2 for a wrong command line.
int RunGenerator(int argc, char** argv, const char* name, const char* what, bool (*write)(const std::string& dir));

// Copies the bundled HUD font (font.png, font.fnt and its licence, made by make-font) from the
// source tree's Data/ into `dir`, so a scene there shows its HUD text and its own first image
// gets texture number 1.
bool CopyBundledFont(const std::string& dir);

constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x = 0, y = 0, z = 0;
};
inline Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec Mul(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Normalised(Vec v);

// Positions and texture coordinates per vertex (the OBJ reader pairs them by index), and
// triangles counter-clockwise seen from outside, GL's default front face.
struct Mesh {
    std::vector<Vec> positions;
    std::vector<double> uvs;
    std::vector<std::uint16_t> triangles;

    int AddVertex(Vec p, double u, double v) {
        positions.push_back(p);
        uvs.push_back(u);
        uvs.push_back(v);
        return int(positions.size()) - 1;
    }
    // Keeps the triangle facing `outward`; drops triangles without area (at the poles).
    void AddTriangle(int a, int b, int c, Vec outward) {
        const Vec normal = Cross(Sub(positions[std::size_t(b)], positions[std::size_t(a)]),
                                 Sub(positions[std::size_t(c)], positions[std::size_t(a)]));
        if (Dot(normal, normal) < 1e-12) return;
        if (Dot(normal, outward) < 0) std::swap(b, c);
        triangles.insert(triangles.end(), {std::uint16_t(a), std::uint16_t(b), std::uint16_t(c)});
    }
};

// A flat square floor in the y = 0 plane, `cells` x `cells` squares, its texture once across it.
Mesh Grid(double size, int cells);
Mesh Sphere(double radius, int slices, int stacks);
Mesh Torus(double ringRadius, double tubeRadius, int ringSegments, int tubeSegments);
// Adds a box from `low` to `high`, each face carrying the whole texture.
void AddBox(Mesh& mesh, Vec low, Vec high);

// `text` as the whole file at `path`.
bool WriteText(const std::string& path, const std::string& text);
// The mesh as one OBJ block with positions, texture pairs and faces.
bool WriteObj(const std::string& path, const char* title, Mesh mesh);

struct Colour {
    double r = 0, g = 0, b = 0;
};
inline Colour Mix(Colour a, Colour b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline Colour Scaled(Colour a, double s) { return {a.r * s, a.g * s, a.b * s}; }
inline Colour Added(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

double Clamp01(double v);
double SmoothStep(double edge0, double edge1, double x);
// Lattice values from an integer hash, 0..1.
double Hash(int x, int y, std::uint32_t seed);
// Smooth value noise; `period` > 0 wraps the lattice so textures tile.
double ValueNoise(double x, double y, std::uint32_t seed, int period);
// Four octaves of value noise, about 0..1; with a period it tiles over `period` cells.
double Fbm(double x, double y, std::uint32_t seed, int period = 0);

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

// JPEG (quality 88) or PNG (best compression), as dir + name + ".jpg"/".png"; one or three
// channels.
bool SaveImage(const Image& image, const std::string& dir, const std::string& name, bool jpeg);

// The sky in engine directions (y up, the first view looks along -z): blue gradient, clouds, a
// low sun ahead and to the right, hazy hills and a ground.
Colour Sky(Vec d);
// The six skybox faces set + "_top" .. "_front" (JPEG, `size` square).
bool WriteSkybox(const std::string& dir, const std::string& set, int size);
// The six cube-map faces set + "_right" .. "_front" (JPEG, `size` square) as the loader expects.
bool WriteCubeMap(const std::string& dir, const std::string& set, int size);
