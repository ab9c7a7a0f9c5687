#pragma once

struct Engine;

// A lens flare following a light or an object.
struct Flare {
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};
