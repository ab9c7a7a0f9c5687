/*
 * Wraps GLFW for one window: opens it with its GL context, turns its events into calls on a table
 * of handlers, and closes both again. The table travels as the window's user pointer, which the
 * callbacks read back on each event. Handlers run inside PumpEvents when it polls.
 * OpenWindowAndContext comes first and initialises GLFW, ShowWindow follows once the context is
 * set up, and CloseWindowAndContext shuts GLFW down, after which the window pointer must not be
 * used.
 */
#include "platform/window.h"

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdio>

#include "platform/gl_extensions.h"
#include "platform/heap.h"
#include "platform/key_codes.h"
#include "platform/leak_check.h"

namespace {
char lastError[512] = "";

// GLFW may free the description once the callback returns, so it is copied here, cut to 511
// characters.
void RecordError(int, const char* description) {
    std::snprintf(lastError, sizeof lastError, "%s", description ? description : "");
}

// Null before the table is attached and after CloseWindowAndContext detaches it, hence the test in
// each callback.
const WindowHandlers* HandlersOf(GLFWwindow* window) {
    return static_cast<const WindowHandlers*>(glfwGetWindowUserPointer(window));
}

// Floor, not a plain cast: -0.5 gives -1 and stays outside the window, where a cast would give 0.
int Pixel(double coordinate) { return static_cast<int>(std::floor(coordinate)); }

// Event callbacks: each turns the window system's event into its handler's call.
void OnFramebufferSize(GLFWwindow* window, int width, int height) {
    const WindowHandlers* handlers = HandlersOf(window);
    if (handlers && handlers->resize) handlers->resize(handlers->target, width, height);
}

void OnCloseRequest(GLFWwindow* window) {
    const WindowHandlers* handlers = HandlersOf(window);
    if (handlers && handlers->close) handlers->close(handlers->target);
}

void OnKeyEvent(GLFWwindow* window, int key, int, int action, int mods) {
    const WindowHandlers* handlers = HandlersOf(window);
    // Keys held with Alt were system keys, which the engine never saw.
    if (!handlers || !handlers->key || (mods & GLFW_MOD_ALT)) return;
    // Ctrl+R is the reload key's second binding: it arrives as F5.
    const bool reload = key == GLFW_KEY_R && (mods & GLFW_MOD_CONTROL);
    // VirtualKeyFromGlfw gives 116 for F5, and 0 for a key to be dropped.
    const int virtualKey = VirtualKeyFromGlfw(reload ? GLFW_KEY_F5 : key);
    if (virtualKey == 0) return;
    // A held key repeats as further calls with true; its release comes with false.
    handlers->key(handlers->target, virtualKey, action == GLFW_PRESS || action == GLFW_REPEAT);
}

void OnButtonEvent(GLFWwindow* window, int button, int action, int) {
    const WindowHandlers* handlers = HandlersOf(window);
    if (!handlers || !handlers->mouseButton) return;
    if (button != GLFW_MOUSE_BUTTON_LEFT && button != GLFW_MOUSE_BUTTON_RIGHT) return;
    double x = 0.0, y = 0.0;
    // The button event carries no position, so the cursor is asked for it.
    glfwGetCursorPos(window, &x, &y);
    handlers->mouseButton(handlers->target, button == GLFW_MOUSE_BUTTON_RIGHT, action == GLFW_PRESS,
                          Pixel(x), Pixel(y));
}

void OnCursorEvent(GLFWwindow* window, double x, double y) {
    const WindowHandlers* handlers = HandlersOf(window);
    if (handlers && handlers->cursor) handlers->cursor(handlers->target, Pixel(x), Pixel(y));
}

void OnScrollEvent(GLFWwindow* window, double, double yOffset) {
    const WindowHandlers* handlers = HandlersOf(window);
    if (handlers && handlers->wheel) handlers->wheel(handlers->target, yOffset);
}

void SetPixelFormatHints(int samples) {
    // Hints persist between window creations, so the second attempt in OpenWindow has to start
    // from the defaults again.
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
GLFWwindow* OpenWindow(WindowRequest& request, int width, int height) {
    if (request.multisample) {
        SetPixelFormatHints(request.samples > 0 ? request.samples : 0);
        if (GLFWwindow* window = glfwCreateWindow(width, height, "Korvane", nullptr, nullptr)) return window;
        request.multisample = false;
    }
    SetPixelFormatHints(0);
    return glfwCreateWindow(width, height, "Korvane", nullptr, nullptr);
}

// (x, y) and the size are the outer frame's; the window system places the client area.
void PlaceWindow(GLFWwindow* window, int x, int y, int width, int height) {
    int left = 0, top = 0, right = 0, bottom = 0;
    glfwGetWindowFrameSize(window, &left, &top, &right, &bottom);
    // With borders of 4 left, right and bottom and 30 on top, an 800 x 600 frame leaves a client
    // area of 792 x 566.
    const int clientWidth = width - left - right, clientHeight = height - top - bottom;
    if ((left | top | right | bottom) != 0 && clientWidth > 0 && clientHeight > 0)
        glfwSetWindowSize(window, clientWidth, clientHeight);
    // GLFW positions the client area, so the borders are added: a frame at x = 100 with a left
    // border of 4 puts it at 104.
    glfwSetWindowPos(window, x + left, y + top);
}
}

GLFWwindow* OpenWindowAndContext(WindowRequest& request, WindowHandlers* handlers) {
    lastError[0] = '\0';
    // GLFW accepts this before glfwInit, so a failing glfwInit is recorded too.
    glfwSetErrorCallback(RecordError);
    PinGlDriverForLeakChecks();
    KeepFreedHeap();
    if (!glfwInit()) return nullptr;
    GLFWwindow* window = OpenWindow(request, request.width, request.height);
    if (!window) {
        glfwTerminate();
        return nullptr;
    }
    PlaceWindow(window, request.x, request.y, request.width, request.height);
    glfwMakeContextCurrent(window);
    // The table is not copied, and it is attached before the callbacks so that the first event
    // finds it.
    glfwSetWindowUserPointer(window, handlers);
    glfwSetFramebufferSizeCallback(window, OnFramebufferSize);
    glfwSetWindowCloseCallback(window, OnCloseRequest);
    glfwSetKeyCallback(window, OnKeyEvent);
    glfwSetMouseButtonCallback(window, OnButtonEvent);
    glfwSetCursorPosCallback(window, OnCursorEvent);
    glfwSetScrollCallback(window, OnScrollEvent);
    return window;
}

void ShowWindow(GLFWwindow* window) {
    if (!window) return;
    glfwShowWindow(window);
    glfwFocusWindow(window);   // a window manager may refuse
}

void CloseWindowAndContext(GLFWwindow* window) {
    if (!window) return;
    ClearExtensions();   // the entry points belong to the context going away
    glfwMakeContextCurrent(nullptr);
    // An event raised during the destruction then finds no handlers.
    glfwSetWindowUserPointer(window, nullptr);
    glfwDestroyWindow(window);
    glfwTerminate();
}

const char* LastWindowError() { return lastError; }

void MakeContextCurrent(GLFWwindow* window) {
    if (window && glfwGetCurrentContext() != window) glfwMakeContextCurrent(window);
}

void FramebufferSize(GLFWwindow* window, int& width, int& height) {
    width = height = 0;
    if (window) glfwGetFramebufferSize(window, &width, &height);
}

void PumpEvents(GLFWwindow* window) {
    if (window) glfwPollEvents();
}

void SwapBuffers(GLFWwindow* window) {
    if (window) glfwSwapBuffers(window);
}

void SetSwapInterval(GLFWwindow* window, bool waitForDisplay) {
    if (!window) return;
    // glfwSwapInterval acts on the current context, so this window's must be current first.
    MakeContextCurrent(window);
    glfwSwapInterval(waitForDisplay ? 1 : 0);
}
