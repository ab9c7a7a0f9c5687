// make-particles-example DIR: writes the models and images of examples/particles into DIR.
// The scene script, examples/particles/script.txt, is written by hand and is not touched.

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/asset_kit.h"

namespace {
std::uint8_t Byte(double v) { return std::uint8_t(std::lround(255.0 * Clamp01(v))); }

// An image with an alpha channel, for particles drawn with alpha blending: the colour image plus
// one alpha value per pixel, written as PNG through name.tmp and a rename.
bool SaveRgbaPng(const Image& image, const std::vector<double>& alpha, const std::string& dir, const std::string& name) {
    const std::string path = dir + name + ".png";
    const std::string temporary = path + ".tmp";
    FIBITMAP* bitmap = FreeImage_Allocate(image.width, image.height, 32);
    if (!bitmap) {
        std::fprintf(stderr, "%s: %s: out of memory\n", toolName, path.c_str());
        return false;
    }
    for (int y = 0; y < image.height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < image.width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(image.width) + std::size_t(x);
            line[4 * x + FI_RGBA_RED] = Byte(image.pixels[i].r);
            line[4 * x + FI_RGBA_GREEN] = Byte(image.pixels[i].g);
            line[4 * x + FI_RGBA_BLUE] = Byte(image.pixels[i].b);
            line[4 * x + FI_RGBA_ALPHA] = Byte(alpha[i]);
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, temporary.c_str(), PNG_Z_BEST_COMPRESSION);
    FreeImage_Unload(bitmap);
    if (!saved || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "%s: %s: cannot write the image\n", toolName, path.c_str());
        return false;
    }
    return true;
}

// Distance from the image centre, 0 there and 1 at the middle of each edge.
double Radius(const Image& image, int x, int y) {
    const double dx = 2 * image.S(x) - 1, dy = 2 * image.T(y) - 1;
    return std::sqrt(dx * dx + dy * dy);
}

// A soft round glow, white in the middle and black at the rim: drawn additively, black adds
// nothing, so only the disc shows. The fountain's drops.
bool WriteGlow(const std::string& dir) {
    Image image(64, 64, 3);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double v = std::pow(Clamp01(1 - Radius(image, x, y)), 2.2);
            image.At(x, y) = {v, v, v};
        }
    return SaveImage(image, dir, "drop", false);
}

// A four-pointed spark: a small hot core with thin rays along the axes.
bool WriteSpark(const std::string& dir) {
    Image image(32, 32, 3);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double dx = std::fabs(2 * image.S(x) - 1), dy = std::fabs(2 * image.T(y) - 1);
            const double core = std::pow(Clamp01(1 - Radius(image, x, y) * 1.6), 2);
            const double rays = Clamp01(1 - dx * 9) * Clamp01(1 - dy) + Clamp01(1 - dy * 9) * Clamp01(1 - dx);
            const double v = Clamp01(core + 0.7 * rays);
            image.At(x, y) = {v, v, v};
        }
    return SaveImage(image, dir, "spark", false);
}

// A puff of smoke: light grey, its alpha a noisy disc fading to nothing at the rim.
bool WriteSmoke(const std::string& dir) {
    Image image(64, 64, 3);
    std::vector<double> alpha(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double noise = Fbm(image.S(x) * 4, image.T(y) * 4, 77);
            const double body = SmoothStep(1.0, 0.35, Radius(image, x, y));
            const double shade = 0.75 + 0.25 * noise;
            image.At(x, y) = {shade, shade, shade * 1.02};
            alpha[std::size_t(y) * 64 + std::size_t(x)] = body * (0.35 + 0.65 * noise);
        }
    return SaveRgbaPng(image, alpha, dir, "smoke");
}

// The sun's flare: a warm core, a halo and six faint rays. Symmetric, so the flipped flare quad
// shows it the same way up.
bool WriteSunFlare(const std::string& dir) {
    Image image(128, 128, 3);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double r = Radius(image, x, y);
            const double angle = std::atan2(2 * image.T(y) - 1, 2 * image.S(x) - 1);
            const double core = std::pow(Clamp01(1 - r * 3), 1.5);
            const double halo = 0.35 * std::pow(Clamp01(1 - r), 3);
            const double rays = 0.25 * std::pow(std::fabs(std::cos(3 * angle)), 40) * Clamp01(1 - r);
            const double v = core + halo + rays;
            image.At(x, y) = {Clamp01(v), Clamp01(v * 0.92), Clamp01(v * 0.75)};
        }
    return SaveImage(image, dir, "sunflare", false);
}

// Stone paving for the ground and grey concrete for the pillar.
bool WriteSurfaces(const std::string& dir) {
    Image ground(128, 128, 3);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double s = ground.S(x) * 8, t = ground.T(y) * 8;
            const double joint = std::min(std::fabs(s - std::round(s)), std::fabs(t - std::round(t)));
            const double grain = Fbm(ground.S(x) * 16, ground.T(y) * 16, 5, 16);
            const Colour slab = Scaled({0.36, 0.35, 0.32}, 0.8 + 0.4 * grain);
            ground.At(x, y) = Mix({0.16, 0.16, 0.15}, slab, SmoothStep(0.02, 0.05, joint));
        }
    Image concrete(64, 64, 3);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double v = 0.45 + 0.2 * Fbm(concrete.S(x) * 6, concrete.T(y) * 6, 9, 6);
            concrete.At(x, y) = {v, v, v * 0.97};
        }
    return SaveImage(ground, dir, "paving", true) && SaveImage(concrete, dir, "concrete", true);
}

bool WriteModels(const std::string& dir) {
    Mesh pillar;
    AddBox(pillar, {-6, 0, -6}, {6, 90, 6});
    return WriteObj(dir + "ground.obj", "paved ground", Grid(600, 12)) &&
           WriteObj(dir + "pillar.obj", "pillar", pillar) &&
           WriteObj(dir + "ring.obj", "spark ring", Torus(8, 1.5, 24, 8));
}
}

int main(int argc, char** argv) {
    return RunGenerator(argc, argv, "make-particles-example", "the particle example's models and images (examples/particles/)", [](const std::string& dir) {
        return WriteGlow(dir) && WriteSpark(dir) && WriteSmoke(dir) && WriteSunFlare(dir) && WriteSurfaces(dir) &&
               WriteModels(dir) && WriteSkybox(dir, "sky", 256) && CopyBundledFont(dir);
    });
}
