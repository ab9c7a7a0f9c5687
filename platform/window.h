#pragma once

struct Engine;

// The window and GL context layer: the only place that talks to the window system.

// Creates the window and its GL context for `engine` (position, size and pixel format from the
// record) and applies the fixed GL state. Returns false when no window or context can be made.
bool CreateMainWindow(Engine& engine);
// Releases the context and destroys the window; safe to call when none exists.
void DestroyMainWindow(Engine& engine);
// Makes the engine's context current on this thread when it is not already.
void MakeContextCurrent(Engine& engine);
// Size of the window's drawable area in pixels (0 x 0 while minimised).
void FramebufferSize(const Engine& engine, int& width, int& height);
// Handles every waiting window event.
void PumpEvents(Engine& engine);
void SwapBuffers(Engine& engine);
