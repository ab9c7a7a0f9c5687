#pragma once
#include <cstdint>

struct Engine;

// The scene passes under the current modelview, projection and viewport: the opaque pass
// (lights, skybox, objects, shadows, CSG, the blended object draw), then the additive pass
// (flares, particles). Applies no camera view and runs no pre- or post-pass, so views of their
// own (bloom, render-to-texture, radiosity samples) set up modelview, viewport and frustum
// first and then call this. Leaves the state the additive pass leaves.
void DrawScenePasses(Engine& engine);

// An off-screen view's scene passes: `offscreenPass` is set for the life of the scope (the
// flares then leave their lens elements off the image) and put back as it was when it ends.
struct OffscreenPassScope {
    explicit OffscreenPassScope(Engine& engine);
    ~OffscreenPassScope();
    OffscreenPassScope(const OffscreenPassScope&) = delete;
    OffscreenPassScope& operator=(const OffscreenPassScope&) = delete;

    Engine& engine;
    std::uint8_t saved;
};

// An off-screen view for the life of the scope: `offscreenPass` is set, and when the scope ends
// the camera (position, rotation, field of view), the window size, viewport and projection are
// put back as they were when it began and the view is marked changed. The view in between sets
// whatever camera, size and viewport it draws with.
struct OffscreenView {
    explicit OffscreenView(Engine& engine);
    ~OffscreenView();
    OffscreenView(const OffscreenView&) = delete;
    OffscreenView& operator=(const OffscreenView&) = delete;

    Engine& engine;
    float position[3];
    float rotation[3];
    float fov;
    std::int16_t width, height;
    OffscreenPassScope pass;
};
