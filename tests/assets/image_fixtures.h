#pragma once
#include <FreeImage.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/texture_table.h"
#include "core/engine.h"
#include "core/gl_startup.h"
#include "platform/gl_extensions.h"
#include "support/gl_context.h"

// Colour of pixel (x, y) of a test image; y counts scan lines from the bottom, as stored.
using PixelFill = std::function<std::array<std::uint8_t, 4>(int x, int y)>;

inline PixelFill SolidFill(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return [=](int, int) { return std::array<std::uint8_t, 4>{r, g, b, a}; };
}

// Every pixel different: red follows x, green follows y, blue is fixed.
inline PixelFill GradientFill(std::uint8_t blue = 0) {
    return [=](int x, int y) {
        return std::array<std::uint8_t, 4>{std::uint8_t(x * 3), std::uint8_t(y * 3), blue, 255};
    };
}

// A scratch directory that disappears with the test.
struct TempDir {
    std::string path;   // ends with '/'
    TempDir() {
        char pattern[] = "/tmp/korvane_assets_XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? std::string(made) + "/" : std::string();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return path + name; }
};

// Writes a width x height image with 8 (grey), 24 or 32 bits per pixel through the image library.
inline bool WriteImage(const std::string& path, int width, int height, int bpp, const PixelFill& fill,
                       FREE_IMAGE_FORMAT format = FIF_PNG, int flags = 0) {
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, bpp);
    if (!bitmap) return false;
    if (bpp == 8) {
        RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        for (int i = 0; i < 256; ++i) palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = BYTE(i);
    }
    const int bytes = bpp / 8;
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < width; ++x) {
            const std::array<std::uint8_t, 4> c = fill(x, y);
            BYTE* p = row + x * bytes;
            if (bytes == 1) {
                p[0] = c[0];
                continue;
            }
            p[FI_RGBA_RED] = c[0];
            p[FI_RGBA_GREEN] = c[1];
            p[FI_RGBA_BLUE] = c[2];
            if (bytes == 4) p[FI_RGBA_ALPHA] = c[3];
        }
    }
    const bool saved = FreeImage_Save(format, bitmap, path.c_str(), flags) != 0;
    FreeImage_Unload(bitmap);
    return saved;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// One hidden window for the whole test program. Closing the last X connection makes Xvfb reset,
// and a test that connects during the reset gets no display; keeping one context open avoids it.
inline GlContext& SharedGlContext() {
    static GlContext context;
    if (!context.window) context.Create();
    return context;
}

// An engine record that draws into the shared hidden window's context, reading files from `dir`,
// with the extension table probed as the engine's GL start-up probes it.
struct GlEngineFixture : ::testing::Test {
    GlContext& context = SharedGlContext();
    std::unique_ptr<Engine> engine;
    TempDir dir;

    void SetUp() override {
        ASSERT_NE(context.window, nullptr) << "no GL context";
        glfwMakeContextCurrent(context.window);
        ASSERT_FALSE(dir.path.empty());
        engine = std::make_unique<Engine>();
        engine->window = context.window;
        engine->dataPath = dir.path;
        ProbeExtensions(*engine);
    }
    void TearDown() override {
        if (!engine) return;
        ReleaseAllTextures(*engine);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        engine->window = nullptr;   // the context belongs to the fixture
        engine.reset();
        ClearExtensions();
    }
    bool Write(const std::string& name, int width, int height, int bpp, const PixelFill& fill,
               FREE_IMAGE_FORMAT format = FIF_PNG) {
        return WriteImage(dir / name, width, height, bpp, fill, format);
    }
};
