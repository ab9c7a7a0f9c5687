#include "platform/window.h"

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdio>

#include "core/engine.h"
#include "core/input.h"
#include "platform/gl_extensions.h"
#include "platform/heap.h"
#include "platform/key_codes.h"
#include "platform/leak_check.h"

namespace {
char lastError[512] = "";

void RecordError(int, const char* description) {
    std::snprintf(lastError, sizeof lastError, "%s", description ? description : "");
}

Engine* EngineOf(GLFWwindow* window) { return static_cast<Engine*>(glfwGetWindowUserPointer(window)); }

int Pixel(double coordinate) { return static_cast<int>(std::floor(coordinate)); }

// Event callbacks: each turns the window system's event into the engine's input call.
void OnFramebufferSize(GLFWwindow* window, int width, int height) {
    if (Engine* engine = EngineOf(window)) OnResize(*engine, width, height);
}

void OnCloseRequest(GLFWwindow* window) {
    if (Engine* engine = EngineOf(window)) OnClose(*engine);
}

void OnKeyEvent(GLFWwindow* window, int key, int, int action, int mods) {
    Engine* engine = EngineOf(window);
    // Keys held with Alt were system keys, which the engine never saw.
    if (!engine || (mods & GLFW_MOD_ALT)) return;
    const bool reload = key == GLFW_KEY_R && (mods & GLFW_MOD_CONTROL);
    const int virtualKey = reload ? kReloadKey : VirtualKeyFromGlfw(key);
    if (virtualKey == 0) return;
    OnKey(*engine, virtualKey, action == GLFW_PRESS || action == GLFW_REPEAT);
}

void OnButtonEvent(GLFWwindow* window, int button, int action, int) {
    Engine* engine = EngineOf(window);
    if (!engine || (button != GLFW_MOUSE_BUTTON_LEFT && button != GLFW_MOUSE_BUTTON_RIGHT)) return;
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    OnMouseButton(*engine, button == GLFW_MOUSE_BUTTON_RIGHT ? kRightButton : kLeftButton,
                  action == GLFW_PRESS, Pixel(x), Pixel(y));
}

void OnCursorEvent(GLFWwindow* window, double x, double y) {
    if (Engine* engine = EngineOf(window)) OnCursor(*engine, Pixel(x), Pixel(y));
}

void OnScrollEvent(GLFWwindow* window, double, double yOffset) {
    if (Engine* engine = EngineOf(window)) OnWheel(*engine, yOffset);
}

void SetPixelFormatHints(int samples) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 16);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    glfwWindowHint(GLFW_SAMPLES, samples);
    // Shown once the context is set up.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
}

// The window first with the multisampled format, then without it.
GLFWwindow* OpenWindow(Engine& engine, int width, int height) {
    if (engine.multisample) {
        SetPixelFormatHints(engine.samples > 0 ? engine.samples : 0);
        if (GLFWwindow* window = glfwCreateWindow(width, height, "Korvane", nullptr, nullptr)) return window;
        engine.multisample = 0;
    }
    SetPixelFormatHints(0);
    return glfwCreateWindow(width, height, "Korvane", nullptr, nullptr);
}

// (x, y) and the size are the outer frame's; the window system places the client area.
void PlaceWindow(GLFWwindow* window, int x, int y, int width, int height) {
    int left = 0, top = 0, right = 0, bottom = 0;
    glfwGetWindowFrameSize(window, &left, &top, &right, &bottom);
    const int clientWidth = width - left - right, clientHeight = height - top - bottom;
    if ((left | top | right | bottom) != 0 && clientWidth > 0 && clientHeight > 0)
        glfwSetWindowSize(window, clientWidth, clientHeight);
    glfwSetWindowPos(window, x + left, y + top);
}
}

bool CreateWindowAndContext(Engine& engine, int x, int y, int width, int height) {
    lastError[0] = '\0';
    glfwSetErrorCallback(RecordError);
    PinGlDriverForLeakChecks();
    KeepFreedHeap();
    if (!glfwInit()) return false;
    engine.windowX = static_cast<std::int16_t>(x);
    engine.windowY = static_cast<std::int16_t>(y);
    engine.width = static_cast<std::int16_t>(width);
    engine.height = static_cast<std::int16_t>(height);
    GLFWwindow* window = OpenWindow(engine, width, height);
    if (!window) {
        glfwTerminate();
        return false;
    }
    PlaceWindow(window, x, y, width, height);
    glfwMakeContextCurrent(window);
    engine.window = window;
    glfwSetWindowUserPointer(window, &engine);
    glfwSetFramebufferSizeCallback(window, OnFramebufferSize);
    glfwSetWindowCloseCallback(window, OnCloseRequest);
    glfwSetKeyCallback(window, OnKeyEvent);
    glfwSetMouseButtonCallback(window, OnButtonEvent);
    glfwSetCursorPosCallback(window, OnCursorEvent);
    glfwSetScrollCallback(window, OnScrollEvent);
    return true;
}

void ShowMainWindow(Engine& engine) {
    if (!engine.window) return;
    glfwShowWindow(engine.window);
    glfwFocusWindow(engine.window);   // a window manager may refuse
}

void DestroyMainWindow(Engine& engine) {
    if (!engine.window) return;
    ClearExtensions();   // the entry points belong to the context going away
    glfwMakeContextCurrent(nullptr);
    glfwSetWindowUserPointer(engine.window, nullptr);
    glfwDestroyWindow(engine.window);
    engine.window = nullptr;
    glfwTerminate();
}

const char* LastWindowError() { return lastError; }

void MakeContextCurrent(Engine& engine) {
    if (engine.window && glfwGetCurrentContext() != engine.window) glfwMakeContextCurrent(engine.window);
}

void FramebufferSize(const Engine& engine, int& width, int& height) {
    width = height = 0;
    if (engine.window) glfwGetFramebufferSize(engine.window, &width, &height);
}

void PumpEvents(Engine& engine) {
    if (engine.window) glfwPollEvents();
}

void SwapBuffers(Engine& engine) {
    if (engine.window) glfwSwapBuffers(engine.window);
}

void SetSwapInterval(Engine& engine, bool waitForDisplay) {
    if (!engine.window) return;
    MakeContextCurrent(engine);
    glfwSwapInterval(waitForDisplay ? 1 : 0);
}
