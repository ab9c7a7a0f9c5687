#pragma once

struct Engine;
struct GlProbe;

// The engine's GL start-up, in its fixed order, once the window's context is current: fixed
// state, extensions and swap interval, fog, viewport and projection, an empty texture table,
// the font, the built-in vertex programs.
void StartGl(Engine& engine);

// Sets the engine's capability switches from `probe` (no GL call): gpuPrograms, multisample,
// anisotropic/anisotropyLevel, dot3Bump and the texture size limit.
void DecideCapabilities(Engine& engine, const GlProbe& probe);
// With the engine's context current: reads the extension string and limits, decides the
// switches, fetches the entry points of every usable group and enables multisampling when it
// stays on.
void ProbeExtensions(Engine& engine);

// The engine's window: the window and context of the request (outer frame at (x, y), w x h,
// the engine's multisample settings; multisample is cleared when the format could not be had),
// with its events handed to core/input. Sets the window fields. False when no window or context
// can be made (LastWindowError in platform/window.h says why).
bool CreateWindowAndContext(Engine& engine, int x, int y, int width, int height);
// Releases the context and destroys the window, once; safe to call when none exists.
void DestroyMainWindow(Engine& engine);

// The window at (x, y), w x h, then StartGl, then the window is shown. False when no window or
// context can be made (LastWindowError in platform/window.h says why).
bool OpenEngineWindow(Engine& engine, int x, int y, int width, int height);
// The engine's window at its start-up place: (360, 140), 1200 x 800.
bool OpenMainWindow(Engine& engine);

// The fixed GL state every pass may count on, set once when the context is created.
void ApplyFixedGlState();
