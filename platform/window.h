#pragma once

struct Engine;

// The window and GL context layer: the only place that talks to the window system. It makes
// the window and its context and turns window events into the engine's input calls; the GL
// start-up that follows lives with the engine (core/gl_startup.h).

// Creates the hidden window "Korvane" with its outer frame at (x, y) and w x h in size, and a
// compatibility GL context (RGBA 8/8/8/8, depth 16 or more, stencil 8, double buffered,
// multisampled with `samples` while `multisample` is set, else or failing that without), makes
// the context current and connects the event callbacks. False when no window or context can be
// made (LastWindowError says why).
bool CreateWindowAndContext(Engine& engine, int x, int y, int width, int height);
// Shows the window made hidden above and asks for the focus.
void ShowMainWindow(Engine& engine);
// Releases the context and destroys the window, once; safe to call when none exists.
void DestroyMainWindow(Engine& engine);
// The window system's explanation of the last failure, empty when none was given.
const char* LastWindowError();

// Makes the engine's context current on this thread when it is not already.
void MakeContextCurrent(Engine& engine);
// Size of the window's drawable area in pixels (0 x 0 while minimised).
void FramebufferSize(const Engine& engine, int& width, int& height);
// Handles every waiting window event (keys, mouse, resize, close) before the next frame.
void PumpEvents(Engine& engine);
void SwapBuffers(Engine& engine);
// Swap interval 1 (wait for the display) or 0; ignored where the display offers no control.
void SetSwapInterval(Engine& engine, bool waitForDisplay);
