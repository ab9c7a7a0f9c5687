#include "platform/window.h"

#include <GLFW/glfw3.h>

#include "core/engine.h"

bool CreateMainWindow(Engine& engine) {
    if (!glfwInit()) return false;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 16);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    glfwWindowHint(GLFW_SAMPLES, engine.multisample ? engine.samples : 0);
    GLFWwindow* window = glfwCreateWindow(engine.width, engine.height, "Korvane", nullptr, nullptr);
    if (!window) {
        glfwTerminate();
        return false;
    }
    glfwSetWindowPos(window, engine.windowX, engine.windowY);
    glfwMakeContextCurrent(window);
    glfwSwapInterval(engine.vsync);
    engine.window = window;
    return true;
}

void DestroyMainWindow(Engine& engine) {
    if (!engine.window) return;
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(engine.window);
    engine.window = nullptr;
    glfwTerminate();
}

void MakeContextCurrent(Engine& engine) {
    if (engine.window && glfwGetCurrentContext() != engine.window) glfwMakeContextCurrent(engine.window);
}

void FramebufferSize(const Engine& engine, int& width, int& height) {
    width = height = 0;
    if (engine.window) glfwGetFramebufferSize(engine.window, &width, &height);
}

void PumpEvents(Engine& engine) {
    glfwPollEvents();
    if (engine.window && glfwWindowShouldClose(engine.window)) engine.running = 0;
}

void SwapBuffers(Engine& engine) {
    if (engine.window) glfwSwapBuffers(engine.window);
}
