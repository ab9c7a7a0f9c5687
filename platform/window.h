#pragma once

struct GLFWwindow;

// The window and GL context layer: the only place that talks to the window system. It makes
// the window and its context and hands window events to a table of handlers; it knows nothing
// of the engine. The engine's side (its window fields, the input handlers, GL start-up) lives in
// core/gl_startup.h.

// Where window events go. Start-up fills it; the table must outlive the window. A null handler
// drops its event. Positions are client pixels, keys are virtual-key codes.
struct WindowHandlers {
    void* target = nullptr;   // passed back to every handler
    void (*resize)(void* target, int width, int height) = nullptr;
    void (*close)(void* target) = nullptr;
    void (*key)(void* target, int virtualKey, bool down) = nullptr;
    void (*mouseButton)(void* target, bool right, bool down, int x, int y) = nullptr;
    void (*cursor)(void* target, int x, int y) = nullptr;
    void (*wheel)(void* target, double notches) = nullptr;
};

// The window to make: its outer frame at (x, y), width x height, and its pixel format.
struct WindowRequest {
    int x = 0, y = 0, width = 0, height = 0;
    bool multisample = false;   // cleared when only a format without it could be had
    int samples = 0;
};

// Creates the hidden window "Korvane" as `request` says, with a compatibility GL context
// (RGBA 8/8/8/8, depth 16 or more, stencil 8, double buffered, multisampled with `samples`
// while `multisample` is set, else or failing that without), makes the context current and
// connects the event callbacks to `handlers`. Null when no window or context can be made
// (LastWindowError says why).
GLFWwindow* OpenWindowAndContext(WindowRequest& request, WindowHandlers* handlers);
// Shows the window made hidden above and asks for the focus.
void ShowWindow(GLFWwindow* window);
// Forgets the GL entry points, releases the context and destroys the window; nothing for null.
void CloseWindowAndContext(GLFWwindow* window);
// The window system's explanation of the last failure, empty when none was given.
const char* LastWindowError();

// Makes the window's context current on this thread when it is not already.
void MakeContextCurrent(GLFWwindow* window);
// Size of the window's drawable area in pixels (0 x 0 while minimised or without a window).
void FramebufferSize(GLFWwindow* window, int& width, int& height);
// Handles every waiting window event (keys, mouse, resize, close) before the next frame.
void PumpEvents(GLFWwindow* window);
void SwapBuffers(GLFWwindow* window);
// Swap interval 1 (wait for the display) or 0; ignored where the display offers no control.
void SetSwapInterval(GLFWwindow* window, bool waitForDisplay);
