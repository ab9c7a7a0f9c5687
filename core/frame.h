#pragma once
#include <cstdint>

#include "core/scene_passes.h"

struct Engine;

// One frame is begin, the scene once (or once per eye in stereo) and end.
// BeginFrame: tick, command drain, per-frame updates, limiter, pre-passes, clear. False when
// nothing is to be drawn on this pass of the loop (not running, no context, or not yet due).
bool BeginFrame(Engine& engine);
// The pre-passes (render-to-texture views, glow and bloom), the clear and the blur background:
// the part of BeginFrame that draws.
void PrepareFrame(Engine& engine);
// The scene step: the camera's view (mono only; stereo eye views are set by the loop), the
// frustum when the view changed, then DrawScenePasses (core/scene_passes.h).
void DrawScene(Engine& engine);
// The scene step as the loop runs it: DrawScene once, or in stereo once per eye (the right eye
// first; only the left eye's pass moves the particles).
void DrawSceneOrEyes(Engine& engine);
// Post passes, overlays, fade, HUD, screenshot, swap, dirty marks, statistics, limiter.
void EndFrame(Engine& engine);

// When the loop ended with a screenshot asked for ("save" then "stop", G then Escape): one
// last frame of the scene as it stands, captured before shutdown. No command runs and nothing
// is updated. Does nothing when no screenshot is pending.
void CaptureLastFrame(Engine& engine);
// Window events, then one frame, while `running` is set; then CaptureLastFrame. Stops after `maxFrames` rendered
// frames when it is > 0; `screenshotLast` then saves the last of them. Returns the number of
// frames rendered.
int RunMainLoop(Engine& engine, int maxFrames = 0, bool screenshotLast = false);

// Called with every frame the loop finishes, after the HUD and fade and just before the swap,
// so the back buffer holds what is presented (--record). Null: none.
using FrameHook = void (*)(Engine& engine, void* context);
void SetFrameHook(FrameHook hook, void* context);

// Pacing, kept free of GL so it can be driven with made-up ticks.
// The limiter lets a frame through once extraDelay ms went by since the last paced frame.
bool FrameDue(const Engine& engine);
// frameCount and, once a second has passed, fps (frames in that second minus one).
void UpdateFrameStatistics(Engine& engine);
// Moves extraDelay by one toward the wanted rate; with wantFps >= 100 there is no limit.
void AdjustFrameLimiter(Engine& engine);
