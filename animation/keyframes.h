#pragma once

struct Engine;

// A keyframe animator driving one object or light.
struct Framer {
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};
