#pragma once
#include <cstdint>

struct Engine;
struct WindowHandlers;

// Keyboard and mouse, as the window layer delivers them. Keys arrive as Windows virtual-key
// codes (scripts compare them through "keystate"). Every handler does nothing unless the engine
// is running; key and drag actions also need `keybd`.

// F5 reloads the scene (Ctrl+R too: the window layer delivers it as this key).
constexpr int kReloadKey = 116;

enum MouseButton : int { kLeftButton = 0, kRightButton = 1 };

// A key went down (auto-repeat counts as another press). Key releases change nothing.
void OnKey(Engine& engine, int virtualKey, bool down);
void OnMouseButton(Engine& engine, MouseButton button, bool down, int x, int y);
// The pointer moved to (x, y) in client pixels.
void OnCursor(Engine& engine, int x, int y);
// Vertical wheel movement in notches (positive away from the user).
void OnWheel(Engine& engine, double notches);
// The drawable area changed size; a minimised window (0 x 0) keeps the last view.
void OnResize(Engine& engine, int width, int height);
// The window's close box, or the quit key.
void OnClose(Engine& engine);

// The handler table the window layer calls for `engine`'s window: every event goes to the
// matching On... function above.
WindowHandlers InputHandlers(Engine& engine);

// The key handler: camera steps and turns, quit, screenshot, focus cycle, debug and stereo
// keys. Also run by the wheel, which leaves `inputState` alone.
void HandleKey(Engine& engine, int virtualKey);
// One drag step to (x, y) from `pressPosition`, by `focus`: look, orbit or turn an object.
void HandleDrag(Engine& engine, int x, int y);

// The "keystate" query: 1 when the last key or button state equals `key` (truncated), else 0.
int KeyState(const Engine& engine, float key);

// `pressPosition` holds x in its low and y in its high 16 bits.
std::int32_t PackPosition(int x, int y);
int PressX(const Engine& engine);
int PressY(const Engine& engine);
