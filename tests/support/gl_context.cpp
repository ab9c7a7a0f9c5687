/*
 * Makes a hidden GLFW window whose context becomes current on the calling thread, and reads pixels
 * from it; ReadPixel needs a successful Create first.
 */
#include "support/gl_context.h"

#include <GLFW/glfw3.h>

#include "platform/leak_check.h"

bool GlContext::Create(int width, int height, int samples) {
    PinGlDriverForLeakChecks();
    if (!glfwInit()) return false;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 16);
    glfwWindowHint(GLFW_SAMPLES, samples);
    window = glfwCreateWindow(width, height, "test", nullptr, nullptr);
    if (!window) return false;
    glfwMakeContextCurrent(window);
    return true;
}

void GlContext::Destroy() {
    // The destructor calls this again after an explicit Destroy; the null window turns that second
    // call into nothing.
    if (!window) return;
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(window);
    window = nullptr;
    glfwTerminate();
}

void ReadPixel(int x, int y, std::uint8_t rgba[4]) {
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
