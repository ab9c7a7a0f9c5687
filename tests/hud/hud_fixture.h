#pragma once
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/image_fixtures.h"
#include "assets/image_reader.h"
#include "core/engine.h"
#include "core/startup.h"
#include "core/gl_startup.h"
#include "hud/descriptor_bytes.h"
#include "platform/window.h"

// Every printable character as a 4 x 8 box cut from the top left of the page, advancing 5: on a
// white page each character lights a known rectangle.
inline std::vector<std::uint8_t> BoxFont() {
    ByteWriter content;
    for (int code = 32; code <= 126; ++code) {
        content.U16(std::uint16_t(code));
        for (int value : {0, 0, 4, 8, 0, 0, 5}) content.U16(std::uint16_t(value));
        content.U8(0);
        content.U8(15);
    }
    DescriptorBytes file;
    file.Block(4, content.bytes);
    return file.Bytes();
}

// An engine with a small window of its own, without multisampling so that quad edges land on
// whole pixels, and a data directory the test fills before the window opens: GL start-up then
// loads the font from it, as the program does.
struct HudTest : ::testing::Test {
    TempDir dir;
    std::unique_ptr<Engine> engine;
    int width = 64, height = 64;

    bool Open(int w = 64, int h = 64) {
        width = w;
        height = h;
        InitImageLibrary();
        engine = std::make_unique<Engine>();
        engine->dataPath = dir.path;
        engine->multisample = 0;
        engine->running = 1;
        if (OpenEngineWindow(*engine, 0, 0, w, h)) return true;
        ADD_FAILURE() << "no window and GL context (is a display or Xvfb there?) " << LastWindowError();
        engine.reset();
        ReleaseImageLibrary();
        return false;
    }
    void TearDown() override {
        if (engine) ShutdownEngine(std::move(engine));
    }

    // A white page in the data directory: whatever a glyph samples is white.
    bool WritePage(const std::string& name = "font.png", int size = 64) {
        return WriteImage(dir / name, size, size, 8, SolidFill(255, 255, 255));
    }
    void WriteDescriptor(const std::vector<std::uint8_t>& bytes, const std::string& name = "font.fnt") {
        WriteBytes(dir / name, bytes.data(), bytes.size());
    }

    // Pixel units with y pointing down, the HUD's view, on a black frame.
    void PixelView() {
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, height, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
    }

    // The back buffer as RGB rows from the top.
    std::vector<std::uint8_t> Frame() const {
        std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<std::uint8_t> rows(rgb.size());
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
        for (int y = 0; y < height; ++y)
            std::copy_n(&rows[std::size_t(height - 1 - y) * std::size_t(width) * 3], std::size_t(width) * 3,
                        &rgb[std::size_t(y) * std::size_t(width) * 3]);
        return rgb;
    }
    const std::uint8_t* At(const std::vector<std::uint8_t>& frame, int x, int yFromTop) const {
        return &frame[(std::size_t(yFromTop) * std::size_t(width) + std::size_t(x)) * 3];
    }
    bool Lit(const std::vector<std::uint8_t>& frame, int x, int yFromTop) const {
        const std::uint8_t* p = At(frame, x, yFromTop);
        return p[0] > 128 || p[1] > 128 || p[2] > 128;
    }
    // Which of the columns 0..width-1 of one row are lit, as a string of '#' and '.'.
    std::string Row(const std::vector<std::uint8_t>& frame, int yFromTop, int columns) const {
        std::string row;
        for (int x = 0; x < columns; ++x) row += Lit(frame, x, yFromTop) ? '#' : '.';
        return row;
    }
};

// The matrix stacks, the blend function and GL's error flag, to check that a pass put them back.
struct SharedState {
    GLint modelviewDepth = 0, projectionDepth = 0, matrixMode = 0, blendSource = 0, blendDestination = 0;

    static SharedState Now() {
        SharedState s;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelviewDepth);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        glGetIntegerv(GL_BLEND_SRC, &s.blendSource);
        glGetIntegerv(GL_BLEND_DST, &s.blendDestination);
        return s;
    }
    // Text drawing sets its own blend function; the passes that draw it put the old one back.
    void ExpectSameNow(bool blendFunction = true) const {
        const SharedState now = Now();
        EXPECT_EQ(now.modelviewDepth, modelviewDepth);
        EXPECT_EQ(now.projectionDepth, projectionDepth);
        EXPECT_EQ(now.matrixMode, matrixMode);
        if (blendFunction) {
            EXPECT_EQ(now.blendSource, blendSource);
            EXPECT_EQ(now.blendDestination, blendDestination);
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
};
