#pragma once

struct Engine;

// The engine's GL start-up, in its fixed order, once the window's context is current: fixed
// state, extensions and swap interval, fog, viewport and projection, an empty texture table,
// the font, the built-in vertex programs.
void StartGl(Engine& engine);

// The window at (x, y), w x h, then StartGl, then the window is shown. False when no window or
// context can be made (LastWindowError in platform/window.h says why).
bool OpenEngineWindow(Engine& engine, int x, int y, int width, int height);
// The engine's window at its start-up place: (360, 140), 1200 x 800.
bool OpenMainWindow(Engine& engine);

// The fixed GL state every pass may count on, set once when the context is created.
void ApplyFixedGlState();
