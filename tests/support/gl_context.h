#pragma once
#include <gtest/gtest.h>

#include <cstdint>

struct GLFWwindow;

// A small hidden window with a current compatibility context, for tests that draw and read the
// back buffer. Fails the test when no context can be made; it never passes quietly.
struct GlContext {
    GLFWwindow* window = nullptr;
    // `samples` > 0 asks for a multisampled back buffer.
    bool Create(int width = 64, int height = 64, int samples = 0);
    void Destroy();
    ~GlContext() { Destroy(); }
};

// Reads one pixel of the back buffer as RGBA bytes.
void ReadPixel(int x, int y, std::uint8_t rgba[4]);
