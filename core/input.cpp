#include "core/input.h"

#include <GL/gl.h>

#include <cmath>

#include "core/camera.h"
#include "core/engine.h"
#include "core/picking.h"
#include "platform/numeric.h"
#include "platform/window.h"
#include "scene/scene_object.h"

std::int32_t PackPosition(int x, int y) {
    const std::uint32_t low = static_cast<std::uint16_t>(x);
    const std::uint32_t high = static_cast<std::uint16_t>(y);
    return static_cast<std::int32_t>(low | (high << 16));
}

int PressX(const Engine& engine) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(engine.pressPosition) & 0xFFFFu);
}

int PressY(const Engine& engine) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(engine.pressPosition) >> 16);
}

namespace {
constexpr float kDegreesToRadians = 3.14159265359f / 180.0f;

// One step along the view direction; `sign` +1 forward, -1 backward. The stored position is
// the negated camera position, hence the signs.
void StepCamera(Engine& engine, float sign) {
    const float previous[3] = {engine.cameraPosition[0], engine.cameraPosition[1], engine.cameraPosition[2]};
    const float a = engine.cameraRotation[0] * kDegreesToRadians;
    const float b = engine.cameraRotation[1] * kDegreesToRadians;
    const float step = engine.moveSpeed;
    engine.cameraPosition[0] -= sign * (std::sin(b) * std::cos(a) * step);
    engine.cameraPosition[2] += sign * (std::cos(b) * std::cos(a) * step);
    engine.InvalidateView();
    engine.cameraPosition[1] += sign * (std::sin(a) * step);
    engine.InvalidateView();
    if (engine.collide) CollisionStep(engine, previous);
}

// Through the scene's rotation setter, which takes script angles (x negated).
void TurnCamera(Engine& engine, float degrees) {
    SetCameraRotation(engine, -engine.cameraRotation[0], engine.cameraRotation[1] + degrees,
                      engine.cameraRotation[2]);
}

// Camera, then the object picked in the middle of the view, then the orbit, then the camera.
void CycleFocus(Engine& engine) {
    if (engine.focus <= -2) {
        engine.focus = -1;
    } else if (engine.focus == -1) {
        const int picked = Pick(engine);
        if (engine.ObjectAt(picked)) engine.focus = picked;
    } else {
        engine.focus = -2;
    }
}

void ToggleWireframe(Engine& engine) { SetDrawPrimitive(engine, engine.drawPrimitive != 1); }
}

void HandleKey(Engine& engine, int k) {
    if (!engine.running || !engine.keybd) return;
    if (k == engine.keyUp)
        StepCamera(engine, 1.0f);
    else if (k == engine.keyDown)
        StepCamera(engine, -1.0f);
    else if (k == engine.keyRight)
        TurnCamera(engine, engine.turnSpeed);
    else if (k == engine.keyLeft)
        TurnCamera(engine, -engine.turnSpeed);

    if (k == engine.keyEscape)
        OnClose(engine);
    else if (k == engine.keyG)
        engine.screenshotPending = true;   // taken from the finished frame, before its swap

    if (k == engine.keyC) {
        CycleFocus(engine);
    } else if (k == engine.keyD) {
        ToggleWireframe(engine);
    } else if (k == engine.keyI) {
        // "geometry" may have set any value; past the last overlay it starts again at none.
        engine.geometry = engine.geometry + 1 > 4 ? 0 : engine.geometry + 1;
    } else if (k == engine.keyF) {
        engine.showInfo = engine.showInfo ? 0 : 1;
    } else if (k == engine.keyS) {
        engine.stereo = engine.stereo ? 0 : 1;
        // The last eye left its half viewport and view behind; re-read them before anything
        // (a pick) unprojects with them.
        engine.InvalidateView();
    } else if (k == engine.key1) {
        engine.eyeAngle -= 0.01f;
    } else if (k == engine.key2) {
        engine.eyeAngle += 0.01f;
    } else if (k == engine.key3) {
        engine.eyeOffset -= 0.05f;
    } else if (k == engine.key4) {
        engine.eyeOffset += 0.05f;
    }
}

void HandleDrag(Engine& engine, int x, int y) {
    const int px = PressX(engine), py = PressY(engine);
    if (x == px && y == py) return;
    const float turn = engine.turnSpeed;
    if (engine.focus == -2) {
        if (x != px) Spin(engine, static_cast<float>(px - x) * turn, 0.0f);
        if (y != py) Spin(engine, 0.0f, static_cast<float>(py - y) * turn);
    } else if (engine.focus == -1) {
        if (y != py) {
            engine.cameraRotation[0] += static_cast<float>(y - py) * turn;
            engine.InvalidateView();
        }
        if (x != px) {
            engine.cameraRotation[1] += static_cast<float>(x - px) * turn;
            engine.InvalidateView();
        }
    } else if (engine.ObjectAt(engine.focus)) {
        // Any other value, or an empty slot, leaves dragging without effect.
        TurnObject(engine, engine.focus, static_cast<float>(y - py) * turn, static_cast<float>(x - px) * turn);
    }
    engine.pressPosition = PackPosition(x, y);
}

void OnKey(Engine& engine, int virtualKey, bool down) {
    // Releases are not handled: "keystate" keeps the last key until another key or button.
    if (!engine.running || !down) return;
    if (virtualKey == kReloadKey) engine.reloadRequested = true;   // also with keyboard control off
    HandleKey(engine, virtualKey);
    engine.inputState = virtualKey;
}

void OnMouseButton(Engine& engine, MouseButton button, bool down, int x, int y) {
    if (!engine.running) return;
    if (!down) {
        engine.inputState = 0;
        return;
    }
    engine.mouseX = static_cast<std::int16_t>(x);
    engine.mouseY = static_cast<std::int16_t>(y);
    engine.pressPosition = PackPosition(engine.mouseX, engine.mouseY);
    engine.inputState = button == kRightButton ? -2 : -1;
}

void OnCursor(Engine& engine, int x, int y) {
    if (!engine.running || engine.inputState >= 0) return;
    engine.mouseX = static_cast<std::int16_t>(x);
    engine.mouseY = static_cast<std::int16_t>(y);
    if (engine.keybd) HandleDrag(engine, engine.mouseX, engine.mouseY);
}

void OnWheel(Engine& engine, double notches) {
    // The wheel is vertical only: a purely sideways scroll is no wheel event at all.
    if (!engine.running || notches == 0.0) return;
    // The delta as the 16-bit unsigned field it arrives in: one notch forward is 120, every
    // backward turn wraps to a large value, and so do several forward notches at once.
    const double scaled = notches * 120.0;
    const std::uint16_t delta = static_cast<std::uint16_t>(TruncToInt(scaled));
    HandleKey(engine, delta <= 120 ? engine.keyUp : engine.keyDown);
}

void OnResize(Engine& engine, int width, int height) {
    if (!engine.running) return;
    if (width <= 0 || height <= 0) return;
    if (engine.HasContext()) glFlush();
    SetViewportSize(engine, 0.0f, -1, -1);
}

void OnClose(Engine& engine) { engine.running = 0; }

int KeyState(const Engine& engine, float key) { return engine.inputState == TruncToInt(key) ? 1 : 0; }

namespace {
Engine& EngineOf(void* target) { return *static_cast<Engine*>(target); }
}

WindowHandlers InputHandlers(Engine& engine) {
    WindowHandlers handlers;
    handlers.target = &engine;
    handlers.resize = [](void* target, int width, int height) { OnResize(EngineOf(target), width, height); };
    handlers.close = [](void* target) { OnClose(EngineOf(target)); };
    handlers.key = [](void* target, int virtualKey, bool down) { OnKey(EngineOf(target), virtualKey, down); };
    handlers.mouseButton = [](void* target, bool right, bool down, int x, int y) {
        OnMouseButton(EngineOf(target), right ? kRightButton : kLeftButton, down, x, y);
    };
    handlers.cursor = [](void* target, int x, int y) { OnCursor(EngineOf(target), x, y); };
    handlers.wheel = [](void* target, double notches) { OnWheel(EngineOf(target), notches); };
    return handlers;
}
