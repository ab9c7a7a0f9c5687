#pragma once

struct Engine;

// The skybox: six faces drawn around the camera (single instance).
struct Skybox {
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};
