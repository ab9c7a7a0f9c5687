#pragma once

struct Engine;

// A fluid surface bound to a grid object.
struct Fluid {
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};
